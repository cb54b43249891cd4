// The effect object: a short-lived object that shows a particle effect, made
// from a row of the effect tables, and the bare effect-class objects that
// gimmicks, bosses and player effects use as helpers. Every such object has
// this work at least.
#pragma once

#include <cstdint>

#include "game/include/gm_hit_rect.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_work.h"

struct GM_EFF_OBJ {
    GM_OBJ_WORK obj;
    GM_OBJ_EFFECT effect;  // the object's effect record once it shows an effect
    int32_t playMode;      // as last given to gmEffSetPlayMode
    int32_t playFlags;
    GM_HIT_RECT rectDef;  // the pair gmEffInitHitRectPair gives the object
    GM_HIT_RECT rectAtk;
    GM_OBJ_WORK** ownerLink;  // cleared on release while it names the object (gmEffSetOwnerLink)
};
