// The stage's switch table (64 entries any object may read or set) and the
// floor switches (type 247) that turn their entry on while pressed or for a
// set time.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// One entry of the switch table. No pointers: the table is plain words.
struct GM_SWITCH_ENTRY {
    int32_t on;       // 1 while the switch is on
    int32_t timer;    // FX32 frames left of a timed switch; also a weight count (on from 16)
    int32_t latched;  // 1 once a controlling object set the value
    int32_t value;    // 0..0x1000, written with the latch
    int32_t weight;   // second weight count (heavy from 16)
    int32_t mark;     // free flag of the objects using the entry
};
static_assert(sizeof(GM_SWITCH_ENTRY) == 24, "six words");

constexpr int GM_GMK_SWITCH_COUNT = 64;
extern GM_SWITCH_ENTRY gmGmkSwitchTable[GM_GMK_SWITCH_COUNT];

// An id from any source as an entry index: negative gives 0, above 63 gives
// 63. Every operation below passes its id through it.
int32_t gmGmkSwitchClampId(int32_t id);
GM_SWITCH_ENTRY* gmGmkSwitchEntry(int32_t id);

int32_t gmGmkSwitchIsOn(int32_t id);
int32_t gmGmkSwitchIsLatched(int32_t id);
int32_t gmGmkSwitchGetValue(int32_t id);
// on 0 (Latch) or 1 (LatchOn), latched 1, the value.
void gmGmkSwitchLatch(int32_t id, int32_t value);
void gmGmkSwitchLatchOn(int32_t id, int32_t value);
// weight += b, timer += a; a timer above 15 turns the entry on.
void gmGmkSwitchAddWeight(int32_t id, int32_t a, int32_t b);
// timer -= a (not below 0), below 16 turns it off; weight -= b (not below 0).
void gmGmkSwitchRemoveWeight(int32_t id, int32_t a, int32_t b);
int32_t gmGmkSwitchIsHeavy(int32_t id);
int32_t gmGmkSwitchIsLight(int32_t id);
int32_t gmGmkSwitchGetMark(int32_t id);
void gmGmkSwitchSetMark(int32_t id);
void gmGmkSwitchClearMark(int32_t id);
// All 64 entries zero.
void gmGmkSwitchClearTable();

// Enemy flag 0x1 of a switch: an object (a rock, say) presses it this frame.
constexpr uint32_t GM_GMK_SWITCH_PRESSED_BY_OBJECT = 0x1;

struct GM_GMK_SWITCH_WORK {
    GM_GMK_WORK gmk;    // the button (model 1)
    GM_OBJ_MODEL base;  // model 0, drawn at the switch's position
    int32_t depth;      // pixels: -14 up, -10 down
    int32_t id;
    FX32 holdTime;  // frames; 0 stays on once pressed
};

// The hold time of a record: (p1 signed + p2 x 60) frames as FX32, a
// non-zero time below 3 frames raised to 3; 0 stays 0.
FX32 gmGmkSwitchHoldTime(const GM_MAP_EVENT_REC* record);

GM_OBJ_WORK* gmGmkSwitchCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// The third and the fourth zone's builds are the same: the set from slots
// 1007/1008, and the table cleared.
void gmGmkSwitchBuild();
void gmGmkSwitchRelease();
extern GM_GMK_FAMILY gmGmkSwitchFamily;
