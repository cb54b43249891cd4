// The loading screen on the sample loading archive: its build at boot, one
// run from start to its end in white, what each frame draws (the loop part,
// the language's text, the slide) and a kill mid-show. Each test starts the
// screen once and leaves no task behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/demo/dm_loading.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/game/system/task_fixture.h"
#include "tests/zu/null_device.h"
#include "tools/datakit/dk_boot.h"

namespace {

TestNullDevice nullDevice;
int live = 0;

// The screen's parts in the order it creates them: part numbers 0, 1, 2, 3,
// 5, 6, 7, 8 of the animation.
enum { kRunner = 3, kDotFirst = 4, kText = 7, kPartCount = 8 };

// The sample runner shows picture p of its strip at u = (p % 8) / 8, v = 1/2
// + (p / 8) / 8; time 0 and time 1 both show picture 0.
float runnerU(int time) { return ((time == 0 ? 0 : time - 1) % 8) * 0.125f; }
float runnerV(int time) { return 0.5f + ((time == 0 ? 0 : time - 1) / 8) * 0.125f; }
// The sample text shows language l at v = 3/4 + l / 32.
float textV(int language) { return 0.75f + language * 0.03125f; }

class Loading : public GameTaskTest {
protected:
    // Built once, as the boot does, on a null device; the screen keeps the
    // archive and its textures for the run.
    static void SetUpTestSuite() {
        GameTaskTest::SetUpTestSuite();
        kyDrawInit(0x10000, 0x10000, 0x1000);
        kyDrawListInit(0);
        kyAnim2DInit();
        kyAnim2DLayerMode = 0;
        kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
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
        kyAnim2DTerm();
        kyDrawListTerm();
        kyDrawTerm();
    }
    void SetUp() override {
        GameTaskTest::SetUp();
        gsLanguage = GS_LANG_ENGLISH;
        nodesBefore = kyAnim2DGetNodePool()->used;
    }
    void TearDown() override {
        // The screen has ended (or was killed) and its fade is taken down.
        EXPECT_EQ(dmLoadingIsEnded(), 1);
        urFadeEnd();
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(kyAnim2DGetNodePool()->used, nodesBefore) << "the parts went back";
        GameTaskTest::TearDown();
    }
    // One frame: the sprites it drew, one list of parts per sprite callback.
    std::vector<std::vector<KY_ANIM2D_PART>> frame() {
        kyDrawListSwap();
        kyTaskListRun(list);
        std::vector<std::vector<KY_ANIM2D_PART>> out;
        const KY_DRAW_LIST* recording = kyDrawGetList(kyDrawGetRecordingSlot());
        const size_t start = sizeof(KY_DRAW_LIST_HEADER) + recording->commands->reservedSize;
        const auto* first = reinterpret_cast<const KY_DRAW_CMD*>(
            reinterpret_cast<const unsigned char*>(recording->commands) + start);
        const size_t n = (recording->commandBytes - start) / sizeof(KY_DRAW_CMD);
        for (size_t i = 0; i < n; ++i) {
            const auto* callback = static_cast<const KY_DRAW_CALLBACK*>(first[i].data);
            if (first[i].handler >= 0 || callback->proc != kyAnim2DDrawSprites)
                continue;
            EXPECT_EQ(callback->priority, 0x2000u);
            const auto* flush = reinterpret_cast<const KY_ANIM2D_FLUSH*>(callback->data[0]);
            out.emplace_back(flush->parts, flush->parts + flush->count);
        }
        return out;
    }
    // A frame that must draw the eight parts once.
    std::vector<KY_ANIM2D_PART> drawnFrame() {
        const auto sprites = frame();
        EXPECT_EQ(sprites.size(), 1u);
        if (sprites.empty() || sprites[0].size() != kPartCount) {
            ADD_FAILURE() << "drew " << (sprites.empty() ? 0 : sprites[0].size()) << " parts";
            return std::vector<KY_ANIM2D_PART>(kPartCount, KY_ANIM2D_PART{});
        }
        return sprites[0];
    }
    int32_t nodesBefore = 0;
};

TEST_F(Loading, AQuickLoadStillShowsTheScreenThenEndsInWhite) {
    EXPECT_EQ(dmLoadingIsEnded(), 1);
    dmLoadingSetDone();
    dmLoadingStart();
    EXPECT_EQ(dmLoadingIsDone(), 0) << "the start clears the done flag";
    EXPECT_EQ(dmLoadingIsEnded(), 0);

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
}

TEST_F(Loading, TheLoopPartRunsOneToTwelveAndTheTextShowsTheLanguage) {
    gsLanguage = GS_LANG_GERMAN;
    dmLoadingStart();
    // The frame of the start, the fade-in: the runner stands at time 0.
    std::vector<KY_ANIM2D_PART> parts = drawnFrame();
    for (int i = 0; i < 32 && urFadeIsActive(); ++i) {
        EXPECT_FLOAT_EQ(parts[kRunner].u0, runnerU(0)) << "fade-in frame " << i;
        EXPECT_FLOAT_EQ(parts[kRunner].v0, runnerV(0)) << "fade-in frame " << i;
        EXPECT_FLOAT_EQ(parts[kText].v0, textV(GS_LANG_GERMAN)) << "fade-in frame " << i;
        parts = drawnFrame();
    }
    // Shown: the loop time runs 1 to 12 and again, the dots turn, the plates stay.
    std::vector<KY_ANIM2D_PART> last = parts;
    for (int i = 0; i < 40; ++i) {
        parts = drawnFrame();
        const int time = i % 12 + 1;
        EXPECT_FLOAT_EQ(parts[kRunner].u0, runnerU(time)) << "shown frame " << i;
        EXPECT_FLOAT_EQ(parts[kRunner].v0, runnerV(time)) << "shown frame " << i;
        EXPECT_FLOAT_EQ(parts[kText].v0, textV(GS_LANG_GERMAN)) << "shown frame " << i;
        for (int p = kDotFirst; p < kText; ++p)
            EXPECT_NE(parts[p].rotation, last[p].rotation) << "dot " << p << " frame " << i;
        for (int p = 0; p < kRunner; ++p)
            EXPECT_EQ(std::memcmp(&parts[p], &last[p], sizeof parts[p]), 0) << "plate " << p;
        last = parts;
    }
    dmLoadingKill();
}

TEST_F(Loading, TheSlideMovesOnlyTheLoopPartFiftyAFrame) {
    dmLoadingStart();
    dmLoadingSetDone();
    std::vector<KY_ANIM2D_PART> before = drawnFrame();
    int frames = 0;
    while (!urFadeIsActive() || urFadeGetWork()->to[0] != 255.0f) {
        before = drawnFrame();
        ASSERT_LT(++frames, 200) << "the fade to white never started";
    }
    // The fade to white and the slide start together; the slide runs 33 frames.
    for (int i = 1; i <= 33; ++i) {
        const std::vector<KY_ANIM2D_PART> parts = drawnFrame();
        EXPECT_FLOAT_EQ(parts[kRunner].x, before[kRunner].x + 50.0f * i) << "slide frame " << i;
        for (int p : {0, 1, 2, int{kText}})
            EXPECT_FLOAT_EQ(parts[p].x, before[p].x) << "part " << p << " slide frame " << i;
    }
    while (!dmLoadingIsEnded()) {
        frame();
        ASSERT_LT(++frames, 400) << "the screen never ended";
    }
}

TEST_F(Loading, AKillMidShowEndsTheScreenAndGivesItsPartsBack) {
    dmLoadingStart();
    for (int i = 0; i < 40; ++i)
        drawnFrame();
    EXPECT_GT(kyAnim2DGetNodePool()->used, nodesBefore);
    dmLoadingKill();
    EXPECT_EQ(dmLoadingIsEnded(), 1);
    EXPECT_EQ(dmLoadingGetTask(), nullptr);
    frame();
    EXPECT_EQ(kyAnim2DGetNodePool()->used, nodesBefore);
}

}  // namespace
