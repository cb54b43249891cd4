#include "game/system/gm_obj_res.h"

#include "game/include/gm_obj_sys.h"
#include "library/morwell/source/library/ky_heap.h"

// The least form of the resource records: no record loads anything, so each
// is ready at once and has nothing to release.

void objResTableFree() {
    kyHeapFree(gmObjSys.resTable);
    gmObjSys.resTable = nullptr;
    gmObjSys.resCount = 0;
}

int objModelIsReady(GM_OBJ_MODEL*) { return 1; }

void objModelFreeMotions(GM_OBJ_MODEL*) {}

void objModelFreeData(GM_OBJ_MODEL*) {}

void objModelStartRelease(GM_OBJ_MODEL*) {}

int objModelRelease(GM_OBJ_MODEL*) { return 1; }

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
