// An effect object made by id from the sample's common effect archive, drawn
// through the object manager on the GL device under Xvfb: its particles show
// at the object, and a colour override tints them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "game/include/gm_obj_effect.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_particle.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_stage.h"

namespace {

// Draws one effect object on the GL device and judges it by the pixels read back. SetUp places the
// effect archive in its resource slot and steps the common set's build to completion, so a test
// only has to create its effect. brightestNearTheMiddle then runs the frames, returns the
// brightest pixel of the central window and leaves a far pixel in corner for the test to compare.
class EffectPixels : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure())
            return;
        kyEffectInit();
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        objResTableCreate(GM_RES_SLOT_COUNT);
        archive = std::make_unique<ExactBlock>(dkStageFile("G_COM/EFF/EFF_CMN.KYB"));
        ASSERT_EQ(kyArcRelocateInBlock(archive->data(), archive->size()), 1);
        GM_RES_SLOT* slot = objResSlotAt(GM_EFF_SLOT_COMMON_ARCHIVE);
        slot->data = archive->data();
        slot->size = uint32_t(archive->size());
        slot->refs = GM_RES_ARCHIVE_OWNED | 1;
        // The common set, built as a stage build does.
        gmEffRequestCommonSetBuild();
        // The step runs before each frame, so a finished build draws no further frame; after 20
        // frames the wait gives up and the ASSERT below reports it.
        for (int i = 0; i < 20 && !gmEffStepCommonSetBuild(); ++i)
            frame(false);
        ASSERT_EQ(gmEffStepCommonSetBuild(), 1);
    }
    void TearDown() override {
        gmEffReleaseSetsNow();
        ObjGlTest::TearDown();
        kyEffectReset();
    }
    // The brightest pixel near the middle, after a few frames of the effect.
    uint32_t brightestNearTheMiddle() {
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 4; ++i)
            pixels = frame(true);
        EXPECT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        uint32_t best = 0;
        // Starting below zero lets even a black pixel, whose sum is 0, become the first best; on
        // ties the earliest pixel scanned stays.
        int bestSum = -1;
        for (int y = kHeight / 2 - 20; y <= kHeight / 2 + 20; ++y)
            for (int x = kWidth / 2 - 20; x <= kWidth / 2 + 20; ++x) {
                const uint32_t p = pixels[size_t(y) * kWidth + x];
                const int sum = int(p & 0xFF) + int(p >> 8 & 0xFF) + int(p >> 16 & 0xFF);
                if (sum > bestSum) {
                    bestSum = sum;
                    best = p;
                }
            }
        corner = pixels[5];
        return best;
    }

    // The slot points straight into this block, which as a member outlives TearDown and the
    // release of the sets there.
    std::unique_ptr<ExactBlock> archive;
    uint32_t corner = 0;
};

// The shift happens before the mask: channel(0xFF4000, 8) gives 0x40, or 64.
int channel(uint32_t p, int shift) { return int(p >> shift & 0xFF); }

TEST_F(EffectPixels, ADefeatEffectShowsAtItsObject) {
    GM_OBJ_WORK* obj = gmEffCreate(41, nullptr);
    ASSERT_NE(obj, nullptr);
    ASSERT_NE(obj->effect->inst, nullptr);
    const uint32_t p = brightestNearTheMiddle();
    // The sample's particles are white.
    EXPECT_GT(channel(p, 16), 160) << std::hex << p;
    EXPECT_GT(channel(p, 8), 160) << std::hex << p;
    EXPECT_GT(channel(p, 0), 160) << std::hex << p;
    EXPECT_EQ(corner & 0xFFFFFF, 0u) << "nothing far from it";
}

TEST_F(EffectPixels, AColourOverrideTintsTheParticles) {
    GM_OBJ_WORK* obj = gmEffCreate(41, nullptr);
    ASSERT_NE(obj, nullptr);
    gmEffSetColor(obj, 1.0f, 0.25f, 0.0f);
    const uint32_t p = brightestNearTheMiddle();
    EXPECT_GT(channel(p, 16), 160) << std::hex << p;
    // White scaled by 0.25 is about 64 of 255, which leaves some margin under 90.
    EXPECT_LT(channel(p, 8), 90) << std::hex << p;
    EXPECT_LT(channel(p, 0), 20) << std::hex << p;
}

}  // namespace
