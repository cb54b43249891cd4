// The end-of-act capsule: the button in the map (type 163), the body it
// spawns (type 331) and the cap piece. Standing on the button opens it: the
// timer stops, the camera is shut in, 20 animals jump out and the act counts
// as cleared 418 frames later.
#pragma once

#include "game/gimmick/gm_gmk_frame.h"

extern GM_GMK_FAMILY gmGmkCapsuleFamily;

// The button: the opened flag is bit 0 of the user word, the clear counter
// work1; the body and the cap it made (forgotten once gone).
struct GM_GMK_CAPSULE_WORK {
    GM_GMK_WORK gmk;
    GM_OBJ_WORK* body;
    GM_OBJ_WORK* cap;
};

// One freed animal of the capsule: offset (px) from the button, z offset
// (px), kind choice, direction (1 right) and wait (frames).
struct GM_GMK_CAPSULE_ANIMAL {
    int16_t x, y, z;
    int8_t choice, direction;
    int16_t wait;
};
constexpr int GM_GMK_CAPSULE_ANIMALS = 20;
extern const GM_GMK_CAPSULE_ANIMAL gmGmkCapsuleAnimals[GM_GMK_CAPSULE_ANIMALS];

constexpr uint32_t GM_GMK_CAPSULE_OPENED = 0x1;

GM_OBJ_WORK* gmGmkCapsuleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkCapsuleBodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkCapsuleMain(GM_OBJ_WORK* button);
void gmGmkCapsuleBodyMain(GM_OBJ_WORK* body);
void gmGmkCapsuleCapMain(GM_OBJ_WORK* cap);
void gmGmkCapsuleFreeAnimals(GM_OBJ_WORK* button);

void gmGmkCapsuleBuild();
void gmGmkCapsuleRelease();
