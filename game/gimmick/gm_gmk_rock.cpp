// The rolling rock: the touch at rest, the wobble of the push, rolling away,
// free rolling and riding with the speed cue and the rumble, the stop.
#include "game/gimmick/gm_gmk_rock.h"

#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "platform/cri/cri_au.h"

// Drives the rock as a chain of states that each set up the next. At rest it has no state and only
// onTouch acts, bouncing the player off or starting the push. gmGmkRockPush then begins the wobble
// and gmGmkRockStartRoll begins rollAway, which speeds the rock up until rollSetup hands it to
// slope physics in rolling. A contact there switches to ridden, which drops back to rolling when
// the player leaves. A wall ends either of these through stop. The touch rectangle is set anew for
// each phase, so its routine always matches the state.
GM_GMK_FAMILY gmGmkRockFamily = {"gmGmkRock", {}, false};

namespace {

constexpr int32_t kModelSlot = 900;
constexpr int32_t kTextureSlot = 901;
constexpr int16_t kDepth = 500;
constexpr uint16_t kPlayerClass = 1;

// Speeds and steps in FX32, 4096 being one pixel per frame: the fast step applies above 0.5 px per
// frame, free rolling starts above 3, and the limit is 15.
constexpr FX32 kWobbleStep = 1024;
constexpr FX32 kWobbleTurn = 2048;
constexpr FX32 kRollStep = 96;
constexpr FX32 kRollStepFast = 224;
constexpr FX32 kFastFrom = 2048;
constexpr FX32 kFreeFrom = 0x3000;
constexpr FX32 kSlopeFactor = 192;
constexpr FX32 kSpeedLimit = 61440;
constexpr FX32 kBounceReach = 0x38000;  // 56 px
constexpr int32_t kRumbleEvery = 30;
constexpr float kRumbleFrames = 10.0f;

GM_GMK_ROCK_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_ROCK_WORK*>(obj); }

// Can still return null when neither pointer is set, so callers check.
GM_OBJ_WORK* playerOf(GM_OBJ_WORK* rock) {
    GM_OBJ_WORK* p = work(rock)->gmk.com.attachObj;
    return p != nullptr ? p : gmMainWork.player;
}

// Sets up the one touch rectangle for a new phase. The contact flag is cleared as well as set, so
// nothing carries over from the phase before.
void touchBox(GM_OBJ_WORK* obj, int16_t half, int8_t def, uint16_t immune, GM_HIT_PROC routine,
              bool contactMode) {
    GM_HIT_RECT& r = work(obj)->gmk.com.rectTouch;
    objHitRectSet3D(&r, -48, static_cast<int16_t>(-half), -kDepth, 48, half, kDepth);
    r.defPower = def;
    r.immuneBits = immune;
    r.onDefend = routine;
    r.flags |= GM_RECT_ACTIVE;
    if (contactMode)
        r.flags |= GM_RECT_CONTACT;
    else
        r.flags &= ~GM_RECT_CONTACT;
}

void rollAngle(GM_OBJ_WORK* obj) {
    // The cast wraps the angle at a full turn. At one pixel per frame it grows by 256, so the rock
    // turns once in 256 px.
    obj->work0 = static_cast<int16_t>(obj->work0 + (obj->groundSpeed >> 4));
}

void speedCue(GM_OBJ_WORK* obj) {
    GS_SE_PLAYER* se = work(obj)->se;
    if (se != nullptr && se->player != nullptr)
        se->player->SetControlByName("Speed", gmGmkRockSpeedControl(obj->groundSpeed), nullptr);
}

void rolling(GM_OBJ_WORK* obj);
void ridden(GM_OBJ_WORK* obj);

// Leaves neither a state nor a touch routine, so the rock can no longer be pushed or ridden. Cue,
// dust and rumble are ended here too, because no later state would do it.
void stop(GM_OBJ_WORK* obj) {
    GM_GMK_ROCK_WORK* w = work(obj);
    touchBox(obj, 48, 3, 0xFFFF, nullptr, true);
    obj->objFlags &= ~GM_OBJ_COLL_LAYER1;
    objSetProbeBox(obj, -16, -15, 16, 16);
    obj->moveFlags &= ~GM_MOVE_ON_GROUND;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->slopeFactor = 0;
    obj->speedLimit = 0;
    obj->groundSpeed = 0;
    if (w->se != nullptr)
        gsSoundStopSe(w->se, 0);
    obj->stateProc = nullptr;
    if (w->dust != nullptr)
        objEffectStop(w->dust);
    gmPadVibClear();
}

bool hitWall(GM_OBJ_WORK* obj) {
    if (!(obj->moveFlags & (GM_MOVE_WALL_FRONT | GM_MOVE_WALL_BACK)))
        return false;
    stop(obj);
    return true;
}

void rolling(GM_OBJ_WORK* obj) {
    rollAngle(obj);
    speedCue(obj);
    hitWall(obj);
}

void ridden(GM_OBJ_WORK* obj) {
    GM_GMK_ROCK_WORK* w = work(obj);
    rollAngle(obj);
    speedCue(obj);
    // stop has just cleared stateProc; going on could start the rumble again or put rolling back
    // in its place.
    if (hitWall(obj))
        return;
    // Pulses on ridden frames 0, 30, 60 and so on; the counter goes back to 0 on leaving, so a new
    // ride begins with a pulse.
    if (w->rumble % kRumbleEvery == 0)
        gmPadVibPulse(kRumbleFrames);
    ++w->rumble;
    const auto* player = reinterpret_cast<const GM_PLY_WORK*>(playerOf(obj));
    if (player == nullptr || player->stateId != GM_PLY_ST_ROCK_RIDE) {
        obj->stateProc = rolling;
        gmPadVibClear();
        w->rumble = 0;
        obj->pos.z -= 64 * GM_GMK_PIXEL;
    }
}

void onRide(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    // The player must be in GM_PLY_ST_ROCK_RIDE after this call, or ridden takes the ride as over
    // the next time it runs.
    gmPlyRideRollingRock(obj, player);
    obj->stateProc = ridden;
    obj->pos.z += 32 * GM_GMK_PIXEL;
}

// From here the ground drives the rock instead of the fixed steps of rollAway: slope acceleration
// comes on with its factor and a speed limit, and touching the rock now means riding it.
void rollSetup(GM_OBJ_WORK* obj) {
    touchBox(obj, 48, 0, 0xFFFE, onRide, true);
    obj->objFlags &= ~GM_OBJ_COLL_LAYER1;
    objSetProbeBox(obj, -16, -16, 16, 16);
    obj->moveFlags &= ~(GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN);
    obj->moveFlags |= GM_MOVE_SLOPE_ACCEL | GM_MOVE_GROUND_MOTION | GM_MOVE_GRAVITY;
    obj->slopeFactor = kSlopeFactor;
    obj->speedLimit = kSpeedLimit;
    obj->pos.z += 32 * GM_GMK_PIXEL;
    obj->stateProc = rolling;
    obj->postProc = objMoveStep;
}

// Adds a fixed step each frame, away from the player. If nothing else alters the speed, 22 steps
// of 96 give 2112, past the fast mark, and 46 more of 224 give 12416, past 0x3000, so free rolling
// starts after 68 frames.
void rollAway(GM_OBJ_WORK* obj) {
    rollAngle(obj);
    const FX32 v = obj->groundSpeed;
    const bool fast = std::abs(v) > kFastFrom;
    const FX32 step = fast ? kRollStepFast : kRollStep;
    const GM_OBJ_WORK* player = playerOf(obj);
    // Checked anew each frame, so the push reverses if the player changes sides. With no player,
    // or at equal x, the rock goes right.
    const bool leftOfPlayer = player != nullptr && obj->pos.x < player->pos.x;
    obj->groundSpeed = v + (leftOfPlayer ? -step : step);
    if (fast)
        speedCue(obj);
    if (std::abs(obj->groundSpeed) > kFreeFrom)
        rollSetup(obj);
}

// A spring that only pulls outside +/-2048. From 0 with speed 1024 the offset goes 1024, 2048,
// 3072, 3072, 2048 and so on down to -3072, a swing of 0.75 px each way that repeats every 14
// frames.
void wobble(GM_OBJ_WORK* obj) {
    GM_GMK_ROCK_WORK* w = work(obj);
    if (w->wobble > kWobbleTurn)
        w->wobbleSpeed -= kWobbleStep;
    else if (w->wobble < -kWobbleTurn)
        w->wobbleSpeed += kWobbleStep;
    w->wobble += w->wobbleSpeed;
}

// An airborne player is bounced or ignored and never pushes; only a grounded one gets as far as
// the side test.
void onTouch(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr || player->category != kPlayerClass)
        return;
    GM_OBJ_WORK* rock = self->owner;
    const FX32 dx = player->pos.x - rock->pos.x;
    if (!(player->moveFlags & GM_MOVE_ON_GROUND)) {
        const int32_t px = dx >> 12;
        const int32_t py = (player->pos.y - rock->pos.y) >> 12;
        const uint32_t state = reinterpret_cast<const GM_PLY_WORK*>(player)->stateId;
        const bool bouncing = state == GM_PLY_ST_FALL || state == GM_PLY_ST_JUMP ||
                              state == GM_PLY_ST_AIR_DASH || state == GM_PLY_ST_SPRING;
        if (bouncing && px * px + py * py <= 56 * 56) {
            // The nearer the player is to the middle, the faster the throw: 8 px off centre leaves
            // 48 px, and 48 * 4096 / 30 is 6553, about 1.6 px per frame.
            const int32_t speed = (kBounceReach - std::abs(dx)) / 30;
            gmPlyBounceOff(player, dx < 0 ? -speed : speed, 0, 60, 1, 0);
        }
        return;
    }
    const GM_MAP_EVENT_REC* r = work(rock)->gmk.com.mapRec;
    // Without record flags the rock can be pushed only from its left, with any flag set only from
    // its right.
    const bool fromLeft = r == nullptr || r->flags == 0;
    if (fromLeft ? player->pos.x < rock->pos.x : rock->pos.x < player->pos.x)
        gmPlyPushRock(player, rock);
}

void rockMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_GMK_ROCK_WORK* w = work(obj);
    // stop and gmGmkRockPush both use this pointer, so it must be dropped once the effect dies.
    if (w->dust != nullptr && (w->dust->objFlags & GM_OBJ_DEAD))
        w->dust = nullptr;
}

void rockFree(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_ROCK_WORK* w = work(obj);
        // The cue is stopped and given back before gmEneRelease, while the work that holds it is
        // still in use.
        if (w->se != nullptr) {
            gsSoundStopSe(w->se, 0);
            gsSoundReleaseSe(w->se);
            w->se = nullptr;
        }
    }
    gmEneRelease(header);
}

// The wobble and the two spin angles for the draw only.
void rockDraw(GM_OBJ_WORK* obj) {
    GM_GMK_ROCK_WORK* w = work(obj);
    const GM_OBJ_VEC pos = obj->pos;
    const GM_OBJ_ANGLE angle = obj->angle;
    obj->pos.x += w->wobble;
    // Lifts the rock by half the wobble, rounded away from zero: 3072 raises it by 1536 and -3072
    // lowers it by as much. Position and angle are put back after the draw, so movement and hits
    // never see the wobble.
    obj->pos.y -= (w->wobble + (w->wobble >= 0 ? 1 : -1)) / 2;
    obj->angle.z = static_cast<uint16_t>(obj->work0);
    obj->angle.x = static_cast<uint16_t>(obj->work1);
    objDrawStandard(obj);
    obj->pos = pos;
    obj->angle = angle;
}

int16_t nextRandom() { return static_cast<int16_t>(gmGmkRandStep()); }

}  // namespace

float gmGmkRockSpeedControl(FX32 v) {
    const int64_t a = std::abs(static_cast<int64_t>(v));
    // Fixed-point division with rounding: v = 3 gives 2048 / 4096 = 0.5, and from 6 raw units
    // upwards the result is 1.0. The 64-bit type leaves room for the shift by 32.
    const float c = static_cast<float>((((a << 32) / 6) + (1 << 19)) >> 20) / 4096.0f;
    return c < 1.0f ? c : 1.0f;
}

GM_OBJ_WORK* gmGmkRockCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkRockCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_ROCK_WORK), GM_GMK_PRIORITY, &gmGmkRockFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_ROCK_WORK* w = work(obj);
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    obj->objFlags |= GM_OBJ_COLL_LAYER1;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->groundSpeed = 0;
    // Random starting angles, so that rocks do not all show the same face.
    obj->work0 = nextRandom();
    obj->work1 = nextRandom();
    // May be null; every use of the cue checks for that.
    w->se = gsSoundAllocSe();
    g->com.attachObj = gmMainWork.player;
    touchBox(obj, 56, 0, 0xFFFE, onTouch, false);
    obj->stateProc = nullptr;
    obj->moveProc = rockMove;
    obj->drawProc = rockDraw;
    gsTaskSetRelease(rockFree, obj->taskHeader);
    return obj;
}

void gmGmkRockPush(GM_OBJ_WORK* rock) {
    if (rock == nullptr)
        return;
    GM_GMK_ROCK_WORK* w = work(rock);
    rock->moveFlags &= ~GM_MOVE_NO_POST;
    const GM_OBJ_WORK* player = playerOf(rock);
    // The first swing goes the way the player faces.
    w->wobbleSpeed =
        player != nullptr && (player->dispFlags & GM_DISP_MIRROR_X) ? -kWobbleStep : kWobbleStep;
    rock->stateProc = wobble;
    // A repeated push keeps the dust that is already there instead of adding a second effect.
    if (w->dust == nullptr) {
        if (GM_OBJ_WORK* dust = gmEffCreateZoneEffect(29, rock, gmGmkZoneKind())) {
            dust->stateProc = nullptr;
            gmEffSetOffset(dust, 0, 32 * GM_GMK_PIXEL, 24 * GM_GMK_PIXEL);
            w->dust = dust;
        }
    }
}

void gmGmkRockStartRoll(GM_OBJ_WORK* rock) {
    if (rock == nullptr)
        return;
    GM_GMK_ROCK_WORK* w = work(rock);
    // No touch routine while the rock gathers speed: it can be neither pushed nor ridden until
    // rollSetup installs onRide.
    touchBox(rock, 56, 3, 0xFFFF, nullptr, false);
    rock->objFlags &= ~GM_OBJ_COLL_LAYER1;
    rock->groundSpeed = 0;
    w->wobbleSpeed = 0;
    objSetProbeBox(rock, -16, -15, 16, 16);
    // Slope acceleration stays off for now, leaving the speed to rollAway; rollSetup turns it on.
    rock->moveFlags &= ~(GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN | GM_MOVE_SLOPE_ACCEL);
    rock->moveFlags |= GM_MOVE_GROUND_MOTION | GM_MOVE_GRAVITY;
    if (w->se != nullptr)
        gsSoundPlaySe(w->se, "BigRock3");
    rock->stateProc = rollAway;
    rock->postProc = objMoveStep;
    rock->drawProc = rockDraw;
}

void gmGmkRockBuild() { gmGmkFamilyBuild(&gmGmkRockFamily, kModelSlot, kTextureSlot); }
void gmGmkRockRelease() { gmGmkFamilyRelease(&gmGmkRockFamily); }
