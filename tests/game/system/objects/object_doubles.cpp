#include "tests/game/system/objects/object_doubles.h"

#include <cstring>

#include "game/stage/gm_camera.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_obj.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_draw.h"

ObjectDoubles doubles;

namespace {

void note(const char* event) { doubles.events.emplace_back(event); }

// Counts a pending step down; 1 once it is done.
int poll(int* polls) {
    // A count of 2 answers 0, then 1, and goes on answering 1. A count that starts at 0 is done on
    // the first call, so zeroed records never make a release wait.
    if (*polls > 0)
        --*polls;
    return *polls == 0 ? 1 : 0;
}

}  // namespace

// Stage world.
GM_MAP_COLL_INFO* gmMapCollInfo = nullptr;
GS_TASK_HEADER* objCameraTask = nullptr;
OBJ_CAMERA_TABLE* objCameraTable = nullptr;

void gmMapRegisterObjectCollision(GM_OBJ_COLL_BLOCK*) {}
void gmMapCommitCollisionList() { doubles.commits++; }

void gmMapObjectCollide(GM_OBJ_WORK* obj) {
    // Cleared before the test's callback runs, so a result set there survives. The position is
    // also logged first and shows where the object stood before the callback could move it.
    obj->collResult = 0;
    doubles.collidePositions.push_back(obj->pos);
    if (doubles.collide)
        doubles.collide(obj);
}

OBJ_CAMERA_WORK* objCameraGet(int) { return doubles.camera; }

// Object resources.
void objResTableFree() {
    kyHeapFree(gmObjSys.resTable);
    gmObjSys.resTable = nullptr;
    gmObjSys.resCount = 0;
}
int objModelIsReady(GM_OBJ_MODEL* m) { return poll(&m->readyPolls); }
void objModelFreeMotions(GM_OBJ_MODEL*) { note("model motions freed"); }
void objModelFreeData(GM_OBJ_MODEL*) { note("model data freed"); }
void objModelStartRelease(GM_OBJ_MODEL*) { note("model release started"); }
int objModelRelease(GM_OBJ_MODEL* m) { return poll(&m->releasePolls); }
int objSpriteIsReady(GM_OBJ_SPRITE* s) { return poll(&s->readyPolls); }
void objSpriteFreeAnim(GM_OBJ_SPRITE*) { note("sprite anim freed"); }
int objSpriteStartRelease(GM_OBJ_SPRITE* s) { return s->hasTexList; }
int objSpriteFinishRelease(GM_OBJ_SPRITE* s) { return poll(&s->releasePolls); }
void objEffectFreeMembers(GM_OBJ_EFFECT*) { note("effect members freed"); }
int objEffectStartTexRelease(GM_OBJ_EFFECT* e) { return e->hasTexList; }
int objEffectStartMeshRelease(GM_OBJ_EFFECT* e) { return e->hasMesh; }
int objEffectFinishTexRelease(GM_OBJ_EFFECT* e) { return poll(&e->releasePolls); }
int objEffectFinishMeshRelease(GM_OBJ_EFFECT*) { return 1; }
void objEffectKillInst(GM_OBJ_EFFECT*) {}

// Object drawing and the 2D layer.
void objPushViewProjection(int mode, OBJ_CAMERA_WORK* camera, uint32_t layerKey) {
    doubles.viewPushes.push_back({mode, camera, layerKey});
}
void* objDrawPushCallback(uint32_t, void (*)(void*), const void*, uint32_t layerKey) {
    doubles.drawEvents.push_back("callback on layer " + std::to_string(layerKey));
    return nullptr;
}
void objDrawEnvInit() {}
void objFlush2D() {
    for (const char* step : {"callback on layer 6", "2D sort", "2D flush", "2D clear"})
        doubles.drawEvents.emplace_back(step);
}
void objPushFrameEnd() {}

// The fixture.

void ObjectTest::SetUpTestSuite() {
    static bool ready = false;
    // The heap and task list outlive a suite, so a second suite using this fixture must not create
    // them again.
    if (!ready) {
        kyHeapInit(4 << 20);
        kyTaskListCreate(256, 64);  // the first list is the main list
        ready = true;
    }
}

void ObjectTest::SetUp() {
    // Taken before the system starts, so blocks allocated by its start must also be back by the
    // end of TearDown.
    allocsBefore = kyHeapGetAllocCount();
    doubles = ObjectDoubles{};
    objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{gmMapObjectCollide, gmMapCommitCollisionList,
                                            [] { gmMapCollInfo = nullptr; }});
    objSystemInit(215, 383, 720.0f, 720.0f);
    ASSERT_NE(gmObjManagerHeader, nullptr);
    // Drops whatever the start recorded; a test's logs begin empty.
    doubles = ObjectDoubles{};
}

void ObjectTest::TearDown() {
    KY_TASK_LIST* list = kyTaskGetMainList();
    kyTaskKillByGroup(list, 0, 0, 2);  // every task that has a group bit
    kyTaskListRun(list);
    kyTaskListReset(list);
    // Released objects may still sit in the draw side's deferred frees, which would make the block
    // count below too high.
    kyDrawFreeAllNow();
    EXPECT_EQ(gmObjManagerHeader, nullptr);
    EXPECT_EQ(gmObjSys.head, nullptr) << "an object stayed in the list";
    // Must follow the list check above, since zeroing the head would hide an object left behind.
    std::memset(&gmObjSys, 0, sizeof(gmObjSys));
    // Only forgets the table: a test that keeps one has to free it itself, or the count below
    // differs.
    gmObjKeptResTable = nullptr;
    gmObjKeptResCount = 0;
    objHitRectReset();
    EXPECT_EQ(kyHeapGetAllocCount(), allocsBefore) << "a block was not freed";
}

GM_OBJ_WORK* ObjectTest::create(uint16_t priority, size_t size) {
    GM_OBJ_WORK* obj = objCreate(0, priority, 0, size);
    EXPECT_NE(obj, nullptr);
    return obj;
}

bool ObjectTest::alive(GM_OBJ_WORK* obj) {
    for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
        // Compares addresses without reading through `obj`, so a test may ask about an object
        // whose memory is already freed.
        if (o == obj)
            return true;
    }
    return false;
}
