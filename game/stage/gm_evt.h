// Map objects: the three object grids of the map (events, rings and
// decorations), the spawner task "GM_EVT_MGR", the spawn passes around the
// view, the spare records of objects made without map data, and the creator
// tables that turn a record type into an object.
#pragma once

#include <array>
#include <cstdint>

#include "game/include/gm_map_event_rec.h"
#include "game/system/object/gs_fx.h"

struct GM_OBJ_WORK;
struct GS_TASK_HEADER;

// ---- the grids ----

// An object grid (map archive members 6 events, 7 decorations, 8 rings): a
// u16 width and height in 256-pixel blocks, then a u32 offset per block, row
// by row, from the grid's start to the block's list: a u16 count, then the
// records. Records and counts may lie at any byte offset.
struct GM_MAP_OBJ_GRID {
    uint16_t width;
    uint16_t height;
    // then the offsets, the lists and their records
};
static_assert(sizeof(GM_MAP_OBJ_GRID) == 4);
constexpr int32_t GM_MAP_OBJ_BLOCK = 256;  // pixels a block

// A ring record: x within the block (0xFF while its ring lives or is taken)
// and y.
struct GM_MAP_RING_REC {
    uint8_t x;
    uint8_t y;
};
static_assert(sizeof(GM_MAP_RING_REC) == 2);

// A decoration record: x within the block (0xFF spawned), y and the
// decoration type (below 200).
struct __attribute__((packed)) GM_MAP_DECO_REC {
    uint8_t x;
    uint8_t y;
    uint16_t type;
};
static_assert(sizeof(GM_MAP_DECO_REC) == 4);
static_assert(alignof(GM_MAP_DECO_REC) == 1);

// The lists of the grids, in the order the passes walk them.
enum : int {
    GM_EVT_LIST_EVENTS = 0,
    GM_EVT_LIST_RINGS = 1,
    GM_EVT_LIST_DECOS = 2,
    GM_EVT_LIST_COUNT = 3,
};

// The copies the manager works on (null when not loaded); they are edited as
// objects come and go.
extern GM_MAP_OBJ_GRID* gmEvtGrids[GM_EVT_LIST_COUNT];
extern uint32_t gmEvtGridSizes[GM_EVT_LIST_COUNT];

// Copies the map archive's members 6, 8 and 7 into heap blocks (fresh copies:
// every record unspawned). A member that is missing or does not hold a sound
// grid (its size, offsets and counts within the member, the three of one
// width and height) is refused with one line naming it: that list has no
// objects.
void gmEvtLoadMapLists();
// Frees the copies. Objects point into them: the caller waits until no
// object is left.
void gmEvtReleaseMapLists();
// The number of rings placed in the map (the ring grid's counts); 0 without
// a ring grid.
int32_t gmEvtCountMapRings();

// ---- the manager ----

using GM_EVT_HOOK = void (*)();

// The manager's work. The map size is that of the event grid in pixels.
struct GM_EVT_MGR_WORK {
    GM_EVT_HOOK spawnHook;  // run at the start of each frame, null until installed
    float lastCameraX;      // the current camera after the previous frame
    float lastCameraY;
    int32_t mapWidth;
    int32_t mapHeight;
};

extern GS_TASK_HEADER* gmEvtMgrTask;
extern GM_EVT_MGR_WORK* gmEvtMgrWork;

// "GM_EVT_MGR": priority 0x1090, group 5, pause level 0.
void gmEvtMgrCreate();
void gmEvtMgrKill();
void gmEvtMgrMain(GS_TASK_HEADER* header);
void gmEvtMgrRelease(GS_TASK_HEADER* header);

// Creates every record flagged for load time and installs the spawn hook.
void gmEvtSpawnStart();
void gmEvtSpawnFlaggedAtLoad();
// The band pass, in frames in which the view moved.
void gmEvtSpawnHook();

// One spawn pass over the three grids: mode 0 every record of the blocks in
// reach, 1 every record within its window reach, 3 the band just outside the
// window.
void gmEvtSpawnInView(int32_t mode);

// The margin of each list's block range beyond the view: events, rings,
// decorations; stage 9 has its own row.
extern const int16_t gmEvtBlockMargin[2][GM_EVT_LIST_COUNT];
constexpr uint16_t GM_EVT_MARGIN_STAGE = 9;

// ---- spare records ----

constexpr int GM_EVT_SPARE_COUNT = 64;
extern GM_MAP_EVENT_REC gmEvtSpareRecords[GM_EVT_SPARE_COUNT];
extern uint32_t gmEvtSpareMask[2];  // bit j of word i: record 32 i + j in use

// The first free spare record, or null when all 64 are in use.
GM_MAP_EVENT_REC* gmEvtAllocSpareRecord();
// 1 when the record is one of the spare records (by its address).
int gmEvtIsSpareRecord(const GM_MAP_EVENT_REC* record);
// Returns a spare record to the pool; any other record is left alone.
void gmEvtFreeSpareRecord(GM_MAP_EVENT_REC* record);
// An object of an event type where no map record exists, made through a
// spare record (x = y = 0xFF) and the type's creator with the extra word
// given; null when none is free, the type has no creator or the creator
// makes none.
GM_OBJ_WORK* gmEvtSpawnByType(uint16_t type, FX32 x, FX32 y, uint16_t flags, uint8_t p0, uint8_t p1,
                              uint8_t p2, uint8_t p3, int32_t extra);

// ---- the creator tables ----

// By event type, null for types without a creator.
extern const std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> gmEvtSpawnTable;

constexpr int GM_DECO_TYPE_COUNT = 200;
using GM_DECO_CREATOR = GM_OBJ_WORK* (*)(GM_MAP_DECO_REC* record, FX32 x, FX32 y, FX32 z);
// By decoration type, null for 100 and 142; and the size of each type.
extern const std::array<GM_DECO_CREATOR, GM_DECO_TYPE_COUNT> gmDecoCreatorTable;
extern const std::array<uint16_t, GM_DECO_TYPE_COUNT> gmDecoTypeSize;
