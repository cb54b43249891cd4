// datakit's zone-2 boss archive and the stage-7 act: what each member holds
// for the boss's readers, and the arena's records.
#include <gtest/gtest.h>

#include <string>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss2.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

TEST(Boss2Archive, TheMembersHoldWhatTheBossReads) {
    const DkBytes archive = dkStageFile("G_ZONE2/BOSS/BOSS02.KYB");
    ASSERT_EQ(16u, word(archive, 16));
    // Models, textures and the two motion archives are archives; the eight
    // effects read "KYE"; the two texture archives are archives.
    for (uint32_t m : {0u, 1u, 2u, 4u, 14u, 15u})
        EXPECT_EQ("KYB", text(member(archive, m), 1, 3)) << m;
    for (uint32_t m = 6; m <= 13; ++m)
        EXPECT_EQ("KYE", text(member(archive, m), 1, 3)) << m;
    EXPECT_EQ(3u, word(member(archive, 0), 16));
    // Every motion the tables play: up to 22 for body and rider.
    EXPECT_EQ(23u, word(member(archive, 2), 16));
    EXPECT_EQ(23u, word(member(archive, 4), 16));
    EXPECT_FALSE(member(archive, 3).empty());
    EXPECT_FALSE(member(archive, 5).empty());
    // The rage motion outlasts the 119 frames before the rage effects.
    EXPECT_GT(dkBoss2MotionEnd(0, 16), 119.0f);
}

TEST(Boss2Archive, TheStageSevenActHoldsTheArena) {
    DkMapObjects objects;
    ASSERT_TRUE(dkActObjects("zone2boss", &objects));
    int starts = 0, areas = 0, startShutters = 0, endShutters = 0, needles = 0, blocks = 0;
    int spawners = 0, capsules = 0;
    int32_t left = 0, right = 0, top = 0, bottom = 0, capsuleX = 0, endX = 0, spawnerY = 0;
    for (const DkMapEvent& e : objects.events) {
        starts += e.type == 80;
        startShutters += e.type == 261;
        needles += e.type == 263;
        blocks += e.type >= 146 && e.type <= 155;
        if (e.type == 332) {
            ++areas;
            left = e.x + 2 * static_cast<int8_t>(e.param[0]);
            top = e.y + 2 * static_cast<int8_t>(e.param[1]);
            right = left + 2 * e.param[2];
            bottom = top + 2 * e.param[3];
        }
        if (e.type == 262) {
            ++endShutters;
            endX = e.x;
        }
        if (e.type == 58) {
            ++spawners;
            spawnerY = e.y;
        }
        if (e.type == 163) {
            ++capsules;
            capsuleX = e.x;
        }
    }
    EXPECT_EQ(1, starts);
    EXPECT_EQ(1, areas);
    EXPECT_EQ(1, startShutters);
    EXPECT_EQ(1, endShutters);
    EXPECT_EQ(3, needles);
    EXPECT_EQ(2, blocks);
    EXPECT_EQ(1, spawners);
    EXPECT_EQ(1, capsules);
    // Room for the routes: 192 px above and below the arena's middle.
    EXPECT_GE((bottom - top) / 2, 192);
    EXPECT_EQ(right, endX);
    EXPECT_GT(capsuleX, endX);
    // The claw (100 px below the body) reaches a player standing on the floor.
    EXPECT_GE(spawnerY + 100, 384 - 32);
    EXPECT_GT(dkStageFile("G_ZONE2/MAP/ZONE2BOSS_MAP.KYB").size(), 64u);
}
