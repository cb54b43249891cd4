// The stage-3 act's objects: the start, the one-screen arena closed by its
// set area, the zone-1 boss's spawner over it and the capsule right of it.
#include <gtest/gtest.h>

#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss1.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

namespace {

TEST(Boss1Act, TheStageThreeActHoldsTheArenaTheSpawnerAndTheCapsule) {
    DkMapObjects objects;
    ASSERT_TRUE(dkActObjects("zone1boss", &objects));
    int starts = 0, areas = 0, spawners = 0, capsules = 0;
    int32_t left = 0, right = 0, spawnerX = 0, capsuleX = 0;
    for (const DkMapEvent& e : objects.events) {
        starts += e.type == 80;
        if (e.type == 332) {
            ++areas;
            left = e.x + 2 * static_cast<int8_t>(e.param[0]);
            right = left + 2 * e.param[2];
        }
        if (e.type == 59) {
            ++spawners;
            spawnerX = e.x;
        }
        if (e.type == 163) {
            ++capsules;
            capsuleX = e.x;
        }
    }
    EXPECT_EQ(1, starts);
    EXPECT_EQ(1, areas);
    EXPECT_EQ(1, spawners);
    EXPECT_EQ(1, capsules);
    // A one-screen arena (384 px) with the spawner inside, the capsule beyond.
    EXPECT_EQ(384, right - left);
    EXPECT_GT(spawnerX, left);
    EXPECT_LT(spawnerX, right);
    EXPECT_GT(capsuleX, right);
    EXPECT_GT(dkStageFile("G_ZONE1/MAP/ZONE1BOSS_MAP.KYB").size(), 64u);
}

}  // namespace
