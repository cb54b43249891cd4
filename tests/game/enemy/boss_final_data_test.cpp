// The final boss's tables and the pure rules over them: footstep segments,
// the beep pace, the backward hop, the hover and volley picks, the sweeping
// reticle's path and the emitters' sound pace.
#include <gtest/gtest.h>

#include <cmath>

#include "game/enemy/gm_boss_final_data.h"

namespace {

// Looks one motion frame up in two tables through the same search, which returns the index of the
// segment holding that frame. The two tables change at different frames, so they need separate
// lookups: at 59.0 the footstep segment is already 1 while the planted leg is still B, and only
// the case at 60.0 shows leg A.
TEST(BossFinalData, WalkSegmentsFollowTheMotionFrame) {
    struct Case {
        float frame;
        int32_t plant;  // planted leg's item
        int32_t step;   // footstep segment
    };
    // Cases sit close to the changes: 58.9 is still step 0 and 59.0 is step 1, so a segment
    // includes its start frame. The last segment has no upper end, as 400 still gives step 4.
    const Case cases[] = {
        {0.0f, GM_BOSS_FINAL_ITEM_LEG_B, 0},   {58.9f, GM_BOSS_FINAL_ITEM_LEG_B, 0},
        {59.0f, GM_BOSS_FINAL_ITEM_LEG_B, 1},  {60.0f, GM_BOSS_FINAL_ITEM_LEG_A, 1},
        {140.0f, GM_BOSS_FINAL_ITEM_LEG_A, 2}, {142.0f, GM_BOSS_FINAL_ITEM_LEG_B, 2},
        {221.0f, GM_BOSS_FINAL_ITEM_LEG_B, 3}, {222.0f, GM_BOSS_FINAL_ITEM_LEG_A, 3},
        {298.0f, GM_BOSS_FINAL_ITEM_LEG_A, 4}, {400.0f, GM_BOSS_FINAL_ITEM_LEG_A, 4},
    };
    for (const Case& c : cases) {
        const int32_t p =
            gmBossFinalWalkSegment(gmBossFinalPlantTable, GM_BOSS_FINAL_PLANT_SEGMENTS, c.frame);
        EXPECT_EQ(gmBossFinalPlantTable[p].which, c.plant) << c.frame;
        EXPECT_EQ(
            gmBossFinalWalkSegment(gmBossFinalStepTable, GM_BOSS_FINAL_STEP_SEGMENTS, c.frame),
            c.step)
            << c.frame;
    }
    const int32_t feet[] = {1, 0, 1, 0, 1};
    for (int i = 0; i < GM_BOSS_FINAL_STEP_SEGMENTS; ++i)
        EXPECT_EQ(gmBossFinalStepTable[i].which, feet[i]);
    // A frame before the first segment gives -1, not 0, so a caller must rule that out before
    // using the result as an index.
    EXPECT_EQ(gmBossFinalWalkSegment(gmBossFinalStepTable, GM_BOSS_FINAL_STEP_SEGMENTS, -1.0f), -1);
}

// The gaps between beeps shrink by the level's pace and never go below 10.
TEST(BossFinalData, BeepsSpeedUpAndNeverComeCloserThanTenFrames) {
    for (int32_t level : {0, 1}) {
        float v = 60.0f;
        int32_t count = 60;
        int32_t last = 0;
        std::vector<int32_t> gaps;
        // Counting from 1 makes the frame number equal the number of calls, so the first gap,
        // measured from 0, is the full starting count of 60.
        for (int32_t frame = 1; frame <= 2000; ++frame) {
            if (gmBossFinalBeepStep(&v, &count, level)) {
                gaps.push_back(frame - last);
                last = frame;
            }
        }
        ASSERT_GT(gaps.size(), 10u);
        EXPECT_EQ(gaps[0], 60);
        // After the first 60 frames the interval is 60 - 60 x step.
        EXPECT_EQ(gaps[1], level == 1 ? 52 : 45);
        for (size_t i = 1; i < gaps.size(); ++i) {
            EXPECT_GE(gaps[i], 10) << level << " " << i;
            EXPECT_LE(gaps[i], gaps[i - 1]);
        }
        // The floor of 10 applies to the gap and not to the stored interval, which runs on down to
        // 0; 2000 frames are enough to reach both.
        EXPECT_EQ(gaps.back(), 10);
        EXPECT_FLOAT_EQ(v, 0.0f);
    }
    EXPECT_STREQ(gmBossFinalBeepCue(1), "FinalBoss21");
    EXPECT_STREQ(gmBossFinalBeepCue(0), "FinalBoss05");
}

// The result is -0.75 times the speed, rounded to nearest with halves away from zero. The small
// inputs tell the roundings apart: truncation would turn -1.5 into -1, and rounding down would
// turn -2.25 into -3.
TEST(BossFinalData, BackwardHopsMoveThreeQuartersBackRounded) {
    EXPECT_EQ(gmBossFinalBackHopSpeed(10 * 4096), -30720);
    EXPECT_EQ(gmBossFinalBackHopSpeed(-5 * 4096), 15360);
    EXPECT_EQ(gmBossFinalBackHopSpeed(3), -2);  // -2.25
    EXPECT_EQ(gmBossFinalBackHopSpeed(2), -2);  // -1.5 away from zero
    EXPECT_EQ(gmBossFinalBackHopSpeed(1), -1);  // -0.75
}

TEST(BossFinalData, HoverTimesByLifeAndDraw) {
    struct Case {
        int32_t life, r, frames;
    };
    // The draw matters only at some lives, so those rows come in pairs either side of a threshold:
    // at life 4 a draw of 2457 gives 60 frames and 2458 gives 30, while at life 8 the same change
    // comes between 3276 and 3277.
    const Case cases[] = {
        {1, 0, 60},    {4, 2457, 60}, {4, 2458, 30}, {4, 4095, 30}, {5, 2048, 120},
        {8, 2049, 60}, {8, 3276, 60}, {8, 3277, 30}, {8, 4095, 30}, {9, 4095, 150},
        {17, 0, 150},  {18, 0, 0},    {33, 4095, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gmBossFinalHoverFrames(c.life, c.r), c.frames) << c.life << " " << c.r;
}

TEST(BossFinalData, VolleysOnlyBetweenLivesTwoAndEight) {
    struct Case {
        int32_t life, wait, shots;
    };
    const Case cases[] = {{1, 0, 0},   {2, 300, 5}, {3, 300, 3}, {4, 300, 3},
                          {5, 480, 3}, {8, 480, 3}, {9, 0, 0},   {33, 0, 0}};
    for (const Case& c : cases) {
        // Lives outside 2 to 8 still get a row, with wait and shots 0, so the pointer is read
        // without a null check.
        const GM_BOSS_FINAL_VOLLEY* v = gmBossFinalVolleyFor(c.life);
        EXPECT_EQ(v->wait, c.wait) << c.life;
        EXPECT_EQ(v->shots, c.shots) << c.life;
    }
}

// Whatever the direction and the drop offset, the reticle ends on the target.
TEST(BossFinalData, TheSweepingReticleEndsExactlyOnTheDropPoint) {
    const float centre = 1000.0f;
    // The arena runs from 744 to 1256, so the offsets of -256 and 256 put the target exactly on an
    // edge, where the slightest overshoot fails the range checks.
    const float left = centre - 256.0f, right = centre + 256.0f;
    for (float ofs : {-256.0f, 0.0f, 256.0f})
        for (int32_t dir : {0, 1}) {
            const float t = centre + ofs;
            EXPECT_FLOAT_EQ(gmBossFinalSweepProgress(1), 1.0f);
            EXPECT_FLOAT_EQ(gmBossFinalSweepX(left, right, t, 1.0f, dir), t) << ofs << " " << dir;
            // It stays inside the arena all the way.
            for (int32_t left240 = 240; left240 >= 1; --left240) {
                // The argument counts down the frames left: 241 gives progress 0 and 1 gives
                // progress 1.
                const float x =
                    gmBossFinalSweepX(left, right, t, gmBossFinalSweepProgress(left240), dir);
                EXPECT_GE(x, left);
                EXPECT_LE(x, right);
            }
        }
    EXPECT_FLOAT_EQ(gmBossFinalSweepProgress(241), 0.0f);
    // A linear sweep would give 121/240, about 0.504, here, so this bound rules it out.
    EXPECT_LT(gmBossFinalSweepProgress(120), 0.5f);  // slow start, fast end
}

TEST(BossFinalData, EmittersSoundEverySecondOrFourthExplosion) {
    // Both rates are exact in binary, so the accumulator gathers no rounding error and the due
    // calls fall on exact multiples: 2, 4, 6 and so on for 0.5, and 4, 8, 12 for 0.25.
    for (float rate : {0.5f, 0.25f}) {
        float acc = 0.0f;
        std::vector<int> due;
        for (int i = 0; i < 12; ++i)
            if (gmBossFinalEmitterSoundDue(&acc, rate))
                due.push_back(i + 1);
        const int every = rate == 0.5f ? 2 : 4;
        ASSERT_EQ(due.size(), static_cast<size_t>(12 / every));
        for (size_t i = 0; i < due.size(); ++i)
            EXPECT_EQ(due[i], every * static_cast<int>(i + 1));
    }
}

TEST(BossFinalData, ShakeAndBreakTablesAsWritten) {
    int32_t sumX = 0, sumY = 0, still = 0;
    for (const auto& s : gmBossFinalShakeTable) {
        sumX += s[0];
        sumY += s[1];
        // Counts the entries that are zero on both axes, the comparison adding 1 or 0.
        still += s[0] == 0 && s[1] == 0;
    }
    EXPECT_EQ(sumX, 0);
    EXPECT_EQ(sumY, 0);
    EXPECT_EQ(still, 16);
    EXPECT_EQ(gmBossFinalCamShake[5][1], 16);
    EXPECT_EQ(gmBossFinalBreakTable[0].node, 26);
    EXPECT_EQ(gmBossFinalBreakTable[21].node, 19);
    EXPECT_EQ(gmBossFinalBreakTable[16].mode, 0);
    EXPECT_EQ(gmBossFinalBreakTable[16].xflag, 0x1u);
    EXPECT_EQ(gmBossFinalBreakTable[18].xflag, 0x2u);
    EXPECT_EQ(gmBossFinalPieceTable[3].capItem, 7);
    EXPECT_EQ(gmBossFinalPieceTable[3].delay, 90);
}

}  // namespace
