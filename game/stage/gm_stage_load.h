// Stage asset loading: the loader tasks "GM_LOAD" (every file of a stage) and
// "GM_LOAD_BB" (the files of one boss-data row), and the frees of what they
// stored.
#pragma once

#include <cstdint>

// Loader status: none, loading, finished.
enum : int {
    GM_LOAD_NONE = 0,
    GM_LOAD_LOADING = 1,
    GM_LOAD_FINISHED = 3,
};

// Queues the stage's files; a player row of 0xFFFF loads no player files.
void gmLoadCreate(int32_t mode, uint16_t stage, const uint16_t* playerRow);
void gmLoadBbCreate(int32_t bossRow);
// Kills the running loader, when one exists.
void gmLoadKill();
int gmLoadGetStatus();

void gmStageFreeCommonFiles();
void gmStageFreeStageFiles();
// The enemy files and the boss archive, after a boss-data row.
void gmStageFreeEnemyFiles();

// What the loader stored for the stage and the boss data.
struct GM_STAGE_FILES {
    void* bossArchive;  // relocated
    void* cockpit;      // "G_COM/CPIT/CPIT_MAIN.KYB", relocated, members prepared
    uint32_t cockpitSize;
};
extern GM_STAGE_FILES gmStageFiles;
