#include "game/system/gm_obj_res.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_sys.h"
#include "game/include/gm_res_slot.h"
#include "game/system/gm_object.h"
#include "library/morwell/source/library/ky_heap.h"

// The least form of the resource records: no record loads anything, so each
// is ready at once and has nothing to release.

void objResTableCreate(int32_t count) {
    if (gmObjKeptResTable != nullptr) {
        gmObjSys.resTable = gmObjKeptResTable;
        gmObjSys.resCount = gmObjKeptResCount;
        gmObjKeptResTable = nullptr;
        gmObjKeptResCount = 0;
        return;
    }
    gmObjSys.resTable = nullptr;
    gmObjSys.resCount = 0;
    if (count <= 0)
        return;
    const size_t bytes = static_cast<size_t>(count) * sizeof(GM_RES_SLOT);
    void* table = kyHeapAlloc(bytes, KY_HEAP_MODE_LOW);
    if (table == nullptr) {
        std::fprintf(stderr, "objResTableCreate: no heap room for %d resource slots\n", count);
        return;
    }
    std::memset(table, 0, bytes);
    gmObjSys.resTable = static_cast<GM_RES_SLOT*>(table);
    gmObjSys.resCount = count;
}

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
