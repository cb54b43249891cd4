// The rolling rock: the bounce at rest, the push side, the wobble, rolling
// away and free rolling, riding with its rumble, the stop at a wall.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Checks a rolling rock from rest through push, wobble and roll to the stop at a wall. Touches at
// rest run through whole frames, with a script pinning the player so that hit boxes decide the
// outcome. The rolling tests start the roll by a direct call and then call the rock's current
// state routine by hand, which makes each call one step of speed or rumble. That routine changes
// as the rock goes from one phase to the next, so the order of the calls matters.
class Rock : public GimmickHarness {
protected:
    GM_GMK_ROCK_WORK* make(uint16_t flags = 0) {
        return reinterpret_cast<GM_GMK_ROCK_WORK*>(
            gmGmkRockCreate(record(96, flags), 300 * kPixel, 200 * kPixel, 0));
    }
    // The player held at (x, y) pixels each frame.
    void hold(GM_PLY_WORK* p, int32_t x, int32_t y, bool onGround, uint32_t state) {
        // Position, state and ground flag are written again at each run, so neither movement nor a
        // reaction can carry the player out of the case under test. The values are captured by
        // copy and outlive the call.
        script([p, x, y, onGround, state](int) {
            p->obj.pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
            p->stateId = state;
            if (onGround)
                p->obj.moveFlags |= GM_MOVE_ON_GROUND;
            else
                p->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
        });
    }
};

TEST_F(Rock, TouchesAtRest) {
    struct Case {
        const char* what;
        uint16_t flags;
        int32_t x, y;
        bool onGround;
        uint32_t state;
        const char* reaction;  // or null
        // Expected horizontal speed of the bounce; 0 means that it is not checked.
        int32_t h;
    };
    // The bounce speed is 56 px less the horizontal distance, divided by 30, and points to the
    // player's side: 30 px to the left gives -(26 * 4096) / 30 = -3549. Dead centre counts as
    // right, with 7645. The corner case lies 40 px across and 40 px up, about 56.6 px away, and so
    // just misses.
    const Case cases[] = {
        {"falling onto the centre", 0, 300, 200, false, GM_PLY_ST_FALL, "gmPlyBounceOff",
         0x38000 / 30},
        {"jumping into its left side", 0, 270, 200, false, GM_PLY_ST_JUMP, "gmPlyBounceOff",
         -(0x38000 - 30 * 4096) / 30},
        {"an air dash at its right", 0, 320, 180, false, GM_PLY_ST_AIR_DASH, "gmPlyBounceOff",
         (0x38000 - 20 * 4096) / 30},
        {"a corner beyond 56 px", 0, 340, 160, false, GM_PLY_ST_JUMP, nullptr, 0},
        {"in the air in another state", 0, 300, 200, false, GM_PLY_ST_HURT, nullptr, 0},
        {"walking in from the left", 0, 260, 200, true, GM_PLY_ST_WALK, "gmPlyPushRock", 0},
        {"walking in from the wrong side", 0, 340, 200, true, GM_PLY_ST_WALK, nullptr, 0},
        {"pushed left from its right", 1, 340, 200, true, GM_PLY_ST_WALK, "gmPlyPushRock", 0},
        {"and not from its left", 1, 260, 200, true, GM_PLY_ST_WALK, nullptr, 0},
    };
    for (const Case& c : cases) {
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        // Without this the script of the previous case would go on writing to a player already
        // marked dead.
        scripts_.clear();
        GM_GMK_ROCK_WORK* w = make(c.flags);
        ASSERT_NE(w, nullptr);
        GM_PLY_WORK* p = makeTestPlayer(c.x, c.y);
        hold(p, c.x, c.y, c.onGround, c.state);
        frames(2);
        if (c.reaction == nullptr) {
            EXPECT_EQ(gmPlyReactLog.count, 0) << c.what;
        } else {
            // The touch may be logged in more than one frame, so the count is left open and the
            // first call is the one examined.
            ASSERT_GT(gmPlyReactLog.count, 0) << c.what;
            EXPECT_STREQ(gmPlyReactLog.calls[0].name, c.reaction) << c.what;
            if (c.h != 0) {
                EXPECT_EQ(gmPlyReactLog.calls[0].args[0], c.h) << c.what;
                EXPECT_EQ(gmPlyReactLog.calls[0].args[2], 60) << c.what;
            }
        }
        // Rock and player are marked dead and given two frames to go, so that the next case meets
        // one rock and one player.
        w->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(Rock, APushWobblesAndRollsAway) {
    // 50 px left of the rock, which makes right the direction away from the player.
    GM_PLY_WORK* p = makeTestPlayer(250, 200);
    GM_GMK_ROCK_WORK* w = make();
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    gmGmkRockPush(&o);
    EXPECT_TRUE(called("zone effect 29 zone 0"));
    EXPECT_NE(w->dust, nullptr);
    EXPECT_FALSE(o.moveFlags & GM_MOVE_NO_POST);
    // The wobble swings between about -3 and 3 px; the rock stays.
    FX32 most = 0;
    for (int i = 0; i < 30; ++i) {
        frame();
        most = std::max(most, std::abs(w->wobble));
        EXPECT_EQ(o.pos.x, 300 * kPixel);
    }
    // Half a pixel as the lower bound shows that the wobble really started; the upper bound leaves
    // a pixel above the expected swing.
    EXPECT_GT(most, 2048);
    EXPECT_LE(most, 4 * 4096);
    gmGmkRockStartRoll(&o);
    EXPECT_TRUE(called("own cue BigRock3"));
    EXPECT_EQ(o.moveFlags & (GM_MOVE_GROUND_MOTION | GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN),
              GM_MOVE_GROUND_MOTION | GM_MOVE_GRAVITY);
    // Away from the player (right): +96 a frame up to 2048, then +224, and
    // beyond 0x3000 it rolls free.
    std::vector<FX32> speeds;
    // Calling the routine directly leaves out the rest of a frame, so nothing but its own
    // acceleration changes the ground speed.
    o.stateProc(&o);
    speeds.push_back(o.groundSpeed);
    // 22 small steps reach 2112 and 46 large ones 12416, the first value above 0x3000 (12288);
    // these 68 calls stay below the limit of 100.
    while (o.groundSpeed <= 0x3000 && speeds.size() < 100) {
        o.stateProc(&o);
        speeds.push_back(o.groundSpeed);
    }
    EXPECT_EQ(speeds[0], 96);
    // After 21 steps the speed is 2016, not yet beyond 2048, so the 22nd step is still a small
    // one.
    EXPECT_EQ(speeds[21], 22 * 96);        // 2112: the last small step
    EXPECT_EQ(speeds[22], 22 * 96 + 224);  // beyond 2048
    EXPECT_GT(o.groundSpeed, 0x3000);
    // No further call is made after the loop, so the free-rolling values from here on must be set
    // in the very call that crosses 0x3000.
    EXPECT_EQ(o.speedLimit, 61440);
    EXPECT_EQ(o.slopeFactor, 192);
    EXPECT_TRUE(o.moveFlags & GM_MOVE_SLOPE_ACCEL);
    EXPECT_TRUE(w->gmk.com.rectTouch.flags & GM_RECT_CONTACT);
    EXPECT_EQ(w->gmk.com.rectTouch.y0, -48);
    (void)p;
}

TEST_F(Rock, RidingRumblesEveryThirtyFramesAndAWallStopsIt) {
    GM_PLY_WORK* p = makeTestPlayer(250, 100);
    GM_GMK_ROCK_WORK* w = make();
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    gmGmkRockStartRoll(&o);
    // Already above 0x3000, so a single call is enough to pass into free rolling.
    o.groundSpeed = 0x4000;
    o.stateProc(&o);  // free rolling
    GM_HIT_RECT* ride = &w->gmk.com.rectTouch;
    ASSERT_NE(ride->onDefend, nullptr);
    // Calls the box's handler as a hit would, without needing the player to overlap the rock.
    ride->onDefend(ride, &p->rects[0]);
    EXPECT_EQ(reactions("gmPlyRideRollingRock"), 1);
    EXPECT_EQ(o.pos.z, 64 * kPixel);  // +32 free, +32 riding
    p->stateId = GM_PLY_ST_ROCK_RIDE;
    int pulses = 0;
    for (int i = 0; i < 61; ++i) {
        // Cleared before each call, so a pulse is counted in the frame that starts it and not
        // again from a leftover value.
        gmkCalls.pad = GM_PAD_VIB_WORK{};
        o.moveFlags &= ~GM_MOVE_CONTACTS;
        o.stateProc(&o);
        if (gmkCalls.pad.duration == 10.0f)
            ++pulses;
    }
    // The 61 calls matter: with 60 the pulse of frame 60 would be missed and the count would be 2.
    EXPECT_EQ(pulses, 3);  // frames 0, 30 and 60
    // Leaving the riding state is what ends the ride; the next call takes back both depth offsets
    // and stops the rumble.
    p->stateId = GM_PLY_ST_JUMP;
    o.stateProc(&o);
    EXPECT_EQ(w->rumble, 0);
    EXPECT_EQ(o.pos.z, 0);
    EXPECT_EQ(gmkCalls.pad.duration, -1.0f);
    // Sets the wall contact by hand in place of terrain. The call that sees it clears the state
    // routine, so it must not be called again afterwards.
    o.moveFlags |= GM_MOVE_WALL_FRONT;
    o.stateProc(&o);
    EXPECT_EQ(o.stateProc, nullptr);
    EXPECT_EQ(o.groundSpeed, 0);
    EXPECT_TRUE(o.moveFlags & GM_MOVE_NO_TERRAIN);
    EXPECT_EQ(w->gmk.com.rectTouch.onDefend, nullptr);
}

// The result grows as speed / 6 up to 1, so 3 gives 0.5; the sign is dropped and larger speeds
// stay at 1.
TEST(RockSpeedCue, SaturatesForAnyMotion) {
    EXPECT_EQ(gmGmkRockSpeedControl(0), 0.0f);
    EXPECT_NEAR(gmGmkRockSpeedControl(3), 0.5f, 0.001f);
    EXPECT_EQ(gmGmkRockSpeedControl(6), 1.0f);
    EXPECT_EQ(gmGmkRockSpeedControl(-0x4000), 1.0f);
}

}  // namespace
