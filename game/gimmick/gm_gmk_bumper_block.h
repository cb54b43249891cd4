// The second zone's pinball walls (types 146-155): four straight bars, four
// corner pieces and two small bars that knock whatever touches their face
// away, with a cue, a flash and a pulse only while their own cue is idle.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

struct GM_GMK_BUMPER_BLOCK_POINT {
    FX32 x, y;  // relative to the block
};
struct GM_GMK_BUMPER_BLOCK_LINE {
    GM_GMK_BUMPER_BLOCK_POINT a, b;
};
struct GM_GMK_BUMPER_BLOCK_KIND {
    uint16_t angle;          // body angle
    int16_t x0, y0, x1, y1;  // contact rectangle, pixels
    int32_t drawRecord;
    int32_t secondRecord;
    int32_t material;
    int32_t effect;   // common effect, -1 none
    int16_t effectX;  // its offset, pixels
    int16_t effectY;
    int32_t lineCount;  // side-test lines, 0 always counts
    GM_GMK_BUMPER_BLOCK_LINE lines[2];
};
extern const GM_GMK_BUMPER_BLOCK_KIND gmGmkBumperBlockKinds[10];

struct GM_GMK_BUMPER_BLOCK_WORK {
    GM_GMK_WORK gmk;
    GM_OBJ_MODEL second;  // drawn 16 px nearer
    GS_SE_PLAYER* se;     // the block's own cue player, or null
    int32_t kind;         // type - 146
};

// 1 when (B - A) x (P - A) <= 0, each product rounded as (a x b + 2048) >> 12.
int gmGmkBumperBlockCross(GM_GMK_BUMPER_BLOCK_POINT a, GM_GMK_BUMPER_BLOCK_POINT p,
                          GM_GMK_BUMPER_BLOCK_POINT b);
// Whether a player at (dx, dy) from the block (FX32) touches the kind's face.
bool gmGmkBumperBlockSideTest(int32_t kind, FX32 dx, FX32 dy);
// The knock of an object at (dx, dy) (dy already less 3 px) from its speeds,
// clamped; the hold frames of the bounce.
void gmGmkBumperBlockKnock(int32_t kind, FX32 dx, FX32 dy, FX32* vx, FX32* vy, int32_t* hold);
bool gmGmkBumperBlockCanSound(const GM_OBJ_WORK* block);

GM_OBJ_WORK* gmGmkBumperBlockCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_GMK_BUMPER_BLOCK_WORK* gmGmkBumperBlockCreateBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y,
                                                     int32_t i);
void gmGmkBumperBlockSetup(GM_GMK_BUMPER_BLOCK_WORK* block, int32_t i);
void gmGmkBumperBlockHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkBumperBlockDraw(GM_OBJ_WORK* block);
void gmGmkBumperBlockOnRelease(GS_TASK_HEADER* header);
// The blocks' own set (acts that build the bumper files twice), or, until
// the release, the bumper set that the act builds once; the release hands
// back the own set and ends the sharing.
void gmGmkBumperBlockBuild();
void gmGmkBumperBlockUseBumperSet();
void gmGmkBumperBlockRelease();
extern GM_GMK_FAMILY gmGmkBumperBlockFamily;
