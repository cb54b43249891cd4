// The save window and the save event on the real file layer, sound kit and
// save storage, in a data folder of their own holding the sample menu and
// sound files; textures are made on the null device. Each frame is sampled
// for what the player sees: whether a window is open, its message shown,
// and which step it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/demo/dm_save.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/qo_storage.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_menu.h"

namespace {

namespace fs = std::filesystem;

// One window as the player saw it, in frames: opening (open, no message
// yet), message shown, closing (message gone, window still open).
struct Window {
    int32_t type = -1;
    int opening = 0, shown = 0, closing = 0;
    int startFrame = 0, endFrame = 0;  // first frame open, first frame closed again
};

class SaveWindow : public ScreenTest {
protected:
    // Runs frames until the window task has ended, sampling each frame; the
    // action runs before every frame's pass.
    std::vector<Window> watch(const std::function<void()>& before = {}, int limit = 3000) {
        std::vector<Window> windows;
        bool open = false;
        for (int i = 0; i < limit && !dmSaveTaskIsDone(); ++i) {
            if (before)
                before();
            frame();
            const DM_SAVE_WORK* work = dmSaveTaskGetWork();
            const bool busy = dmSaveTaskIsBusy() != 0;
            if (busy && !open) {
                windows.push_back(Window{});
                windows.back().startFrame = frameNumber;
                windows.back().type = work != nullptr ? work->type : -1;
            }
            if (!busy && open)
                windows.back().endFrame = frameNumber;
            open = busy;
            if (!busy)
                continue;
            Window& w = windows.back();
            if (work != nullptr && (work->shown & 1))
                ++w.shown;
            else if (w.shown == 0)
                ++w.opening;
            else
                ++w.closing;
        }
        EXPECT_EQ(dmSaveTaskIsDone(), 1) << "the window never ended";
        return windows;
    }

    KY_TCB* saveTask() {
        KY_TASK_LIST* list = kyTaskGetMainList();
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
            if (!kyTaskIsKilled(t) && std::string(t->name) == "SAVE_TASK")
                return t;
        return nullptr;
    }

    // Save data as read from a file, then one change.
    void presentAndChanged() {
        gsGameStatus.savePresent = 1;
        gsGameStatus.saveSnapshot = gsGameStatus.save;
        gsSaveSetMsgSeen(&gsGameStatus.save.progress, 9);
    }
};

TEST_F(SaveWindow, RequestsShowTheirStepsInOrderForAtLeastASecondEach) {
    struct Row {
        const char* what;
        uint32_t mode;
        int32_t arg;
        std::vector<int32_t> types;  // the windows, by step bit number
        bool fileAfter;
        int32_t presentAfter;
    };
    const Row rows[] = {
        {"a load without a save file", DM_SAVE_LOAD, 0, {0}, false, 0},
        {"a save with nothing to save", DM_SAVE_WRITE, 0, {2}, false, 0},
        {"a load, then a save creating the file", DM_SAVE_LOAD | DM_SAVE_WRITE, 1, {0, 2}, true, 1},
        {"a save that always writes", DM_SAVE_WRITE_ALWAYS, 0, {3}, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove(savePath());
        gsGameStatus.savePresent = 0;
        const int allocs = kyHeapGetAllocCount();
        dmSaveTaskStart(row.mode, row.arg, 0);
        ASSERT_EQ(dmSaveTaskIsDone(), 0);
        const std::vector<Window> windows = watch();
        ASSERT_EQ(windows.size(), row.types.size());
        for (size_t i = 0; i < windows.size(); ++i) {
            EXPECT_EQ(windows[i].type, row.types[i]) << "window " << i;
            EXPECT_EQ(windows[i].opening, 10) << "window " << i;
            EXPECT_GE(windows[i].shown, 61) << "window " << i;
            EXPECT_EQ(windows[i].closing, 10) << "window " << i;
        }
        EXPECT_EQ(fs::exists(savePath()), row.fileAfter);
        EXPECT_EQ(gsGameStatus.savePresent, row.presentAfter);
        kyDrawFreeAllNow();  // the texture lists' memory, given back after later frames
        EXPECT_EQ(kyHeapGetAllocCount(), allocs) << "the window frees what it took";
        EXPECT_EQ(saveTask(), nullptr);
    }
}

// The watch runs only while the message shows: a press during the opening
// is lost, one afterwards closes the window, and the next step waits the
// pause out.
TEST_F(SaveWindow, TheDecideWindowClosesOnAPressOnceItsMessageShows) {
    dmSaveTaskStart(DM_SAVE_WAIT_DECIDE | DM_SAVE_WRITE, 0, 0);
    int shownFrames = 0;
    const std::vector<Window> windows = watch([&] {
        const DM_SAVE_WORK* work = dmSaveTaskGetWork();
        const bool opening = dmSaveTaskIsBusy() && work != nullptr && !(work->shown & 1);
        if (work != nullptr && (work->shown & 1) && work->type == 1)
            ++shownFrames;
        // Pressed all through the opening, then once after five frames shown.
        kyPad[0].pressed = opening || shownFrames == 5 ? 0x1000 : 0;
    });
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].type, 1);
    EXPECT_EQ(windows[0].opening, 10);
    EXPECT_EQ(windows[0].shown, 5) << "the press closes it in the frame it is seen";
    EXPECT_EQ(windows[0].closing, 10);
    // The 61-frame pause, then the next step is chosen and opens a frame later.
    EXPECT_EQ(windows[1].startFrame - windows[0].endFrame, 63);
    EXPECT_EQ(windows[1].type, 2);
}

TEST_F(SaveWindow, OnlyAChangedBlockIsSaved) {
    gsGameStatus.livesCarried = 3;  // as the fresh block holds
    dmSaveTaskStartIfChanged(0);
    EXPECT_EQ(saveTask(), nullptr) << "no save data: nothing to compare";

    gsGameStatus.savePresent = 1;
    gsGameStatus.saveSnapshot = gsGameStatus.save;
    dmSaveTaskStartIfChanged(0);
    EXPECT_EQ(saveTask(), nullptr) << "unchanged";

    gsSaveSetMsgSeen(&gsGameStatus.save.progress, 9);
    dmSaveTaskStartIfChanged(0);
    ASSERT_NE(saveTask(), nullptr);
    const std::vector<Window> windows = watch();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].type, 2);
    ASSERT_TRUE(fs::exists(savePath()));
    EXPECT_EQ(fs::file_size(savePath()), sizeof(GS_SAVE_DATA));
    EXPECT_EQ(gsSaveIsMsgSeen(gsGameStatus.saveSnapshot.progress, 9), 1);
}

TEST_F(SaveWindow, TheCountersGoIntoTheBlockCapped) {
    gsGameStatus.livesCarried = 1234;
    gsGameStatus.enemyKills = 17;
    dmSaveTaskStoreCounters();
    EXPECT_EQ(gsSaveGetLives(gsGameStatus.save.progress), 1000);
    EXPECT_EQ(gsSaveGetKillCount(gsGameStatus.save.progress), 17);
    gsGameStatus.livesCarried = -1;  // compared unsigned: the cap
    dmSaveTaskStoreCounters();
    EXPECT_EQ(gsSaveGetLives(gsGameStatus.save.progress), 1000);
}

TEST_F(SaveWindow, ALostPadTakesTheSaveWindowAwayAtOnce) {
    presentAndChanged();
    dmSaveTaskStart(DM_SAVE_WRITE, 0, 0);
    const std::vector<Window> windows = watch([] {
        const DM_SAVE_WORK* work = dmSaveTaskGetWork();
        if (work != nullptr && (work->shown & 1))
            gsCurrentPad = -1;
    });
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].opening, 10);
    EXPECT_EQ(windows[0].shown, 1);
    EXPECT_EQ(windows[0].closing, 0) << "no closing animation";
}

TEST_F(SaveWindow, NoWindowDuringThePlaysOrWithoutAPadForTheSaves) {
    presentAndChanged();
    const int16_t plays[] = {GS_SCENE_GAME_MAIN, GS_SCENE_GAME_MAIN_FINAL, GS_SCENE_SPECIAL_ENTRY,
                             GS_SCENE_CUTSCENE};
    for (int16_t scene : plays) {
        gsSeqGetState()->currentId = scene;
        dmSaveTaskStart(DM_SAVE_LOAD, 0, 0);
        dmSaveTaskStartIfChanged(0);
        dmSaveTaskStartSave();
        EXPECT_EQ(saveTask(), nullptr) << "scene " << scene;
    }
    gsSeqGetState()->currentId = GS_SCENE_TITLE;
    for (int32_t pad : {-1, 4}) {
        gsCurrentPad = pad;
        dmSaveTaskStartIfChanged(0);
        dmSaveTaskStartSave();
        EXPECT_EQ(saveTask(), nullptr) << "pad " << pad;
    }
    EXPECT_EQ(dmSaveTaskIsDone(), 1);
}

// The window goes on without what it cannot use, and says so once each.
TEST_F(SaveWindow, BrokenArchivesAreReportedAndTheWindowStillRuns) {
    const fs::path window = root() / DM_SAVE_WINDOW_FILE;
    const fs::path message = root() / dmSaveMessageFile(GS_LANG_ENGLISH);
    ASSERT_TRUE(dkWriteFile(window.string(), DkBytes(4096, 0x5A)));
    ASSERT_TRUE(dkWriteFile(message.string(), dkWriteKyb({{"NOT.KYA", DkBytes(64, 0x11)},
                                                          {"NOT_TEX.KYB", DkBytes(64, 0x11)}})));
    testing::internal::CaptureStderr();
    dmSaveTaskStart(DM_SAVE_WRITE, 0, 0);
    const std::vector<Window> windows = watch();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(dkWriteSampleMenus(root().string() + "/"));
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].closing, 10);
    EXPECT_EQ(log,
              "DEMO/CMN/D_CMN_WIN.KYB is not an archive; its screens go on without pictures\n"
              "DEMO/CMN/D_CMN_MSG_US.KYB: member 0 is no 2D animation; the screen goes on "
              "without it\n"
              "DEMO/CMN/D_CMN_MSG_US.KYB: member 1 is no texture archive; the screen goes on "
              "without it\n");
}

// Scene 18 run by the sequencer, with the title's two scenes emptied so the
// trace ends there.
class SaveEvent : public SaveWindow {
protected:
    static void traceSwitch(int from, int to) {
        trace.push_back(std::to_string(from) + " -> " + std::to_string(to));
    }
    static std::vector<std::string> trace;

    // Runs until the scene has been left, calling the sampler after each frame.
    std::vector<std::string> runScene18(const std::function<void()>& sample = {}) {
        trace.clear();
        static GS_SEQ_ENTRY table[GS_SEQ_SCENE_COUNT];
        std::copy(std::begin(gsSeqTable), std::end(gsSeqTable), table);
        table[GS_SCENE_TITLE_RESET].start = nullptr;
        table[GS_SCENE_TITLE].start = nullptr;
        gsSeqCreate();
        gsSeqGetState()->table = table;
        gsSeqSetNext(GS_SCENE_SAVE_EVENT);
        gsSeqSetSwitchHook(traceSwitch);
        for (int i = 0; i < 3000 && trace.size() < 2; ++i) {
            frame();
            if (sample)
                sample();
        }
        return trace;
    }
};
std::vector<std::string> SaveEvent::trace;

TEST_F(SaveEvent, WithoutAPadItLeavesForTheFreshTitleWithoutSaving) {
    presentAndChanged();
    gsCurrentPad = -1;
    EXPECT_EQ(runScene18(), (std::vector<std::string>{"0 -> 18", "18 -> 3"}));
    EXPECT_FALSE(fs::exists(savePath()));
}

TEST_F(SaveEvent, WithAPadItSavesThroughTheWindowThenLeavesForTheTitle) {
    presentAndChanged();
    gsGameStatus.seVolume = 0.4f;
    int windowFrames = 0;
    float seMaster = 0.0f;
    const std::vector<std::string> scenes = runScene18([&] {
        const DM_SAVE_WORK* work = dmSaveTaskGetWork();
        if (!dmSaveTaskIsBusy() || work == nullptr)
            return;
        ++windowFrames;
        EXPECT_EQ(dmSaveWithBanks, 1);
        if (work->shown & 1)
            seMaster = gsSound.seMaster;
    });
    EXPECT_EQ(scenes, (std::vector<std::string>{"0 -> 18", "18 -> 4"}));
    EXPECT_GE(windowFrames, 81);
    EXPECT_FLOAT_EQ(seMaster, 0.4f) << "the effects master from the game status";
    ASSERT_TRUE(fs::exists(savePath()));
    EXPECT_EQ(gsGameStatus.savePresent, 1);
    EXPECT_EQ(kyAnim2DDrawPriority, 0x1000);
}

}  // namespace
