// The boss arena of the third zone's boss stage and of the final zone: the
// invisible controller (type 279) that makes the two shutters (373) and
// pushes out, hurries, pulls back and removes up to 26 solid pillars
// (369-372) in the seven patterns the bosses ask for.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

constexpr int GM_GMK_PILLAR_SLOTS = 26;
constexpr int GM_GMK_PILLAR_SEGMENTS = 8;
constexpr int GM_GMK_PILLAR_PATTERNS = 7;

struct GM_GMK_PILLAR_CTRL_WORK {
    GM_ENE_COM_WORK com;  // work1: the countdown (whole frames)
    GM_OBJ_WORK* pillar[GM_GMK_PILLAR_SLOTS];
    GM_OBJ_WORK* shutter[2];
    int32_t pattern;
};

struct GM_GMK_PILLAR_F_WORK {
    GM_GMK_WORK gmk;  // work1: the start delay; parent: the controller
    GM_OBJ_MODEL segment[GM_GMK_PILLAR_SEGMENTS];
    int32_t segmentCount;
    int32_t step[GM_GMK_PILLAR_SEGMENTS];  // each segment's distance behind the head, 40-px units
    GM_OBJ_WORK* dust;
    GM_OBJ_VEC target;
    GM_OBJ_VEC rest;
    GS_SE_PLAYER* se;
};

struct GM_GMK_SHUTTER_F_WORK {
    GM_GMK_WORK gmk;
    GM_OBJ_MODEL second;
    GM_OBJ_MODEL third;
    GM_OBJ_WORK* dust;
    GM_OBJ_VEC target;
    GM_OBJ_VEC home;
    GS_SE_PLAYER* se;
};

// Pillar user bits.
enum : uint32_t {
    GM_GMK_PILLAR_MARKED = 0x1,
    GM_GMK_PILLAR_ARRIVE_QUAKE = 0x2,  // shutters
    GM_GMK_PILLAR_START_CUE = 0x4,
    GM_GMK_PILLAR_ARRIVE_CUE = 0x8,
    GM_GMK_PILLAR_MASK = 0x10,  // shutters: draw the outside mask
};

// One slot of a pattern: its length (40-px cells, 0 none), delay (time
// units) and arrival mark.
struct GM_GMK_PILLAR_SLOT {
    int8_t length;
    int8_t delay;
    bool marked;
};
struct GM_GMK_PILLAR_PATTERN {
    int32_t period;
    GM_GMK_PILLAR_SLOT slot[GM_GMK_PILLAR_SLOTS];
};
extern const GM_GMK_PILLAR_PATTERN gmGmkPillarPatterns[GM_GMK_PILLAR_PATTERNS];

GM_OBJ_WORK* gmGmkPillarFCtrlCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkPillarFCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkShutterFCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// The first live gimmick made from a record of type 279, or null.
GM_OBJ_WORK* gmGmkPillarFFindController();

// The bosses' orders (the controller; nothing for null).
void gmGmkPillarFSetPattern(GM_OBJ_WORK* controller, int32_t n);
void gmGmkPillarFResetAll(GM_OBJ_WORK* controller);
void gmGmkPillarFRemoveAll(GM_OBJ_WORK* controller);
void gmGmkShutterFRaise(GM_OBJ_WORK* controller);
void gmGmkShutterFClearHold(GM_OBJ_WORK* controller);
// Lowers one shutter to its home.
void gmGmkShutterFLower(GM_OBJ_WORK* shutter);

// The outside mask's corners (x0, y0, x1, y1 in draw coordinates, y up)
// and depth of a shutter.
struct GM_GMK_SHUTTER_MASK {
    float x0, y0, x1, y1, z;
};
GM_GMK_SHUTTER_MASK gmGmkShutterFMaskRect(const GM_OBJ_WORK* shutter);
// The arena's middle x (px) from the stage limits.
int32_t gmGmkPillarFArenaMiddle();

void gmGmkPillarFBuild();
void gmGmkPillarFRelease();
extern GM_GMK_FAMILY gmGmkPillarFFamily;
extern GM_GMK_FAMILY gmGmkShutterFFamily;
