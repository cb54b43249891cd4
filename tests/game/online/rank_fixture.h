// The leaderboard system and the ranking screen as the other screens are
// tested (tests/game/screen_fixture.h), with the ranking archives beside the
// common ones, an online store of their own seeded through the service's test
// hooks, the pause-level task, and the pad driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "game/demo/dm_save.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_rank.h"
#include "game/online/dm_rank_sys.h"
#include "game/online/gs_achieve_flags.h"
#include "game/online/gs_lb.h"
#include "game/online/gs_steam.h"
#include "game/online/gs_steam_testhooks.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_pad.h"
#include "platform/steam/steam_layer.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_rank.h"

class RankTest : public ScreenTest {
protected:
    static void SetUpTestSuite() { SetUpScreens(dkWriteSampleRank); }

    void SetUp() override {
        // The environment is set before the screens start the sound kit's
        // threads, which read it: setenv while they run would race them.
        store = (root() / ("online_" + std::to_string(::getpid()) + ".db")).string();
        std::filesystem::remove(store);
        setenv("QUARN_STEAM_STORE", store.c_str(), 1);
        setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
        ScreenTest::SetUp();
        steamTestReset();
        gsSteamTestReset();
        gsAchieveFlagsClear();
        gsSoundCreateSePlayers();
        gsTaskMtHeader = nullptr;
        gsTaskMtCreate();
        setScenes(GS_SCENE_RANKING, GS_SCENE_TITLE);
        gsRegion = GS_REGION_AMERICAS;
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
        ScreenTest::TearDown();
        gsTaskMtHeader = nullptr;
        gsTaskPauseRequested = gsTaskPauseCurrent = -1;
        rankTaskCell = nullptr;
        gsSteamTestReset();
        steamTestReset();
        unsetenv("QUARN_STEAM_STORE");
        unsetenv("QUARN_TEST_MESSAGEBOX_ANSWER");
        std::filesystem::remove(store);
    }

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

    std::string store;
};
