// datakit's archives of the later zones' enemy kinds (models per kind,
// motions, material motions) and the written acts that place them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/datakit/kyb_read.h"
#include "tests/datakit/map_objects_read.h"
#include "tools/datakit/dk_stage.h"

namespace {

TEST(EnemyZoneArchives, EachKindsFilesHoldItsModelsAndMotions) {
    struct Case {
        const char* path;
        uint32_t count;
        const char* chunk;  // of every member
    };
    const Case cases[] = {
        {"G_ZONE3/ENE/ENE_TIRN_MDL.KYB", 1, "QZOB"},
        {"G_ZONE3/ENE/ENE_TIRN_MTN.KYB", 8, "QZMO"},
        {"G_ZONE3/ENE/ENE_ZOPRIM_MDL.KYB", 2, "QZOB"},
        {"G_ZONE3/ENE/ENE_ZOPRIM_MTN.KYB", 1, "QZMO"},
        {"G_ZONE3/ENE/ENE_ZOPZOP_MDL.KYB", 2, "QZOB"},
        {"G_ZONE3/ENE/ENE_ZOPZOP_MTN.KYB", 1, "QZMO"},
        {"G_ZONE3/ENE/ENE_VOSH_MDL.KYB", 1, "QZOB"},
        {"G_ZONE3/ENE/ENE_VOSH_MTN.KYB", 4, "QZMO"},
        {"G_ZONE4/ENE/ENE_VORDEL_MDL.KYB", 2, "QZOB"},
        {"G_ZONE4/ENE/ENE_VORDEL_MTN.KYB", 1, "QZMO"},
        {"G_ZONE4/ENE/ENE_VORDEL_MAT.KYB", 1, "QZMA"},
        {"G_ZONE4/ENE/ENE_WEPA_MDL.KYB", 1, "QZOB"},
        {"G_ZONE4/ENE/ENE_WEPA_MTN.KYB", 3, "QZMO"},
        {"G_ZONE4/ENE/ENE_NUSK_MDL.KYB", 3, "QZOB"},
        {"G_ZONE4/ENE/ENE_NUSK_MTN.KYB", 12, "QZMO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        expectMembersOfChunk(dkStageFile(c.path), c.count, c.chunk);
    }
    EXPECT_EQ(word(dkStageFile("G_ZONE3/ENE/ENE_TIRN_TEX.KYB"), 16), 2u);
}

// Counted in the written maps: the stage writer once answered both maps
// before the acts with the kinds were asked, so the lists never reached a
// file.
TEST(EnemyZoneArchives, TheZoneActsPlaceTheKinds) {
    struct Case {
        int stage;
        const char* map;
        std::map<int, int> types;  // type: count, of the types listed
    };
    const Case cases[] = {
        {9, "G_ZONE3/MAP/ZONE32_MAP.KYB", {{80, 1}, {11, 1}, {12, 1}, {6, 3}, {247, 1}, {13, 2}}},
        {13, "G_ZONE4/MAP/ZONE42_MAP.KYB", {{80, 1}, {8, 2}, {9, 2}, {14, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        const ReadMapObjects read = readMapObjects(dkStageFile(c.map));
        ASSERT_TRUE(read.ok);
        std::map<int, int> types;
        for (const ReadMapObjects::Event& e : read.events)
            if (c.types.count(e.type) != 0)
                ++types[e.type];
        EXPECT_EQ(types, c.types);
    }
    // The burrowers: one in switch mode on switch 5 beside the floor switch,
    // one that never turns by itself.
    const ReadMapObjects read = readMapObjects(dkStageFile("G_ZONE3/MAP/ZONE32_MAP.KYB"));
    int switchMode = 0, neverTurns = 0;
    for (const ReadMapObjects::Event& e : read.events) {
        switchMode += e.type == 6 && (e.flags & 0x4) && e.param[1] == 5;
        neverTurns += e.type == 6 && (e.flags & 0x2);
    }
    EXPECT_EQ(switchMode, 1);
    EXPECT_EQ(neverTurns, 1);
    EXPECT_GT(word(dkStageFile("G_ZONE3/MAP/ZONE3_M.KYB"), 16), 0u);
}

}  // namespace
