/*
 * Checks a task list that runs its tasks in priority order from a fixed pool of blocks. The
 * procedures and destructors append task names to one shared trace, and the tests compare that
 * trace with the order they expect. Much of the rest is read from a task's procedure word, which
 * also encodes whether it is paused or killed. A kill takes effect at once, but the task is
 * unlinked and its block released by a pass, so several tests run a pass before they look at the
 * list again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/morwell/source/library/ky_task.h"

namespace {

// What the procedures did, in order: the task names they ran for.
std::vector<std::string> trace;
// A procedure receives just its task, so spawnBoth finds the list to create on through this
// pointer, set in SetUp.
KY_TASK_LIST* current = nullptr;

void record(KY_TCB* task) { trace.emplace_back(task->name); }

void killSelf(KY_TCB* task) {
    record(task);
    kyTaskKill(task);
}

void recordDestroyed(KY_TCB* task) { trace.push_back(std::string("~") + task->name); }

void spawnBoth(KY_TCB* task) {
    record(task);
    // One behind the running task (runs this pass), one ahead of it (next pass).
    kyTaskCreate(current, record, nullptr, task->priority + 1, 1, 0, "later");
    kyTaskCreate(current, record, nullptr, task->priority - 1, 1, 0, "earlier");
    // The task swaps its own procedure for a plain one, so later passes record it without creating
    // two more tasks each time.
    task->proc = kyTaskWordFromProc(record);
}

class TaskList : public ::testing::Test {
protected:
    void SetUp() override {
        trace.clear();
        list = kyTaskListCreate(8, 10);
        ASSERT_NE(list, nullptr);
        current = list;
    }
    void TearDown() override { kyTaskListDestroy(list); }

    KY_TCB* make(const char* name, uint32_t priority, uint32_t group = 1, uint32_t attr = 0,
                 KY_TASK_PROC proc = record, KY_TASK_PROC destructor = nullptr) {
        return kyTaskCreate(list, proc, destructor, priority, group, attr, name, 1, 0, -1);
    }
    // The trace is emptied first, so the result holds this pass alone, including destructors that
    // ran during it.
    std::vector<std::string> runPass() {
        trace.clear();
        kyTaskListExecute(list);
        return trace;
    }
    // Walks from the head to the tail sentinel without listing either. Killed tasks still appear
    // until a pass has unlinked them.
    std::vector<std::string> linked() {
        std::vector<std::string> names;
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
            names.emplace_back(t->name);
        return names;
    }

    KY_TASK_LIST* list = nullptr;
};

TEST_F(TaskList, LayoutFollowsRecordSizes) {
    // The list was created with a work size of 10, which is rounded up to 64.
    EXPECT_EQ(list->workSize, 64);
    EXPECT_STREQ(list->head.name, "TCB Head");
    EXPECT_STREQ(list->tail.name, "TCB Tail");
    EXPECT_EQ(list->tail.priority, 0xFFFFFFFFu);
    EXPECT_EQ(list->head.magic, KY_TASK_MAGIC);
    // Every block's work area and trailer fit inside its stride and the
    // trailer carries the magic word.
    for (int i = 0; i < list->blockCount; ++i) {
        auto* tcb = reinterpret_cast<KY_TCB*>(list->blocks + i * list->blockStride);
        auto* work = static_cast<unsigned char*>(kyTaskGetWork(tcb));
        EXPECT_EQ(reinterpret_cast<unsigned char*>(tcb->trailer), work + 64 + 8);
        EXPECT_LE(reinterpret_cast<unsigned char*>(tcb->trailer + 1),
                  list->blocks + (i + 1) * list->blockStride);
        EXPECT_EQ(tcb->trailer->magic, KY_TASK_MAGIC);
        EXPECT_EQ(tcb->owner, list);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(work) % 16, 0u);
    }
}

TEST_F(TaskList, RunsByPriorityWithTiesInCreationOrder) {
    make("C1", 5);
    make("A", 1);
    make("C2", 5);
    make("B", 3);
    make("C3", 5);
    make("Z", 0xFFFFFFF0u);  // compared unsigned
    KY_TCB* none = make("none", 2);
    // A zero word means there is nothing to run, yet the task stays linked. Just above, 0xFFFFFFF0
    // read as signed would be -16 and would put Z ahead of A.
    none->proc = 0;  // no procedure: skipped
    EXPECT_EQ(runPass(), (std::vector<std::string>{"A", "B", "C1", "C2", "C3", "Z"}));
}

TEST_F(TaskList, NameKeepsFifteenCharacters) {
    KY_TCB* t = make("abcdefghijklmnopqrstuvwxyz", 1);
    EXPECT_STREQ(t->name, "abcdefghijklmno");
    EXPECT_EQ(kyTaskNotifyCreated(t), 0);
}

TEST_F(TaskList, SelfKillStaysLinkedUntilTheEndOfThePass) {
    make("first", 1);
    KY_TCB* victim = make("victim", 2, 1, 0, killSelf, recordDestroyed);
    make("last", 3);
    // The destructor runs inside the kill, so "~victim" comes before "last", and the pass still
    // finds its way on from the killed task.
    EXPECT_EQ(runPass(), (std::vector<std::string>{"first", "victim", "~victim", "last"}));
    EXPECT_EQ(linked(), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(list->count, 2);
    // FIFO reuse: the released block comes back only after the blocks never used.
    std::vector<KY_TCB*> fresh;
    // Three of the eight blocks have been used, so these five take the untouched ones. Two live
    // tasks and five new ones leave one free block, the victim's, for the next create.
    for (int i = 0; i < 5; ++i)
        fresh.push_back(make("fill", 9));
    for (KY_TCB* t : fresh)
        EXPECT_NE(t, victim);
    EXPECT_EQ(make("reused", 9), victim);
}

TEST_F(TaskList, TasksCreatedDuringThePass) {
    make("spawner", 10, 1, 0, spawnBoth);
    // The spawner has priority 10. "later" at 11 is still ahead of the running pass and is
    // reached, while "earlier" at 9 lies behind it and first runs in the next pass.
    EXPECT_EQ(runPass(), (std::vector<std::string>{"spawner", "later"}));
    EXPECT_EQ(runPass(), (std::vector<std::string>{"earlier", "spawner", "later"}));
}

TEST_F(TaskList, KillRunsTheDestructorOnce) {
    KY_TCB* t = make("t", 1, 1, 0, record, recordDestroyed);
    kyTaskKill(t);
    kyTaskKill(t);
    EXPECT_EQ(trace, (std::vector<std::string>{"~t"}));
    EXPECT_TRUE(kyTaskIsKilled(t));
    EXPECT_EQ(linked(), (std::vector<std::string>{"t"}));  // unlinked only by the pass
    runPass();
    EXPECT_TRUE(linked().empty());
    EXPECT_EQ(list->count, 0);
}

TEST_F(TaskList, PauseAndResumeOfOneTask) {
    KY_TCB* t = make("t", 1);
    const intptr_t word = t->proc;
    kyTaskPause(t);
    // Pausing negates the procedure word, so the address is kept and resuming negates it back. A
    // second pause must not negate again, or it would resume the task.
    EXPECT_EQ(t->proc, -word);
    kyTaskPause(t);  // pausing a paused task changes nothing
    EXPECT_EQ(t->proc, -word);
    EXPECT_EQ(kyTaskGetProc(t), record);
    EXPECT_TRUE(runPass().empty());
    kyTaskResume(t);
    EXPECT_EQ(t->proc, word);
    kyTaskResume(t);
    EXPECT_EQ(t->proc, word);
    // These marks are reserved values of the same word, so pause and resume must leave them alone;
    // negating KY_TASK_KILLED would lose the kill.
    for (intptr_t mark : {KY_TASK_KILLED, KY_TASK_MARK2, KY_TASK_MARK3}) {
        t->proc = mark;
        kyTaskResume(t);
        kyTaskPause(t);
        EXPECT_EQ(t->proc, mark);
    }
    t->proc = word;
}

struct GroupCase {
    // Selects how attrMask is tested: 0 wants some masked bit set, 1 all of them, 2 none, 3 not
    // all. For mask 3, a1 gives 1 & 3 = 1, so mode 1 passes it over and mode 3 takes it.
    int mode;
    // Zero covers the tasks whose group is not 0, which is why g0 is in none of the expected
    // lists. The value 2 picks b0 and b2.
    uint32_t groupMask;
    uint32_t attrMask;
    const char* touched;  // the tasks below the operation applies to, in order
};

// Tasks: g0 (group 0, attr 3), a1 (group 1, attr 1), a3 (group 1, attr 3),
// b0 (group 2, attr 0), b2 (group 2, attr 2).
const GroupCase groupCases[] = {
    {0, 0, 1, "a1 a3"},       {0, 0, 0, ""},             // mode 0 with attr 0 matches nothing
    {1, 0, 3, "a3"},          {1, 0, 0, "a1 a3 b0 b2"},  // attr 0 always equals 0
    {2, 0, 0, "a1 a3 b0 b2"}, {2, 0, 1, "b0 b2"},        // the focus-loss call: mode 2, masks 0
    {3, 0, 3, "a1 b0 b2"},    {3, 2, 3, "b0 b2"},
    {0, 2, 2, "b2"},          {4, 0, 0, ""},  // unknown mode
};

class TaskGroups : public TaskList, public ::testing::WithParamInterface<GroupCase> {
protected:
    // Applies one group operation and names the tasks whose procedure word changed. Pause, resume
    // and kill all alter that word, so one helper serves the three; the caller's array is refilled
    // with the words from just before the call.
    std::string apply(void (*op)(KY_TASK_LIST*, uint32_t, uint32_t, int), intptr_t* before) {
        const GroupCase& c = GetParam();
        for (int i = 0; i < 5; ++i)
            before[i] = tasks[i]->proc;
        op(list, c.groupMask, c.attrMask, c.mode);
        std::string changed;
        for (int i = 0; i < 5; ++i) {
            if (tasks[i]->proc != before[i])
                changed += (changed.empty() ? "" : " ") + std::string(tasks[i]->name);
        }
        return changed;
    }
    // Priorities rise with the array index, so list order and array order agree and the names can
    // be compared as one string.
    void SetUp() override {
        TaskList::SetUp();
        tasks[0] = make("g0", 1, 0, 3, record, recordDestroyed);
        tasks[1] = make("a1", 2, 1, 1, record, recordDestroyed);
        tasks[2] = make("a3", 3, 1, 3, record, recordDestroyed);
        tasks[3] = make("b0", 4, 2, 0, record, recordDestroyed);
        tasks[4] = make("b2", 5, 2, 2, record, recordDestroyed);
    }
    KY_TCB* tasks[5] = {};
};

TEST_P(TaskGroups, PauseResumeAndKillMatchTheSameTasks) {
    const std::string expected = GetParam().touched;
    intptr_t before[5];
    EXPECT_EQ(apply(kyTaskPauseByGroup, before), expected);
    // Resume can change just what the pause changed, so equal lists show that both matched the
    // same tasks. All five are then runnable again before the kill.
    EXPECT_EQ(apply(kyTaskResumeByGroup, before), expected);
    for (KY_TCB* t : tasks)
        EXPECT_TRUE(kyTaskIsRunnable(t));
    trace.clear();
    EXPECT_EQ(apply(kyTaskKillByGroup, before), expected);
    std::string destroyed;
    // Dropping the leading "~" lets the destructor trace be compared with the same expected list.
    for (const std::string& s : trace)
        destroyed += (destroyed.empty() ? "" : " ") + s.substr(1);
    EXPECT_EQ(destroyed, expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, TaskGroups, ::testing::ValuesIn(groupCases));

TEST_F(TaskList, PriorityRangeOperations) {
    make("p1", 1, 1);
    KY_TCB* p2 = make("p2", 2, 1);
    KY_TCB* p3 = make("p3", 3, 2);
    KY_TCB* p4 = make("p4", 4, 0);
    make("p5", 5, 1);
    // Both ends of the range are included: priorities 2, 3 and 4 are paused, and p1 and p5 still
    // run.
    kyTaskPauseByPriority(list, 2, 4, 0);  // group 0 matches every task, also of group mask 0
    EXPECT_EQ(runPass(), (std::vector<std::string>{"p1", "p5"}));
    kyTaskResumeByPriority(list, 3, 3, 0);
    EXPECT_EQ(runPass(), (std::vector<std::string>{"p1", "p3", "p5"}));
    // The range covers everything, but group 1 limits it to p2. p4 belongs to group 0 and stays
    // paused.
    kyTaskResumeByPriority(list, 0, 0xFFFFFFFFu, 1);
    EXPECT_TRUE(kyTaskIsRunnable(p2));
    EXPECT_TRUE(kyTaskIsPaused(p4));
    kyTaskKillByPriority(list, 2, 3, 2);
    EXPECT_TRUE(kyTaskIsKilled(p3));
    EXPECT_FALSE(kyTaskIsKilled(p2));
}

TEST_F(TaskList, FullPoolRefusesWithoutTouchingLiveTasks) {
    std::vector<KY_TCB*> live;
    for (int i = 0; i < 8; ++i)
        live.push_back(make("live", static_cast<uint32_t>(i)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(make("extra", 3), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("full"), std::string::npos);
    EXPECT_EQ(list->count, 8);
    EXPECT_EQ(runPass().size(), 8u);
    // After a kill and a pass there is room again.
    kyTaskKill(live[0]);
    runPass();
    // The other seven blocks are still in use, so the new task has to get the one just released.
    EXPECT_EQ(make("again", 3), live[0]);
}

TEST_F(TaskList, ResetEmptiesWithoutDestructors) {
    make("a", 1, 1, 0, record, recordDestroyed);
    make("b", 2, 1, 0, record, recordDestroyed);
    kyTaskListReset(list);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(linked().empty());
    EXPECT_EQ(list->count, 0);
    // Blocks come back in address order.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(make("x", 1)), list->blocks);
}

TEST(TaskMainList, FirstListCreatedIsTheMainList) {
    KY_TASK_LIST* before = kyTaskGetMainList();
    KY_TASK_LIST* a = kyTaskListCreate(4, 64);
    KY_TASK_LIST* b = kyTaskListCreate(4, 64);
    // Lists from earlier tests may already have set the main list, so the first half is checked
    // only when there was none. The second list must not become the main one in either case.
    if (before == nullptr) {
        EXPECT_EQ(kyTaskGetMainList(), a);
    }
    EXPECT_NE(kyTaskGetMainList(), b);
    kyTaskListDestroy(b);
    kyTaskListDestroy(a);
    EXPECT_EQ(kyTaskListCreate(6, 64), nullptr);  // not a power of two
}

}  // namespace
