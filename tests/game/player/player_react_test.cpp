// The player's reactions and rides on the stage harness, their per-frame
// routines called directly: launches, pushes, the holder protocol and its
// release bits, holds called every frame of contact, forced rolls, bounces,
// the cart spring, the catapult roll, the corkscrew, the gear and the rock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_efx.h"
#include "game/player/gm_ply_state.h"
#include "game/system/object/gs_fx.h"
#include "tests/game/player/player_act_fixture.h"

namespace {

// Puts one player into a chosen situation, calls a reaction or the player's current stateProc by
// hand, and compares speeds, state, motion and recorded cues with exact fixed-point values, where
// 4096 is one pixel. Because a direct call is not a whole frame, the tests set the ground and air
// bits, the speeds and the end-of-motion flag themselves before a step. Holders are real map
// objects whose fields a test changes between steps to provoke a release, a fall or a pull.
class PlayerReact : public PlayerActTest {
protected:
    // A map object (the only kind a reaction takes as holder).
    GM_ENE_COM_WORK* holder(int32_t x, int32_t y) {
        // The records are static and outlive the test, while the index belongs to the fixture and
        // restarts at 0. A ninth holder in one test would share the first one's record.
        static GM_MAP_EVENT_REC records[8];
        GM_ENE_COM_WORK* w = gmEneCreate(0x1500, &records[used++ % 8], x * kPixel, y * kPixel,
                                         sizeof(GM_ENE_COM_WORK));
        EXPECT_NE(w, nullptr);
        // Written again after creation so the tests can compare against the exact pixel position,
        // whatever creation made of the coordinates.
        w->obj.pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
        return w;
    }
    // Swaps the two contact bits together, so the player is never marked as both on the ground and
    // in the air; the other movement flags stay.
    static void air(GM_PLY_WORK* p) {
        p->obj.moveFlags = (p->obj.moveFlags & ~GM_MOVE_ON_GROUND) | GM_MOVE_IN_AIR;
    }
    // The counterpart of air(). Call it before a directly run ground routine that must stay on the
    // ground: a forced roll without the bit changes to its air state.
    static void ground(GM_PLY_WORK* p) {
        p->obj.moveFlags = (p->obj.moveFlags & ~GM_MOVE_IN_AIR) | GM_MOVE_ON_GROUND;
    }
    int used = 0;
};

// Each row starts from a standing player on flat ground, with facing, ground speed and water set
// afresh, so a launch is judged on its own arguments.
TEST_F(PlayerReact, Launches) {
    GM_PLY_WORK* p = create();
    struct Case {
        const char* name;
        FX32 x, y, gs;
        bool flag, water, left;
        FX32 vx, vy;
        int32_t motion;
        bool facesLeft;
    } const cases[] = {
        {"x 0 keeps the facing and takes the ground speed", 0, -8 * kPixel, 3 * kPixel, true, false,
         true, 3 * kPixel, -8 * kPixel, 44, true},
        {"x 0 without the flag leaves the motion", 0, -8 * kPixel, 3 * kPixel, false, false, false,
         3 * kPixel, -8 * kPixel, 0, false},
        {"a sideways launch faces its way", -6 * kPixel, -4 * kPixel, 2 * kPixel, true, false,
         false, -6 * kPixel, -4 * kPixel, 47, true},
        {"under water three quarters", 8 * kPixel, -12 * kPixel, 0, false, true, false, 6 * kPixel,
         -9 * kPixel, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gmPlyChangeStateAndEnter(&p->obj, GM_PLY_ST_STAND);
        // A known starting motion: the rows launched without the flag expect to find this 0 again
        // afterwards.
        gmPlyChangeMotion(&p->obj, 0);
        ground(p);
        p->obj.angle.z = 0;
        p->obj.groundSpeed = c.gs;
        p->obj.dispFlags =
            c.left ? (p->obj.dispFlags | GM_DISP_MIRROR_X) : (p->obj.dispFlags & ~GM_DISP_MIRROR_X);
        // Assigns the whole word, which also wipes what the previous launch set; under water the
        // row's 8 and -12 pixels become 6 and -9.
        p->plyFlags = c.water ? uint32_t{GM_PLY_FLAG_UNDER_WATER} : 0u;
        gmPlyLaunch(&p->obj, c.x, c.y, c.flag ? 1 : 0);
        EXPECT_EQ(c.vx, p->obj.vel.x);
        EXPECT_EQ(c.vy, p->obj.vel.y);
        EXPECT_EQ(c.motion, p->motionId);
        if (c.motion == 44) {
            EXPECT_TRUE(p->obj.dispFlags & GM_DISP_LOOP);
        }
        EXPECT_EQ(c.facesLeft, (p->obj.dispFlags & GM_DISP_MIRROR_X) != 0);
        EXPECT_TRUE(p->obj.moveFlags & GM_MOVE_IN_AIR);
        // Bits 0 and 1 must be set and bits 2 and 3 clear after a launch, with or without the
        // motion flag.
        EXPECT_EQ(0x3u, p->plyFlags & 0xFu);
    }
    // Nothing while dead.
    p->plyFlags = GM_PLY_FLAG_DEAD;
    // The last row left 6 pixels of x speed; without this reset the check for an ignored launch
    // would fail.
    p->obj.vel = GM_OBJ_VEC{0, 0, 0};
    gmPlyLaunch(&p->obj, 5 * kPixel, -5 * kPixel, 1);
    EXPECT_EQ(0, p->obj.vel.x);
    gmPlySpringLaunch(&p->obj, 0, -10 * kPixel, 1, 0, -1, 0);
    EXPECT_NE(GM_PLY_ST_SPRING, p->stateId);
}

// A push goes into the velocity in the air and into the ground speed on a surface, where the angle
// decides which component counts and with which sign.
TEST_F(PlayerReact, PushSpeedInTheAirAndOnTheFourQuadrants) {
    GM_PLY_WORK* p = create();
    struct Case {
        const char* name;
        bool inAir;
        uint16_t angle;
        FX32 h, v, gs0;
        FX32 gs, vx, vy;
        bool left;
    } const cases[] = {
        {"air: only further and larger", true, 0, 4096, -8192, 0, 0, 8192, -8192, false},
        {"floor: ground speed, up leaves", false, 0, 8192, -4096, 2048, 8192, 0, -4096, false},
        {"floor: a smaller push keeps the speed", false, 0, 1024, 0, 8192, 8192, 0, 0, false},
        {"right wall: the vertical is the ground speed", false, 0x4000, 0, -55296, 0, -55296, 0, 0,
         true},
        {"ceiling: as the floor", false, 0x8000, 4096, 0, 0, 4096, 0, 0, false},
        {"left wall: the vertical negated", false, 0xC000, 0, -8192, 0, 8192, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gmPlyChangeState(&p->obj, GM_PLY_ST_STAND);
        c.inAir ? air(p) : ground(p);
        // Starts facing right, so a left facing afterwards comes from the push, as with the
        // negative ground speed on the right wall.
        p->obj.dispFlags &= ~GM_DISP_MIRROR_X;
        p->obj.angle.z = c.angle;
        // In the air the pushes are 4096 and -8192 against 8192 and -2048: x keeps its larger
        // value, y takes the larger push.
        p->obj.vel = GM_OBJ_VEC{c.inAir ? 8192 : 0, c.inAir ? -2048 : 0, 0};
        p->obj.groundSpeed = c.gs0;
        gmPlySetPushSpeed(&p->obj, c.h, c.v);
        // The air row's ground speed is a filler and is not compared.
        if (!c.inAir) {
            EXPECT_EQ(c.gs, p->obj.groundSpeed);
        }
        EXPECT_EQ(c.vx, p->obj.vel.x);
        EXPECT_EQ(c.vy, p->obj.vel.y);
        EXPECT_EQ(c.left, (p->obj.dispFlags & GM_DISP_MIRROR_X) != 0);
    }
    // A dash panel of direction 2 on a right wall runs at -13.5 pixels.
    ground(p);
    // 0x4000 is a quarter of the 0x10000 full circle, the same right wall as in the table.
    p->obj.angle.z = 0x4000;
    p->obj.groundSpeed = 0;
    gmPlyDashPanelBoost(2, &p->obj);
    EXPECT_EQ(GM_PLY_ST_DASH_PANEL, p->stateId);
    EXPECT_EQ(-55296, p->obj.groundSpeed);
    // The list is compared whole, so an additional cue fails as well.
    EXPECT_EQ(std::vector<std::string>{"Spin"}, cues);
}

// The first follow copies the position and keeps the hold; the second one sees a release bit,
// drops the holder and picks the velocity by that bit.
TEST_F(PlayerReact, TheHolderReleasesAsItsBitsSay) {
    GM_PLY_WORK* p = create();
    struct Case {
        uint32_t bits;
        FX32 vx, vy;
    } const cases[] = {
        {GM_ENE_RELEASE_PLAIN, 111, 222},          // the speed stays
        {GM_ENE_RELEASE_HOLDER_SPEED, 300, -400},  // the holder's velocity
        {GM_ENE_RELEASE_HOLDER_GROUND_SPEED, 777, 222},
        {GM_ENE_RELEASE_OWN_MOVE, 50, 60},  // its own movement of the last frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // A fresh holder for each row, since the release bit stays set on the old one.
        GM_ENE_COM_WORK* h = holder(300, 300);
        gmPlyAttachToHolder(&p->obj, &h->obj, 0);
        p->plyFlags |= GM_PLY_FLAG_FOLLOW_POS;
        gmPlyFollowHolder(p);
        EXPECT_EQ(h->obj.pos.x, p->obj.pos.x);
        // The holder's velocity, its ground speed, the player's velocity and the player's last
        // movement all differ, so the result shows which source was used. With the ground speed
        // bit only x changes: 777, and y keeps 222.
        h->obj.vel = GM_OBJ_VEC{300, -400, 0};
        h->obj.groundSpeed = 777;
        p->obj.vel = GM_OBJ_VEC{111, 222, 0};
        p->obj.frameMove = GM_OBJ_VEC{50, 60, 0};
        h->eneFlag |= c.bits;
        gmPlyFollowHolder(p);
        EXPECT_EQ(nullptr, p->holder);
        EXPECT_EQ(c.vx, p->obj.vel.x);
        EXPECT_EQ(c.vy, p->obj.vel.y);
    }
    // Hanging below a holder (pulley): 40 pixels below the handle.
    GM_ENE_COM_WORK* handle = holder(400, 200);
    // The grab is followed by one run of the state's routine before the position is read: a handle
    // at y 200 puts the player at y 240.
    gmPlyGrabPulley(&handle->obj, &p->obj);
    EXPECT_EQ(GM_PLY_ST_PULLEY, p->stateId);
    p->stateProc(p);
    EXPECT_EQ(handle->obj.pos.x, p->obj.pos.x);
    EXPECT_EQ(handle->obj.pos.y + 40 * kPixel, p->obj.pos.y);
}

TEST_F(PlayerReact, HoldsIgnoreTheirOwnHolderAndEndWhenItGoes) {
    GM_PLY_WORK* p = create();
    GM_ENE_COM_WORK* rope = holder(250, 300);
    gmPlyGrabRope(&p->obj, &rope->obj);
    EXPECT_EQ(GM_PLY_ST_ROPE, p->stateId);
    // -7 is a marker that no state uses; a state change would overwrite it with the state being
    // left.
    p->prevStateId = -7;  // a second grab would change the state again
    gmPlyGrabRope(&p->obj, &rope->obj);
    EXPECT_EQ(-7, p->prevStateId);

    // Any object but a map object is refused.
    GM_OBJ_WORK* plain = objCreate(2, 0x1500, 0, sizeof(GM_OBJ_WORK));
    ASSERT_NE(plain, nullptr);
    gmPlyGrabRope(&p->obj, plain);
    EXPECT_EQ(&rope->obj, p->holder);

    // A stopper that dies: the pull lets the player drop.
    GM_ENE_COM_WORK* stopper = holder(260, 300);
    gmPlyCatchByStopper(&p->obj, &stopper->obj);
    EXPECT_EQ(&stopper->obj, p->holder);
    // Marks the stopper dead without touching the player; one whole frame must then clear the
    // player's pointer so it does not keep following a dead object.
    stopper->obj.objFlags |= GM_OBJ_DEAD;
    frame();
    EXPECT_EQ(nullptr, p->holder);
}

// The brake takes 2048, half a pixel, per step: 24576 falls to 10240 after seven steps and to 8192
// after eight. The ninth step shows that it holds there, and the negative start shows that the
// direction survives.
TEST_F(PlayerReact, ABrakingForcedRollSlowsToTwoPixelsInEightFrames) {
    GM_PLY_WORK* p = create();
    for (FX32 start : {6 * kPixel, -6 * kPixel}) {
        SCOPED_TRACE(start);
        p->obj.groundSpeed = start;
        gmPlyForceRollBrake(&p->obj);
        EXPECT_EQ(GM_PLY_ST_FORCE_ROLL_BRAKE, p->stateId);
        std::vector<FX32> speeds;
        for (int i = 0; i < 9; ++i) {
            // Renewed before each step, because losing the ground would switch the roll to its air
            // state and end the braking.
            ground(p);
            p->stateProc(p);
            speeds.push_back(std::abs(p->obj.groundSpeed));
        }
        EXPECT_EQ(2 * kPixel + 2048, speeds[6]);
        EXPECT_EQ(2 * kPixel, speeds[7]);
        EXPECT_EQ(2 * kPixel, speeds[8]);
        EXPECT_EQ(start < 0, p->obj.groundSpeed < 0);
    }
    // A stopped forced roll starts again at 2 pixels with its cue.
    gmPlyForceRoll(&p->obj);
    p->obj.groundSpeed = 0;
    // Leaves only what the next step records, apart from any cue of entering the roll.
    cues.clear();
    ground(p);
    p->stateProc(p);
    EXPECT_EQ(2 * kPixel, std::abs(p->obj.groundSpeed));
    EXPECT_EQ(std::vector<std::string>{"Spin"}, cues);
    // Ground lost: the air state; landing again: the roll it came from.
    air(p);
    p->stateProc(p);
    EXPECT_EQ(GM_PLY_ST_FORCE_ROLL_AIR, p->stateId);
    ground(p);
    p->stateProc(p);
    EXPECT_EQ(GM_PLY_ST_FORCE_ROLL, p->stateId);
}

TEST_F(PlayerReact, BouncesSpringsAndTheCatapultRoll) {
    GM_PLY_WORK* p = create();
    gmPlyChangeMotion(&p->obj, 27);
    // The final 10 is a time in frames; the timer holds it in fixed point, 4096 per frame.
    gmPlyBounceOff(&p->obj, 4096, -8192, 5, 0, 10);
    EXPECT_EQ(GM_PLY_ST_BOUNCE, p->stateId);
    EXPECT_EQ(39, p->motionId);
    EXPECT_EQ(10 * kFrame, p->noDragTimer);

    // The cart spring without a tilt keeps the cart's tilt.
    gmPlyEnterCart(&p->obj, nullptr, -10, -20, 10, 16);
    // An arbitrary mark that must come through the launch unchanged.
    p->cartTilt = 0x123;
    cues.clear();
    gmPlySpringLaunch(&p->obj, 0, -10 * kPixel, 1, 0, -1, 0);
    EXPECT_EQ(0x123, p->cartTilt);
    EXPECT_EQ(std::vector<std::string>{"Lorry5"}, cues);
    EXPECT_EQ(40, p->motionId);
    // The player must be out of the cart before the catapult part, which tests the roll on foot.
    gmPlyLeaveCart(&p->obj);

    // A catapult roll leaves along the body angle at the ground speed.
    ground(p);
    p->obj.vel = GM_OBJ_VEC{0, 0, 0};
    // 0xE000 is an eighth of a turn below the full circle, so cosine and sine have equal size and
    // the shot goes right and up; negative y is up.
    p->obj.angle.z = 0xE000;
    p->obj.groundSpeed = 1509;
    gmPlyCatapultShot(&p->obj, 1, 0);
    EXPECT_EQ(GM_PLY_ST_CATAPULT_ROLL, p->stateId);
    // The ground is taken away after the shot, so this step is the one that turns ground speed
    // into velocity.
    p->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    p->stateProc(p);
    const FX32 along = gsFxMul(1509, gsFxCos(0xE000));
    EXPECT_EQ(along, p->obj.vel.x);
    EXPECT_EQ(-along, p->obj.vel.y);
    // The checks above use the game's own cosine and are exact. This one ties them to real
    // numbers: 1509 x 0.7071 is about 1067, with 1 allowed for rounding.
    EXPECT_NEAR(1067, along, 1);
}

TEST_F(PlayerReact, TheCorkscrewTurn) {
    GM_PLY_WORK* p = create();
    GM_ENE_COM_WORK* gate = holder(180, 380);
    const FX32 gateX = 180 * kPixel;
    gmPlyStartCorkscrew(gateX, &p->obj, &gate->obj, 380 * kPixel, 0);  // 20 px past the gate
    EXPECT_EQ(GM_PLY_ST_CORKSCREW, p->stateId);
    EXPECT_EQ(20 * kPixel, p->obj.work1);
    EXPECT_EQ(16, p->stateValue);
    EXPECT_TRUE(gmPlyIsOnCorkscrew(&p->obj));

    // Progress along the turn is kept in work1; zero puts the player back at the gate, so the
    // steps below cover one full turn.
    p->obj.work1 = 0;
    const FX32 base = p->scriptTargetY;
    const int32_t lift = p->obj.probeBox[3] - 38;
    // Y grows downward, so the smallest y, called lowest here, is the highest point on the screen.
    // The turn may rise from the base by two pixels per unit of lift and must not dip below it.
    FX32 lowest = base, highest = base;
    const int steps = 80;  // 80 x 19129 is one turn exactly
    p->obj.groundSpeed = 1530320 / steps;
    for (int i = 0; i < steps; ++i) {
        gmPlyCorkscrewStep(&p->obj);
        lowest = std::min(lowest, p->obj.pos.y);
        highest = std::max(highest, p->obj.pos.y);
    }
    EXPECT_EQ(gateX + 288 * kPixel, p->obj.pos.x);
    EXPECT_GE(lowest, base + lift * 8192);
    EXPECT_LE(highest, base);
    // The other way round.
    p->obj.work0 = 1;
    p->obj.work1 = 0;
    // A whole turn in a single step. X follows from the gate and the progress, not from the
    // previous position, so the player lands 288 pixels left of the gate although the last loop
    // ended on its right.
    p->obj.groundSpeed = 1530320;
    gmPlyCorkscrewStep(&p->obj);
    EXPECT_EQ(gateX - 288 * kPixel, p->obj.pos.x);
}

// First the stalled ride without rings, then the run step by itself, whose share of the
// acceleration grows with the current speed.
TEST_F(PlayerReact, TheGearRideAndItsSpeedBands) {
    GM_PLY_WORK* p = create();
    GM_ENE_COM_WORK* gear = holder(200, 400);
    gmPlyRideGear(&p->obj, &gear->obj, 1);
    EXPECT_EQ(GM_PLY_ST_GEAR_RIDE, p->stateId);
    EXPECT_EQ(-48, p->camTargetY);
    // Without rings, the gear at rest and held: the tired motion.
    p->rings = 0;
    gear->obj.userFlags = 0x2;
    gear->obj.work0 = 0;
    gear->obj.work1 = 0;
    p->keyHeld = GM_PLY_KEY_RIGHT;
    p->stateProc(p);
    EXPECT_EQ(33, p->motionId);
    // The motion's half speed can be checked only if a model is attached.
    if (p->obj.model != nullptr) {
        EXPECT_FLOAT_EQ(0.5f, p->obj.model->curSpeed);
    }

    // The run step's acceleration by band (no drag: the band's value alone).
    p->keyHeld = GM_PLY_KEY_RIGHT;
    p->analogX[1] = 32767;
    // Long enough to outlast the cases, so drag takes nothing from the measured gain.
    p->noDragTimer = 100 * kFrame;
    struct Case {
        FX32 gs;
        int32_t slow;
        int32_t gain;
    } const cases[] = {
        {1000, 0, 1000 / 8}, {2000, 0, 1000 / 4}, {3000, 0, 1000 / 2},     {3500, 0, 750},
        {5000, 0, 1000},     {3000, 1, 1000 / 2}, {3500, 1, 1000 * 3 / 4}, {5000, 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gs);
        // With 1000 the gains read as fractions: an eighth at speed 1000, a quarter at 2000, half
        // at 3000, three quarters at 3500 and all of it at 5000. For the three speeds tried both
        // ways, the second argument makes no difference.
        p->accel = 1000;
        p->decel = 800;
        p->obj.groundSpeed = c.gs;
        // Sets the limit to the full top speed, so that a lower one left by the ride cannot cut
        // the gain.
        p->speedLimit = p->topSpeed;
        gmPlyGearRunStep(&p->obj, c.slow);
        EXPECT_EQ(c.gs + c.gain, p->obj.groundSpeed);
    }
}

TEST_F(PlayerReact, ARockRiderOffTheRocksSpeedFallsOff) {
    GM_PLY_WORK* p = create();
    GM_ENE_COM_WORK* rock = holder(200, 420);  // below the rider's centre
    rock->obj.groundSpeed = 4 * kPixel;
    p->obj.groundSpeed = 0;
    gmPlyRideRollingRock(&rock->obj, &p->obj);
    EXPECT_EQ(GM_PLY_ST_ROCK_RIDE, p->stateId);
    EXPECT_EQ(56 * kPixel, rock->hang.length);
    // Set again after mounting, so the step is sure to see the 4 pixel difference. The rider then
    // falls with an x speed equal to the rock's and 3 pixels a frame downward.
    p->obj.groundSpeed = 0;  // 4 pixels behind the rock
    p->stateProc(p);
    EXPECT_EQ(GM_PLY_ST_FALL, p->stateId);
    EXPECT_EQ(4 * kPixel, p->obj.vel.x);
    EXPECT_EQ(3 * kPixel, p->obj.vel.y);
}

// The 1 passed in is kept in userFlags and selects motion 83; after that the flight moves on to
// motion 84 and stays there.
TEST_F(PlayerReact, TheEndingFlyOffEndsOnce) {
    GM_PLY_WORK* p = create();
    gmPlySetEndingFly(&p->obj, 1);
    EXPECT_EQ(GM_PLY_ST_ENDING_FLY, p->stateId);
    EXPECT_EQ(1u, p->obj.userFlags);
    p->obj.vel.y = -100;
    p->stateProc(p);
    EXPECT_EQ(83, p->motionId);  // the alternative pose
    // Sets the end of the motion by hand, since calling the routine directly does not play the
    // animation; the next step reacts with the last pose.
    p->obj.dispFlags |= GM_DISP_MOTION_END;
    p->stateProc(p);
    EXPECT_EQ(84, p->motionId);
    EXPECT_TRUE(p->obj.moveFlags & GM_MOVE_NO_POST);
    // Taken after the change to the last pose, so one more step must leave the scale exactly as it
    // is.
    const FX32 scale = p->obj.scale.x;
    p->stateProc(p);
    EXPECT_EQ(84, p->motionId);
    EXPECT_EQ(scale, p->obj.scale.x);  // the growth stops with the last pose
}

}  // namespace
