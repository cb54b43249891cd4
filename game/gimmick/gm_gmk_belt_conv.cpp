// The conveyor belt: the record's speed and length, its thin solid block,
// the push of the player it carries (kept when he walks off against it),
// the drums' turn, the strands' scroll and the draws of drums, cap and
// strand pieces.
#include "game/gimmick/gm_gmk_belt_conv.h"

#include <cstdio>

#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Runs a conveyor belt as one parent object with up to three children, two strands and a cap,
// which exist just to be drawn. Creation decodes the map record into signed speed and length
// values, and setup then builds the solid block and the children from them. Each frame the main
// step pushes the rider and advances the drum angle and the strand scroll. The children's draws
// read length and scroll back from the belt through their parent pointer, so they hold no copy
// that could go stale.
GM_GMK_FAMILY gmGmkBeltConvFamily = {"gmGmkBeltConv", {}, false};

namespace {

constexpr int32_t kModelSlot = 927;
constexpr int32_t kTextureSlot = 928;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kPiece = 64;  // px of one strand piece
constexpr int kTexOffsetSet = 2;
constexpr uint32_t kStrandDisp = 0x8400100;
constexpr uint32_t kCapDisp = 0x400100;
constexpr uint32_t kStrandDrawFlag = 0x10000000;
constexpr uint32_t kBlockFlags = GM_BLOCK_SHARED_CELLS | GM_BLOCK_NO_OWNER_ANGLE;
// The longest block: 2 x 255 px and both 16-px extensions, one cell high.
static_assert(((2 * 255 + 32 + 7) / 8) <= GM_GMK_SOLID_CELLS);

// The cast relies on the object being the first member of the work, and on the object having been
// allocated at the full work size.
GM_GMK_BELT_CONV_WORK* work(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_BELT_CONV_WORK*>(obj);
}
GM_GMK_BELT_CONV_AUX_WORK* aux(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_BELT_CONV_AUX_WORK*>(obj);
}

// The belt a strand or cap belongs to, or null once it is going.
GM_GMK_BELT_CONV_WORK* beltOf(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* b = obj->parent;
    return b != nullptr && !(b->objFlags & GM_OBJ_DEAD) ? work(b) : nullptr;
}

GM_OBJ_WORK* makeAux(GM_OBJ_WORK* belt, int32_t record, FX32 dy, FX32 z) {
    const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkBeltConvFamily, record);
    // The model is looked up before the object is made, so a missing one leaves nothing to undo.
    if (source == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(GM_GMK_BELT_CONV_AUX_WORK), belt);
    if (obj == nullptr)
        return nullptr;
    objAttachModel(obj, &aux(obj)->model, source);
    obj->parent = belt;
    // The place is set once below in world coordinates, so following the parent is turned off.
    obj->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->pos = GM_OBJ_VEC{belt->pos.x, belt->pos.y + dy, z};
    obj->stateProc = nullptr;
    return obj;
}

void strandsCreate(GM_OBJ_WORK* belt) {
    for (uint16_t i = 0; i < 2; ++i) {
        // Strand 0 takes record 2 and lies 16 px above the belt's origin; strand 1 takes record 3
        // and lies 16 px below. If one cannot be made, the other is still tried.
        GM_OBJ_WORK* s = makeAux(belt, 2 + i, (i == 0 ? -16 : 16) * kPx, -18 * kPx);
        if (s == nullptr)
            continue;
        s->moveFlags |= GM_MOVE_NO_TERRAIN;
        s->dispFlags |= kStrandDisp;
        aux(s)->model.drawFlagsA |= kStrandDrawFlag;
        aux(s)->index = i;
        s->drawProc = gmGmkBeltConvStrandDraw;
    }
}

void capCreate(GM_OBJ_WORK* belt) {
    GM_OBJ_WORK* c = makeAux(belt, 1, 0, -16 * kPx);
    if (c == nullptr)
        return;
    c->dispFlags |= kCapDisp;
    c->drawProc = gmGmkBeltConvCapDraw;
}

// The standard draw at the object's place and again moved by dx.
void drawTwice(GM_OBJ_WORK* obj, FX32 dx) {
    objDrawStandard(obj);
    const FX32 x = obj->pos.x;
    obj->pos.x += dx;
    objDrawStandard(obj);
    // Put back so that the shift for the far end does not build up from frame to frame.
    obj->pos.x = x;
}

}  // namespace

// The low four bits select the speed at 4096 to the pixel: 0 gives 2 px a frame, each step adds
// half a pixel up to 9 px at 14, and 15 is the slow case of 1.5 px.
FX32 gmGmkBeltConvSpeed(uint16_t flags) {
    const int32_t s = flags & 0xF;
    return s == 15 ? 6144 : 8192 + s * 2048;
}

int32_t gmGmkBeltConvTurnStep(FX32 v) {
    // One full turn takes 96 px of travel, and the step keeps 12 fraction bits. At 8192 it is
    // 5592405, about 1365 angle units a frame, or 48 frames a turn. The product needs 64 bits:
    // 36864 * 65536 exceeds an int32_t.
    const int64_t a = static_cast<int64_t>(v) * 65536 / 6;
    return static_cast<int32_t>(a / 16);
}

float gmGmkBeltConvScroll(float u, FX32 v) {
    // Counts whole pixels, 16 to one texture unit: 8192 lowers u by 0.125. The wrap keeps u
    // strictly between -1 and 1, so it does not lose precision as it runs on.
    u -= static_cast<float>(v >> 12) * 0.0625f;
    while (u >= 1.0f)
        u -= 1.0f;
    while (u <= -1.0f)
        u += 1.0f;
    return u;
}

GM_OBJ_WORK* gmGmkBeltConvCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkBeltConvCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_BELT_CONV_WORK), GM_GMK_PRIORITY,
                                 &gmGmkBeltConvFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* belt = &g->com.obj;
    GM_GMK_BELT_CONV_WORK* w = work(belt);
    gmGmkSetUsualFlags(belt, -17 * kPx);
    belt->objFlags |= GM_OBJ_NO_HIT_RECTS;
    belt->drawProc = gmGmkBeltConvDraw;
    const bool reversed = (record->param[0] & 0x80) != 0;
    w->reversed = reversed ? 0x8000 : 0;
    w->length = static_cast<int16_t>(2 * record->param[2]);
    const FX32 v = gmGmkBeltConvSpeed(record->flags);
    w->speed = reversed ? -v : v;
    w->turnStep = gmGmkBeltConvTurnStep(w->speed);
    w->turnTotal = 0;
    // Signed like the speed, so the draws reach the far end by adding it whichever way the belt
    // lies.
    w->lengthOffset = (reversed ? -w->length : w->length) * kPx;
    // Must come last, as it reads length and reversed.
    gmGmkBeltConvSetup(belt);
    return belt;
}

void gmGmkBeltConvSetup(GM_OBJ_WORK* belt) {
    GM_GMK_BELT_CONV_WORK* w = work(belt);
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    const uint16_t flags = w->gmk.com.mapRec != nullptr ? w->gmk.com.mapRec->flags : 0;
    b.owner = belt;
    b.cells = gmGmkSolidCells();
    b.flags |= kBlockFlags;
    b.baseAngle = 0;
    b.attribute = 1;
    b.height = 8;
    b.top = -16;
    int32_t width = w->length;
    int32_t left = w->reversed ? -w->length : 0;
    // These bits widen the block by 16 px at its left or right without changing the drawn length.
    // A reversed belt of 192 px with both bits set gets left -208 and width 224, ending 16 px
    // right of the origin.
    if (flags & 0x10) {
        width += 16;
        left -= 16;
    }
    if (flags & 0x20)
        width += 16;
    b.width = static_cast<uint16_t>(width);
    b.left = static_cast<int16_t>(left);
    strandsCreate(belt);
    capCreate(belt);
    w->playerOn = 0;
    w->u = 0.0f;
    belt->stateProc = gmGmkBeltConvMain;
}

void gmGmkBeltConvMain(GM_OBJ_WORK* belt) {
    GM_GMK_BELT_CONV_WORK* w = work(belt);
    GM_OBJ_WORK* p = gmMainWork.player;
    int32_t on = 0;
    if (p != nullptr && p->rideObj == belt) {
        p->push.x = w->speed;
        on = 1;
    }
    // Catches the first frame after the belt has carried the player off its far end while he
    // walked against it. His ground speed is replaced by the belt's, so he keeps travelling its
    // way. The category test must precede the cast to the player work.
    if (p != nullptr && w->playerOn && !on && !(p->moveFlags & GM_MOVE_ON_GROUND) &&
        p->category == 1 && reinterpret_cast<GM_PLY_WORK*>(p)->stateId == GM_PLY_ST_WALK) {
        const FX32 v = w->speed;
        if ((v > 0 && p->groundSpeed < 0 && p->pos.x > belt->pos.x) ||
            (v < 0 && p->groundSpeed > 0 && p->pos.x < belt->pos.x))
            p->groundSpeed = v;
    }
    w->turnTotal += static_cast<uint32_t>(w->turnStep);
    // A negative step wraps when added, and the cast keeps 16 bits, so the angle turns backwards
    // without a jump.
    belt->angle.z = static_cast<uint16_t>(w->turnTotal >> 12);
    // Stored after the test above, which needs the previous frame's value.
    w->playerOn = on;
    w->u = gmGmkBeltConvScroll(w->u, w->speed);
}

void gmGmkBeltConvDraw(GM_OBJ_WORK* belt) { drawTwice(belt, work(belt)->lengthOffset); }

void gmGmkBeltConvCapDraw(GM_OBJ_WORK* cap) {
    if (GM_GMK_BELT_CONV_WORK* w = beltOf(cap))
        drawTwice(cap, w->lengthOffset);
}

// A length that is not a whole number of pieces draws its whole pieces only.
void gmGmkBeltConvStrandDraw(GM_OBJ_WORK* strand) {
    GM_GMK_BELT_CONV_WORK* w = beltOf(strand);
    if (w == nullptr)
        return;
    GM_GMK_BELT_CONV_AUX_WORK* a = aux(strand);
    // The lower strand runs back under the belt, so its scroll is negated.
    const float u = a->index == 0 ? w->u : -w->u;
    a->model.drawState.texOffset[0] = {kTexOffsetSet, u, 0.0f};
    const FX32 step = (w->reversed ? -kPiece : kPiece) * kPx;
    const FX32 x = strand->pos.x;
    // A reversed belt starts one piece to the left because the pieces extend rightward from their
    // place. With a length of 160, two pieces are drawn, at -64 and -128.
    strand->pos.x = w->gmk.com.obj.pos.x + (w->reversed ? -kPiece * kPx : 0);
    for (int32_t i = 0; i < w->length / kPiece; ++i) {
        objDrawStandard(strand);
        strand->pos.x += step;
    }
    strand->pos.x = x;
}

void gmGmkBeltConvBuild() { gmGmkFamilyBuild(&gmGmkBeltConvFamily, kModelSlot, kTextureSlot); }
void gmGmkBeltConvRelease() { gmGmkFamilyRelease(&gmGmkBeltConvFamily); }
