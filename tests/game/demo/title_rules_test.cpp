// The title's rules that stand on their own: the backdrop's scroll and
// scenery wrap, the initial menu item by the previous scene, the volume fade.
#include <gtest/gtest.h>

#include "game/demo/dm_title.h"
#include "game/demo/dm_top.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"

TEST(TitleBackdrop, TheFarInstanceIsDrawnOnlyWhileTheScrollBringsItNear) {
    // Layer 0's instance at x 445 (outside the drawn range at scroll 0).
    FX32 x = 0;
    // FX32 values carry 12 fraction bits, so 4096 is one unit. The call returns 0 for an instance
    // that is not drawn, yet still stores its x.
    EXPECT_EQ(dmTopInstanceX(dmTopLayers[0].instances[2].x, 0, &x), 0);
    EXPECT_EQ(x, 445 * 4096);
    FX32 scroll = 0;
    int firstDrawn = -1, lastDrawn = -1;
    // Each step moves the scroll by -128, which is 1/32 of a unit, so 24576 frames cover the whole
    // period of 768 units.
    for (int f = 1; f <= 24576; ++f) {
        scroll = dmTopScrollStep(scroll);
        if (dmTopInstanceX(445 * 4096, scroll, &x)) {
            // Both ends of the drawn range count as drawn: x is exactly 288 on the first drawn
            // frame and exactly -288 on the last.
            EXPECT_LE(x, 288 * 4096);
            EXPECT_GE(x, -288 * 4096);
            if (firstDrawn < 0)
                firstDrawn = f;
            lastDrawn = f;
        }
    }
    // 445 - f/32 is within 288 from frame 5024 to frame 23456 (x = -288).
    EXPECT_EQ(firstDrawn, (445 - 288) * 32);
    EXPECT_EQ(lastDrawn, (445 + 288) * 32);
    // Back at 0 after a whole period, with the dividend's sign kept on the way.
    EXPECT_EQ(scroll, 0);
    EXPECT_EQ(dmTopScrollStep(0), -128);
    // Beyond -480 an instance comes back on the right.
    EXPECT_EQ(dmTopInstanceX(-400 * 4096, -100 * 4096, &x), 1);
    // -400 - 100 gives -500, and adding the period of 768 gives 268.
    EXPECT_EQ(x, 268 * 4096);
    EXPECT_EQ(dmTopInstanceX(470 * 4096, 20 * 4096, &x), 1);
    // The other direction: 470 + 20 gives 490, and 490 - 768 is -278.
    EXPECT_EQ(x, -278 * 4096);
}

TEST(TitleBackdrop, TheSceneryTableHoldsItsSeventeenInstances) {
    EXPECT_EQ(dmTopLayers[0].count + dmTopLayers[1].count + dmTopLayers[2].count, 17);
    EXPECT_EQ(dmTopLayers[1].instances[2].scaleX, 9715);  // 2.371826171875
    EXPECT_EQ(dmTopLayers[2].instances[1].x, -397 * 4096);
    EXPECT_EQ(dmTopLayers[0].instances[0].z, 79 * 4096);
}

TEST(TitleMenu, TheInitialItemFollowsThePreviousScene) {
    struct Case {
        int32_t scene;
        int32_t withProgress, withoutProgress;
    };
    const Case cases[] = {
        {GS_SCENE_RANKING, 3, 2},     {GS_SCENE_OPTIONS, 2, 1},    {GS_SCENE_STAGE_SELECT, 1, 1},
        {GS_SCENE_STAFF_ROLL, 1, 1},  {GS_SCENE_SAVE_EVENT, 1, 1}, {GS_SCENE_MAKER_LOGO, 0, 0},
        {GS_SCENE_TITLE_RESET, 0, 0},
    };
    for (const Case& c : cases) {
        // The second argument is the no-progress flag, so 0 pairs with the progress column.
        // Without the continue item, ranking moves from 3 to 2 and options from 2 to 1.
        EXPECT_EQ(dmTitleInitialItem(c.scene, 0), c.withProgress) << c.scene;
        EXPECT_EQ(dmTitleInitialItem(c.scene, 1), c.withoutProgress) << c.scene;
    }
}

TEST(TitleMenu, TheNoProgressTestReadsTheFirstActRecord) {
    gsSaveInitBlock(&gsGameStatus.save);
    EXPECT_EQ(dmTitleNoProgress(), 1);
    gsSaveSetActTime(&gsSaveGetActRecords()[0], 1800, 0);
    EXPECT_EQ(dmTitleNoProgress(), 0);
    gsSaveInitBlock(&gsGameStatus.save);
    // A score in the second act's record alone still counts as no progress.
    gsSaveSetActScore(&gsSaveGetActRecords()[1], 5000, 0);
    EXPECT_EQ(dmTitleNoProgress(), 1);
}

TEST(TitleMenu, TheVolumeFadeReachesTheOptionLevelsExactlyOnTheLastFrame) {
    gsSaveInitBlock(&gsGameStatus.save);
    // The next statement clears bits 1 to 8, then puts music level 3 at bit 1 and effects level 7
    // at bit 5.
    uint32_t* option = gsSaveGetOptionWord();
    *option = (*option & ~0x1FEu) | (3u << 1) | (7u << 5);
    gsGameStatus.bgmVolume = gsGameStatus.seVolume = 1.0f;
    DM_TITLE_WORK w{};
    dmTitleStartVolumeFade(&w);
    float lastBgm = 10.0f;
    for (int f = 1; f <= 32; ++f) {
        ASSERT_TRUE(w.titleFlags & DM_TITLE_VOLUME_FADE) << f;
        dmTitleVolumeFadeStep(&w);
        EXPECT_LE(w.bgm, lastBgm);
        lastBgm = w.bgm;
        // Halfway from 10, the music has gone 3.5 of its 7 down and the effects 1.5 of their 3.
        if (f == 16) {
            EXPECT_NEAR(w.bgm, 6.5f, 1e-4f);
            EXPECT_NEAR(w.se, 8.5f, 1e-4f);
        }
    }
    EXPECT_FALSE(w.titleFlags & DM_TITLE_VOLUME_FADE);
    EXPECT_EQ(w.bgm, 3.0f);
    EXPECT_EQ(w.se, 7.0f);
    // Levels run in tenths, so 3 becomes 0.3. The effects level is read from the sound system's
    // master, not from the game status.
    EXPECT_FLOAT_EQ(gsGameStatus.bgmVolume, 0.3f);
    EXPECT_FLOAT_EQ(gsSound.seMaster, 0.7f);
}
