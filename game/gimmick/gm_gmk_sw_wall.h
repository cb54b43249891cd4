// Switch walls (types 248-259): walls of 128 or 256 px and small gates of
// 96 px with a cog that extend or retract as their switch entry changes, or
// follow the analog value another object latches into the entry.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

// Wall kind bits in the enemy flags.
enum : uint32_t {
    GM_GMK_SW_WALL_GATE = 0x1,
    GM_GMK_SW_WALL_LIT = 0x2,
    GM_GMK_SW_WALL_MIRRORED = 0x4,
};

// The longest wall's block: 256 x 32 px of 8-px cells.
constexpr int GM_GMK_SW_WALL_MAX_CELLS = (256 / 8) * (32 / 8);

struct GM_GMK_SW_WALL_WORK {
    GM_GMK_WORK gmk;      // the wall segment (model 0)
    GM_OBJ_MODEL second;  // model 1: the lit wall's light, the gate's cog
    GM_OBJ_MODEL third;   // model 2: the lit wall's glow, the gate's lever
    int32_t id;
    int32_t length;     // L, pixels
    int32_t thickness;  // pixels
    int32_t direction;  // 0 grows right, 1 left, 2 down, 3 up
    FX32 extension;     // E: 0 retracted .. L extended
    int16_t cogTurn;
    int16_t cogBase;
    GM_OBJ_VEC cogPos;
    GM_OBJ_VEC leverPos;
    FX32 speed;  // 0x4000, or 0 while following a latched value
    FX32 delay;  // frames left before a delayed move
    bool delayedExtend;
    GS_SE_PLAYER* se;  // lit walls only
    uint8_t cellAngles[GM_GMK_SW_WALL_MAX_CELLS];
};

// The block's length and its corner along the wall for an extension.
void gmGmkSwWallBlockExtent(int32_t length, int32_t direction, FX32 extension, int32_t* corner,
                            int32_t* size);

GM_OBJ_WORK* gmGmkSwWallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkSwWallBuild();
void gmGmkSwWallRelease();
extern GM_GMK_FAMILY gmGmkSwWallFamily;
