// The second zone's spring catapult (types 178 upright, 179 and 180 tilted
// 45 degrees): a player dropping in sits on the spring, which compresses
// while jump is held and throws the player along the catapult's axis on
// release, faster the more it was compressed.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

struct GM_GMK_SP_CTPLT_KIND {
    uint16_t tilt;           // body angle
    int16_t x0, y0, x1, y1;  // catch box, pixels
};
extern const GM_GMK_SP_CTPLT_KIND gmGmkSpCtpltKinds[3];

constexpr FX32 GM_GMK_SP_CTPLT_REST = 0x4E000;
constexpr FX32 GM_GMK_SP_CTPLT_FULL = 0x24000;

struct GM_GMK_SP_CTPLT_WORK {
    GM_GMK_WORK gmk;
    uint16_t kind;
    uint16_t tilt;
    int32_t cooldown;   // frames
    FX32 spring;        // length, GM_GMK_SP_CTPLT_REST at rest
    GM_OBJ_WORK* held;  // the seated player, or null
    GS_SE_PLAYER* se;   // the charge cue's player, or null
};

// The launch of a release at spring length e: the ground speed s and the
// speeds (vx, vy) before the vertical is negated for the player.
void gmGmkSpCtpltLaunch(uint16_t tilt, FX32 e, FX32* s, FX32* vx, FX32* vy);

GM_OBJ_WORK* gmGmkSpCtpltCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkSpCtpltOnCatch(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkSpCtpltIdle(GM_OBJ_WORK* catapult);
void gmGmkSpCtpltHold(GM_OBJ_WORK* catapult);
void gmGmkSpCtpltCooldown(GM_OBJ_WORK* catapult);
void gmGmkSpCtpltStopSound(GM_OBJ_WORK* catapult);
void gmGmkSpCtpltFree(GS_TASK_HEADER* header);
void gmGmkSpCtpltBuild();
void gmGmkSpCtpltRelease();
extern GM_GMK_FAMILY gmGmkSpCtpltFamily;
