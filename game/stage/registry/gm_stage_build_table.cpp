// The stage build and release routines by stage id: per stage, in the listed
// order, the boss data, the model sets of the enemy kinds and the gimmick
// families (each kept by its owner), the state cleared beside them, and the
// effect sets. A release mirrors its build: the boss data first, the sets in
// build order, then the effect sets.
// A kind registry: with its two siblings in this folder, the one place where
// the stage world learns the gimmick families, enemy kinds and bosses it makes.
// Other files of the stage world include a gimmick or enemy header only where
// docs/architecture.md lists it.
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

// Stage kind by id: 1 for the boss stages 3, 7, 11 and 15 and for the whole final zone (16-20), 2
// for the special stages 21-27, 0 for the rest. The ending (28) and the cut-scene (29) hold 0 as
// well, so a 0 alone does not mean a normal act; buildsCommonEnemy asks the play mode too.
constexpr int32_t gmStageActKind[GM_STAGE_COUNT] = {
    0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 0, 0,
};

namespace {

// Effect zones: the four zones, the final zone, the special stages.
constexpr int32_t kEffectZone1 = 0;
constexpr int32_t kEffectZone2 = 1;
constexpr int32_t kEffectZone3 = 2;
constexpr int32_t kEffectZone4 = 3;
constexpr int32_t kEffectZoneFinal = 4;
// The seven special stages share this one set. The ending and the cut-scene have no number of
// their own here and use kEffectZone1.
constexpr int32_t kEffectZoneSpecial = 5;

constexpr uint16_t kStageBoss3 = 11;
constexpr uint16_t kStageZone1Pulley = 2;
constexpr uint16_t kStageZone4Pillars = 14;
// Tested against gsGameStatus.playMode in buildsCommonEnemy. The stage kind cannot tell the ending
// and the cut-scene from a normal act, since gmStageActKind gives 0 for stages 28 and 29.
constexpr int32_t kPlayModeEnding = 2;
constexpr int32_t kPlayModeCutscene = 3;

// The ending stage's own sets: its rings (slots 1029/1030) and the player's
// body model from the first two player files.
constexpr int32_t kEndingRingModelSlot = 1029;
constexpr int32_t kEndingRingTextureSlot = 1030;
constexpr uint32_t kPlayerOptionB = 4;

}  // namespace

// These two sets sit outside the unnamed namespace, so other files can reach them. They start
// zeroed, are filled by endingBuild and handed back by endingRelease.
GM_MODEL_SET gmStageEndingRings = {};
GM_MODEL_SET gmStageEndingPlayer = {};

namespace {

// Builds straight from the two player files in gmStageFiles, not from model and texture slots like
// the rings, so both files must be in memory by the time the ending stage is built.
void buildEndingPlayer() {
    void* models = gmStageFiles.player[0].data;
    void* textures = gmStageFiles.player[1].data;
    // Without either file the set keeps what it held before, which is zeros on a first visit, and
    // the rest of the ending is still built.
    if (models == nullptr || textures == nullptr)
        return;
    gmStageEndingPlayer.records =
        gmStageQueueModelBuild(models, textures, 0, kPlayerOptionB, nullptr);
    // The count follows the record pointer: when no records come back it is 0, so a loop over the
    // count never touches a null array.
    gmStageEndingPlayer.count =
        gmStageEndingPlayer.records != nullptr ? gmStageArchiveCount(models) : 0;
}

// ---- the first zone (stages 0-3) ----

void zone1Build(int32_t stage) {
    gmEneBelutaBuild();
    gmEneFeskBuild();
    gmEneDuraxBuild();
    gmEneWaldixBuild();
    gmGmkLandBuild();
    // The table sends stages 0-2 here and stage 3 to zone1BossBuild, so this adds the pulley to
    // stage 2 alone. zone1Release repeats the test; a family built under a condition needs the
    // same condition in the release.
    if (stage == kStageZone1Pulley)
        gmGmkPulleyBuild();
    gmGmkTRopeBuild();
    gmGmkBridgeBuild();
    gmGmkBLandBuild();
    gmGmkBWallBuild();
    gmGmkBObjBuild();
    // Effects follow the model sets: the enemy effects, then the zone's own. The boss stage builds
    // no zone enemies and takes the boss common set instead of the enemy one.
    gmEffBeginEnemySetBuild(kEffectZone1);
    gmEffRequestZoneSetBuild(kEffectZone1);
}

// No handles are passed, because each family keeps its own set. Every build call therefore has to
// be paired by hand with a release call here; a family left out would not be given back by this
// routine.
void zone1Release(int32_t stage) {
    gmEneBelutaRelease();
    gmEneFeskRelease();
    gmEneDuraxRelease();
    gmEneWaldixRelease();
    gmGmkLandRelease();
    if (stage == kStageZone1Pulley)
        gmGmkPulleyRelease();
    gmGmkTRopeRelease();
    gmGmkBridgeRelease();
    gmGmkBLandRelease();
    gmGmkBWallRelease();
    gmGmkBObjRelease();
    gmEffBeginEnemySetRelease(kEffectZone1);
    gmEffRequestZoneSetRelease(kEffectZone1);
}

// The stage id is not needed, but the parameter stays so that the routine fits GM_STAGE_ROUTINE
// and can stand in the table.
void zone1BossBuild(int32_t) {
    gmBoss1Build();
    gmGmkLandBuild();
    gmGmkCapsuleBuild();
    gmEffBuildBossCommonSet();
    gmEffRequestZoneSetBuild(kEffectZone1);
}

void zone1BossRelease(int32_t) {
    gmBoss1Flush();
    gmGmkLandRelease();
    gmGmkCapsuleRelease();
    gmEffBeginBossCommonRelease();
    gmEffRequestZoneSetRelease(kEffectZone1);
}

// ---- the second zone (stages 4-7) ----

void zone2Build(int32_t stage) {
    gmEnePlenthBuild();
    gmEneQuibBuild();
    gmGmkLandBuild();
    gmGmkBumperBuild();
    gmGmkBumperBlockBuild();
    gmGmkBobbinBuild();
    gmGmkFlipperBuild();
    // Stage 5 has a gimmick list of its own. Stages 4 and 6 share the other branch: stage 4 gets
    // the stopper, slot, gmGmkSpCtplt and gmGmkBObj sets, stage 6 those four plus the cannon,
    // gmGmkBWall and gmGmkSsArrow.
    if (stage == 5) {
        gmGmkSpCtpltBuild();
        gmGmkBObjBuild();
        gmGmkSsArrowBuild();
        gmGmkTpTurnBuild();
        gmGmkTrumpStageBuild();
        gmGmkTrumpRoadBuild();
    } else {
        gmGmkStopperBuild();
        gmGmkSlotBuild();
        // Clears state rather than building a set, so it has no counterpart in zone2Release.
        gmGmkSlotClearClaim();
        if (stage == 6)
            gmGmkCannonBuild();
        gmGmkSpCtpltBuild();
        // The tests for stage 6 are spread out instead of gathered in one block because that keeps
        // the order of the sets. zone2Release has the same three tests in the same places.
        if (stage == 6)
            gmGmkBWallBuild();
        gmGmkBObjBuild();
        if (stage == 6)
            gmGmkSsArrowBuild();
    }
    gmEffBeginEnemySetBuild(kEffectZone2);
    gmEffRequestZoneSetBuild(kEffectZone2);
}

void zone2Release(int32_t stage) {
    gmEnePlenthRelease();
    gmEneQuibRelease();
    gmGmkLandRelease();
    gmGmkBumperRelease();
    gmGmkBumperBlockRelease();
    gmGmkBobbinRelease();
    gmGmkFlipperRelease();
    // The id must be the one the stage was built with. Releasing stage 5 as stage 4 would skip the
    // two trump families and release a stopper and a slot set this visit never built.
    if (stage == 5) {
        gmGmkSpCtpltRelease();
        gmGmkBObjRelease();
        gmGmkSsArrowRelease();
        gmGmkTpTurnRelease();
        gmGmkTrumpStageRelease();
        gmGmkTrumpRoadRelease();
    } else {
        gmGmkStopperRelease();
        gmGmkSlotRelease();
        if (stage == 6)
            gmGmkCannonRelease();
        gmGmkSpCtpltRelease();
        if (stage == 6)
            gmGmkBWallRelease();
        gmGmkBObjRelease();
        if (stage == 6)
            gmGmkSsArrowRelease();
    }
    gmEffBeginEnemySetRelease(kEffectZone2);
    gmEffRequestZoneSetRelease(kEffectZone2);
}

void zone2BossBuild(int32_t) {
    gmBoss2Build();
    gmGmkLandBuild();
    gmGmkCapsuleBuild();
    // One bumper set: the arena's blocks take their models from it.
    gmGmkBumperBuild();
    // Must come after gmGmkBumperBuild, since the blocks use that set. Stages 4-6 call
    // gmGmkBumperBlockBuild instead.
    gmGmkBumperBlockUseBumperSet();
    gmGmkBobbinBuild();
    gmGmkFlipperBuild();
    gmGmkShutterBuild();
    gmGmkNeedleBuild();
    gmEffBuildBossCommonSet();
    gmEffRequestZoneSetBuild(kEffectZone2);
}

void zone2BossRelease(int32_t) {
    gmBoss2Flush();
    gmGmkLandRelease();
    gmGmkCapsuleRelease();
    gmGmkBumperRelease();
    // The same call ends both cases: the blocks' own build in stages 4-6, and the shared bumper
    // set here and in the final zone. It runs after the bumper's release each time.
    gmGmkBumperBlockRelease();
    gmGmkBobbinRelease();
    gmGmkFlipperRelease();
    gmGmkShutterRelease();
    gmGmkNeedleRelease();
    gmEffBeginBossCommonRelease();
    gmEffRequestZoneSetRelease(kEffectZone2);
}

// ---- the water zone (stages 8-11) ----

void zone3Enemies() {
    gmEneTirnBuild();
    gmEneZoprimBuild();
    gmEneZopzopBuild();
    gmEneVoshBuild();
}

void zone3EnemiesRelease() {
    gmEneTirnRelease();
    gmEneZoprimRelease();
    gmEneZopzopRelease();
    gmEneVoshRelease();
}

// Used by both branches of zone3Build, at a different point in each order. The table is cleared
// along with the build so that a stage does not start on the entries of an earlier one. There is
// no release twin: zone3Release calls the two releases itself.
void zone3Switches() {
    gmGmkSwitchBuild();
    gmGmkSwitchClearTable();
    gmGmkSwWallBuild();
}

void zone3Build(int32_t stage) {
    zone3Enemies();
    gmGmkLandBuild();
    // Stage 9 has its own list; stages 8 and 10 share the other, to which stage 10 adds the press
    // wall and gmGmkDTank. The spear, gmGmkBWall, gmGmkBObj and the switch pair occur in both
    // branches, but at different places in the order.
    if (stage == 9) {
        gmGmkSpearBuild();
        gmGmkBWallBuild();
        gmGmkBObjBuild();
        gmGmkTruckBuild();
        zone3Switches();
        gmGmkDSignBuild();
        gmGmkTorchBuild();
        gmGmkCandleBuild();
        gmGmkRailEndBuild();
        gmGmkDynamiteBuild();
        // Like the other clearing steps, this belongs to the build only; zone3Release gives back
        // the set and has no step for the table.
        gmGmkDynamiteClearTable();
    } else {
        gmGmkBigRockBuild();
        gmGmkWaterSliderBuild();
        gmGmkSpearBuild();
        if (stage == 10) {
            gmGmkPressWallBuild();
            gmGmkPressWallClearState();
        }
        gmGmkBWallBuild();
        gmGmkBObjBuild();
        if (stage == 10)
            gmGmkDTankBuild();
        // The rolling rock: the rock models again, with the texture list of
        // the rock texture archive's first member.
        gmGmkRockBuild();
        zone3Switches();
    }
    gmEffBeginEnemySetBuild(kEffectZone3);
    gmEffRequestZoneSetBuild(kEffectZone3);
}

void zone3Release(int32_t stage) {
    zone3EnemiesRelease();
    gmGmkLandRelease();
    // The branches must stay in step with zone3Build. The switch and gmGmkSwWall releases appear
    // in each branch because zone3Switches was called from each.
    if (stage == 9) {
        gmGmkSpearRelease();
        gmGmkBWallRelease();
        gmGmkBObjRelease();
        gmGmkTruckRelease();
        gmGmkSwitchRelease();
        gmGmkSwWallRelease();
        gmGmkDSignRelease();
        gmGmkTorchRelease();
        gmGmkCandleRelease();
        gmGmkRailEndRelease();
        gmGmkDynamiteRelease();
    } else {
        gmGmkBigRockRelease();
        gmGmkWaterSliderRelease();
        gmGmkSpearRelease();
        if (stage == 10)
            gmGmkPressWallRelease();
        gmGmkBWallRelease();
        gmGmkBObjRelease();
        if (stage == 10)
            gmGmkDTankRelease();
        gmGmkRockRelease();
        gmGmkSwitchRelease();
        gmGmkSwWallRelease();
    }
    gmEffBeginEnemySetRelease(kEffectZone3);
    gmEffRequestZoneSetRelease(kEffectZone3);
}

void zone3BossBuild(int32_t) {
    gmBoss3Build();
    // Two of the zone's four enemy kinds are built, so the calls stand here instead of
    // zone3Enemies. Among the zone boss routines this is the one that also asks for the enemy
    // effects.
    gmEneTirnBuild();
    gmEneZoprimBuild();
    gmGmkLandBuild();
    gmGmkCapsuleBuild();
    gmGmkSpearBuild();
    // The arena's pillar (1016/1017) and wall (1019/1020).
    gmGmkPillarFBuild();
    gmEffBeginEnemySetBuild(kEffectZone3);
    gmEffRequestZoneSetBuild(kEffectZone3);
    gmEffBuildBossCommonSet();
}

void zone3BossRelease(int32_t) {
    gmBoss3Flush();
    gmEneTirnRelease();
    gmEneZoprimRelease();
    gmGmkLandRelease();
    gmGmkCapsuleRelease();
    gmGmkSpearRelease();
    gmGmkPillarFRelease();
    gmEffBeginEnemySetRelease(kEffectZone3);
    // The boss common set goes before the zone set, though the build asked for the zone set first.
    // The enemy effects lead in both.
    gmEffBeginBossCommonRelease();
    gmEffRequestZoneSetRelease(kEffectZone3);
}

// ---- the fourth zone (stages 12-15) ----

void zone4Build(int32_t stage) {
    gmEneVordelBuild();
    gmEneWepaBuild();
    gmEneNuskBuild();
    gmGmkLandBuild();
    gmGmkPistonBuild();
    gmGmkBeltConvBuild();
    gmGmkUpBmprBuild();
    gmGmkSeesawBuild();
    gmGmkSpearBuild();
    gmGmkSteamPipeBuild();
    gmGmkPSteamBuild();
    // Stage 14 adds two families, each followed by the clearing of its state. zone4Release repeats
    // the test for the two sets and needs no step for the cleared state.
    if (stage == kStageZone4Pillars) {
        gmGmkPressWallBuild();
        gmGmkPressWallClearState();
        gmGmkPPillarBuild();
        gmGmkPPillarClearGroups();
    }
    gmGmkBWallBuild();
    gmGmkBObjBuild();
    gmGmkGearBuild();
    // The same sequence as zone3Switches: the switch set, its table cleared, then gmGmkSwWall. A
    // change to it has to be made in both places.
    gmGmkSwitchBuild();
    gmGmkSwitchClearTable();
    gmGmkSwWallBuild();
    gmEffBeginEnemySetBuild(kEffectZone4);
    gmEffRequestZoneSetBuild(kEffectZone4);
}

void zone4Release(int32_t stage) {
    gmEneVordelRelease();
    gmEneWepaRelease();
    gmEneNuskRelease();
    gmGmkLandRelease();
    gmGmkPistonRelease();
    gmGmkBeltConvRelease();
    gmGmkUpBmprRelease();
    gmGmkSeesawRelease();
    gmGmkSpearRelease();
    gmGmkSteamPipeRelease();
    gmGmkPSteamRelease();
    if (stage == kStageZone4Pillars) {
        gmGmkPressWallRelease();
        gmGmkPPillarRelease();
    }
    gmGmkBWallRelease();
    gmGmkBObjRelease();
    gmGmkGearRelease();
    gmGmkSwitchRelease();
    gmGmkSwWallRelease();
    gmEffBeginEnemySetRelease(kEffectZone4);
    gmEffRequestZoneSetRelease(kEffectZone4);
}

void zone4BossBuild(int32_t) {
    gmBoss4Build();
    gmGmkLandBuild();
    gmGmkCapsuleBuild();
}

void zone4BossRelease(int32_t) {
    gmBoss4Flush();
    gmGmkLandRelease();
    gmGmkCapsuleRelease();
    gmEffBeginBossCommonRelease();
}

// ---- the final zone (stages 16-20) ----

void finalBuild(int32_t stage) {
    // The table sends stages 16, 17, 18 and 20 here, and 19 to finalLandBuild. Stage 20 alone
    // loads the final boss data; the gimmick and effect sets that follow are the same for all
    // four.
    if (stage == 20)
        gmBossFinalBuild();
    gmGmkLandBuild();
    gmGmkSteamPipeBuild();
    // One bumper set, shared by the blocks of the zone-2 arena.
    gmGmkBumperBuild();
    gmGmkBumperBlockUseBumperSet();
    gmGmkBobbinBuild();
    gmGmkFlipperBuild();
    gmGmkCapsuleBuild();
    gmGmkShutterBuild();
    gmGmkPillarFBuild();
    gmGmkNeedleBuild();
    gmEffBuildBossCommonSet();
    gmEffRequestZoneSetBuild(kEffectZoneFinal);
}

void finalRelease(int32_t stage) {
    // Has to match the test in finalBuild, or stages 16-18 would flush boss data that their build
    // never loaded.
    if (stage == 20)
        gmBossFinalFlush();
    gmGmkLandRelease();
    gmGmkSteamPipeRelease();
    gmGmkBumperRelease();
    gmGmkBumperBlockRelease();
    gmGmkBobbinRelease();
    gmGmkFlipperRelease();
    gmGmkCapsuleRelease();
    gmGmkShutterRelease();
    gmGmkPillarFRelease();
    gmGmkNeedleRelease();
    gmEffBeginBossCommonRelease();
    gmEffRequestZoneSetRelease(kEffectZoneFinal);
}

// Serves stage 19, which needs just the land set and the final zone's effects: no boss data, no
// bumpers or needles and no boss common effects.
void finalLandBuild(int32_t) {
    gmGmkLandBuild();
    gmEffRequestZoneSetBuild(kEffectZoneFinal);
}

void finalLandRelease(int32_t) {
    gmGmkLandRelease();
    gmEffRequestZoneSetRelease(kEffectZoneFinal);
}

// ---- the special stages (21-27) ----

void specialBuild(int32_t) {
    // One list for all the special stages, whatever the id. They take no gmGmkLand set, unlike the
    // acts and the boss stages. gmGmkSsArrow is shared with stages 5 and 6, the bobbin with the
    // second and the final zone.
    gmGmkSsSquareBuild();
    gmGmkSsCircleBuild();
    gmGmkSsEnduranceBuild();
    gmGmkSsGoalBuild();
    // The emerald set, then the 1-up set.
    gmGmkSsEmeraldBuild();
    gmGmkSsTimeBuild();
    gmGmkSsRingGateBuild();
    gmGmkSsArrowBuild();
    gmGmkSsOblongBuild();
    gmGmkBobbinBuild();
    gmEffRequestZoneSetBuild(kEffectZoneSpecial);
    // The special stages are the only ones whose table routines start the message build;
    // specialRelease ends with the matching gmMsgReleaseStart.
    gmMsgBuildStart();
}

void specialRelease(int32_t) {
    gmGmkSsSquareRelease();
    gmGmkSsCircleRelease();
    gmGmkSsEnduranceRelease();
    gmGmkSsGoalRelease();
    gmGmkSsEmeraldRelease();
    gmGmkSsTimeRelease();
    gmGmkSsRingGateRelease();
    gmGmkSsArrowRelease();
    gmGmkSsOblongRelease();
    gmGmkBobbinRelease();
    gmEffRequestZoneSetRelease(kEffectZoneSpecial);
    gmMsgReleaseStart();
}

// ---- the ending stage (28) and the cut-scene stage (29) ----

void endingBuild(int32_t) {
    gmGmkLandBuild();
    gmStageBuildSet(&gmStageEndingRings, kEndingRingModelSlot, kEndingRingTextureSlot, 0, 0);
    dmEndingBuild();
    buildEndingPlayer();
    gmEffRequestZoneSetBuild(kEffectZone1);
}

void endingRelease(int32_t) {
    gmGmkLandRelease();
    gmStageReleaseSet(&gmStageEndingRings);
    dmEndingFlush();
    // Reached even when buildEndingPlayer returned early, so the set passed here may be an empty
    // one.
    gmStageReleaseSet(&gmStageEndingPlayer);
    gmEffRequestZoneSetRelease(kEffectZone1);
}

void cutsceneBuild(int32_t) {
    // Beyond the families common to all stages the cut-scene builds no gimmick set. The effects
    // are asked for around the model loads, while cutsceneRelease frees both model groups before
    // it touches the effects.
    gmEffBuildBossCommonSet();
    gmCutsceneLoadModels();
    // The rocket (1082/1083).
    gmCutsceneLoadRocketModels();
    gmEffRequestZoneSetBuild(kEffectZone1);
}

void cutsceneRelease(int32_t) {
    gmCutsceneFreeModels();
    gmCutsceneFreeRocketModels();
    gmEffBeginBossCommonRelease();
    gmEffRequestZoneSetRelease(kEffectZone1);
}

// The stages that build the enemy of every zone: not the boss stages, the
// final zone, the special stages, stage 11, the ending or the cut-scene.
bool buildsCommonEnemy(int32_t stage) {
    // An id outside the table counts as kind 1, so it never indexes the array and gets no common
    // enemy.
    const int32_t kind = stage >= 0 && stage < GM_STAGE_COUNT ? gmStageActKind[stage] : 1;
    // Read anew at the release, so playMode must give the same answer at build and release. If it
    // changed in between, the gmEneTolv set would stay loaded or be released without a build.
    const int32_t mode = gsGameStatus.playMode;
    return stage != kStageBoss3 && kind != 1 && kind != 2 && mode != kPlayModeEnding &&
           mode != kPlayModeCutscene;
}

}  // namespace

// Indexed by stage id, so a routine's position decides which stage it serves: entry 19 is
// finalLandBuild, entry 20 is finalBuild again.
constexpr GM_STAGE_ROUTINE gmStageBuildTable[GM_STAGE_COUNT] = {
    zone1Build,   zone1Build,     zone1Build,   zone1BossBuild, zone2Build,   zone2Build,
    zone2Build,   zone2BossBuild, zone3Build,   zone3Build,     zone3Build,   zone3BossBuild,
    zone4Build,   zone4Build,     zone4Build,   zone4BossBuild, finalBuild,   finalBuild,
    finalBuild,   finalLandBuild, finalBuild,   specialBuild,   specialBuild, specialBuild,
    specialBuild, specialBuild,   specialBuild, specialBuild,   endingBuild,  cutsceneBuild,
};

// Compare with the build table by index, not by row, since the rows here hold five entries and
// there six. Entry 19 closes the fourth row here but is second in the fourth row there.
constexpr GM_STAGE_ROUTINE gmStageReleaseTable[GM_STAGE_COUNT] = {
    zone1Release,     zone1Release,     zone1Release,     zone1BossRelease, zone2Release,
    zone2Release,     zone2Release,     zone2BossRelease, zone3Release,     zone3Release,
    zone3Release,     zone3BossRelease, zone4Release,     zone4Release,     zone4Release,
    zone4BossRelease, finalRelease,     finalRelease,     finalRelease,     finalLandRelease,
    finalRelease,     specialRelease,   specialRelease,   specialRelease,   specialRelease,
    specialRelease,   specialRelease,   specialRelease,   endingRelease,    cutsceneRelease,
};

// Builds the eight gimmick families every stage has, then the common enemy, then the stage's own
// sets through the table. An id outside the table still gets the eight families.
void gmStageBuildFamilySets(int32_t stage) {
    gmGmkSpringBuild();
    gmGmkDashPBuild();
    gmGmkGoalPnlBuild();
    gmGmkItemBuild();
    gmGmkSpineBuild();
    gmGmkPMarkerBuild();
    gmGmkFreedAnimalBuild();
    gmGmkSsRingBuild();
    if (buildsCommonEnemy(stage))
        gmEneTolvBuild();
    // Has to precede the table call: the boss routines ask for the boss common set there, and a
    // reset afterwards would hit what they had just requested.
    gmEffResetBossFileSets();
    if (stage >= 0 && stage < GM_STAGE_COUNT)
        gmStageBuildTable[stage](stage);
}

// Goes through the groups in the reverse order of the build (stage sets, common enemy, common
// families) but keeps the build order inside each group. Needs the same id as the build.
void gmStageReleaseFamilySets(int32_t stage) {
    if (stage >= 0 && stage < GM_STAGE_COUNT)
        gmStageReleaseTable[stage](stage);
    if (buildsCommonEnemy(stage))
        gmEneTolvRelease();
    gmGmkSpringRelease();
    gmGmkDashPRelease();
    gmGmkGoalPnlRelease();
    gmGmkItemRelease();
    gmGmkSpineRelease();
    gmGmkPMarkerRelease();
    gmGmkFreedAnimalRelease();
    gmGmkSsRingRelease();
}
