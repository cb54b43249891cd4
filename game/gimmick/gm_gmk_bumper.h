// The second zone's round bumpers (164 vertical, 165 and 167 diagonal, 166
// horizontal): a touch throws the player away along the bumper's axis and
// scores; after its hits are used up the bumper pops and is gone for the
// rest of the play, and the last of a group scores 500.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_BUMPER_KIND {
    uint16_t angle;          // body angle
    int16_t x0, y0, x1, y1;  // contact rectangle, pixels
};
extern const GM_GMK_BUMPER_KIND gmGmkBumperKinds[4];

// Alive flag in bit 0 of userFlags; remaining hits in work0.
struct GM_GMK_BUMPER_WORK {
    GM_GMK_WORK gmk;
    int32_t kind;  // type - 164
};

// Hits before the bumper pops: byte 0 of 1 or 2, else 3.
int32_t gmGmkBumperHitCount(const GM_MAP_EVENT_REC* record);

GM_OBJ_WORK* gmGmkBumperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_GMK_BUMPER_WORK* gmGmkBumperCreateBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y);
void gmGmkBumperSetup(int32_t hitCount, GM_GMK_BUMPER_WORK* bumper, int32_t i);
void gmGmkBumperHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkBumperCountHit(GM_OBJ_WORK* bumper);
void gmGmkBumperAfterHit(GM_OBJ_WORK* bumper);
void gmGmkBumperVanish(GM_OBJ_WORK* bumper);
void gmGmkBumperDraw(GM_OBJ_WORK* bumper);
int gmGmkBumperIsLastOfGroup(GM_OBJ_WORK* bumper);
void gmGmkBumperBuild();
void gmGmkBumperRelease();
extern GM_GMK_FAMILY gmGmkBumperFamily;
