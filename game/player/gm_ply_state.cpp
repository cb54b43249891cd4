// The player's state machine: the state change, the per-frame state step
// (timers, scripted modes, the checks and input transitions, the state's
// routine, the motion speed and the body turn), the transformation check and
// the special stage's maze turn.
#include "game/player/gm_ply_state.h"
#include "game/include/gm_sstage_work.h"

#include <cstdlib>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_efx.h"
#include "game/player/gm_ply_local.h"
#include "game/stage/gm_map_coll.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"

namespace {

constexpr int32_t kFrame = 4096;

// Ground speeds of the checks and transitions.
constexpr FX32 kTurnSpeed = 0x4000;  // a turn on the spot below this
// One below kTurnSpeed because checkRunTurn and tryBrake compare with a strict greater-than: on
// the ground 0x3FFF still turns, while 0x4000 is fast enough to brake.
constexpr FX32 kRunTurnSpeed = 0x3FFF;
constexpr FX32 kBrakeSpeed = 0x3FFF;
constexpr FX32 kRollSpeed = 2048;
constexpr FX32 kFallOffSpeed = 8191;
constexpr FX32 kCartStopSpeed = 64;
constexpr int32_t kLimitMargin = 14;  // pixels inside the stage limits
// From a quarter to three quarters of a turn, ends included: walls and ceilings, where a slow
// player drops off.
constexpr uint16_t kSteepFrom = 0x4000;
constexpr uint16_t kSteepTo = 0xC000;

// Motion speed by the ground speed, in 1/4096.
constexpr int32_t kMotionSpeedMin = 4096;
constexpr int32_t kMotionSpeedMax = 32768;
constexpr int32_t kTopRunMotion = 22;

// Play flags that stop the special stage's turn: result, time over, title
// card, the special stage's end, a message.
constexpr uint32_t kSpecialTurnGuard = 0x1071218;
constexpr int32_t kSpecialStickDeadZone = 0x4000;
constexpr uint16_t kSpecialJumpFrames = 30;
constexpr uint32_t kSpecialBallGrounded = 0x2;  // cleared: the maze ball jumps

constexpr int32_t kTransformRings = 50;

// Looks the row up by the present stateId on each call. Don't keep the result across enter(),
// which may change the state.
GM_PLY_STATE_ATTR currentRow(const GM_PLY_WORK* p) {
    return gmPlyStateRow(p->stateAttrTable, p->stateId);
}

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
FX32 absFx(FX32 v) { return v < 0 ? -v : v; }
bool onGround(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_ON_GROUND) != 0; }
bool inCart(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_IN_CART) != 0; }
bool specialStage() { return (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }

bool upHeld(const GM_PLY_WORK* p) { return (p->keyHeld & GM_PLY_KEY_UP) != 0; }
bool downHeld(const GM_PLY_WORK* p) { return (p->keyHeld & GM_PLY_KEY_DOWN) != 0; }
bool jumpPressed(const GM_PLY_WORK* p) { return (p->keyPressed & GM_PLY_KEY_JUMP) != 0; }
bool rightHeld(GM_PLY_WORK* p) { return gmPlyIsRightHeld(&p->obj) != 0; }
bool leftHeld(GM_PLY_WORK* p) { return gmPlyIsLeftHeld(&p->obj) != 0; }
// Holding toward the facing, and against it.
bool towardFacing(GM_PLY_WORK* p) { return facingLeft(&p->obj) ? leftHeld(p) : rightHeld(p); }
bool againstFacing(GM_PLY_WORK* p) { return facingLeft(&p->obj) ? rightHeld(p) : leftHeld(p); }
bool wallContact(const GM_OBJ_WORK* obj) {
    return (obj->moveFlags & (GM_MOVE_WALL_FRONT | GM_MOVE_WALL_BACK)) != 0;
}

// Falls back to the main work's own limits when no separate map information is set.
const GM_MAP_COLL_INFO& stageLimits() {
    return gmMapCollInfo != nullptr ? *gmMapCollInfo : gmMainWork.mapColl;
}

void enter(GM_PLY_WORK* p, int32_t state) { gmPlyChangeStateAndEnter(&p->obj, state); }

// ---- the per-frame checks ----

void checkStop(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (inCart(p)) {
        if (absFx(obj->groundSpeed) < kCartStopSpeed && obj->vel.z == 0) {
            obj->groundSpeed = 0;
            enter(p, GM_PLY_ST_STAND);
        }
        return;
    }
    if (obj->groundSpeed == 0 && obj->vel.z == 0)
        enter(p, GM_PLY_ST_STAND);
}

void checkTurn(GM_PLY_WORK* p) {
    // Entering the turn state again runs gmPlyChangeState, which makes a pending turn's facing
    // real, so the second turn starts from there and leads back.
    if (p->stateId == GM_PLY_ST_TURN) {
        // The facing still is the one before the turn: holding it cancels.
        if (towardFacing(p))
            enter(p, GM_PLY_ST_TURN);
        return;
    }
    if (againstFacing(p) && absFx(p->obj.groundSpeed) < kTurnSpeed)
        enter(p, GM_PLY_ST_TURN);
}

void checkRunTurn(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // In the air the turn is allowed at any speed; on the ground a faster player is left to the
    // brake.
    if (!againstFacing(p) || (onGround(obj) && absFx(obj->groundSpeed) > kRunTurnSpeed))
        return;
    const int32_t m = p->motionId;
    if ((m >= 40 && m <= 43) || m == 48)
        gmPlyStartTableTurn(obj);
    else
        gmPlyStartBodyTurn(obj);
}

bool steep(uint16_t angle) { return angle >= kSteepFrom && angle <= kSteepTo; }

// Drops the player when the ground is gone, or when they are too slow on a wall or ceiling for as
// long as fallOffDelay lasts. Slow means below 2 pixels a frame.
void checkGroundLoss(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!onGround(obj)) {
        enter(p, GM_PLY_ST_FALL);
        return;
    }
    const bool slow = absFx(obj->groundSpeed) <= kFallOffSpeed;
    if (inCart(p)) {
        // The cart's steepness is taken relative to the stage's own angle, wrapping at a full
        // turn: 0x1000 + 0x3800 - 0x0800 is 0x4000, just steep.
        const uint16_t angle =
            static_cast<uint16_t>(obj->moveAngle + obj->angle.z - gmMainWork.stageAngle);
        if (!steep(angle) || !slow) {
            gmPlySetPhysics(obj);
            return;
        }
        // In a cart the delay runs down while it is both steep and slow. On foot, below, it runs
        // down on every check, and steepness matters once it is out.
        p->fallOffDelay = objTimerDown(p->fallOffDelay);
        if (p->fallOffDelay == 0)
            enter(p, GM_PLY_ST_FALL);
        return;
    }
    p->fallOffDelay = objTimerDown(p->fallOffDelay);
    if (p->fallOffDelay == 0 && steep(obj->angle.z) && slow) {
        gmPlySetPhysics(obj);
        enter(p, GM_PLY_ST_FALL);
    }
}

// The map's distance straight down from (x, y) pixels.
int32_t groundBelow(const GM_OBJ_WORK* obj, int32_t x, int32_t y) {
    // Probes the layer the object itself collides with, so a ledge is judged by the ground the
    // player is standing on.
    GM_COLL_PROBE probe{
        x,
        y,
        nullptr,
        nullptr,
        static_cast<uint16_t>((obj->objFlags & GM_OBJ_COLL_LAYER1) ? GM_PROBE_LAYER1 : 0),
        GM_PROBE_DOWN};
    return gmMapProbeTerrain(&probe);
}

// 1 ground, 0 none, -1 neither (a step between).
int sideGround(int32_t distance) {
    if (distance <= 0)
        return 1;
    if (distance >= 16)
        return 0;
    return -1;
}

// Starts teetering when the body's centre is over a drop and just one side has ground. Slopes are
// refused, as is standing on another object, whose surface the terrain probe may not report.
void checkLedge(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if ((obj->angle.z & 0x7FFF) != 0 || obj->rideObj != nullptr)
        return;
    const int32_t x = obj->pos.x >> 12;
    const int32_t bottom = (obj->pos.y >> 12) + obj->probeBox[3];
    if (groundBelow(obj, x, bottom) <= 0)
        return;
    const int32_t leftEdge = x + obj->probeBox[0];
    const int32_t rightEdge = x + obj->probeBox[2];
    // The side probes sit 2 pixels outside the box. With x at 100 and edges at -6 and 6 they fall
    // at 92 and 108.
    const int left = sideGround(groundBelow(obj, leftEdge - 2, bottom));
    const int right = sideGround(groundBelow(obj, rightEdge + 2, bottom));
    const bool faceLeft = facingLeft(obj);
    if (right == 1 && left == 0) {
        // B is for facing the ground side. Facing the drop, a probe 4 pixels inside the supported
        // edge decides: ground there gives A, and none means the player hangs further out and gets
        // C.
        if (!faceLeft)
            enter(p, GM_PLY_ST_TEETER_B);
        else
            enter(p, groundBelow(obj, rightEdge - 4, bottom) <= 0 ? GM_PLY_ST_TEETER_A
                                                                  : GM_PLY_ST_TEETER_C);
    } else if (left == 1 && right == 0) {
        if (faceLeft)
            enter(p, GM_PLY_ST_TEETER_B);
        else
            enter(p, groundBelow(obj, leftEdge + 4, bottom) <= 0 ? GM_PLY_ST_TEETER_A
                                                                 : GM_PLY_ST_TEETER_C);
    }
}

void checkLookUpEnd(GM_PLY_WORK* p) {
    if (!onGround(&p->obj))
        enter(p, GM_PLY_ST_FALL);
    else if (!upHeld(p))
        enter(p, GM_PLY_ST_LOOKUP_END);
}

void checkCrouchEnd(GM_PLY_WORK* p) {
    if (!onGround(&p->obj))
        enter(p, GM_PLY_ST_FALL);
    else if (!downHeld(p))
        enter(p, GM_PLY_ST_CROUCH_END);
}

void checkRollEnd(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // The roll ends below 2048 and tryRoll starts above it, so exactly 2048 keeps a roll going but
    // doesn't begin one.
    if (absFx(obj->groundSpeed) >= kRollSpeed)
        return;
    obj->groundSpeed = 0;
    gmPlySetPhysics(obj);
    enter(p, GM_PLY_ST_STAND);
}

void checkPushEnd(GM_PLY_WORK* p) {
    if (wallContact(&p->obj) && towardFacing(p))
        return;
    enter(p, GM_PLY_ST_STAND);
}

struct Check {
    uint32_t bit;
    void (*run)(GM_PLY_WORK* p);
};
// The order matters: gmPlyCheckInput reads the row again before each entry, so once a check
// changes the state, the later ones follow the new state's bits.
constexpr Check kChecks[] = {
    {GM_PLY_ATTR_CHECK_STOP, checkStop},
    {GM_PLY_ATTR_CHECK_TURN, checkTurn},
    {GM_PLY_ATTR_CHECK_RUN_TURN, checkRunTurn},
    {GM_PLY_ATTR_CHECK_GROUND_LOSS, checkGroundLoss},
    {GM_PLY_ATTR_CHECK_LEDGE, checkLedge},
    {GM_PLY_ATTR_CHECK_LOOKUP_RELEASE, checkLookUpEnd},
    {GM_PLY_ATTR_CHECK_CROUCH_RELEASE, checkCrouchEnd},
    {GM_PLY_ATTR_CHECK_ROLL_END, checkRollEnd},
    {GM_PLY_ATTR_CHECK_PUSH_END, checkPushEnd},
};

// ---- the input transitions: the state to enter, or -1 ----

int32_t tryHoming(GM_PLY_WORK* p) {
    if (!jumpPressed(p) || p->homingLockTimer != 0 || (p->plyFlags & GM_PLY_FLAG_AIR_ACTION) ||
        gsGameStatus.playMode == 2)
        return -1;
    return p->homingLocked != nullptr ? GM_PLY_ST_HOMING : GM_PLY_ST_AIR_DASH;
}

int32_t tryCrouchRoll(GM_PLY_WORK* p) {
    return downHeld(p) && absFx(p->obj.groundSpeed) > kRollSpeed ? GM_PLY_ST_ROLL : -1;
}

int32_t tryRoll(GM_PLY_WORK* p) {
    return absFx(p->obj.groundSpeed) > kRollSpeed ? GM_PLY_ST_ROLL : -1;
}

// Needs no down key, unlike trySpinDash; the state's input bits decide which of the two applies.
int32_t trySpinDashCharge(GM_PLY_WORK* p) { return jumpPressed(p) ? GM_PLY_ST_SPINDASH_START : -1; }

int32_t trySpinDash(GM_PLY_WORK* p) {
    return downHeld(p) && jumpPressed(p) ? GM_PLY_ST_SPINDASH_START : -1;
}

int32_t tryJump(GM_PLY_WORK* p) {
    if (!jumpPressed(p))
        return -1;
    // A player held by another object may jump without touching the ground.
    const bool held = p->holder != nullptr && (p->plyFlags2 & GM_PLY_FLAG2_HELD);
    return onGround(&p->obj) || held ? GM_PLY_ST_JUMP : -1;
}

int32_t tryBrake(GM_PLY_WORK* p) {
    // Without this the brake would be entered afresh on every frame the stick opposes the speed.
    if (p->stateId == GM_PLY_ST_BRAKE)
        return -1;
    const FX32 gs = p->obj.groundSpeed;
    return (leftHeld(p) && gs > kBrakeSpeed) || (rightHeld(p) && gs < -kBrakeSpeed)
               ? GM_PLY_ST_BRAKE
               : -1;
}

int32_t tryPush(GM_PLY_WORK* p) {
    const GM_OBJ_WORK* obj = &p->obj;
    if (!(obj->moveFlags & GM_MOVE_WALL_FRONT) || (p->plyFlags & GM_PLY_FLAG_MIN_SPEED) ||
        !towardFacing(p))
        return -1;
    // Pushing is refused within 14 pixels of the stage limits, so the edge of the stage doesn't
    // act as a wall to push: with left at 0, x of 14 is refused and 15 accepted.
    const int32_t x = obj->pos.x >> 12;
    const GM_MAP_COLL_INFO& limits = stageLimits();
    return x > limits.left + kLimitMargin && x < limits.right - kLimitMargin ? GM_PLY_ST_PUSH : -1;
}

// Walking starts from a held direction or from leftover ground speed alone. It is refused when
// pressing into a stage limit, or into a wall while teetering, which would otherwise swap walk and
// stand or teeter back and forth.
int32_t tryWalk(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const bool right = rightHeld(p);
    const bool left = leftHeld(p);
    const int32_t x = obj->pos.x >> 12;
    const GM_MAP_COLL_INFO& limits = stageLimits();
    if (wallContact(obj) &&
        ((right && x >= limits.right - kLimitMargin) || (left && x <= limits.left + kLimitMargin)))
        return -1;
    if (p->stateId >= GM_PLY_ST_TEETER_A && p->stateId <= GM_PLY_ST_TEETER_C && wallContact(obj) &&
        towardFacing(p))
        return -1;
    // This test has a side effect: it clears a cart's remaining speed below 64, so the cart
    // doesn't count as moving next time.
    if (inCart(p) && absFx(obj->groundSpeed) < kCartStopSpeed && !right && !left) {
        obj->groundSpeed = 0;
        return -1;
    }
    return obj->groundSpeed != 0 || right || left ? GM_PLY_ST_WALK : -1;
}

int32_t tryLookUp(GM_PLY_WORK* p) {
    return p->obj.groundSpeed == 0 && onGround(&p->obj) && upHeld(p) ? GM_PLY_ST_LOOKUP_START : -1;
}

int32_t tryCrouch(GM_PLY_WORK* p) { return downHeld(p) ? GM_PLY_ST_CROUCH : -1; }

struct Transition {
    uint32_t bit;
    int32_t (*test)(GM_PLY_WORK* p);
};
// The order is the priority, as the first test that returns a state wins. Where a row has both
// bits, down with jump gives a spin dash before a plain jump, and a brake comes before walking.
constexpr Transition kTransitions[] = {
    {GM_PLY_INPUT_CROUCH_ROLL, tryCrouchRoll},
    {GM_PLY_INPUT_ROLL, tryRoll},
    {GM_PLY_INPUT_SPINDASH, trySpinDashCharge},
    {GM_PLY_INPUT_CROUCH_SPINDASH, trySpinDash},
    {GM_PLY_INPUT_JUMP, tryJump},
    {GM_PLY_INPUT_BRAKE, tryBrake},
    {GM_PLY_INPUT_PUSH, tryPush},
    {GM_PLY_INPUT_WALK, tryWalk},
    {GM_PLY_INPUT_LOOKUP, tryLookUp},
    {GM_PLY_INPUT_CROUCH, tryCrouch},
};

// ---- the state step ----

void stepMotionSpeed(GM_PLY_WORK* p) {
    GM_OBJ_MODEL* record = p->obj.model;
    const uint32_t bits = currentRow(p).moveBits;
    if (record == nullptr)
        return;
    if (bits & GM_PLY_ATTR_MOTION_BY_SPEED) {
        const FX32 gs = p->obj.groundSpeed;
        // An eighth plus a quarter is three eighths of the speed: 16384 gives 6144, or 1.5. The
        // limits hold the result between 1.0 and 8.0.
        int32_t m = std::abs((gs >> 3) + (gs >> 2));
        if (m < kMotionSpeedMin)
            m = kMotionSpeedMin;
        if (m > kMotionSpeedMax)
            m = kMotionSpeedMax;
        const int32_t id = p->motionId;
        if (id == kTopRunMotion || ((id == 26 || id == 27) && (record->flags & GM_MODEL_BLENDING)))
            m = kMotionSpeedMin;
        record->curSpeed = static_cast<float>(m) / 4096.0f;
        record->prevSpeed = record->curSpeed;
    } else if (!(bits & GM_PLY_ATTR_KEEP_MOTION_SPEED)) {
        record->curSpeed = 1.0f;
        record->prevSpeed = 1.0f;
    }
}

// Advances the visible turn by one frame, from a table of angles if one is set, else by a fixed
// step.
void stepBodyTurn(GM_PLY_WORK* p) {
    if (p->plyFlags & GM_PLY_FLAG_TURNING) {
        if (p->turnTable != nullptr) {
            // With turnCount 3 and a start at index 0, two calls show entries 1 and 2 and the
            // third ends the turn.
            if (p->turnIndex + 1 < p->turnCount) {
                ++p->turnIndex;
                p->turnAngle = static_cast<uint16_t>(p->turnTable[p->turnIndex]);
            } else {
                p->plyFlags &= ~GM_PLY_FLAG_TURNING;
                p->turnIndex = p->turnCount > 0 ? p->turnCount - 1 : 0;
                // A pending turn keeps its last angle, since the real facing changes later, in
                // gmPlyChangeState; zeroing it here would show the old facing until then.
                if (!(p->plyFlags & GM_PLY_FLAG_TURN_PENDING))
                    p->turnAngle = 0;
            }
        } else {
            // Held in an int so that passing either end can be seen before the cast wraps it.
            // Facing right, 0xF000 plus 0x1000 reaches 0x10000 and ends. Facing left counts down
            // to 0, so that turn has to start from a nonzero angle.
            int32_t angle = p->turnAngle;
            bool ended;
            if (facingLeft(&p->obj)) {
                angle -= p->turnStep;
                ended = angle <= 0;
            } else {
                angle += p->turnStep;
                ended = angle >= 0x10000;
            }
            p->turnAngle = static_cast<uint16_t>(angle);
            if (ended) {
                p->turnAngle = 0;
                p->plyFlags &= ~GM_PLY_FLAG_TURNING;
            }
        }
    }
    // Tested after the step above, so the follow-up motion starts in the same frame the turn ends.
    if ((p->plyFlags & GM_PLY_FLAG_TURN_DONE_MOTION) && !(p->plyFlags & GM_PLY_FLAG_TURNING)) {
        gmPlyChangeMotion(&p->obj, p->turnDoneMotion);
        p->obj.dispFlags |= GM_DISP_LOOP;
        p->plyFlags &= ~GM_PLY_FLAG_TURN_DONE_MOTION;
    }
}

}  // namespace

// Switches the state id and clears what belonged to the old state: the ride, the second hit
// rectangle and an unfinished turn. It doesn't run the new state's entry; gmPlyChangeStateAndEnter
// does.
void gmPlyChangeState(GM_OBJ_WORK* player, int32_t state) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (p->holder != nullptr)
        gmPlyClearRide(player);
    // Switched off on every change, so a state that needs this rectangle has to activate it again
    // in its entry.
    p->rects[1].flags &= ~GM_RECT_ACTIVE;
    p->prevStateId = p->stateId;
    p->stateId = state;
    constexpr uint32_t kTurnBits =
        GM_PLY_FLAG_TURN_PENDING | GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_DONE_MOTION;
    if (p->plyFlags & GM_PLY_FLAG_TURN_PENDING) {
        // The facing the turn showed becomes the real one (the motion keeps
        // running in the new facing's number).
        gmPlyTurnAround(player);
        p->plyFlags &= ~kTurnBits;
        p->turnAngle = 0;
        p->turnStep = 0;
    }
    // Not reached after the block above, which has already cleared this bit. Here the turn is
    // dropped and the facing stays as it was.
    if (p->plyFlags & GM_PLY_FLAG_TURN_DONE_MOTION) {
        p->plyFlags &= ~kTurnBits;
        p->turnTable = nullptr;
        p->turnAngle = 0;
        p->turnStep = 0;
    }
}

int gmPlyChangeStateAndEnter(GM_OBJ_WORK* player, int32_t state) {
    gmPlyChangeState(player, state);
    GM_PLY_WORK* p = gmPlyWork(player);
    const GM_PLY_PROC* table = p->stateEntry;
    // By now the state id is already stored, even if out of range. A return of 0 means that no
    // entry routine ran, not that the state was kept.
    if (table == nullptr || state < 0 || state >= GM_PLY_STATE_COUNT || table[state] == nullptr)
        return 0;
    table[state](p);
    return 1;
}

// Runs the player's frame in a fixed order: timers, scripted modes, the transformation and input
// checks, the state's routine, then motion speed and body turn. The last two come at the end so
// that they see the state and speed this frame produced.
void gmPlyRunState(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    p->noDragTimer = objTimerDown(p->noDragTimer);
    p->downhillTimer = objTimerDown(p->downhillTimer);

    // The three modes are tested one after another, not as alternatives, so a flag set by one step
    // is acted on by a later one in the same frame.
    if (p->plyFlags & GM_PLY_FLAG_SCRIPT_RUN)
        gmPlyScriptedRunRight(player);
    if (p->plyFlags & GM_PLY_FLAG_SCRIPT_WALK)
        gmPlyScriptedWalk(player);
    if (p->plyFlags & GM_PLY_FLAG_SCRIPT_STOP)
        gmPlyScriptedStop(player);

    if (specialStage() && !(p->plyFlags & GM_PLY_FLAG_CLEAR_DEMO))
        gmPlySpecialTurn(player);

    gmPlyCheckTransform(player);
    gmPlyCheckInput(player);

    // Read after the checks, so a routine installed by a transition runs in the same frame.
    if (p->stateProc != nullptr)
        p->stateProc(p);

    stepMotionSpeed(p);
    stepBodyTurn(p);
}

void gmPlyCheckTransform(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // The goal lock also refuses: without it the transformation would start
    // after the goal with nothing set up for it.
    if ((gmMainWork.flags & GM_MAIN_GOAL_PASSED) ||
        (p->plyFlags & (GM_PLY_FLAG_SCRIPT_RUN | GM_PLY_FLAG_DEAD | GM_PLY_FLAG_GOAL_LOCK)))
        return;
    const uint32_t status = gsGameStatus.statusFlag;
    if ((status & GS_STATUS_SPECIAL_STAGE) || !(status & GS_STATUS_ALL_SPECIAL))
        return;
    // The key test compares the mask as a number, so a pressed key with a higher bit value than
    // GM_PLY_KEY_SECOND_A passes too.
    if (p->rings < kTransformRings || (p->plyFlags & GM_PLY_FLAG_SUPER) ||
        p->keyPressed < GM_PLY_KEY_SECOND_A)
        return;
    // Relies on the numeric order of the state ids: a state added between these two becomes one
    // the player can transform from.
    if (p->stateId >= GM_PLY_ST_STAND && p->stateId <= GM_PLY_ST_AIR_DASH)
        gmPlyStartTransform(player);
}

// Runs the checks, then homing, then the transition table, and stops at the first transition. The
// result covers transitions alone: a state changed by a check still returns 0 if nothing follows.
int gmPlyCheckInput(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    for (const Check& check : kChecks)
        if (currentRow(p).moveBits & check.bit)
            check.run(p);

    if ((currentRow(p).inputBits & GM_PLY_INPUT_HOMING) &&
        !(p->plyFlags & GM_PLY_FLAG_AIR_ACTION)) {
        // The target is latched while none is locked, so a later change of homingTarget doesn't
        // redirect a lock already made. It is set before tryHoming, which chooses between homing
        // and dash by it.
        if (p->homingLocked == nullptr) {
            p->homingLocked = p->homingTarget;
            gmPlyLockOnMarker(player);
        }
        const int32_t state = tryHoming(p);
        if (state >= 0) {
            enter(p, state);
            return 1;
        }
    }

    for (const Transition& transition : kTransitions) {
        if (!(currentRow(p).inputBits & transition.bit))
            continue;
        const int32_t state = transition.test(p);
        if (state >= 0) {
            enter(p, state);
            return 1;
        }
    }
    return 0;
}

// Turns the maze by the stick and handles its jump. While a guard flag is set nothing here runs,
// so the jump countdown pauses too.
void gmPlySpecialTurn(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (gmMainWork.flags & kSpecialTurnGuard)
        return;
    const int32_t x = p->analogX[1];
    if (std::abs(x) > kSpecialStickDeadZone && (rightHeld(p) || leftHeld(p))) {
        // The dead zone is subtracted so that the turn grows from zero instead of jumping at its
        // edge. A reading of 20864 is 4480 beyond it, giving 80 and then a turn of 128; less than
        // 56 beyond rounds to none.
        const int32_t beyond = x - (x > 0 ? kSpecialStickDeadZone : -kSpecialStickDeadZone);
        const int32_t turn = (2 * beyond / 112) * 16 / 10;
        // The maze's rotation is the follow camera's roll, negated.
        if (OBJ_CAMERA_WORK* camera = objCameraGet(0))
            camera->roll -= turn;
    }
    // A jump blocks the next for 30 calls: presses during the countdown are ignored, not stored,
    // including on the call that brings it to 0.
    if (p->specialJumpTimer != 0) {
        --p->specialJumpTimer;
        return;
    }
    if (!jumpPressed(p))
        return;
    p->specialJumpTimer = kSpecialJumpFrames;
    p->specialJumpTimer2 = kSpecialJumpFrames;
    // The countdown is already set here, so it runs even when no control task exists to receive
    // the jump.
    if (gmSpecialCtrlTask != nullptr)
        if (auto* ctrl = static_cast<GM_SPECIAL_CTRL_WORK*>(gsTaskGetWork(gmSpecialCtrlTask)))
            ctrl->flags &= ~kSpecialBallGrounded;
}
