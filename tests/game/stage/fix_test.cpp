// The HUD over a generated cockpit archive: the elements by mode, the ring
// digits and their blink, lives and time as shown, the time warning with its
// cue in play, time attack and the special stage, the pulse, the card rows'
// adds, merges and removals, and the outside operations without a HUD.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/include/gm_obj_sprite.h"
#include "game/include/gm_ply_work.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_stage_load.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_kya.h"
#include "tests/game/stage/stage_harness.h"
#include "tools/datakit/dk_cockpit.h"

namespace {

// Filled by listen and emptied in SetUp. It lives outside the fixture because gmFixPlayCue is a
// plain function pointer and cannot carry a fixture instance.
std::vector<std::string> cues;
void listen(GS_SE_PLAYER*, const char* cue) { cues.emplace_back(cue); }

// A missing object or sprite reads as -1, below every glyph frame the tests expect, so the
// comparison fails instead of dereferencing null.
float frameOf(const GM_OBJ_WORK* obj) {
    return obj != nullptr && obj->sprite != nullptr ? obj->sprite->time : -1.0f;
}
bool hidden(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_HIDDEN) != 0; }

class Fix : public StageHarness {
protected:
    static void SetUpTestSuite() {
        StageHarness::SetUpTestSuite();
        kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    }
    void SetUp() override {
        StageHarness::SetUp();
        kyAnim2DInit();
        cues.clear();
        // The cue hook is global, so the previous one is kept here and put back in TearDown.
        saved_ = gmFixPlayCue;
        gmFixPlayCue = listen;
        const DkBytes archive = dkWriteCockpitArchive();
        // The written archive is a local of SetUp, so its bytes are copied to a heap block that is
        // still there while the tests run.
        cockpit_ = kyHeapAlloc(archive.size(), KY_HEAP_MODE_HIGH);
        std::memcpy(cockpit_, archive.data(), archive.size());
        gmStageFiles.cockpit = cockpit_;
        gmStageFiles.cockpitSize = static_cast<uint32_t>(archive.size());
        player_ = GM_PLY_WORK{};
        gmMainWork.player = &player_.obj;
        gmMainWork.lives = 3;
        gmMainWork.playTime = 0;
    }
    void TearDown() override {
        // The HUD goes first, while its objects and the animation system still exist. Killed
        // objects need further frames before gmObjManagerHeader turns null, so frames run until
        // then, at most eight so that a leftover object cannot hang the run. Only then are the
        // animation system and the harness shut down.
        gmFixRelease();
        gmMainWork.player = nullptr;
        gmFixPlayCue = saved_;
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame();
        kyAnim2DTerm();
        StageHarness::TearDown();
        gmStageFiles.cockpit = nullptr;
        gmStageFiles.cockpitSize = 0;
    }
    // Looked up on every call, since some tests release the HUD and create another in the same
    // body.
    GM_FIX_WORK& hud() {
        GM_FIX_WORK* w = gmFixGetWork();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    GM_PLY_WORK player_{};
    void* cockpit_ = nullptr;
    void (*saved_)(GS_SE_PLAYER*, const char*) = nullptr;
};

TEST_F(Fix, EachModeMakesItsElements) {
    // Slots are listed in index order. Play mode 1 lacks slots 1 and 3, and stage 21 keeps only
    // slot 2, the one present in all three cases.
    struct Case {
        int32_t playMode;
        uint16_t stage;
        bool slots[GM_FIX_SLOTS];
    };
    for (const Case& c :
         {Case{0, 0, {true, true, true, true, true}}, Case{1, 0, {true, false, true, false, true}},
          Case{0, 21, {false, false, true, false, false}}}) {
        gsGameStatus.playMode = c.playMode;
        gsGameStatus.stageId = c.stage;
        gmFixMgrCreate();
        for (int s = 0; s < GM_FIX_SLOTS; ++s)
            EXPECT_EQ(hud().elements[s] != nullptr, c.slots[s]) << c.playMode << " " << c.stage;
        EXPECT_EQ((hud().flags & GM_FIX_SPECIAL) != 0, c.stage == 21);
        EXPECT_EQ(gmMainWork.hudTask != nullptr, true);
        // Every sprite has its part of the cockpit's animation.
        EXPECT_NE(hud().time.sprites[7], nullptr);
        EXPECT_NE(hud().time.sprites[7]->sprite, nullptr);
        // Releasing inside the loop lets the next case build from nothing, and shows that the work
        // pointer and the task pointer are both cleared.
        gmFixRelease();
        EXPECT_EQ(gmFixGetWork(), nullptr);
        EXPECT_EQ(gmMainWork.hudTask, nullptr);
    }
}

// Glyph 10 is the empty digit, used in all three places while there are no rings. Forty frames
// cover two blink periods of ten shown and ten hidden, and the label stays visible throughout.
TEST_F(Fix, NoRingsShowsTheEmptyGlyphBlinkingAndOneRingShowsIt) {
    gmFixMgrCreate();
    std::string pattern;
    for (int i = 0; i < 40; ++i) {
        frame();
        const GM_FIX_RINGS& r = hud().rings;
        for (GM_OBJ_WORK* d : r.digitSprites)
            EXPECT_EQ(frameOf(d), 10.0f);
        pattern += hidden(r.digitSprites[0]) ? '.' : '#';
        EXPECT_EQ(hidden(r.digitSprites[0]), hidden(r.digitSprites[2]));
        EXPECT_FALSE(hidden(r.label));
    }
    EXPECT_EQ(pattern, "##########..........##########..........");
    player_.rings = 1;
    frame();
    const GM_FIX_RINGS& r = hud().rings;
    EXPECT_EQ(frameOf(r.digitSprites[0]), 0.0f);
    EXPECT_EQ(frameOf(r.digitSprites[1]), 0.0f);
    EXPECT_EQ(frameOf(r.digitSprites[2]), 1.0f);
    for (GM_OBJ_WORK* d : r.digitSprites)
        EXPECT_FALSE(hidden(d));
}

TEST_F(Fix, ScoreLivesAndTimeShowTheirCappedValues) {
    gmFixMgrCreate();
    struct Case {
        int32_t lives;
        float shown[3];
    };
    // The display is lives minus one, held between 0 and 999: 4 shows 003, both 1 and 0 show 000,
    // and 1000 and 5000 both show 999.
    for (const Case c : {Case{1, {0, 0, 0}}, Case{0, {0, 0, 0}}, Case{4, {0, 0, 3}},
                         Case{1000, {9, 9, 9}}, Case{5000, {9, 9, 9}}}) {
        gmMainWork.lives = c.lives;
        frame();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(frameOf(hud().lives.digitSprites[i]), c.shown[i]) << c.lives;
    }
    player_.score = 123456789;
    player_.plyFlags |= GM_PLY_FLAG_SUPER;
    // 35999 frames at 60 a second is 9 minutes, 59 seconds and 59 frames, shown as 9:59:99. 40000
    // is past that and must show the same digits.
    for (int32_t time : {35999, 40000}) {
        gmMainWork.playTime = time;
        frame();
        const GM_FIX_TIME& t = hud().time;
        const float shown[8] = {frameOf(t.sprites[1]), frameOf(t.sprites[3]), frameOf(t.sprites[4]),
                                frameOf(t.sprites[6]), frameOf(t.sprites[7])};
        EXPECT_EQ(shown[0], 9.0f);
        EXPECT_EQ(shown[1], 5.0f);
        EXPECT_EQ(shown[2], 9.0f);
        EXPECT_EQ(shown[3], 9.0f);
        EXPECT_EQ(shown[4], 9.0f);
    }
    // Digits run from the most significant, so for 123456789 digit i shows i + 1.
    for (int i = 0; i < GM_FIX_SCORE_DIGITS; ++i)
        EXPECT_EQ(frameOf(hud().score.digitSprites[i]), static_cast<float>(i + 1));
    EXPECT_EQ(frameOf(hud().lives.icon), 1.0f);
}

// 9:40 is 580 seconds, or 34800 frames. The frame before it must stay white and silent. From there
// the 59 following frames add no cue, and 34860, the next full second, brings the second one.
TEST_F(Fix, NineFortyTurnsTheTimeRedAndCountsDownEachSecond) {
    gmFixMgrCreate();
    gmMainWork.playTime = 34799;
    frame();
    EXPECT_TRUE(cues.empty());
    EXPECT_EQ(hud().time.sprites[1]->sprite->word0, static_cast<int32_t>(0xFFFFFFFF));
    gmMainWork.playTime = 34800;
    frame();
    EXPECT_EQ(cues, std::vector<std::string>{"Countdown"});
    for (int i = 1; i < GM_FIX_TIME_SPRITES; ++i)
        EXPECT_EQ(hud().time.sprites[i]->sprite->word0, static_cast<int32_t>(0xFF0000FF)) << i;
    // Sprite 0 keeps its white tint; only the sprites after it turn red.
    EXPECT_EQ(hud().time.sprites[0]->sprite->word0, static_cast<int32_t>(0xFFFFFFFF));
    for (int f = 1; f < 60; ++f) {
        gmMainWork.playTime = 34800 + f;
        frame();
    }
    EXPECT_EQ(cues.size(), 1u);
    gmMainWork.playTime = 34860;
    frame();
    EXPECT_EQ(cues.size(), 2u);
}

TEST_F(Fix, TimeAttackWarnsWithTheAlternateGlyphs) {
    gsGameStatus.playMode = 1;
    gmFixMgrCreate();
    gmMainWork.playTime = 34800 + 3 * 60 + 30;  // 9:43:50
    frame();
    const GM_FIX_TIME& t = hud().time;
    // The alternate digits start ten frames after the normal ones, so the 3 of 43 seconds is frame
    // 13. The tint stays white here, because the glyphs carry the warning.
    EXPECT_EQ(frameOf(t.sprites[4]), 3.0f + 10.0f);
    EXPECT_EQ(frameOf(t.sprites[2]), 1.0f);
    EXPECT_EQ(t.sprites[4]->sprite->word0, static_cast<int32_t>(0xFFFFFFFF));
    // The cue plays on the first warning frame even though this time lies half way through a
    // second.
    EXPECT_EQ(cues.size(), 1u);
}

TEST_F(Fix, TheSpecialStageWarnsBelowTwentySeconds) {
    gsGameStatus.stageId = 22;
    struct Case {
        int32_t frames;
        bool warns;
    };
    // Exactly 20 seconds does not warn, one frame less does. 65 seconds is 1:05, whose seconds
    // part alone is below twenty, so the minutes must count too.
    for (const Case c : {Case{20 * 60, false}, Case{19 * 60 + 59, true}, Case{65 * 60, false}}) {
        // A new HUD for each case keeps the blink flag and cue state of the previous one out of
        // the result.
        gmFixMgrCreate();
        cues.clear();
        gmMainWork.playTime = c.frames;
        frame();
        EXPECT_EQ((hud().time.head.flags & GM_FIX_EL_BLINK) != 0, c.warns) << c.frames;
        EXPECT_EQ(cues.size(), c.warns ? 1u : 0u) << c.frames;
        gmFixRelease();
    }
}

TEST_F(Fix, APulseRequestedDuringAPulseStartsItAgain) {
    gmFixMgrCreate();
    GM_FIX_TIME& t = hud().time;
    gmFixPulseTime();
    frame();
    EXPECT_TRUE(t.look & GM_FIX_TIME_PULSE);
    frames(6);  // grown (state 1) and fading
    EXPECT_EQ(t.pulseState, 1);
    EXPECT_LT(t.pulseGrowth, 1.0f);
    EXPECT_GT(t.sprites[1]->scale.x, 4096);
    // The request is taken up on the next frame, which resets state and growth to 0; growth starts
    // on the frame after, by 0.25.
    gmFixPulseTime();
    frame();
    EXPECT_EQ(t.pulseState, 0);
    EXPECT_EQ(t.pulseGrowth, 0.0f);
    frame();
    EXPECT_EQ(t.pulseGrowth, 0.25f);
    // 4096 is a scale of one, and a quarter of the growth adds an eighth of it.
    EXPECT_EQ(t.sprites[1]->scale.x, 4096 + 512);
    EXPECT_EQ(static_cast<uint32_t>(t.sprites[1]->sprite->word1), 0x7FFFFFFFu);
    // It runs out: scale and added colour back, the look flag clear.
    frames(100);
    EXPECT_FALSE(t.look & GM_FIX_TIME_PULSE);
    EXPECT_EQ(t.sprites[1]->scale.x, 4096);
    EXPECT_EQ(t.sprites[1]->sprite->word1, 0);
}

// Card rows: the objects of category 5 (effects) seen while they run.
class FixCards : public Fix {
protected:
    void SetUp() override {
        Fix::SetUp();
        gmFixMgrCreate();
    }
    GM_FIX_CARD_ROW& row(int r) { return hud().cards.rows[r]; }
    int inUse(int r) {
        int n = 0;
        for (GM_OBJ_WORK* c : row(r).cards)
            n += (c->work0 & GM_FIX_CARD_IN_USE) != 0;
        return n;
    }
    // Looks after every frame, so an effect that ends before the run does is still recorded; the
    // set counts one living for many frames once.
    void runCollectingEffects(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            for (GM_OBJ_WORK* o = objFindByCategory(nullptr, 5); o != nullptr;
                 o = objFindByCategory(o, 5))
                effects_.insert(o);
        }
    }
    // The pointers are only counted, not followed, as the objects may be gone by then.
    std::set<GM_OBJ_WORK*> effects_;
};

TEST_F(FixCards, AddsSlideInAndAFullRowKeepsThemPending) {
    for (int i = 0; i < 3; ++i)
        gmFixCardAdd(1);
    gmFixCardAdd(3);  // no such face
    frame();
    EXPECT_EQ(inUse(0), 3);
    EXPECT_EQ(hud().cards.shown, 3);
    GM_OBJ_WORK* first = row(0).cards[1];
    EXPECT_EQ(first->pos.x, -60 * kPixel + 20 * kPixel);  // placed, then one slide
    frames(40);
    // Places are 64 pixels apart counting down from 640, so the first card rests at 640 and the
    // third at 512. At 20 pixels a frame from -60, the first needs 35 frames.
    EXPECT_EQ(first->pos.x, 10 * 64 * kPixel);
    EXPECT_EQ(row(0).cards[3]->pos.x, 8 * 64 * kPixel);
    // Eleven in use: four adds find one free card.
    for (int i = 0; i < 8; ++i)
        gmFixCardAdd(1);
    frame();
    EXPECT_EQ(inUse(0), 11);
    for (int i = 0; i < 4; ++i)
        gmFixCardAdd(1);
    frame();
    EXPECT_EQ(inUse(0), 12);
    // A row holds twelve cards; the three adds left over wait in the row instead of being dropped
    // or moved to the other row.
    EXPECT_EQ(row(0).pendingAdds, 3);
    EXPECT_EQ(inUse(1), 0);
}

TEST_F(FixCards, ThreeCardsMergeIntoTheMiddleWithOneEffect) {
    for (int i = 0; i < 3; ++i)
        gmFixCardAdd(2);
    frames(40);
    GM_OBJ_WORK* oldest = row(1).cards[1];
    GM_OBJ_WORK* middle = row(1).cards[2];
    GM_OBJ_WORK* newest = row(1).cards[3];
    // Read after the slide has settled, as the outer two cards must later meet at this place.
    const FX32 middleX = middle->pos.x;
    gmFixCardMerge(2);
    runCollectingEffects(13);  // rising 64 px at 5 a frame
    // 64 pixels at 5 a frame takes 13 frames, and the last step is cut short so the card stops
    // exactly at 536.
    EXPECT_EQ(oldest->pos.y, 536 * kPixel);
    EXPECT_TRUE(middle->work0 & GM_FIX_CARD_VANISHING);
    EXPECT_EQ(middle->pos.x, middleX);
    runCollectingEffects(14);
    EXPECT_EQ(oldest->pos.x, middleX);
    EXPECT_EQ(newest->pos.x, middleX);
    EXPECT_EQ(effects_.size(), 1u);
    // Their animations play out; then they retire.
    runCollectingEffects(60);
    EXPECT_EQ(inUse(1), 0);
    EXPECT_EQ(hud().cards.shown, 0);
    EXPECT_EQ(effects_.size(), 1u);
    EXPECT_TRUE(hidden(middle));
}

TEST_F(FixCards, ARemovalRetiresTheOldestAndTheOthersMoveUp) {
    // Unlike adds, merges and removals that find no card do not wait, or they would hit cards
    // added later.
    gmFixCardMerge(1);  // nothing in use: dropped
    gmFixCardRemove(1);
    frame();
    EXPECT_EQ(row(0).pendingMerges, 0);
    EXPECT_EQ(row(0).pendingRemovals, 0);
    gmFixCardAdd(1);
    gmFixCardAdd(1);
    gmFixCardAdd(2);
    frames(40);
    gmFixCardRemove(1);
    frames(40);
    EXPECT_EQ(inUse(0), 1);
    EXPECT_EQ(hud().cards.shown, 2);
    // work1 is the card's place counted across both rows. With the oldest gone, the second card
    // moves from place 1 to 0 and the other row's card from 2 to 1, while their array slots stay
    // the same.
    EXPECT_EQ(row(0).cards[2]->work1, 0);
    EXPECT_EQ(row(1).cards[1]->work1, 1);
    EXPECT_EQ(row(0).cards[2]->pos.x, 10 * 64 * kPixel);
}

// Runs without the fixture, so no HUD, archive or player is set up by this test. The first check
// also relies on earlier tests having released theirs.
TEST(FixWithout, OutsideOperationsWithoutAHudDoNothing) {
    ASSERT_EQ(gmFixGetWork(), nullptr);
    gmFixHide();
    gmFixPulseTime();
    gmFixCardAdd(1);
    gmFixCardMerge(2);
    gmFixCardRemove(1);
    EXPECT_EQ(gmFixGetWork(), nullptr);
}

}  // namespace
