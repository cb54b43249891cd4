// Stand-in of the zone-4 boss's thrown drops until they are built: a throw
// makes nothing.
#include "game/enemy/gm_boss4.h"

GM_OBJ_WORK* gmBoss4ThrowDrop(GM_BOSS4_BODY_WORK*, int32_t) { return nullptr; }
