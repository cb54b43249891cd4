// Load lists over the real file layer, in a data folder of their own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/system/core/gs_loadlist.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "tools/datakit/datakit.h"

namespace {

std::vector<std::string> loaded;  // "path@frame" per on-load call
int frameNumber = 0;
// Buffers that keep() took out of their requests. TearDown frees them before it compares the
// heap's allocation count.
std::vector<void*> kept;

void record(DM_LOAD_ENTRY* entry) {
    loaded.push_back(std::string(entry->path) + "@" + std::to_string(frameNumber));
}
// Takes the buffer out of the request, as a screen that keeps its data does.
void keep(DM_LOAD_ENTRY* entry) {
    record(entry);
    kept.push_back(entry->request->buffer);
    // With the pointer cleared the request no longer refers to the block, so freeing it falls to
    // TearDown.
    entry->request->buffer = nullptr;
}

class LoadList : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // GoogleTest can set a suite up more than once in a process, for instance with
        // --gtest_repeat. The static flag keeps the heap and the main task list from being created
        // a second time.
        static bool ready = false;
        if (!ready) {
            kyHeapInit(1 << 20);
            kyTaskListCreate(256, 64);
            ready = true;
        }
    }
    void SetUp() override {
        previous = std::filesystem::current_path();
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folder.
        dir =
            std::filesystem::temp_directory_path() / ("quarn_loadlist_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The tests name their files without a folder, so the working directory has to be this one
        // before anything is written or loaded.
        std::filesystem::current_path(dir);
        // Each file is 3000 bytes of its own first letter, so a loaded buffer shows which file it
        // came from.
        for (const char* name : {"A.BIN", "B.BIN", "C.BIN"})
            ASSERT_TRUE(dkWriteFile(name, DkBytes(3000, static_cast<uint8_t>(name[0]))));
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
        // Counted after kyFileInit and compared before kyFileExit, so blocks the file layer holds
        // between the two don't look like leaks.
        allocs = kyHeapGetAllocCount();
        loaded.clear();
        kept.clear();
        frameNumber = 0;
    }
    void TearDown() override {
        KY_TASK_LIST* list = kyTaskGetMainList();
        kyTaskKillByGroup(list, 0, 0, 2);
        kyTaskListRun(list);
        kyTaskListReset(list);
        for (void* block : kept)
            kyHeapFree(block);
        EXPECT_EQ(kyHeapGetAllocCount(), allocs) << "a buffer was kept by nobody";
        kyFileExit();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    static void frame() {
        // Raised before the tasks run, so record() notes the number of the frame it is called in,
        // counted from 1.
        ++frameNumber;
        kySystemServer();
        kyTaskListRun(kyTaskGetMainList());
    }
    // Checks the condition before each frame, so one that already holds runs none. The millisecond
    // of sleep gives the real file reads time: 2000 frames wait two seconds or more. The last
    // check also counts a condition met in the final frame.
    static bool runUntil(const std::function<bool()>& done, int frames = 2000) {
        for (int i = 0; i < frames && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    static DM_LOAD_LIST* listOf(GS_TASK_HEADER* h) {
        return static_cast<DM_LOAD_LIST*>(gsTaskGetWork(h));
    }

    std::filesystem::path previous, dir;
    int allocs = 0;
};

TEST_F(LoadList, FilesReachTheirRoutinesInListOrderAndTheHandleIsCleared) {
    // The three pairs cover a routine that takes the buffer, no routine, and a routine that leaves
    // the buffer in place. B.BIN therefore adds nothing to `loaded`, and two calls are expected
    // from three files.
    const DM_LOAD_PAIR pairs[] = {{"A.BIN", keep}, {"B.BIN", nullptr}, {"C.BIN", record}};
    GS_TASK_HEADER* handle = nullptr;
    GS_TASK_HEADER* list = dmLoadListCreate(&handle);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(handle, list);
    dmLoadListAdd(list, pairs, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(listOf(list)->entries[i].state, DM_LOAD_LOADING) << "requested when added";
    // Idle until started.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_TRUE(loaded.empty());
    dmLoadListStart(list);
    ASSERT_TRUE(runUntil([&] { return handle == nullptr; }));
    ASSERT_EQ(loaded.size(), 2u);
    // The first six characters leave out the frame number, which depends on how long the reads
    // take.
    EXPECT_EQ(loaded[0].substr(0, 6), "A.BIN@");
    EXPECT_EQ(loaded[1].substr(0, 6), "C.BIN@");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(static_cast<uint8_t*>(kept[0])[2999], 'A');
}

TEST_F(LoadList, TwelvePairsKeepTheFirstTen) {
    std::vector<DM_LOAD_PAIR> pairs(12, DM_LOAD_PAIR{"A.BIN", record});
    GS_TASK_HEADER* handle = nullptr;
    GS_TASK_HEADER* list = dmLoadListCreate(&handle);
    dmLoadListAdd(list, pairs.data(), 8);
    // Eight entries are held already, so of these four pairs the first two become entries 8 and 9
    // and the last two are dropped.
    dmLoadListAdd(list, pairs.data() + 8, 4);
    EXPECT_EQ(listOf(list)->count, 10);
    EXPECT_EQ(listOf(list)->entries[9].index, 9);
    dmLoadListStart(list);
    ASSERT_TRUE(runUntil([&] { return handle == nullptr; }));
    EXPECT_EQ(loaded.size(), 10u);
}

TEST_F(LoadList, AnEmptyListEndsAtItsFirstRun) {
    GS_TASK_HEADER* handle = nullptr;
    GS_TASK_HEADER* list = dmLoadListCreate(&handle);
    frame();
    // Being empty isn't enough to end the list: it stays through a frame until it has been
    // started.
    EXPECT_EQ(handle, list);
    dmLoadListStart(list);
    frame();
    EXPECT_EQ(handle, nullptr);
}

TEST_F(LoadList, KilledFromOutsideItClearsTheHandleAndLetsGoOfItsRequests) {
    const DM_LOAD_PAIR pairs[] = {{"A.BIN", record}, {"B.BIN", record}};
    GS_TASK_HEADER* handle = nullptr;
    GS_TASK_HEADER* list = dmLoadListCreate(&handle);
    dmLoadListAdd(list, pairs, 2);
    gsTaskKill(list);
    frame();
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(kyFileGetQueueHead(), nullptr) << "the list's requests went with it";
    EXPECT_TRUE(loaded.empty());
}

TEST_F(LoadList, AMissingFileOrAPathTooLongKeepsTheListWaiting) {
    // At 300 characters this is over the limit of 255 that the expected message names.
    const std::string tooLong(300, 'X');
    for (const std::string& path : {std::string("MISSING.BIN"), tooLong}) {
        const DM_LOAD_PAIR pairs[] = {{"A.BIN", record}, {path.c_str(), record}};
        GS_TASK_HEADER* handle = nullptr;
        GS_TASK_HEADER* list = dmLoadListCreate(&handle);
        testing::internal::CaptureStderr();
        dmLoadListAdd(list, pairs, 2);
        dmLoadListStart(list);
        // The result isn't needed here, since the size of `loaded` is checked after the extra
        // frames.
        runUntil([] { return loaded.size() == 1; });
        for (int i = 0; i < 30; ++i)
            frame();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(handle, list) << path.size();
        EXPECT_EQ(loaded.size(), 1u);
        if (path == tooLong)
            EXPECT_NE(err.find("DM_LC_LOAD: path longer than 255 characters"), std::string::npos);
        else
            EXPECT_NE(err.find("MISSING.BIN"), std::string::npos) << err;
        // This list doesn't end by itself, so it is killed and given a frame before the next path
        // has its turn.
        gsTaskKill(list);
        frame();
        loaded.clear();
    }
}

}  // namespace
