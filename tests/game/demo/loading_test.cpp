// The loading screen on the sample loading archive: its build at boot and
// one run from start to its end in white.
#include <gtest/gtest.h>

#include <cstring>

#include "game/demo/dm_loading.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/game/system/task_fixture.h"
#include "tests/zu/null_device.h"
#include "tools/datakit/dk_boot.h"

namespace {

TestNullDevice nullDevice;
int live = 0;

class Loading : public GameTaskTest {
protected:
    // Built once, as the boot does, on a null device; the screen keeps the
    // archive and its textures for the run.
    static void SetUpTestSuite() {
        GameTaskTest::SetUpTestSuite();
        kyDrawInit(0x10000, 0x10000, 0x1000);
        kyDrawListInit(0);
        testOpenNullDevice(&nullDevice);
        ASSERT_NE(nullDevice.device, nullptr);
        live = d3d9LiveObjectCount();

        EXPECT_EQ(dmLoadingIsEnded(), 1) << "before the build";
        const DkBytes archive = dkWriteLoadingArchive();
        KY_FILE_REQUEST request{};
        std::strcpy(request.path, "DEMO/LOADING/D_LOADING.KYB");
        request.buffer = kyHeapAlloc(archive.size(), KY_HEAP_MODE_HIGH);
        std::memcpy(request.buffer, archive.data(), archive.size());
        request.fileSize = static_cast<uint32_t>(archive.size());
        dmLoadingBuild(&request);
        EXPECT_EQ(request.buffer, nullptr) << "the screen took the archive";
        EXPECT_EQ(dmLoadingIsBuildDone(), 0) << "its texture waits for the draw thread";
        kyDrawListSwap();
        kyDrawReqRunAll();
        EXPECT_EQ(dmLoadingIsBuildDone(), 1);
        EXPECT_EQ(d3d9LiveObjectCount(), live + 1) << "one texture made";
    }
    static void TearDownTestSuite() {
        dmLoadingReleaseTextures();
        EXPECT_EQ(d3d9LiveObjectCount(), live) << "the texture went at shutdown";
        testCloseNullDevice(&nullDevice);
        kyDrawListTerm();
        kyDrawTerm();
    }
    void frame() {
        kyDrawListSwap();
        kyTaskListRun(list);
    }
};

TEST_F(Loading, AQuickLoadStillShowsTheScreenThenEndsInWhite) {
    EXPECT_EQ(dmLoadingIsEnded(), 1);
    dmLoadingStart();
    EXPECT_EQ(dmLoadingIsEnded(), 0);
    dmLoadingSetDone();  // dmLoadingStart cleared it
    EXPECT_EQ(dmLoadingIsDone(), 1);
    dmLoadingStart();
    EXPECT_EQ(dmLoadingIsDone(), 0);
    dmLoadingKill();
    EXPECT_EQ(dmLoadingIsEnded(), 1);
    frame();

    dmLoadingStart();
    frame();  // the screen is made, the fade in from black starts
    UR_FADE_WORK* fade = urFadeGetWork();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->from[3], 255.0f);
    EXPECT_FLOAT_EQ(fade->to[3], 0.0f);
    dmLoadingSetDone();
    int fadeIn = 0;
    while (urFadeIsActive() && fadeIn < 100) {
        frame();
        ++fadeIn;
    }
    EXPECT_EQ(fadeIn, 32);
    int shown = 0;
    while (!urFadeIsActive() && shown < 200) {
        frame();
        ++shown;
    }
    EXPECT_EQ(shown, 61) << "at least a second on screen after the fade-in";
    fade = urFadeGetWork();
    EXPECT_FLOAT_EQ(fade->to[0], 255.0f) << "to white";
    EXPECT_FLOAT_EQ(fade->to[3], 255.0f);
    int closing = 0;
    while (!dmLoadingIsEnded() && closing < 200) {
        frame();
        ++closing;
    }
    EXPECT_EQ(dmLoadingIsEnded(), 1);
    EXPECT_GE(closing, 33);
    EXPECT_EQ(urFadeIsDone(), 1);
    EXPECT_EQ(fade->quad[fade->buf][0].color, 0xFFFFFFFFu) << "the next scene starts from white";
    urFadeEnd();
    for (int i = 0; i < 3; ++i)
        frame();
}

}  // namespace
