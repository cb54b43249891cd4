// The links between a boss's objects (spawner, body, parts, fade objects)
// are read only while the object they name is still in the object list.
#pragma once

struct GM_OBJ_WORK;

// 1 when the object is in the object list.
int gmBossIsListed(const GM_OBJ_WORK* obj);
// 1 when the object is in the object list and not dead.
int gmBossIsLive(const GM_OBJ_WORK* obj);
