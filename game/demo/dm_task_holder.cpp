/*
 * Ties a holder to one framework task and undoes the tie from either end. bindTask creates the
 * task and stores the holder's address in its work area, where dmTaskHolderProc finds it on each
 * run and calls the stored method. Release and dmTaskHolderOnKill are the two ways out, each
 * clearing the pointer the other side would still follow.
 */
#include "game/demo/dm_task_holder.h"

#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"

namespace {

dmTaskHolder*& backLink(KY_TCB* task) {
    static_assert(sizeof(dmTaskHolder*) <= 64, "the link fits the smallest work area");
    return *static_cast<dmTaskHolder**>(kyTaskGetWork(task));
}

// One body for both binders.
void bindTask(dmTaskHolder* holder, const char* name) {
    // Released before the create, so a failed bind leaves the holder with no task, not the old
    // one.
    holder->Release();
    KY_TCB* task = kyTaskCreate(kyTaskGetMainList(), dmTaskHolderProc, dmTaskHolderOnKill, 0, 0, 0,
                                name, 1, 0, -1);
    if (task == nullptr)
        return;  // the list is full; kyTaskCreate named the task
    holder->task = task;
    backLink(task) = holder;
}

}  // namespace

dmObject::~dmObject() = default;

dmTaskHolder::~dmTaskHolder() { Release(); }

void dmTaskHolder::Release() {
    if (task == nullptr)
        return;
    // The link goes first, so the task's destructor finds no holder to write to.
    KY_TCB* own = task;
    backLink(own) = nullptr;
    task = nullptr;
    kyTaskKill(own);
}

void dmRankSysCreateTask(dmTaskHolder* holder) { bindTask(holder, "dmRankSys::Main"); }

void dmSaveEventCreateTask(dmTaskHolder* holder) { bindTask(holder, "dmSaveEvent"); }

void dmTaskHolderProc(KY_TCB* task) {
    dmTaskHolder* holder = backLink(task);
    if (holder == nullptr) {
        kyTaskKill(task);
        return;
    }
    const dmTaskHolder::Method method = holder->method;
    if (method == nullptr)
        return;
    // Must stay the last use of the holder: the method may delete it.
    method(holder, task);
}

void dmTaskHolderOnKill(KY_TCB* task) {
    if (dmTaskHolder* holder = backLink(task))
        holder->task = nullptr;
}

dmTaskHolder* dmTaskHolderOf(KY_TCB* task) { return task != nullptr ? backLink(task) : nullptr; }

void* dmHeapNew(size_t size) noexcept { return kyHeapAlloc(size, KY_HEAP_MODE_LOW); }

void dmHeapDelete(void* block) noexcept { kyHeapFree(block); }
