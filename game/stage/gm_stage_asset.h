// Stage asset tables: which files a stage loads, in which order, and where
// each file is kept once it has arrived (a resource slot, a list position or
// a holder). Pure data, read by the stage loader and by datakit's stage
// writer, so the two cannot drift apart.
#pragma once

#include <cstdint>

#include "game/stage/gm_stage_zone.h"

struct GM_LOAD_ENTRY;

// Gives the heap mode of the file's buffer (0 or 1; bits 0x10 and 0x20 are
// ignored).
using GM_LOAD_MODE_PROC = int32_t (*)(const char* path);
// Called with the load entry before the request is issued, or once the file
// has been read (the store routines).
using GM_LOAD_ENTRY_PROC = void (*)(GM_LOAD_ENTRY* entry);

struct GM_STAGE_ASSET_REC {
    const char* path;  // relative to the data root
    GM_LOAD_MODE_PROC mode;
    GM_LOAD_ENTRY_PROC pre;  // null in every record
    GM_LOAD_ENTRY_PROC store;
    int32_t slot;  // resource slot the store routine files the buffer under, -1 none
};

struct GM_STAGE_ASSET_LIST {
    const GM_STAGE_ASSET_REC* records;
    int32_t count;
};

constexpr int GM_PLAYER_ROW_COUNT = 7;
constexpr int GM_PLAYER_FILE_COUNT = 5;  // body and super models and textures, motions
constexpr int GM_BOSS_ROW_COUNT = 5;

extern const GM_STAGE_ASSET_LIST gmStageAssetCommon;
// By player row (the player kind chosen for the act).
extern const GM_STAGE_ASSET_LIST gmStageAssetPlayer[GM_PLAYER_ROW_COUNT];
// By stage id.
extern const GM_STAGE_ASSET_LIST gmStageAssetMap[GM_STAGE_COUNT];
extern const GM_STAGE_ASSET_LIST gmStageAssetEffect[GM_STAGE_COUNT];
extern const GM_STAGE_ASSET_LIST gmStageAssetEnemy[GM_STAGE_COUNT];
extern const GM_STAGE_ASSET_LIST gmStageAssetGimmickCommon;
// The gimmick files with the pad configured, and with the keyboard; they
// differ only in the special stages' control-hint archive.
extern const GM_STAGE_ASSET_LIST gmStageAssetGimmickPad[GM_STAGE_COUNT];
extern const GM_STAGE_ASSET_LIST gmStageAssetGimmickKey[GM_STAGE_COUNT];

// The stage of each boss-data row: 3, 7, 11, 15, 16.
extern const uint16_t gmBossStageTable[GM_BOSS_ROW_COUNT];
