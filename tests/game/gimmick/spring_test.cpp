// Springs: the geometry of the twelve types, the strength, lock, switch and
// tilt parameters, hiding, waiting for a switch and the launch on contact.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Builds springs from map records at (100, 200) px and compares them with values worked out by
// hand. Geometry is read straight after creation and launch vectors are asked for directly, while
// the contact, switch and hiding tests put a player on the same point and run frames. A launch is
// read back from the logged reaction call and its arguments, so the player and the switch have to
// be set before the frames that should notice them.
class Spring : public GimmickHarness {
protected:
    GM_GMK_SPRING_WORK* make(GM_MAP_EVENT_REC* r) {
        return reinterpret_cast<GM_GMK_SPRING_WORK*>(
            gmGmkSpringCreate(r, 100 * kPixel, 200 * kPixel, 0));
    }
};

TEST_F(Spring, EveryTypesBoxAngleModelMotionsAndLaunch) {
    struct Row {
        uint16_t type;
        int16_t x0, y0, x1, y1;
        uint16_t angle;
        uint32_t model;
        int32_t idle, bounce;
        int32_t vx, vy;  // strength step 0
        FX32 z;
    };
    // Speeds are in 1/4096 px a frame: v is 7.5 px, and d is about v divided by the square root of
    // 2, so a diagonal launch is as fast overall as a straight one.
    constexpr int32_t v = 30720;
    constexpr int32_t d = 21720;
    // Types 70 to 77 go clockwise from straight up in steps of 0x2000, an eighth of a turn, with y
    // growing downwards. 78, 79, 100 and 101 repeat the angles and launches of 71 and 77, but with
    // smaller boxes and the model of the straight springs.
    const Row rows[] = {
        {70, -8, -18, 8, 0, 0x0000, 0, 0, 1, 0, -v, -32},
        {71, 0, -20, 20, 0, 0x2000, 1, 2, 3, d, -d, -32},
        {72, 0, -8, 18, 8, 0x4000, 0, 0, 1, v, 0, -32},
        {73, 0, 0, 20, 20, 0x6000, 2, 2, 3, d, d, -32},
        {74, -8, 0, 8, 18, 0x8000, 0, 0, 1, 0, v, -32},
        {75, -20, 0, 0, 20, 0xA000, 1, 2, 3, -d, d, -32},
        {76, -18, -8, 0, 8, 0xC000, 0, 0, 1, -v, 0, -32},
        {77, -20, -20, 0, 0, 0xE000, 2, 2, 3, -d, -d, -32},
        {78, -4, -14, 14, 4, 0x2000, 0, 0, 1, d, -d, -160},
        {79, -14, -14, 4, 4, 0xE000, 0, 0, 1, -d, -d, -160},
        {100, -4, -14, 14, 4, 0x2000, 0, 0, 1, d, -d, -32},
        {101, -14, -14, 4, 4, 0xE000, 0, 0, 1, -d, -d, -32},
    };
    for (const Row& row : rows) {
        GM_GMK_SPRING_WORK* w = make(record(row.type));
        ASSERT_NE(w, nullptr) << row.type;
        const GM_OBJ_WORK& o = w->gmk.com.obj;
        const GM_HIT_RECT& box = w->gmk.com.rectDef;
        EXPECT_EQ(box.x0, row.x0) << row.type;
        EXPECT_EQ(box.y0, row.y0) << row.type;
        EXPECT_EQ(box.x1, row.x1) << row.type;
        EXPECT_EQ(box.y1, row.y1) << row.type;
        EXPECT_EQ(box.z0, -16) << row.type;
        EXPECT_EQ(box.z1, 16) << row.type;
        EXPECT_EQ(box.flags & (GM_RECT_ACTIVE | GM_RECT_CONTACT), GM_RECT_ACTIVE | GM_RECT_CONTACT)
            << row.type;
        EXPECT_EQ(box.immuneBits, 0xFFFE) << row.type;
        // The touch rectangle gets the same left edge but stays inactive, so contact has to come
        // through rectDef.
        EXPECT_FALSE(w->gmk.com.rectTouch.flags & GM_RECT_ACTIVE) << row.type;
        EXPECT_EQ(w->gmk.com.rectTouch.x0, row.x0) << row.type;
        EXPECT_EQ(o.angle.z, row.angle) << row.type;
        EXPECT_EQ(o.model, &w->gmk.model) << row.type;
        // The row counts models from 0 and the layer key from 1.
        EXPECT_EQ(w->gmk.model.layerKey, row.model + 1) << row.type;
        EXPECT_EQ(o.work1, row.idle) << row.type;
        EXPECT_EQ(o.work0, row.bounce) << row.type;
        EXPECT_EQ(o.pos.z, row.z * kPixel) << row.type;
        EXPECT_EQ(o.moveFlags & 0x2100u, 0x2100u) << row.type;
        EXPECT_TRUE(o.dispFlags & GM_DISP_NO_FACING) << row.type;
        int32_t x = 0, y = 0;
        gmGmkSpringLaunchVector(row.type, 0, &x, &y);
        EXPECT_EQ(x, row.vx) << row.type;
        EXPECT_EQ(y, row.vy) << row.type;
    }
}

TEST_F(Spring, StrengthStepsAndTilt) {
    struct Case {
        uint16_t type;
        uint8_t step;
        int32_t x, y;
    };
    // A straight spring gains 6144 a step and a diagonal one 4344: 30720 + 5 * 6144 = 61440 and
    // 30720 + 7 * 6144 = 73728. The sideways type 72 stops at step 5, the upward type 70 at step
    // 7.
    const Case cases[] = {
        {72, 9, 61440, 0},       // capped at step 5: 15 px a frame
        {70, 9, 0, -73728},      // capped at step 7: 18 px a frame
        {71, 0, 21720, -21720},  // diagonal step 0
        {70, 0xFF, 0, -30720},   // negative counts as step 0
        {76, 5, -61440, 0},     {73, 7, 7 * 4344 + 21720, 7 * 4344 + 21720},
    };
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        gmGmkSpringLaunchVector(c.type, c.step, &x, &y);
        EXPECT_EQ(x, c.x) << c.type << " step " << int(c.step);
        EXPECT_EQ(y, c.y) << c.type << " step " << int(c.step);
    }
    // Tilts 1 to 4 map to (n - 1) * 0x4000, so 3 gives 0x8000. Values outside that range give -1,
    // because 0 is already a real angle.
    EXPECT_EQ(gmGmkSpringCartTilt(3), 0x8000);
    EXPECT_EQ(gmGmkSpringCartTilt(1), 0);
    EXPECT_EQ(gmGmkSpringCartTilt(4), 0xC000);
    EXPECT_EQ(gmGmkSpringCartTilt(0), -1);
    EXPECT_EQ(gmGmkSpringCartTilt(5), -1);
    // The types jump from 79 to 100, and a number in the gap has no row.
    EXPECT_EQ(gmGmkSpringRowOf(80), -1);
}

TEST_F(Spring, TheLaunchOnContactHandsOverTheRecordsParameters) {
    GM_PLY_WORK* player = makeTestPlayer(100, 200);
    // Right spring, strength 9, lock 20 (and a negative lock), tilt 3, stop and cart flags.
    ASSERT_NE(make(record(72, 0x8 | 0x20, 9, 20, 0, 3)), nullptr);
    frames(2);
    const GM_PLY_REACT_CALL* c = lastReaction();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "gmPlySpringLaunch");
    EXPECT_EQ(c->player, &player->obj);
    // Strength 9 is capped to step 5, hence 61440. The lock is handed over in fixed point, and
    // tilt 3 arrives as its angle 0x8000.
    const int32_t expected[6] = {61440, 0, 1, 20 * 4096, 0x8000, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c->args[i], expected[i]) << i;
    // Horizontal springs push the player 2 px down first.
    EXPECT_EQ(player->obj.pos.y, 202 * kPixel);
    // The effect sits at the centre of the type 72 box: (0 + 18) / 2 = 9 across and (-8 + 8) / 2 =
    // 0 down.
    EXPECT_TRUE(called("contact effect 9,0,16"));
}

TEST_F(Spring, NoPushDownNegativeLockAndNoTilt) {
    GM_PLY_WORK* player = makeTestPlayer(100, 200);
    // The lock byte 0xF0 is -16 when read as signed and must come out as 0, not as 240 frames.
    // Tilt 0 must come out as -1.
    ASSERT_NE(make(record(76, 0x2, 2, 0xF0, 0, 0)), nullptr);
    frames(2);
    const GM_PLY_REACT_CALL* c = lastReaction();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->args[0], -(2 * 6144 + 30720));
    EXPECT_EQ(c->args[2], 0);
    EXPECT_EQ(c->args[3], 0);
    EXPECT_EQ(c->args[4], -1);
    EXPECT_EQ(c->args[5], 0);
    EXPECT_EQ(player->obj.pos.y, 200 * kPixel);
}

TEST_F(Spring, ASwitchSpringWaitsForItsSwitchAndTheRecordKeepsTheNumber) {
    // Switch number 70 is not accepted: creation writes 0 back into the record, and entry 0 of the
    // switch table is what wakes the spring below.
    GM_MAP_EVENT_REC* r = record(70, 0x10, 0, 0, 70);
    GM_GMK_SPRING_WORK* w = make(r);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    EXPECT_EQ(r->param[2], 0);
    EXPECT_TRUE(o.dispFlags & GM_DISP_HIDDEN);
    EXPECT_TRUE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    makeTestPlayer(100, 200);
    frames(3);
    // The player has stood on the spring for three frames, so only the disabled hit rectangles
    // hold the launch back.
    EXPECT_EQ(gmPlyReactLog.count, 0);
    gmGmkSwitchTable[0].on = 1;
    frame();
    EXPECT_FALSE(o.dispFlags & GM_DISP_HIDDEN);
    EXPECT_FALSE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    // The burst at the centre of the third box (0, -9), 16 px deep.
    EXPECT_TRUE(called("contact effect 0,-9,16"));
    frames(2);
    EXPECT_EQ(reactions("gmPlySpringLaunch"), 1);
    // The switch goes off again: the watch makes it wait.
    gmGmkSwitchTable[0].on = 0;
    // The test sets the end of the motion by hand, because the spring goes back to waiting only
    // after its bounce.
    o.dispFlags |= GM_DISP_MOTION_END;  // the bounce has played
    frames(2);
    EXPECT_TRUE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
}

TEST_F(Spring, AHiddenSpringShowsOnlyWhileBouncing) {
    // Flag 0x1 hides the spring until it bounces, while 0x4 keeps it hidden throughout.
    GM_GMK_SPRING_WORK* hidden = make(record(70, 0x1));
    GM_GMK_SPRING_WORK* never = make(record(74, 0x4));
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(never, nullptr);
    GM_OBJ_WORK& o = hidden->gmk.com.obj;
    EXPECT_TRUE(o.dispFlags & GM_DISP_HIDDEN);
    makeTestPlayer(100, 200);
    frames(2);
    EXPECT_FALSE(o.dispFlags & GM_DISP_HIDDEN);
    EXPECT_TRUE(never->gmk.com.obj.dispFlags & GM_DISP_HIDDEN);
    // The player is moved 300 px away so that no new contact restarts the bounce in the frame that
    // ends it.
    gmMainWork.player->pos.x = 400 * kPixel;
    o.dispFlags |= GM_DISP_MOTION_END;  // the bounce motion has ended
    frame();
    EXPECT_TRUE(o.dispFlags & GM_DISP_HIDDEN);
    // A spring at rest has no state procedure; contact alone starts it again.
    EXPECT_EQ(o.stateProc, nullptr);
}

}  // namespace
