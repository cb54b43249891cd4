// Sprite and effect records until the 2D runtime and the particle system
// are in the tree: no record loads anything.
#include "game/system/gm_obj_res.h"

int objSpriteIsReady(GM_OBJ_SPRITE*) { return 1; }
void objSpriteFreeAnim(GM_OBJ_SPRITE*) {}
int objSpriteStartRelease(GM_OBJ_SPRITE*) { return 0; }
int objSpriteFinishRelease(GM_OBJ_SPRITE*) { return 1; }
void objEffectFreeMembers(GM_OBJ_EFFECT*) {}
int objEffectStartTexRelease(GM_OBJ_EFFECT*) { return 0; }
int objEffectStartMeshRelease(GM_OBJ_EFFECT*) { return 0; }
int objEffectFinishTexRelease(GM_OBJ_EFFECT*) { return 1; }
int objEffectFinishMeshRelease(GM_OBJ_EFFECT*) { return 1; }
void objEffectKillInst(GM_OBJ_EFFECT*) {}
