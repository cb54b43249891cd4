// The world map with the draw thread running beside the game thread (null
// device): loaded from the sample archive through the file layer, its cursor
// moved over the six zones, a zone entered, both announcements played, the
// map blurred under the overlay and released. The draw callbacks read the
// map while the game thread goes on changing it; under the thread sanitizer
// nothing may be shared unsynchronised.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "game/demo/dm_worldmap.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/morwell/source/library/ky_thread.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/game/demo/scn_fixture.h"
#include "tests/morwell/draw_thread_teardown.h"
#include "tests/morwell/test_canvas.h"
#include "tools/datakit/dk_worldmap.h"

namespace {

namespace fs = std::filesystem;

DWORD drawThreadStart(KY_THREAD* thread) {
    kyDrawThreadId.store(thread->id);
    return gsDrawThreadMain(thread);
}

class WorldMapThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        openScnNullDevice();
        kyCanvas.vsyncPacing = 0;
    }
    void SetUp() override {
        ASSERT_NE(kyDeviceGet(), nullptr);
        previous = fs::current_path();
        dir = fs::temp_directory_path() / ("quarn_worldmap_threads_" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        ASSERT_TRUE(dkWriteSampleWorldMap(""));
        startScnFramework(32 << 20);
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
        kyTimerCreate(&frameTimer);
        kyDrawSetFrameEvent(&frameTimer);
        const DkBytes bytes = dkWriteWorldMapMenuArchive();
        menu = kyHeapAlloc(bytes.size(), 0);
        std::memcpy(menu, bytes.data(), bytes.size());
        ASSERT_EQ(kyArcSetupInBlock(menu, bytes.size()), 1);
        map = std::make_unique<dmWorldMap>();
        kyThreadCreate(&thread, drawThreadStart, 0, 0, THREAD_PRIORITY_NORMAL, 0x10000,
                       "DRAW_TEST");
        kyDrawThreadId.store(thread.id);
    }
    void TearDown() override {
        kyTestStopDrawThread(&thread);
        map.reset();
        kyHeapFree(menu);
        KY_TASK_LIST* list = kyTaskGetMainList();
        kyTaskKillByGroup(list, 0, 0, 2);
        kyTaskListRun(list);
        kyTaskListReset(list);
        kyFileExit();
        kyDrawFreeAllNow();
        kyAnim2DTerm();
        kyTestDrawThreadTeardown(&frameTimer);
        kyTaskListDestroy(list);
        kyHeapDestroy();
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // One game frame, handed to the draw thread. Every eighth waits until it
    // is drawn; the others run on while the draw thread draws (it skips the
    // lists it cannot keep up with), so the long scripts take little time.
    void frame() {
        kySystemServer();
        map->Update();
        map->Draw();
        kyTaskListRun(kyTaskGetMainList());
        const uint32_t recorded = kyDrawGetRecordSerial();
        kyDrawListSwap();
        if (++frames % 8 != 0)
            return;
        for (int i = 0; i < 500 && kyDrawGetDrawnSerial() < recorded; ++i)
            Sleep(1);
    }
    bool runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i)
            frame();
        return done();
    }
    template <void (dmWorldMap::*Step)()>
    bool at() const {
        return map->step.Is<dmWorldMap, Step>(map.get());
    }

    fs::path previous, dir;
    KY_THREAD thread = {};
    KY_TIMER frameTimer;
    void* menu = nullptr;
    std::unique_ptr<dmWorldMap> map;
    int frames = 0;
};

}  // namespace

TEST_F(WorldMapThreads, TheMapRunsAndDrawsBesideTheDrawThread) {
    map->Load();
    map->SetMenuData(kyArcGetByIndex(menu, 0, nullptr), dmScnNoTextures());
    ASSERT_TRUE(runUntil([&] { return map->IsBuilt(); }, 3000));

    // The cursor over the six zones in map mode, then zone 4 entered.
    map->flags |= DM_WORLDMAP_CURSOR;
    map->Activate();
    for (int z = 0; z < DM_WORLDMAP_ZONES; ++z) {
        map->SetCursor(z);
        for (int i = 0; i < 3; ++i)
            frame();
    }
    ASSERT_TRUE(runUntil([&] { return at<&dmWorldMap::StepChoose>(); }, 100));
    map->SetCursor(4);
    map->flags |= DM_WORLDMAP_CURSOR | DM_WORLDMAP_ZONE_CHOSEN;
    frame();
    ASSERT_TRUE(runUntil([&] { return at<&dmWorldMap::StepIdle>(); }, 200));

    // Both announcements, one after the other.
    for (uint32_t bit : {DM_WORLDMAP_PLAY_FINAL, DM_WORLDMAP_PLAY_SPECIAL}) {
        map->flags |= DM_WORLDMAP_CURSOR;
        ASSERT_TRUE(runUntil([&] { return at<&dmWorldMap::StepChoose>(); }, 100));
        map->flags |= bit;
        frame();
        ASSERT_TRUE(runUntil([&] { return at<&dmWorldMap::StepChoose>(); }, 700));
        EXPECT_FALSE(map->flags & bit);
    }

    // The list overlay up: the map through the glow.
    map->ShowOverlay();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(map->glow.strength, 1.0f);

    map->Flush();
    ASSERT_TRUE(runUntil([&] { return map->IsFlushed(); }, 200));
}
