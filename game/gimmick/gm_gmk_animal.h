// Freed animals: the animal that hops away from a defeated enemy or an opened
// capsule, and the animals placed in maps (type 280); the score pop-up that
// shows a number rising from a point.
#pragma once

#include "game/gimmick/gm_gmk_frame.h"

extern GM_GMK_FAMILY gmGmkFreedAnimalFamily;

// One kind of animal: its model in the set, its motions and its gravity.
struct GM_GMK_ANIMAL_KIND {
    int32_t model;
    int32_t startMotion;
    int32_t riseMotion;
    int32_t fallMotion;
    FX32 gravity;
};
constexpr int GM_GMK_ANIMAL_KINDS = 5;
extern const GM_GMK_ANIMAL_KIND gmGmkAnimalKinds[GM_GMK_ANIMAL_KINDS];
// The zone kind's two animals (zone kinds 0-5).
constexpr int GM_GMK_ANIMAL_ZONE_KINDS = 6;
extern const int32_t gmGmkAnimalZonePairs[GM_GMK_ANIMAL_ZONE_KINDS][2];

// The kind of a freed animal in a zone kind: kind bit 0 draws one of the
// pair at random, 1 and 2 choose the first and the second.
int32_t gmGmkFreedAnimalKind(int32_t zoneKind, int32_t kindBit);

// A freed animal hopping away from the parent's position + (dx, dy), at
// depth z - 32 pixels; direction 0 hops left; after delay frames. Null when
// it cannot be made.
GM_OBJ_WORK* gmGmkFreedAnimalCreate(GM_OBJ_WORK* parent, FX32 dx, FX32 dy, FX32 z, int32_t kindBit,
                                    int32_t direction, int32_t delay);
GM_OBJ_WORK* gmGmkFreedAnimalFromMap(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);

void gmGmkFreedAnimalBuild();
void gmGmkFreedAnimalRelease();

// The score pop-up's work: the rise, the wobble, the life and its digits.
struct GM_GMK_POPUP_WORK {
    GM_OBJ_WORK obj;
    FX32 baseX;
    FX32 trackY;
    FX32 z;
    int32_t wobbleIndex;  // 0-3
    FX32 scale;
    FX32 height;
    FX32 riseSpeed;
    FX32 riseDecel;
    FX32 wobbleCounter;
    FX32 life;
    GM_OBJ_WORK* digits[5];  // the digit effects, last digit first
};

// Shows the score (capped at 99999, without leading zeros) rising from
// (x, y); nothing for a score of 0 or less. The scale is FX32; the wobble
// index 0-3 picks the amplitude (0, 1, 1.5, 2 px).
void gmEffCreateScorePopup(int32_t score, FX32 x, FX32 y, FX32 scale, int32_t wobbleIndex);
