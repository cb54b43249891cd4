// The stage build and release routines of every stage as golden call lists
// against recording doubles: the boss data, the enemy kinds' and gimmick
// families' model sets, the state cleared beside them and the effect sets, in
// their listed order; and which stages and play modes build the enemy of
// every zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/demo/dm_ending.h"
#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_ene_build.h"
#include "game/gimmick/gm_gimmick.h"
#include "game/gimmick/gm_gmk_build.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_msg.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/flow/gm_cutscene.h"

namespace {

std::vector<std::string> calls;
void note(const std::string& call) { calls.push_back(call); }

}  // namespace

GS_GAME_STATUS gsGameStatus = {};
GM_STAGE_FILES gmStageFiles = {};

// ---- doubles ----

// The families and kinds of the stage tables.
// clang-format off
#define GM_TEST_FAMILIES(X) \
    X(Spring) X(DashP) X(GoalPnl) X(Item) X(Spine) X(PMarker) X(FreedAnimal) X(SsRing) \
    X(Land) X(TRope) X(Bridge) X(BLand) X(BWall) X(BObj) X(Pulley) X(Capsule) X(Bumper) \
    X(BumperBlock) X(Bobbin) X(Flipper) X(Stopper) X(Slot) X(SpCtplt) X(SsArrow) X(TpTurn) \
    X(TrumpStage) X(TrumpRoad) X(Cannon) X(Shutter) X(Needle) X(BigRock) X(Rock) X(WaterSlider) \
    X(Spear) X(Switch) X(SwWall) X(Truck) X(DSign) X(Torch) X(Candle) X(RailEnd) X(Dynamite) \
    X(PressWall) X(DTank) X(PillarF) X(Piston) X(BeltConv) X(UpBmpr) X(Seesaw) X(SteamPipe) \
    X(PSteam) X(Gear) X(PPillar) X(SsSquare) X(SsCircle) X(SsEndurance) X(SsGoal) X(SsEmerald) \
    X(SsTime) X(SsRingGate) X(SsOblong)
#define GM_TEST_KINDS(X) \
    X(Tolv) X(Beluta) X(Fesk) X(Durax) X(Waldix) X(Plenth) X(Quib) X(Tirn) X(Zoprim) X(Zopzop) \
    X(Vosh) X(Vordel) X(Wepa) X(Nusk)
// clang-format on
#define GM_TEST_FAMILY(F)                \
    void gmGmk##F##Build() { note(#F); } \
    void gmGmk##F##Release() { note("-" #F); }
GM_TEST_FAMILIES(GM_TEST_FAMILY)
#define GM_TEST_KIND(K)                         \
    void gmEne##K##Build() { note("ene " #K); } \
    void gmEne##K##Release() { note("-ene " #K); }
GM_TEST_KINDS(GM_TEST_KIND)

void gmGmkSlotClearClaim() { note("slot claim cleared"); }
void gmGmkPressWallClearState() { note("press wall cleared"); }
void gmGmkSwitchClearTable() { note("switch table cleared"); }
void gmGmkPPillarClearGroups() { note("pillar groups cleared"); }
void gmGmkDynamiteClearTable() { note("fuse table cleared"); }
void gmBoss1Build() { note("boss 1"); }
void gmBoss2Build() { note("boss 2"); }
void gmBoss3Build() { note("boss 3"); }
void gmBoss4Build() { note("boss 4"); }
void gmBossFinalBuild() { note("boss final"); }
void gmBoss1Flush() { note("-boss 1"); }
void gmBoss2Flush() { note("-boss 2"); }
void gmBoss3Flush() { note("-boss 3"); }
void gmBoss4Flush() { note("-boss 4"); }
void gmBossFinalFlush() { note("-boss final"); }
void gmEffBeginEnemySetBuild(int32_t zone) { note("enemy effects " + std::to_string(zone)); }
void gmEffBeginEnemySetRelease(int32_t zone) { note("-enemy effects " + std::to_string(zone)); }
void gmEffRequestZoneSetBuild(int32_t zone) { note("zone effects " + std::to_string(zone)); }
void gmEffRequestZoneSetRelease(int32_t zone) { note("-zone effects " + std::to_string(zone)); }
void gmEffBuildBossCommonSet() { note("boss effects"); }
void gmEffBeginBossCommonRelease() { note("-boss effects"); }
void gmEffResetBossFileSets() { note("boss file sets reset"); }
void gmMsgBuildStart() { note("message windows"); }
void gmMsgReleaseStart() { note("-message windows"); }
void dmEndingBuild() { note("ending"); }
void dmEndingFlush() { note("-ending"); }
void gmCutsceneLoadModels() { note("cut-scene"); }
void gmCutsceneFreeModels() { note("-cut-scene"); }
void gmCutsceneLoadRocketModels() { note("rocket"); }
void gmCutsceneFreeRocketModels() { note("-rocket"); }
void gmStageBuildSet(GM_MODEL_SET* set, int32_t modelSlot, int32_t textureSlot, uint32_t,
                     uint32_t) {
    note("set " + std::to_string(modelSlot) + "/" + std::to_string(textureSlot));
    set->records = reinterpret_cast<GM_OBJ_MODEL*>(set);
    set->count = 1;
}
void gmStageReleaseSet(GM_MODEL_SET* set) {
    note(set->records != nullptr ? "-set" : "-no set");
    *set = GM_MODEL_SET{};
}
GM_OBJ_MODEL* gmStageQueueModelBuild(void* models, void*, uint32_t, uint32_t optionB, void*) {
    note("player models option " + std::to_string(optionB));
    return static_cast<GM_OBJ_MODEL*>(models);
}
int32_t gmStageArchiveCount(const void*) { return 2; }

namespace {

std::vector<std::string> build(int32_t stage, int32_t playMode = 0) {
    calls.clear();
    gsGameStatus.playMode = playMode;
    gmStageBuildFamilySets(stage);
    return calls;
}

std::vector<std::string> release(int32_t stage, int32_t playMode = 0) {
    calls.clear();
    gsGameStatus.playMode = playMode;
    gmStageReleaseFamilySets(stage);
    return calls;
}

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
        {11, withCommon(false, {"boss 3", "ene Tirn", "ene Zoprim", "Land", "Capsule", "Spear",
                                "PillarF", "enemy effects 2", "zone effects 2", "boss effects"})},
        {12, withCommon(true, {"ene Vordel", "ene Wepa", "ene Nusk", "Land", "Piston", "BeltConv",
                               "UpBmpr", "Seesaw", "Spear", "SteamPipe", "PSteam", "BWall", "BObj",
                               "Gear", "Switch", "switch table cleared", "SwWall",
                               "enemy effects 3", "zone effects 3"})},
        // No zone or boss-common effect set.
        {15, withCommon(false, {"boss 4", "Land", "Capsule"})},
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
        {11, releaseWithCommon(
                 false, {"-boss 3", "-ene Tirn", "-ene Zoprim", "-Land", "-Capsule", "-Spear",
                         "-PillarF", "-enemy effects 2", "-boss effects", "-zone effects 2"})},
        {12, releaseWithCommon(
                 true, {"-ene Vordel", "-ene Wepa", "-ene Nusk", "-Land", "-Piston", "-BeltConv",
                        "-UpBmpr", "-Seesaw", "-Spear", "-SteamPipe", "-PSteam", "-BWall", "-BObj",
                        "-Gear", "-Switch", "-SwWall", "-enemy effects 3", "-zone effects 3"})},
        // The boss-common release finds nothing to release.
        {15, releaseWithCommon(false, {"-boss 4", "-Land", "-Capsule", "-boss effects"})},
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
