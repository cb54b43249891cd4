// Recording doubles of every routine the stage build and release tables call
// (the families, the enemy kinds unless a test builds the real ones, the
// bosses, the effect sets, the message windows, the ending and the cut-scene)
// and of the model-set queue, and the two walks that collect the calls.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "game/demo/dm_ending.h"
#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_ene_build.h"
#include "game/flow/gm_cutscene.h"
#include "game/gimmick/gm_gimmick.h"
#include "game/gimmick/gm_gmk_build.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_msg.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"

namespace {

// Swaps the routines the stage tables call for recorders that append one text per call to a shared
// list, so that a test can compare the order of a walk as plain strings. A leading "-" marks a
// release. The two walks at the end clear the list, set the play mode, run the table routine for
// one stage and return a copy of what was noted. The model-set recorders also fill and empty the
// holder they are given, so a build leaves state that a later release sees, although the list
// starts afresh.
std::vector<std::string> calls;
void note(const std::string& call) { calls.push_back(call); }

}  // namespace

// These globals and the recorders below are ordinary definitions, not inline ones, so just one
// source file of a linked program may include this header; a second would define the same symbols
// again.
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
// A test that links the kinds' own routines defines GM_TEST_REAL_KINDS before including this
// header, which leaves this list unexpanded and avoids defining them twice.
#define GM_TEST_KINDS(X) \
    X(Tolv) X(Beluta) X(Fesk) X(Durax) X(Waldix) X(Plenth) X(Quib) X(Tirn) X(Zoprim) X(Zopzop) \
    X(Vosh) X(Vordel) X(Wepa) X(Nusk)
// clang-format on
#define GM_TEST_FAMILY(F)                \
    void gmGmk##F##Build() { note(#F); } \
    void gmGmk##F##Release() { note("-" #F); }
// Each name becomes a build and a release function; Spring, for example, notes "Spring" and
// "-Spring".
GM_TEST_FAMILIES(GM_TEST_FAMILY)
#define GM_TEST_KIND(K)                         \
    void gmEne##K##Build() { note("ene " #K); } \
    void gmEne##K##Release() { note("-ene " #K); }
#ifndef GM_TEST_REAL_KINDS
GM_TEST_KINDS(GM_TEST_KIND)
#endif

void gmGmkBumperBlockUseBumperSet() { note("BumperBlock shares Bumper"); }
// The clearing routines get texts of their own, so a golden list also fixes where a clear falls
// among the builds, as with "switch table cleared" right after "Switch".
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
// The zone is part of the text, so a call with the wrong zone fails the comparison just as a
// missing call does.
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
                     uint32_t optionB) {
    // The option appears only when it is not zero: slots 734 and 735 with option 4 give "set
    // 734/735 option 4", while 1029 and 1030 with 0 give "set 1029/1030".
    note("set " + std::to_string(modelSlot) + "/" + std::to_string(textureSlot) +
         (optionB != 0 ? " option " + std::to_string(optionB) : ""));
    // The holder's own address serves as a non-null mark that it was built; it points to no model
    // and must not be read as one.
    set->records = reinterpret_cast<GM_OBJ_MODEL*>(set);
    set->count = 1;
}
void gmStageReleaseSet(GM_MODEL_SET* set) {
    // The note has to come before the reset, which wipes the mark it reads. A second release of
    // the same holder therefore notes "-no set".
    note(set->records != nullptr ? "-set" : "-no set");
    *set = GM_MODEL_SET{};
}
// Hands back the models pointer it was given, so the caller gets a non-null result exactly when
// that pointer was non-null.
GM_OBJ_MODEL* gmStageQueueModelBuild(void* models, void*, uint32_t, uint32_t optionB, void*) {
    note("player models option " + std::to_string(optionB));
    return static_cast<GM_OBJ_MODEL*>(models);
}
// Answers 2 without looking at the archive, which lets a test pass any address as file data.
int32_t gmStageArchiveCount(const void*) { return 2; }

namespace {

// The mode is set before the walk because the calls depend on it: stage 0 builds Tolv in mode 0
// but not in mode 2.
std::vector<std::string> build(int32_t stage, int32_t playMode = 0) {
    calls.clear();
    gsGameStatus.playMode = playMode;
    gmStageBuildFamilySets(stage);
    return calls;
}

// Does not build first, so the set holders are released as earlier walks left them.
std::vector<std::string> release(int32_t stage, int32_t playMode = 0) {
    calls.clear();
    gsGameStatus.playMode = playMode;
    gmStageReleaseFamilySets(stage);
    return calls;
}

}  // namespace
