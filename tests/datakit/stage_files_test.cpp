// The stage writer: every path of a stage's load lists, once, and the
// effect archives laid out as the effect sets read them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_stage.h"

namespace {

bool contains(const std::vector<std::string>& paths, const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST(StageFiles, EveryListOfTheStageOnce) {
    struct Case {
        int stage;
        size_t count;
        const char* path;
    };
    const Case cases[] = {
        {5, 94, "G_ZONE2/GMK/GMK_TRUMPROAD_MTN.KYB"},
        // Both devices' control hints.
        {21, 70, "G_SS/MSG/G_MSG_SS_key.KYB"},
        // The final stage's boss-data rows: every boss archive, stage 11's
        // kinds; its shutter, loaded into two slot ranges, is one file.
        {16, 80, "G_ZONE4/BOSS/BOSS04.KYB"},
        // The data root's "bb" folder.
        {19, 39, "bb/gmstage.bb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        const std::vector<std::string> paths = dkStageFilePaths(c.stage);
        EXPECT_EQ(paths.size(), c.count);
        EXPECT_TRUE(contains(paths, c.path));
        EXPECT_TRUE(contains(paths, "G_COM/CPIT/CPIT_MAIN.KYB"));
    }
    EXPECT_TRUE(dkStageFilePaths(30).empty());
    EXPECT_EQ(dkPauseFilePaths().size(), 7u + 2 * 6);
}

// Effect data in the rows' members, the shared texture archive after them,
// particle models and their texture archives where the model rows say.
TEST(StageFiles, EffectArchivesHoldWhatTheSetsRead) {
    struct Case {
        const char* path;
        uint32_t count;
        uint32_t textures;  // a texture archive member
        uint32_t model;     // a model member, or 0
        uint32_t effect;    // an effect-data member
    };
    const Case cases[] = {
        {"G_COM/EFF/EFF_CMN.KYB", 113, 103, 106, 102}, {"G_ZONE1/EFF/EFF_ZONE1.KYB", 13, 12, 0, 11},
        {"G_ZONE3/EFF/EFF_ZONE3.KYB", 59, 58, 57, 53}, {"G_COM/EFF/EFF_E002.KYB", 3, 2, 0, 1},
        {"G_COM/EFF/EFF_E014.KYB", 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const DkBytes archive = dkStageFile(c.path);
        ASSERT_GE(archive.size(), 32u);
        EXPECT_EQ(word(archive, 16), c.count);
        const DkBytes textures = member(archive, c.textures);
        EXPECT_EQ(text(textures, 0, 4), "#KYB");
        EXPECT_EQ(text(member(textures, 0), 0, 4), "#TXB");
        if (c.model != 0) {
            EXPECT_EQ(text(member(archive, c.model), 32, 4), "QZOB");
        }
        EXPECT_EQ(text(member(archive, c.effect), 1, 3), "KYE");
    }
    // Files no reader uses yet are empty archives.
    const DkBytes empty = dkStageFile("G_SS/GMK/GMK_SS_UNKNOWN_MDL.KYB");
    EXPECT_EQ(word(empty, 16), 0u);
}

TEST(StageFiles, TheWriterWritesEveryFileUnderTheRoot) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("datakit_stage_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string root = dir.string() + "/";
    ASSERT_TRUE(dkWriteStageFiles(root, 19));
    for (const std::string& path : dkStageFilePaths(19))
        EXPECT_TRUE(std::filesystem::exists(root + path)) << path;
    EXPECT_TRUE(std::filesystem::exists(root + "G_COM/MENU/G_PAUSE_P_SP.KYB"));
    EXPECT_FALSE(dkWriteStageFiles(root, -1));
    std::filesystem::remove_all(dir);
}

// Every zone act (the ending stage and the special stages too) has an act of its own: a map archive
// with its collision and object grids, no two alike.
TEST(StageFiles, EveryZoneActHasAnActOfItsOwn) {
    const char* const paths[] = {
        "G_ZONE1/MAP/ZONE11_MAP.KYB", "G_ZONE1/MAP/ZONE12_MAP.KYB",
        "G_ZONE1/MAP/ZONE13_MAP.KYB", "G_ZONE1/MAP/ZONE1BOSS_MAP.KYB",
        "G_ZONE2/MAP/ZONE21_MAP.KYB", "G_ZONE2/MAP/ZONE22_MAP.KYB",
        "G_ZONE2/MAP/ZONE23_MAP.KYB", "G_ZONE2/MAP/ZONE2BOSS_MAP.KYB",
        "G_ZONE3/MAP/ZONE31_MAP.KYB", "G_ZONE3/MAP/ZONE32_MAP.KYB",
        "G_ZONE3/MAP/ZONE33_MAP.KYB", "G_ZONE3/MAP/ZONE3BOSS_MAP.KYB",
        "G_ZONE4/MAP/ZONE41_MAP.KYB", "G_ZONE4/MAP/ZONE42_MAP.KYB",
        "G_ZONE4/MAP/ZONE43_MAP.KYB", "G_ZONE4/MAP/ZONE4BOSS_MAP.KYB",
        "G_ZONEF/MAP/ZONEFB_MAP.KYB", "G_ZONE1/MAP/ZONE1E_MAP.KYB",
        "G_SS/MAP/SS1_MAP.KYB",       "G_SS/MAP/SS2_MAP.KYB",
        "G_SS/MAP/SS3_MAP.KYB",       "G_SS/MAP/SS4_MAP.KYB",
        "G_SS/MAP/SS5_MAP.KYB",       "G_SS/MAP/SS6_MAP.KYB",
        "G_SS/MAP/SS7_MAP.KYB",
    };
    std::vector<DkBytes> maps;
    for (const char* path : paths) {
        maps.push_back(dkStageFile(path));
        ASSERT_GE(maps.back().size(), 32u) << path;
        EXPECT_GE(word(maps.back(), 16), 9u) << path << ": map members 0-8";
    }
    for (size_t i = 0; i < maps.size(); ++i)
        for (size_t j = i + 1; j < maps.size(); ++j)
            EXPECT_NE(maps[i], maps[j]) << paths[i] << " and " << paths[j];
}

// The sample data set holds every stage's files, so a play that goes on from
// act to act, or starts in any act, finds what it loads.
TEST(StageFiles, TheSampleHoldsEveryStagesFiles) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("datakit_all_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string root = dir.string() + "/";
    ASSERT_TRUE(dkWriteSample(root));
    for (int stage = 0; stage < 30; ++stage)
        for (const std::string& path : dkStageFilePaths(stage))
            EXPECT_TRUE(std::filesystem::exists(root + path)) << "stage " << stage << ": " << path;
    for (const std::string& path : dkPauseFilePaths())
        EXPECT_TRUE(std::filesystem::exists(root + path)) << path;
    std::filesystem::remove_all(dir);
}

}  // namespace
