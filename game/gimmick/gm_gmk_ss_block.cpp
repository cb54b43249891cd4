// The special-stage maze blocks: the common creation, the five families'
// states, the shared bounce of the ball and the colour drawing that picks
// the meshes of the colour shown.
#include <cmath>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_bobbin.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/gimmick/gm_gmk_ss.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_map_event_rec.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_sstage_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_play_hooks.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_object.h"

// Builds the blocks of the special-stage maze and bounces the ball off them. Each creator goes
// through createBlock and sets a state, which first runs endTest and removes the block once the
// stage is over. Apart from the goal's, the states end in gmGmkSsBlockBounce, which uses the
// control's flags to limit bounces across blocks. For the coloured kinds work0 is the colour
// shown: states write it, gmGmkSsColorDraw copies it to draw memory and gmGmkSsColorFilter picks
// the meshes by it.
GM_GMK_FAMILY gmGmkSsSquareFamily = {"gmGmkSsSquare", {}, false};
GM_GMK_FAMILY gmGmkSsOblongFamily = {"gmGmkSsOblong", {}, false};
GM_GMK_FAMILY gmGmkSsEnduranceFamily = {"gmGmkSsEndurance", {}, false};
GM_GMK_FAMILY gmGmkSsCircleFamily = {"gmGmkSsCircle", {}, false};
GM_GMK_FAMILY gmGmkSsGoalFamily = {"gmGmkSsGoal", {}, false};

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int16_t kViewShrink = 128;
constexpr uint32_t kBlockFlags = 0x8000020;
constexpr uint8_t kBlockAttribute = 2;
constexpr uint32_t kFaintDrawFlag = 0x800000;
// 1 px a frame: a ball no faster than this on either axis gets no ordinary bounce.
constexpr FX32 kRestSpeed = 4096;
constexpr FX32 kJumpBounce = -0x4400;
constexpr int32_t kBounceHold = 5;
constexpr int32_t kBlinkFrames = 30;
constexpr int32_t kBreakEffect = 8;
// Leaves out bit 31, GM_GMK_SS_TOUCHED, so the base colour or touch count in userFlags is read
// without it.
constexpr uint32_t kUserMask = 0x7FFFFFFF;
constexpr int32_t kMaxFlash = 8;

constexpr int32_t kSquareModel = 977, kSquareTexture = 978, kSquareMat = 979;
constexpr int32_t kCircleModel = 980, kCircleTexture = 981;
constexpr int32_t kEnduranceModel = 982, kEnduranceTexture = 983, kEnduranceMat = 984;
constexpr int32_t kGoalModel = 985, kGoalTexture = 986;
constexpr int32_t kOblongModel = 1050, kOblongTexture = 1051, kOblongMat = 1052;

GM_GMK_WORK* gmk(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_WORK*>(obj); }
uint32_t frame() { return static_cast<uint32_t>(gmMainWork.frameCount); }

void die(GM_OBJ_WORK* obj) { obj->objFlags |= GM_OBJ_DEAD; }

// The end test every state starts with.
bool endTest(GM_OBJ_WORK* obj) {
    if (!gmGmkSsStageOver())
        return false;
    die(obj);
    return true;
}

// Makes the block solid by filling collBlock and hooking it to the object. The box is in pixels
// from the object's position: -12, -12, 24, 24 covers 12 px to each side. The oblong calls it
// after createBlock because its shape depends on the record.
void setSolid(GM_GMK_WORK* g, int16_t left, int16_t top, uint16_t w, uint16_t h) {
    GM_OBJ_COLL_BLOCK* b = &g->com.collBlock;
    gmGmkSetBlock(b, &g->com.obj, left, top, w, h);
    b->flags |= kBlockFlags;
    b->attribute = kBlockAttribute;
    gmGmkUseSolidCells(b);
    g->com.obj.collBlock = b;
}

// The creation all five families share; a coloured family also gets its
// material motions from matSlot and the colour drawing.
GM_GMK_WORK* createBlock(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, GM_GMK_FAMILY* family,
                         int32_t matSlot, bool solid = true) {
    GM_GMK_WORK* g = gmGmkSsCreate(record, x, y, family, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    if (solid)
        setSolid(g, -12, -12, 24, 24);
    // The circle and the goal pass -1 and get no material motion, no filter and no colour draw.
    if (matSlot >= 0) {
        gmGmkLoadMatMotion(obj, matSlot);
        objSetMatMotion(obj, 0);
        g->model.matFrame = 0.0f;
        obj->dispFlags |= GM_DISP_LOOP;
        g->model.materialProc = gmGmkSsColorFilter;
        obj->drawProc = gmGmkSsColorDraw;
    }
    return g;
}

// Only the player counts; another object in toucher gives null.
GM_OBJ_WORK* playerTouching(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* p = gmMainWork.player;
    return p != nullptr && gmk(obj)->com.collBlock.toucher == p ? p : nullptr;
}

int32_t groupOf(const GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = reinterpret_cast<const GM_GMK_WORK*>(obj)->com.mapRec;
    return r != nullptr ? (r->flags & 0xF) : 0;
}

}  // namespace

GM_GMK_WORK* gmGmkSsCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, GM_GMK_FAMILY* family,
                           int32_t n) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY, family, n);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->viewMargin = static_cast<int16_t>(obj->viewMargin - kViewShrink);
    gmGmkSetUsualFlags(obj, -32 * kPx);
    g->model.drawFlagsA = (g->model.drawFlagsA & ~0x1u) | 0x2u;
    return g;
}

bool gmGmkSsStageOver() {
    const GM_SPECIAL_CTRL_WORK* c = gmPlaySpecialCtrlWork();
    return c != nullptr && (c->flags & GM_SPECIAL_CTRL_CLOSED) != 0;
}

bool gmGmkSsCameraRoll(int32_t* roll) {
    // A negative index means no current camera. roll is then left as it was, and the goal keeps
    // its last angle.
    const OBJ_CAMERA_WORK* cam = gmObjSys.camIndex >= 0 ? objCameraGet(gmObjSys.camIndex) : nullptr;
    if (cam == nullptr)
        return false;
    *roll = cam->roll;
    return true;
}

// ---- creators ----

GM_OBJ_WORK* gmGmkSsSquareCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = createBlock(record, x, y, &gmGmkSsSquareFamily, kSquareMat);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    const uint32_t base = (record != nullptr ? (record->flags & 3u) : 0u) + 1;
    obj->userFlags = base;
    obj->work0 = static_cast<int32_t>(base);
    // A signed byte held to 0-8; a negative one gives 0, which the state takes as no flashing.
    int32_t flash = record != nullptr ? static_cast<int8_t>(record->param[0]) : 0;
    if (flash < 0)
        flash = 0;
    if (flash > kMaxFlash)
        flash = kMaxFlash;
    obj->work1 = flash;
    obj->stateProc = gmGmkSsSquareMain;
    return obj;
}

GM_OBJ_WORK* gmGmkSsOblongCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = createBlock(record, x, y, &gmGmkSsOblongFamily, kOblongMat, false);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->userFlags = 0;
    obj->work0 = gmGmkSsOblongColors[3];
    // Bit 0 stands the block upright: the model turns a quarter and the solid box must swap width
    // and height with it.
    if (record != nullptr && (record->flags & 1)) {
        obj->angle.z = 0x4000;
        setSolid(g, -12, -24, 24, 48);
    } else {
        setSolid(g, -24, -12, 48, 24);
    }
    obj->stateProc = gmGmkSsOblongMain;
    return obj;
}

GM_OBJ_WORK* gmGmkSsEnduranceCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t flags = record != nullptr ? record->flags : 0;
    const int32_t taken = record != nullptr ? gmEvtRecLastByte(record) : 0;
    // The low two flag bits count downward: 0 gives 4 touches and 3 gives 1, less those already
    // taken. Flags 1 with one touch taken give 2 - 1 + 1 = 2.
    const int32_t n = ((~flags) & 3) - taken + 1;
    // Every touch already taken (or more): nothing left to break.
    if (n <= 0) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g = createBlock(record, x, y, &gmGmkSsEnduranceFamily, kEnduranceMat);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->userFlags = static_cast<uint32_t>(n);
    obj->work0 = gmGmkSsEnduranceColor(n);
    gmGmkSsEnduranceSetScale(obj);
    obj->stateProc = gmGmkSsEnduranceWait;
    return obj;
}

GM_OBJ_WORK* gmGmkSsCircleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Type 194 starts half transparent and without a solid box, until its group's switch is set.
    const bool faint = record != nullptr && record->type == 194;
    GM_GMK_WORK* g = createBlock(record, x, y, &gmGmkSsCircleFamily, -1, !faint);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    obj->userFlags = 0;
    if (faint) {
        obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
        g->model.drawFlagsA |= kFaintDrawFlag;
        g->model.drawState.alpha = 0.5f;
        obj->stateProc = gmGmkSsCircleWait;
    } else {
        obj->stateProc = gmGmkSsCircleMain;
    }
    return obj;
}

GM_OBJ_WORK* gmGmkSsGoalCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = createBlock(record, x, y, &gmGmkSsGoalFamily, -1);
    if (g == nullptr)
        return nullptr;
    g->com.obj.stateProc = gmGmkSsGoalMain;
    return &g->com.obj;
}

// ---- states ----

void gmGmkSsSquareMain(GM_OBJ_WORK* obj) {
    if (endTest(obj))
        return;
    const int32_t a = obj->work1;
    if (a != 0) {
        // Time runs in 8 steps of 8 frames. On the steps just before and just after work1 the
        // block shows the colour before its own, 1 wrapping to 4; otherwise its own. With work1 =
        // 1 and base 1 it shows 4 in steps 0 and 2, and 1 in the rest.
        const int32_t b = static_cast<int32_t>((frame() >> 3) & 7);
        const int32_t base = static_cast<int32_t>(obj->userFlags & kUserMask);
        if (((a - 1) & 7) == b || ((a + 1) & 7) == b)
            obj->work0 = ((base - 2) & 3) + 1;
        else
            obj->work0 = base & 7;
    }
    gmGmkSsBlockBounce(obj);
}

void gmGmkSsOblongMain(GM_OBJ_WORK* obj) {
    if (endTest(obj))
        return;
    obj->work0 = gmGmkSsOblongColors[((frame() + 1) >> 5) & 3];
    gmGmkSsBlockBounce(obj);
}

void gmGmkSsCircleMain(GM_OBJ_WORK* obj) {
    if (endTest(obj))
        return;
    // An eighth of a turn every 16 frames; the 16-bit cast wraps after a full turn, 128 frames.
    if ((frame() & 0xF) == 0)
        obj->angle.z = static_cast<uint16_t>(obj->angle.z + 0x2000);
    gmGmkSsBlockBounce(obj);
}

void gmGmkSsCircleWait(GM_OBJ_WORK* obj) {
    if (endTest(obj))
        return;
    if (gmPlaySpecialSwitchTest(groupOf(obj))) {
        GM_GMK_WORK* g = gmk(obj);
        // One way: gmGmkSsCircleMain has no path back to waiting, so the block stays solid even if
        // the switch is cleared later.
        obj->stateProc = gmGmkSsCircleMain;
        setSolid(g, -12, -12, 24, 24);
        obj->dispFlags &= ~GM_DISP_OWN_DRAW_STATE;
        g->model.drawFlagsA &= ~kFaintDrawFlag;
        g->model.drawState.alpha = 1.0f;
    }
    gmGmkSsBlockBounce(obj);
}

void gmGmkSsEnduranceWait(GM_OBJ_WORK* obj) {
    if (endTest(obj))
        return;
    // Touches are counted here only, so contact during the blink costs nothing extra. A ball still
    // touching when the blink ends starts the next one.
    if (playerTouching(obj) != nullptr) {
        obj->stateProc = gmGmkSsEnduranceHit;
        obj->work1 = kBlinkFrames;
        gsSoundPlaySe(nullptr, "Special3");
    }
    gmGmkSsBlockBounce(obj);
}

void gmGmkSsEnduranceHit(GM_OBJ_WORK* obj) {
    if (endTest(obj))
        return;
    --obj->work1;
    if (obj->work1 != 0) {
        // The colour steps every 4 frames: work1 = 29 gives 7 & 3 = 3, so table entry 4, then 27
        // gives entry 3, and so on down and round.
        obj->work0 = gmGmkSsEnduranceColor(((obj->work1 >> 2) & 3) + 1);
    } else {
        GM_GMK_WORK* g = gmk(obj);
        // The count is at least 1 here, as the creator declines a block with none left, so it
        // cannot run below 0.
        const uint32_t left = (obj->userFlags & kUserMask) - 1;
        obj->userFlags = (obj->userFlags & ~kUserMask) | (left & kUserMask);
        // The touch is noted in the map record too, so that the creator starts the block with
        // fewer touches when it is made again.
        if (GM_MAP_EVENT_REC* r = g->com.mapRec)
            gmEvtRecSetLastByte(r, static_cast<uint8_t>(gmEvtRecLastByte(r) + 1));
        if ((left & kUserMask) != 0) {
            gmGmkSsEnduranceSetScale(obj);
            obj->work0 = gmGmkSsEnduranceColor(static_cast<int32_t>(left & kUserMask));
            obj->stateProc = gmGmkSsEnduranceWait;
        } else {
            die(obj);
            g->com.eneFlag |= GM_ENE_DESTROYED;
            // The block dies in this same step, so the effect needs the flag to go on without its
            // parent.
            if (GM_OBJ_WORK* fx = gmEffCreateZoneEffect(kBreakEffect, obj, GM_GMK_SS_EFFECT_ZONE))
                fx->objFlags |= GM_OBJ_OUTLIVE_PARENT;
        }
    }
    gmGmkSsBlockBounce(obj);
}

void gmGmkSsGoalMain(GM_OBJ_WORK* obj) {
    if (endTest(obj))
        return;
    int32_t roll = 0;
    if (gmGmkSsCameraRoll(&roll))
        obj->angle.z = static_cast<uint16_t>(-roll);
    GM_OBJ_WORK* p = playerTouching(obj);
    // Being the toucher is not enough; the player's sideObj must be this block too. Clearing the
    // state makes the goal count and sound once, and also stops the turning.
    if (p != nullptr && p->sideObj == obj) {
        gmMainWork.flags |= GM_MAIN_SPECIAL_GOAL;
        obj->stateProc = nullptr;
        gsSoundPlaySe(nullptr, "Special4");
    }
}

// ---- the bounce ----

void gmGmkSsBlockBounce(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* p = playerTouching(obj);
    if (p == nullptr) {
        // Leaving the block arms it again for the next touch.
        obj->userFlags &= ~GM_GMK_SS_TOUCHED;
        return;
    }
    GM_SPECIAL_CTRL_WORK* ctrl = gmPlaySpecialCtrlWork();
    uint32_t none = 0;
    // Without a control the flags go to a local zero, so the limits across blocks fall away but
    // the touched bit still works.
    uint32_t& c = ctrl != nullptr ? ctrl->flags : none;
    const auto* ply = reinterpret_cast<const GM_PLY_WORK*>(p);
    // Tested before the other limits, so this bounce comes even if the touched bit is set or
    // another block has had the frame. Further touches take the ordinary path until the control's
    // jump flag is cleared.
    if (ply->specialJumpTimer2 != 0 && !(c & GM_SPECIAL_CTRL_JUMP_BOUNCE)) {
        gmPlyBounceOff(p, 0, kJumpBounce, kBounceHold, 0, 0);
        c |= GM_SPECIAL_CTRL_FRAME | GM_SPECIAL_CTRL_JUMP_BOUNCE;
        obj->userFlags |= GM_GMK_SS_TOUCHED;
        return;
    }
    const int64_t vx = std::llabs(static_cast<int64_t>(p->vel.x));
    const int64_t vy = std::llabs(static_cast<int64_t>(p->vel.y));
    if (!(obj->userFlags & GM_GMK_SS_TOUCHED) && !(c & GM_SPECIAL_CTRL_FRAME) &&
        (vx > kRestSpeed || vy > kRestSpeed)) {
        // The direction runs from the block to the ball's previous position, not to its present
        // one.
        const GM_OBJ_VEC d = {p->prevPos.x - obj->pos.x, p->prevPos.y - obj->pos.y, 0};
        GM_OBJ_VEC u{};
        gmGmkSsBounceDirection(&d, &u);
        p->angle.z = 0;
        // The ball leaves with half its speed. Speeds have 12 fraction bits, so each square is
        // rounded and shifted by 12: 3 and 4 px (12288 and 16384) give 36864 + 65536 = 102400,
        // that is 25; the root is 20480, 5 px, and h is 10240, 2.5 px.
        const int64_t sum = ((vx * vx + 0x800) >> 12) + ((vy * vy + 0x800) >> 12);
        const FX32 m = gsFxSqrt(static_cast<FX32>(sum));
        const FX32 h = m / 2;
        gmPlyBounceOff(p, static_cast<int32_t>((static_cast<int64_t>(u.x) * h + 0x800) >> 12),
                       static_cast<int32_t>((static_cast<int64_t>(u.y) * h + 0x800) >> 12),
                       kBounceHold, 0, 0);
        c |= GM_SPECIAL_CTRL_FRAME;
    }
    // Set even when no bounce came, because the ball was slow or another block had the frame; this
    // contact then gets no ordinary bounce until the ball leaves.
    obj->userFlags |= GM_GMK_SS_TOUCHED;
}

GM_OBJ_VEC* gmGmkSsBounceDirection(const GM_OBJ_VEC* d, GM_OBJ_VEC* out) {
    FX32 ux = 0;
    FX32 uy = 0;
    gmGmkBobbinDirection(d->x, d->y, &ux, &uy);
    // The negated angle is cast to 16 bits so that it wraps: a stage angle of 0x4000 gives 0xC000.
    objRotateFx(static_cast<ANGLE16>(static_cast<uint16_t>(-gmMainWork.stageAngle)), ux, uy,
                &out->x, &out->y);
    out->z = 0;
    return out;
}

// ---- colour ----

int gmGmkSsColorFilter(ZUS_DRAW_CONTEXT* context, uintptr_t user) {
    // Null when gmGmkSsColorDraw got no memory; the block's meshes are then skipped for that draw.
    if (user == 0)
        return 0;
    const uint32_t shown = *reinterpret_cast<const uint32_t*>(user);
    const ZUS_MATERIAL_ENTRY* entry = context->materialEntry;
    if (entry != nullptr) {
        const uint32_t kind = entry->kind;
        const ZUS_MATERIAL* material = entry->material.get();
        // A mesh is skipped only when its tag is non-zero and differs from the colour shown; tag 0
        // goes with every colour.
        if ((kind == 0 || kind == ZU_MATERIAL_KIND_RECORD || kind == ZU_MATERIAL_KIND_LONG) &&
            material != nullptr && material->userValue != 0 && material->userValue != shown)
            return 0;
    }
    return zuDefaultMaterialCallback(context);
}

void gmGmkSsColorDraw(GM_OBJ_WORK* obj) {
    if (obj->model != nullptr) {
        // The filter gets a copy, not the address of work0, so a later change of colour does not
        // reach a draw already queued.
        auto* shown = static_cast<uint32_t*>(kyDrawAlloc(sizeof(uint32_t)));
        if (shown != nullptr)
            *shown = static_cast<uint32_t>(obj->work0);
        obj->model->materialWord = reinterpret_cast<uintptr_t>(shown);
    }
    objDrawStandard(obj);
}

int32_t gmGmkSsEnduranceColor(int32_t touches) {
    return touches >= 0 && touches <= 4 ? gmGmkSsEnduranceColors[touches] : 0;
}

void gmGmkSsEnduranceSetScale(GM_OBJ_WORK* obj) {
    const uint32_t n = obj->userFlags & kUserMask;
    // 4096 is 1.0. Only the scale is set here; collBlock keeps the size setSolid gave it.
    const FX32 s = n <= 4 ? gmGmkSsEnduranceScales[n] : 4096;
    obj->scale = GM_OBJ_VEC{s, s, s};
}

// Only the low four bits count, matching groupOf: 16 means group 0.
void gmGmkSsSetGroupFlag(int32_t n) { gmPlaySpecialSwitchSet(n & 0xF); }

// ---- build and release ----

void gmGmkSsSquareBuild() { gmGmkFamilyBuild(&gmGmkSsSquareFamily, kSquareModel, kSquareTexture); }
void gmGmkSsSquareRelease() { gmGmkFamilyRelease(&gmGmkSsSquareFamily); }
void gmGmkSsOblongBuild() { gmGmkFamilyBuild(&gmGmkSsOblongFamily, kOblongModel, kOblongTexture); }
void gmGmkSsOblongRelease() { gmGmkFamilyRelease(&gmGmkSsOblongFamily); }
void gmGmkSsEnduranceBuild() {
    gmGmkFamilyBuild(&gmGmkSsEnduranceFamily, kEnduranceModel, kEnduranceTexture);
}
void gmGmkSsEnduranceRelease() { gmGmkFamilyRelease(&gmGmkSsEnduranceFamily); }
// The solid and the faint circle share this one set; the faint look comes from the draw state
// alone.
void gmGmkSsCircleBuild() { gmGmkFamilyBuild(&gmGmkSsCircleFamily, kCircleModel, kCircleTexture); }
void gmGmkSsCircleRelease() { gmGmkFamilyRelease(&gmGmkSsCircleFamily); }
void gmGmkSsGoalBuild() { gmGmkFamilyBuild(&gmGmkSsGoalFamily, kGoalModel, kGoalTexture); }
void gmGmkSsGoalRelease() { gmGmkFamilyRelease(&gmGmkSsGoalFamily); }
