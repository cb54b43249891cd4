// Game object system.
#pragma once

#include "game/system/gs_fx.h"

// The shared state of the object system: one static record.
struct GM_OBJ_SYS {
    FX32 frameStep;  // game time per frame; 4096 = normal speed
};

extern GM_OBJ_SYS gmObjSys;
