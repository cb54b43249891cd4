// The boss-data rows: the bosses build their data when a row is loaded and
// release it when the row is released.
// A kind registry: with its two siblings in this folder, the one place where
// the stage world learns the gimmick families, enemy kinds and bosses it makes.
// Other files of the stage world include a gimmick or enemy header only where
// docs/architecture.md lists it.
#include "game/enemy/gm_boss.h"
#include "game/stage/gm_stage_build.h"

constexpr GM_STAGE_PROC gmBossDataBuildTable[GM_BOSS_ROW_COUNT] = {
    gmBoss1Build, gmBoss2Build, gmBoss3Build, gmBoss4Build, gmBossFinalBuild,
};

constexpr GM_STAGE_PROC gmBossDataReleaseTable[GM_BOSS_ROW_COUNT] = {
    gmBoss1Flush, gmBoss2Flush, gmBoss3Flush, gmBoss4Flush, gmBossFinalFlush,
};
