// The mine cart and its rail: the rider-motion mapping, the cue's "Speed"
// and distance volume, sparks by speed, running alone, the markers with the
// player's two-frame rule and the lock, gravity turns, rail switches, the
// buffer stop's push-back and release, and the two crashes.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Tests write the player's fields by hand, run frames and read back the cart, marker or rail end.
// Speeds are fixed-point with 4096 to the pixel, so 0x1000 is 1 px a frame.
class Truck : public GimmickHarness {
protected:
    GM_GMK_TRUCK_WORK* makeCart(int32_t x, int32_t y) {
        return reinterpret_cast<GM_GMK_TRUCK_WORK*>(
            gmGmkTruckCreate(record(222), x * kPixel, y * kPixel, 0));
    }
    // The player's own marker bookkeeping at the end of its frame.
    static void playerMarkerUpdate(GM_PLY_WORK* p) {
        // The two-frame rule: when no marker acted in this frame, the pending one becomes current,
        // or 0 if nothing was touched, and a marker acts only once it is current. While one acts,
        // railMarker is set and the current one stays.
        if (p->railMarker == 0)
            p->railMarkerCurrent = p->railMarkerPending;
        p->railMarker = 0;
        p->railMarkerPending = 0;
    }
    void markerFrames(GM_PLY_WORK* p, int n) {
        for (int i = 0; i < n; ++i) {
            // The bookkeeping has to follow the frame, since it reads what the markers wrote
            // during it. It also clears railMarker, so a test that checks that field runs its last
            // frame() alone.
            frame();
            playerMarkerUpdate(p);
        }
    }
    // A cart boarded by the player and riding (the boarding motion ended).
    GM_GMK_TRUCK_WORK* riddenCart(GM_PLY_WORK* player) {
        GM_GMK_TRUCK_WORK* w = makeCart(100, 200);
        player->obj.pos = GM_OBJ_VEC{100 * kPixel, 180 * kPixel, 0};
        frames(2);
        player->plyFlags |= GM_PLY_FLAG_IN_CART;
        // Both ground bits are needed: on the ground now but not in the frame before reads as a
        // landing, which can ask for another cart motion.
        player->obj.moveFlags |= GM_MOVE_ON_GROUND | GM_MOVE_WAS_ON_GROUND;
        player->motionId = 78;
        frame();
        w->gmk.com.obj.dispFlags |= GM_DISP_MOTION_END;
        frame();
        player->motionId = 20;
        return w;
    }
};

// Rider motion 20 shows a whole jump: in the air cart motion 0 gives 1, landing turns 1 into 2,
// and once 2 has ended the cart goes to 0 if moving and to 3 if not. On the ground with cart
// motion 0 the answer is -1, no new motion.
TEST_F(Truck, RiderMotionMapping) {
    struct Row {
        int32_t rider;
        bool ground, wasGround, moving;
        int32_t cart;
        // Whether the cart's current motion has run out. Rider 12 turns cart motion 0 into 3 but
        // gets -1 while motion 2 is still running.
        bool ended;
        int32_t expected;
    };
    const Row rows[] = {
        {0, true, true, false, 0, false, 3},    {7, false, false, false, 0, false, 3},
        {70, true, true, true, 0, false, 3},    {77, true, true, true, 0, false, 3},
        {72, false, false, false, 3, false, 0}, {73, true, true, true, 3, false, 0},
        {20, false, false, true, 0, false, 1},  {20, true, false, true, 1, false, 2},
        {20, true, true, true, 2, true, 0},     {20, true, true, false, 2, true, 3},
        {12, true, true, true, 0, false, 3},    {12, true, true, true, 2, false, -1},
        {20, true, true, true, 0, false, -1},   {74, true, true, true, 0, false, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(gmGmkTruckMotionFor(r.rider, r.ground, r.wasGround, r.moving, r.cart, r.ended),
                  r.expected)
            << r.rider << " cart " << r.cart;
}

TEST_F(Truck, SpeedControlDistanceVolumeAndWheelStep) {
    EXPECT_EQ(gmGmkTruckSpeedControl(0x7F, true), 0.0f);
    EXPECT_EQ(gmGmkTruckSpeedControl(0x80, true), 0.0f);
    // Halfway up the range: (0x4840 - 0x80) / (0x9000 - 0x80) = 18368 / 36736 = 0.5. The sign is
    // dropped, so both directions sound alike.
    EXPECT_FLOAT_EQ(gmGmkTruckSpeedControl(0x4840, true), 0.5f);
    EXPECT_FLOAT_EQ(gmGmkTruckSpeedControl(-0x4840, true), 0.5f);
    EXPECT_EQ(gmGmkTruckSpeedControl(0x9000, true), 1.0f);
    EXPECT_EQ(gmGmkTruckSpeedControl(0x9000, false), 0.0f);
    EXPECT_EQ(gmGmkTruckDistanceVolume(300.0f, 0.0f), 1.0f);
    EXPECT_EQ(gmGmkTruckDistanceVolume(800.0f, 0.0f), 1.0f);  // 1.12 clamped
    // The volumes fit a fall with the squared distance, from 1 at 900 to 0 at 1500: (2250000 -
    // 1440000) / (2250000 - 810000) = 0.5625.
    EXPECT_FLOAT_EQ(gmGmkTruckDistanceVolume(0.0f, -1200.0f), 0.5625f);
    EXPECT_EQ(gmGmkTruckDistanceVolume(1500.0f, 0.0f), 0.0f);
    EXPECT_EQ(gmGmkTruckDistanceVolume(1100.0f, 1100.0f), 0.0f);
    EXPECT_EQ(gmGmkTruckWheelStep(0), 0);
    EXPECT_EQ(gmGmkTruckWheelStep(31), 0);  // rounded to the nearest unit
    EXPECT_EQ(gmGmkTruckWheelStep(32), 1);
    EXPECT_EQ(gmGmkTruckWheelStep(64), 1);
    // One unit of wheel angle for each 64 of speed, so 1 px a frame turns the wheel by 64 of the
    // 65536 units in a turn.
    EXPECT_EQ(gmGmkTruckWheelStep(0x1000), 64);
}

TEST_F(Truck, TheCartsSetUp) {
    GM_GMK_TRUCK_WORK* w = makeCart(100, 200);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK* cart = &w->gmk.com.obj;
    EXPECT_EQ(w->wheel.layerKey, 2u);
    EXPECT_EQ(w->gmk.com.rectTouch.y0, -128);
    EXPECT_EQ(w->gmk.com.rectDef.x1, 50);
    // Leaves only bit 0x8 open, the bit a rail end carries in atkBits.
    EXPECT_EQ(w->gmk.com.rectDef.immuneBits, 0xFFF7);
    EXPECT_EQ(w->gmk.com.rectDef.group, 0);
    EXPECT_EQ(w->gmk.com.rectDef.targets, 2);
    EXPECT_EQ(w->gmk.com.collBlock.owner, cart);
    EXPECT_EQ(cart->model->lightMask & 0x3u, 0x2u);
    EXPECT_EQ(w->wheel.lightMask & 0x3u, 0x2u);
    EXPECT_FLOAT_EQ(w->offset[2], 4.0f * 4096.0f / static_cast<float>(gmObjSys.globalScale.z));
    EXPECT_TRUE(called("zone effect 21 zone 2"));
    EXPECT_NE(w->glow, nullptr);
}

TEST_F(Truck, BoardingTakesThePlayer) {
    GM_PLY_WORK* player = makeTestPlayer(100, 180);
    GM_GMK_TRUCK_WORK* w = makeCart(100, 200);
    frames(3);
    ASSERT_EQ(reactions("gmPlyBoardCart"), 1);
    EXPECT_EQ(w->rider, &player->obj);
    // Once boarded, the cart is no longer a solid block and its touch box is off, so the rider
    // neither collides with it nor boards twice.
    EXPECT_EQ(w->gmk.com.collBlock.owner, nullptr);
    EXPECT_FALSE(w->gmk.com.rectTouch.flags & GM_RECT_ACTIVE);
    int sparks = 0;
    for (const std::string& c : gmkCalls.calls)
        sparks += c == "zone effect 38 zone 2";
    EXPECT_EQ(sparks, 2);
    EXPECT_NE(w->se, nullptr);
}

// Ground speeds from 0x1000 to 0x7FFF give kind 38 and from 0x8000 kind 37, with the effect number
// kept in work0. The speeds used lie directly on either side of each limit.
TEST_F(Truck, SparksSwitchKindAtEightPixelsAndStayAwayBelowOne) {
    GM_PLY_WORK* player = makeTestPlayer(100, 180);
    GM_GMK_TRUCK_WORK* w = riddenCart(player);
    ASSERT_TRUE(called("own cue Lorry"));
    ASSERT_EQ(w->rider, &player->obj);
    // The boarding sparks end below 1 px a frame and none are made again.
    player->obj.groundSpeed = 0xFFF;
    frames(3);
    EXPECT_EQ(w->sparks[0], nullptr);
    EXPECT_EQ(w->sparks[1], nullptr);
    player->obj.groundSpeed = 0x1000;
    frame();
    ASSERT_NE(w->sparks[0], nullptr);
    EXPECT_EQ(w->sparks[0]->work0, 38);
    player->obj.groundSpeed = 0x8000;
    frames(2);
    ASSERT_NE(w->sparks[0], nullptr);
    EXPECT_EQ(w->sparks[0]->work0, 37);
    player->obj.groundSpeed = 0x7FFF;
    frames(2);
    ASSERT_NE(w->sparks[1], nullptr);
    EXPECT_EQ(w->sparks[1]->work0, 38);
    // In the air the sparks hide.
    player->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    frame();
    EXPECT_TRUE(w->sparks[1]->dispFlags & GM_DISP_HIDDEN);
}

TEST_F(Truck, RidingFollowsTheRiderAndTurnsTheWheels) {
    GM_PLY_WORK* player = makeTestPlayer(100, 180);
    GM_GMK_TRUCK_WORK* w = riddenCart(player);
    GM_OBJ_WORK* cart = &w->gmk.com.obj;
    player->obj.pos = GM_OBJ_VEC{140 * kPixel, 170 * kPixel, 0};
    player->obj.angle.z = 0x100;
    player->obj.moveAngle = 0x200;
    player->obj.groundSpeed = 64 * 4096;
    const uint16_t before = w->wheelAngle;
    frame();
    EXPECT_EQ(cart->pos.x, 140 * kPixel);
    EXPECT_EQ(cart->pos.y, 170 * kPixel);
    EXPECT_EQ(cart->angle.z, 0x300);
    EXPECT_EQ(w->wheelSpeed, 64 * 4096);
    // The step is 64 x 4096 / 64 = 4096. The cast keeps the difference right when the 16-bit angle
    // wraps, as in 0x0800 - 0xF800 = 0x1000.
    EXPECT_EQ(static_cast<uint16_t>(w->wheelAngle - before), 4096);
}

TEST_F(Truck, RunningAloneNeverRollsBackAndCapsAtTenPixels) {
    GM_PLY_WORK* player = makeTestPlayer(100, 180);
    GM_GMK_TRUCK_WORK* w = riddenCart(player);
    GM_OBJ_WORK* cart = &w->gmk.com.obj;
    player->obj.groundSpeed = -0x2000;
    // Clearing the flag is how the cart learns that the rider has left. In the next frame it drops
    // its pointer, turns off its hit boxes and runs by itself, and the rider's -0x2000 must not
    // carry over as backward speed.
    player->plyFlags &= ~GM_PLY_FLAG_IN_CART;
    frame();
    EXPECT_EQ(w->rider, nullptr);
    EXPECT_TRUE(cart->objFlags & GM_OBJ_NO_HIT_RECTS);
    FX32 last = cart->groundSpeed;
    EXPECT_GE(last, 0);
    for (int i = 0; i < 100; ++i) {
        frame();
        EXPECT_GE(cart->groundSpeed + cart->vel.x, last);
        last = cart->groundSpeed + cart->vel.x;
    }
    EXPECT_GT(last, 0);
    // Both fields start 0x40 short of the 0xA000 cap, so whichever one is in use must reach it
    // within two frames and stop exactly there.
    cart->groundSpeed = 0x9FC0;
    cart->vel.x = 0x9FC0;
    frames(2);
    EXPECT_LE(cart->groundSpeed, 0xA000);
    EXPECT_LE(cart->vel.x, 0xA000);
    EXPECT_TRUE(cart->groundSpeed == 0xA000 || cart->vel.x == 0xA000);
}

TEST_F(Truck, ACurveMarkerActsFromTheSecondFrameOfContact) {
    GM_PLY_WORK* player = makeTestPlayer(100, 200);
    player->obj.postProc = nullptr;  // stays where it is put
    // Type 244: box (0, 0)..(128, 128), centre (+128, +128) from the marker.
    ASSERT_NE(gmGmkTruckMarkerCreate(record(244), 64 * kPixel, 136 * kPixel, 0), nullptr);
    player->obj.vel = GM_OBJ_VEC{0x4000, 0, 0};
    // The player is at (36, 64) from the marker, inside its box. This first frame of contact
    // leaves the tilt alone; the frame at x 400 then breaks the contact, so the return to x 100
    // counts as a first frame again.
    markerFrames(player, 1);
    EXPECT_EQ(player->cartTilt, 0);
    player->obj.pos.x = 400 * kPixel;
    markerFrames(player, 1);
    player->obj.pos.x = 100 * kPixel;
    markerFrames(player, 1);
    EXPECT_EQ(player->cartTilt, 0);
    // The second frame in a row acts. The bookkeeping is left out here, since it would clear the
    // railMarker checked below.
    frame();
    uint16_t t = 0;
    ASSERT_TRUE(
        gmGmkTruckCurveTilt(244, 64 * kPixel, 136 * kPixel, 100 * kPixel, 200 * kPixel, &t));
    EXPECT_EQ(static_cast<uint16_t>(player->cartTilt), t);
    EXPECT_EQ(player->railMarker, 244);
    EXPECT_NE(player->obj.vel.y, 0);
}

TEST_F(Truck, CurveTiltByQuarter) {
    uint16_t t = 0;
    // 243: box (0, -128)..(128, 0), centre its corner (+128, -128).
    ASSERT_TRUE(gmGmkTruckCurveTilt(243, 0, 0, 64 * kPixel, -64 * kPixel, &t));
    // The point lies 64 px left of and 64 px below the centre, an eighth of a turn from straight
    // below: 0x10000 / 8 = 0x2000.
    EXPECT_EQ(t, 0x2000);
    ASSERT_TRUE(gmGmkTruckCurveTilt(243, 0, 0, 128 * kPixel, 0, &t));
    EXPECT_EQ(t, 0x0000);  // straight below the centre
    EXPECT_FALSE(gmGmkTruckCurveTilt(243, 0, 0, 200 * kPixel, 0, &t));
    // 239: centre (-128, +128), half a turn added.
    ASSERT_TRUE(gmGmkTruckCurveTilt(239, 0, 0, -64 * kPixel, 64 * kPixel, &t));
    // This point is up and right of its centre, opposite to the one for 243: 0xA000 by that
    // measure, and adding 0x8000 wraps to 0x2000.
    EXPECT_EQ(t, 0x2000);
    EXPECT_FALSE(gmGmkTruckCurveTilt(239, 0, 0, -200 * kPixel, 64 * kPixel, &t));
    EXPECT_FALSE(gmGmkTruckCurveTilt(238, 0, 0, 0, 0, &t));
}

TEST_F(Truck, TheLockHoldsSlopesWithoutFlagTwoAndTurnsActOnlyInTheAir) {
    GM_PLY_WORK* player = makeTestPlayer(100, 200);
    player->obj.moveFlags |= GM_MOVE_ON_GROUND;
    // The record's 0xF0 is a signed byte, -16; with a size of 32 the box runs from -16 to 16 on
    // both axes.
    ASSERT_NE(
        gmGmkTruckMarkerCreate(record(269, 0, 0xF0, 0xF0, 32, 32), 100 * kPixel, 200 * kPixel, 0),
        nullptr);
    frames(2);
    EXPECT_EQ(player->cartTilt, 0);
    player->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    // From 0xF000 the target 0x4000 lies 0xB000 back, but one turn further on, as 0x14000, it is
    // just 0x5000 ahead.
    player->cartAngle = 0xF000;
    frame();
    EXPECT_EQ(player->cartTilt, 0x4000);
    EXPECT_EQ(player->cartAngle, 0x14000);  // unwrapped: within half a turn of 0xF000
    EXPECT_TRUE(player->plyFlags2 & 0x1000000u);
    player->obj.pos.x = 600 * kPixel;
    frame();
    // A slope marker without flag bit 2 leaves the tilt under the lock.
    ASSERT_NE(
        gmGmkTruckMarkerCreate(record(224, 0, 0xF0, 0xF0, 32, 32), 800 * kPixel, 200 * kPixel, 0),
        nullptr);
    ASSERT_NE(
        gmGmkTruckMarkerCreate(record(226, 0x4, 0xF0, 0xF0, 32, 32), 900 * kPixel, 200 * kPixel, 0),
        nullptr);
    player->cartTilt = 0;
    player->obj.pos.x = 800 * kPixel;
    // Three frames are more than the two-frame rule asks for, so an unchanged tilt is the lock's
    // doing.
    markerFrames(player, 3);
    EXPECT_EQ(player->cartTilt, 0);
    player->obj.pos.x = 900 * kPixel;
    markerFrames(player, 3);
    EXPECT_EQ(static_cast<uint16_t>(player->cartTilt), 0xC000);
    // Flag 0x4 lets this marker act under the lock, and it clears the lock bit as well.
    EXPECT_FALSE(player->plyFlags2 & 0x1000000u);
}

TEST_F(Truck, RailSwitchesSetTheProbeBits) {
    GM_PLY_WORK* player = makeTestPlayer(100, 200);
    // All four stand on one spot and together must fill the low four bits of noLandMask, so no
    // switch may clear what another has set.
    for (uint16_t type = 264; type <= 267; ++type)
        ASSERT_NE(gmGmkTruckMarkerCreate(record(type, 0, 0xF0, 0xF0, 32, 32), 100 * kPixel,
                                         200 * kPixel, 0),
                  nullptr);
    frames(2);
    EXPECT_EQ(player->obj.noLandMask & 0xF, 0xFu);
}

TEST_F(Truck, TheBufferStopPushesBackAndReleases) {
    GM_PLY_WORK* player = makeTestPlayer(0, 0);
    // The buffer stop goes by the player's ground bit, not the cart's; without it the attack below
    // would hold nothing.
    player->obj.moveFlags |= GM_MOVE_ON_GROUND;
    GM_GMK_TRUCK_WORK* cart = makeCart(400, 200);
    auto* end = reinterpret_cast<GM_GMK_RAIL_END_WORK*>(
        gmGmkRailEndCreate(record(298), 460 * kPixel, 200 * kPixel, 0));
    ASSERT_TRUE(cart && end);
    EXPECT_EQ(end->gmk.com.rectAtk.atkBits, 0x8);
    EXPECT_EQ(end->secondOffset.z, kPixel);
    end->gmk.com.rectAtk.onAttack(&end->gmk.com.rectAtk, &cart->gmk.com.rectDef);
    EXPECT_EQ(end->held, &cart->gmk.com.obj);
    EXPECT_EQ(end->gmk.com.collBlock.height, 8);
    cart->gmk.com.obj.objFlags |= GM_OBJ_NO_HIT_RECTS;  // as its crash does
    std::vector<FX32> offsets;
    // With the stop at 460 the distances are 56, 55 and 54. 57 - 56 = 1 and 57 - 55 = 2, while 57
    // - 54 = 3 reaches the limit, so the last offset is 5 px.
    for (int x : {404, 405, 406}) {
        cart->gmk.com.obj.pos.x = x * kPixel;
        cart->gmk.com.obj.stateProc = nullptr;
        frame();
        offsets.push_back(end->secondOffset.x);
    }
    // 57 px less the distance, until it reaches 3 px: then 5 px and let go.
    EXPECT_EQ(offsets[0], 1 * kPixel);
    EXPECT_EQ(offsets[1], 2 * kPixel);
    EXPECT_EQ(offsets[2], 0x5000);
    EXPECT_EQ(end->held, nullptr);
    EXPECT_TRUE(called("zone effect 43 zone 2"));
    EXPECT_EQ(gmkCalls.quake.x, 16 * kPixel);
    frames(8);
    EXPECT_EQ(end->gmk.com.collBlock.height, 32);
    EXPECT_EQ(end->gmk.com.collBlock.top, -32);
    EXPECT_EQ(end->gmk.com.obj.stateProc, nullptr);
}

TEST_F(Truck, ACartDeletedAgainstTheBufferLeavesItRestoring) {
    GM_PLY_WORK* player = makeTestPlayer(0, 0);
    player->obj.moveFlags |= GM_MOVE_ON_GROUND;
    GM_GMK_TRUCK_WORK* cart = makeCart(400, 200);
    auto* end = reinterpret_cast<GM_GMK_RAIL_END_WORK*>(
        gmGmkRailEndCreate(record(298), 460 * kPixel, 200 * kPixel, 0));
    end->gmk.com.rectAtk.onAttack(&end->gmk.com.rectAtk, &cart->gmk.com.rectDef);
    frame();
    // The cart goes away while the stop still points at it. The stop must drop that pointer and
    // bring its block back just as after a normal release.
    cart->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
    frames(10);
    EXPECT_EQ(end->held, nullptr);
    EXPECT_EQ(end->gmk.com.collBlock.height, 32);
    EXPECT_EQ(end->gmk.com.obj.stateProc, nullptr);
}

TEST_F(Truck, RailEndsCancelWhatIsNotACart) {
    // This player is not given GM_MOVE_ON_GROUND, which is why the attack below does not hold the
    // cart.
    GM_PLY_WORK* player = makeTestPlayer(0, 0);
    auto* stop = reinterpret_cast<GM_GMK_RAIL_END_WORK*>(
        gmGmkRailEndCreate(record(298), 460 * kPixel, 200 * kPixel, 0));
    auto* hidden = reinterpret_cast<GM_GMK_RAIL_END_WORK*>(
        gmGmkRailEndCreate(record(299, 0, 0xF0, 0xE0, 16, 32), 0, 0, 0));
    GM_GMK_TRUCK_WORK* cart = makeCart(400, 200);
    ASSERT_TRUE(stop && hidden && cart);
    EXPECT_EQ(hidden->gmk.com.rectAtk.x0, -16);
    EXPECT_EQ(hidden->gmk.com.rectAtk.y1, 0);
    EXPECT_TRUE(hidden->gmk.com.obj.dispFlags & GM_DISP_HIDDEN);
    // In the air the buffer stop does not hold the cart.
    stop->gmk.com.rectAtk.onAttack(&stop->gmk.com.rectAtk, &cart->gmk.com.rectDef);
    EXPECT_EQ(stop->held, nullptr);
    (void)player;
}

TEST_F(Truck, BothCrashesThrowTheRiderOut) {
    struct Row {
        uint16_t end;
        FX32 cartVy;
        int32_t jump;
    };
    // 299 adds -0x8000 to the vertical speed: -0x3000 gives -0xB000, while -0x9000 would give
    // -0x11000 and is limited to -0xF000. For 298 the result is just the -0x8000.
    const Row rows[] = {{298, -0x3000, -0x8000}, {299, -0x3000, -0xB000}, {299, -0x9000, -0xF000}};
    for (const Row& r : rows) {
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        GM_PLY_WORK* player = makeTestPlayer(100, 180);
        GM_GMK_TRUCK_WORK* w = riddenCart(player);
        auto* end = reinterpret_cast<GM_GMK_RAIL_END_WORK*>(
            gmGmkRailEndCreate(record(r.end), 2000 * kPixel, 200 * kPixel, 0));
        ASSERT_NE(end, nullptr);
        player->obj.vel.y = r.cartVy;
        // The end stands 2000 px away, so the crash comes from this call and not from a contact in
        // the frames before.
        w->gmk.com.rectDef.onDefend(&w->gmk.com.rectDef, &end->gmk.com.rectAtk);
        EXPECT_EQ(reactions("gmPlyLeaveCart"), 1);
        ASSERT_EQ(reactions("gmPlyCartSpringJump"), 1);
        EXPECT_EQ(lastReaction()->args[0], r.jump) << r.end;
        EXPECT_EQ(w->rider, nullptr);
        EXPECT_TRUE(called("cue Lorry6"));
        w->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
        end->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
        player->obj.objFlags |= GM_OBJ_DEAD;
        frames(3);
    }
}

}  // namespace
