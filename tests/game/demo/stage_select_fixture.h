// The stage select and the act-clear screen on the null device (the world
// map's draw-thread work played on this thread, as in the scene component
// tests), over the real file layer, sound kit and save storage, in a data
// folder of their own holding the sample sound, the common menu archives,
// the world map's and the stage select's archives. Each test starts with a
// fresh game status and save block, English, pad 0 and no button down.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "game/demo/dm_next_stage.h"
#include "game/demo/dm_snd_bgm.h"
#include "game/demo/dm_stage_select.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/qo_storage.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_sound.h"
#include "tests/game/demo/scn_fixture.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_sound.h"
#include "tools/datakit/dk_stgslct.h"
#include "tools/datakit/dk_worldmap.h"

class StageSelectTest : public ScnNullTest {
protected:
    static const std::filesystem::path& dataDir() {
        static const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("quarn_stgslct_" + std::to_string(getpid()));
        return dir;
    }

    static void SetUpTestSuite() {
        ScnNullTest::SetUpTestSuite();
        static bool written = false;
        if (written)
            return;
        written = true;
        const std::string root = dataDir().string() + "/";
        std::filesystem::remove_all(dataDir());
        ASSERT_TRUE(dkWriteSampleSound(dataDir().string()));
        ASSERT_TRUE(dkWriteSampleMenus(root));
        ASSERT_TRUE(dkWriteSampleWorldMap(root));
        ASSERT_TRUE(dkWriteSampleStgSlct(root));
        std::atexit([] { std::filesystem::remove_all(dataDir()); });
    }

    void SetUp() override {
        ScnNullTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dataDir());
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
        kySoundInit(nullptr);
        ASSERT_NE(kySoundGetManager()->soundObject, nullptr);
        kySoundGetManager()->output->Stop();
        program_ = (dataDir() / "quarn").string();
        hooks_ = QO_STORAGE_TEST_HOOKS{program_.c_str(), 0, nullptr};
        qoStorageSetTestHooks(&hooks_);
        std::filesystem::remove(savePath());
        qoStorageInit();
        gsGameStatus = GS_GAME_STATUS{};
        gsGameStatus.seVolume = gsGameStatus.bgmVolume = 1.0f;
        gsGameStatus.cutsceneStage = 0xFFFF;
        gsSaveInitBlock(&gsGameStatus.save);
        seqBefore_ = *gsSeqGetState();
        setScenes(GS_SCENE_STAGE_SELECT, GS_SCENE_TITLE);
        gsLanguage = GS_LANG_ENGLISH;
        gsMenuButtons = GS_MENU_BUTTONS{0x1000, 0x2000, 0x1, 0x2, 0x4, 0x8};
        gsCurrentPad = 0;
        releasePad();
        gsSoundCreateSePlayers();
        gsTaskMtHeader = nullptr;
        gsTaskMtCreate();
        dmStgSlctReturning = 0;
    }

    void TearDown() override {
        // A screen still up leaves (as without a pad) and gives everything back.
        if (dmStgSlctGetWork() != nullptr || dmNextStageGetWork() != nullptr) {
            gsCurrentPad = 4;
            EXPECT_TRUE(runUntil([] {
                return dmStgSlctGetWork() == nullptr && dmNextStageGetWork() == nullptr;
            })) << "the screen never ended";
        }
        KY_TASK_LIST* list = kyTaskGetMainList();
        kyTaskKillByGroup(list, 0, 0, 2);
        kyTaskListRun(list);
        kyTaskListReset(list);
        gsSoundDestroySePlayers();
        gsSoundClearAllBgm();
        kySoundExit();
        kyFileExit();
        qoStorageExit();
        qoStorageSetTestHooks(nullptr);
        *gsSeqGetState() = seqBefore_;
        gsSeqTaskHeader = nullptr;
        gsTaskMtHeader = nullptr;
        gsTaskPauseRequested = gsTaskPauseCurrent = -1;
        gsCurrentPad = -1;
        releasePad();
        std::filesystem::current_path(previous_);
        ScnNullTest::TearDown();
    }

    static std::filesystem::path savePath() { return dataDir() / "quarn_save.dat"; }

    // The sequencer's current and previous scenes.
    static void setScenes(int16_t current, int16_t previous) {
        GS_SEQ_STATE* s = gsSeqGetState();
        s->currentId = current;
        s->previousId = previous;
        s->currentEntry = &gsSeqTable[current];
        s->nextId = -1;
        s->switchRequested = 0;
    }

    // A game frame (the file server, the tasks), then the drawn frame.
    void frame() {
        kySystemServer();
        runTasks();
        drawFrame();
        ++frames;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    bool runUntil(const std::function<bool()>& done, int limit = 4000) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }

    static void releasePad() {
        for (KY_PAD& pad : kyPad) {
            pad.pressed = pad.repeat = pad.held = 0;
            pad.stickPressed = pad.stickRepeat = pad.stickHeld = 0;
        }
    }
    // Pad 0 for the next frame: newly pressed (with its repeat), or held and
    // repeating without a fresh press.
    static void press(uint16_t buttons) {
        kyPad[0].pressed = kyPad[0].repeat = kyPad[0].held = buttons;
    }
    static void repeatHeld(uint16_t buttons) {
        kyPad[0].pressed = 0;
        kyPad[0].repeat = kyPad[0].held = buttons;
    }
    void tap(uint16_t buttons) {
        press(buttons);
        frame();
        releasePad();
    }
    void hold(uint16_t buttons) {
        repeatHeld(buttons);
        frame();
        releasePad();
    }

    // Save data as read from a file.
    static void savePresent() {
        gsGameStatus.savePresent = 1;
        gsGameStatus.saveSnapshot = gsGameStatus.save;
    }
    // A record (score and time) in act record a, entry 0.
    static void record(int32_t stage, int32_t score = 10000, int32_t time = 3000) {
        GS_STAGE_RECORD* r = &gsGameStatus.save.act[stage];
        gsSaveSetActScore(r, score, 0);
        gsSaveSetActTime(r, time, 0);
    }
    // Special stage j reached from an act, with a result when asked.
    static void special(int32_t j, int32_t act, bool result) {
        GS_SPECIAL_RECORD* r = &gsGameStatus.save.special[j];
        gsSaveSetSpecialAct(r, act);
        if (result) {
            gsSaveSetSpecialScore(r, 5000);
            gsSaveSetSpecialTime(r, 1200);
        }
    }
    // Every act, boss and the final stage with a record; the special stages
    // reached with results; every announcement seen.
    static void everythingOpen() {
        for (int32_t s = 0; s < GS_SAVE_ACT_RECORD_COUNT; ++s)
            record(s);
        for (int32_t j = 0; j < GS_SAVE_SPECIAL_RECORD_COUNT; ++j)
            special(j, j + 1, true);
        for (int n = 0; n < GS_SAVE_MSG_COUNT; ++n)
            gsSaveSetMsgSeen(&gsGameStatus.save.progress, n);
    }

    static DM_STGSLCT_WORK* work() { return dmStgSlctGetWork(); }
    // The screen takes input: no slide, no window, no announcement left.
    static bool takesInput() {
        const DM_STGSLCT_WORK* w = work();
        return w != nullptr && w->input != nullptr && w->winKind == 0 &&
               (w->progress.msgFlags & 0x3FCu) == 0 && urFadeIsDone();
    }
    // Scene 5 entered from a scene; true once it takes input.
    bool open(int16_t previous) {
        setScenes(GS_SCENE_STAGE_SELECT, previous);
        dmStageSelectStart(nullptr);
        return work() != nullptr && runUntil(takesInput);
    }
    // Frames until the screen's task is gone.
    bool leaves() {
        return runUntil([] { return work() == nullptr; });
    }

    int frames = 0;

private:
    std::filesystem::path previous_;
    std::string program_;
    QO_STORAGE_TEST_HOOKS hooks_{};
    GS_SEQ_STATE seqBefore_{};
};
