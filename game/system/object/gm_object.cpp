/*
 * Keeps the game objects in a doubly linked list inside gmObjSys and runs their lives from
 * creation to the freeing of their memory. objSystemInit comes first, since it zeroes the list
 * ends with the rest of gmObjSys and creates the manager task. objCreate then gives each object a
 * task and a place at the tail. A dying object passes through objBeginRelease and, while resources
 * are still pending, objReleaseWait; objRelease, the task's release routine, takes it off the
 * list. Blocks given up there wait in a graveyard timed by manager runs before the draw library
 * gets them for its own deferred free.
 */
#include "game/system/object/gm_object.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"

GM_OBJ_SYS gmObjSys;
GS_TASK_HEADER* gmObjManagerHeader = nullptr;
GM_RES_SLOT* gmObjKeptResTable = nullptr;
int32_t gmObjKeptResCount = 0;

namespace {

GM_OBJ_TERRAIN_HOOKS terrainHooks = {};

constexpr int8_t kProbeExtPreset[16] = {2, 4, 2, 4, 2, 4, 2, 4, 1, 1, 1, 1, 1, 1, 2, 2};

// Blocks let go of by released objects. Other objects still read a released
// work during the next frame (a parent or ride link reads as dead), and the
// draw thread may still play a list that points into its records.
struct Grave {
    void* block;
    uint32_t managerRun;  // manager runs begun when it was let go
};
std::vector<Grave> graves;
// Advanced by objGraveyardStep alone. Ages are taken as unsigned differences from a grave's stamp,
// so they stay right when the counter wraps past its top.
uint32_t managerRuns = 0;

void releaseBlock(void* block) { kyHeapFree(block); }

}  // namespace

// The graveyard.

void objGraveyardBury(void* block) {
    // Null is accepted so that objRelease can bury optional arrays and records without testing
    // each one.
    if (block == nullptr)
        return;
    if (gmObjManagerHeader == nullptr) {
        // No manager runs frames: only the draw thread can still need it.
        kyDrawFreeLater(block, releaseBlock);
        return;
    }
    graves.push_back(Grave{block, managerRuns});
}

// Must run once per manager run, because the age of a grave is counted in calls. A block buried at
// run 10 has age 1 in the next step and is kept; in the step after that its age is 2 and it goes
// to kyDrawFreeLater.
void objGraveyardStep() {
    ++managerRuns;
    // Compacts the vector in place: kept never passes the entry being read, so a surviving grave
    // cannot overwrite one that has not been looked at yet.
    size_t kept = 0;
    for (const Grave& grave : graves) {
        // A full frame of objects has run since the manager run after the release.
        if (managerRuns - grave.managerRun >= 2)
            kyDrawFreeLater(grave.block, releaseBlock);
        else
            graves[kept++] = grave;
    }
    graves.resize(kept);
}

// Hands over the graves whatever their age. It serves the end of the manager, after which no
// further step would age them.
void objGraveyardFlush() {
    for (const Grave& grave : graves)
        kyDrawFreeLater(grave.block, releaseBlock);
    graves.clear();
}

// Start and wind-down.

void objSystemInit(int16_t viewH, int16_t viewW, float screenH0, float screenH) {
    if (gmObjManagerHeader != nullptr) {
        std::fprintf(stderr, "objSystemInit: the previous object manager has not ended\n");
        objKillAll();
    }
    std::memset(&gmObjSys, 0, sizeof(gmObjSys));
    // The zeroing above left the step and the scales at 0. 4096 is 1.0 in the 12-bit fixed point
    // of gsFxMul; with a step of 0, objAccelFx and objDecayFx would change nothing.
    gmObjSys.frameStep = 4096;
    gmObjSys.globalScale = GM_OBJ_VEC{4096, 4096, 4096};
    gmObjSys.worldScale = GM_OBJ_VEC{4096, 4096, 4096};
    gmObjSys.effScale = GM_OBJ_VEC{4096, 4096, 4096};
    gmObjSys.effScaleInv = GM_OBJ_VEC{4096, 4096, 4096};
    for (FX32& s : gmObjSys.spareScales)
        s = 4096;
    // The range window starts as large as the view; objSetRangeWindow later replaces the range
    // pair and leaves the view pair alone.
    gmObjSys.viewW = viewW;
    gmObjSys.rangeW = viewW;
    gmObjSys.viewH = viewH;
    gmObjSys.rangeH = viewH;
    gmObjSys.screenH0 = screenH0;
    gmObjSys.screenH = screenH;
    gmObjSys.camIndex = -1;
    gmObjSys.modelOptA = GM_OBJ_MODEL_OPT_A;
    gmObjSys.runFlagsA = 0x10000;
    gmObjSys.modelOptB = GM_OBJ_MODEL_OPT_B;
    gmObjSys.runFlagsB = 2;
    gmObjSys.ledgeMargin = 5;
    objHitRectReset();
    // Twice: both the registration list and the probes' list start empty.
    if (terrainHooks.commitCollisionList != nullptr) {
        terrainHooks.commitCollisionList();
        terrainHooks.commitCollisionList();
    }
    objDrawEnvInit();
    if (gmObjManagerHeader == nullptr) {
        gmObjManagerHeader =
            gsTaskCreate("object", 4, objManagerMain, objManagerRelease, 0, 0, 0xEFFB, 0);
        if (gmObjManagerHeader == nullptr)
            std::fprintf(stderr, "objSystemInit: no task for the object manager\n");
    }
}

// Frees nothing itself. It marks the objects and swaps the manager's main routine, and the task
// ends in a later run of objManagerWindDown, once the list has emptied.
void objKillAll() {
    if (gmObjManagerHeader == nullptr)
        return;
    objMarkAllDead();
    gsTaskSetMain(objManagerWindDown, gmObjManagerHeader);
    gmObjSys.flags |= GM_SYS_WINDING_DOWN;
}

// Takes the place of objManagerMain, so it has to step the graveyard itself. Marking on every run
// also catches objects created after objKillAll, which would otherwise keep the list from
// emptying.
void objManagerWindDown(GS_TASK_HEADER* header) {
    objMarkAllDead();
    objGraveyardStep();
    if (objListIsEmpty()) {
        gsTaskKill(header);
        std::memset(&gmObjSys, 0, sizeof(gmObjSys));
    }
}

void objManagerRelease(GS_TASK_HEADER*) {
    // Cleared first, so that a block buried from here on goes straight to the draw library instead
    // of waiting for manager runs that will not come.
    gmObjManagerHeader = nullptr;
    if (terrainHooks.forgetCollision != nullptr)
        terrainHooks.forgetCollision();
    // Ownership of the resource table moves to the kept globals, and the pointer in gmObjSys is
    // cleared so that the table has a single owner. Without the flag the table is freed.
    if (gmObjSys.flags & GM_SYS_KEEP_RES_TABLE) {
        gmObjKeptResTable = gmObjSys.resTable;
        gmObjKeptResCount = gmObjSys.resCount;
        gmObjSys.resTable = nullptr;
        gmObjSys.resCount = 0;
    } else {
        objResTableFree();
    }
    objGraveyardFlush();
}

// Objects.

GM_OBJ_WORK* objCreate(uint8_t groupIndex, uint16_t priority, uint8_t createArg, size_t workSize) {
    if (workSize < sizeof(GM_OBJ_WORK)) {
        std::fprintf(stderr, "objCreate: a work of %zu bytes cannot hold the object record\n",
                     workSize);
        return nullptr;
    }
    if (groupIndex > 14)
        groupIndex = 14;
    GS_TASK_HEADER* header =
        gsTaskCreate("", groupIndex, objRun, objRelease, 0, 0, priority, workSize);
    if (header == nullptr) {
        std::fprintf(stderr, "objCreate: no task or work for a new object\n");
        return nullptr;
    }
    GM_OBJ_WORK* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header));
    obj->taskHeader = header;
    obj->createArg = createArg;
    obj->scale = GM_OBJ_VEC{4096, 4096, 4096};
    obj->rangeProc = objDefaultRangeCheck;
    // A plain assignment loses no flag here, because the work arrives zeroed.
    if (gmObjSys.flags & GM_SYS_NEW_NO_RANGE)
        obj->objFlags = GM_OBJ_NO_RANGE_CHECK;
    // The copy length is that of the object's array, so probeExt must not grow beyond the 16
    // entries of the preset.
    std::memcpy(obj->probeExt, kProbeExtPreset, sizeof(obj->probeExt));
    objListAppend(obj);
    return obj;
}

// Gives things up from the inside out: first what the records hold, then the records the object
// owns, then its list entries, and the work last, since its fields are read all the way through.
void objRelease(GS_TASK_HEADER* header) {
    GM_OBJ_WORK* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header));
    if (obj == nullptr)
        return;
    const uint32_t flags = obj->objFlags;
    if (obj->model != nullptr) {
        objModelFreeMotions(obj->model);
        if (!(flags & GM_OBJ_SHARED_MODEL))
            objModelFreeData(obj->model);
    }
    if (obj->effect != nullptr)
        objEffectFreeMembers(obj->effect);
    if (obj->sprite != nullptr)
        objSpriteFreeAnim(obj->sprite);
    GM_OBJ_COLL_BLOCK* block = obj->collBlock;
    if (block != nullptr && !(block->flags & GM_BLOCK_SHARED_CELLS)) {
        objGraveyardBury(block->cells);
        objGraveyardBury(block->cellAngles);
        objGraveyardBury(block->cellAttributes);
    }
    // Owning a record is separate from owning its contents. The contents were handled above; the
    // OWN flags say only whether the record itself came from the heap for this object and must be
    // buried.
    if (flags & GM_OBJ_OWN_MODEL)
        objGraveyardBury(obj->model);
    if (flags & GM_OBJ_OWN_EFFECT)
        objGraveyardBury(obj->effect);
    if (flags & GM_OBJ_OWN_SPRITE)
        objGraveyardBury(obj->sprite);
    if (flags & GM_OBJ_OWN_COLL_BLOCK)
        objGraveyardBury(block);
    // Done before the array is buried, or the two rectangle lists would go on pointing into memory
    // about to be freed.
    objHitRectForget(obj, obj->rects, obj->rectCount);
    if (flags & GM_OBJ_OWN_RECTS)
        objGraveyardBury(obj->rects);
    if (flags & GM_OBJ_OWN_EXTRA)
        objGraveyardBury(obj->extra);
    objListUnlink(obj);
    // Links still held by others read it as dead until the graveyard frees it.
    obj->objFlags |= GM_OBJ_DEAD;
    // The task lets go of the work before it is buried, which leaves the graveyard as its one
    // owner.
    header->work = nullptr;
    objGraveyardBury(obj);
}

// Starts every release first and decides afterwards: if anything is pending, the task's main
// routine becomes objReleaseWait, else the task dies at once. An unshared model always costs at
// least one waiting frame. A non-zero result of releaseProc asks for the wait.
void objBeginRelease(GS_TASK_HEADER* header) {
    GM_OBJ_WORK* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header));
    bool wait = obj->releaseProc != nullptr && obj->releaseProc(obj) != 0;
    if (obj->model != nullptr && !(obj->objFlags & GM_OBJ_SHARED_MODEL)) {
        objModelStartRelease(obj->model);
        wait = true;
    }
    if (obj->effect != nullptr) {
        wait |= objEffectStartTexRelease(obj->effect) != 0;
        wait |= objEffectStartMeshRelease(obj->effect) != 0;
    }
    if (obj->sprite != nullptr)
        wait |= objSpriteStartRelease(obj->sprite) != 0;
    if (wait)
        gsTaskSetMain(objReleaseWait, header);
    else
        gsTaskKill(header);
}

// Mind the opposite senses: releaseWaitProc returns 0 when it is done, while the model, effect and
// sprite calls return non-zero when they are.
void objReleaseWait(GS_TASK_HEADER* header) {
    GM_OBJ_WORK* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header));
    // Every pending release is polled each frame, whatever the others report.
    bool ready = obj->releaseWaitProc == nullptr || obj->releaseWaitProc(obj) == 0;
    if (obj->model != nullptr)
        ready &= objModelRelease(obj->model) != 0;
    if (obj->effect != nullptr) {
        objEffectKillInst(obj->effect);
        ready &= objEffectFinishTexRelease(obj->effect) != 0;
        ready &= objEffectFinishMeshRelease(obj->effect) != 0;
    }
    if (obj->sprite != nullptr)
        ready &= objSpriteFinishRelease(obj->sprite) != 0;
    if (ready)
        gsTaskKill(header);
}

// The list.

GM_OBJ_WORK* objFindByCategory(GM_OBJ_WORK* start, uint16_t category) {
    // Starting behind start lets a caller visit all matches by passing in the previous result
    // until null comes back.
    GM_OBJ_WORK* obj = start != nullptr ? start->next : gmObjSys.head;
    for (; obj != nullptr; obj = obj->next) {
        if (category == 0xFFFF || obj->category == category)
            return obj;
    }
    return nullptr;
}

int objListIsEmpty() { return gmObjSys.head == nullptr ? 1 : 0; }

void objMarkAllDead() {
    for (GM_OBJ_WORK* obj = gmObjSys.head; obj != nullptr; obj = obj->next)
        obj->objFlags |= GM_OBJ_DEAD;
}

void objListUnlink(GM_OBJ_WORK* obj) {
    // The object keeps its own links, so a walk that stands on it goes on.
    if (obj->prev != nullptr)
        obj->prev->next = obj->next;
    else if (gmObjSys.head == obj)
        gmObjSys.head = obj->next;
    // The tests against head and tail mean that a work with null links that is at neither end
    // changes nothing.
    if (obj->next != nullptr)
        obj->next->prev = obj->prev;
    else if (gmObjSys.tail == obj)
        gmObjSys.tail = obj->prev;
}

void objListAppend(GM_OBJ_WORK* obj) {
    obj->prev = gmObjSys.tail;
    obj->next = nullptr;
    if (gmObjSys.tail != nullptr)
        gmObjSys.tail->next = obj;
    else
        gmObjSys.head = obj;
    gmObjSys.tail = obj;
}

// Freeze and state queries.

void objFreezeRequest() {
    // Sets only the request. objIsFrozen reads GM_SYS_FROZEN, a separate flag, so its answer does
    // not change through this call.
    gmObjSys.flags |= GM_SYS_FREEZE_REQUEST;
    gmObjSys.freezeOwner = 2;
}

void objFreezeClear() {
    gmObjSys.flags &= ~GM_SYS_FREEZE_REQUEST;
    gmObjSys.freezeOwner = -1;
}

int objIsFrozen(uint32_t objFlags) {
    return (gmObjSys.flags & GM_SYS_FROZEN) && !(objFlags & GM_OBJ_RUN_FROZEN) ? 1 : 0;
}

int objIsWindingDown() {
    return gmObjManagerHeader != nullptr && (gmObjSys.flags & GM_SYS_WINDING_DOWN) ? 1 : 0;
}

// View and camera.

void objSetCameraPos(FX32 x, FX32 y) {
    // Each call shifts the position, so a second call within a frame makes the first one's
    // position the previous one.
    gmObjSys.prevCamPos = gmObjSys.camPos;
    gmObjSys.camPos = GM_OBJ_POINT{x, y};
}

void objSetCameraWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    gmObjSys.camWords[0] = w0;
    gmObjSys.camWords[1] = w1;
    gmObjSys.camWords[2] = w2;
    gmObjSys.camWords[3] = w3;
}

void objSetRangeWindow() {
    gmObjSys.rangeW = 383;
    gmObjSys.rangeH = 215;
}

// The struct is copied, so the caller's record need not outlive the call.
void objSetTerrainHooks(const GM_OBJ_TERRAIN_HOOKS& hooks) { terrainHooks = hooks; }

const GM_OBJ_TERRAIN_HOOKS& objTerrainHooks() { return terrainHooks; }

void objTerrainCollide(GM_OBJ_WORK* obj) {
    if (terrainHooks.collide != nullptr)
        terrainHooks.collide(obj);
    else
        obj->collResult = 0;
}

void objCameraKill() {
    gsTaskKill(objCameraTask);
    gmObjSys.camIndex = -1;
}

void objSetProbeBox(GM_OBJ_WORK* obj, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    obj->probeBox[0] = left;
    obj->probeBox[1] = top;
    obj->probeBox[2] = right;
    obj->probeBox[3] = bottom;
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
}
