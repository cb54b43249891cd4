// Draw callbacks and one-frame DRAW tasks, the debug-text commands and the
// debug grid's points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_print.h"

namespace {

std::vector<std::string> ran;

void recordRun(KY_TCB* task) {
    const auto* work = static_cast<const uintptr_t*>(kyTaskGetWork(task));
    ran.push_back(std::string(task->name) + " " + reinterpret_cast<const char*>(work[0]) + " " +
                  std::to_string(work[1]));
}

// Also pauses itself: the list is emptied whatever the procedures did.
void recordAndPause(KY_TCB* task) {
    recordRun(task);
    kyTaskPause(task);
}

class DrawTask : public ::testing::Test {
protected:
    void SetUp() override {
        kyDrawInit(0x1000, 0x4000, 0x1000);
        kyDrawListInit(0);
        ran.clear();
    }
    void TearDown() override {
        kyDrawListTerm();
        kyDrawTerm();
    }
    static void closeAndAcquire() {
        kyDrawListSwap();
        kyDrawListAcquire();
    }
    // The DRAW tasks waiting in the draw task list, in run order.
    static std::vector<KY_TCB*> waitingTasks() {
        std::vector<KY_TCB*> out;
        KY_TASK_LIST* list = kyDrawGetTaskList();
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
            out.push_back(t);
        return out;
    }
};

TEST_F(DrawTask, CallbacksRunByPriorityThenInRecordingOrderForOneFrame) {
    const uintptr_t ten[2] = {reinterpret_cast<uintptr_t>("ten"), 10};
    const uintptr_t fiveA[2] = {reinterpret_cast<uintptr_t>("fiveA"), uintptr_t(1) << 40};
    kyDrawPushCallback(recordRun, 10, ten);
    kyDrawPushCallback(recordAndPause, 5, fiveA);
    kyDrawPushCallbackData(recordRun, 0x10005,
                           reinterpret_cast<uintptr_t>("fiveB"));  // priority is 16-bit
    closeAndAcquire();

    kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
    ASSERT_EQ(waitingTasks().size(), 3u);
    kyDrawRunTasks();
    EXPECT_EQ(
        ran, (std::vector<std::string>{"DRAW fiveA 1099511627776", "DRAW fiveB 0", "DRAW ten 10"}));
    EXPECT_EQ(kyDrawGetTaskList()->count, 0);
    EXPECT_TRUE(waitingTasks().empty());

    // A list drawn again creates its tasks again.
    ran.clear();
    kyDrawListAcquire();
    kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
    kyDrawRunTasks();
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(DrawTask, ACallbackWithoutDataGetsZeros) {
    kyDrawPushCallback(recordRun, 1, nullptr);
    closeAndAcquire();
    kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
    const std::vector<KY_TCB*> tasks = waitingTasks();
    ASSERT_EQ(tasks.size(), 1u);
    const auto* work = static_cast<const uintptr_t*>(kyTaskGetWork(tasks[0]));
    EXPECT_EQ(work[0], 0u);
    EXPECT_EQ(work[1], 0u);
    kyTaskListReset(kyDrawGetTaskList());
}

// The points of a grid: n lines along the first axis of the plane, then n
// along the second, each from -h to +h.
TEST_F(DrawTask, TheGridRecordsItsLinesAndItsCallback) {
    struct Case {
        int n;
        int kind;
        std::vector<float> points;
    };
    const std::vector<Case> cases = {
        {2, 0, {-1, -1, 0, 1,  -1, 0, -1, 1,  0, 1, 1, 0,    // along x at y = -1, 1
                -1, -1, 0, -1, 1,  0, 1,  -1, 0, 1, 1, 0}},  // along y at x = -1, 1
        {2, 1, {0, -1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1}},
        {2, 2, {-1, 0, -1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0, 1}},
        {1, 0, std::vector<float>(12, 0.0f)},  // two zero-length lines at the origin
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n) + " kind " + std::to_string(c.kind));
        kyDrawDebugGrid(2.0f, c.n, c.kind, 3);
        closeAndAcquire();
        kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
        const std::vector<KY_TCB*> tasks = waitingTasks();
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(kyTaskGetProc(tasks[0]), kyDrawGridCallback);
        EXPECT_EQ(tasks[0]->priority, 3u);
        const auto* work = static_cast<const uintptr_t*>(kyTaskGetWork(tasks[0]));
        ASSERT_EQ(work[1], static_cast<uintptr_t>(c.n));
        const auto* points = reinterpret_cast<const float*>(work[0]);
        EXPECT_EQ(std::vector<float>(points, points + 12 * c.n), c.points);
        kyDrawRunTasks();  // the callback runs through the primitive calls
        EXPECT_TRUE(waitingTasks().empty());
    }
}

TEST_F(DrawTask, DebugTextIsPrintedAsItStands) {
    std::vector<unsigned char> work(zuCalcPrintWorkSize(1200));
    zuInitPrint(work.data(), 1200, nullptr);
    const char text[] = "%d%s%n%%";
    auto* p = static_cast<KY_DRAW_TEXT*>(kyDrawAlloc(sizeof(KY_DRAW_TEXT) + sizeof(text)));
    p->column = 2;
    p->row = 1;
    std::memcpy(p->text, text, sizeof(text));
    kyDrawPushCommand(KY_LAYER_OVERLAY, -2, p);
    const uint8_t red[4] = {0xFF, 0, 0, 0x80};
    kyDrawSetPrintColor(red);  // not the draw thread: recorded for the overlay layer
    kyDrawPushCommand(KY_LAYER_OVERLAY, -2, p);
    closeAndAcquire();

    kyDrawRunLayer(KY_LAYER_OVERLAY, 0, 0);
    ASSERT_EQ(zuGetPrintCount(), 16);
    const auto* chars = reinterpret_cast<const ZUS_PRINT_CHAR*>(work.data());
    const unsigned char* codes = work.data() + 1200 * sizeof(ZUS_PRINT_CHAR);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(codes), 8), text);
    EXPECT_EQ(chars[0].x, 2 * 16.0f);
    EXPECT_EQ(chars[0].y, 16.0f);
    EXPECT_EQ(chars[0].color, 0xFFC0C0C0u);
    EXPECT_EQ(chars[8].color, 0x80FF0000u);
    zuTermPrint();
}

}  // namespace
