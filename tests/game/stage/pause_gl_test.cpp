// The pause menu from the sample pause files on the GL device: built through
// the file layer and the draw requests, opened, the second item selected,
// and probed still: the frame, a plain bar and the selected bar.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_pause.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_pause.h"
#include "tools/datakit/dk_stage.h"

namespace {

class PausePixels : public ScreenGlFilesTest {
protected:
    PausePixels() : ScreenGlFilesTest("quarn_pause_gl") {}

    void writeData() override {
        for (const std::string& path : dkPauseFilePaths()) {
            DkBytes bytes;
            ASSERT_TRUE(dkPauseFile(path, &bytes));
            ASSERT_TRUE(dkWriteFile(path, bytes));
        }
    }
    void SetUp() override {
        ScreenGlFilesTest::SetUp();
        if (HasFatalFailure())
            return;
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE;
        objSetLayerPlan(0, 6, 1);
    }
    void releaseFiles() override {
        gmPauseMenuFlush();
        for (int i = 0; i < 60 && !gmPauseMenuIsIdle(); ++i)
            frame();
        gmPauseMenuRelease();
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame();
        objGraveyardFlush();
        std::memset(&gmObjSys, 0, sizeof gmObjSys);
    }
    bool runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i)
            frame();
        return done();
    }
    std::vector<uint32_t> frame() {
        objPushViewProjection(0, nullptr, 0);
        return ScreenGlFilesTest::frame();
    }
};

TEST_F(PausePixels, TheMenuStillWithTheSecondItemSelected) {
    gmPauseMenuLoad();
    ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_LOADED; }));
    gmPauseMenuBuild();
    ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_READY; }));
    gmPauseMenuExecute();
    for (int i = 0; i < 30; ++i)
        frame();
    kyPad[0].pressed = kyPad[0].repeat = KY_PAD_DOWN;
    frame();
    kyPad[0].pressed = kyPad[0].repeat = 0;
    ASSERT_NE(gmPauseMenuGetWork(), nullptr);
    ASSERT_EQ(gmPauseMenuGetWork()->cursor, 1);
    const std::vector<uint32_t> pixels = frame();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    // Item j's bar is centred at (480, 248 + 51 j), 360 wide: probed beside
    // its label; the frame at (480, 200), 420 wide, beside the title.
    EXPECT_TRUE(screenPixelNear(pixels, 630, 248, dkPauseColour(0, 1), 8));
    EXPECT_TRUE(screenPixelNear(pixels, 630, 299, dkPauseColour(0, 2), 8));
    EXPECT_TRUE(screenPixelNear(pixels, 630, 350, dkPauseColour(0, 1), 8));
    EXPECT_TRUE(screenPixelNear(pixels, 670, 200, dkPauseColour(0, 0), 8));
}

}  // namespace
