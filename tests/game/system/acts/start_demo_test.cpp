// The title card: its sprites by zone, act and language, the hold at frame
// 40, the play timer 60 frames after the hold is released, the run straight
// through after a rebuild, and the end.
#include "game/flow/gm_start_demo.h"
#include "tests/game/system/acts/acts_doubles.h"

namespace {

// The fixture makes a player, since the card starts the player's play when it has run its course,
// and then builds a card for a given stage. The tests step it by frames and read the sprites'
// member, part, frame and speed from the doubles. The card fades in, runs its animation to frame
// 40, waits there while the hold is set, and later starts the play and ends itself.
class StartDemo : public ActsTest {
protected:
    void SetUp() override {
        ActsTest::SetUp();
        makePlayer();
    }
    GM_START_DEMO_WORK* create(int stage, bool hold) {
        gsGameStatus.stageId = static_cast<uint16_t>(stage);
        gmMainWork.flags |= GM_MAIN_TITLE_CARD;
        gmStartDemoCreate();
        // Set after creation but before any frame has run, so the hold is in place long before the
        // card reaches frame 40.
        if (hold)
            gmStartDemoSetHold(1);
        return gmStartDemoWork();
    }
    // A sprite that was not made gives -1, the same value the case table uses for none. The check
    // also keeps the lookup from adding an entry under a null key.
    int32_t member(GM_OBJ_WORK* sprite) {
        return sprite != nullptr ? acts.sprites[sprite].member : -1;
    }
    int32_t part(GM_OBJ_WORK* sprite) { return sprite != nullptr ? acts.sprites[sprite].part : -1; }
};

TEST_F(StartDemo, SpritesByZoneActAndLanguage) {
    struct Case {
        int stage;
        int language;
        int zonePart;
        int act1Part;  // -1 none
        int act2Part;
        int namePart;
    };
    const int anim[6] = {8, 12, 2, 6, 4, 10};
    // Up to stage 16 the zone part is stage / 4 + 2 and the name part is stage + 2, so stage 13
    // gives 5 and 15. Stage 20 shares stage 16's parts. The first act sprite is 7, 8 or 9 by
    // position within the zone; the fourth position, as in stage 3, has none and uses part 1 for
    // the second sprite.
    const Case cases[] = {
        {0, 1, 2, 7, 0, 2},   {2, 0, 2, 9, 0, 4},     {3, 2, 2, -1, 1, 5},    {6, 3, 3, 9, 0, 8},
        {13, 4, 5, 8, 0, 15}, {16, 5, 6, -1, -1, 18}, {20, 1, 6, -1, -1, 18},
    };
    for (const Case& c : cases) {
        acts.language = c.language;
        GM_START_DEMO_WORK* w = create(c.stage, true);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(member(w->bands[i]), 0);
        EXPECT_EQ(part(w->bands[3]), 12);
        EXPECT_TRUE(w->bands[1]->dispFlags & GM_DISP_MIRROR_X);
        EXPECT_FALSE(w->bands[3]->dispFlags & GM_DISP_MIRROR_X);
        EXPECT_EQ(part(w->zone), c.zonePart) << "stage " << c.stage;
        EXPECT_EQ(part(w->act[0]), c.act1Part);
        EXPECT_EQ(part(w->act[1]), c.act2Part);
        EXPECT_EQ(member(w->act[1]), c.act2Part < 0 ? -1 : anim[c.language]);
        EXPECT_EQ(part(w->stageName), c.namePart);
        EXPECT_EQ(member(w->stageName), anim[c.language]);
        gmStartDemoKill();
    }
    EXPECT_EQ(gmStartDemoActPosition(20), 3);
    EXPECT_EQ(gmStartDemoActPosition(21), 0);
}

TEST_F(StartDemo, HoldsAtFrame40UntilReleasedThenStartsThePlay) {
    GM_START_DEMO_WORK* w = create(1, true);
    EXPECT_TRUE(called("fade 0 1 255,255,255,255 255,255,255,0 30"));
    // The opening fade lasts 30 frames, and the card's animation restarts from frame 0 when it is
    // done.
    frames(29);
    EXPECT_EQ(acts.sprites[w->zone].speed, 1.0f);
    frame();  // the fade is done
    EXPECT_TRUE(called("urFadeEnd"));
    EXPECT_EQ(acts.sprites[w->zone].frame, 0.0f);
    EXPECT_EQ(runUntil([&] { return acts.sprites[w->zone].speed == 0.0f; }), 40);
    EXPECT_EQ(acts.sprites[w->stageName].frame, 40.0f);

    // Far longer than the card would otherwise live, to show that only the release moves it on.
    frames(500);  // loading takes long: the card stays on frame 40
    EXPECT_EQ(acts.sprites[w->zone].speed, 0.0f);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TIMER_ON);

    gmStartDemoSetHold(0);
    // Counted from the release, not from frame 40, so a long load does not shorten the 60 frames.
    EXPECT_EQ(runUntil([] { return gmMainWork.flags & GM_MAIN_TIMER_ON; }), 60);
    EXPECT_EQ(acts.sprites[w->zone].speed, 1.0f);
    EXPECT_EQ(ply->stateId, 0);
    EXPECT_TRUE(called("enter 0"));
    EXPECT_TRUE(called("gmPlyLand"));

    EXPECT_EQ(runUntil([] { return gmStartDemoWork() == nullptr; }), 72);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TITLE_CARD);
    // Killing the card is not enough: its sprites are objects of their own, and each must be
    // marked to end.
    for (const auto& [obj, sprite] : acts.sprites)
        EXPECT_TRUE(obj->objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD)) << "every sprite was asked to end";
}

TEST_F(StartDemo, ARebuildRunsStraightThroughAndAMessageTakesThePlayerStart) {
    acts.msgDue = 1;
    create(5, false);
    // The fade, the run to frame 40 and the 60 frames before play follow each other without a
    // stop, 130 in all.
    EXPECT_EQ(runUntil([] { return called("gmMsgMgrCreate"); }), 30 + 40 + 60);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TIMER_ON) << "the message window starts it";
    EXPECT_FALSE(called("enter 0"));
}

TEST_F(StartDemo, TheEndFlagEndsTheCardOnItsNextFrame) {
    GM_START_DEMO_WORK* w = create(1, true);
    // Set during the fade and with the hold on, to show that the end flag goes before both.
    w->flags |= GM_START_DEMO_END;
    frame();
    EXPECT_EQ(gmStartDemoWork(), nullptr);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TITLE_CARD);
}

TEST_F(StartDemo, Band2ScrollWraps) {
    GM_START_DEMO_WORK* w = create(1, true);
    // The band moves by -1 a frame and wraps to 0 where -160 would be. It goes on scrolling after
    // frame 70, when the held card's other sprites have stopped.
    frames(159);
    EXPECT_EQ(w->scroll, -159);
    frame();
    EXPECT_EQ(w->scroll, 0);
}

}  // namespace
