// Object terrain response: keeps moving objects out of walls, floors and
// ceilings, on the ground and turned with it.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"

struct GM_OBJ_WORK;

// One collision step at the object's present position: clears its
// collResult, moves it out of what it penetrates, snaps it onto the ground and
// sets the contact bits of moveFlags and the result bits of collResult
// (0x1 the feet touch a surface that keeps the object's own angle, 0x4 a
// steep one).
void gmMapObjectCollide(GM_OBJ_WORK* obj);

// Its steps. The wall probe's pass 0 moves the object out of the walls in
// front and behind; pass 1 sets the wall contacts and stops the speed; v is
// the movement along the ground.
void gmMapObjectWallProbe(GM_OBJ_WORK* obj, int32_t pass, FX32 v);
void gmMapObjectGroundProbe(GM_OBJ_WORK* obj);
// How deep the head lies in a ceiling (0 when clear).
int32_t gmMapObjectHeadClearance(GM_OBJ_WORK* obj);
