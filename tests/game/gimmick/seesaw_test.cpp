// The seesaw: the group tilt and the return to rest, the landing test, the
// roll off an end and the ride passed from one board of a group to the next.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

class Seesaw : public GimmickHarness {
protected:
    GM_GMK_SEESAW_WORK* board(uint16_t type, uint8_t group, int32_t x, int32_t y = 200) {
        return reinterpret_cast<GM_GMK_SEESAW_WORK*>(
            gmGmkSeesawCreate(record(type, 0, group), x * kPixel, y * kPixel, 0));
    }
    // A rolling player: state SEESAW throughout, terrain on (the ride ends
    // while the no-terrain flag is set), falling with the speed given.
    GM_PLY_WORK* faller(int32_t x, int32_t y, FX32 vx, FX32 vy) {
        GM_PLY_WORK* p = makeTestPlayer(x, y);
        p->obj.moveFlags &= ~GM_MOVE_NO_TERRAIN;
        p->obj.vel = GM_OBJ_VEC{vx, vy, 0};
        p->stateId = GM_PLY_ST_SEESAW;
        return p;
    }
    // Frames until the player is launched (at most n); -1 if never.
    int untilLaunch(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            if (reactions("gmPlySeesawLaunch") > 0)
                return i;
        }
        return -1;
    }
};

TEST_F(Seesaw, BoardsOfAGroupTiltTogetherAndReturnToTheirOwnRest) {
    GM_GMK_SEESAW_WORK* a = board(173, 3, 300);
    GM_GMK_SEESAW_WORK* b = board(174, 3, 600);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->tilt, 0) << "a later board of a group starts at the group's tilt";
    frames(30);
    EXPECT_EQ(a->tilt, 0);
    EXPECT_EQ(b->tilt, 4608) << "and goes to its own rest at 256 a frame";
    frames(100);
    EXPECT_EQ(b->tilt, 4608) << "where it stays";

    GM_PLY_WORK* p = faller(300, 150, 0, 8 * kPixel);
    p->analogX[0] = 1000;  // clamped to 256 a frame
    frames(5);
    ASSERT_EQ(reactions("gmPlyRideSeesaw"), 1);
    EXPECT_EQ(gmGmkSeesawStage.active, &a->gmk.com.obj);
    frames(5);
    const int16_t tilted = a->tilt;
    EXPECT_GE(tilted, 256 * 8);
    EXPECT_EQ(b->tilt, tilted) << "the other board of the group follows";
    EXPECT_EQ(static_cast<int16_t>(a->gmk.com.obj.angle.z), tilted);
    p->analogX[0] = 0;
    const int16_t held = a->tilt;

    ASSERT_GE(untilLaunch(400), 0) << "the ball rolls down the tilted board and off its end";
    EXPECT_EQ(gmGmkSeesawStage.active, nullptr);
    EXPECT_EQ(gmGmkSeesawStage.activeGroup, 0);
    // Out of the way of the landing tests.
    script([p](int) {
        p->obj.pos = GM_OBJ_VEC{50 * kPixel, 100 * kPixel, 0};
        p->obj.vel = GM_OBJ_VEC{0, 0, 0};
    });
    // The second board ran after the launch in its frame: it is a frame ahead.
    frames(59);
    EXPECT_EQ(a->tilt, held) << "60 frames of delay";
    EXPECT_EQ(b->tilt, held);
    frame();
    EXPECT_EQ(a->tilt, held);
    EXPECT_EQ(b->tilt, held + 256);
    frame();
    EXPECT_EQ(a->tilt, held - 256);
    frames(20);
    EXPECT_EQ(a->tilt, 0);
    EXPECT_EQ(b->tilt, 4608) << "a +4608 board returns to +4608, not to 0";
}

TEST_F(Seesaw, TheLandingTest) {
    struct Case {
        const char* what;
        int32_t x, y;
        FX32 vy;
        bool lands;
    };
    const Case cases[] = {
        {"falling straight onto the centre", 300, 150, 8 * kPixel, true},
        {"falling 40 px right of the centre", 340, 150, 8 * kPixel, true},
        {"falling 57 px from the centre", 357, 150, 8 * kPixel, false},
        {"moving up through the board", 300, 190, -8 * kPixel, false},
        {"not moving on the line", 300, 171, 0, false},
    };
    for (const Case& c : cases) {
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        gmGmkSeesawStage = GM_GMK_SEESAW_STAGE{};
        GM_GMK_SEESAW_WORK* w = board(173, 0, 300);
        ASSERT_NE(w, nullptr);
        GM_PLY_WORK* p = faller(c.x, c.y, 0, c.vy);
        p->stateId = GM_PLY_ST_FALL;  // the ride itself ends at once
        frames(6);
        EXPECT_EQ(reactions("gmPlyRideSeesaw"), c.lands ? 1 : 0) << c.what;
        if (c.lands) {
            EXPECT_EQ(w->contactX, c.x * kPixel) << c.what << ": lands at the crossing with its x";
            EXPECT_EQ(w->contactY, 171 * kPixel) << c.what << ": on the top line 29 px up";
        }
        w->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(Seesaw, RollingSlowlyOffALevelBoardLeavesAtAQuarterPixel) {
    GM_GMK_SEESAW_WORK* w = board(173, 0, 300);
    ASSERT_NE(w, nullptr);
    // Half of the frame's x movement becomes the roll: 0.05 px a frame.
    GM_PLY_WORK* p = faller(355, 150, 409, 8 * kPixel);
    const int n = untilLaunch(200);
    ASSERT_GE(n, 0);
    EXPECT_EQ(w->rollSpeed, 204);
    const GM_PLY_REACT_CALL* c = lastReaction();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->args[0], 1024) << "below 256 a launch becomes 0.25 px";
    EXPECT_EQ(c->args[1], 0);
    EXPECT_EQ(p->obj.dispFlags & GM_DISP_MIRROR_X, 0u) << "facing the roll";
}

TEST_F(Seesaw, ARideFromOneBoardOfAGroupOntoTheNextKeepsTheRollSpeed) {
    GM_GMK_SEESAW_WORK* a = board(173, 2, 300);
    GM_GMK_SEESAW_WORK* b = board(173, 2, 400);  // their ends overlap
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    GM_PLY_WORK* p = faller(320, 150, 2 * kPixel, 8 * kPixel);
    frames(8);
    ASSERT_EQ(gmGmkSeesawStage.active, &a->gmk.com.obj);
    EXPECT_EQ(a->rollSpeed, kPixel);
    // Near the first board's right end the ball drops through the next
    // board's top line while the first still carries it to the right.
    a->position = 50 * kPixel;
    p->obj.pos = GM_OBJ_VEC{345 * kPixel, 165 * kPixel, 0};
    p->obj.vel = GM_OBJ_VEC{kPixel, 8 * kPixel, 0};
    frame();
    EXPECT_EQ(gmGmkSeesawStage.active, &a->gmk.com.obj) << "the next board starts a frame later";
    EXPECT_EQ(reactions("gmPlyRideSeesaw"), 1);
    frame();
    EXPECT_EQ(reactions("gmPlyRideSeesaw"), 2);
    EXPECT_EQ(gmGmkSeesawStage.active, &b->gmk.com.obj);
    EXPECT_EQ(b->rollSpeed, kPixel) << "the roll speed of the board it came from";
    EXPECT_EQ(b->contactX, 345 * kPixel + 3 * kPixel / 4);
    frame();
    EXPECT_EQ(gmGmkSeesawStage.active, &b->gmk.com.obj) << "the first board lets go";
    EXPECT_EQ(reactions("gmPlySeesawLaunch"), 0);
}

TEST_F(Seesaw, AGroupOutsideTheTablesDeclinesTheBoard) {
    GM_MAP_EVENT_REC* r = record(173, 0, 0xF0);  // -16
    EXPECT_EQ(gmGmkSeesawCreate(r, 300 * kPixel, 200 * kPixel, 0), nullptr);
    EXPECT_EQ(r->x, 0xFF);
    EXPECT_EQ(gmGmkSeesawCreate(record(173, 0, 16), 300 * kPixel, 200 * kPixel, 0), nullptr);
    GM_GMK_SEESAW_WORK* w = board(175, 15, 300);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->tilt, -4608);
    EXPECT_EQ(gmGmkSeesawStage.live[15], 1);
    w->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
    frames(2);
    EXPECT_EQ(gmGmkSeesawStage.live[15], 0) << "the release counts the board out";
}

}  // namespace
