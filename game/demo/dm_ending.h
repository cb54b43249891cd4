// The ending's 3D objects, shown by the staff roll inside the ending stage
// (stage 28): the stage's own model set (built by the stage build from
// members 0 and 1 of its loaded archive, with resource entries 804 and 805,
// and released with the stage), three burst objects that sparkle while a
// page shows a picture, and the closing scene's figure, the object it
// carries and, in the best ending, a visitor.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;

void dmEndingBuild();
void dmEndingFlush();

// The figure's mode word.
enum : uint32_t {
    DM_ENDING_FIG_BEST = 1u << 0,
    DM_ENDING_FIG_GO = 1u << 1,
    DM_ENDING_FIG_WAITED = 1u << 2,  // cleared after the 180-frame wait
    DM_ENDING_FIG_ARRIVED = 1u << 3,
    DM_ENDING_FIG_DESCENDING = 1u << 4,
    DM_ENDING_FIG_READY = 1u << 21,
};

// Created by the staff roll (priority 0x6000, group 0); null when none can be made.
GM_OBJ_WORK* dmEndingBurstCreate(int32_t delay, int32_t baseIndex);
GM_OBJ_WORK* dmEndingFigureCreate();
GM_OBJ_WORK* dmEndingCarriedCreate(GM_OBJ_WORK* figure);
GM_OBJ_WORK* dmEndingVisitorCreate();

// A burst fires (again) once it waits: the page showing a picture started.
void dmEndingBurstTrigger(GM_OBJ_WORK* burst);
// The figure's mode word (DM_ENDING_FIG_*); null for no figure.
uint32_t* dmEndingFigureMode(GM_OBJ_WORK* figure);
// The visitor's gone bit: set when it has flown away; the roll clears it.
int dmEndingVisitorIsGone(const GM_OBJ_WORK* visitor);
void dmEndingVisitorClearGone(GM_OBJ_WORK* visitor);
// Marks an object for removal (its kill flag set, its draw routine cleared);
// nothing on null.
void dmEndingRemove(GM_OBJ_WORK* obj);
