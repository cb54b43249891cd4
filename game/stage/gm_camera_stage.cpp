// The stage's cameras: their set-up, the main camera's follow of the player
// (dead zone, speeds, zoom, quake, look pan, the stage clamp and the roll),
// the routines of the cameras that copy it, and the operations that place and
// tune it.
#include <cmath>

#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/object/gm_obj_draw.h"

GM_CAM_QUAKE gmCamQuake = {0.0f, 0.0f, 0.0f};
GM_CAM_ZOOM gmCamZoom = {1.0f, 1.0f, 0.1f};
GM_CAM_LOOK gmCamLook = {0, 0, 0};
ZUS_VECTOR gmCamLastOffsets = {0.0f, 0.0f, 0.0f};

namespace {

constexpr int kGroup = 4;
constexpr uint32_t kPriority = 0x2000;
constexpr ZUS_VECTOR kStartPoint = {177.0f, -1580.0f, 50.0f};
constexpr float kLookZ = 1000.0f;
constexpr float kEyeDistance = 50.0f;
// Frames a look request is held before the pan starts, and its steps.
constexpr int32_t kLookHold = 90;
constexpr int32_t kLookStep = 2;
// The stage clamp of the screen origin: half the view window, whole pixels.
constexpr float kClampHalfW = 191.0f;
constexpr float kClampHalfH = 107.0f;

bool specialStage() { return (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }

int32_t zoneKind() {
    const int32_t s = gsGameStatus.stageId;
    return s >= 0 && s < GM_STAGE_COUNT ? gmStageZoneKind[s] : 0;
}

const GM_PLY_WORK* player() { return reinterpret_cast<const GM_PLY_WORK*>(gmMainWork.player); }

// The stage limits the clamps keep to.
const GM_MAP_COLL_INFO& limits() {
    return gmMapCollInfo != nullptr ? *gmMapCollInfo : gmMainWork.mapColl;
}

OBJ_CAMERA_WORK* mainCamera() { return objCameraGet(0); }

// The lower bound at or below it, else the upper bound at or above it.
float clampRule(float v, float low, float high) {
    if (v <= low)
        return low;
    if (v >= high)
        return high;
    return v;
}

// A target within the dead zone takes the follow point; beyond it, it comes
// the dead zone nearer.
void deadZoneAxis(float* target, float follow, float dead) {
    if (*target >= follow - dead && *target <= follow + dead)
        *target = follow;
    else if (*target < follow - dead)
        *target += dead;
    else
        *target -= dead;
}

// The follow coordinate's speed grows toward its limit while it is off its
// target and dies away on it; it then moves toward the target, never past.
void followAxis(float* follow, float target, float* speed, float accel, float limit) {
    if (*follow == target)
        *speed = objDecayFloat(*speed, accel);
    else
        *speed = objAccelFloat(*speed, accel, limit);
    if (target > *follow)
        *follow = *follow + *speed < target ? *follow + *speed : target;
    else if (target < *follow)
        *follow = *follow - *speed > target ? *follow - *speed : target;
}

// One step of the quake on y and z: the magnitude falls by 1 and the sign
// turns; below 1 it stops.
float quakeStep(float v) {
    if (v >= 1.0f)
        return -(v - 1.0f);
    if (v <= -1.0f)
        return -(v + 1.0f);
    return 0.0f;
}

// On x the sign turns on every second step only: by the whole part's oddness
// going down, by bit 12 of v x 4096 going up; a result past 0 is 0.
float quakeStepX(float v) {
    float next = 0.0f;
    if (v > 0.0f) {
        const bool odd = (static_cast<int32_t>(v) & 1) != 0;
        next = odd ? v - 1.0f : -(v - 1.0f);
        if ((v - 1.0f) <= 0.0f)
            next = 0.0f;
    } else if (v < 0.0f) {
        const bool bit = (static_cast<int32_t>(v * 4096.0f) & 0x1000) != 0;
        next = bit ? v + 1.0f : -(v + 1.0f);
        if ((v + 1.0f) >= 0.0f)
            next = 0.0f;
    }
    return next;
}

void applyQuake(OBJ_CAMERA_WORK* c) {
    GM_CAM_QUAKE& q = gmCamQuake;
    c->frameOffset = ZUS_VECTOR{q.x / 16.0f, q.y / 16.0f, q.z / 16.0f};
    q.x = quakeStepX(q.x);
    q.y = quakeStep(q.y);
    q.z = quakeStep(q.z);
}

// The view keeps inside the stage limits: x between them (their middle when
// the stage is narrower than the view), y below the top, then above the
// bottom.
void clampPosition(OBJ_CAMERA_WORK* c) {
    const GM_MAP_COLL_INFO& m = limits();
    const float w = gsGameStatus.screenW * 0.5f * c->orthoScale;
    const float h = gsGameStatus.screenH * 0.5f * c->orthoScale;
    const float low = static_cast<float>(m.left) + w;
    const float high = static_cast<float>(m.right) - w;
    if (low > high)
        c->pos.x = (low + high) / 2.0f;
    else
        c->pos.x = c->pos.x < low ? low : c->pos.x > high ? high : c->pos.x;
    const float top = -(static_cast<float>(m.top) + h);
    const float bottom = -(static_cast<float>(m.bottom) - h);
    if (c->pos.y > top)
        c->pos.y = top;
    if (c->pos.y < bottom)
        c->pos.y = bottom;
}

void rollWithPlayer(OBJ_CAMERA_WORK* c, const GM_PLY_WORK* p) {
    if ((c->flags & OBJ_CAMERA_PLAYER_ROLL) && p != nullptr &&
        (p->obj.moveFlags & GM_MOVE_ON_GROUND)) {
        const uint16_t r = static_cast<uint16_t>(-p->obj.angle.z);
        if (r >= 0x4001 && r <= 0xBFFF)
            c->roll = static_cast<int32_t>(
                (static_cast<uint32_t>(static_cast<uint16_t>(c->roll)) + r) / 2);
        else
            c->roll = (static_cast<int16_t>(c->roll) + static_cast<int16_t>(r)) / 2;
    } else {
        c->roll = c->roll * 9 / 10;
    }
    c->flags &= ~OBJ_CAMERA_PLAYER_ROLL;
}

FX32 toFx(float pixels) { return static_cast<FX32>(pixels * 4096.0f); }

void setOrigin(GM_OBJ_POINT* now, GM_OBJ_POINT* before, float x, float y) {
    *now = GM_OBJ_POINT{toFx(x), toFx(y)};
    *before = *now;
}

// A camera of the table's settings at the start point.
OBJ_CAMERA_WORK* makeCamera(int slot, const ZUS_VECTOR& point, OBJ_CAMERA_PROC proc,
                            int32_t drawPass) {
    objCameraCreate(kGroup, point, slot, kPriority);
    objCameraSetupProjection(slot);
    OBJ_CAMERA_WORK* c = objCameraGet(slot);
    if (c == nullptr)
        return nullptr;
    c->proc = proc;
    c->drawPass = drawPass;
    return c;
}

// The cameras that look at the play field as camera 0 does.
void playFieldView(OBJ_CAMERA_WORK* c) {
    if (c == nullptr)
        return;
    c->orthoScale = GM_CAM_ORTHO_SCALE;
    c->lookOffset.z = kLookZ;
}

void copyMain(OBJ_CAMERA_WORK* c, bool roll) {
    const OBJ_CAMERA_WORK* main = mainCamera();
    if (main == nullptr)
        return;
    c->follow = main->follow;
    c->targetPoint = main->targetPoint;
    c->pos = main->pos;
    if (roll && !specialStage())
        c->roll = main->roll;
}

}  // namespace

// ---- set-up ----

void gmCamInitStageCameras() {
    gmCamQuake = GM_CAM_QUAKE{0.0f, 0.0f, 0.0f};
    gmCamZoom = GM_CAM_ZOOM{1.0f, 1.0f, 0.1f};
    gmCamLook = GM_CAM_LOOK{0, 0, 0};
    gmCamLastOffsets = ZUS_VECTOR{0.0f, 0.0f, 0.0f};

    OBJ_CAMERA_WORK* main = makeCamera(0, kStartPoint, gmCamFollowPlayer, 0);
    // The play field is seen straight on: the object pass takes camera 0's
    // orthographic projection, the far background camera 1.
    gmObjSys.camIndex = 0;
    gmObjSys.camIndex2 = 1;
    gmObjSys.camMode = 1;
    gmCamSetDefaultSpeeds();
    gmCamResetOffsets();
    playFieldView(main);

    if (OBJ_CAMERA_WORK* c = makeCamera(7, kStartPoint, gmCamCopyMainRoll, 13)) {
        playFieldView(c);
        c->fov = 0x860;
        c->nearZ = 512.0f;
        c->farZ = 65535.0f;
        zuMakePerspectiveMatrix(&c->perspective, static_cast<ANGLE16>(c->fov), c->aspect, c->nearZ,
                                c->farZ);
        objPushViewProjection(0, c, 13);
    }

    if (zoneKind() != 3) {
        if (OBJ_CAMERA_WORK* c = makeCamera(1, ZUS_VECTOR{0.0f, 0.0f, 60.0f}, gmCamFollowFar, 1)) {
            c->nearZ = 0.1f;
            c->fov = 0x1C71;
            c->farZ = 32768.0f;
        }
    }

    // Layers 0, 2, 3 and 4 (members 9, 13, 15, 17) have cameras 2 to 5.
    static constexpr int kLayerOfSlot[4] = {0, 2, 3, 4};
    for (int slot = 2; slot <= 5; ++slot) {
        if (gmStageFiles.layer[kLayerOfSlot[slot - 2]][0].data == nullptr)
            continue;
        playFieldView(makeCamera(slot, kStartPoint, gmCamFollowLayer, slot == 2 ? 7 : 0));
    }
    playFieldView(makeCamera(6, kStartPoint, gmCamCopyMain, 9));
}

// ---- placing and tuning ----

void gmCamWarpTo(FX32 x, FX32 y, FX32 z) {
    OBJ_CAMERA_WORK* c = mainCamera();
    if (c == nullptr)
        return;
    const float w = gsGameStatus.screenW * 0.5f * c->orthoScale;
    const float h = gsGameStatus.screenH * 0.5f * c->orthoScale;
    const float fx = static_cast<float>(x) / 4096.0f;
    float fy = -(static_cast<float>(y) / 4096.0f);
    c->follow.x = fx > w ? fx : w;
    fy = fy < -h ? fy : -h;
    const float bottom = -(static_cast<float>(limits().bottom) - h);
    c->follow.y = fy > bottom ? fy : bottom;
    c->follow.z = static_cast<float>(z) / 4096.0f + kEyeDistance;
    c->pos = c->follow;
}

void gmCamClampToStage(OBJ_CAMERA_WORK* c) {
    const GM_MAP_COLL_INFO& m = limits();
    const float x = clampRule(c->pos.x, static_cast<float>(m.left) + kClampHalfW,
                              static_cast<float>(m.right) - kClampHalfW);
    const float y = clampRule(-c->pos.y, static_cast<float>(m.top) + kClampHalfH,
                              static_cast<float>(m.bottom) - kClampHalfH);
    uint32_t* words = gmObjSys.camWords;
    words[2] = words[0];
    words[3] = words[1];
    words[0] = static_cast<uint32_t>(toFx(x - static_cast<float>(gmObjSys.viewW / 2)));
    words[1] = static_cast<uint32_t>(toFx(y - static_cast<float>(gmObjSys.viewH / 2)));
}

void gmCamSetDefaultSpeeds() {
    if (OBJ_CAMERA_WORK* c = mainCamera())
        c->maxLag = specialStage() ? ZUS_VECTOR{0.0f, 0.0f, 0.0f} : ZUS_VECTOR{50.0f, 50.0f, 0.0f};
}

void gmCamResetOffsets() {
    if (OBJ_CAMERA_WORK* c = mainCamera()) {
        c->deadZone = ZUS_VECTOR{0.0f, 0.0f, 0.0f};
        c->deadZoneExtent =
            specialStage() ? ZUS_VECTOR{0.0f, 0.0f, 0.0f} : ZUS_VECTOR{15.0f, 50.0f, 0.0f};
    }
}

void gmCamSetOffsets(float x, float y, float z) {
    const ZUS_VECTOR v = {x, y, z};
    gmCamSetDeadZone(&v);
}

void gmCamSetDeadZone(const ZUS_VECTOR* extents) {
    gmCamLastOffsets = *extents;
    if (OBJ_CAMERA_WORK* c = mainCamera()) {
        c->deadZone = ZUS_VECTOR{0.0f, 0.0f, 0.0f};
        c->deadZoneExtent = *extents;
    }
}

void gmCamSetMaxLag(const ZUS_VECTOR* lag) {
    if (OBJ_CAMERA_WORK* c = mainCamera())
        c->maxLag = *lag;
}

void gmCamSetZoom(float target, float speed) {
    gmCamZoom.target = target;
    gmCamZoom.speed = speed;
}

void gmCamSetQuake(FX32 x, FX32 y, FX32 z) {
    gmCamQuake = GM_CAM_QUAKE{static_cast<float>(x) / 4096.0f, static_cast<float>(y) / 4096.0f,
                              static_cast<float>(z) / 4096.0f};
}

// ---- the follow ----

void gmCamStepZoom(OBJ_CAMERA_WORK* c) {
    GM_CAM_ZOOM& z = gmCamZoom;
    if (z.current == z.target)
        return;
    if (z.current < z.target)
        z.current = z.current + z.speed < z.target ? z.current + z.speed : z.target;
    else
        z.current = z.current - z.speed > z.target ? z.current - z.speed : z.target;
    c->orthoScale = GM_CAM_ORTHO_SCALE / z.current;
}

void gmCamStepLook(OBJ_CAMERA_WORK* c) {
    if (specialStage())
        return;
    const GM_PLY_WORK* p = player();
    int32_t request = 0;
    if (p != nullptr && p->stateId == GM_PLY_ST_LOOKUP && (p->keyHeld & GM_PLY_KEY_UP))
        request = 1;
    else if (p != nullptr && p->stateId == GM_PLY_ST_CROUCH && (p->keyHeld & GM_PLY_KEY_DOWN))
        request = 2;
    GM_CAM_LOOK& l = gmCamLook;
    if (request != 0 && request == l.mode) {
        // The count with this frame decides: the pan starts on frame 91.
        l.hold += 1;
        if (l.hold > kLookHold) {
            const int32_t offset = p->camOffsetY / 4096;
            const int32_t low = -offset - 96;
            const int32_t high = 80 - offset;
            l.pan += request == 1 ? kLookStep : -kLookStep;
            l.pan = l.pan < low ? low : l.pan > high ? high : l.pan;
        }
    } else {
        l.hold = request != 0 ? 1 : 0;
        if (l.pan > 0)
            l.pan = l.pan > kLookStep ? l.pan - kLookStep : 0;
        else if (l.pan < 0)
            l.pan = l.pan < -kLookStep ? l.pan + kLookStep : 0;
    }
    l.mode = request;
    const float pan = static_cast<float>(l.pan);
    switch ((static_cast<uint32_t>(c->roll + 0x2000) >> 14) & 3) {
        case 0: c->pos.y += pan; break;
        case 1: c->pos.x -= pan; break;
        case 2: c->pos.y -= pan; break;
        default: c->pos.x += pan; break;
    }
}

void gmCamFollowPlayer(OBJ_CAMERA_WORK* c) {
    const GM_PLY_WORK* p = player();
    if (p != nullptr && (p->plyFlags & GM_PLY_FLAG_DEAD) && !(p->plyFlags & GM_PLY_FLAG_CLEAR_DEMO))
        return;
    const bool special = specialStage();
    // A play without a player holds the follow point, within the stage.
    ZUS_VECTOR target = c->follow;
    if (p != nullptr && !(c->flags & OBJ_CAMERA_HOLD))
        target = ZUS_VECTOR{static_cast<float>(p->obj.pos.x) / 4096.0f,
                            (special ? 2.0f : 6.0f) - static_cast<float>(p->obj.pos.y) / 4096.0f,
                            static_cast<float>(p->obj.pos.z) / 4096.0f};
    c->prevFollow = c->follow;
    gmCamStepZoom(c);

    c->deadZone.x = c->deadZoneExtent.x;
    c->deadZone.z = c->deadZoneExtent.z;
    if (p != nullptr && (p->obj.moveFlags & GM_MOVE_IN_AIR))
        c->deadZone.y = c->deadZoneExtent.y;
    else
        c->deadZone.y = c->deadZone.y > 4.0f ? c->deadZone.y - 4.0f : 0.0f;
    deadZoneAxis(&target.x, c->follow.x, c->deadZone.x);
    deadZoneAxis(&target.y, c->follow.y, c->deadZone.y);

    followAxis(&c->follow.x, target.x, &c->speed.x, c->accel.x, c->speedLimit.x);
    followAxis(&c->follow.y, target.y, &c->speed.y, c->accel.y, c->speedLimit.y);
    followAxis(&c->follow.z, target.z, &c->speed.z, c->accel.z, c->speedLimit.z);
    if (std::fabs(target.z - c->follow.z) > c->maxLag.z)
        c->follow.z = c->follow.z > target.z ? target.z + c->maxLag.z : target.z - c->maxLag.z;

    applyQuake(c);
    c->follow.z = kEyeDistance;
    c->pos = ZUS_VECTOR{c->follow.x + c->lookOffset.x, c->follow.y + c->lookOffset.y,
                        c->lookOffset.z + kEyeDistance};
    gmCamStepLook(c);
    clampPosition(c);
    c->targetPoint = ZUS_VECTOR{c->pos.x, c->pos.y, c->pos.z - kEyeDistance};
    if (!special)
        rollWithPlayer(c, p);
    setOrigin(&gmObjSys.camPos, &gmObjSys.prevCamPos,
              c->pos.x - static_cast<float>(gmObjSys.viewW / 2),
              -c->pos.y - static_cast<float>(gmObjSys.viewH / 2));
    gmCamClampToStage(c);
}

// ---- the other cameras ----

void gmCamCopyMainRoll(OBJ_CAMERA_WORK* c) { copyMain(c, true); }

void gmCamCopyMain(OBJ_CAMERA_WORK* c) { copyMain(c, false); }

void gmCamFollowLayer(OBJ_CAMERA_WORK* c) {
    const OBJ_CAMERA_WORK* main = mainCamera();
    if (main == nullptr)
        return;
    c->prevFollow = c->follow;
    c->prevPos = c->pos;
    c->pos = main->pos;
    c->follow = main->follow;
    c->lookOffset = main->lookOffset;
    c->frameOffset = main->frameOffset;
    c->maxLag = main->maxLag;
    c->upTarget = main->upTarget;
    c->upTargetPoint = main->upTargetPoint;
    c->roll = main->roll;
    c->up = main->up;
    c->orthoScale = main->orthoScale;
    c->orthoLeft = main->orthoLeft;
    c->orthoRight = main->orthoRight;
    c->orthoBottom = main->orthoBottom;
    c->orthoTop = main->orthoTop;
    c->nearZ = main->nearZ;
    c->farZ = main->farZ;
    c->aspect = main->aspect;
    // The main camera's position, then its target.
    gmMapLayerCameraPosition(&main->pos, &main->targetPoint, &c->pos, &c->targetPoint, c->slot);
}

void gmCamFollowFar(OBJ_CAMERA_WORK* c) {
    const OBJ_CAMERA_WORK* main = mainCamera();
    if (main == nullptr)
        return;
    gmMapFarCameraPosition(&main->pos, &c->follow);
    const ZUS_VECTOR aim =
        zoneKind() == 5 ? ZUS_VECTOR{0.0f, 0.0f, -200.0f} : ZUS_VECTOR{-160.0f, 0.0f, 0.0f};
    c->targetPoint = ZUS_VECTOR{c->follow.x + aim.x, c->follow.y + aim.y, c->follow.z + aim.z};
    c->pos = c->follow;
    if (!specialStage())
        c->roll = main->roll;
}
