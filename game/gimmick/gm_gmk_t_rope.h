// The swinging ropes of the first zone (types 112-114): a rope the player
// catches on contact, swings by pumping the stick, slides down and leaves
// with a jump whose speed follows the swing. The swing angle picks the
// frame of the rope's one motion (a whole swing); the rope never rotates.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"
#include "library/zu/zu_matrix.h"

struct GM_GMK_T_ROPE_WORK {
    GM_GMK_WORK gmk;
    uint8_t guard;   // frames in which the held player cannot jump off
    uint16_t kind;   // 0 hanging, 1 held out left, 2 held out right
    int32_t target;  // ANGLE16 units: the angle the rope moves toward
    int32_t angle;
    uint16_t hang;        // pixels of the held player along the rope (0-96)
    int32_t length;       // the record's length value
    GM_OBJ_WORK* player;  // held, or null
};

// The tip (node 13) of the rope that holds the player, captured while it
// records its draw and read by the next frame's hold routine.
extern ZUS_MATRIX gmGmkTRopeTip;

// L in pixels for a length value, and the model of the set it picks.
int32_t gmGmkTRopeLength(int32_t p);
int32_t gmGmkTRopeModel(int32_t p);
// One swing step of target t and angle a; the tests of the free rope use
// the values the frame started with. True at a reversal.
bool gmGmkTRopeSwingStep(int32_t* t, int32_t* a, bool testStartValues);
// The stick's pump of the target (held rope only).
void gmGmkTRopePump(int32_t* t, int32_t a, int32_t stick);

GM_OBJ_WORK* gmGmkTRopeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkTRopeBuild();
void gmGmkTRopeRelease();
extern GM_GMK_FAMILY gmGmkTRopeFamily;
