// The corkscrew gate's trigger and the warp shift.
#include "game/stage/gm_ring.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Checks two objects that act on the player through real box contact. The gate starts the
// corkscrew only for a grounded player who runs fast enough in its direction, and it stays exempt
// from the range check while that run lasts. The warp shift moves the player, enemies, effects,
// scattered rings and camera by one offset, and leaves gimmicks to be spawned again from their
// records. Boxes are registered in one frame and meet in the next, so both tests run two frames
// before they expect a touch to count.
class Corkscrew : public GimmickHarness {};

TEST_F(Corkscrew, FiresAtSpeed40OnTheGroundInItsDirection) {
    // 0x2400 is 2.25 px a frame. It is written into the player below, so the limit in the cases
    // does not depend on the player's own parameters.
    constexpr int32_t kSpeed40 = 0x2400;
    struct Case {
        const char* what;
        uint16_t flags;
        FX32 v;
        bool onGround;
        bool fires;
    };
    const Case cases[] = {
        {"exactly speed40", 0, kSpeed40, true, true},
        {"just below", 0, kSpeed40 - 1, true, false},
        {"in the air", 0, 2 * kSpeed40, false, false},
        {"a left gate ignores a run to the right", 1, kSpeed40, true, false},
        {"a left gate and a run to the left", 1, -kSpeed40, true, true},
    };
    for (const Case& c : cases) {
        // The reaction log is a global and the cases share one test body, so it is emptied to let
        // every case count from zero.
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        GM_MAP_EVENT_REC* r = record(160, c.flags);
        GM_OBJ_WORK* gate = gmGmkCorkscrewCreate(r, 300 * kPixel, 200 * kPixel, 0);
        ASSERT_NE(gate, nullptr);
        // The player stands 10 px from the gate, on the side toward which that gate sends the run.
        const int32_t x = (c.flags & 1) ? 290 : 310;
        GM_PLY_WORK* p = makeTestPlayer(x, 200);
        p->speed40 = kSpeed40;
        p->obj.groundSpeed = c.v;
        if (c.onGround)
            p->obj.moveFlags |= GM_MOVE_ON_GROUND;
        frames(2);  // the first frame registers the boxes
        // An assertion, because the block below reads the last logged reaction and has none to
        // read if the gate did not fire.
        ASSERT_EQ(reactions("gmPlyStartCorkscrew"), c.fires ? 1 : 0) << c.what;
        if (c.fires) {
            const GM_PLY_REACT_CALL* call = lastReaction();
            EXPECT_EQ(call->args[0], 300 * kPixel) << c.what;
            EXPECT_EQ(call->args[1], 200 * kPixel) << c.what;
            EXPECT_EQ(call->args[2], c.flags) << c.what;
            EXPECT_TRUE(gate->objFlags & GM_OBJ_NO_RANGE_CHECK) << c.what;
            p->stateId = GM_PLY_ST_CORKSCREW;
            frame();
            EXPECT_TRUE(gate->objFlags & GM_OBJ_NO_RANGE_CHECK) << "kept during the run";
            p->stateId = GM_PLY_ST_WALK;
            // Ground speed and the ground flag are still set, so the player is taken 200 px away
            // to keep the gate from firing again.
            p->obj.pos.x = 100 * kPixel;
            frame();
            EXPECT_FALSE(gate->objFlags & GM_OBJ_NO_RANGE_CHECK) << "range-checked again after";
        }
        // Gate and player are marked dead and given two frames to go, or they would meet the
        // objects of the next case.
        gate->objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(Corkscrew, AWarpShiftMovesWhatKeepsItsPlaceAndSpawnsTheRest) {
    OBJ_CAMERA_WORK* camera = useCamera(640.0f, 200.0f, 1.0f);
    // The camera counts y upward: -200 here is y 200 in the object coordinates of the warp call
    // expected below.
    camera->follow = ZUS_VECTOR{640.0f, -200.0f, 0.0f};
    GM_RING_MGR_WORK rings{};
    GM_RING_WORK ring[3] = {};
    for (int i = 0; i < 3; ++i) {
        ring[i].x = (500 + 10 * i) * kPixel;
        ring[i].y = 150 * kPixel;
        // The list runs from the oldest ring to the newest, with null links at both ends, so the
        // shift can walk it from either side.
        ring[i].newer = i < 2 ? &ring[i + 1] : nullptr;
        ring[i].older = i > 0 ? &ring[i - 1] : nullptr;
    }
    rings.scattered = GM_RING_LIST{&ring[0], &ring[2]};
    // The manager pointer is global but rings is a local, so it has to be cleared before the
    // function returns.
    gmRingManager = &rings;

    // Three units of 64 px to the left, a box of 32 x 64 px each side.
    GM_MAP_EVENT_REC* r = record(260, 0, 0xFD, 0, 1, 2);
    GM_OBJ_WORK* warp = gmGmkWarpShiftCreate(r, 600 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(warp, nullptr);
    // The last record byte counts in 32 px steps: 2 gives the box 64 px above the centre.
    EXPECT_EQ(reinterpret_cast<GM_ENE_COM_WORK*>(warp)->rectTouch.y0, -64);
    GM_OBJ_WORK* enemies[2];
    for (int i = 0; i < 2; ++i) {
        enemies[i] = objCreate(2, 0x1800, 0, sizeof(GM_OBJ_WORK));
        ASSERT_NE(enemies[i], nullptr);
        enemies[i]->category = 2;
        // Exempt from the range check, so the objects are still there to be shifted whatever their
        // distance from the view.
        enemies[i]->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        enemies[i]->pos = GM_OBJ_VEC{(700 + 50 * i) * kPixel, 180 * kPixel, 0};
    }
    GM_OBJ_WORK* effect = objCreate(3, 0x1A00, 0, sizeof(GM_OBJ_WORK));
    ASSERT_NE(effect, nullptr);
    effect->category = 5;
    effect->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    effect->pos = GM_OBJ_VEC{650 * kPixel, 100 * kPixel, 0};
    GM_OBJ_WORK* gimmick = gmGmkBridgeCreate(record(176), 800 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(gimmick, nullptr);
    GM_PLY_WORK* p = makeTestPlayer(610, 200);
    // Drops the calls made during creation, so the camera and spawn entries found later come from
    // the shift.
    gmkCalls.calls.clear();
    frames(2);  // the boxes registered, the touch raises the request
    // The touch only raises a request; positions must stay unchanged until the following frame.
    EXPECT_EQ(p->obj.pos.x, 610 * kPixel);
    frame();  // the shift
    // 0xFD is -3 as a signed byte, and -3 * 64 px gives -192 px.
    constexpr FX32 dx = -192 * kPixel;
    EXPECT_EQ(p->obj.pos.x, 610 * kPixel + dx);
    EXPECT_EQ(p->obj.pos.y, 200 * kPixel);
    EXPECT_EQ(enemies[0]->pos.x, 700 * kPixel + dx);
    EXPECT_EQ(enemies[1]->pos.x, 750 * kPixel + dx);
    EXPECT_EQ(effect->pos.x, 650 * kPixel + dx);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ring[i].x, (500 + 10 * i) * kPixel + dx) << i;
    EXPECT_EQ(gimmick->pos.x, 800 * kPixel) << "gimmicks are placed again from their records";
    // The camera is warped to its shifted follow point, 640 - 192 = 448, then clamped before the
    // check for objects in view is expected.
    EXPECT_TRUE(called("camera warp " + std::to_string((640 - 192) * kPixel) + "," +
                       std::to_string(200 * kPixel) + ",0"));
    EXPECT_TRUE(called("camera clamp"));
    EXPECT_TRUE(called("spawn in view 0"));
    gmRingManager = nullptr;
}

}  // namespace
