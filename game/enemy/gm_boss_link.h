// The links between a boss's objects (spawner, body, parts, fade objects)
// are read only while the object they name is still in the object list.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;

// 1 when the object is in the object list.
int gmBossIsListed(const GM_OBJ_WORK* obj);
// 1 when the object is in the object list and not dead.
int gmBossIsLive(const GM_OBJ_WORK* obj);
// A spawner's child of the record type made at the spawner's position; a
// child made counts one more in childCount. Null when none could be made.
GM_OBJ_WORK* gmBossSpawnChild(GM_OBJ_WORK* spawner, int32_t* childCount, uint16_t type);
