// Game over and time over: the sprites by language, the waits, the skip of
// the game-over wait and the fade that ends the screen.
#include "game/flow/gm_over.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/system/acts/acts_doubles.h"

namespace {

using Over = ActsTest;

// The member that holds the signs in every language. Its textures are at 17, one above, just as
// each language's texture member is one above its animation member. The tests create the screen,
// step it by frames and look up its sprites by member and index.
constexpr int kCommon = 16;

// Sets the flag the screen waits for before it fades, so a test picks the frame on which the
// sign's animation ends.
void endAnimation(GM_OBJ_WORK* sprite) { sprite->dispFlags |= GM_DISP_MOTION_END; }

TEST_F(Over, SpritesComeFromTheLanguageMembers) {
    // Indexed by language; 28, at index 1, is the member the later tests look for.
    const int anim[6] = {24, 28, 18, 22, 20, 26};
    const int tex[6] = {25, 29, 19, 23, 21, 27};
    for (int lang = 0; lang < 6; ++lang) {
        acts.language = lang;
        // Cleared so that the exact comparison below sees only this language's loads.
        acts.calls.clear();
        gmOverLoadTextures();
        EXPECT_EQ(acts.calls, (std::vector<std::string>{"textures 17",
                                                        "textures " + std::to_string(tex[lang])}));
        gmOverMgrCreate(GM_OVER_GAME_OVER);
        GM_OVER_WORK* w = gmOverMgrWork();
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(w->language[i], nullptr);
            EXPECT_EQ(acts.sprites[w->language[i]].member, anim[lang]);
        }
        EXPECT_EQ(acts.sprites[w->common[0]].member, kCommon);
        gmOverMgrKill();
    }
}

TEST_F(Over, GameOverShowsItsTextWaits480AndFadesOut) {
    gmOverMgrCreate(GM_OVER_GAME_OVER);
    GM_OVER_WORK* w = gmOverMgrWork();
    // Indices 2 and 3 are the game-over text; 0 and 1 belong to time over and must stay hidden
    // here.
    GM_OBJ_WORK* text[2] = {findSprite(28, 2), findSprite(28, 3)};
    GM_OBJ_WORK* sign = findSprite(kCommon, 1);
    ASSERT_NE(text[0], nullptr);
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->pos.z, -16 * 4096);
    for (const auto& [obj, sprite] : acts.sprites)
        EXPECT_EQ(obj->dispFlags & 0x1020, 0x1020u) << "made hidden and held";

    // The text appears on the 30th frame, and that same frame loads the timer with 480 for the
    // wait before the sign.
    frames(29);
    EXPECT_FALSE(shown(text[0]));
    frame();
    EXPECT_TRUE(shown(text[0]));
    EXPECT_TRUE(shown(text[1]));
    EXPECT_EQ(w->timer, 480);
    EXPECT_FALSE(shown(findSprite(28, 0))) << "time over's text";

    frames(479);
    EXPECT_FALSE(shown(sign));
    frame();
    EXPECT_TRUE(shown(sign));
    frames(5);
    EXPECT_EQ(acts.fadeStarts, 0) << "waits for the sign's animation";
    endAnimation(sign);
    frame();
    // The last number is the fade's length in frames. At 1, the done flag follows on the next
    // frame, and the step is cleared with it.
    EXPECT_TRUE(called("fade 0 0 0,0,0,0 0,0,0,255 1"));
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_OVER_DONE);
    frame();
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_OVER_DONE);
    EXPECT_EQ(w->step, nullptr);
}

TEST_F(Over, AHeldFaceButtonSkipsTheGameOverWait) {
    gmOverMgrCreate(GM_OVER_GAME_OVER);
    // Gets past the delay before the text, so that the held button acts on the 480-frame wait and
    // ends it in one frame.
    frames(30);
    kyPad[0].held = 0x4000;
    frame();
    EXPECT_TRUE(shown(findSprite(kCommon, 1)));
}

TEST_F(Over, TimeOverCannotBeSkippedAndEndsWithItsAnimation) {
    gmOverMgrCreate(GM_OVER_TIME_OVER);
    kyPad[0].held = 0xF000;
    frames(30);
    GM_OBJ_WORK* sign = findSprite(kCommon, 0);
    EXPECT_TRUE(shown(findSprite(28, 0)));
    EXPECT_TRUE(shown(findSprite(28, 1)));
    EXPECT_TRUE(shown(sign));
    EXPECT_FALSE(shown(findSprite(28, 2)));
    // Time over has no timed wait to skip: with the buttons held all along, only the end of the
    // sign's animation starts the fade.
    frames(600);
    EXPECT_EQ(acts.fadeStarts, 0);
    endAnimation(sign);
    frames(2);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_OVER_DONE);
}

TEST_F(Over, OtherKindsHaveNoStepAndAMissingSignCountsAsEnded) {
    gmOverMgrCreate(7);
    frames(600);
    EXPECT_EQ(acts.fadeStarts, 0);
    EXPECT_FALSE(shown(findSprite(28, 2)));
    gmOverMgrKill();

    gmOverMgrCreate(GM_OVER_TIME_OVER);
    GM_OVER_WORK* w = gmOverMgrWork();
    w->common[1] = nullptr;  // as when its member is missing
    // 30 frames until the sprites are shown, and one more in which the missing sign counts as
    // ended and the fade starts.
    frames(31);
    EXPECT_EQ(acts.fadeStarts, 1);
}

TEST_F(Over, PausedAboveLevel0TheScreenStops) {
    gmOverMgrCreate(GM_OVER_GAME_OVER);
    gsTaskPauseCurrent = 2;
    gsTaskPauseRequested = 2;
    frames(100);
    // Still the first delay of 30: not one of the 100 frames was counted.
    EXPECT_EQ(gmOverMgrWork()->timer, 30);
    // These are globals that outlive the test, so they are put back for the next one.
    gsTaskPauseCurrent = gsTaskPauseRequested = -1;
}

}  // namespace
