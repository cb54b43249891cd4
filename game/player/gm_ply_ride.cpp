// The player's own ride routines: riding a rolling rock, riding a gear (with
// its ground-speed step), running a corkscrew, the ending's fly-off, and the
// small speed operations the state dispatch and the gear ride share.
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_obj_sys.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_local.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_play_hooks.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

namespace {

constexpr FX32 kPx = 4096;

constexpr int32_t kMotionIdle = 0;
constexpr int32_t kMotionBrace = 8;
constexpr int32_t kMotionWalkSlow = 19;
constexpr int32_t kMotionRun = 20;
constexpr int32_t kMotionRunFast = 21;
constexpr int32_t kMotionGearTired = 33;
constexpr int32_t kMotionRockRide = 60;
constexpr int32_t kMotionRockLead = 61;
constexpr int32_t kMotionRockLag = 62;
constexpr int32_t kMotionJump = 39;

constexpr int32_t kStickFull = 16383;
constexpr FX32 kRockStickReach = 15 * kPx;
constexpr FX32 kRockBias = 8 * kPx;
constexpr FX32 kRockStep = 384;
constexpr FX32 kRockFallOff = 3 * kPx;
constexpr FX32 kRockLag = 2816;   // 0.6875 pixels a frame
constexpr FX32 kRockLead = 4608;  // 1.125 pixels a frame
constexpr FX32 kRockLaunchX = 4 * kPx;
constexpr FX32 kRockLaunchY = 3 * kPx;

constexpr float kGearBlend = 0.0625f;
constexpr uint32_t kGearNoJump = 0x1;
constexpr uint32_t kGearHeld = 0x2;
constexpr uint32_t kGearSlow = 0x4;
constexpr uint32_t kGearLeftSide = 0x8;
constexpr int32_t kGearStopState = 7;

constexpr int32_t kCorkscrewTurn = 1530320;  // distance run in one turn
constexpr int32_t kCorkscrewStride = 288;    // pixels along x a turn
constexpr int32_t kCorkscrewLift = 38;       // pixels above the probe box's bottom

constexpr FX32 kFlyScaleStep = 4;
constexpr FX32 kFlyDepthStep = kPx / 4;
constexpr FX32 kFlySlowRise = -kPx;

FX32 absFx(FX32 v) { return v < 0 ? -v : v; }
bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
bool motionEnded(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MOTION_END) != 0; }
bool onGround(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_ON_GROUND) != 0; }

// Restarts the motion even if it is already running. The loop bit is set after the change, so the
// motion loops whatever the change did to that bit.
void loopMotion(GM_PLY_WORK* p, int32_t id) {
    gmPlyChangeMotion(&p->obj, id);
    p->obj.dispFlags |= GM_DISP_LOOP;
}
// Meant for calls made every frame: a motion that is already running isn't restarted, which would
// hold it on its first frame.
void loopMotionOnChange(GM_PLY_WORK* p, int32_t id) {
    if (p->motionId != id)
        gmPlyChangeMotion(&p->obj, id);
    p->obj.dispFlags |= GM_DISP_LOOP;
}
void setMotionSpeed(GM_OBJ_WORK* obj, float speed) {
    if (obj->model != nullptr)
        obj->model->curSpeed = speed;
}
float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

void speedsZero(GM_OBJ_WORK* obj) {
    obj->vel.x = 0;
    obj->vel.y = 0;
    obj->groundSpeed = 0;
}

// Moves v by at most step and lands exactly on target instead of overshooting: from 300 toward 500
// with a step of 384 the result is 500, not 684.
FX32 stepToward(FX32 v, FX32 target, FX32 step) {
    if (v < target)
        return v + step > target ? target : v + step;
    return v - step < target ? target : v - step;
}

}  // namespace

// ---- rolling rock ----

void gmPlyRockRideMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    GM_OBJ_WORK* rock = p->holder;
    GM_ENE_COM_WORK* w = rock != nullptr ? gmEneComOf(rock) : nullptr;
    // w is null whenever rock is, so the short circuit keeps rock->groundSpeed from being read
    // through a null pointer. A rock that has stopped ends the ride the same way as a missing one,
    // with the camera offsets reset.
    if (w == nullptr || rock->groundSpeed == 0) {
        gmPlyRelaunchMain(p);
        p->camTargetX = 0;
        p->camTargetY = 0;
        gmCamResetOffsets();
        return;
    }
    const FX32 rockSpeed = rock->groundSpeed;
    // The stick works inverted and the bias pulls against the rock's direction. With the rock
    // moving right, a centred stick aims at -8 pixels a frame, a reading of -16383 at 15 - 8 = 7,
    // and +16383 at -23.
    FX32 target = static_cast<FX32>(-int64_t{p->analogX[1]} * kRockStickReach / kStickFull);
    target += rockSpeed > 0 ? -kRockBias : kRockBias;
    obj->groundSpeed = stepToward(obj->groundSpeed, target, kRockStep);

    const FX32 d = rockSpeed - obj->groundSpeed;
    // At 3 pixels a frame of difference the rider is thrown, toward the right if slower than the
    // rock in signed speed. The launch follows the state change so that the entry into the fall
    // can't replace its speeds.
    if (absFx(d) >= kRockFallOff) {
        gmPlyChangeStateAndEnter(obj, GM_PLY_ST_FALL);
        gmPlyLaunch(obj, d > 0 ? kRockLaunchX : -kRockLaunchX, kRockLaunchY, 1);
        return;
    }
    // d measured in the rock's direction: positive when the rider lags.
    const FX32 behind = rockSpeed > 0 ? d : -d;
    // The bands are uneven: lagging shows above 2816, leading above 4608. For a rock at -8192 and
    // a rider at -4096, d is -4096 and behind is 4096, so the lag motion plays.
    if (behind > kRockLag) {
        loopMotionOnChange(p, kMotionRockLag);
        setMotionSpeed(obj, 1.5f);
    } else if (behind < -kRockLead) {
        loopMotionOnChange(p, kMotionRockLead);
        setMotionSpeed(obj, 1.5f);
    } else {
        loopMotionOnChange(p, kMotionRockRide);
        setMotionSpeed(obj, 1.0f);
    }
    // A difference of 5120 gives 4096, a sixteenth of a turn. The uint16_t cast wraps negative
    // differences to angles just below a full turn. It is stored before gmPlyFollowHolder, so a
    // read there gets this frame's angle.
    w->hang.angle[2] = static_cast<uint16_t>(d * 4 / 5);
    gmPlyFollowHolder(p);
}

// ---- gear ----

void gmPlyGearRunStep(GM_OBJ_WORK* player, int32_t slow) {
    GM_PLY_WORK* p = gmPlyWork(player);
    const FX32 gs = player->groundSpeed;
    const FX32 a = absFx(gs);
    int32_t b = p->accel;
    int32_t c = p->decel;
    // The bands split at quarters of a pixel a frame. Without slow, a speed of 2000 gets a quarter
    // of the acceleration and three quarters of the friction; with slow it gets half the
    // acceleration and full friction.
    if (slow) {
        if (a <= 3071) {
            b /= 2;
        } else if (a > 4095) {
            c /= 2;
        } else {
            b = b * 3 / 4;
            c = c * 3 / 4;
        }
    } else if (a <= 1023) {
        b /= 8;
    } else if (a <= 2047) {
        b /= 4;
        c = c * 3 / 4;
    } else if (a <= 3071) {
        b /= 2;
        c /= 2;
    } else if (a > 4095) {
        c /= 8;
    } else {
        b = b * 3 / 4;
        c /= 4;
    }
    const bool right = gmPlyIsRightHeld(player) != 0;
    const bool left = !right && gmPlyIsLeftHeld(player) != 0;

    // The limit: three quarters of the top speed, the stick's share of it,
    // eased down by the friction, raised downhill.
    int64_t limit = int64_t{p->topSpeed} * 3 / 4;
    if (right || left) {
        const int64_t stick = p->analogX[1] < 0 ? -int64_t{p->analogX[1]} : p->analogX[1];
        // Below 8192 the stick scales the limit in proportion: with topSpeed 40960 the base is
        // 30720, and a reading of 4096 halves it to 15360.
        if (stick < 8192)
            limit = limit * stick / 8192;
    }
    // A falling limit drops by at most c a frame: from a stored 30000 toward 15360 with c at 100
    // it becomes 29900. This uses c before noDragTimer can zero it, so the limit still eases while
    // drag is off.
    if (limit < p->speedLimit) {
        const int64_t eased = int64_t{p->speedLimit} - c;
        if (eased > limit)
            limit = eased < 0 ? 0 : eased;
    }
    const FX32 rise = gsFxMul(p->slopeGain, gsFxSin(player->angle.z));
    // The raise comes after the easing and is stored with the limit, so the next frame eases down
    // from the raised value.
    if (rise > 0)
        limit += rise;
    // Speed gained beyond the limit is tolerated up to carrySpeed: the limit rises to the present
    // speed or to carrySpeed, whichever is smaller.
    if (p->carrySpeed > limit && a > limit)
        limit = a < p->carrySpeed ? a : p->carrySpeed;
    if ((p->plyFlags & GM_PLY_FLAG_MIN_SPEED) && right && limit > int64_t{p->minSpeed} + 2 * kPx)
        limit = int64_t{p->minSpeed} + 2 * kPx;
    const FX32 lim = static_cast<FX32>(limit);
    p->speedLimit = lim;

    // While noDragTimer runs, friction is off and the acceleration skips the reductions below.
    if (p->noDragTimer != 0) {
        c = 0;
    } else if (a < p->speed15) {
        b = b * 5 / 8;
    } else if (a < p->speed30) {
        b /= 2;
    } else if (a > p->speed40 && lim > p->speed40) {
        // Acceleration fades as the speed nears the limit. Halfway between speed40 and lim, share
        // is 2048 and b of 4096 drops to 2112; at the limit it is 128, one thirty-second. The test
        // that lim exceeds speed40 keeps the divisor above zero.
        int64_t share = (int64_t{a} - p->speed40) * 4096 / (int64_t{lim} - p->speed40);
        if (share > 4096)
            share = 4096;
        b -= static_cast<int32_t>(int64_t{b} * 3968 / 4096 * share / 4096);
    }

    FX32 v = gs;
    // A speed against the stick is first braked by c, then accelerated in the same frame. A speed
    // already past lim in the stick's direction is left alone here, while the branch without a
    // stick clamps it.
    if (right || left) {
        const int dir = right ? 1 : -1;
        if (int64_t{v} * dir < 0)
            v = objDecayFx(v, c);
        if (int64_t{v} * dir < lim)
            v = objAccelFx(v, dir * b, dir * lim);
    } else {
        v = v > lim ? lim : v < -lim ? -lim : v;
        player->vel.x = player->vel.x > lim ? lim : player->vel.x < -lim ? -lim : player->vel.x;
        v = objDecayFx(v, c);
        // On flat ground in the walk state, a minimum-speed run can't coast below minSpeed less
        // one pixel a frame.
        if ((p->plyFlags & GM_PLY_FLAG_MIN_SPEED) && player->angle.z == 0 &&
            p->stateId == GM_PLY_ST_WALK && v < p->minSpeed - kPx)
            v = p->minSpeed - kPx;
    }
    player->groundSpeed = v;
}

// Runs one frame on a gear. The gear's userFlags, work0 and work1 are its side of the exchange:
// what it permits, its state and its turn this frame. Jumping or stepping off returns early;
// otherwise the motion is chosen, the ground speed stepped and the rider placed on the holder.
void gmPlyGearRideMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    GM_OBJ_WORK* gear = p->holder;
    if (gear == nullptr || gmEneComOf(gear) == nullptr) {
        gmPlyChangeStateAndEnter(obj, GM_PLY_ST_STAND);
        return;
    }
    const uint32_t bits = gear->userFlags;
    const int32_t gearState = gear->work0;
    const FX32 turn = gear->work1;
    if (!(bits & kGearNoJump) && (p->keyPressed & GM_PLY_KEY_JUMP)) {
        // The speeds are cleared before the change, so the jump's entry starts from zero instead
        // of the gear's running speed.
        speedsZero(obj);
        gmPlyChangeStateAndEnter(obj, GM_PLY_ST_JUMP);
        return;
    }
    obj->moveFlags |= GM_MOVE_ON_GROUND;
    if (bits & kGearHeld)
        speedsZero(obj);
    // The end of the brace completes the turn begun with it. The pending bit has to go along with
    // the flip, or the next gmPlyChangeState would turn the player around once more.
    if (p->motionId == kMotionBrace && motionEnded(obj)) {
        p->plyFlags &=
            ~(GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_DONE_MOTION | GM_PLY_FLAG_TURN_PENDING);
        p->turnAngle = 0;
        obj->dispFlags ^= GM_DISP_MIRROR_X;
        loopMotion(p, kMotionIdle);
    }
    const bool left = facingLeft(obj);
    const bool right = gmPlyIsRightHeld(obj) != 0;
    const bool leftHeld = gmPlyIsLeftHeld(obj) != 0;
    const bool against = left ? right : leftHeld;
    const bool toward = left ? leftHeld : right;
    const FX32 gs = obj->groundSpeed;
    // The ground speed is not in the held stick's direction.
    const bool gsNotWithStick = right ? gs <= 0 : gs >= 0;
    const bool gsAgainstFacing = left ? gs > 0 : gs < 0;
    const bool turnAgainstStick = right ? turn < 0 : turn > 0;
    // Bracing starts in three cases: on a free gear with the stick against the facing and the
    // speed not yet following it; on a no-jump gear when standing or drifting backward; on a held
    // gear in its stop state, when the stick opposes the facing and no turn goes with the stick.
    // Facing right at speed 0 with left held meets the first.
    const bool brace = (!(bits & kGearHeld) && against && gsNotWithStick) ||
                       ((bits & kGearNoJump) && (gs == 0 || gsAgainstFacing)) ||
                       ((bits & kGearHeld) && gearState == kGearStopState && against &&
                        (turn == 0 || turnAgainstStick));
    bool runRules = true;
    if (p->motionId != kMotionBrace && brace) {
        gmPlyChangeMotion(obj, kMotionBrace);
        obj->dispFlags &= ~GM_DISP_LOOP;
        gmPlyStartPendingTurn(obj);
    } else if (p->motionId == kMotionBrace) {
        // Bracing runs to its end.
    } else if (((bits & kGearHeld) && toward) || turn != 0) {
        runRules = false;
        // Without rings the tired motion plays in gear states 0 and 4; other states show a normal
        // run or ride regardless of rings.
        if (p->rings > 0 || (gearState != 0 && gearState != 4)) {
            const bool towardSide = (bits & kGearLeftSide) ? leftHeld : right;
            // At the stop state with no turn left, holding toward the gear's marked side steps off
            // into standing.
            if (gearState == kGearStopState && turn == 0 && towardSide) {
                speedsZero(obj);
                gmPlyChangeStateAndEnter(obj, GM_PLY_ST_STAND);
                return;
            }
            if (gearState == 1 || gearState == 2) {
                loopMotionOnChange(p, kMotionRockRide);
                if (obj->model != nullptr)
                    obj->model->blendStep = kGearBlend;
            } else {
                loopMotionOnChange(p, kMotionRun);
            }
        } else {
            loopMotionOnChange(p, kMotionGearTired);
            if (obj->model != nullptr)
                obj->model->blendStep = kGearBlend;
            setMotionSpeed(obj, 0.5f);
        }
        if (p->motionId != kMotionGearTired) {
            // The motion follows the gear's turn, not the ground speed: a turn of 4096 plays at
            // 1.125, and a turn of 0 at the floor of 0.25.
            const float speed = static_cast<float>(absFx(turn)) * 9.0f / 8.0f / 4096.0f;
            setMotionSpeed(obj, clampf(speed, 0.25f, 8.0f));
        }
    } else if (gs != 0) {
        gmPlyUpdateRunMotion(obj);
    } else {
        loopMotionOnChange(p, kMotionIdle);
    }
    // The ground speed is stepped before gmPlySetRunMotionSpeed reads it, so the motion matches
    // this frame's speed. A no-jump or held gear skips the step.
    if (!(bits & (kGearNoJump | kGearHeld)))
        gmPlyGearRunStep(obj, (bits & kGearSlow) != 0);
    if (runRules)
        gmPlySetRunMotionSpeed(obj, obj->groundSpeed);
    gmPlyFollowHolder(p);
}

// ---- corkscrew ----

int gmPlyIsOnCorkscrew(GM_OBJ_WORK* player) {
    return player != nullptr && gmPlyWork(player)->stateId == GM_PLY_ST_CORKSCREW;
}

// Places the player on the corkscrew from the total distance run, not from the last position, so
// rounding doesn't build up over frames. Bit 0 of work0 mirrors the path leftward; scriptTargetX
// and scriptTargetY are its origin.
void gmPlyCorkscrewStep(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    const bool leftward = (player->work0 & 0x1) != 0;
    // work1 holds the distance so far. At 382580, a quarter of kCorkscrewTurn, fraction is 64, a
    // is 0x4000 and the player is 72 of the 288 pixels along.
    player->work1 += absFx(player->groundSpeed);
    const int32_t run = player->work1;
    const int32_t turns = run / kCorkscrewTurn;
    const int32_t fraction =
        static_cast<int32_t>(int64_t{run % kCorkscrewTurn} * 256 / kCorkscrewTurn);
    uint16_t a = static_cast<uint16_t>(fraction * 256);
    if (leftward)
        a = static_cast<uint16_t>(-a);
    player->angle.x = static_cast<uint16_t>(-a);
    uint16_t fold = 0;
    // Folds the turn into a wave that climbs from 0 to 0x4000 and back twice a turn. Halved and
    // signed by the half turn, it leans angle.z at most 0x2000, an eighth of a turn, to either
    // side.
    switch (a >> 14) {
        case 0: fold = a; break;
        case 1: fold = static_cast<uint16_t>(0x8000 - a); break;
        case 2: fold = static_cast<uint16_t>(a + 0x8000); break;
        default: fold = static_cast<uint16_t>(-a); break;
    }
    const int32_t half = fold / 2;
    player->angle.z = static_cast<uint16_t>(a < 0x8000 ? -half : half);

    // Saved before pos is overwritten; frameMove is the difference between the two and would
    // otherwise be zero.
    player->prevPos = player->pos;
    // Turns as FX32 (a 1/256 turn is 16) times 288 pixels: FX32 pixels.
    const int64_t along = (int64_t{turns} * 4096 + int64_t{fraction} * 16) * kCorkscrewStride;
    player->pos.x = static_cast<FX32>(leftward ? int64_t{p->scriptTargetX} - along
                                               : int64_t{p->scriptTargetX} + along);
    // Whole pixels times an FX32 factor (0 to 2 as 0 to 8192) are already
    // FX32 pixels, as the x term's 288 is: no further shift.
    const int32_t reach = player->probeBox[3] - kCorkscrewLift;
    player->pos.y = p->scriptTargetY + reach * (4096 - gsFxCos(a));
    player->frameMove =
        GM_OBJ_VEC{player->pos.x - player->prevPos.x, player->pos.y - player->prevPos.y, 0};
}

// Runs the corkscrew until the player gets too slow in the air or touches ground or a wall. Both
// exits clear GM_MOVE_NO_POST and zero the angles, since the step has tilted the body on two axes.
void gmPlyCorkscrewMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    gmPlyUpdateRunMotion(obj);
    if (absFx(obj->groundSpeed) < p->speed30 && !onGround(obj)) {
        obj->moveFlags &= ~GM_MOVE_NO_POST;
        obj->angle = GM_OBJ_ANGLE{0, 0, 0};
        gmPlyChangeStateAndEnter(obj, GM_PLY_ST_FALL);
        return;
    }
    if (p->stateValue > 0)
        --p->stateValue;
    // stateValue is a grace count: contacts are ignored until it reaches 0, so the surface being
    // left can't end the run at once. A negative value would keep contacts from ending it at all.
    if (p->stateValue == 0 &&
        (obj->moveFlags & (GM_MOVE_ON_GROUND | GM_MOVE_WALL_FRONT | GM_MOVE_WALL_BACK))) {
        obj->moveFlags &= ~GM_MOVE_NO_POST;
        obj->angle = GM_OBJ_ANGLE{0, 0, 0};
        obj->vel.x = obj->groundSpeed;
        gmPlyStand(obj);
        return;
    }
    // The step adds the ground speed to the distance run, so the move has to update that speed
    // first.
    gmPlyGroundMove(obj);
    gmPlyCorkscrewStep(obj);
}

// ---- ending fly-off ----

void gmPlyEndingFlyMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const int32_t m = p->motionId;
    if (m != 82 && m != 84 && m != 86) {
        // The growth itself grows: work0 gains 4 a frame and is added to the scale, so after 10
        // frames each axis has gained 220. It stops once one of the closing motions 82, 84 or 86
        // plays.
        obj->work0 += kFlyScaleStep;
        obj->scale.x += obj->work0;
        obj->scale.y += obj->work0;
        obj->scale.z += obj->work0;
        obj->pos.z += kFlyDepthStep;
    }
    // Upward speed is negative, so this fires when the rise has slowed to less than a pixel a
    // frame.
    if (m == kMotionJump && obj->vel.y > kFlySlowRise) {
        const int32_t next = (p->plyFlags & GM_PLY_FLAG_SUPER) ? 85 : obj->userFlags ? 83 : 81;
        gmPlyChangeMotion(obj, next);
        obj->dispFlags &= ~GM_DISP_LOOP;
        return;
    }
    // The motions come in pairs, the closing one numbered one higher. Moving to it takes the
    // player out of this test, so the rings are recorded once.
    if ((m == 81 || m == 83 || m == 85) && motionEnded(obj)) {
        gmPlyChangeMotion(obj, m + 1);
        obj->dispFlags &= ~GM_DISP_LOOP;
        obj->moveFlags |= GM_MOVE_NO_POST;
        gmPlayEndingRecordRings();
    }
}

// ---- speed operations ----

void gmPlyAccelLimitByKind(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (p->noDragTimer != 0) {
        player->slopeFactor = 0;
        return;
    }
    const GM_PLY_PHYS_PARAM& row = gmPlyPhysTable[gmPlyKindRow(p->kind)];
    player->slopeFactor =
        p->stateId == GM_PLY_ST_FORCE_SPIN ? row.forceSpinSlopeFactor : row.rollSlopeFactor;
    player->groundMode = 640;
}

// The walk and run motions, 19 to 21, play at three eighths of the speed: 16384, four pixels a
// frame, gives 1.5. Other motions are put back to 1.0, which also clears a rate left by an earlier
// one.
void gmPlySetRunMotionSpeed(GM_OBJ_WORK* player, FX32 speed) {
    const int32_t m = gmPlyWork(player)->motionId;
    if (m >= kMotionWalkSlow && m <= kMotionRunFast) {
        const float s =
            static_cast<float>(absFx(static_cast<FX32>(int64_t{speed} * 3 / 8))) / 4096.0f;
        setMotionSpeed(player, clampf(s, 0.5f, 8.0f));
    } else {
        setMotionSpeed(player, 1.0f);
    }
}
