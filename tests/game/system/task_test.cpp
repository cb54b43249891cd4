/*
 * Runs game tasks in a real task list and checks when they run, how they are created and how they
 * end. Most tests create tasks whose work block is a Counter, run one or more passes and read the
 * counts back through the task header. Pause requests are read at pass boundaries: a request made
 * now shows in gsTaskPauseCurrent only after the next pass has begun. The fixture kills what is
 * left after each test and compares the heap's allocation count, so a test must not leave a block
 * of its own behind.
 */
#include <cstring>
#include <vector>

#include "tests/game/system/task_fixture.h"

namespace {

// The work block of the counting tasks. It needs no set-up, because gsTaskCreate hands out zeroed
// memory, so both counts start at 0.
struct Counter {
    int runs;
    int releases;
};

void countRun(GS_TASK_HEADER* header) { static_cast<Counter*>(gsTaskGetWork(header))->runs++; }

int runsOf(GS_TASK_HEADER* header) { return static_cast<Counter*>(gsTaskGetWork(header))->runs; }

// Flags of 0 let the given pause level stand; bit 0 would replace it with 0xFFFF. Tasks with a
// lower priority number run earlier in a pass.
GS_TASK_HEADER* createCounter(uint16_t level, uint32_t priority = 0x1000) {
    return gsTaskCreate("COUNT", 0, countRun, nullptr, 0, level, priority, sizeof(Counter));
}

using GsTaskPauseTest = GameTaskTest;
using GsTaskCreateTest = GameTaskTest;
using GsTaskKillTest = GameTaskTest;
using GsTaskMtTest = GameTaskTest;

TEST_F(GsTaskPauseTest, TaskRunsOnlyAboveTheRequestedLevelFromTheNextPass) {
    const uint16_t levels[] = {0, 2, 3, 4096, 0x7FFF, 0xFFFF};
    struct Case {
        int requested;
        bool runs[6];
    };
    // Column i belongs to levels[i]. A task runs when its level is greater than the requested one:
    // with 2 requested, level 2 is held and level 3 runs, and with -1 even level 0 runs. 0xFFFF
    // counts as 65535, not as -1.
    const Case cases[] = {
        {-1, {true, true, true, true, true, true}},
        {2, {false, false, true, true, true, true}},
    };
    gsTaskMtCreate();
    for (const Case& c : cases) {
        std::vector<GS_TASK_HEADER*> tasks;
        for (uint16_t level : levels)
            tasks.push_back(createCounter(level));
        c.requested == 2 ? gsTaskSetPause2() : gsTaskResumeAll();
        runPass();
        EXPECT_EQ(gsTaskPauseCurrent, c.requested);
        for (size_t i = 0; i < tasks.size(); ++i) {
            EXPECT_EQ(runsOf(tasks[i]), c.runs[i] ? 1 : 0)
                << "requested " << c.requested << ", task level " << levels[i];
            gsTaskKill(tasks[i]);
        }
        // One more pass unlinks the killed tasks, so the next case starts without them.
        runPass();
    }
}

// A request made by a task changes nothing later in the same pass.
void requestPauseOnce(GS_TASK_HEADER* header) {
    Counter* counter = static_cast<Counter*>(gsTaskGetWork(header));
    // Only the first run makes the request, so the test can resume later without this task pausing
    // everything again.
    if (counter->runs++ == 0)
        gsTaskSetPause2();
}

TEST_F(GsTaskPauseTest, RequestDuringAPassHoldsFromTheNextPass) {
    gsTaskMtCreate();
    // The flag 1 makes this task run at every level, so it goes on under its own pause. The
    // counter has level 0 and priority 0x2000 and comes after it in the same pass, where it would
    // notice a request that took effect too early.
    gsTaskCreate("REQUEST", 0, requestPauseOnce, nullptr, 1, 0, 0x1000, sizeof(Counter));
    GS_TASK_HEADER* later = createCounter(0, 0x2000);

    runPass();
    EXPECT_EQ(runsOf(later), 1);
    EXPECT_EQ(gsTaskPauseCurrent, -1);
    runPass();
    EXPECT_EQ(runsOf(later), 1);
    EXPECT_EQ(gsTaskPauseCurrent, 2);

    gsTaskResumeAll();
    // Resuming waits for the next pass as well: the current level is still 2 here, and the counter
    // moves from 1 to 2 only with the pass below.
    EXPECT_EQ(gsTaskPauseCurrent, 2);
    runPass();
    EXPECT_EQ(runsOf(later), 2);
}

TEST_F(GsTaskCreateTest, GroupBitAndPauseLevelFromIndexAndFlags) {
    struct Case {
        int groupIndex;
        int flags;
        uint32_t groupMask;
        uint16_t level;
    };
    // The index is limited to 0..14, or to 0..31 when the flags are negative, and the mask is 1
    // shifted by it: 20 gives 1 << 14 = 0x4000 with flags 0 and 1 << 20 = 0x100000 with -1. Bit 0
    // of the flags decides the level on its own, so -1 gives 0xFFFF while -2 keeps 7.
    const Case cases[] = {
        {0, 0, 0x1, 7},
        {14, 0, 0x4000, 7},
        {20, 0, 0x4000, 7},          // limited to 14
        {20, 1, 0x4000, 0xFFFF},     // flags bit 0: runs at every level
        {20, -1, 0x100000, 0xFFFF},  // negative flags reach the upper groups
        {31, -2, 0x80000000, 7},
        {40, -2, 0x80000000, 7},  // never shifted past bit 31
        {-3, 0, 0x1, 7},
    };
    for (const Case& c : cases) {
        GS_TASK_HEADER* header =
            gsTaskCreate("GROUPS", c.groupIndex, nullptr, nullptr, c.flags, 7, 0x1234, 0);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->task->groupMask, c.groupMask)
            << "index " << c.groupIndex << ", flags " << c.flags;
        EXPECT_EQ(header->pauseLevel, c.level) << "index " << c.groupIndex << ", flags " << c.flags;
        gsTaskKill(header);
    }
}

TEST_F(GsTaskCreateTest, WiresTheHooksAndAZeroedHighEndWork) {
    // Leave dirt where the work block will land.
    void* dirt = kyHeapAlloc(200, KY_HEAP_MODE_HIGH);
    std::memset(dirt, 0xAA, 200);
    kyHeapFree(dirt);

    GS_TASK_HEADER* header = gsTaskCreate("ZEROED", 3, countRun, nullptr, 0, 0, 0x2345, 200);
    ASSERT_NE(header, nullptr);
    KY_TCB* task = header->task;
    EXPECT_EQ(gsTaskGetHeader(task), header);
    EXPECT_STREQ(task->name, "ZEROED");
    EXPECT_EQ(task->priority, 0x2345u);
    EXPECT_EQ(task->groupMask, 0x8u);
    EXPECT_EQ(task->attrMask, 2u);
    EXPECT_EQ(kyTaskGetProc(task), gsTaskMainHook);
    EXPECT_EQ(task->destructor, gsTaskDestroyHook);
    EXPECT_EQ(header->mainProc, countRun);
    EXPECT_EQ(header->releaseProc, nullptr);

    // The zero check means something only if the task got the very block filled with 0xAA, so the
    // address is compared first.
    ASSERT_EQ(header->work, dirt);
    const unsigned char* bytes = static_cast<const unsigned char*>(header->work);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    // The heap keeps its block header in the 32 bytes before the address it hands out.
    const KY_HEAP_BLOCK* block = reinterpret_cast<const KY_HEAP_BLOCK*>(bytes - 32);
    EXPECT_EQ(block->linkAfter->flags & 1u, 1u) << "work taken in mode 1";
}

TEST_F(GsTaskCreateTest, FullHeapOrFullPoolGivesNullAndLeavesNothing) {
    const int tasksBefore = list->count;
    // 1 << 30 bytes cannot fit in the fixture's heap of 1 << 20, so the work block fails and the
    // list must not have grown.
    EXPECT_EQ(gsTaskCreate("HUGE", 0, countRun, nullptr, 0, 0, 0x1000, size_t{1} << 30), nullptr);
    EXPECT_EQ(list->count, tasksBefore);

    while (list->count < list->capacity)
        ASSERT_NE(kyTaskCreate(list, nullptr, nullptr, 0x1000, 0, 0, "FILL"), nullptr);
    // Taken after the pool is full, so a difference afterwards can only come from the refused
    // task's work block.
    const int allocs = kyHeapGetAllocCount();
    EXPECT_EQ(gsTaskCreate("NOROOM", 0, countRun, nullptr, 0, 0, 0x1000, 64), nullptr);
    EXPECT_EQ(kyHeapGetAllocCount(), allocs) << "the work block of a refused task stays allocated";
}

// The release routine still sees its work; the block is freed after it.
void releaseSeesWork(GS_TASK_HEADER* header) {
    Counter* counter = static_cast<Counter*>(gsTaskGetWork(header));
    counter->releases++;
    // The count from the one pass before the kill is still there, so the block has been neither
    // freed nor cleared when the release routine runs.
    EXPECT_EQ(counter->runs, 1);
}

int releasesWithoutWork = 0;
void countReleaseWithoutWork(GS_TASK_HEADER* header) {
    EXPECT_EQ(gsTaskGetWork(header), nullptr);
    releasesWithoutWork++;
}

TEST_F(GsTaskKillTest, ReleaseRoutineRunsOnceThenTheWorkIsFreed) {
    const int allocs = kyHeapGetAllocCount();
    GS_TASK_HEADER* header =
        gsTaskCreate("KILLED", 0, countRun, releaseSeesWork, 0, 0, 0x1000, sizeof(Counter));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(kyHeapGetAllocCount(), allocs + 1);
    runPass();
    gsTaskKill(header);
    // A second kill before the next pass must do nothing; the count below is back at its old value
    // after both.
    gsTaskKill(header);
    EXPECT_EQ(kyHeapGetAllocCount(), allocs);
    runPass();  // unlinked without running again

    releasesWithoutWork = 0;
    // A work size of 0 allocates nothing, so the work pointer is null, yet the release routine is
    // still called.
    GS_TASK_HEADER* bare =
        gsTaskCreate("BARE", 0, nullptr, countReleaseWithoutWork, 0, 0, 0x1000, 0);
    ASSERT_NE(bare, nullptr);
    runPass();  // no main routine: nothing to call
    gsTaskKill(bare);
    EXPECT_EQ(releasesWithoutWork, 1);
    EXPECT_EQ(kyHeapGetAllocCount(), allocs);
}

TEST_F(GsTaskMtTest, CreatedOnceAndForgottenWhenKilled) {
    // Both levels start from 5 so that the reset to -1 by the first create can be seen.
    gsTaskPauseRequested = 5;
    gsTaskPauseCurrent = 5;
    const int tasksBefore = list->count;
    gsTaskMtCreate();
    GS_TASK_HEADER* header = gsTaskMtHeader;
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(gsTaskPauseRequested, -1);
    EXPECT_EQ(gsTaskPauseCurrent, -1);
    // A request of 2 serves as a mark: a second create that reset the levels again would turn it
    // back into -1.
    gsTaskSetPause2();
    gsTaskMtCreate();
    EXPECT_EQ(gsTaskMtHeader, header);
    EXPECT_EQ(list->count, tasksBefore + 1);
    EXPECT_EQ(gsTaskPauseRequested, 2) << "a second create changes nothing";

    KY_TCB* task = header->task;
    EXPECT_STREQ(task->name, "GS_TASKMT_SYS");
    EXPECT_EQ(task->priority, 0u);
    EXPECT_EQ(task->groupMask, 0x8000u);
    EXPECT_EQ(task->attrMask, 2u);
    EXPECT_EQ(header->pauseLevel, 0xFFFF);
    EXPECT_EQ(header->work, nullptr);

    gsTaskKill(header);
    // The kill itself clears the header pointer and sets both levels to 0, not to -1, before
    // another pass has run. After that pass a new task can be created.
    EXPECT_EQ(gsTaskMtHeader, nullptr);
    EXPECT_EQ(gsTaskPauseRequested, 0);
    EXPECT_EQ(gsTaskPauseCurrent, 0);
    runPass();
    gsTaskMtCreate();
    EXPECT_NE(gsTaskMtHeader, nullptr);
}

}  // namespace
