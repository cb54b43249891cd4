// The stage build and release routines of every stage as golden call lists
// against recording doubles: the boss data, the enemy kinds' and gimmick
// families' model sets, the state cleared beside them and the effect sets, in
// their listed order; and which stages and play modes build the enemy of
// every zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/stage/build_table/build_table_doubles.h"

namespace {

// The common gimmick sets, the common enemy when the stage has it, the boss
// file-set reset, then the stage's own list.
std::vector<std::string> withCommon(bool tolv, std::vector<std::string> own) {
    std::vector<std::string> all = {"Spring", "DashP",   "GoalPnl",     "Item",
                                    "Spine",  "PMarker", "FreedAnimal", "SsRing"};
    if (tolv)
        all.push_back("ene Tolv");
    all.push_back("boss file sets reset");
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// The stage's own release list, then the common enemy and the common sets.
std::vector<std::string> releaseWithCommon(bool tolv, std::vector<std::string> own) {
    if (tolv)
        own.push_back("-ene Tolv");
    for (const char* f :
         {"Spring", "DashP", "GoalPnl", "Item", "Spine", "PMarker", "FreedAnimal", "SsRing"})
        own.push_back(std::string("-") + f);
    return own;
}

TEST(StageBuildTables, BuildCallsFollowTheListedOrder) {
    struct Case {
        int32_t stage;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, withCommon(true,
                       {"ene Beluta", "ene Fesk", "ene Durax", "ene Waldix", "Land", "TRope",
                        "Bridge", "BLand", "BWall", "BObj", "enemy effects 0", "zone effects 0"})},
        {5, withCommon(true, {"ene Plenth", "ene Quib", "Land", "Bumper", "BumperBlock", "Bobbin",
                              "Flipper", "SpCtplt", "BObj", "SsArrow", "TpTurn", "TrumpStage",
                              "TrumpRoad", "enemy effects 1", "zone effects 1"})},
        // One bumper set, which the blocks share.
        {7, withCommon(false, {"boss 2", "Land", "Capsule", "Bumper", "BumperBlock shares Bumper",
                               "Bobbin", "Flipper", "Shutter", "Needle", "boss effects",
                               "zone effects 1"})},
        {11, withCommon(false, {"boss 3", "ene Tirn", "ene Zoprim", "Land", "Capsule", "Spear",
                                "PillarF", "enemy effects 2", "zone effects 2", "boss effects"})},
        {12, withCommon(true, {"ene Vordel", "ene Wepa", "ene Nusk", "Land", "Piston", "BeltConv",
                               "UpBmpr", "Seesaw", "Spear", "SteamPipe", "PSteam", "BWall", "BObj",
                               "Gear", "Switch", "switch table cleared", "SwWall",
                               "enemy effects 3", "zone effects 3"})},
        // No zone or boss-common effect set.
        {15, withCommon(false, {"boss 4", "Land", "Capsule"})},
        {20, withCommon(false, {"boss final", "Land", "SteamPipe", "Bumper",
                                "BumperBlock shares Bumper", "Bobbin", "Flipper", "Capsule",
                                "Shutter", "PillarF", "Needle", "boss effects", "zone effects 4"})},
        {21, withCommon(false, {"SsSquare", "SsCircle", "SsEndurance", "SsGoal", "SsEmerald",
                                "SsTime", "SsRingGate", "SsArrow", "SsOblong", "Bobbin",
                                "zone effects 5", "message windows"})},
        {28, withCommon(false, {"Land", "set 1029/1030", "ending", "player models option 4",
                                "zone effects 0"})},
    };
    // The ending's player set is built from the first two player files.
    gmStageFiles.player[0].data = &gmStageFiles;
    gmStageFiles.player[1].data = &gmStageFiles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // The ending stage is played in play mode 2.
        EXPECT_EQ(build(c.stage, c.stage == 28 ? 2 : 0), c.calls);
    }
    release(28, 2);
    gmStageFiles = GM_STAGE_FILES{};
}

TEST(StageBuildTables, ReleaseCallsMirrorTheBuilds) {
    struct Case {
        int32_t stage;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, releaseWithCommon(true, {"-ene Beluta", "-ene Fesk", "-ene Durax", "-ene Waldix",
                                     "-Land", "-TRope", "-Bridge", "-BLand", "-BWall", "-BObj",
                                     "-enemy effects 0", "-zone effects 0"})},
        {5, releaseWithCommon(
                true, {"-ene Plenth", "-ene Quib", "-Land", "-Bumper", "-BumperBlock", "-Bobbin",
                       "-Flipper", "-SpCtplt", "-BObj", "-SsArrow", "-TpTurn", "-TrumpStage",
                       "-TrumpRoad", "-enemy effects 1", "-zone effects 1"})},
        {7, releaseWithCommon(
                false, {"-boss 2", "-Land", "-Capsule", "-Bumper", "-BumperBlock", "-Bobbin",
                        "-Flipper", "-Shutter", "-Needle", "-boss effects", "-zone effects 1"})},
        {11, releaseWithCommon(
                 false, {"-boss 3", "-ene Tirn", "-ene Zoprim", "-Land", "-Capsule", "-Spear",
                         "-PillarF", "-enemy effects 2", "-boss effects", "-zone effects 2"})},
        {12, releaseWithCommon(
                 true, {"-ene Vordel", "-ene Wepa", "-ene Nusk", "-Land", "-Piston", "-BeltConv",
                        "-UpBmpr", "-Seesaw", "-Spear", "-SteamPipe", "-PSteam", "-BWall", "-BObj",
                        "-Gear", "-Switch", "-SwWall", "-enemy effects 3", "-zone effects 3"})},
        // The boss-common release finds nothing to release.
        {15, releaseWithCommon(false, {"-boss 4", "-Land", "-Capsule", "-boss effects"})},
        {20,
         releaseWithCommon(false, {"-boss final", "-Land", "-SteamPipe", "-Bumper", "-BumperBlock",
                                   "-Bobbin", "-Flipper", "-Capsule", "-Shutter", "-PillarF",
                                   "-Needle", "-boss effects", "-zone effects 4"})},
        {21,
         releaseWithCommon(false, {"-SsSquare", "-SsCircle", "-SsEndurance", "-SsGoal",
                                   "-SsEmerald", "-SsTime", "-SsRingGate", "-SsArrow", "-SsOblong",
                                   "-Bobbin", "-zone effects 5", "-message windows"})},
        // The rings' set and the player's, which the build queued.
        {28, releaseWithCommon(false, {"-Land", "-set", "-ending", "-set", "-zone effects 0"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        if (c.stage == 28) {
            gmStageFiles.player[0].data = &gmStageFiles;
            gmStageFiles.player[1].data = &gmStageFiles;
            build(28, 2);
        }
        EXPECT_EQ(release(c.stage, c.stage == 28 ? 2 : 0), c.calls);
    }
    gmStageFiles = GM_STAGE_FILES{};
}

// The enemy of every zone: not on the boss stages, stage 11, the final zone
// or the special stages, nor in the ending or cut-scene play modes.
TEST(StageBuildTables, TheCommonEnemyIsBuiltWhereTheStageAndPlayModeHaveIt) {
    const auto has = [](const std::vector<std::string>& list, const std::string& call) {
        return std::find(list.begin(), list.end(), call) != list.end();
    };
    for (int32_t stage = 0; stage < GM_STAGE_COUNT; ++stage) {
        for (int32_t mode : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "stage " << stage << " mode " << mode);
            const bool stageHasIt =
                stage != 3 && stage != 7 && stage != 11 && !(stage >= 15 && stage <= 27);
            const bool expected = stageHasIt && mode != 2 && mode != 3;
            EXPECT_EQ(has(build(stage, mode), "ene Tolv"), expected);
            EXPECT_EQ(has(release(stage, mode), "-ene Tolv"), expected);
        }
    }
    EXPECT_EQ(gmStageActKind[3], 1);
    EXPECT_EQ(gmStageActKind[20], 1);
    EXPECT_EQ(gmStageActKind[21], 2);
    EXPECT_EQ(gmStageActKind[28], 0);
}

}  // namespace
