// The HUD from the sample cockpit archive on the GL device: its textures
// created through the draw requests, the sprites drawn by the object manager,
// and the ring digits probed with no rings (blinking: gone in the off-phase)
// and with ten (always shown).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_lang.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_cockpit.h"

namespace {

class FixPixels : public ScreenGlTest {
protected:
    void SetUp() override {
        ScreenGlTest::SetUp();
        if (HasFatalFailure())
            return;
        std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        gsLanguage = GS_LANG_ENGLISH;
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE;
        objSetLayerPlan(0, 6, 1);
        const DkBytes archive = dkWriteCockpitArchive();
        gmStageFiles.cockpit = kyHeapAlloc(archive.size(), KY_HEAP_MODE_HIGH);
        std::memcpy(gmStageFiles.cockpit, archive.data(), archive.size());
        gmStageFiles.cockpitSize = static_cast<uint32_t>(archive.size());
        gmMainWork.player = &player_.obj;
        gmMainWork.lives = 3;
    }
    void releaseScreen() override {
        gmFixRelease();
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame();
        objGraveyardFlush();
        std::memset(&gmObjSys, 0, sizeof gmObjSys);
        gmFixReleaseTextures();
        for (int i = 0; i < 8 && !gmFixStepTextureRelease(); ++i) {
            kyDrawListSwap();
            kyDrawReqRunAll();
        }
        kyHeapFree(gmStageFiles.cockpit);
        gmStageFiles.cockpit = nullptr;
        gmStageFiles.cockpitSize = 0;
        gmMainWork.player = nullptr;
    }
    void loadTextures() {
        gmFixLoadTextures();
        for (int i = 0; i < 8 && !gmFixTexturesReady(); ++i) {
            kyDrawListSwap();
            kyDrawListAcquire();
            kyDrawReqRunAll();
        }
        ASSERT_EQ(gmFixTexturesReady(), 1);
    }
    std::vector<uint32_t> frame() {
        objPushViewProjection(0, nullptr, 0);
        kyTaskListExecute(kyTaskGetMainList());
        std::vector<uint32_t> pixels = gltest::playRecordedFrame();
        kyDrawReqRunAll();
        return pixels;
    }
    GM_PLY_WORK player_{};
};

bool lit(const std::vector<uint32_t>& pixels, int x, int y) {
    return !screenPixelNear(pixels, x, y, 0x000000, 8);
}

TEST_F(FixPixels, RingDigitsBlinkAtZeroAndStayWithTenRings) {
    loadTextures();
    gmFixMgrCreate();
    ASSERT_NE(gmFixGetWork(), nullptr);
    // Parts lie on a grid 64 units apart, centred from (80, 80), each 32
    // units wide: the ring label is part 0, the hundreds digit part 1.
    constexpr int kLabelX = 80, kDigitX = 144, kRowY = 80;
    std::vector<bool> shown;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 20; ++i) {
        pixels = frame();
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        EXPECT_TRUE(lit(pixels, kLabelX, kRowY)) << "the label never blinks, frame " << i;
        shown.push_back(lit(pixels, kDigitX, kRowY));
    }
    // Shown for the first ten frames, gone for the next ten.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(shown[i], i < 10) << "frame " << i;

    player_.rings = 10;
    for (int i = 0; i < 20; ++i) {
        pixels = frame();
        EXPECT_TRUE(lit(pixels, kDigitX, kRowY)) << "ten rings, frame " << i;
    }
}

}  // namespace
