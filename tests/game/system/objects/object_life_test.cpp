// Creation, the object list, the two-step release, the deferred frees, the
// wind-down and the freeze.
#include <cstring>
#include <string>
#include <vector>

#include "game/include/gm_obj_coll_block.h"
#include "library/morwell/source/library/ky_draw.h"
#include "tests/game/system/objects/object_doubles.h"

namespace {

using ObjectLife = ObjectTest;

TEST_F(ObjectLife, CreateSetsUpTheRecordAtTheTailOfTheList) {
    gmObjSys.flags |= GM_SYS_NEW_NO_RANGE;
    GM_OBJ_WORK* a = objCreate(20, 0x1500, 0xAB, sizeof(GM_OBJ_WORK) + 32);
    gmObjSys.flags &= ~GM_SYS_NEW_NO_RANGE;
    GM_OBJ_WORK* b = create();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->taskHeader->task->groupMask, 1u << 14) << "a group index above 14 counts as 14";
    EXPECT_EQ(a->taskHeader->task->priority, 0x1500u);
    EXPECT_EQ(a->createArg, 0xABu);
    EXPECT_EQ(a->scale.x, 4096);
    EXPECT_EQ(a->scale.z, 4096);
    EXPECT_EQ(a->rangeProc, objDefaultRangeCheck);
    EXPECT_EQ(a->objFlags, GM_OBJ_NO_RANGE_CHECK);
    EXPECT_EQ(b->objFlags, 0u);
    const int8_t preset[16] = {2, 4, 2, 4, 2, 4, 2, 4, 1, 1, 1, 1, 1, 1, 2, 2};
    EXPECT_EQ(std::memcmp(a->probeExt, preset, 16), 0);
    EXPECT_EQ(gmObjSys.head, a);
    EXPECT_EQ(gmObjSys.tail, b);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
}

// objCreate fails with null, leaving nothing behind, when the work is too
// small for the record, the heap has no room or every task is taken.
TEST_F(ObjectLife, CreateFailsWithNull) {
    EXPECT_EQ(objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK) - 1), nullptr);
    EXPECT_EQ(objCreate(0, 0x1500, 0, size_t(64) << 20), nullptr);
    EXPECT_TRUE(objListIsEmpty());
    EXPECT_EQ(kyHeapGetAllocCount(), allocsBefore);

    std::vector<GM_OBJ_WORK*> made;
    for (int i = 0; i < 300; ++i) {
        GM_OBJ_WORK* obj = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK));
        if (obj == nullptr)
            break;
        made.push_back(obj);
    }
    EXPECT_EQ(made.size(), 255u) << "the manager takes one of the 256 tasks";
    EXPECT_EQ(gmObjSys.tail, made.back()) << "the failed create is not in the list";
    EXPECT_EQ(kyHeapGetAllocCount(), allocsBefore + 255);
}

TEST_F(ObjectLife, FindByCategoryStartsAfterTheGivenObject) {
    GM_OBJ_WORK* a = create();
    GM_OBJ_WORK* b = create();
    GM_OBJ_WORK* c = create();
    a->category = 3;
    b->category = 2;
    c->category = 3;
    EXPECT_EQ(objFindByCategory(nullptr, 3), a);
    EXPECT_EQ(objFindByCategory(a, 3), c);
    EXPECT_EQ(objFindByCategory(c, 3), nullptr);
    EXPECT_EQ(objFindByCategory(a, 0xFFFF), b);
    EXPECT_EQ(objFindByCategory(nullptr, 9), nullptr);
}

// Kill request -> dead -> released, and the work is freed only a full frame
// later, once the draw thread has drawn a list recorded after the release.
TEST_F(ObjectLife, KilledObjectIsFreedAfterAFrameAndALaterDrawnList) {
    kyDrawInit(0x10000, 0x10000, 0x1000);
    kyDrawListInit(0);
    auto tick = [&] {
        kyDrawListSwap();
        frame();
    };
    GM_OBJ_WORK* obj = create();
    obj->extra = heapNew<int>();
    obj->objFlags |= GM_OBJ_OWN_EXTRA;
    obj->stateProc = [](GM_OBJ_WORK* o) { ++*static_cast<int*>(o->extra); };
    tick();
    EXPECT_EQ(*static_cast<int*>(obj->extra), 1);

    obj->objFlags |= GM_OBJ_KILL;
    tick();
    EXPECT_TRUE(alive(obj));
    EXPECT_TRUE(obj->objFlags & GM_OBJ_DEAD) << "the kill request only marks it dead";
    EXPECT_EQ(*static_cast<int*>(obj->extra), 1) << "a dying object runs no routine";
    tick();
    EXPECT_FALSE(alive(obj)) << "nothing to wait for: released on the run after";
    const int held = kyHeapGetAllocCount();

    // The next frame's objects may still read it through their links; at the
    // end of that frame the manager hands it to the draw thread's frees.
    tick();
    EXPECT_TRUE(obj->objFlags & GM_OBJ_DEAD);
    EXPECT_EQ(kyHeapGetAllocCount(), held);
    tick();
    kyDrawListMarkDrawn(kyDrawListAcquire());  // the list recorded during the hand-over
    kyDrawListSwap();
    EXPECT_EQ(kyHeapGetAllocCount(), held);
    kyDrawListMarkDrawn(kyDrawListAcquire());  // a list recorded after it
    kyDrawListSwap();
    EXPECT_EQ(kyHeapGetAllocCount(), held - 2) << "the work and its extra block";

    kyDrawListTerm();
    kyDrawTerm();
}

// The release waits for the records, the release hooks and the records'
// own releases; the frees follow the order of the records.
TEST_F(ObjectLife, ReleaseWaitsForEveryPendingRelease) {
    GM_OBJ_WORK* obj = create();
    obj->model = heapNew<GM_OBJ_MODEL>();
    obj->model->releasePolls = 2;
    obj->sprite = heapNew<GM_OBJ_SPRITE>();
    obj->sprite->hasTexList = 1;
    obj->sprite->releasePolls = 1;
    obj->effect = heapNew<GM_OBJ_EFFECT>();
    obj->objFlags |= GM_OBJ_OWN_MODEL | GM_OBJ_OWN_SPRITE | GM_OBJ_OWN_EFFECT;
    static int waits;
    waits = 3;
    obj->releaseProc = [](GM_OBJ_WORK*) { return 0; };
    obj->releaseWaitProc = [](GM_OBJ_WORK*) { return --waits > 0 ? 1 : 0; };
    obj->objFlags |= GM_OBJ_DEAD;

    frame();  // the release starts
    EXPECT_EQ(doubles.events, (std::vector<std::string>{"model release started"}));
    frame();  // the sprite is done; the hook and the model are not
    EXPECT_TRUE(alive(obj));
    frame();  // the model is done
    EXPECT_TRUE(alive(obj));
    frame();  // the hook is done
    EXPECT_FALSE(alive(obj));
    EXPECT_EQ(doubles.events,
              (std::vector<std::string>{"model release started", "model motions freed",
                                        "model data freed", "effect members freed",
                                        "sprite anim freed"}));
}

TEST_F(ObjectLife, SharedRecordsAreNotReleasedWithTheObject) {
    GM_OBJ_WORK* obj = create();
    GM_OBJ_MODEL model{};
    obj->model = &model;
    obj->objFlags |= GM_OBJ_SHARED_MODEL;
    GM_OBJ_COLL_BLOCK block{};
    block.cells = heapNew<uint8_t>();
    block.flags = GM_BLOCK_SHARED_CELLS;
    obj->collBlock = &block;
    const int before = kyHeapGetAllocCount();
    obj->objFlags |= GM_OBJ_DEAD;
    frame();
    EXPECT_FALSE(alive(obj)) << "a shared model starts no release";
    EXPECT_EQ(doubles.events, (std::vector<std::string>{"model motions freed"}));
    frame();
    frame();
    EXPECT_EQ(kyHeapGetAllocCount(), before - 1) << "only the work is freed";
    kyHeapFree(block.cells);
}

TEST_F(ObjectLife, OwnedCollisionBlockAndItsCellsAreFreed) {
    GM_OBJ_WORK* obj = create();
    GM_OBJ_COLL_BLOCK* block = heapNew<GM_OBJ_COLL_BLOCK>();
    block->cells = heapNew<uint8_t>();
    block->cellAngles = heapNew<uint8_t>();
    obj->collBlock = block;
    obj->objFlags |= GM_OBJ_OWN_COLL_BLOCK | GM_OBJ_DEAD;
    objSetHitRectArray(obj, nullptr, 3);
    frame();
    EXPECT_FALSE(alive(obj));
    // The fixture's heap check sees every block given back.
}

// An object killed from inside a hit routine is unlinked at once, but the
// pass goes on over memory that stays valid, and the killed object's other
// rectangles leave the pass.
TEST_F(ObjectLife, KillInsideAHitRoutine) {
    gmObjSys.flags |= GM_SYS_HIT_RECTS;
    GM_OBJ_WORK* attacker = create();
    GM_OBJ_WORK* victim = create();
    objSetHitRectArray(attacker, nullptr, 1);
    objSetHitRectArray(victim, nullptr, 2);
    static int defends;
    static int freedInPass;
    defends = 0;
    freedInPass = 0;
    GM_HIT_RECT* a = &attacker->rects[0];
    objHitRectSet2DActive(a, -8, -8, 8, 8);
    objHitRectSetGroup(a, 0, 0x2);
    objHitRectSetAttack(a, 1, 1);
    a->flags |= GM_RECT_STAYS;
    a->onAttack = [](GM_HIT_RECT*, GM_HIT_RECT* other) {
        // The framework heap is not watched by the sanitizer: count its blocks.
        const int before = kyHeapGetAllocCount();
        gsTaskKill(other->owner->taskHeader);
        freedInPass = before - kyHeapGetAllocCount();
    };
    for (int i = 0; i < 2; ++i) {
        GM_HIT_RECT* d = &victim->rects[i];
        objHitRectSet2DActive(d, -8, -8, 8, 8);
        objHitRectSetGroup(d, 1, 0);
        d->onDefend = [](GM_HIT_RECT* self, GM_HIT_RECT*) {
            defends++;
            self->flags |= 0x100000;  // writes into the killed object's array
        };
        objHitRectRegisterOwned(d, victim);
    }
    objHitRectRegisterOwned(a, attacker);
    objHitRectListSwap();
    objCollisionPass();
    EXPECT_FALSE(alive(victim));
    EXPECT_EQ(defends, 1) << "the second rectangle left the pass with its owner";
    EXPECT_EQ(freedInPass, 0) << "the killed object's memory outlives the pass";
    frame();
    frame();
    frame();
}

TEST_F(ObjectLife, KillAllWindsTheManagerDownAndKeepsTheResourceTable) {
    struct Case {
        uint32_t flags;
        bool kept;
    };
    for (const Case c : {Case{GM_SYS_KEEP_RES_TABLE, true}, Case{0, false}}) {
        if (gmObjManagerHeader == nullptr)
            objSystemInit(215, 383, 720.0f, 720.0f);
        GM_RES_SLOT* table = static_cast<GM_RES_SLOT*>(kyHeapAlloc(64, KY_HEAP_MODE_LOW));
        gmObjSys.resTable = table;
        gmObjSys.resCount = 8;
        gmObjSys.flags |= c.flags;
        GM_OBJ_WORK* a = create();
        GM_OBJ_WORK* b = create();
        objKillAll();
        EXPECT_TRUE(objIsWindingDown());
        EXPECT_TRUE(a->objFlags & b->objFlags & GM_OBJ_DEAD);
        GM_OBJ_WORK* late = create();  // created during the wind-down: killed too
        for (int i = 0; i < 4 && gmObjManagerHeader != nullptr; ++i)
            frame();
        EXPECT_FALSE(alive(late));
        EXPECT_EQ(gmObjManagerHeader, nullptr);
        EXPECT_EQ(gmObjSys.flags, 0u) << "the system record is zeroed";
        EXPECT_EQ(gmObjKeptResTable, c.kept ? table : nullptr);
        EXPECT_EQ(gmObjKeptResCount, c.kept ? 8 : 0);
        kyHeapFree(gmObjKeptResTable);
        gmObjKeptResTable = nullptr;
        gmObjKeptResCount = 0;
    }
}

// While frozen, an object without GM_OBJ_RUN_FROZEN runs only the routines
// its flags let run, and draws with its animation held.
TEST_F(ObjectLife, FreezeLetsOnlyTheFlaggedRoutinesRun) {
    struct Case {
        uint32_t objFlags;
        const char* ran;
    };
    const Case cases[] = {
        {0, "D"},
        {GM_OBJ_MOVE_FROZEN, "MD"},
        {GM_OBJ_HIT_FROZEN, "HD"},
        {GM_OBJ_LAST_FROZEN, "LD"},
        {GM_OBJ_RUN_FROZEN, "MSHLd"},
    };
    static std::string ran;
    gmObjSys.flags |= GM_SYS_HIT_RECTS;
    objFreezeRequest();
    EXPECT_EQ(gmObjSys.freezeOwner, 2);
    frame();  // the manager's frame makes the request a freeze
    ASSERT_TRUE(gmObjSys.flags & GM_SYS_FROZEN);
    const int commits = doubles.commits;
    for (const Case& c : cases) {
        GM_OBJ_WORK* obj = create();
        obj->objFlags |= c.objFlags;
        obj->moveProc = [](GM_OBJ_WORK*) { ran += 'M'; };
        obj->stateProc = [](GM_OBJ_WORK*) { ran += 'S'; };
        obj->hitCheckProc = [](GM_OBJ_WORK*) { ran += 'H'; };
        obj->lastProc = [](GM_OBJ_WORK*) { ran += 'L'; };
        // Held: 'D', drawn normally: 'd'.
        obj->drawProc = [](GM_OBJ_WORK* o) { ran += (o->dispFlags & GM_DISP_HOLD) ? 'D' : 'd'; };
        ran.clear();
        frame();
        EXPECT_EQ(ran, c.ran) << "object flags " << std::hex << c.objFlags;
        EXPECT_EQ(obj->dispFlags & GM_DISP_HOLD, 0u) << "the hold is put back after drawing";
        obj->objFlags |= GM_OBJ_DEAD;
        frame();
    }
    EXPECT_EQ(doubles.commits, commits) << "no terrain commit while frozen";
    objFreezeClear();
    EXPECT_EQ(gmObjSys.freezeOwner, -1);
    frame();
    EXPECT_FALSE(gmObjSys.flags & GM_SYS_FROZEN);
}

}  // namespace
