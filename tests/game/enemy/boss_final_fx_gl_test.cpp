// The final boss's beam and alarm on the GL device under Xvfb, over
// datakit's archive: the beam strip adds its texture's two bands onto the
// background (source alpha, destination alpha, add) and its scroll moves
// them along the strip; the alarm's red at its peak lies over the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_parts.h"
#include "tests/game/enemy/boss_gl_fixture.h"
#include "tools/datakit/dk_boss_final.h"
#include "tools/datakit/dk_boss_final_fx.h"

namespace {

constexpr uint32_t kBeamLayer = 9;  // the layer the beam draws on, in the stage's frame plan

class BossFinalFxPixels : public BossGlFixture<> {
protected:
    void SetUp() override {
        BossGlFixture::SetUp();
        if (HasFatalFailure())
            return;
        gsGameStatus.stageId = 20;
        loadBossArchive(dkWriteBossFinalArchive());
        buildFileSets(gmBossFinalEffBuild, gmEffReleaseBossFileSets);
        ASSERT_EQ(1, gmEffStepBossFileSetBuild());
        testing::internal::CaptureStderr();
    }
    void TearDown() override {
        testing::internal::GetCapturedStderr();
        objSetLayerPlan(0, 0, 1);
        objSetLayerPlan(1, -1, 0);
        BossGlFixture::TearDown();
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[size_t(y) * kWidth + size_t(x)] & 0xFFFFFFu;
    }
    // Each channel within `tolerance`.
    static bool near(uint32_t a, uint32_t b, int tolerance = 6) {
        for (int shift : {16, 8, 0})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
                return false;
        return true;
    }
    static double shareOf(const std::vector<uint32_t>& pixels, uint32_t colour) {
        size_t n = 0;
        for (uint32_t p : pixels)
            n += near(p & 0xFFFFFFu, colour, 2) ? 1 : 0;
        return pixels.empty() ? 0.0 : double(n) / double(pixels.size());
    }
    static std::string hex(uint32_t c) {
        char s[16];
        std::snprintf(s, sizeof s, "%06X", c);
        return s;
    }

    // The spawner's record outlives it: its release in the tear-down writes
    // the record back.
    GM_MAP_EVENT_REC spawnerRecord{0x10, 0x20, GM_BOSS_FINAL_TYPE_SPAWNER, 0, {0, 0, 0, 0}, 0};
};

// Per channel: the band's colour (source alpha 1) plus the background at
// its own alpha.
uint32_t added(uint32_t band, uint32_t background, uint32_t alpha) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const uint32_t c = (band >> shift & 0xFF) + (background >> shift & 0xFF) * alpha / 255;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

TEST_F(BossFinalFxPixels, TheBeamStripAddsItsScrollingBandsOverTheBackground) {
    // Half the background's alpha: what the destination factor takes.
    static constexpr uint8_t kBackground[4] = {40, 40, 40, 128};
    clearColour = kBackground;
    const uint32_t background = 0x282828;
    // A still turret far to the left whose muzzle stands at (1000, 100) px
    // and whose target is 160 px to the right of it on the same height, so
    // the strip runs level from x 1000 to 1160 px.
    auto* t = reinterpret_cast<GM_BOSS_FINAL_TURRET_WORK*>(
        objCreate(2, 0x1000, 0, sizeof(GM_BOSS_FINAL_TURRET_WORK)));
    ASSERT_NE(nullptr, t);
    GM_OBJ_WORK* turret = &t->com.obj;
    turret->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    turret->dispFlags |= GM_DISP_HIDDEN;
    turret->moveFlags |= GM_MOVE_NO_TERRAIN;
    turret->drawProc = nullptr;
    turret->pos = GM_OBJ_VEC{600 * kPx, 100 * kPx, 0};
    t->muzzleB = GM_BOSS_FINAL_POS{1000 * kPx, 100 * kPx, 0};
    t->beamTarget = GM_BOSS_FINAL_POS{560 * kPx, 100 * kPx, 0};
    gmBossFinalBeamStart(turret);
    // The strip at z 96, centred, 1.5 screen pixels a unit: x 40-280, row 90.
    lookAt(1080.0f, -100.0f, 96.0f, 145.0f);
    objSetLayerPlan(1, kBeamLayer, 1);
    const int quarter = 100, threeQuarters = 220, row = 90;

    std::vector<uint32_t> at60, at90, charging;
    for (int f = 1; f <= 90; ++f) {
        // Only the strip is looked at: the beam's end, impact and emitter
        // effects are hidden.
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
            if (o->effect != nullptr)
                o->dispFlags |= GM_DISP_HIDDEN;
        objPushViewProjection(0, &camera_, kBeamLayer);
        std::vector<uint32_t> pixels = frame(f == 30 || f == 60 || f == 90);
        if (f == 30)
            charging = pixels;
        else if (f == 60)
            at60 = pixels;
        else if (f == 90)
            at90 = pixels;
    }
    ASSERT_EQ(size_t(kWidth) * kHeight, at60.size());
    ASSERT_EQ(size_t(kWidth) * kHeight, at90.size());
    const uint32_t bandA = added(DK_BOSS_FINAL_BEAM_COLOURS[0], background, 128);
    const uint32_t bandB = added(DK_BOSS_FINAL_BEAM_COLOURS[1], background, 128);
    // While it charges nothing is drawn.
    EXPECT_GT(shareOf(charging, background), 0.99);
    // After 60 frames the scroll has gone round once: the first band on the
    // strip's first half, the second on its second.
    EXPECT_TRUE(near(bandA, at(at60, quarter, row))) << hex(at(at60, quarter, row));
    EXPECT_TRUE(near(bandB, at(at60, threeQuarters, row))) << hex(at(at60, threeQuarters, row));
    // Half a turn later the bands have traded places.
    EXPECT_TRUE(near(bandB, at(at90, quarter, row))) << hex(at(at90, quarter, row));
    EXPECT_TRUE(near(bandA, at(at90, threeQuarters, row))) << hex(at(at90, threeQuarters, row));
    // Off the strip the background stays: above and below it, past its ends.
    for (const std::vector<uint32_t>* p : {&at60, &at90})
        for (auto [x, y] : {std::pair{quarter, row - 20}, std::pair{threeQuarters, row + 20},
                            std::pair{20, row}, std::pair{300, row}})
            EXPECT_TRUE(near(background, at(*p, x, y)))
                << x << ", " << y << ": " << hex(at(*p, x, y));
}

TEST_F(BossFinalFxPixels, TheAlarmsRedAtItsPeakLiesOverTheScreen) {
    static constexpr uint8_t kArena[4] = {40, 80, 160, 255};
    clearColour = kArena;
    GM_OBJ_WORK* s = gmBossFinalSpawnerCreate(&spawnerRecord, 0, 0, 0);
    ASSERT_NE(nullptr, s);
    auto* spawner = reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(s);
    spawner->alarmLevel = 0;
    // The stage's frame plan runs the scene's layer (0): the overlay draws
    // itself on a layer of its own (run by its own callback), so it is laid
    // over the screen once, not a second time by the plan.
    objSetLayerPlan(0, 0, 1);
    gmBossFinalAlarmStart(spawner);
    ASSERT_TRUE(spawner->spawnFlag & GM_BOSS_FINAL_SPAWN_ALARM);
    const uint32_t arena = 0x2850A0;
    // At level 0 the red fades in over 40 frames and holds 90: (204, 0, 0)
    // at alpha 63 over the arena from frame 40 to 130.
    const uint32_t peak = 0x503C78;  // 204 x 63/255 + (1 - 63/255) x the arena
    std::vector<uint32_t> first, peakFrame, later;
    for (int f = 1; f <= 300; ++f) {
        std::vector<uint32_t> pixels = frame(f == 1 || f == 100 || f == 280);
        if (f == 1)
            first = pixels;
        else if (f == 100)
            peakFrame = pixels;
        else if (f == 280)
            later = pixels;
    }
    EXPECT_GT(shareOf(first, arena), 0.99) << "barely red at its start: " << hex(first[0]);
    EXPECT_GT(shareOf(peakFrame, peak), 0.99) << hex(peakFrame[size_t(kHeight / 2) * kWidth]);
    // Faded out again (40 frames) and held clear until frame 350.
    EXPECT_GT(shareOf(later, arena), 0.99) << hex(later[size_t(kHeight / 2) * kWidth]);
}

}  // namespace
