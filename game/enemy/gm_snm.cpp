// Node-matrix capture: the node-hook list and its dispatch, the capture
// block's set-up, capture, lookup and release, and unhooking a model.
#include "game/enemy/gm_snm.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"
#include "game/system/core/dm_disp.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_node.h"

namespace {

// Seven letters and the closing zero fill the eight bytes, and live compares all of them.
constexpr char kTag[8] = "SNM SYS";
// A hook list longer than this is taken as broken: the walks stop there.
constexpr int kMaxHooks = 256;

bool live(const GM_SNM_WORK* block) {
    return block != nullptr && std::memcmp(block->tag, kTag, sizeof kTag) == 0;
}

GM_NODE_HOOK_LIST* listOf(uintptr_t word) { return reinterpret_cast<GM_NODE_HOOK_LIST*>(word); }

}  // namespace

FX32 gmSnmToFx(float value) {
    // Half a unit is added away from zero before the conversion: 0.0004 gives 1.6384, then 2.1384
    // and so 2, while -0.0004 gives -2.
    const float p = value * 4096.0f;
    return zuFloatToInt(p > 0.0f ? p + 0.5f : p - 0.5f);
}

void gmNodeHookDispatch(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t list) {
    if (list == 0)
        return;
    GM_NODE_HOOK* hook = listOf(list)->head.next;
    // The tail ends the walk by its null routine, so an empty list calls nothing. The next link is
    // read after the call, so a routine must leave its own hook's memory in place.
    for (int n = 0; hook != nullptr && hook->routine != nullptr && n < kMaxHooks; ++n) {
        hook->routine(motion, object, hook->user);
        hook = hook->next;
    }
}

void gmNodeHookAppend(GM_NODE_HOOK_LIST* list, GM_NODE_HOOK* hook) {
    // On an empty list this is the head, which is why gmSnmInit links head and tail to each other
    // before it appends.
    GM_NODE_HOOK* last = list->tail.prev;
    hook->prev = last;
    hook->next = &list->tail;
    last->next = hook;
    list->tail.prev = hook;
}

void gmSnmInit(GM_SNM_WORK* block, GM_OBJ_WORK* owner, uint32_t n) {
    // Wipes the block without freeing, so a live block has to be released before it is set up
    // again.
    std::memset(block, 0, sizeof *block);
    block->capacity = n;
    block->hooks.head.next = &block->hooks.tail;
    block->hooks.tail.prev = &block->hooks.head;
    if (owner != nullptr && owner->model != nullptr) {
        owner->model->afterMotionProc = gmNodeHookDispatch;
        // The model keeps a pointer into the block, so the block must stay where it is until
        // gmSnmRelease.
        owner->model->afterMotionArg = reinterpret_cast<uintptr_t>(&block->hooks);
    }
    GM_SNM_CAPTURE& capture = block->capture;
    capture.max = static_cast<uint16_t>(n);
    capture.hook.routine = gmSnmCapture;
    capture.hook.user = &capture;
    if (n > 0) {
        capture.items = static_cast<GM_SNM_ITEM*>(kyHeapAlloc(n * sizeof(GM_SNM_ITEM), 0));
        // If the allocation fails, max drops to 0 and gmSnmGetMatrix refuses new nodes instead of
        // writing through null.
        if (capture.items != nullptr)
            std::memset(capture.items, 0, n * sizeof(GM_SNM_ITEM));
        else
            capture.max = 0;
    }
    gmNodeHookAppend(&block->hooks, &capture.hook);
    block->owner = owner;
    // Zero is a valid item index, so the cleared slots need -1 to mean none.
    for (int32_t& s : block->slot)
        s = -1;
    std::memcpy(block->tag, kTag, sizeof kTag);
}

void gmSnmCapture(KY_MOTION_INST* motion, ZUS_OBJECT* object, void* user) {
    auto* capture = static_cast<GM_SNM_CAPTURE*>(user);
    if (capture == nullptr || capture->items == nullptr || motion == nullptr ||
        motion->result == nullptr)
        return;
    // The object's transform as the draw records it.
    ZUS_MATRIX base = *kyMatrixGetTop();
    // Runs to count and not max, so only requested nodes cost a matrix calculation.
    for (uint16_t i = 0; i < capture->count; ++i) {
        GM_SNM_ITEM& item = capture->items[i];
        ZUS_MATRIX world;
        zuCalcNodeMatrixFromTransforms(&world, object, item.node, motion->result, &base);
        std::memcpy(item.mtx, &world, sizeof item.mtx);
    }
}

float* gmSnmGetMatrix(GM_SNM_WORK* block, int32_t node) {
    if (!live(block))
        return nullptr;
    if (node < 0 || node >= GM_SNM_NODES) {
        std::fprintf(stderr, "gmSnmGetMatrix: node %d is outside 0-%d\n", node, GM_SNM_NODES - 1);
        return nullptr;
    }
    GM_SNM_CAPTURE& capture = block->capture;
    // A repeated request reuses its item. With room for 3, nodes 16, 5 and 9 take items 0 to 2; a
    // fourth node is refused, while 16 still answers.
    if (block->slot[node] < 0) {
        if (capture.count >= capture.max) {
            std::fprintf(stderr, "gmSnmGetMatrix: node %d refused, the block holds %u nodes\n",
                         node, static_cast<unsigned>(capture.max));
            return nullptr;
        }
        capture.items[capture.count].node = node;
        block->slot[node] = capture.count;
        capture.count += 1;
    }
    // The array never moves, so the pointer stays good until the release, and each draw refreshes
    // what it points to.
    return capture.items[block->slot[node]].mtx;
}

void gmSnmSetObjectToMatrix(GM_OBJ_WORK* obj, const float* matrix) {
    if (obj == nullptr || matrix == nullptr)
        return;
    ZUS_MATRIX m;
    std::memcpy(&m, matrix, sizeof m);
    obj->pos.x = gmSnmToFx(m.m[3][0]);
    // Captured matrices have y up and object positions y down.
    obj->pos.y = -gmSnmToFx(m.m[3][1]);
    obj->pos.z = gmSnmToFx(m.m[3][2]);
    obj->dispFlags |= GM_DISP_MATRIX_B;
    if (obj->model != nullptr)
        dmMatrixRemoveScale(&obj->model->matB, &m);
}

void gmSnmRelease(GM_SNM_WORK* block) {
    if (!live(block))
        return;
    // Unhook before freeing, or the next draw would write into freed items. This also empties the
    // list of hooks others have appended.
    gmBossClearNodeHooks(block->owner);
    GM_SNM_CAPTURE& capture = block->capture;
    if (capture.items != nullptr)
        kyHeapFree(capture.items);
    std::memset(&capture, 0, sizeof capture);
    // Breaking the first letter is enough for live to fail, so a second release or a late lookup
    // does nothing.
    block->tag[0] = 0;
}

void gmBossClearNodeHooks(GM_OBJ_WORK* obj) {
    if (obj == nullptr || obj->model == nullptr)
        return;
    GM_OBJ_MODEL* model = obj->model;
    if (model->afterMotionProc == nullptr)
        return;
    // Another routine in the field carries no hook list to walk.
    if (model->afterMotionProc == gmNodeHookDispatch && model->afterMotionArg != 0) {
        GM_NODE_HOOK_LIST* list = listOf(model->afterMotionArg);
        GM_NODE_HOOK* hook = list->head.next;
        for (int n = 0; hook != nullptr && n <= kMaxHooks; ++n) {
            // Saved first, because the links of this hook are cleared before the step.
            GM_NODE_HOOK* next = hook->next;
            const bool tail = hook->routine == nullptr;
            hook->next = nullptr;
            hook->prev = nullptr;
            if (tail)
                break;
            hook = next;
        }
        // Only links are cleared here; the hooks' memory stays with whoever owns it.
        std::memset(list, 0, sizeof *list);
    }
    model->afterMotionProc = nullptr;
    model->afterMotionArg = 0;
}
