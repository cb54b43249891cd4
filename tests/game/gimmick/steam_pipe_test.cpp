// The steam pipes: the corner turn by crossing and openings, once per stay,
// the entrance's mouth and push, the exit's throw and re-arm, and the
// players every piece ignores.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;
// Travel speed in the pipes, 15 px a frame. The expected positions below all come from one such
// step.
constexpr FX32 kPipe = 15 * kPx;

// Builds pipe pieces in stage 13 and players with a chosen speed and state, then lets whole
// harness frames move the players and run the pieces. State 57 is the one in which corners and
// exits act on a player; an entrance takes him from another state too.
class SteamPipe : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        gsGameStatus.stageId = 13;
    }
    GM_OBJ_WORK* make(uint16_t type, int32_t x, int32_t y, uint16_t flags = 0) {
        GM_MAP_EVENT_REC* r = record(type, flags);
        // Type 215 is the exit and has its own create function. The corners 211 to 214, whose kind
        // is the type less 211, and the entrance 201 share the other.
        return type == 215 ? gmGmkSteamPipeExitCreate(r, x * kPx, y * kPx, 0)
                           : gmGmkSteamPipeCreate(r, x * kPx, y * kPx, 0);
    }
    GM_PLY_WORK* travelling(int32_t x, int32_t y, FX32 vx, FX32 vy, int32_t state) {
        GM_PLY_WORK* p = makeTestPlayer(x, y);
        p->obj.vel = GM_OBJ_VEC{vx, vy, 0};
        p->stateId = state;
        return p;
    }
};

TEST_F(SteamPipe, CornersTurnAPlayerWhoCrossesTheirCentreThroughAnOpening) {
    // A step of 15 px from 6 px before the centre ends 9 px beyond it. On a turn those 9 px are
    // laid along the new direction, so no distance is lost: from -6,0 moving right, kind 1 gives
    // 0,9 moving down. A player who comes from a side without an opening, is dead or is in another
    // state just runs on to 9 px past the centre.
    const struct {
        const char* what;
        uint16_t type;
        int32_t dx, dy;
        FX32 vx, vy;
        int32_t state;
        bool dead;
        int32_t endDx, endDy;
        FX32 endVx, endVy;
    } cases[] = {
        {"right into kind 1: down", 212, -6, 0, kPipe, 0, 57, false, 0, 9, 0, kPipe},
        {"left through kind 1", 212, 6, 0, -kPipe, 0, 57, false, -9, 0, -kPipe, 0},
        {"left through kind 2", 213, 6, 0, -kPipe, 0, 57, false, -9, 0, -kPipe, 0},
        {"left into kind 0: down", 211, 6, 0, -kPipe, 0, 57, false, 0, 9, 0, kPipe},
        {"down into kind 3: right", 214, 0, -6, 0, kPipe, 57, false, 9, 0, kPipe, 0},
        {"up into kind 1: left", 212, 0, 6, 0, -kPipe, 57, false, -9, 0, -kPipe, 0},
        {"not in the pipe state", 212, -6, 0, kPipe, 0, 0, false, 9, 0, kPipe, 0},
        {"dead", 212, -6, 0, kPipe, 0, 57, true, 9, 0, kPipe, 0},
    };
    for (const auto& c : cases) {
        gmkCalls.calls.clear();
        GM_OBJ_WORK* corner = make(c.type, 400, 200);
        ASSERT_NE(corner, nullptr) << c.what;
        GM_PLY_WORK* p = travelling(400 + c.dx, 200 + c.dy, c.vx, c.vy, c.state);
        if (c.dead)
            p->plyFlags |= GM_PLY_FLAG_DEAD;
        frame();
        EXPECT_EQ(p->obj.pos.x, (400 + c.endDx) * kPx) << c.what;
        EXPECT_EQ(p->obj.pos.y, (200 + c.endDy) * kPx) << c.what;
        EXPECT_EQ(p->obj.vel.x, c.endVx) << c.what;
        EXPECT_EQ(p->obj.vel.y, c.endVy) << c.what;
        // In these cases a turn always changes the horizontal speed, so comparing it tells whether
        // the cue must sound. The log is cleared in each pass for this check.
        EXPECT_EQ(called("cue PipeMoving"), c.endVx != c.vx) << c.what;
        // All cases use the same spot. Corner and player are removed and two frames run, so that
        // an earlier corner can't turn the next player.
        corner->objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(SteamPipe, ACornerTurnsOncePerStay) {
    GM_OBJ_WORK* corner = make(212, 400, 200);
    ASSERT_NE(corner, nullptr);
    GM_PLY_WORK* p = travelling(394, 200, kPipe, 0, 57);
    frame();
    ASSERT_EQ(p->obj.vel.y, kPipe);
    // This flag is what blocks a second turn. It is set by the turn and cleared when the player
    // has left the square.
    EXPECT_EQ(corner->userFlags, 1u);
    // Sent back across the centre within the same stay: no second turn.
    p->obj.pos = GM_OBJ_VEC{394 * kPx, 200 * kPx, 0};
    p->obj.vel = GM_OBJ_VEC{kPipe, 0, 0};
    frame();
    // 394 + 15 = 409: he crosses the centre at 400 again but keeps his direction.
    EXPECT_EQ(p->obj.pos.x, 409 * kPx);
    EXPECT_EQ(p->obj.vel.y, 0);
    // Out of its square and back: it turns again.
    p->obj.vel = GM_OBJ_VEC{0, 0, 0};
    // 30 px from the centre is outside the corner's square, and with the speed at zero he stays
    // there for the frame that clears the flag.
    p->obj.pos.x = 430 * kPx;
    frame();
    EXPECT_EQ(corner->userFlags, 0u);
    p->obj.pos.x = 394 * kPx;
    p->obj.vel.x = kPipe;
    frame();
    EXPECT_EQ(p->obj.vel.y, kPipe);
}

TEST_F(SteamPipe, AnEntranceTakesTheLivingPlayerOnceAndBlowsHimAlongAfterSixtyFrames) {
    GM_OBJ_WORK* in = make(201, 300, 200);
    ASSERT_NE(in, nullptr);
    const GM_OBJ_COLL_BLOCK& b = reinterpret_cast<GM_GMK_STEAM_PIPE_WORK*>(in)->gmk.com.collBlock;
    EXPECT_EQ(b.owner, in);
    EXPECT_EQ(b.left, -14);
    EXPECT_EQ(b.top, -34);
    EXPECT_EQ(in->pos.z, 16 * kPx);
    // State 0 rather than 57: the entrance does not ask for the pipe state, only for a living
    // player touching it.
    GM_PLY_WORK* p = travelling(320, 210, 0, 0, 0);  // any state
    p->plyFlags |= GM_PLY_FLAG_DEAD;
    frames(3);
    EXPECT_EQ(reactions("gmPlyEnterSteamPipe"), 0);  // a dead player is ignored
    p->plyFlags &= ~GM_PLY_FLAG_DEAD;
    int mouth = -1;
    // The loop ends with the push. Its limit of 80 frames leaves room for the sixty-frame wait and
    // fails the test rather than hanging if no push comes.
    for (int i = 0; i < 80 && reactions("gmPlySetPushSpeed") == 0; ++i) {
        frame();
        if (mouth < 0 && called("cue PipeIn")) {
            mouth = i;
            // Cue, reaction, pad vibration and the move to the entrance's own position all fall in
            // the same frame.
            EXPECT_EQ(reactions("gmPlyEnterSteamPipe"), 1);
            EXPECT_EQ(gmkCalls.pad.duration, 60.0f);
            EXPECT_EQ(p->obj.pos.x, 300 * kPx);
            EXPECT_EQ(p->obj.pos.y, 200 * kPx);
        }
        if (mouth < 0)
            continue;
        // The player is held in the mouth meanwhile.
        p->obj.pos = GM_OBJ_VEC{310 * kPx, 200 * kPx, 0};
    }
    // Checked before the last reaction is read: if the player was not taken, there is no push to
    // look at.
    ASSERT_GE(mouth, 0);
    const GM_PLY_REACT_CALL* push = lastReaction();
    ASSERT_STREQ(push->name, "gmPlySetPushSpeed");
    // The push is purely horizontal, to the right at the full pipe speed.
    EXPECT_EQ(push->args[0], kPipe);
    EXPECT_EQ(push->args[1], 0);
    EXPECT_EQ(p->plyFlags3 & 0x86u, 0x86u);
    EXPECT_TRUE(p->obj.moveFlags & GM_MOVE_IN_AIR);
    // The entrance drops its state after the push, which is why it takes nobody a second time.
    EXPECT_EQ(in->stateProc, nullptr);
    // Used: touching it again does nothing.
    frames(10);
    EXPECT_EQ(reactions("gmPlyEnterSteamPipe"), 1);
}

TEST_F(SteamPipe, AnExitThrowsOutATravellingPlayerAndIsSolidAgainAfterEightFrames) {
    GM_OBJ_WORK* exit = make(215, 500, 200);
    ASSERT_NE(exit, nullptr);
    // The exit is shifted 32 px against its blowing direction: made at 500 to blow right, it
    // stands at 468.
    EXPECT_EQ(exit->pos.x, 468 * kPx);
    // Kept as a reference, so the later checks see the owner change as the exit stops being solid
    // and becomes solid again.
    const GM_OBJ_COLL_BLOCK& b = reinterpret_cast<GM_GMK_STEAM_PIPE_WORK*>(exit)->gmk.com.collBlock;
    EXPECT_EQ(b.owner, exit);
    // A player not in the pipe state is not stopped.
    GM_PLY_WORK* p = travelling(530, 200, 0, 0, 0);
    frames(3);
    EXPECT_EQ(gmPlyReactLog.count, 0);
    p->stateId = 57;
    p->obj.vel.x = kPipe;
    frames(2);
    // The exit first brings the player to a halt; the launch follows some frames later, within the
    // next five.
    EXPECT_EQ(p->obj.vel.x, 0);
    for (int i = 0; i < 5 && reactions("gmPlyPipeExitLaunch") == 0; ++i)
        frame();
    ASSERT_EQ(reactions("gmPlyPipeExitLaunch"), 1);
    EXPECT_EQ(lastReaction()->args[0], kPipe);
    EXPECT_EQ(p->obj.work0, 60);
    EXPECT_TRUE(called("effect 98"));
    EXPECT_TRUE(called("cue PipeOut"));
    EXPECT_EQ(b.owner, nullptr);  // not solid while the player leaves
    frames(8);
    EXPECT_EQ(b.owner, exit);
    frames(10);
    EXPECT_EQ(reactions("gmPlyPipeExitLaunch"), 1);  // its box stays off

    // With flag bit 1 it is never solid; with bit 0 it blows left.
    GM_OBJ_WORK* open = make(215, 800, 200, 0x3);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->pos.x, 832 * kPx);
    EXPECT_EQ(reinterpret_cast<GM_GMK_STEAM_PIPE_WORK*>(open)->gmk.com.collBlock.owner, nullptr);
}

}  // namespace
