// Sprite records until the 2D runtime is in the tree: no sprite loads anything.
#include "game/system/gm_obj_draw.h"
#include "game/system/gm_obj_res.h"

int objSpriteIsReady(GM_OBJ_SPRITE*) { return 1; }
void objSpriteFreeAnim(GM_OBJ_SPRITE*) {}
int objSpriteStartRelease(GM_OBJ_SPRITE*) { return 0; }
int objSpriteFinishRelease(GM_OBJ_SPRITE*) { return 1; }
void objDrawSprite(const GM_OBJ_ANGLE*, const GM_OBJ_VEC*, GM_OBJ_SPRITE*, const GM_OBJ_VEC*,
                   uint32_t*) {}
