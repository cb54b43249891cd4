// Map objects: the three object grids of the map, the spawner task
// "GM_EVT_MGR" and the spawn passes.
#pragma once

#include <cstdint>

#include "game/system/object/gs_fx.h"

struct GM_OBJ_WORK;

void gmEvtMgrCreate();
void gmEvtMgrKill();
// Creates every record flagged for load time and installs the manager's
// per-frame spawn hook.
void gmEvtSpawnStart();
// One spawn pass: mode 0 every record in reach, 1 every record within its
// window reach, 3 the band just outside the window.
void gmEvtSpawnInView(int32_t mode);
// An object of an event type where no map record exists; null when none.
GM_OBJ_WORK* gmEvtSpawnByType(uint16_t type, FX32 x, FX32 y, uint16_t flags, uint8_t p0, uint8_t p1,
                              uint8_t p2, uint8_t p3, FX32 z);
// Copies the map's three object grids into heap blocks, and frees the copies.
void gmEvtLoadMapLists();
void gmEvtReleaseMapLists();
// The number of rings placed in the stage's map; 0 without a map.
int32_t gmEvtCountMapRings();
