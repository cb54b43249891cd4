// The screen fade task and its record, on a real task list and draw list.
#include <gtest/gtest.h>

#include <cstring>

#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_draw.h"
#include "tests/game/system/task_fixture.h"

namespace {

class Fade : public GameTaskTest {
protected:
    static void SetUpTestSuite() {
        GameTaskTest::SetUpTestSuite();
        // The suite setup can run again in one process, as with a repeated test run, while the
        // draw library is set up only once.
        static bool ready = false;
        if (!ready) {
            kyDrawInit(0x10000, 0x10000, 0x1000);
            kyDrawListInit(0);
            ready = true;
        }
    }
    // One call moves a running fade by one step, so the loops below count steps by counting
    // frames.
    void frame() {
        kyDrawListSwap();
        kyTaskListRun(list);
    }
    // The record has two quads and buf picks one. Red is in the top byte of the colour and alpha
    // in the lowest, so 0x000000FF is opaque black.
    static uint32_t shownColor() {
        const UR_FADE_WORK* w = urFadeGetWork();
        return w->quad[w->buf][0].color;
    }
};

TEST_F(Fade, APresetFadeReachesItsEndOnItsLastStepAndHoldsThere) {
    urFadeStartPreset(1, 0, 32.0f);  // clear to opaque black
    EXPECT_EQ(urFadeIsActive(), 1);
    // A length of 32 takes 32 frames: after 31 the fade is still not done, and the next one ends
    // it.
    for (int step = 1; step <= 31; ++step) {
        frame();
        EXPECT_EQ(urFadeIsDone(), 0) << step;
    }
    frame();
    EXPECT_EQ(urFadeIsDone(), 1);
    EXPECT_EQ(shownColor(), 0x000000FFu);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(shownColor(), 0x000000FFu) << "an opaque end colour stays on screen";
    EXPECT_EQ(urFadeIsActive(), 1);
}

TEST_F(Fade, ARestartKeepsOrDropsThePresentColour) {
    urFadeStartPreset(2, 0, 4.0f);  // white, opaque to clear
    frame();
    frame();
    EXPECT_EQ(shownColor(), 0xFFFFFF80u) << "half-way, 127.5 rounds up";
    // The second argument keeps the present colour, so the start colour passed here (0, 0, 0, 0)
    // is ignored. The new start is the unrounded 127.5, not the 128 that went into the vertex.
    UR_FADE_WORK* work = urFadeStart(0, 1, 0, 0, 0, 0, 0, 0, 0, 255, 10.0f);
    EXPECT_EQ(work, urFadeGetWork()) << "the running task is re-targeted";
    EXPECT_FLOAT_EQ(work->from[0], 255.0f);
    EXPECT_FLOAT_EQ(work->from[3], 127.5f);
    urFadeStart(0, 0, 0, 0, 255, 255, 0, 0, 255, 0, 10.0f);
    EXPECT_FLOAT_EQ(work->cur[2], 255.0f) << "keep-current 0 jumps to the new start";
    EXPECT_FLOAT_EQ(work->cur[0], 0.0f);
}

TEST_F(Fade, HoldRepeatsOneStep) {
    urFadeStartPreset(1, 0, 10.0f);
    frame();
    // The hold covers a single frame: elapsed stays at 1 for the next run and goes on to 2 in the
    // one after.
    urFadeHold();
    frame();
    EXPECT_FLOAT_EQ(urFadeGetWork()->elapsed, 1.0f);
    frame();
    EXPECT_FLOAT_EQ(urFadeGetWork()->elapsed, 2.0f);
}

TEST_F(Fade, EndDetachesTheFadeWhichLingersTwoRuns) {
    urFadeEnd();  // none running: nothing happens
    EXPECT_EQ(urFadeIsDone(), 1);
    urFadeStartPreset(0, 0, 32.0f);
    // Taken before the end, since the check after the first linger run reads the detached record.
    // It is not read after the later runs, by which time the task has left the list.
    UR_FADE_WORK* first = urFadeGetWork();
    frame();
    urFadeEnd();
    EXPECT_EQ(urFadeIsActive(), 0);
    EXPECT_EQ(urFadeIsDone(), 1);
    frame();
    EXPECT_FLOAT_EQ(first->elapsed, 1.0f) << "the first linger run";
    frame();
    frame();
    int live = 0;
    // Head and tail are sentinels, so the walk starts behind the one and stops at the other; each
    // task with the fade's name adds 1.
    for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
        live += std::strcmp(t->name, "UR_FADE_SYS") == 0;
    EXPECT_EQ(live, 0);
    urFadeStartPreset(0, 0, 8.0f);  // a new task
    EXPECT_EQ(urFadeIsActive(), 1);
    EXPECT_FLOAT_EQ(urFadeGetWork()->length, 8.0f);
}

TEST_F(Fade, PauseLevelZeroStopsWhileTheGameIsPausedTheAlwaysFormGoesOn) {
    for (bool always : {false, true}) {
        if (always)
            urFadeStartPresetAlways(1, 0, 10.0f);
        else
            urFadeStartPreset(1, 0, 10.0f);
        gsTaskPauseCurrent = gsTaskPauseRequested = 2;
        frame();
        frame();
        EXPECT_FLOAT_EQ(urFadeGetWork()->elapsed, always ? 2.0f : 0.0f) << always;
        // The pause levels are globals that outlast the round, so they return to -1 before the
        // ended fade gets its three frames to leave the list.
        gsTaskPauseCurrent = gsTaskPauseRequested = -1;
        urFadeEnd();
        for (int i = 0; i < 3; ++i)
            frame();
    }
}

TEST(FadeRecord, InitLaysOutTheQuadAndThePrimitive) {
    UR_FADE_WORK work;
    // Filling the record with junk makes a field that the setup forgets show up, where zeroed
    // memory could pass as a correct 0.
    std::memset(&work, 0xAB, sizeof work);
    urFadeInitWork(&work, 0xEFFF, 15, 0, 0x1FF, 0, 0, 255, 0, 0, 0, 0, 8.0f, 1, 0);
    EXPECT_FLOAT_EQ(work.from[0], 255.0f) << "only the low byte of a colour counts";
    EXPECT_EQ(work.flags, UR_FADE_VISIBLE);
    EXPECT_EQ(work.buf, 1);
    // The primitive points into its own record, at the quad chosen by buf and at the matrix. A
    // plain copy of the record would still refer to the old one.
    EXPECT_EQ(work.prim.vertices, work.quad[1]);
    EXPECT_EQ(work.prim.matrix, &work.matrix);
    EXPECT_EQ(work.prim.vertexCount, 4);
    EXPECT_EQ(work.prim.kind, 1);
    EXPECT_EQ(work.prim.texIndex, -1);
    EXPECT_EQ(work.prim.sourceFactor, 0x302);
    EXPECT_EQ(work.prim.destFactor, 0x303);
    EXPECT_EQ(work.prim.depthWriteOff, 1);
    // Both quads are checked, as each must have its corners before it is drawn: vertex 1 lies at
    // (0, 720) and vertex 3 at (1280, 720).
    EXPECT_FLOAT_EQ(work.quad[0][3].x, 1280.0f);
    EXPECT_FLOAT_EQ(work.quad[0][3].y, 720.0f);
    EXPECT_FLOAT_EQ(work.quad[1][1].y, 720.0f);
    EXPECT_FLOAT_EQ(work.quad[1][1].x, 0.0f);
}

}  // namespace
