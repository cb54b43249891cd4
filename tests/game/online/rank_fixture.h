// The leaderboard system and the ranking screen on the real file layer,
// sound kit, save storage and online service: a data folder holding the
// sample sound, the common menu archives and the ranking archives; textures
// made on the null device; an online store of its own, seeded through the
// service's test hooks; the pad driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "game/demo/dm_save.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_rank.h"
#include "game/online/dm_rank_sys.h"
#include "game/online/gs_lb.h"
#include "game/online/gs_steam.h"
#include "game/online/gs_steam_testhooks.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/qo_storage.h"
#include "game/system/core/ur_fade.h"
#include "game/system/flow/gs_achieve_flags.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"
#include "platform/steam/steam_layer.h"
#include "tests/morwell/sound_fixture.h"
#include "tests/zu/null_device.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_rank.h"

class RankTest : public SoundTest {
protected:
    static void SetUpTestSuite() {
        SoundTest::SetUpTestSuite();
        static bool ready = false;
        if (ready)
            return;
        ready = true;
        ASSERT_TRUE(dkWriteSampleMenus(root().string() + "/"));
        ASSERT_TRUE(dkWriteSampleRank(root().string() + "/"));
        kyDrawInit(0x10000, 0x100000, 0x1000);
        kyDrawListInit(0);
        static TestNullDevice device;
        testOpenNullDevice(&device);
        kyAnim2DInit();
        kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    }

    void SetUp() override {
        SoundTest::SetUp();
        program = (root() / "quarn").string();
        hooks = QO_STORAGE_TEST_HOOKS{program.c_str(), 0, nullptr};
        qoStorageSetTestHooks(&hooks);
        std::filesystem::remove(savePath());
        qoStorageInit();
        store = (root() / ("online_" + std::to_string(::getpid()) + ".db")).string();
        std::filesystem::remove(store);
        setenv("QUARN_STEAM_STORE", store.c_str(), 1);
        setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
        steamTestReset();
        gsSteamTestReset();
        gsAchieveFlagsClear();

        gsGameStatus = GS_GAME_STATUS{};
        gsGameStatus.seVolume = gsGameStatus.bgmVolume = 1.0f;
        gsSaveInitBlock(&gsGameStatus.save);
        gsSoundCreateSePlayers();
        gsTaskMtHeader = nullptr;
        gsTaskMtCreate();
        seqBefore = *gsSeqGetState();
        setScenes(GS_SCENE_RANKING, GS_SCENE_TITLE);
        gsLanguage = GS_LANG_ENGLISH;
        gsRegion = GS_REGION_AMERICAS;
        gsMenuButtons = GS_MENU_BUTTONS{0x1000, 0x2000, 0x1, 0x2, 0x4, 0x8};
        gsCurrentPad = 0;
        releasePad();
        frameNumber = 0;
    }

    void TearDown() override {
        // A screen still up leaves (as without a pad) and gives its textures back.
        if (!dmRankIsDone()) {
            gsCurrentPad = 4;
            EXPECT_TRUE(runUntil([] { return dmRankIsDone() != 0; })) << "the screen never ended";
        }
        dmRankSysDelete();
        gsLbManagerDelete();
        // The effect players go with the sound kit.
        gsSoundDestroySePlayers();
        gsSoundClearAllBgm();
        SoundTest::TearDown();
        kyDrawFreeAllNow();
        gsTaskMtHeader = nullptr;
        gsTaskPauseRequested = gsTaskPauseCurrent = -1;
        rankTaskCell = nullptr;
        qoStorageExit();
        qoStorageSetTestHooks(nullptr);
        gsSteamTestReset();
        steamTestReset();
        unsetenv("QUARN_STEAM_STORE");
        unsetenv("QUARN_TEST_MESSAGEBOX_ANSWER");
        std::filesystem::remove(store);
        *gsSeqGetState() = seqBefore;
        gsSeqTaskHeader = nullptr;
        gsSeqSetSwitchHook(nullptr);
        gsCurrentPad = -1;
        releasePad();
    }

    static std::filesystem::path savePath() { return root() / "quarn_save.dat"; }
    static STEAM_TEST_SWITCHES& switches() { return *steamTestSwitches(); }

    // The sequencer's current and previous scenes.
    static void setScenes(int16_t current, int16_t previous) {
        GS_SEQ_STATE* s = gsSeqGetState();
        s->currentId = current;
        s->previousId = previous;
        s->currentEntry = &gsSeqTable[current];
        s->nextId = -1;
        s->switchRequested = 0;
    }

    // The service up with the stats object, as after the boot.
    static void bootOnline() {
        testing::internal::CaptureStdout();
        gsSteamInit();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(gsSteamIsReady());
    }

    // One game frame, then the draw thread's requests.
    void frame() {
        ++frameNumber;
        SoundTest::frame();
        kyDrawListSwap();
        kyDrawReqRunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames until `done` holds; false when it never did.
    bool runUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }

    // Pad 0 for the next frame: newly pressed (with their repeat), or held and
    // repeating without a fresh press.
    static void press(uint16_t buttons) {
        kyPad[0].pressed = kyPad[0].repeat = buttons;
        kyPad[0].held = buttons;
    }
    static void repeatHeld(uint16_t buttons) {
        kyPad[0].pressed = 0;
        kyPad[0].repeat = kyPad[0].held = buttons;
    }
    static void releasePad() {
        for (KY_PAD& pad : kyPad) {
            pad.pressed = pad.repeat = pad.held = 0;
            pad.stickPressed = pad.stickRepeat = pad.stickHeld = 0;
        }
    }
    // A frame with the buttons pressed, then released.
    void tap(uint16_t buttons) {
        press(buttons);
        frame();
        releasePad();
    }

    // Save data as read from a file.
    static void savePresent() {
        gsGameStatus.savePresent = 1;
        gsGameStatus.saveSnapshot = gsGameStatus.save;
    }

    std::string program;
    std::string store;
    QO_STORAGE_TEST_HOOKS hooks{};
    GS_SEQ_STATE seqBefore{};
    int frameNumber = 0;
};
