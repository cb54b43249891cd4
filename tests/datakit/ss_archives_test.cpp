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

// Each special stage's act: a maze walled all round by blocks (the ball
// ignores the map's terrain), with a gate for each of the stage's ring
// counts and rings enough for the largest, the emerald and the goal inside.
TEST(SsArchives, EachSpecialStagesActHoldsAWalledMazeWithItsGates) {
    const struct {
        const char* act;
        int gates;
        size_t rings;  // the stage's largest gate count
    } acts[] = {{"ss1", 2, 67}, {"ss2", 1, 55}, {"ss3", 1, 80}, {"ss4", 3, 52},
                {"ss5", 5, 99}, {"ss6", 9, 99}, {"ss7", 4, 99}};
    for (const auto& a : acts) {
        SCOPED_TRACE(a.act);
        DkMapObjects objects;
        ASSERT_TRUE(dkActObjects(a.act, &objects));
        std::map<uint16_t, int> count;
        int left = 1 << 30, right = 0, top = 1 << 30, bottom = 0;
        for (const DkMapEvent& e : objects.events) {
            ++count[e.type];
            if (e.type == 192 || e.type == 292) {
                left = std::min(left, int{e.x});
                right = std::max(right, int{e.x});
                top = std::min(top, int{e.y});
                bottom = std::max(bottom, int{e.y});
            }
        }
        EXPECT_EQ(count[80], 1);
        EXPECT_EQ(count[200], a.gates);
        EXPECT_EQ(count[198], 1);
        EXPECT_EQ(count[197], 1);
        EXPECT_EQ(count[199], 3);
        EXPECT_GE(count[196], 1);
        EXPECT_GE(count[193] + count[194], 1);
        EXPECT_GE(objects.rings.size(), a.rings);
        // Everything the ball can reach lies within the walls.
        for (const DkMapEvent& e : objects.events)
            if (e.type == 80 || e.type == 197 || e.type == 198 || e.type == 199) {
                EXPECT_GT(int{e.x}, left) << e.type;
                EXPECT_LT(int{e.x}, right) << e.type;
                EXPECT_GT(int{e.y}, top) << e.type;
                EXPECT_LT(int{e.y}, bottom) << e.type;
            }
        for (const DkMapRing& r : objects.rings) {
            EXPECT_GT(int{r.x}, left);
            EXPECT_LT(int{r.x}, right);
        }
    }
}

}  // namespace
