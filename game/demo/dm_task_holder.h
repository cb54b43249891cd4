// Task holders: screen objects with a life of their own (the ranking system,
// the save event) are class objects that own one framework task and get each
// of its runs as a call of one of their member functions.
//
// The holder's task keeps a back-link to the holder in the first
// pointer-sized word of its work area. Whichever side ends first clears the
// other's link: an owner that deletes itself (even from inside its method)
// detaches and kills its task; a task killed from outside clears the holder's
// `task`, and the owner lives on without one.
//
// The tasks live directly in the main task list, not as game tasks: they
// have no pause level and, with group mask 0, run while the window has no
// focus.
#pragma once

#include <cstddef>

struct KY_TCB;

// Root of the screen classes.
class dmObject {
public:
    virtual ~dmObject();
};

class dmTaskHolder {
public:
    // The owner's member function, called through a small function that
    // turns the holder back into the owner (a static_cast; the holder is a
    // plain base of its owner).
    using Method = void (*)(dmTaskHolder* holder, KY_TCB* task);

    dmTaskHolder() = default;
    dmTaskHolder(const dmTaskHolder&) = delete;
    dmTaskHolder& operator=(const dmTaskHolder&) = delete;
    virtual ~dmTaskHolder();

    // Detaches and kills the task, if there is one.
    void Release();

    template <class Owner, void (Owner::*OwnerMethod)(KY_TCB* task)>
    void SetMethod() {
        method = &callOwner<Owner, OwnerMethod>;
    }

    Method method = nullptr;  // null: the task idles
    KY_TCB* task = nullptr;   // null when there is none

private:
    template <class Owner, void (Owner::*OwnerMethod)(KY_TCB* task)>
    static void callOwner(dmTaskHolder* holder, KY_TCB* task) {
        (static_cast<Owner*>(holder)->*OwnerMethod)(task);
    }
};

// The binders: the holder's current task is released, then a task is made in
// the main list (priority 0, group and attribute masks 0) that runs
// dmTaskHolderProc. When the list is full the holder is left without a task
// (the task list names it). The owner sets `method` afterwards and notifies
// the list when `task` is set.
void dmRankSysCreateTask(dmTaskHolder* holder);    // "dmRankSys::Main"
void dmSaveEventCreateTask(dmTaskHolder* holder);  // "dmSaveEvent"

// The task's procedure: a task whose back-link is null kills itself; a holder
// without a method idles; else the method runs with the task.
void dmTaskHolderProc(KY_TCB* task);
// The task's destructor: the holder it links to loses its task.
void dmTaskHolderOnKill(KY_TCB* task);
// The holder a task links to, or null.
dmTaskHolder* dmTaskHolderOf(KY_TCB* task);

// Storage of the owners in the framework heap (buffer mode): their class
// operators new and delete call these. Null when the heap is full.
void* dmHeapNew(size_t size) noexcept;
void dmHeapDelete(void* block) noexcept;
