#include "game/stage/gm_map_obj.h"

#include "game/include/gm_obj_work.h"

// Until the terrain response lands an object meets no terrain.
void gmMapObjectCollide(GM_OBJ_WORK* obj) { obj->collResult = 0; }
