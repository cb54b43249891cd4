// Spike rows and their layers, the retracting cycle, the row draws, the
// fourth zone's spike light; the arena needles and the boss's calls.
#include "game/gimmick/gm_gmk_spine.h"

#include <cmath>
#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gimmick.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Builds spike rows and arena needles and moves them with state procs that replace one another on
// the object. A row creator makes the row with its block and hurt box, then spawns two layers that
// receive its direction and a parent link. Retracting rows alternate between waiting and moving,
// while the collision block changes height at its own pace. A needle is spawned by its base, which
// sets the height it rises from, and it stays sunk until the raise call walks the object list and
// switches its state. For several kinds the rider on the block decides whether the hurt box
// counts.
GM_GMK_FAMILY gmGmkSpineFamily = {"gmGmkSpine", {}, false};
GM_GMK_FAMILY gmGmkNeedleFamily = {"gmGmkNeedle", {}, false};

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kModelSlot = 906;
constexpr int32_t kTextureSlot = 907;
constexpr uint32_t kRowMoveFlags = GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN | GM_MOVE_ON_GROUND;
constexpr int16_t kHurtDepth = 500;
constexpr uint16_t kPlayerClass = 1;
constexpr uint16_t kStageWithMotions = 14;
constexpr int32_t kWaitFrames = 60;
constexpr int32_t kFirstWait = -30;
constexpr int32_t kMoveFrames = 6;
// A sixth of full scale, rounded down: six steps cover 4092 of 4096.
constexpr FX32 kScaleStep = 682;
constexpr FX32 kFullScale = 4096;
constexpr FX32 kGrowFrom = 256;
constexpr int32_t kShrinkStep = 3;
constexpr int32_t kGrowStep = 4;
constexpr int32_t kFullHeight = 32;
constexpr uint16_t kRetractingUp = 4;
constexpr uint16_t kRetractingDown = 5;
constexpr uint16_t kNeedleType = 367;
constexpr int32_t kNeedleRise = 32;
constexpr int32_t kNeedleFrames = 10;

constexpr int16_t kRowCopies[3] = {0, -10, 10};
constexpr int16_t kSecondCopies[2] = {-5, 5};
constexpr int16_t kThirdCopies[5] = {0, -10, 10, -5, 5};
struct NeedleCopy {
    int16_t x, y, z;
};
constexpr NeedleCopy kNeedleCopies[5] = {
    {0, 0, 0}, {-10, 0, 0}, {10, 0, 0}, {-5, 0, -2}, {5, 0, -2}};

GM_GMK_SPINE_WORK* spine(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_SPINE_WORK*>(obj); }
GM_GMK_NEEDLE_WORK* needle(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_NEEDLE_WORK*>(obj); }

// Who rides the block: 1 the player riding this object, -1 nobody (or a
// rider whose ride link points elsewhere), 0 another rider.
int32_t riderState(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* rider = reinterpret_cast<GM_ENE_COM_WORK*>(obj)->collBlock.rider;
    if (rider == nullptr || rider->rideObj != obj)
        return -1;
    return rider->category == kPlayerClass ? 1 : 0;
}

// The upward retracting row hurts only the player standing on it.
void riderRule(GM_OBJ_WORK* obj) {
    if (spine(obj)->direction != kRetractingUp)
        return;
    // A rider other than the player leaves the flag as it was; only an empty block switches the
    // hurt box off.
    const int32_t r = riderState(obj);
    if (r > 0)
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    else if (spine(obj)->gmk.com.collBlock.rider == nullptr)
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
}

// The wait runs this as well as the move, because the block shrinks more slowly than the scale: 32
// px at 3 px a call takes 11 calls, while the move is over after 7.
void blockStepTail(GM_OBJ_WORK* obj) {
    if (spine(obj)->moveBits & GM_GMK_SPINE_BLOCK_STEP)
        gmGmkSpineBlockStep(obj);
}

void moveEndBody(GM_OBJ_WORK* obj) {
    GM_GMK_SPINE_WORK* w = spine(obj);
    // Tests the old value: 1 means the row has just finished shrinking. After the toggle 1 means
    // it has just come out, which is when the sound plays.
    if (w->extended)
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    w->extended ^= 1;
    if (w->extended)
        gsSoundPlaySe(nullptr, "Spine");
    obj->stateProc = gmGmkSpineWait;
}

// Takes the corners as x0, y0, x1, y1, whereas GM_GMK_SPINE_KIND declares both x values before the
// y values, so its fields must not be passed in declaration order.
void setHurtBox(GM_HIT_RECT* r, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    objHitRectSet3D(r, x0, y0, -kHurtDepth, x1, y1, kHurtDepth);
    r->offset = GM_OBJ_VEC{};
    r->flags |= GM_RECT_ACTIVE | GM_RECT_CONTACT;
}

// Stage 14 plays the model's own motion and draws it with option 4.
void stageMotion(GM_OBJ_WORK* obj, int32_t model) {
    if (gsGameStatus.stageId != kStageWithMotions || obj->model == nullptr)
        return;
    if (obj->model->motion != nullptr)
        gmGmkChangeMotion(obj, model, false);
    obj->model->drawOpt = (obj->model->drawOpt & ~0x1u) | 0x4u;
}

const GM_GMK_SPINE_KIND* kindOrDecline(GM_MAP_EVENT_REC* record, uint16_t lo, uint16_t hi) {
    const GM_GMK_SPINE_KIND* k = record != nullptr ? gmGmkSpineKindOf(record->type) : nullptr;
    // A null record also gives a null kind, so testing the kind first keeps record->type from
    // being read. The range is needed because one kind table serves both creators: type 97 is a
    // known kind but no fixed row.
    if (k == nullptr || record->type < lo || record->type > hi) {
        std::fprintf(stderr, "gmGmkSpine: type %u is no spike row of this creator\n",
                     record != nullptr ? static_cast<unsigned>(record->type) : 0u);
        gmGmkDecline(record);
        return nullptr;
    }
    return k;
}

// A row of the creator's types lo..hi, its layers, block and hurt box.
GM_GMK_SPINE_WORK* makeRow(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, uint16_t lo, uint16_t hi) {
    const GM_GMK_SPINE_KIND* found = kindOrDecline(record, lo, hi);
    if (found == nullptr)
        return nullptr;
    const GM_GMK_SPINE_KIND& kind = *found;
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_SPINE_WORK), GM_GMK_PRIORITY, &gmGmkSpineFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_SPINE_WORK* w = spine(obj);
    w->direction = kind.direction;
    stageMotion(obj, 0);
    const uint8_t d = static_cast<uint8_t>(kind.direction);
    // The direction travels as the last argument and reaches makeLayer as extra. A layer that
    // fails to spawn is skipped and the row stands without it.
    for (uint16_t layer : {365, 366}) {
        GM_OBJ_WORK* child =
            gmEvtSpawnByType(layer, x, y, record->flags, record->param[0], record->param[1],
                             record->param[2], record->param[3], d);
        if (child != nullptr)
            child->parent = obj;
    }
    obj->drawProc = gmGmkSpineDraw;
    gmGmkSetBlock(&g->com.collBlock, obj, kind.left, kind.top, kind.width, kind.height);
    obj->pos.z = -kPx;
    setHurtBox(&g->com.rectAtk, kind.hurtX0, kind.hurtY0, kind.hurtX1, kind.hurtY1);
    obj->moveFlags |= kRowMoveFlags;
    obj->dispFlags |= GM_DISP_NO_FACING;
    return w;
}

// A layer gets no block or hurt box of its own; those belong to the row. The direction in extra
// decides the angle and axis it is drawn with.
GM_OBJ_WORK* makeLayer(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra, int32_t model,
                       FX32 z, GM_OBJ_PROC draw, GM_OBJ_PROC state) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_SPINE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSpineFamily, model);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    spine(obj)->direction = static_cast<uint16_t>(extra);
    stageMotion(obj, model);
    obj->pos.z = z;
    obj->drawProc = draw;
    obj->stateProc = state;
    obj->moveFlags |= kRowMoveFlags;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    return obj;
}

void emptyState(GM_OBJ_WORK*) {}

// The body angle a row's copies draw with.
void setRowAngle(GM_OBJ_WORK* obj) {
    const uint16_t d = spine(obj)->direction;
    // The product is cut to 16 bits: 1 gives 0xC000, 2 gives 0x8000 and 3 gives 0x4000. The upward
    // retracting row matches neither branch and keeps its angle.
    if (d < kRetractingUp)
        obj->angle.z = static_cast<uint16_t>(d * 0xC000u);
    else if (d == kRetractingDown)
        obj->angle.z = 0x8000;
}

// Draws the copies along the row: x for rows facing up or down, y for the others.
void drawCopies(GM_OBJ_WORK* obj, const int16_t* along, int count, const int16_t* depths) {
    setRowAngle(obj);
    const uint16_t d = spine(obj)->direction;
    const bool alongY = d == 1 || d == 3;
    const GM_OBJ_VEC saved = obj->drawOffset;
    for (int i = 0; i < count; ++i) {
        // Each copy starts again from the saved offset, or the additions would pile up.
        obj->drawOffset = saved;
        if (alongY)
            obj->drawOffset.y += along[i] * kPx;
        else
            obj->drawOffset.x += along[i] * kPx;
        // The depth replaces the offset's z, while the shift along the row is added.
        if (depths != nullptr)
            obj->drawOffset.z = depths[i] * kPx;
        objDrawStandard(obj);
    }
    obj->drawOffset = saved;
}

bool isState(GM_OBJ_WORK* obj, GM_OBJ_PROC a, GM_OBJ_PROC b) {
    return obj->stateProc == a || obj->stateProc == b;
}

template <typename Fn>
void forEachNeedle(Fn fn) {
    // The search resumes from o after fn has run, so fn must leave the object in the list.
    for (GM_OBJ_WORK* o = objFindByCategory(nullptr, GM_ENE_CLASS_GIMMICK); o != nullptr;
         o = objFindByCategory(o, GM_ENE_CLASS_GIMMICK)) {
        GM_ENE_COM_WORK* c = gmEneComOf(o);
        if (c != nullptr && c->mapRec != nullptr && c->mapRec->type == kNeedleType)
            fn(o);
    }
}

// Anything on the needle's block makes its hurt box count.
void needleRiderRule(GM_OBJ_WORK* obj) {
    if (needle(obj)->gmk.com.collBlock.rider != nullptr)
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    else
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
}

// raised is in whole pixels above the sunk height; y grows downward, hence the minus.
void setNeedleY(GM_OBJ_WORK* obj, int32_t raised) {
    obj->pos.y = needle(obj)->baseHeight - raised * kPx;
}

}  // namespace

const GM_GMK_SPINE_KIND* gmGmkSpineKindOf(uint16_t type) {
    for (const GM_GMK_SPINE_KIND& k : gmGmkSpineKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

GM_OBJ_WORK* gmGmkSpineCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_SPINE_WORK* w = makeRow(record, x, y, 91, 94);
    if (w == nullptr)
        return nullptr;
    w->gmk.com.collBlock.baseAngle = static_cast<int16_t>(w->direction * 0x4000);
    w->gmk.com.obj.stateProc = gmGmkSpineFixed;
    return &w->gmk.com.obj;
}

GM_OBJ_WORK* gmGmkSpineMoveCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_SPINE_WORK* w = makeRow(record, x, y, 97, 98);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    GM_ENE_COM_WORK& c = w->gmk.com;
    // Kind 4 gives 0 and kind 5 gives 0x8000, half a turn.
    c.collBlock.baseAngle = static_cast<int16_t>((w->direction - 4) * 0x8000);
    c.eneFlag |= GM_ENE_NEVER_CRUSHES;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->scale.y = kFullScale;
    c.collBlock.flags &= ~GM_BLOCK_DISABLED;
    // The row starts at full scale yet marked as retracted. firstMove makes gmGmkSpineStartMove
    // treat it as extended, so the first move shrinks it.
    w->extended = 0;
    w->firstMove = 1;
    w->moveCount = kFirstWait;
    obj->stateProc = gmGmkSpineWait;
    return obj;
}

GM_OBJ_WORK* gmGmkSpinePartACreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra) {
    return makeLayer(record, x, y, extra, 1, -3 * kPx, gmGmkSpinePartADraw, gmGmkSpinePartAFollow);
}

// The empty state leaves this layer's scale alone while the row and the first layer shrink.
GM_OBJ_WORK* gmGmkSpinePartBCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra) {
    return makeLayer(record, x, y, extra, 2, -1, gmGmkSpinePartBDraw, emptyState);
}

// On an upward row the hurt box is on while the player rides the block, off when nobody does, and
// unchanged under another rider. Rows facing other ways keep the box that makeRow switched on.
void gmGmkSpineFixed(GM_OBJ_WORK* obj) {
    if (spine(obj)->direction != 0)
        return;
    GM_HIT_RECT& box = spine(obj)->gmk.com.rectAtk;
    const int32_t r = riderState(obj);
    if (r > 0)
        box.flags |= GM_RECT_ACTIVE;
    else if (r < 0)
        box.flags &= ~GM_RECT_ACTIVE;
}

// Counts to 60, then clears the count, which the move reuses for its own frames. The first wait
// starts at -30 and so lasts 30 frames longer. On the frame a move starts the scale does not step
// yet, but the block already does.
void gmGmkSpineWait(GM_OBJ_WORK* obj) {
    GM_GMK_SPINE_WORK* w = spine(obj);
    riderRule(obj);
    if (w->moveCount == kWaitFrames) {
        w->moveCount = 0;
        gmGmkSpineStartMove(obj);
    } else {
        ++w->moveCount;
    }
    blockStepTail(obj);
}

void gmGmkSpineStartMove(GM_OBJ_WORK* obj) {
    GM_GMK_SPINE_WORK* w = spine(obj);
    if (w->extended || w->firstMove) {
        w->moveBits |= GM_GMK_SPINE_BLOCK_STEP | GM_GMK_SPINE_SHRINKING;
        if (w->firstMove) {
            w->extended = 1;
            w->firstMove = 0;
        }
    } else {
        // Growth starts from 256, not from the 4 that shrinking leaves (4096 less 6 times 682).
        // The sixth step would reach 4348, and the clamp in gmGmkSpineMove holds it at 4096.
        obj->scale.y = kGrowFrom;
        w->moveBits |= GM_GMK_SPINE_BLOCK_STEP | GM_GMK_SPINE_GROWING;
    }
    obj->stateProc = gmGmkSpineMove;
    riderRule(obj);
}

void gmGmkSpineMove(GM_OBJ_WORK* obj) {
    GM_GMK_SPINE_WORK* w = spine(obj);
    if (w->moveCount < kMoveFrames) {
        // The hurt box goes off first, so that riderRule can put it back on for a player riding
        // the upward row; the other order would undo that.
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
        FX32 s = obj->scale.y + (w->extended ? -kScaleStep : kScaleStep);
        obj->scale.y = s < 0 ? 0 : (s > kFullScale ? kFullScale : s);
        riderRule(obj);
        ++w->moveCount;
    } else {
        w->moveCount = 0;
        moveEndBody(obj);
    }
    blockStepTail(obj);
}

void gmGmkSpineMoveEnd(GM_OBJ_WORK* obj) {
    moveEndBody(obj);
    blockStepTail(obj);
}

// From 32 px the block is gone after 11 calls and full again after 8, and each direction clears
// its own bits at the end. Shrinking is tested first, so its bits must be gone before growth
// begins; the wait between moves leaves time for that.
void gmGmkSpineBlockStep(GM_OBJ_WORK* obj) {
    GM_GMK_SPINE_WORK* w = spine(obj);
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    ++w->blockStep;
    int32_t h = b.height;
    if (w->moveBits & GM_GMK_SPINE_SHRINKING) {
        h -= kShrinkStep;
        if (h <= 0) {
            h = 0;
            w->moveBits &= ~(GM_GMK_SPINE_BLOCK_STEP | GM_GMK_SPINE_SHRINKING);
        }
    } else if (w->moveBits & GM_GMK_SPINE_GROWING) {
        h += kGrowStep;
        if (h >= kFullHeight) {
            h = kFullHeight;
            w->moveBits &= ~(GM_GMK_SPINE_BLOCK_STEP | GM_GMK_SPINE_GROWING);
        }
    }
    // Height and top change together, so the block's lower edge stays at 0 and only the upper one
    // moves.
    b.height = static_cast<uint16_t>(h);
    // Both retracting kinds take the upward kind's top.
    b.top = static_cast<int16_t>(-h);
}

// With no parent, or a dead one, the layer keeps its last scale.
void gmGmkSpinePartAFollow(GM_OBJ_WORK* obj) {
    if (obj->parent != nullptr && !(obj->parent->objFlags & GM_OBJ_DEAD))
        obj->scale.y = obj->parent->scale.y;
}

void gmGmkSpineDraw(GM_OBJ_WORK* obj) { drawCopies(obj, kRowCopies, 3, nullptr); }

void gmGmkSpinePartADraw(GM_OBJ_WORK* obj) { drawCopies(obj, kSecondCopies, 2, nullptr); }

// The first three copies lie at depth 0. The two at 5 px to either side go to -2 px for upward
// rows and -31 px for the others.
void gmGmkSpinePartBDraw(GM_OBJ_WORK* obj) {
    const uint16_t d = spine(obj)->direction;
    const int16_t back = d == 0 || d == kRetractingUp ? -2 : -31;
    const int16_t depths[5] = {0, 0, 0, back, back};
    drawCopies(obj, kThirdCopies, 5, depths);
}

void gmGmkSpineBuild() { gmGmkFamilyBuild(&gmGmkSpineFamily, kModelSlot, kTextureSlot); }
void gmGmkSpineRelease() { gmGmkFamilyRelease(&gmGmkSpineFamily); }

void gmGmkSpineSetLight() {
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const bool dim = gsGameStatus.stageId == kStageWithMotions;
    float d[3] = {-1.0f, -1.0f, -1.0f};
    if (dim) {
        d[0] = -0.1f;
        d[1] = -0.09f;
        d[2] = -0.93f;
    }
    // Brings the direction to unit length: (-1, -1, -1) has length 1.732 and becomes about -0.577
    // on each axis.
    const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (float& v : d)
        v /= n;
    objSetLight(1, kWhite, dim ? 0.8f : 1.0f, d);
}

// ---- needles ----

GM_OBJ_WORK* gmGmkNeedleBaseCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_NEEDLE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkNeedleFamily, 2);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->moveFlags |= kRowMoveFlags;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->stateProc = nullptr;
    obj->postProc = nullptr;
    obj->pos.z = -160 * kPx;
    obj->drawProc = gmGmkNeedleDraw;
    if (record != nullptr) {
        GM_OBJ_WORK* n = gmEvtSpawnByType(kNeedleType, x, y, record->flags, record->param[0],
                                          record->param[1], record->param[2], record->param[3], 0);
        if (n != nullptr && gmEneComOf(n) != nullptr) {
            n->parent = obj;
            // Sunk is 32 px below the base, so a full rise brings the needle level with it. This
            // replaces the height that gmGmkNeedleCreate took from the spawn point.
            needle(n)->baseHeight = obj->pos.y + 32 * kPx;
            n->pos.y = needle(n)->baseHeight;
        }
    }
    return obj;
}

GM_OBJ_WORK* gmGmkNeedleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_NEEDLE_WORK), GM_GMK_PRIORITY,
                                 &gmGmkNeedleFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    gmGmkSetBlock(&g->com.collBlock, obj, -12, -32, 24, 30);
    // The box tops out at -33, one pixel above the block's top, and is 4 px wider on each side, so
    // it extends into the space where a rider stands.
    setHurtBox(&g->com.rectAtk, -16, -33, 16, -8);
    obj->moveFlags |= kRowMoveFlags;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    obj->pos.z = -160 * kPx;
    obj->postProc = nullptr;
    obj->drawProc = gmGmkNeedleDraw;
    needle(obj)->baseHeight = y;
    obj->stateProc = gmGmkNeedleDown;
    return obj;
}

GM_OBJ_WORK* gmGmkNeedleCreateNone(GM_MAP_EVENT_REC* record, FX32, FX32, int32_t) {
    gmGmkDecline(record);
    return nullptr;
}

void gmGmkNeedleDown(GM_OBJ_WORK* obj) { setNeedleY(obj, 0); }

void gmGmkNeedleRise(GM_OBJ_WORK* obj) {
    GM_GMK_NEEDLE_WORK* w = needle(obj);
    needleRiderRule(obj);
    // Multiplying before dividing keeps the steps even: counts 0 to 9 give 0, 3, 6, 9, 12, 16, 19,
    // 22, 25 and 28 px, and gmGmkNeedleUp sets the full 32 on the next frame.
    setNeedleY(obj, kNeedleRise * w->count / kNeedleFrames);
    if (++w->count >= kNeedleFrames) {
        w->count = 0;
        obj->stateProc = gmGmkNeedleUp;
    }
}

void gmGmkNeedleUp(GM_OBJ_WORK* obj) {
    needleRiderRule(obj);
    setNeedleY(obj, kNeedleRise);
}

// The rise in reverse, from 32 px down to 4, after which gmGmkNeedleDown sets 0. No rider rule
// runs here, so the hurt box stays off as gmGmkNeedleLower left it.
void gmGmkNeedleSink(GM_OBJ_WORK* obj) {
    GM_GMK_NEEDLE_WORK* w = needle(obj);
    setNeedleY(obj, kNeedleRise - kNeedleRise * w->count / kNeedleFrames);
    if (++w->count >= kNeedleFrames) {
        w->count = 0;
        obj->stateProc = gmGmkNeedleDown;
    }
}

void gmGmkNeedleDraw(GM_OBJ_WORK* obj) {
    const GM_OBJ_VEC saved = obj->drawOffset;
    for (const NeedleCopy& c : kNeedleCopies) {
        // Unlike in drawCopies, the copy's depth is added to the saved z.
        obj->drawOffset = GM_OBJ_VEC{saved.x + c.x * kPx, saved.y + c.y * kPx, saved.z + c.z * kPx};
        objDrawStandard(obj);
    }
    obj->drawOffset = saved;
}

void gmGmkNeedleRaise() {
    forEachNeedle([](GM_OBJ_WORK* o) {
        // A needle already rising or up is left alone: clearing its count would drop it back to
        // the sunk height and play the sound again.
        if (isState(o, gmGmkNeedleRise, gmGmkNeedleUp))
            return;
        needle(o)->count = 0;
        o->stateProc = gmGmkNeedleRise;
        gsSoundPlaySe(nullptr, "Boss2_06");
    });
}

void gmGmkNeedleLower() {
    forEachNeedle([](GM_OBJ_WORK* o) {
        if (isState(o, gmGmkNeedleDown, gmGmkNeedleSink))
            return;
        // gmGmkNeedleUp may have left the hurt box on for a rider, and neither sinking nor resting
        // touches the flag, so it has to go off here.
        o->objFlags |= GM_OBJ_NO_HIT_RECTS;
        needle(o)->count = 0;
        o->stateProc = gmGmkNeedleSink;
    });
}

void gmGmkNeedleBuild() { gmGmkFamilyBuild(&gmGmkNeedleFamily, kModelSlot, kTextureSlot); }
void gmGmkNeedleRelease() { gmGmkFamilyRelease(&gmGmkNeedleFamily); }
