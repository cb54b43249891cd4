// Decorations of the sample drawn on the GL device under Xvfb over the
// sample act: a bush and a card of set A from the decoration archive, with
// the glow billboard's additive light; the frame can be written out as a
// picture (QUARN_TEST_DECO_SHOT=file.ppm).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/stage/gm_deco.h"
#include "game/stage/gm_evt.h"
#include "tests/game/stage/map_fixture.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tools/datakit/dk_deco.h"

namespace {

class DecoPixels : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        kyCanvas.aspect = 16.0f / 9.0f;
        gsGameStatus = GS_GAME_STATUS{};
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        std::memset(&gmStageFiles, 0, sizeof gmStageFiles);
        gmStageClearModelQueue();
        gmObjSys.flags = GM_SYS_FLAGS_STAGE;
        static constexpr int32_t kPlan[14] = {1, 2, 3, 5, 11, 12, 0, 9, 4, 8, 7, 13, 10, 6};
        for (int i = 0; i < 14; ++i)
            objSetLayerPlan(i, kPlan[i], i >= 2 ? 1 : 0);
        clearColour = nullptr;
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        gmDecoPostRelease();
        gmMapKill();
        gmMapFarClearObjects();
        gmMapFarRelease();
        objCameraKill();
        gmMapBeginBlockModelRelease();
        for (int i = 0; i < 50 && !gmMapStepBlockModelRelease(); ++i)
            frame(false);
        gmMapFarReleaseModels();
        gmDecoReleaseModels();
        for (int i = 0; i < 50 && !gmStageStepModelReleases(); ++i)
            frame(false);
        gmStageFreeStageFiles();
        gmMapReleaseScreenCopyNow();
        gmDecoReleaseCopiesNow();
        gmMapCollInfo = nullptr;
        ObjGlTest::TearDown();
    }
    bool stepUntil(int (*step)()) {
        for (int i = 0; i < 100; ++i) {
            if (step())
                return true;
            frame(false);
        }
        return false;
    }
    void storeDeco() {
        const DkBytes file = dkSampleDecoArchive();
        KY_FILE_REQUEST request{};
        request.buffer = kyHeapAlloc(file.size(), KY_HEAP_MODE_HIGH);
        ASSERT_NE(request.buffer, nullptr);
        std::memcpy(request.buffer, file.data(), file.size());
        request.fileSize = static_cast<uint32_t>(file.size());
        GM_LOAD_ENTRY entry{};
        entry.request = &request;
        entry.record = &gmStageAssetMap[0].records[7];
        entry.listPosition = 7;
        gmLoadStoreDeco(&entry);
    }
    void loadSample() {
        storeMapFiles(MapFiles::sample(), 0);
        storeDeco();
        ASSERT_NE(gmDecoArc, nullptr);
        gmMapAllocBlockModels();
        gmMapSetupBlockData();
        gmMapFarBuildModels();
        gmDecoBuildModels();
        ASSERT_TRUE(stepUntil(gmMapStepBlockModelBuild));
        ASSERT_TRUE(stepUntil(gmStageStepModelBuilds));
        gmMapMainCreate();
        gmMapFarCreate();
        gmCamInitStageCameras();
        gmDecoInitHolder();
        gmMapFarData.phase1 = 0.0f;
        gmMapFarData.phase2 = 0.0f;
    }
    GM_OBJ_WORK* place(uint16_t type, int x, int y) {
        records.push_back(GM_MAP_DECO_REC{1, 1, type});
        return gmDecoCreatorTable[type](&records.back(), x * 4096, y * 4096, 0);
    }
    std::vector<GM_MAP_DECO_REC> records = std::vector<GM_MAP_DECO_REC>(0);
};

// The pixel showing play-field point (px, py) in the view at the act's
// bottom left.
uint32_t at(const std::vector<uint32_t>& pixels, float px, float py) {
    const float scale = ObjGlTest::kHeight / (720.0f * GM_CAM_ORTHO_SCALE);
    const float top = 512.0f - 720.0f * GM_CAM_ORTHO_SCALE;
    const int x = static_cast<int>(px * scale);
    const int y = static_cast<int>((py - top) * scale);
    return pixels[size_t(y) * ObjGlTest::kWidth + size_t(x)] & 0xFFFFFF;
}

bool near(uint32_t a, uint32_t b, int tolerance = 6) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > tolerance)
            return false;
    return true;
}

void writeShot(const std::vector<uint32_t>& pixels) {
    const char* path = std::getenv("QUARN_TEST_DECO_SHOT");
    if (path == nullptr)
        return;
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", ObjGlTest::kWidth, ObjGlTest::kHeight);
    for (uint32_t p : pixels) {
        const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

TEST_F(DecoPixels, SetAModelsAndAGlowOverTheSampleAct) {
    records.reserve(8);
    loadSample();
    objCameraGet(0)->follow = ZUS_VECTOR{0.0f, -1000.0f, 50.0f};
    std::vector<uint32_t> before;
    for (int i = 0; i < 3; ++i)
        before = frame(true);
    ASSERT_NE(place(0, 160, 384), nullptr);    // a bush (set A entry 3), 36 x 20 px
    ASSERT_NE(place(186, 250, 384), nullptr);  // a card (entry 2), 30 x 30 px
    ASSERT_NE(place(14, 60, 330), nullptr);    // a glow, centred 10 px right and below
    for (int i = 0; i < 3 && !gmDecoGlowReady(); ++i)
        frame(false);
    ASSERT_TRUE(gmDecoGlowReady());
    std::vector<uint32_t> after;
    for (int i = 0; i < 3; ++i)
        after = frame(true);
    ASSERT_EQ(after.size(), size_t(kWidth) * kHeight);
    writeShot(after);
    EXPECT_TRUE(near(at(after, 160, 378), 0x30A030)) << std::hex << at(after, 160, 378);
    EXPECT_TRUE(near(at(after, 250, 370), 0xF0F040)) << std::hex << at(after, 250, 370);
    EXPECT_FALSE(near(at(before, 160, 378), 0x30A030, 30));
    EXPECT_FALSE(near(at(after, 160, 360), 0x30A030, 30)) << "above the bush";
    // The glow adds light around its centre, less toward its edge.
    const uint32_t centre = at(after, 70, 340);
    const uint32_t behind = at(before, 70, 340);
    EXPECT_GT(int(centre >> 16 & 0xFF), int(behind >> 16 & 0xFF) + 20)
        << std::hex << centre << " over " << behind;
}

}  // namespace
