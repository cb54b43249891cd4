// The front-end screens on the real file layer, sound kit and save storage,
// in a data folder of their own holding the sample sound and the common menu
// archives (a test suite adds its own in `writeScreenData`); textures are
// made on the null device. Each test starts with a fresh game status, the
// title as the current scene, English, pad 0 and no button down.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/qo_storage.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/morwell/sound_fixture.h"
#include "tests/zu/null_device.h"
#include "tools/datakit/dk_menu.h"

class ScreenTest : public SoundTest {
protected:
    // Once per program: the data, the draw lists, the null device and the 2D runtime.
    static void SetUpScreens(bool (*writeScreenData)(const std::string& root) = nullptr) {
        SoundTest::SetUpTestSuite();
        static bool ready = false;
        if (ready)
            return;
        ready = true;
        ASSERT_TRUE(dkWriteSampleMenus(root().string() + "/"));
        if (writeScreenData != nullptr) {
            ASSERT_TRUE(writeScreenData(root().string() + "/"));
        }
        kyDrawInit(0x10000, 0x100000, 0x1000);
        kyDrawListInit(0);
        static TestNullDevice device;
        testOpenNullDevice(&device);
        kyAnim2DInit();
        kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    }
    static void SetUpTestSuite() { SetUpScreens(); }

    void SetUp() override {
        SoundTest::SetUp();
        program = (root() / "quarn").string();
        hooks = QO_STORAGE_TEST_HOOKS{program.c_str(), 0, nullptr};
        qoStorageSetTestHooks(&hooks);
        std::filesystem::remove(savePath());
        qoStorageInit();
        gsGameStatus = GS_GAME_STATUS{};
        gsGameStatus.seVolume = gsGameStatus.bgmVolume = 1.0f;
        gsSaveInitBlock(&gsGameStatus.save);
        seqBefore = *gsSeqGetState();
        gsSeqGetState()->currentId = GS_SCENE_TITLE;
        gsLanguage = GS_LANG_ENGLISH;
        gsMenuButtons = GS_MENU_BUTTONS{0x1000, 0x2000, 0x1, 0x2, 0x4, 0x8};
        gsCurrentPad = 0;
        releasePad();
        frameNumber = 0;
    }

    void TearDown() override {
        SoundTest::TearDown();
        kyDrawFreeAllNow();
        qoStorageExit();
        qoStorageSetTestHooks(nullptr);
        *gsSeqGetState() = seqBefore;
        gsSeqTaskHeader = nullptr;
        gsSeqSetSwitchHook(nullptr);
        gsCurrentPad = -1;
        releasePad();
    }

    static std::filesystem::path savePath() { return root() / "quarn_save.dat"; }

    // A game frame, then the draw thread's pass: the list just recorded is
    // taken and counted as drawn after the requests, as the draw thread does.
    void frame() {
        ++frameNumber;
        SoundTest::frame();
        kyDrawListSwap();
        const int slot = kyDrawListAcquire();
        kyDrawReqRunAll();
        if (slot >= 0)
            kyDrawListMarkDrawn(slot);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // One frame with pad 0's buttons freshly pressed (their repeat too), or
    // with their auto-repeat alone; released after it.
    void pressFrame(uint16_t bits) {
        kyPad[0].pressed = kyPad[0].repeat = bits;
        frame();
        releasePad();
    }
    void repeatFrame(uint16_t bits) {
        kyPad[0].repeat = bits;
        frame();
        releasePad();
    }

    static void releasePad() {
        for (KY_PAD& pad : kyPad) {
            pad.pressed = pad.repeat = pad.held = 0;
            pad.stickPressed = pad.stickRepeat = pad.stickHeld = 0;
        }
    }

    std::string program;
    QO_STORAGE_TEST_HOOKS hooks{};
    GS_SEQ_STATE seqBefore{};
    int frameNumber = 0;
};
