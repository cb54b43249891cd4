// The ending's objects on the object system without their model sets: the
// bursts' firing, growing, fading and the wrap of their tables, a trigger
// during a burst, the figure's two timelines, the visitor's frame counts and
// the carried object riding the figure's node.
#include <gtest/gtest.h>

#include "game/demo/dm_ending.h"
#include "game/demo/dm_ending_local.h"
#include "game/include/gm_obj_flags.h"
#include "tests/game/enemy/node_model_fixture.h"

namespace {

constexpr FX32 kPx = 4096;

class Ending : public NodeModelTest {
protected:
    // One frame of the objects.
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            run();
    }
};

DM_ENDING_BURST* burst(GM_OBJ_WORK* obj) { return reinterpret_cast<DM_ENDING_BURST*>(obj); }

TEST_F(Ending, ABurstWaitsForItsTriggerAndDelayThenGrowsAndFades) {
    GM_OBJ_WORK* obj = dmEndingBurstCreate(20, 3);
    ASSERT_NE(obj, nullptr);
    DM_ENDING_BURST* b = burst(obj);
    EXPECT_EQ(b->baseX, 8 * kPx);
    EXPECT_EQ(b->baseY, -62 * kPx);
    step(30);
    EXPECT_EQ(b->counter, 0) << "nothing before the trigger";
    dmEndingBurstTrigger(obj);
    step(20);
    EXPECT_EQ(b->trigger, 1) << "still counting the delay";
    step(1);
    EXPECT_EQ(b->trigger, 0) << "fired after 20 frames";
    // Six particles from the base, the first straight down at 1 + 1/8 px.
    EXPECT_EQ(b->particles[0].velX, 0);
    EXPECT_EQ(b->particles[0].velY, 512 + 4096);
    // 3 x 10922 falls two units short of a half turn: truncated, -4095.
    EXPECT_EQ(b->particles[3].velY, 512 - 4095);
    EXPECT_EQ(b->particles[0].pos.z, -3);
    // Growing: alpha by tenths, ten frames, then sixty frames of fading.
    step(5);
    EXPECT_FLOAT_EQ(b->alpha, 0.5f);
    EXPECT_EQ(b->particles[0].velY, 512 + 4096 + 5 * 64);
    step(5);
    EXPECT_EQ(b->counter, 60) << "the fade starts after the counter passed 9";
    step(59);
    EXPECT_EQ(b->counter, 1);
    EXPECT_NEAR(b->alpha, 1.0f / 60.0f, 1e-6f);
    step(1);
    EXPECT_EQ(b->alpha, 0.0f);
    EXPECT_EQ(b->baseIndex, 4);
    EXPECT_EQ(b->sparkIndex, 4);
    EXPECT_EQ(b->baseY, -40 * kPx);
    dmEndingRemove(obj);
}

TEST_F(Ending, IndicesWrapFromTwelveAndATriggerDuringABurstFiresOnceItWaits) {
    GM_OBJ_WORK* obj = dmEndingBurstCreate(0, 12);
    ASSERT_NE(obj, nullptr);
    DM_ENDING_BURST* b = burst(obj);
    dmEndingBurstTrigger(obj);
    step(1);
    EXPECT_EQ(b->trigger, 0) << "no delay: fired at once";
    step(3);
    dmEndingBurstTrigger(obj);
    step(67);
    EXPECT_EQ(b->baseIndex, 0);
    EXPECT_EQ(b->sparkIndex, 0);
    EXPECT_EQ(b->baseX, -128 * kPx);
    EXPECT_EQ(b->trigger, 1) << "kept while growing and fading";
    step(1);
    EXPECT_EQ(b->trigger, 0) << "fired again once waiting";
    // Spark set 12 reads rows 12 to 14 of the fifteen.
    EXPECT_EQ(dmEndingSparkOffsets[14].x, 17);
    dmEndingRemove(obj);
}

TEST_F(Ending, TheFigureIsReadyAfter120FramesInTheOrdinaryEnding) {
    GM_OBJ_WORK* obj = dmEndingFigureCreate();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->pos.y, -16 * kPx);
    EXPECT_EQ(obj->pos.z, -20 * kPx);
    EXPECT_EQ(obj->angle.y, 0xD555);
    uint32_t* mode = dmEndingFigureMode(obj);
    step(119);
    EXPECT_FALSE(*mode & DM_ENDING_FIG_READY);
    step(1);
    EXPECT_TRUE(*mode & DM_ENDING_FIG_READY);
    dmEndingRemove(obj);
}

TEST_F(Ending, TheBestEndingsFigureComesDownWaitsAndRisesBack) {
    GM_OBJ_WORK* obj = dmEndingFigureCreate();
    ASSERT_NE(obj, nullptr);
    uint32_t* mode = dmEndingFigureMode(obj);
    *mode |= DM_ENDING_FIG_BEST | DM_ENDING_FIG_WAITED;
    step(200);
    EXPECT_EQ(obj->pos.y, -180 * kPx) << "waits for its go bit";
    *mode |= DM_ENDING_FIG_GO;
    step(1);
    EXPECT_FALSE(*mode & DM_ENDING_FIG_GO);
    step(60);
    EXPECT_EQ(obj->pos.y, -180 * kPx) << "60 frames before it moves";
    step(139);
    EXPECT_EQ(obj->pos.y, -41 * kPx);
    step(1);
    EXPECT_EQ(obj->pos.y, -40 * kPx);
    EXPECT_TRUE(*mode & DM_ENDING_FIG_READY);
    step(180);
    EXPECT_FALSE(*mode & DM_ENDING_FIG_WAITED) << "cleared after the wait";
    step(99);
    EXPECT_FALSE(*mode & DM_ENDING_FIG_DESCENDING);
    EXPECT_EQ(obj->pos.y, -40 * kPx - 99 * 2457);
    step(1);
    EXPECT_TRUE(*mode & DM_ENDING_FIG_DESCENDING);
    // 140 px at 2457 units a frame: passes -180 px in frame 234.
    step(133);
    EXPECT_FALSE(*mode & DM_ENDING_FIG_ARRIVED);
    step(1);
    EXPECT_TRUE(*mode & DM_ENDING_FIG_ARRIVED);
    EXPECT_EQ(obj->pos.y, -180 * kPx);
    dmEndingRemove(obj);
}

// Without a model nothing clears the motion-end bit once set, so every
// check of a motion end passes: the visitor's steps then take exactly their
// frame counts.
TEST_F(Ending, TheVisitorStandsGetsReadyTakesOffAndIsGone) {
    GM_OBJ_WORK* obj = dmEndingVisitorCreate();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->pos.y, 24 * kPx);
    EXPECT_EQ(obj->angle.y, 0x3FFF);
    obj->dispFlags |= GM_DISP_MOTION_END;
    step(300 + 30 + 60);
    EXPECT_EQ(obj->groundSpeed, 50 * 512) << "grows while at most 25292";
    const FX32 x = obj->pos.x;
    step(119);
    EXPECT_EQ(obj->pos.x, x + 119 * 0x12000);
    EXPECT_EQ(dmEndingVisitorIsGone(obj), 0);
    step(1);
    EXPECT_EQ(dmEndingVisitorIsGone(obj), 1);
    EXPECT_TRUE(obj->dispFlags & GM_DISP_HIDDEN);
    dmEndingVisitorClearGone(obj);
    EXPECT_EQ(dmEndingVisitorIsGone(obj), 0);
    dmEndingRemove(obj);
}

TEST_F(Ending, NullObjectsAreRefusedQuietly) {
    dmEndingBurstTrigger(nullptr);
    dmEndingVisitorClearGone(nullptr);
    dmEndingRemove(nullptr);
    EXPECT_EQ(dmEndingFigureMode(nullptr), nullptr);
    EXPECT_EQ(dmEndingVisitorIsGone(nullptr), 0);
    // A carried object of no figure stays where it is.
    GM_OBJ_WORK* carried = dmEndingCarriedCreate(nullptr);
    ASSERT_NE(carried, nullptr);
    step(3);
    EXPECT_EQ(carried->pos.y, 0);
    dmEndingRemove(carried);
}

}  // namespace
