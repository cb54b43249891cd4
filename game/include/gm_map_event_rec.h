// The map object record: one 12-byte entry of a map's object grid, from which
// the map-object spawner makes enemies, gimmicks and triggers. Objects keep a
// pointer to their record and mark it while they live.
#pragma once

#include <cstddef>
#include <cstdint>

struct GM_MAP_EVENT_REC {
    uint8_t x;      // within the block; 0xFF marks the record spawned
    uint8_t y;      // within the block
    uint16_t type;  // index into the spawn table (below 379)
    uint16_t flags;
    uint8_t param[4];
    uint16_t extra;
};
static_assert(sizeof(GM_MAP_EVENT_REC) == 12);
static_assert(offsetof(GM_MAP_EVENT_REC, type) == 2);
static_assert(offsetof(GM_MAP_EVENT_REC, flags) == 4);
static_assert(offsetof(GM_MAP_EVENT_REC, param) == 6);
static_assert(offsetof(GM_MAP_EVENT_REC, extra) == 10);

// Record flags (`GM_MAP_EVENT_REC::flags`).
enum : uint16_t {
    GM_EVT_KEEP_ALIVE = 0x0800,  // no range check
    GM_EVT_AT_LOAD = 0x8000,     // created when the act starts
};
