// The world map on the GL device from the sample archive and the cursor and
// overlay parts, read through the file layer: in map mode (a model, the sea
// behind it and the cursor probed on the screen target) and with the list
// overlay up (a sharp edge of the map becomes the filter's ramp while an
// overlay part stays sharp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "game/demo/dm_screen.h"
#include "game/demo/dm_worldmap.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_thread.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_worldmap.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMenuPath = "WM_MENU.KYB";

class WorldMapPixels : public ScreenGlTest {
protected:
    void SetUp() override {
        ScreenGlTest::SetUp();
        if (HasFatalFailure())
            return;
        kyAnim2DLayerMode = 0;
        kyCanvas.aspect = 16.0f / 9.0f;
        kyCanvas.screenWidth = 1280.0f;
        kyCanvas.screenHeight = 720.0f;
        previous = fs::current_path();
        dir = fs::temp_directory_path() / ("quarn_worldmap_gl_" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        ASSERT_TRUE(dkWriteSampleWorldMap(""));
        ASSERT_TRUE(dkWriteFile(kMenuPath, dkWriteWorldMapMenuArchive()));
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
        const D3DFORMAT formats[1] = {D3DFMT_A8R8G8B8};
        kyRenderTargetCreate(&kyScreenTarget, 1280, 720, 1, formats, D3DFMT_D24S8, 0x4031);
        map = std::make_unique<dmWorldMap>();
    }
    void releaseScreen() override {
        if (map != nullptr) {
            map->Flush();
            dmScreenArcRelease(&menu);
            for (int i = 0; i < 100 && !(map->IsFlushed() && dmScreenArcFree(&menu)); ++i)
                frame();
            EXPECT_TRUE(map->IsFlushed());
            map.reset();
        }
        kyRenderTargetDestroy(&kyScreenTarget);
        kyFileExit();
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // A game frame, then the draw thread's pass on the screen target; its
    // pixels (1280 x 720, B, G, R, A words).
    std::vector<uint32_t> frame() {
        kySystemServer();
        map->Update();
        map->Draw();
        kyTaskListRun(kyTaskGetMainList());
        return playScreenTargetFrame();
    }

    fs::path previous, dir;
    DM_SCREEN_ARC menu{};
    std::unique_ptr<dmWorldMap> map;
};

::testing::AssertionResult near(const std::vector<uint32_t>& pixels, int x, int y,
                                uint32_t expected, int tolerance = 3) {
    return targetPixelNear(pixels, x, y, expected, tolerance);
}

// a x (1 - w) + b x w, channel by channel.
uint32_t mix(uint32_t a, uint32_t b, float w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const float v = float(a >> shift & 0xFF) * (1.0f - w) + float(b >> shift & 0xFF) * w;
        out |= uint32_t(v + 0.5f) << shift;
    }
    return out;
}

}  // namespace

TEST_F(WorldMapPixels, TheMapAndItsCursorAndTheMapBlurredUnderTheOverlay) {
    map->Load();
    dmScreenArcRequest(&menu, kMenuPath);
    bool menuSet = false;
    for (int i = 0; i < 3000 && !map->IsBuilt(); ++i) {
        frame();
        if (!menuSet && dmScreenArcTake(&menu) && dmScreenArcTexIsReady(&menu)) {
            map->SetMenuData(menu.anim, dmScreenArcTexList(&menu));
            menuSet = true;
        }
    }
    ASSERT_TRUE(map->IsBuilt());
    ASSERT_TRUE(menuSet);
    // Map mode with the cursor on zone 0.
    map->flags |= DM_WORLDMAP_CURSOR;
    map->SetCursor(0);
    map->Activate();
    std::vector<uint32_t> sharp;
    for (int i = 0; i < 8; ++i)
        sharp = frame();
    ASSERT_EQ(sharp.size(), size_t(1280) * 720);
    const uint32_t sea = dkWorldMapColour(1), model = dkWorldMapColour(5);
    EXPECT_TRUE(near(sharp, 1200, 60, sea)) << "the sea, in perspective";
    EXPECT_TRUE(near(sharp, 300, 620, model)) << "model 5";
    EXPECT_TRUE(near(sharp, 272, 620, model)) << "inside its left edge";
    EXPECT_TRUE(near(sharp, 266, 620, sea)) << "outside its left edge";
    EXPECT_TRUE(near(sharp, 410, 250, dkWorldMapMenuColour(56))) << "the cursor on zone 0";

    // The overlay up: the map through the filter, the overlay over it.
    map->ShowOverlay();
    std::vector<uint32_t> blurred;
    for (int i = 0; i < 3; ++i)
        blurred = frame();
    ASSERT_EQ(map->overlay.fade, 16.0f);
    // Taps at 0, 1.5, 3.5 and -5 texels: three quarters of the model two
    // pixels inside the edge, all of it well inside, none well outside.
    EXPECT_TRUE(near(blurred, 260, 620, sea));
    EXPECT_TRUE(near(blurred, 272, 620, mix(sea, model, 0.75f), 4)) << "the edge's ramp";
    EXPECT_TRUE(near(blurred, 290, 620, model));
    float x, y, hw, hh;
    dkWorldMapMenuPlace(64, &x, &y, &hw, &hh);
    const int left = int(x - hw);
    EXPECT_TRUE(near(blurred, int(x), int(y), dkWorldMapMenuColour(64))) << "overlay part 64";
    EXPECT_TRUE(near(blurred, left + 1, int(y), dkWorldMapMenuColour(64))) << "its edge is sharp";
}
