// datakit's special-stage files: the gimmick archives the stage loads, the
// special effect zone's rows, and the stage-21 act's maze.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

namespace {

TEST(SsArchives, EachFamilysFilesHoldWhatItsReadersTakeAndStage21LoadsThem) {
    struct Case {
        const char* path;
        uint32_t count;
        const char* chunk;
    };
    const Case cases[] = {
        {"G_SS/GMK/GMK_SS_SQUARE_MDL.KYB", 1, "QZOB"},
        {"G_SS/GMK/GMK_SS_SQUARE_MAT.KYB", 1, "QZMA"},
        {"G_SS/GMK/GMK_SS_OBLONG_MDL.KYB", 1, "QZOB"},
        {"G_SS/GMK/GMK_SS_OBLONG_MAT.KYB", 1, "QZMA"},
        {"G_SS/GMK/GMK_SS_CIRCLE_MDL.KYB", 1, "QZOB"},
        {"G_SS/GMK/GMK_SS_ENDURANCE_MDL.KYB", 1, "QZOB"},
        {"G_SS/GMK/GMK_SS_ENDURANCE_MAT.KYB", 1, "QZMA"},
        {"G_SS/GMK/GMK_SS_GOAL_MDL.KYB", 1, "QZOB"},
        {"G_SS/GMK/GMK_SS_EMERALD_MDL.KYB", 7, "QZOB"},
        {"G_SS/GMK/GMK_SS_EMERALD_MTN.KYB", 7, "QZMO"},
        {"G_SS/GMK/GMK_SS_1UP_MDL.KYB", 1, "QZOB"},
        {"G_SS/GMK/GMK_SS_TIME_MDL.KYB", 3, "QZOB"},
        {"G_SS/GMK/GMK_SS_RINGGATE_MDL.KYB", 13, "QZOB"},
        {"G_SS/GMK/GMK_SS_RINGGATE_MAT.KYB", 1, "QZMA"},
        {"G_SS/GMK/GMK_SS_ARROW_MDL.KYB", 1, "QZOB"},
        {"G_SS/GMK/GMK_SS_ARROW_MAT.KYB", 1, "QZMA"},
    };
    const std::vector<std::string> paths = dkStageFilePaths(21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        expectMembersOfChunk(dkStageFile(c.path), c.count, c.chunk);
        EXPECT_NE(std::find(paths.begin(), paths.end(), c.path), paths.end()) << "not loaded";
    }
    // The square's one model holds the untagged frame and the four colours.
    const DkBytes square = member(dkStageFile("G_SS/GMK/GMK_SS_SQUARE_MDL.KYB"), 0);
    EXPECT_GT(square.size(), member(dkStageFile("G_SS/GMK/GMK_SS_GOAL_MDL.KYB"), 0).size());
    // The stage's own map holds the maze; its other map files are the sample's.
    EXPECT_GT(dkStageFile("G_SS/MAP/SS1_MAP.KYB").size(), 64u);
    for (const char* path : {"G_SS/MAP/SS_ATTR.KYB", "G_SS/MAP/SS_M.KYB", "G_SS/MAP/SS_T.KYB"})
        EXPECT_GT(word(dkStageFile(path), 16), 0u) << path;
}

TEST(SsArchives, TheSpecialEffectZoneHoldsTheGimmicksEffects) {
    const std::vector<std::string> paths = dkStageFilePaths(21);
    const auto zone = std::find_if(paths.begin(), paths.end(), [](const std::string& p) {
        return p.find("EFF_ZONESS.KYB") != std::string::npos;
    });
    ASSERT_NE(zone, paths.end());
    const DkBytes archive = dkStageFile(*zone);
    // Rows 0-17 (the blocks' 8, the gate's 9, the time item's 10-17), then
    // the shared textures.
    ASSERT_GE(word(archive, 16), 18u);
    for (uint32_t row = 8; row <= 17; ++row)
        EXPECT_GT(member(archive, row).size(), 0u) << row;
}

TEST(SsArchives, TheStage21ActHoldsTheMaze) {
    DkMapObjects objects;
    ASSERT_TRUE(dkActObjects("ss1", &objects));
    std::map<uint16_t, int> count;
    int flashing = 0, upright = 0, timeVariants = 0, groups = 0;
    int endurance[4] = {};
    for (const DkMapEvent& e : objects.events) {
        ++count[e.type];
        flashing += e.type == 192 && e.param[0] != 0;
        upright += e.type == 292 && (e.flags & 1);
        if (e.type == 196)
            ++endurance[e.flags & 3];
        if (e.type == 199)
            timeVariants |= 1 << (e.flags & 3);
        if (e.type == 291)
            groups |= 1 << e.param[0];
    }
    EXPECT_EQ(count[80], 1);
    EXPECT_EQ(flashing, 8);
    EXPECT_EQ(count[292], 2);
    EXPECT_EQ(upright, 1);
    for (int n : endurance)
        EXPECT_EQ(n, 1);
    EXPECT_EQ(count[193], 1);
    EXPECT_EQ(count[194], 2);
    EXPECT_EQ(count[195], 1);
    EXPECT_EQ(timeVariants, 0x7);
    EXPECT_EQ(groups, 0x7);
    EXPECT_EQ(count[200], 1);
    EXPECT_EQ(count[198], 1);
    EXPECT_EQ(count[197], 1);
    EXPECT_GE(objects.rings.size(), 35u) << "enough rings for the gate";
}

}  // namespace
