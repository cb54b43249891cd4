// The player's state machine and states on the stage harness: the check
// order, the input transitions, the transformation gate, the state change's
// holder, attack box and pending turn, the motion speed, the body turn, the
// special stage's turn, and the states' entries and routines driven frame by
// frame (spin dash, hurt, death, transformation, homing, air dash, the air
// routine, the clear run and the scripted control).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/player/gm_ply_table.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_pad_vib.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/stage/stage_harness.h"

namespace {

constexpr FX32 kFrame = 4096;
constexpr int32_t kStandY = 370;  // standing on the sample act's floor (top at 384)

class PlayerState : public StageHarness {
protected:
    void SetUp() override {
        StageHarness::SetUp();
        gmMainWork = GM_MAIN_WORK{};
        gmMainWork.waterLevel = 0xFFFF;  // no water
        loadSampleAct();
    }
    void TearDown() override {
        StageHarness::TearDown();
        gmMainWork = GM_MAIN_WORK{};
        gsGameStatus = GS_GAME_STATUS{};
    }

    // A kind-0 player standing on the floor at x pixels.
    GM_PLY_WORK* create(int32_t x, int32_t kind = 0) {
        gmMainWork.checkpointX = x * kPixel;
        gmMainWork.checkpointY = kStandY * kPixel;
        GM_OBJ_WORK* obj = gmPlyCreate(kind, 0, 0);
        EXPECT_NE(obj, nullptr);
        gmMainWork.player = obj;
        auto* p = reinterpret_cast<GM_PLY_WORK*>(obj);
        obj->pos = GM_OBJ_VEC{x * kPixel, kStandY * kPixel, 0};
        obj->moveFlags = (obj->moveFlags & ~GM_MOVE_IN_AIR) | GM_MOVE_ON_GROUND;
        return p;
    }
    static void enter(GM_PLY_WORK* p, int32_t state) { gmPlyChangeStateAndEnter(&p->obj, state); }
    // One frame of the state's own routine.
    static void runMain(GM_PLY_WORK* p) {
        ASSERT_NE(p->stateProc, nullptr) << "state " << p->stateId;
        p->stateProc(p);
    }
    static void press(GM_PLY_WORK* p, uint16_t held, uint16_t pressed = 0) {
        p->keyHeld = held;
        p->keyPressed = pressed;
    }
};

TEST_F(PlayerState, TheChecksRunInOrderAndLaterOnesReadTheNewRow) {
    // At the pit's edge (x 640): the walk stops; the stand's row has the
    // ledge check, which the walk's lacks, and it runs in the same call.
    GM_PLY_WORK* p = create(642);
    enter(p, GM_PLY_ST_WALK);
    p->obj.groundSpeed = 0;
    ASSERT_EQ(0u, gmPlyStateAttrs[0][GM_PLY_ST_WALK].moveBits & GM_PLY_ATTR_CHECK_LEDGE);
    EXPECT_EQ(0, gmPlyCheckInput(&p->obj));
    EXPECT_EQ(GM_PLY_ST_TEETER_C, p->stateId);
    EXPECT_EQ(GM_PLY_ST_STAND, p->prevStateId);

    // The three teeters by facing and the ground under the near edge.
    struct Case {
        int32_t x;
        bool left;
        int32_t state;
    } const cases[] = {
        {642, false, GM_PLY_ST_TEETER_C},  // ground only behind, none under the near edge
        {641, false, GM_PLY_ST_TEETER_A},  // the box's left edge + 4 still on the floor
        {642, true, GM_PLY_ST_TEETER_B},   // facing the ground
        {766, false, GM_PLY_ST_TEETER_B},  // the other side of the pit, facing the floor
        {766, true, GM_PLY_ST_TEETER_A},  {765, true, GM_PLY_ST_TEETER_C},
        {620, false, GM_PLY_ST_STAND},  // the centre on the floor: no teeter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        p->obj.pos.x = c.x * kPixel;
        p->obj.dispFlags =
            c.left ? (p->obj.dispFlags | GM_DISP_MIRROR_X) : (p->obj.dispFlags & ~GM_DISP_MIRROR_X);
        gmPlyChangeState(&p->obj, GM_PLY_ST_STAND);
        gmPlyCheckInput(&p->obj);
        EXPECT_EQ(c.state, p->stateId);
    }
}

TEST_F(PlayerState, InputTransitionsInTableOrder) {
    GM_PLY_WORK* p = create(200);
    struct Case {
        const char* name;
        int32_t from;
        uint16_t held, pressed;
        FX32 speed;
        bool ground;
        int32_t to;  // -1: no transition
    } const cases[] = {
        {"crouch and jump: the spin dash, no jump", GM_PLY_ST_CROUCH, GM_PLY_KEY_DOWN,
         GM_PLY_KEY_JUMP_A, 0, true, GM_PLY_ST_SPINDASH_START},
        {"a press while charging charges again", GM_PLY_ST_SPINDASH, GM_PLY_KEY_DOWN,
         GM_PLY_KEY_JUMP_B, 0, true, GM_PLY_ST_SPINDASH_START},
        {"stand and jump", GM_PLY_ST_STAND, 0, GM_PLY_KEY_JUMP_A, 0, true, GM_PLY_ST_JUMP},
        {"ground lost: the fall's row dashes on the press", GM_PLY_ST_TEETER_A, 0,
         GM_PLY_KEY_JUMP_A, 0, false, GM_PLY_ST_AIR_DASH},
        {"walking with down held rolls", GM_PLY_ST_WALK, GM_PLY_KEY_DOWN, 0, 2049, true,
         GM_PLY_ST_ROLL},
        {"the roll's speed is above 2048", GM_PLY_ST_WALK, GM_PLY_KEY_DOWN, 0, 2048, true,
         GM_PLY_ST_CROUCH},
        {"roll before jump", GM_PLY_ST_WALK, GM_PLY_KEY_DOWN, GM_PLY_KEY_JUMP_A, -4096, true,
         GM_PLY_ST_ROLL},
        {"crouch", GM_PLY_ST_STAND, GM_PLY_KEY_DOWN, 0, 0, true, GM_PLY_ST_CROUCH},
        {"look up", GM_PLY_ST_STAND, GM_PLY_KEY_UP, 0, 0, true, GM_PLY_ST_LOOKUP_START},
        {"nothing held", GM_PLY_ST_STAND, 0, 0, 0, true, -1},
        {"the look-up release", GM_PLY_ST_LOOKUP, 0, 0, 0, true, GM_PLY_ST_LOOKUP_END},
        {"the crouch release", GM_PLY_ST_CROUCH, 0, 0, 0, true, GM_PLY_ST_CROUCH_END},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gmPlyChangeState(&p->obj, c.from);
        p->stateProc = nullptr;
        p->obj.groundSpeed = c.speed;
        p->obj.moveFlags = c.ground ? (p->obj.moveFlags | GM_MOVE_ON_GROUND)
                                    : (p->obj.moveFlags & ~GM_MOVE_ON_GROUND);
        press(p, c.held, c.pressed);
        gmPlyCheckInput(&p->obj);
        EXPECT_EQ(c.to < 0 ? c.from : c.to, p->stateId);
        p->obj.moveFlags |= GM_MOVE_ON_GROUND;
    }
}

TEST_F(PlayerState, TheTransformationGate) {
    GM_PLY_WORK* p = create(200);
    struct Case {
        const char* name;
        int16_t rings;
        int32_t state;
        uint16_t pressed;
        uint32_t plyFlags;
        uint32_t status;
        uint32_t mainFlags;
        bool starts;
    } const cases[] = {
        {"50 rings", 50, GM_PLY_ST_STAND, GM_PLY_KEY_SECOND_A, 0, GS_STATUS_ALL_SPECIAL, 0, true},
        {"the other button", 50, GM_PLY_ST_JUMP, GM_PLY_KEY_SECOND_B, 0, GS_STATUS_ALL_SPECIAL, 0,
         true},
        {"49 rings", 49, GM_PLY_ST_STAND, GM_PLY_KEY_SECOND_A, 0, GS_STATUS_ALL_SPECIAL, 0, false},
        {"state 21", 60, GM_PLY_ST_AIR_DASH, GM_PLY_KEY_SECOND_A, 0, GS_STATUS_ALL_SPECIAL, 0,
         true},
        {"state 22", 60, GM_PLY_ST_HURT, GM_PLY_KEY_SECOND_A, 0, GS_STATUS_ALL_SPECIAL, 0, false},
        {"a jump button", 60, GM_PLY_ST_STAND, GM_PLY_KEY_JUMP, 0, GS_STATUS_ALL_SPECIAL, 0, false},
        {"dead", 60, GM_PLY_ST_STAND, GM_PLY_KEY_SECOND_A, GM_PLY_FLAG_DEAD, GS_STATUS_ALL_SPECIAL,
         0, false},
        {"the scripted run", 60, GM_PLY_ST_STAND, GM_PLY_KEY_SECOND_A, GM_PLY_FLAG_SCRIPT_RUN,
         GS_STATUS_ALL_SPECIAL, 0, false},
        {"goal-locked", 60, GM_PLY_ST_STAND, GM_PLY_KEY_SECOND_A, GM_PLY_FLAG_GOAL_LOCK,
         GS_STATUS_ALL_SPECIAL, 0, false},
        {"super already", 60, GM_PLY_ST_STAND, GM_PLY_KEY_SECOND_A, GM_PLY_FLAG_SUPER,
         GS_STATUS_ALL_SPECIAL, 0, false},
        {"not every special stage", 60, GM_PLY_ST_STAND, GM_PLY_KEY_SECOND_A, 0, 0, 0, false},
        {"in a special stage", 60, GM_PLY_ST_STAND, GM_PLY_KEY_SECOND_A, 0,
         GS_STATUS_ALL_SPECIAL | GS_STATUS_SPECIAL_STAGE, 0, false},
        {"past the goal", 60, GM_PLY_ST_STAND, GM_PLY_KEY_SECOND_A, 0, GS_STATUS_ALL_SPECIAL,
         GM_MAIN_GOAL_PASSED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gmPlyChangeState(&p->obj, c.state);
        p->rings = c.rings;
        p->plyFlags = c.plyFlags;
        p->keyPressed = c.pressed;
        gsGameStatus.statusFlag = c.status;
        gmMainWork.flags = c.mainFlags;
        gmPlyCheckTransform(&p->obj);
        EXPECT_EQ(c.starts, p->stateId == GM_PLY_ST_TRANSFORM);
    }
}

TEST_F(PlayerState, AStateChangeDropsTheHolderSwitchesTheAttackBoxOffAndTurnsOnce) {
    GM_PLY_WORK* p = create(200);
    GM_OBJ_WORK* holder = createBox(300, 300);
    p->holder = holder;
    p->plyFlags2 |= GM_PLY_FLAG2_HELD;
    gmPlyAttackBoxOn(&p->obj);
    gmPlyChangeState(&p->obj, GM_PLY_ST_PULLEY);
    EXPECT_EQ(nullptr, p->holder);
    EXPECT_EQ(0u, p->plyFlags2 & GM_PLY_FLAG2_HELD);
    EXPECT_EQ(0u, p->rects[1].flags & GM_RECT_ACTIVE);
    EXPECT_EQ(GM_PLY_ST_STAND, p->prevStateId);

    // A pending turn flips the facing at the next change only.
    gmPlyStartPendingTurn(&p->obj);
    ASSERT_TRUE(p->plyFlags & GM_PLY_FLAG_TURN_PENDING);
    gmPlyChangeState(&p->obj, GM_PLY_ST_WAIT);
    EXPECT_TRUE(p->obj.dispFlags & GM_DISP_MIRROR_X);
    EXPECT_EQ(0u, p->plyFlags & (GM_PLY_FLAG_TURN_PENDING | GM_PLY_FLAG_TURNING));
    EXPECT_EQ(0, p->turnAngle);
    gmPlyChangeState(&p->obj, GM_PLY_ST_STAND);
    EXPECT_TRUE(p->obj.dispFlags & GM_DISP_MIRROR_X);

    // The entry ran: 1; a state without one: 0.
    EXPECT_EQ(1, gmPlyChangeStateAndEnter(&p->obj, GM_PLY_ST_STAND));
    EXPECT_EQ(0, gmPlyChangeStateAndEnter(&p->obj, GM_PLY_ST_SPRING));
}

TEST_F(PlayerState, MotionSpeedByTheRow) {
    GM_PLY_WORK* p = create(200);
    GM_OBJ_MODEL record{};
    struct Case {
        int32_t state;
        int32_t motion;
        FX32 speed;
        float before, after;
    } const cases[] = {
        {GM_PLY_ST_ROLL, 27, 0x10000, 1.0f, 6.0f},  // |gs/8 + gs/4|
        {GM_PLY_ST_ROLL, 27, -0x10000, 1.0f, 6.0f},
        {GM_PLY_ST_ROLL, 27, 0x40000, 1.0f, 8.0f},      // at most 8
        {GM_PLY_ST_ROLL, 27, 2048, 3.0f, 1.0f},         // at least 1
        {GM_PLY_ST_GEAR_RIDE, 0, 0x10000, 0.5f, 0.5f},  // 0x400000 keeps it
        {GM_PLY_ST_PIPE, 0, 0, 2.5f, 2.5f},
        {GM_PLY_ST_WAIT, 0, 0x10000, 0.5f, 1.0f},  // otherwise 1.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        gmPlyChangeState(&p->obj, c.state);
        p->stateProc = nullptr;
        p->motionId = c.motion;
        p->obj.model = &record;
        p->obj.groundSpeed = c.speed;
        p->obj.moveFlags |= GM_MOVE_ON_GROUND;
        record.curSpeed = record.prevSpeed = c.before;
        press(p, 0);
        gmPlyRunState(&p->obj);
        EXPECT_FLOAT_EQ(c.after, record.curSpeed);
        EXPECT_FLOAT_EQ(c.after, record.prevSpeed);
    }
    p->obj.model = nullptr;
}

TEST_F(PlayerState, TheBodyTurnStepsToItsEnd) {
    GM_PLY_WORK* p = create(200);
    gmPlyChangeState(&p->obj, GM_PLY_ST_WAIT);
    p->stateProc = nullptr;
    gmPlyStartBodyTurn(&p->obj);
    ASSERT_TRUE(p->obj.dispFlags & GM_DISP_MIRROR_X);
    EXPECT_EQ(0x8000, p->turnAngle);
    std::vector<int> angles;
    for (int i = 0; i < 8; ++i) {
        gmPlyRunState(&p->obj);
        angles.push_back(p->turnAngle);
    }
    EXPECT_EQ((std::vector<int>{0x7000, 0x6000, 0x5000, 0x4000, 0x3000, 0x2000, 0x1000, 0}),
              angles);
    EXPECT_EQ(0u, p->plyFlags & GM_PLY_FLAG_TURNING);

    // A table turn ends on its last entry and sets the motion it was given.
    p->motionId = 40;
    gmPlyStartTableTurn(&p->obj);
    ASSERT_TRUE(p->plyFlags & GM_PLY_FLAG_TURN_DONE_MOTION);
    for (int i = 0; i < GM_PLY_TURN_ENTRIES; ++i)
        gmPlyRunState(&p->obj);
    EXPECT_EQ(0u, p->plyFlags & (GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_DONE_MOTION));
    EXPECT_EQ(GM_PLY_TURN_ENTRIES - 1, p->turnIndex);
    EXPECT_EQ(0, p->turnAngle);
    EXPECT_EQ(40, p->motionId);
}

TEST_F(PlayerState, TheSpecialStageTurnAndTheBallJump) {
    gsGameStatus.statusFlag = GS_STATUS_MENU_START;
    ASSERT_GE(objCameraCreate(0, ZUS_VECTOR{0, 0, 0}, 0, 0x2000), 0);
    GM_PLY_WORK* p = create(200);
    OBJ_CAMERA_WORK* camera = objCameraGet(0);
    struct Case {
        int32_t stick;
        uint16_t held;
        int32_t roll;  // the roll after one turn from 0
    } const cases[] = {
        {32767, GM_PLY_KEY_RIGHT, -467},  // the largest turn
        {-32767, GM_PLY_KEY_LEFT, 467},
        {0x4000, GM_PLY_KEY_RIGHT, 0},   // the dead zone
        {0x4071, GM_PLY_KEY_RIGHT, -3},  // trunc(trunc(226 / 112) x 16 / 10)
        {32767, 0, 0},                   // nothing held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick);
        camera->roll = 0;
        p->analogX[1] = c.stick;
        press(p, c.held);
        gmPlySpecialTurn(&p->obj);
        EXPECT_EQ(c.roll, camera->roll);
    }
    gmMainWork.flags = GM_MAIN_MESSAGE;
    camera->roll = 0;
    p->analogX[1] = 32767;
    press(p, GM_PLY_KEY_RIGHT);
    gmPlySpecialTurn(&p->obj);
    EXPECT_EQ(0, camera->roll);
    gmMainWork.flags = 0;

    // A jump press sets both counters to 30; the next one counts only after.
    press(p, 0, GM_PLY_KEY_JUMP_A);
    gmPlySpecialTurn(&p->obj);
    EXPECT_EQ(30, p->specialJumpTimer);
    EXPECT_EQ(30, p->specialJumpTimer2);
    for (int i = 0; i < 30; ++i)
        gmPlySpecialTurn(&p->obj);
    EXPECT_EQ(0, p->specialJumpTimer);
    EXPECT_EQ(30, p->specialJumpTimer2);
    objCameraKill();
}

TEST_F(PlayerState, TheSpinDashChargesAndReleasesAtLeastEightPixels) {
    GM_PLY_WORK* p = create(200);
    press(p, GM_PLY_KEY_DOWN, GM_PLY_KEY_JUMP_A);
    std::vector<FX32> charges;
    for (int i = 0; i < 5; ++i) {
        enter(p, GM_PLY_ST_SPINDASH_START);
        charges.push_back(p->spinCharge);
    }
    EXPECT_EQ((std::vector<FX32>{12288, 20480, 28672, 36864, 40960}), charges);
    EXPECT_TRUE(p->rects[1].flags & GM_RECT_ACTIVE);
    // The charge effect object stands: motion 28 until it has gone (a dying
    // effect clears the slot that names it), then the spin dash.
    ASSERT_NE(nullptr, p->chargeEffectObj);
    EXPECT_EQ(28, p->motionId);
    runMain(p);
    EXPECT_EQ(GM_PLY_ST_SPINDASH_START, p->stateId);
    p->chargeEffectObj = nullptr;
    runMain(p);
    EXPECT_EQ(GM_PLY_ST_SPINDASH, p->stateId);
    EXPECT_EQ(30, p->motionId);
    press(p, 0);
    runMain(p);
    EXPECT_EQ(GM_PLY_ST_ROLL, p->stateId);
    EXPECT_EQ(0x8000 + 40960 / 2, p->obj.groundSpeed);
    EXPECT_EQ(72, p->noDragTimer);
    EXPECT_TRUE(p->rects[1].flags & GM_RECT_ACTIVE);

    // From a standing start, facing left: at least 8 pixels the other way.
    p->spinCharge = 0;
    p->obj.groundSpeed = 0;
    p->obj.dispFlags |= GM_DISP_MIRROR_X;
    press(p, GM_PLY_KEY_DOWN, GM_PLY_KEY_JUMP_A);
    enter(p, GM_PLY_ST_SPINDASH_START);
    press(p, 0);
    runMain(p);
    EXPECT_LE(p->obj.groundSpeed, -8 * kPixel);

    // Up while still down stands.
    press(p, GM_PLY_KEY_DOWN, GM_PLY_KEY_JUMP_A);
    enter(p, GM_PLY_ST_SPINDASH_START);
    press(p, GM_PLY_KEY_DOWN | GM_PLY_KEY_UP);
    runMain(p);
    EXPECT_EQ(GM_PLY_ST_STAND, p->stateId);
}

namespace {
// The movement flags the terrain step of the frame saw.
uint32_t flagsAtTerrain = 0;
void noteFlagsAtTerrain(GM_OBJ_WORK* obj) {
    flagsAtTerrain = obj->moveFlags;
    obj->rideObj = nullptr;
    obj->sideObj = nullptr;
    objCollideStep(obj);
}
}  // namespace

// A crouch that gains ground speed and a spin dash let go hand over to the
// roll with walls not stopping the speed for that frame's terrain step; the
// last step clears the flag again (no holder). The body angle's ease flag is
// never set, so nothing leaves it behind for the rest of a life.
TEST_F(PlayerState, TheCrouchAndSpinDashHandOverPastWallsForOneFrame) {
    uint16_t pad = 0;
    holdPad(0, 0);
    script([&](int) { kyPad[0].held = pad; });
    struct Case {
        const char* name;
        int32_t state;
        uint16_t pad;
        FX32 speed;  // set after the state's entry
        int32_t after;
        bool wallsPass;
    } cases[] = {
        {"crouch, still", GM_PLY_ST_CROUCH, KY_PAD_DOWN, 0, GM_PLY_ST_CROUCH, false},
        {"crouch, gaining ground speed", GM_PLY_ST_CROUCH, KY_PAD_DOWN, 1024, GM_PLY_ST_ROLL, true},
        {"spin dash, down let go", GM_PLY_ST_SPINDASH, 0, 0, GM_PLY_ST_ROLL, true},
        {"spin dash, pushed off", GM_PLY_ST_SPINDASH, KY_PAD_DOWN, 1024, GM_PLY_ST_ROLL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GM_PLY_WORK* p = create(200);
        GM_OBJ_WORK& o = p->obj;
        o.collideProc = noteFlagsAtTerrain;
        pad = c.pad;
        frames(2);
        if (c.state == GM_PLY_ST_SPINDASH)
            enter(p, GM_PLY_ST_SPINDASH_START);
        enter(p, c.state);
        o.groundSpeed = c.speed;
        frame();
        EXPECT_EQ(c.after, p->stateId);
        EXPECT_EQ(c.wallsPass, (flagsAtTerrain & GM_MOVE_NO_WALL_STOP) != 0);
        EXPECT_FALSE(o.moveFlags & GM_MOVE_NO_WALL_STOP);
        // The roll runs out and the player stands again: no ease flag on the way.
        pad = 0;
        for (int i = 0; i < 40; ++i) {
            frame();
            EXPECT_FALSE(flagsAtTerrain & GM_MOVE_EASE_ANGLE) << i;
        }
        EXPECT_FALSE(o.moveFlags & GM_MOVE_EASE_ANGLE);
        o.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(PlayerState, HurtThrowsBackAndDeathHappensOnce) {
    GM_PLY_WORK* p = create(200);
    GM_PAD_VIB_WORK* vib = gmPadVibGetWork();
    struct Case {
        bool left;
        uint32_t flags;
        FX32 vx;
    } const cases[] = {
        {false, 0, -6144},
        {true, 0, 6144},
        {false, GM_PLY_FLAG_MIN_SPEED, 6 * kPixel},
        {true, GM_PLY_FLAG_MIN_SPEED, 6144},
    };
    for (const Case& c : cases) {
        p->plyFlags = c.flags;
        p->obj.dispFlags =
            c.left ? (p->obj.dispFlags | GM_DISP_MIRROR_X) : (p->obj.dispFlags & ~GM_DISP_MIRROR_X);
        enter(p, GM_PLY_ST_HURT);
        EXPECT_EQ(c.vx, p->obj.vel.x);
        EXPECT_EQ(-3 * kPixel, p->obj.vel.y);
        EXPECT_EQ(180 * kFrame, p->blinkTimer);
        EXPECT_EQ(3, p->rects[0].defPower);
        EXPECT_EQ(36, p->motionId);
    }
    // Without the vibration task the writes do nothing.
    EXPECT_EQ(nullptr, vib);

    // Landing from the hurt stands and clears the was-hit mark.
    p->rects[0].flags |= GM_RECT_WAS_HIT;
    p->obj.vel.x = 0;
    p->obj.moveFlags |= GM_MOVE_ON_GROUND;
    runMain(p);
    EXPECT_EQ(GM_PLY_ST_STAND, p->stateId);
    EXPECT_EQ(0u, p->rects[0].flags & GM_RECT_WAS_HIT);

    p->obj.dispFlags |= GM_DISP_MIRROR_X;
    gmPlyKill(&p->obj);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_DEAD);
    EXPECT_EQ(37, p->motionId);
    EXPECT_EQ(-p->jumpSpeed, p->obj.vel.y);
    EXPECT_EQ(240 * kPixel, p->obj.pos.z);
    EXPECT_FALSE(p->obj.dispFlags & GM_DISP_MIRROR_X);
    EXPECT_TRUE(p->obj.objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_EQ(GM_MOVE_NO_TERRAIN | GM_MOVE_NO_OBJ_BLOCKS,
              p->obj.moveFlags & (GM_MOVE_NO_TERRAIN | GM_MOVE_NO_OBJ_BLOCKS));
    // A second death changes nothing; the dying motion gives way to 38.
    p->obj.vel.y = 1234;
    gmPlyKill(&p->obj);
    EXPECT_EQ(1234, p->obj.vel.y);
    p->obj.dispFlags |= GM_DISP_MOTION_END;
    runMain(p);
    EXPECT_EQ(38, p->motionId);
}

TEST_F(PlayerState, TheTransformationTimeline) {
    GM_PLY_WORK* p = create(200);
    gmObjSys.frameStep = kFrame;
    gmPlyStartTransform(&p->obj);
    ASSERT_EQ(GM_PLY_ST_TRANSFORM, p->stateId);
    EXPECT_EQ(50, p->motionId);
    EXPECT_EQ(kStandY * kPixel - 3 * kPixel, p->obj.pos.y);  // lifted off the floor
    EXPECT_EQ(0u, p->obj.moveFlags & (GM_MOVE_GRAVITY | GM_MOVE_ON_GROUND));
    std::vector<std::string> events;
    int frame = 0;
    while (p->stateId == GM_PLY_ST_TRANSFORM && frame < 200) {
        const int32_t motion = p->motionId;
        const bool super = (p->plyFlags & GM_PLY_FLAG_SUPER) != 0;
        runMain(p);
        ++frame;
        if (p->motionId != motion)
            events.push_back(std::to_string(frame) + " motion " + std::to_string(p->motionId));
        if (!super && (p->plyFlags & GM_PLY_FLAG_SUPER))
            events.push_back(std::to_string(frame) + " super");
    }
    EXPECT_EQ(
        (std::vector<std::string>{"75 motion 52", "85 motion 53", "85 super", "145 motion 0"}),
        events);
    EXPECT_EQ(GM_PLY_ST_STAND, p->stateId);
    EXPECT_EQ(60 * kFrame, p->superRingTimer);
    EXPECT_TRUE(p->obj.moveFlags & GM_MOVE_GRAVITY);
    EXPECT_FALSE(p->obj.objFlags & GM_OBJ_NO_HIT_RECTS);

    // Dead or goal-locked: nothing.
    gmPlyKill(&p->obj);
    gmPlyStartTransform(&p->obj);
    EXPECT_EQ(37, p->motionId);
}

TEST_F(PlayerState, HomingWithoutATargetDashesAndTheHomingTimerFalls) {
    GM_PLY_WORK* p = create(200);
    gmObjSys.frameStep = kFrame;
    p->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    gmPlyChangeState(&p->obj, GM_PLY_ST_JUMP);
    press(p, 0, GM_PLY_KEY_JUMP_A);
    EXPECT_EQ(1, gmPlyCheckInput(&p->obj));
    ASSERT_EQ(GM_PLY_ST_AIR_DASH, p->stateId);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_AIR_ACTION);
    EXPECT_EQ(8, p->noDragTimer);
    const FX32 vx = p->obj.vel.x;
    EXPECT_GT(vx, 15000);  // 16384 x cos(0xF800)
    int frames = 0;
    while (p->stateId == GM_PLY_ST_AIR_DASH && frames < 40) {
        runMain(p);
        ++frames;
    }
    EXPECT_EQ(20, frames);
    EXPECT_EQ(GM_PLY_ST_FALL, p->stateId);
    EXPECT_EQ(vx, p->obj.vel.x);
    // The air action is spent: no second one before a landing.
    press(p, 0, GM_PLY_KEY_JUMP_A);
    EXPECT_EQ(0, gmPlyCheckInput(&p->obj));

    // With a target the homing attack runs 32 frames, then falls.
    GM_OBJ_WORK* target = createBox(400, 450);
    p->plyFlags &= ~GM_PLY_FLAG_AIR_ACTION;
    p->homingLocked = target;
    enter(p, GM_PLY_ST_HOMING);
    ASSERT_EQ(GM_PLY_ST_HOMING, p->stateId);
    EXPECT_EQ(24 * kFrame, p->homingLockTimer);
    EXPECT_EQ(64 * kFrame, p->homingSearchTimer);
    frames = 0;
    while (p->stateId == GM_PLY_ST_HOMING && frames < 40) {
        runMain(p);
        ++frames;
        if (frames == 1) {
            // 15 pixels a frame toward the target, right and down.
            EXPECT_GT(p->obj.vel.x, 0);
            EXPECT_GT(p->obj.vel.y, 0);
            EXPECT_NEAR(15.0, std::hypot(p->obj.vel.x / 4096.0, p->obj.vel.y / 4096.0), 0.01);
        }
    }
    EXPECT_EQ(33, frames);
    EXPECT_EQ(GM_PLY_ST_FALL, p->stateId);

    // A rebound from an enemy: the air action is available again.
    enter(p, GM_PLY_ST_HOMING);
    gmPlyReboundFromHit(&p->obj);
    EXPECT_EQ(GM_PLY_ST_HOMING_REBOUND, p->stateId);
    EXPECT_EQ(-5 * kPixel, p->obj.vel.y);
    EXPECT_EQ(0u, p->plyFlags & GM_PLY_FLAG_AIR_ACTION);
}

TEST_F(PlayerState, TheJumpHeightFollowsTheButtonAndAReboundJumpsFull) {
    GM_PLY_WORK* p = create(200);
    gmObjSys.frameStep = kFrame;
    press(p, GM_PLY_KEY_JUMP_A, GM_PLY_KEY_JUMP_A);
    enter(p, GM_PLY_ST_JUMP);
    EXPECT_EQ(0, p->obj.vel.x);
    EXPECT_EQ(-p->jumpSpeed, p->obj.vel.y);
    EXPECT_EQ(39, p->motionId);
    EXPECT_EQ(GM_MOVE_IN_AIR | GM_MOVE_NO_GROUND_SPEED,
              p->obj.moveFlags & (GM_MOVE_IN_AIR | GM_MOVE_NO_GROUND_SPEED | GM_MOVE_ON_GROUND));
    p->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    // Held: no extra gravity.
    p->obj.vel.y = -8000;
    gmPlyAirMain(p);
    EXPECT_EQ(-8000, p->obj.vel.y);
    // Let go while rising faster than 1024: braked by gravity once more.
    press(p, 0);
    gmPlyAirMain(p);
    EXPECT_EQ(-8000 + p->obj.gravity, p->obj.vel.y);
    EXPECT_TRUE(p->plyFlags & 0x4);

    // A rebound from an enemy keeps the x speed, rises at 4 pixels and is
    // never braked.
    p->obj.vel.x = 5000;
    p->obj.moveFlags |= GM_MOVE_IN_AIR;
    gmPlyReboundFromHit(&p->obj);
    EXPECT_EQ(GM_PLY_ST_JUMP, p->stateId);
    EXPECT_EQ(5000, p->obj.vel.x);
    EXPECT_EQ(-4 * kPixel, p->obj.vel.y);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_FOLLOW_POS);
    press(p, 0);
    p->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    gmPlyAirMain(p);
    EXPECT_EQ(-4 * kPixel, p->obj.vel.y);

    // A fall sets the launch mark too.
    gmPlyChangeStateAndEnter(&p->obj, GM_PLY_ST_FALL);
    EXPECT_EQ(gmPlyAirMain, p->stateProc);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_FOLLOW_POS);
}

TEST_F(PlayerState, TheClearDemoAndTheClearRun) {
    GM_PLY_WORK* p = create(200);
    gmObjSys.frameStep = kFrame;
    p->obj.dispFlags |= GM_DISP_MIRROR_X;
    enter(p, GM_PLY_ST_CLEAR_DEMO);
    EXPECT_EQ(0x3F40u, p->obj.moveFlags);
    EXPECT_FALSE(p->obj.dispFlags & GM_DISP_MIRROR_X);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_SCRIPTED);
    EXPECT_EQ(4, p->motionId);

    gmPlyChangeState(&p->obj, GM_PLY_ST_STAND);
    p->plyFlags &= ~GM_PLY_FLAG_SCRIPT_RUN;
    p->obj.moveFlags = GM_MOVE_ON_GROUND | GM_MOVE_NO_POST | GM_MOVE_NO_WALL_PROBE;
    enter(p, GM_PLY_ST_CLEAR_RUN);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_QUIET_RUN);
    p->obj.groundSpeed = 0;
    FX32 handOver = -1;
    for (int frame = 0; frame < 100; ++frame) {
        const bool before = (p->plyFlags & GM_PLY_FLAG_SCRIPT_RUN) != 0;
        runMain(p);
        if (!before && (p->plyFlags & GM_PLY_FLAG_SCRIPT_RUN))
            handOver = p->obj.groundSpeed;
    }
    // Handed over at the first speed above speed45 - 1024, 512 a frame.
    EXPECT_EQ(16384, handOver);
    EXPECT_GT(handOver - 512, p->speed45 - 1024);
    EXPECT_LE(handOver - 1024, p->speed45 - 1024);
    EXPECT_EQ(100 * 512, p->obj.groundSpeed);
    EXPECT_EQ(0u, p->obj.moveFlags & (GM_MOVE_NO_POST | GM_MOVE_NO_WALL_PROBE));
    EXPECT_EQ(nullptr, p->stateProc);
}

TEST_F(PlayerState, FreezeAutoWalkGoalLockAndTheScriptedRun) {
    GM_PLY_WORK* p = create(200);
    gmPlyFreeze(&p->obj, 260 * kPixel, 1);
    EXPECT_EQ(
        GM_PLY_FLAG_SCRIPT_STOP | GM_PLY_FLAG_SCRIPTED | GM_PLY_FLAG_GOAL_LOCK,
        p->plyFlags & (GM_PLY_FLAG_SCRIPT_STOP | GM_PLY_FLAG_SCRIPTED | GM_PLY_FLAG_GOAL_LOCK));
    EXPECT_EQ(GM_PLY_ST_STAND, p->stateId);
    press(p, 0);
    gmPlyScriptedStop(&p->obj);
    EXPECT_EQ(GM_PLY_KEY_RIGHT, p->keyHeld);
    EXPECT_EQ(32767, p->analogX[1]);
    p->obj.pos.x = 260 * kPixel;
    p->obj.vel.x = 0;
    gmPlyScriptedStop(&p->obj);
    EXPECT_EQ(GM_PLY_ST_HALT, p->stateId);
    EXPECT_EQ(0u, p->plyFlags & GM_PLY_FLAG_SCRIPT_STOP);

    // The capsule's walk: away from the side of the target the player
    // stands on, until it stands at most 24 pixels above the target's y.
    p->plyFlags = 0;
    p->obj.pos.x = 200 * kPixel;
    gmPlyAutoWalkTo(&p->obj, 300 * kPixel, 420 * kPixel);
    EXPECT_EQ(1, p->scriptDir);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_SCRIPT_WALK);
    p->obj.moveFlags |= GM_MOVE_ON_GROUND;
    press(p, 0);
    gmPlyScriptedWalk(&p->obj);
    EXPECT_EQ(GM_PLY_KEY_LEFT, p->keyHeld);
    EXPECT_EQ(-32767, p->analogX[1]);
    p->obj.pos.y = 396 * kPixel;
    gmPlyScriptedWalk(&p->obj);
    EXPECT_EQ(GM_PLY_ST_VICTORY, p->stateId);
    EXPECT_EQ(
        GM_PLY_FLAG_SCRIPTED | GM_PLY_FLAG_GOAL_LOCK,
        p->plyFlags & (GM_PLY_FLAG_SCRIPTED | GM_PLY_FLAG_GOAL_LOCK | GM_PLY_FLAG_SCRIPT_WALK));

    // The goal: scripted run right, the on-ground bit kept.
    p->plyFlags = 0;
    p->obj.moveFlags |= GM_MOVE_ON_GROUND | GM_MOVE_LIMITS_SOLID;
    enter(p, GM_PLY_ST_SPINDASH_START);
    gmPlyGoalLock(&p->obj);
    EXPECT_EQ(GM_PLY_ST_STAND, p->stateId);
    EXPECT_TRUE(p->obj.moveFlags & GM_MOVE_ON_GROUND);
    EXPECT_FALSE(p->obj.moveFlags & GM_MOVE_LIMITS_SOLID);
    EXPECT_EQ(
        GM_PLY_FLAG_GOAL_LOCK | GM_PLY_FLAG_SCRIPTED | GM_PLY_FLAG_SCRIPT_RUN,
        p->plyFlags & (GM_PLY_FLAG_GOAL_LOCK | GM_PLY_FLAG_SCRIPTED | GM_PLY_FLAG_SCRIPT_RUN));
    // Right is held until 128 pixels past the view's right edge.
    press(p, 0);
    gmPlyScriptedRunRight(&p->obj);
    EXPECT_EQ(GM_PLY_KEY_RIGHT, p->keyHeld);
    p->obj.pos.x = (gmObjSys.viewW / 2 + 128) * kPixel;
    press(p, 0);
    gmPlyScriptedRunRight(&p->obj);
    EXPECT_EQ(0, p->keyHeld);

    // Nothing of it while dead.
    p->plyFlags = 0;
    gmPlyKill(&p->obj);
    ASSERT_TRUE(p->plyFlags & GM_PLY_FLAG_DEAD);
    const uint32_t flags = p->plyFlags;
    gmPlyGoalLock(&p->obj);
    gmPlyFreeze(&p->obj, 0, 1);
    EXPECT_EQ(flags, p->plyFlags);
}

}  // namespace
