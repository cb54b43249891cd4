// The jumping fish: a jump of fixed launch speed under a gravity chosen so
// that it peaks at the record's height, the turn at the top, the fall, and an
// optional pause at the start height.
#include "game/enemy/gm_ene_fesk.h"

#include <cstdlib>

#include "game/enemy/gm_ene_create.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

namespace {

constexpr int32_t kDefaultApex = 96;       // pixels
constexpr int16_t kViewTop = -256;         // the range reaches this far above
constexpr int32_t kTopFrames = 20;         // the turn at the top starts this near the apex
constexpr FX32 kWait = 15 * GM_ENE_PIXEL;  // frames
constexpr FX32 kSpeedUnit = 0x400;

// a / b rounded to the nearest, both positive.
int64_t divRound(int64_t a, int64_t b) { return (a + b / 2) / b; }

GM_ENE_FESK_WORK* feskOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_FESK_WORK*>(obj); }

}  // namespace

FX32 gmEneFeskLaunchSpeed(uint16_t flags) {
    const int32_t u = flags & 0x7;
    return u < 4 ? -(24 + u) * kSpeedUnit : (u - 27) * kSpeedUnit;
}

FX32 gmEneFeskGravity(FX32 launchSpeed, FX32 apex) {
    const int64_t v = std::llabs(static_cast<int64_t>(launchSpeed));
    if (v == 0 || apex <= 0)
        return 0;
    const int64_t t = divRound(2 * static_cast<int64_t>(apex) * 4096, v);
    if (t == 0)
        return 0;
    return static_cast<FX32>(divRound(v * 4096, t));
}

GM_OBJ_WORK* gmEneFeskCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k = gmEneKindCreate(GM_ENE_KIND_FESK, record, x, y, sizeof(GM_ENE_FESK_WORK));
    if (k == nullptr)
        return nullptr;
    GM_ENE_FESK_WORK* w = reinterpret_cast<GM_ENE_FESK_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    objHitRectSet2DActive(&com.rectAtk, -11, -16, 11, 16);
    objHitRectSet2DActive(&com.rectDef, -19, -24, 19, 24);
    objHitRectSet2D(&com.rectTouch, -19, -24, 19, 24);
    obj->moveFlags |= GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN;
    obj->viewTop = kViewTop;
    const int32_t height = -gmEneParam1(record) * 2;
    w->apex = (height > 0 ? height : kDefaultApex) * GM_ENE_PIXEL;
    w->launchSpeed = gmEneFeskLaunchSpeed(gmEneRecordFlags(record));
    obj->gravity = gmEneFeskGravity(w->launchSpeed, w->apex);
    w->startY = y;
    objSetMotion(obj, GM_ENE_FESK_SWIM);
    obj->dispFlags |= GM_DISP_LOOP;
    gmEneFeskJump(obj);
    return obj;
}

void gmEneFeskJump(GM_OBJ_WORK* obj) {
    if (objGetMotionId(obj, 0) != GM_ENE_FESK_SWIM)
        objChangeMotion(obj, GM_ENE_FESK_SWIM, 1, 1);
    GM_ENE_FESK_WORK* w = feskOf(obj);
    obj->vel.y = w->launchSpeed;
    w->topTaken = 0;
    obj->stateProc = gmEneFeskAir;
}

void gmEneFeskAir(GM_OBJ_WORK* obj) {
    GM_ENE_FESK_WORK* w = feskOf(obj);
    const int32_t motion = objGetMotionId(obj, 0);
    if (!w->topTaken && obj->vel.y < 0 && obj->gravity > 0 &&
        -obj->vel.y / obj->gravity <= kTopFrames) {
        objChangeMotion(obj, GM_ENE_FESK_TOP, 0, 0);
        w->topTaken = 1;
    } else if (motion == GM_ENE_FESK_TOP && (obj->dispFlags & GM_DISP_MOTION_END)) {
        objChangeMotion(obj, GM_ENE_FESK_FALL, 1, 1);
    }
    // Back at the start height on the way down (the first frame of a jump
    // still stands there).
    if (obj->vel.y <= 0 || obj->pos.y < w->startY)
        return;
    if (gmEneRecordFlags(w->kind.com.mapRec) & GM_ENE_FESK_PAUSES) {
        objChangeMotion(obj, GM_ENE_FESK_SWIM, 1, 1);
        obj->moveFlags &= ~GM_MOVE_GRAVITY;
        obj->vel.y = 0;
        w->waitTimer = kWait;
        obj->stateProc = gmEneFeskWait;
    } else {
        gmEneFeskJump(obj);
    }
}

void gmEneFeskWait(GM_OBJ_WORK* obj) {
    GM_ENE_FESK_WORK* w = feskOf(obj);
    w->waitTimer -= gmObjSys.frameStep;
    if (w->waitTimer > 0)
        return;
    obj->moveFlags |= GM_MOVE_GRAVITY;
    gmEneFeskJump(obj);
}
