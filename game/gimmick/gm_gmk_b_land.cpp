// Breakable ground: the trigger on the player standing wholly on the piece,
// the shaking countdown, the breaking model and its motion; the first zone's
// extra lights.
#include "game/gimmick/gm_gmk_b_land.h"

#include <cmath>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gimmick.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_main_work.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_map_coll.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Runs a ledge through three states in a row: it waits for the player, shakes for a while, then
// plays its breaking motion and deletes itself. The trigger is the player's ride object plus a
// check of the span, not a hit rectangle. Forward and reversed pieces share this code and differ
// in model, motion and the side of the object on which the block lies. Separately, two fixed
// directional lights are set here.
GM_GMK_FAMILY gmGmkBLandFamily = {"gmGmkBLand", {}, false};

// These are steps added to the height, not offsets from rest: the ledge goes to -1, -1, 0, 0, and
// each group of four sums to zero. The 44 shaking frames are eleven groups, so it breaks at its
// original height.
const int8_t gmGmkBLandShake[4] = {-1, 0, 1, 0};

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kModelSlot = 879;
constexpr int32_t kTextureSlot = 880;
constexpr int32_t kMotionSlot = 881;
constexpr uint16_t kReversed = 0x8000;
constexpr int32_t kShakeFrames = 45;
constexpr uint32_t kBlockFlags = 0x18000000;
constexpr uint16_t kSolid = 0x80;

GM_GMK_BLAND_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_BLAND_WORK*>(obj); }
bool reversed(GM_OBJ_WORK* obj) { return work(obj)->facing != 0; }

void setDrawFlags(GM_OBJ_MODEL* model, uint32_t set) {
    if (model != nullptr)
        model->drawFlagsA = (model->drawFlagsA & ~0x1u) | set;
}

}  // namespace

GM_OBJ_WORK* gmGmkBLandCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, uint16_t facing) {
    const bool rev = facing == kReversed;
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_BLAND_WORK), GM_GMK_PRIORITY,
                                 &gmGmkBLandFamily, rev ? 1 : 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_BLAND_WORK* w = work(obj);
    // 0x8000 does not stay positive in 16 signed bits, so reversed() tests for non-zero. The
    // creation code compares with 0x8000 exactly, so the two agree only for facings 0 and 0x8000.
    w->facing = static_cast<int16_t>(facing);
    gmGmkSetUsualFlags(obj, -kPx);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    setDrawFlags(obj->model, 0x20);
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    gmGmkSetBlock(&b, obj, rev ? -128 : 68, 0, 60, 32);
    // Full everywhere: 60 px does not divide into 8-px cells, so the block
    // is a solid box (what the terrain makes of a full cell table of that size).
    b.cells = nullptr;
    b.flags |= kBlockFlags;
    b.attribute = record != nullptr && (record->flags & kSolid)
                      ? 0
                      : static_cast<uint16_t>(GM_COLL_ATTR_ONE_WAY);
    // The same edges as the block, 68 to 128 pixels from the object or the mirror image, so both
    // must change together.
    w->spanLow = (rev ? -128 : 68) * kPx;
    w->spanHigh = (rev ? -68 : 128) * kPx;
    obj->stateProc = gmGmkBLandMain;
    return obj;
}

GM_OBJ_WORK* gmGmkBLandCreateForward(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return gmGmkBLandCreate(record, x, y, 0);
}

GM_OBJ_WORK* gmGmkBLandCreateReversed(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return gmGmkBLandCreate(record, x, y, kReversed);
}

void gmGmkBLandMain(GM_OBJ_WORK* obj) {
    GM_GMK_BLAND_WORK* w = work(obj);
    GM_OBJ_WORK* player = gmMainWork.player;
    if (player == nullptr || player->rideObj != obj)
        return;
    // The player's probe box narrows the span so that both its sides are over the ledge. With a
    // box from -6 to 6 and the object at 0, the player's x must lie in 74 to 122.
    const int64_t low = static_cast<int64_t>(obj->pos.x) + w->spanLow -
                        static_cast<int64_t>(player->probeBox[0]) * kPx;
    const int64_t high = static_cast<int64_t>(obj->pos.x) + w->spanHigh -
                         static_cast<int64_t>(player->probeBox[2]) * kPx;
    if (player->pos.x < low || player->pos.x > high)
        return;
    if (GM_OBJ_WORK* fx = gmEffCreateZoneEffect(0, nullptr, 0))
        fx->pos = GM_OBJ_VEC{obj->pos.x + (reversed(obj) ? -64 : 64) * kPx, obj->pos.y,
                             obj->pos.z + 32 * kPx};
    w->countdown = kShakeFrames;
    w->shake = 0;
    obj->stateProc = gmGmkBLandCrumble;
}

void gmGmkBLandCrumble(GM_OBJ_WORK* obj) {
    GM_GMK_BLAND_WORK* w = work(obj);
    if (--w->countdown > 0) {
        obj->pos.y += gmGmkBLandShake[w->shake & 3] * kPx;
        ++w->shake;
        return;
    }
    const bool rev = reversed(obj);
    // The intact model is released first, since the breaking one is attached in its place.
    if (obj->objFlags & GM_OBJ_OWN_MODEL)
        objFreeObjModel(obj);
    if (const GM_OBJ_MODEL* breaking = gmGmkFamilyModel(&gmGmkBLandFamily, rev ? 3 : 2))
        objAttachModel(obj, &w->gmk.model, breaking);
    gmGmkLoadMotion(obj, kMotionSlot);
    gmGmkChangeMotion(obj, rev ? 0 : 1, false);
    setDrawFlags(obj->model, rev ? 0x4 : 0x2);
    // With the loop off the motion runs to an end, which gmGmkBLandFallMain waits for before it
    // deletes the ledge.
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_HOLD);
    // Without an owner the block no longer holds the player up.
    w->gmk.com.collBlock.owner = nullptr;
    gsSoundPlaySe(nullptr, "BreakGround");
    obj->stateProc = gmGmkBLandFallMain;
}

void gmGmkBLandFallMain(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_MOTION_END)
        obj->objFlags |= GM_OBJ_KILL;
}

void gmGmkBLandBuild() { gmGmkFamilyBuild(&gmGmkBLandFamily, kModelSlot, kTextureSlot); }
void gmGmkBLandRelease() { gmGmkFamilyRelease(&gmGmkBLandFamily); }

void gmGmkBreakLandSetLights() {
    static constexpr float kGrey[4] = {0.65f, 0.65f, 0.65f, 1.0f};
    static constexpr float kDirs[2][3] = {{-0.5f, -0.05f, -1.0f}, {0.4f, -0.05f, -1.0f}};
    for (int i = 0; i < 2; ++i) {
        // Scaled to unit length: the first direction, about 1.12 long, becomes roughly (-0.45,
        // -0.04, -0.89).
        float d[3] = {kDirs[i][0], kDirs[i][1], kDirs[i][2]};
        const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float& v : d)
            v /= n;
        objSetLight(GM_GMK_BLAND_LIGHT_SLOTS[i], kGrey, 1.0f, d);
    }
}
