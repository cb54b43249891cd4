// The bobbin: the contact from the other object's previous place, the
// direction, the throw by class, the hit motion and the flash.
#include "game/gimmick/gm_gmk_bobbin.h"

#include <cmath>
#include <cstdlib>

#include "game/gimmick/gm_gmk_animal.h"
#include "game/gimmick/gm_gmk_pinball.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

// Throws objects away from a round centre. The touch box calls gmGmkBobbinHit, which narrows the
// square box to a circle, takes the direction from the other object's previous position, scales it
// per axis and hands it to the player's or the boss's routine. The hit motion then runs until
// gmGmkBobbinAfterHit puts the bobbin back to idle. In special stages the throw is also turned
// against the stage angle, and a solid block is added.
GM_GMK_FAMILY gmGmkBobbinFamily = {"gmGmkBobbin", {}, false};

namespace {

constexpr int32_t kModelSlot = 945;
constexpr int32_t kTextureSlot = 946;
constexpr int32_t kMotionSlot = 947;
constexpr int32_t kMatSlot = 948;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int16_t kDepth = 500;
constexpr int32_t kReach = 0x310000;  // 28 px, squared
constexpr FX32 kThrow = 0x6000;
constexpr int32_t kBossType = 346;
constexpr FX32 kBossLeast = 256;
constexpr uint32_t kBlockFlags = 0x8000020;
constexpr int32_t kSpecialKind = 2;
constexpr uint32_t kNoRollFlag = 0x10000;

GM_GMK_BOBBIN_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_BOBBIN_WORK*>(obj); }
bool special() { return (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }
int32_t square(FX32 v) { return gmGmkPinballMul(v, v); }

void idle(GM_OBJ_WORK*) {}

}  // namespace

void gmGmkBobbinDirection(FX32 dx, FX32 dy, FX32* ux, FX32* uy) {
    const int32_t s = square(dx) + square(dy);
    if (s == 0) {
        *ux = 4096;
        *uy = 0;
        return;
    }
    // The smallest nonzero s, 1, still gives a length of 64, so the division below never meets
    // zero.
    const auto length = static_cast<int64_t>(4096.0f * std::sqrt(static_cast<float>(s) / 4096.0f));
    // The rounded reciprocal of the length, in 64 bits because 4096 << 32 is 2^44. For (3 px, 4
    // px) the length is 20480 and w is 819, which gives (2457, 3276), about 0.6 and 0.8.
    const int64_t w = ((int64_t{4096} << 32) / length + (int64_t{1} << 19)) >> 20;
    *ux = gmGmkPinballMul(dx, static_cast<int32_t>(w));
    *uy = gmGmkPinballMul(dy, static_cast<int32_t>(w));
}

void gmGmkBobbinBouncePlayer(GM_OBJ_WORK* obj, GM_OBJ_WORK* player, FX32 vx, FX32 vy) {
    const GM_MAP_EVENT_REC* r = work(obj)->gmk.com.mapRec;
    gmPlyBounceOff(player, vx, vy, 5, r != nullptr ? (r->flags & 1) : 0, 0);
    const uint16_t stage = gsGameStatus.stageId;
    // The range test guards the table lookup. In acts of kind 2 the player is thrown but gets
    // neither points nor popup.
    if (stage < GM_STAGE_COUNT && gmStageActKind[stage] == kSpecialKind)
        return;
    reinterpret_cast<GM_PLY_WORK*>(player)->score += 10;
    gmEffCreateScorePopup(10, obj->pos.x, obj->pos.y, 4096, 0);
}

void gmGmkBobbinBounceBoss(GM_OBJ_WORK* boss, FX32 vx, FX32 vy) {
    const auto* com = reinterpret_cast<const GM_ENE_COM_WORK*>(boss);
    if (com->mapRec == nullptr || com->mapRec->type != kBossType)
        return;
    // Raises at most one component, x before y: a throw straight up, with vx 0, leaves with vx
    // 256, a sixteenth of a pixel a frame, and so is not quite vertical.
    if (std::abs(vx) < kBossLeast)
        vx = kBossLeast;
    else if (std::abs(vy) < kBossLeast)
        vy = kBossLeast;
    boss->vel.x = vx;
    boss->vel.y = vy;
    // Old acceleration would otherwise bend the new throw.
    boss->accel.x = 0;
    boss->accel.y = 0;
}

void gmGmkBobbinAfterHit(GM_OBJ_WORK* obj) {
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    gmGmkChangeMotion(obj, 0, false);
    obj->stateProc = idle;
}

void gmGmkBobbinPlayHit(GM_OBJ_WORK* obj) {
    // Both flags must go before the hit motion starts: a leftover end flag would make
    // gmGmkBobbinAfterHit return to idle too early, and a looping motion would not come to an end.
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    objSetMatMotion(obj, 0);
    if (obj->model != nullptr)
        obj->model->matFrame = 0.0f;
    gmGmkChangeMotion(obj, 1, false);
    obj->stateProc = gmGmkBobbinAfterHit;
}

void gmGmkBobbinHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_OBJ_WORK* o = other->owner;
    GM_GMK_BOBBIN_WORK* w = work(obj);
    // The previous position is where the object was before it moved into the bobbin, so it shows
    // the side it came from. The centre used lies 3 px below the bobbin's position.
    const FX32 dx = o->prevPos.x - obj->pos.x;
    const FX32 dy = o->prevPos.y - obj->pos.y - 3 * kPx;
    // The touch box is 48 px square and its corners lie about 34 px out, so a touch there can be
    // turned down. A distance of exactly 28 px still counts.
    if (square(dx) + square(dy) > kReach) {
        self->flags &= ~GM_RECT_CONTACT;
        return;
    }
    self->flags |= GM_RECT_CONTACT;
    FX32 ux = 0;
    FX32 uy = 0;
    gmGmkBobbinDirection(dx, dy, &ux, &uy);
    if (special()) {
        FX32 rx = 0;
        FX32 ry = 0;
        objRotateFx(static_cast<ANGLE16>(-gmMainWork.stageAngle), ux, uy, &rx, &ry);
        ux = rx;
        uy = ry;
    }
    o->angle.z = 0;
    // kThrow is 6 px a frame. With a factor of 4096, which is 1.0, a ux of 2457 gives 14742, about
    // 3.6 px a frame.
    const FX32 vx = gmGmkPinballMul(gmGmkPinballMul(ux, kThrow), w->xFactor);
    const FX32 vy = gmGmkPinballMul(gmGmkPinballMul(uy, kThrow), w->yFactor);
    // Objects of other categories are not thrown, yet the motion, sound and flash below still play
    // for them.
    if (o->category == 1)
        gmGmkBobbinBouncePlayer(obj, o, vx, vy);
    else if (o->category == GM_ENE_CLASS_ENEMY)
        gmGmkBobbinBounceBoss(o, vx, vy);
    gmGmkBobbinPlayHit(obj);
    gsSoundPlaySe(nullptr, "Quorrindel1");
    GM_OBJ_WORK* fx = gmGmkPinballFlash(o->pos.x, o->pos.y, vx, vy);
    const auto* main = reinterpret_cast<const GM_PLY_WORK*>(gmMainWork.player);
    // Turns the flash back by the camera's roll, unless the player's flag rules it out. Without a
    // player the turn is still made; without a camera it is left out.
    if (fx != nullptr && special() && !(main != nullptr && (main->plyFlags & kNoRollFlag))) {
        const OBJ_CAMERA_WORK* cam =
            gmObjSys.camIndex >= 0 ? objCameraGet(gmObjSys.camIndex) : nullptr;
        if (cam != nullptr)
            fx->angle.z = static_cast<uint16_t>(fx->angle.z - static_cast<uint16_t>(cam->roll));
    }
    gmPadVibPulse();
}

GM_OBJ_WORK* gmGmkBobbinCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_BOBBIN_WORK), GM_GMK_PRIORITY,
                                 &gmGmkBobbinFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_BOBBIN_WORK* w = work(obj);
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkLoadMotion(obj, kMotionSlot);
    gmGmkLoadMatMotion(obj, kMatSlot);
    GM_HIT_RECT& r = g->com.rectTouch;
    gmGmkSetContactBox(&r, -24, -24, 24, 24, gmGmkBobbinHit, true);
    r.z0 = -kDepth;
    r.z1 = kDepth;
    objHitRectSetGroup(&r, 1, 1);
    // A missing record is allowed and counts as parameters of 0.
    w->xFactor = gmGmkPinballFactor(record != nullptr ? record->param[0] : 0);
    w->yFactor = gmGmkPinballFactor(record != nullptr ? record->param[1] : 0);
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_LOOP;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->pos.z = (special() ? -16 : -32) * kPx;
    if (special()) {
        GM_OBJ_COLL_BLOCK* b = &g->com.collBlock;
        gmGmkSetBlock(b, obj, -8, -8, 16, 16);
        b->flags |= kBlockFlags;
        b->attribute = 2;
        gmGmkUseSolidCells(b);
        obj->collBlock = b;
    }
    obj->postProc = nullptr;
    obj->drawProc = objDrawStandard;
    gmGmkChangeMotion(obj, 0, false);
    obj->dispFlags |= GM_DISP_LOOP;
    obj->stateProc = idle;
    return obj;
}

void gmGmkBobbinBuild() { gmGmkFamilyBuild(&gmGmkBobbinFamily, kModelSlot, kTextureSlot); }
void gmGmkBobbinRelease() { gmGmkFamilyRelease(&gmGmkBobbinFamily); }
