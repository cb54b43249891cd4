// Stage asset loading: the loader tasks "GM_LOAD" (every file of a stage) and
// "GM_LOAD_BB" (the files of one boss-data row), the store routines that keep
// each file where the stage finds it, and the frees of what they stored.
#pragma once

#include <cstdint>

#include "game/stage/gm_stage_asset.h"

struct GS_TASK_HEADER;
struct KY_FILE_REQUEST;

// Loader status: none, loading, finished.
enum : int {
    GM_LOAD_NONE = 0,
    GM_LOAD_LOADING = 1,
    GM_LOAD_FINISHED = 3,
};

// Entry states.
enum : int32_t {
    GM_LOAD_ENTRY_REQUESTED = 0,  // requested, or not yet read
    GM_LOAD_ENTRY_STORED = 2,
};

constexpr int GM_LOAD_ENTRY_MAX = 96;
constexpr int GM_LOAD_PATH_MAX = 260;
constexpr uint16_t GM_LOAD_NO_PLAYER = 0xFFFF;

// One file being loaded.
struct GM_LOAD_ENTRY {
    int32_t state;  // GM_LOAD_ENTRY_*
    char path[GM_LOAD_PATH_MAX];
    KY_FILE_REQUEST* request;  // null before it is issued and after it is released
    const GM_STAGE_ASSET_REC* record;
    uint16_t playerRow;       // player files only
    uint16_t playerSlot;      // always 0
    uint16_t stage;           // all lists but the common and player files
    uint16_t listPosition;    // common, player and map files; 0 for the others
    uint8_t refusedReported;  // a request the file queue refused was reported
};

// The loader task's work.
struct GM_LOAD_WORK {
    GM_LOAD_ENTRY entries[GM_LOAD_ENTRY_MAX];
    int32_t count;
    int32_t mode;      // always 0
    int32_t allRead;   // set with `finished` once every entry is stored
    int32_t finished;  // polled by the callers
    uint16_t stage;
    uint16_t playerRow;  // GM_LOAD_NO_PLAYER when no player files are wanted
};

// The running loader (only one at a time), null when there is none; cleared
// by the task's release routine.
extern GS_TASK_HEADER* gmLoadTask;
extern GM_LOAD_WORK* gmLoadWork;

// Queues the stage's files; a player row of 0xFFFF loads no player files.
void gmLoadCreate(int32_t mode, uint16_t stage, const uint16_t* playerRow);
// Queues the files of gmStageAssetEnemy[gmBossStageTable[row]].
void gmLoadBbCreate(int32_t bossRow);
// Kills the running loader, when one exists.
void gmLoadKill();
// GM_LOAD_NONE without a loader, GM_LOAD_FINISHED once finished, else
// GM_LOAD_LOADING.
int gmLoadGetStatus();

// One step of an entry: issues its request, or stores its file once it has
// been read. Returns the entry's state.
int32_t gmLoadStepEntry(GM_LOAD_ENTRY* entry);
// The loader's main routine: stores strictly in list order.
void gmLoadMain(GS_TASK_HEADER* header);
void gmLoadTaskRelease(GS_TASK_HEADER* header);

// The mode routine of every record: heap mode 0.
int32_t gmLoadModeHeap(const char* path);

// The store routines the asset records name; each takes the file out of the
// entry's request.
void gmLoadStoreRingFile(GM_LOAD_ENTRY* entry);
void gmLoadStoreCockpit(GM_LOAD_ENTRY* entry);
void gmLoadStorePlayerFile(GM_LOAD_ENTRY* entry);
void gmLoadStoreMapFile(GM_LOAD_ENTRY* entry);
void gmLoadStoreMapFar(GM_LOAD_ENTRY* entry);
void gmLoadStoreDeco(GM_LOAD_ENTRY* entry);
void gmLoadStoreWaterModel(GM_LOAD_ENTRY* entry);
void gmLoadStoreEffectArchive(GM_LOAD_ENTRY* entry);
void gmLoadStoreEnemyFile(GM_LOAD_ENTRY* entry);
void gmLoadStoreBossArchive(GM_LOAD_ENTRY* entry);
void gmLoadStoreGimmickFile(GM_LOAD_ENTRY* entry);

// A stored file and its size in bytes.
struct GM_STAGE_FILE {
    void* data;
    uint32_t size;
    const char* path;  // the asset record's, for messages
};

struct GM_STAGE_PLAYER_FILE {
    void* data;
    uint32_t size;
    uint16_t uses;  // one per store; 0x8000 marks a file already given up
};

constexpr int GM_MAP_FILE_COUNT = 6;    // "_MAP", "_M", "_T", "_ATTR", "_M_M", "_M_V"
constexpr int GM_MAP_MEMBER_COUNT = 9;  // members 0-8 of the map archive
constexpr int GM_MAP_LAYER_COUNT = 5;   // pair j: members 9 + 2j and 10 + 2j
constexpr int GM_MAP_ATTR_COUNT = 3;    // attribute, height and angle tables

// Resource slot ranges of the stage files.
constexpr int32_t GM_SLOT_RING = 2;  // model archive 2, textures 3
constexpr int GM_SLOT_RING_COUNT = 2;
constexpr int32_t GM_SLOT_EFFECT = 4;  // 4-14
constexpr int GM_SLOT_EFFECT_COUNT = 11;
constexpr int32_t GM_SLOT_ENEMY = 734;  // 734-777
constexpr int GM_SLOT_ENEMY_COUNT = 44;
constexpr int32_t GM_SLOT_GIMMICK = 874;  // 874-1083
constexpr int GM_SLOT_GIMMICK_COUNT = 210;

// What the loader stored, kept until the stage (or the boss-data row) is
// released. Archives are relocated when stored, with their sizes; the map,
// layer and attribute members point into their archives (null beyond an
// archive's member count).
struct GM_STAGE_FILES {
    GM_STAGE_FILE map[GM_MAP_FILE_COUNT];
    GM_STAGE_FILE mapMember[GM_MAP_MEMBER_COUNT];
    GM_STAGE_FILE layer[GM_MAP_LAYER_COUNT][2];
    GM_STAGE_FILE attribute[GM_MAP_ATTR_COUNT];
    void* bossArchive;
    uint32_t bossArchiveSize;
    GM_STAGE_FILE ring[GM_SLOT_RING_COUNT];
    GM_STAGE_FILE effect[GM_SLOT_EFFECT_COUNT];
    GM_STAGE_FILE enemy[GM_SLOT_ENEMY_COUNT];
    GM_STAGE_FILE gimmick[GM_SLOT_GIMMICK_COUNT];
    void* cockpit;  // "G_COM/CPIT/CPIT_MAIN.KYB", relocated, members prepared
    uint32_t cockpitSize;
    GM_STAGE_PLAYER_FILE player[GM_PLAYER_FILE_COUNT];
};
extern GM_STAGE_FILES gmStageFiles;

// The stored file of a gimmick (874-1083) or enemy (734-777) slot, null when
// none; *size (when given) receives its bytes.
void* gmStageGetGimmickFile(int32_t slot, uint32_t* size = nullptr);
void* gmStageGetEnemyFile(int32_t slot, uint32_t* size = nullptr);
// The asset path a stored file was loaded from, or null.
const char* gmStageFileName(const void* data);

// Every free skips empty places and sets each freed place to null.
// The player files' uses, the cockpit archive and the two ring files.
void gmStageFreeCommonFiles();
// The map files, the far-background data, the decoration and water-surface
// archives, the effect archives, the enemy files (not on stage 16, whose
// enemy files belong to its boss-data rows), the boss archive and the gimmick
// files.
void gmStageFreeStageFiles();
// The enemy files and the boss archive, after a boss-data row.
void gmStageFreeEnemyFiles();
// Frees one stored file (its resource slots given up) and clears its place.
void gmStageFreeFile(GM_STAGE_FILE* file);
// Frees a holder's stored archive (far background, decorations, water
// surface) by the same rules; the place is set to null.
void gmStageFreeHolderArchive(void** archive, uint32_t* size);
