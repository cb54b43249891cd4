// datakit's final-boss effect members: the two particle models, an effect
// per row of the boss's effect table, and the three texture archives, the
// first with the beam's two-coloured strip.
#include <gtest/gtest.h>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_boss_final_fx.h"
#include "tools/datakit/dk_stage.h"

namespace {

// Texel i of a GBIX image of 32-bit texels stored at +64, as 0xRRGGBB.
uint32_t texel(const DkBytes& gbix, size_t i) {
    const size_t at = 64 + 4 * i;
    return uint32_t(gbix[at + 2]) << 16 | uint32_t(gbix[at + 1]) << 8 | gbix[at];
}

}  // namespace

TEST(BossFinalFxArchive, EffectMembersFollowTheBossFiles) {
    const DkBytes archive = dkStageFile("G_ZONEF/BOSS/BOSS05.KYB");
    ASSERT_EQ(50u, word(archive, 16));
    for (uint32_t m : {9u, 10u})
        EXPECT_EQ("QZOB", text(member(archive, m), 32, 4)) << m;
    for (int row = 0; row < DK_BOSS_FINAL_FX_ROWS; ++row)
        EXPECT_EQ("#KYE", text(member(archive, DK_BOSS_FINAL_FX_ROW_MEMBER + row), 0, 4)) << row;
    for (uint32_t m = 47; m <= 49; ++m) {
        const DkBytes textures = member(archive, m);
        ASSERT_EQ(2u, word(textures, 16)) << m;  // the list and its image
        EXPECT_EQ("#TXB", text(member(textures, 0), 0, 4)) << m;
        EXPECT_EQ("GBIX", text(member(textures, 1), 0, 4)) << m;
    }
}

// The strip is 8 x 4 texels stored as two 4 x 4 squares side by side: each
// half of its width one colour, so a shift along it shows.
TEST(BossFinalFxArchive, TheBeamStripHasTwoBandsAlongItsLength) {
    const DkBytes archive = dkStageFile("G_ZONEF/BOSS/BOSS05.KYB");
    const DkBytes image = member(member(archive, DK_BOSS_FINAL_FX_TEX_MEMBER), 1);
    ASSERT_EQ(8u, uint32_t(image[28]) | uint32_t(image[29]) << 8);
    ASSERT_EQ(4u, uint32_t(image[30]) | uint32_t(image[31]) << 8);
    ASSERT_GE(image.size(), 64u + 32 * 4);
    ASSERT_NE(DK_BOSS_FINAL_BEAM_COLOURS[0], DK_BOSS_FINAL_BEAM_COLOURS[1]);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(DK_BOSS_FINAL_BEAM_COLOURS[0], texel(image, i)) << i;
        EXPECT_EQ(DK_BOSS_FINAL_BEAM_COLOURS[1], texel(image, 16 + i)) << i;
    }
}

// The shock wave's box (8 frames) and the last crash's (moved at 26, off
// at 41) run their course before their effects end.
TEST(BossFinalFxArchive, TheBoxEffectsOutliveTheirBoxes) {
    EXPECT_GT(dkBossFinalEffectLife(28), 8.0f);
    EXPECT_GT(dkBossFinalEffectLife(29), 41.0f);
}
