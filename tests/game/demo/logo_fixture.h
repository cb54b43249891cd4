// The start-up screens' tests: the screen fixture on a 1280 x 720 game
// status, the scene switches traced, and the sequencer over the scene table
// with the scenes the screens leave for emptied (but the one to run).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_object.h"
#include "tests/game/screen_fixture.h"

class LogoSceneTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        trace().clear();
    }
    void TearDown() override {
        urFadeEnd();
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(gmObjManagerHeader, nullptr) << "the object system ended";
        ScreenTest::TearDown();
    }

    static std::vector<std::string>& trace() {
        static std::vector<std::string> switches;
        return switches;
    }
    static void traceSwitch(int from, int to) {
        trace().push_back(std::to_string(from) + " -> " + std::to_string(to));
    }
    static void startSequencer(int scene) {
        if (gsSeqTaskHeader != nullptr)
            gsTaskKill(gsSeqTaskHeader);
        static GS_SEQ_ENTRY table[GS_SEQ_SCENE_COUNT];
        std::copy(std::begin(gsSeqTable), std::end(gsSeqTable), table);
        // Every other scene is emptied: a chain into the boot's scenes would
        // start their file loads (and their message boxes) in the test.
        for (int s = 0; s < GS_SEQ_SCENE_COUNT; ++s)
            if (s != scene)
                table[s].start = nullptr;
        gsSeqCreate();
        gsSeqGetState()->table = table;
        gsSeqSetSwitchHook(traceSwitch);
    }
};
