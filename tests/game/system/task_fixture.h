// A real framework heap and main task list for the game task tests, emptied
// after each test; a test fails when it leaves a heap block behind.
#pragma once

#include <gtest/gtest.h>

#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"

class GameTaskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool ready = false;
        if (!ready) {
            kyHeapInit(1 << 20);
            kyTaskListCreate(256, 64);  // the first list is the main list
            ready = true;
        }
    }

    void SetUp() override {
        list = kyTaskGetMainList();
        ASSERT_NE(list, nullptr);
        allocsBefore = kyHeapGetAllocCount();
    }

    void TearDown() override {
        kyTaskKillByGroup(list, 0, 0, 2);  // every task that has a group bit
        kyTaskListRun(list);
        kyTaskListReset(list);
        gsTaskPauseRequested = -1;
        gsTaskPauseCurrent = -1;
        EXPECT_EQ(kyHeapGetAllocCount(), allocsBefore) << "a work block was not freed";
    }

    void runPass() { kyTaskListExecute(list); }

    KY_TASK_LIST* list = nullptr;
    int allocsBefore = 0;
};
