// datakit's final-boss archive and the final zone's act objects.
#include <gtest/gtest.h>

#include <map>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss_final.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

// The word at byte 16 of an archive is its member count, and nested members such as the texture
// archive are read in the same way.
TEST(BossFinalArchive, MembersHoldModelsTexturesAndMotions) {
    const DkBytes archive = dkStageFile("G_ZONEF/BOSS/BOSS05.KYB");
    ASSERT_EQ(50u, word(archive, 16));  // the effect members follow (boss_final_fx_archive_test)
    expectMembersOfChunk(member(archive, 0), 8, "QZOB");
    EXPECT_EQ(9u, word(member(archive, 1), 16));  // the list and eight images
    expectMembersOfChunk(member(archive, 2), DK_BOSS_FINAL_BODY_MOTIONS, "QZMO");
    expectMembersOfChunk(member(archive, 4), DK_BOSS_FINAL_PILOT_MOTIONS, "QZMO");
    expectMembersOfChunk(member(archive, 8), DK_BOSS_FINAL_HAND_MOTIONS, "QZMO");
    for (uint32_t m : {3u, 5u, 6u, 7u})
        EXPECT_EQ("QZMA", text(member(archive, m), 32, 4)) << m;
}

TEST(BossFinalArchive, TheFinalZonesActHoldsTheArena) {
    DkMapObjects objects;
    ASSERT_TRUE(dkActObjects("bossfinal", &objects));
    std::map<uint16_t, const DkMapEvent*> byType;
    // The map points into objects.events, so that vector must outlive it unchanged; of several
    // events of one type the last one stays.
    for (const DkMapEvent& e : objects.events)
        byType[e.type] = &e;
    // Asserted before the lookups below, since operator[] on an absent type would insert a null
    // pointer that they then dereference.
    for (uint16_t type : {80, 281, 282, 55})
        ASSERT_TRUE(byType.count(type)) << type;
    // The trigger before the spawner; the marker's row of 8 blocks under it.
    EXPECT_LT(byType[281]->x, byType[55]->x);
    const DkMapEvent& marker = *byType[282];
    // The signed offset and the width count in 8-pixel units: a sum of 64 gives 512 pixels, 8
    // blocks. The division truncates, so sums up to 71 pass too.
    EXPECT_EQ(8, (marker.param[2] + static_cast<int8_t>(marker.param[0])) * 8 / 64);
    EXPECT_LE(marker.x, byType[55]->x);
    EXPECT_GT(marker.x + 8 * 64, byType[55]->x);
    EXPECT_GT(dkStageFile("G_ZONEF/MAP/ZONEFB_MAP.KYB").size(), 64u);
}
