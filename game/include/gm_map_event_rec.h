// The map object record: one 12-byte entry of a map's object grid, from which
// the map-object spawner makes enemies, gimmicks and triggers. Objects keep a
// pointer to their record and mark it while they live.
//
// A grid places its records at any byte offset, so the record has no
// alignment of its own: its fields are read byte by byte wherever it lies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/include/gm_fx32.h"

struct GM_OBJ_WORK;

// Record types run from 0 to 378: the spawn table's and the activation
// table's rows.
constexpr int GM_EVT_TYPE_COUNT = 379;

struct __attribute__((packed)) GM_MAP_EVENT_REC {
    uint8_t x;      // within the block; 0xFF marks the record spawned
    uint8_t y;      // within the block
    uint16_t type;  // index into the spawn table (below 379)
    uint16_t flags;
    uint8_t param[4];
    uint16_t extra;  // 0 in spare records; its high byte is the record's last byte
};
static_assert(sizeof(GM_MAP_EVENT_REC) == 12);
static_assert(alignof(GM_MAP_EVENT_REC) == 1);
static_assert(offsetof(GM_MAP_EVENT_REC, type) == 2);
static_assert(offsetof(GM_MAP_EVENT_REC, flags) == 4);
static_assert(offsetof(GM_MAP_EVENT_REC, param) == 6);
static_assert(offsetof(GM_MAP_EVENT_REC, extra) == 10);

// Record flags (`GM_MAP_EVENT_REC::flags`).
enum : uint16_t {
    GM_EVT_FACING_RIGHT = 0x0001,  // read by the kinds
    GM_EVT_KEEP_ALIVE = 0x0800,    // no range check
    GM_EVT_NOT_IN_MODE0 = 0x1000,  // bit 12 + m: not used in object mode m
    GM_EVT_AT_LOAD = 0x8000,       // created when the act starts
};

// The not-in-mode bit of object mode m (the game status's object mode
// index); 0 for a mode without one.
constexpr uint16_t gmEvtNotInModeBit(int32_t mode) {
    return mode >= 0 && mode < 4 ? static_cast<uint16_t>(GM_EVT_NOT_IN_MODE0 << mode) : 0;
}

// Record byte 11, the high byte of `extra`: a count or mark the objects made
// from the record keep across spawns (hits taken, a broken or finished mark,
// a pattern entry).
inline uint8_t gmEvtRecLastByte(const GM_MAP_EVENT_REC* record) {
    return static_cast<uint8_t>(record->extra >> 8);
}
inline void gmEvtRecSetLastByte(GM_MAP_EVENT_REC* record, uint8_t value) {
    record->extra = static_cast<uint16_t>((record->extra & 0x00FF) | (value << 8));
}

// What every creator of the spawn table is: (record, x, y, extra), x and y
// the record's place in the map; the object, or null when it makes none (the
// record is then offered again). The spawner passes 0 for extra; objects
// made through the spare records pass a value their family reads.
using GM_EVT_CREATOR = GM_OBJ_WORK* (*)(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
