// Task holders over the real task list: an owner's method runs once a pass,
// and whichever of owner and task ends first leaves the other without a
// dangling link. The owners here live on the system heap, so the address
// sanitizer sees any write into one that was deleted.
#include <gtest/gtest.h>

#include <string>

#include "game/demo/dm_task_holder.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/system/task_fixture.h"

namespace {

// The holder is the second base, as in the game's owners, so a method call
// has to find the owner's start again.
class Owner : public dmObject, public dmTaskHolder {
public:
    explicit Owner(bool withMethod = true) {
        dmSaveEventCreateTask(this);
        if (withMethod)
            SetMethod<Owner, &Owner::Run>();
        if (task != nullptr)
            kyTaskNotifyCreated(task);
    }
    ~Owner() override { ++destroyed; }

    void Run(KY_TCB* own) {
        ++runs;
        sawSelf = sawSelf && check == 0x5AFE && own == task;
        if (runs == deleteOnRun)
            delete this;
    }

    static int destroyed;
    int check = 0x5AFE;
    int runs = 0;
    int deleteOnRun = 0;
    bool sawSelf = true;
};
int Owner::destroyed = 0;

class TaskHolders : public GameTaskTest {
protected:
    void SetUp() override {
        GameTaskTest::SetUp();
        Owner::destroyed = 0;
    }
    // Live tasks of the list by name.
    int tasksNamed(const char* name) {
        int n = 0;
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
            if (!kyTaskIsKilled(t) && std::string(t->name) == name)
                ++n;
        return n;
    }
    void TearDown() override {
        // Tasks of group mask 0 are not reached by the fixture's group kill.
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
            kyTaskKill(t);
        GameTaskTest::TearDown();
    }
};

TEST_F(TaskHolders, TheMethodRunsEachPassOnTheOwner) {
    Owner* owner = new Owner;
    ASSERT_NE(owner->task, nullptr);
    EXPECT_EQ(dmTaskHolderOf(owner->task), owner);
    EXPECT_EQ(owner->task->priority, 0u);
    EXPECT_EQ(owner->task->groupMask, 0u);
    EXPECT_EQ(owner->task->attrMask, 0u);
    runPass();
    runPass();
    EXPECT_EQ(owner->runs, 2);
    EXPECT_TRUE(owner->sawSelf);
    delete owner;
    EXPECT_EQ(tasksNamed("dmSaveEvent"), 0) << "the owner's end kills its task";
    runPass();
}

TEST_F(TaskHolders, AnOwnerDeletingItselfInItsMethodTakesItsTaskAlong) {
    Owner* owner = new Owner;
    owner->deleteOnRun = 2;
    runPass();
    runPass();  // deletes; the task's destructor must not touch the owner
    EXPECT_EQ(Owner::destroyed, 1);
    EXPECT_EQ(tasksNamed("dmSaveEvent"), 0);
    const int count = list->count;
    runPass();
    EXPECT_EQ(list->count, count) << "nothing more runs for it";
}

TEST_F(TaskHolders, ATaskKilledFromOutsideLeavesTheOwnerWithout) {
    Owner* owner = new Owner;
    kyTaskKillByPriority(list, 0, 0, 0);
    EXPECT_EQ(owner->task, nullptr);
    runPass();
    EXPECT_EQ(owner->runs, 0);
    const int count = list->count;
    delete owner;  // kills nothing
    EXPECT_EQ(list->count, count);
    EXPECT_EQ(Owner::destroyed, 1);
}

TEST_F(TaskHolders, BindingAgainReplacesTheTask) {
    Owner* owner = new Owner;
    KY_TCB* first = owner->task;
    dmRankSysCreateTask(owner);
    KY_TCB* second = owner->task;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(kyTaskIsKilled(first));
    EXPECT_EQ(owner->task, second) << "the first task's end leaves the new link alone";
    EXPECT_EQ(dmTaskHolderOf(second), owner);
    runPass();
    EXPECT_EQ(tasksNamed("dmSaveEvent"), 0);
    EXPECT_EQ(tasksNamed("dmRankSys::Main"), 1);
    EXPECT_EQ(owner->runs, 1);
    delete owner;
}

TEST_F(TaskHolders, WithoutAMethodTheTaskIdlesAndWithoutAHolderItEnds) {
    Owner* idle = new Owner(false);
    for (int i = 0; i < 3; ++i)
        runPass();
    EXPECT_EQ(idle->runs, 0);
    EXPECT_EQ(tasksNamed("dmSaveEvent"), 1);
    delete idle;

    // A task whose work holds no holder ends itself at its first run.
    KY_TCB* orphan =
        kyTaskCreate(list, dmTaskHolderProc, dmTaskHolderOnKill, 0, 0, 0, "orphan", 1, 0, -1);
    ASSERT_NE(orphan, nullptr);
    *static_cast<dmTaskHolder**>(kyTaskGetWork(orphan)) = nullptr;
    runPass();
    EXPECT_EQ(tasksNamed("orphan"), 0);
}

TEST_F(TaskHolders, AFullTaskListLeavesTheOwnerWithoutATask) {
    while (list->count < list->capacity)
        kyTaskCreate(list, nullptr, nullptr, 0x10, 1, 0, "filler", 1, 0, -1);
    testing::internal::CaptureStderr();
    Owner* owner = new Owner;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(owner->task, nullptr);
    EXPECT_NE(log.find("\"dmSaveEvent\" not created"), std::string::npos) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line";
    delete owner;
    EXPECT_EQ(Owner::destroyed, 1);
}

}  // namespace
