// Stage load, rebuild and unload: the wait tasks that bring a stage's data
// into memory before the game main sets the stage up ("GM_LOAD_WAIT"), rebuild
// only the per-play state when the data are still loaded ("GM_REBUILD_WAIT"),
// give everything back and request the next scene ("GM_UNLOAD_WAIT"), or keep
// the data for a retry ("GM_UNLOAD_OBJ_WAIT"); and the boss-data rows of the
// final stage ("GM_LOAD_BBM", "GM_RELEASEBBM").
#pragma once

#include <cstdint>

struct GS_TASK_HEADER;

constexpr uint32_t GM_LOAD_WAIT_PRIORITY = 0x1000;
constexpr uint32_t GM_BOSS_DATA_PRIORITY = 0x800;

// Each task keeps its header here; its release routine clears it.
extern GS_TASK_HEADER* gmLoadWaitTask;     // "GM_LOAD_WAIT" or "GM_REBUILD_WAIT"
extern GS_TASK_HEADER* gmUnloadWaitTask;   // "GM_UNLOAD_WAIT" or "GM_UNLOAD_OBJ_WAIT"
extern GS_TASK_HEADER* gmBossLoadTask;     // "GM_LOAD_BBM"
extern GS_TASK_HEADER* gmBossReleaseTask;  // "GM_RELEASEBBM"

// Work of the boss-data tasks.
struct GM_BOSS_DATA_WORK {
    int32_t row;   // 0-4
    int32_t done;  // 1 once the task's work is finished
};

void gmLoadWaitCreate();
void gmRebuildWaitCreate();
// Full unload; and the unload that keeps the stage data for a retry.
void gmUnloadWaitCreate();
void gmUnloadObjWaitCreate();

// Row 0-4 (the bosses of stages 3, 7, 11, 15 and 16).
void gmBossDataLoad(int32_t row);
void gmBossDataRelease(int32_t row);

// The last step of "GM_UNLOAD_WAIT".
void gmUnloadFinish(GS_TASK_HEADER* header);
