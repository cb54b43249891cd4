// The act result: time bonuses by stage, ring and total caps, the records it
// writes, the tally's frame counts and skip, the next-stage prompt, the
// special stage's gem and extra life, and the time-attack menu.
#include "game/flow/gm_clear_demo.h"
#include "game/system/core/gs_save.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/system/acts/acts_doubles.h"

namespace {

constexpr int kCommon = 30;
// Evaluates to 34, the member findSprite is given for the language-dependent sprites. It matches
// the default ActsDoubles::language of 1; under another language the lookups here would need
// another member.
constexpr int kLanguage = 32 + 2 * 1;  // language index 1

// The tests set up the game status, start the result and step it with frame(), then read the work
// record, the save block and the recorded calls. They end sprite animations by hand, by setting
// GM_DISP_MOTION_END or writing a sprite's frame, so that the waits have exact lengths.
class ClearDemo : public ActsTest {
protected:
    void SetUp() override {
        ActsTest::SetUp();
        makePlayer();
    }
    // Fills in what the result reads, then creates it. The order matters: bonuses, total and
    // records are checked right after this call with no frame in between. `frames` is the play
    // time at 60 a second. The returned record belongs to the running result and must not be used
    // once that has ended or been killed.
    GM_CLEAR_DEMO_WORK* start(int stage, int frames, int rings = 0, int score = 0) {
        gsGameStatus.stageId = static_cast<uint16_t>(stage);
        gmMainWork.playTime = frames;
        ply->rings = static_cast<int16_t>(rings);
        ply->score = score;
        gmClearDemoCreate();
        return gmClearDemoWork();
    }
    // Ends the animations of the three row labels.
    void endLabels() {
        // A label that was not made is passed over. The tally keeps its digits back until these
        // animations have ended, so a test that wants the count-up must call this first.
        for (int part : {18, 19, 20}) {
            if (GM_OBJ_WORK* label = findSprite(kLanguage, part))
                label->dispFlags |= GM_DISP_MOTION_END;
        }
    }
    // The record lies inside the save block, so one fetched before start() shows what the result
    // wrote. Stages 18 and 20 write to the record of stage 16, so those tests look up 16.
    GS_STAGE_RECORD* actRecord(int stage) { return gsSaveFindActRecord(&gsGameStatus.save, stage); }
};

TEST_F(ClearDemo, TimeBonusByEveryThresholdRow) {
    for (int stage = 0; stage < GM_CLEAR_DEMO_STAGES; ++stage) {
        // A row that begins with 0 makes this -1, a negative time, for which no bonus is expected.
        const int16_t* row = gmClearDemoThresholds[stage];
        // One second below the first threshold, and exactly at each one.
        const int32_t below = row[0] - 1;
        EXPECT_EQ(gmClearDemoActBonus(stage, below * 60), below < 0 ? 0 : gmClearDemoTimeBonus[0])
            << "stage " << stage;
        // A time equal to a threshold has already missed it, so the expected bonus is that of the
        // next strictly larger threshold. Equal neighbours in a row are stepped over, and with no
        // larger one left the bonus is 0.
        for (int i = 0; i < GM_CLEAR_DEMO_THRESHOLDS; ++i) {
            int32_t expect = 0;
            for (int j = i + 1; j < GM_CLEAR_DEMO_THRESHOLDS && expect == 0; ++j) {
                if (row[i] < row[j])
                    expect = gmClearDemoTimeBonus[j];
            }
            EXPECT_EQ(gmClearDemoActBonus(stage, row[i] * 60), expect)
                << "stage " << stage << " at " << row[i] << " s";
        }
    }
    EXPECT_EQ(gmClearDemoActBonus(0, 60 * 60), 50000);
    EXPECT_EQ(gmClearDemoActBonus(0, 59 * 60), 80000);
    // 3599 frames divide down to 59 whole seconds, which still earns 80000, while 3600 frames are
    // 60 s and drop to 50000.
    EXPECT_EQ(gmClearDemoActBonus(0, 59 * 60 + 59), 80000) << "59.98 s is 59 s";
    EXPECT_EQ(gmClearDemoActBonus(0, 260 * 60), 0);
    EXPECT_EQ(gmClearDemoActBonus(17, 359 * 60), 80000) << "stages 16-20 share a row";
    EXPECT_EQ(gmClearDemoActBonus(29, 0), 0);
    // 10 s is far below the 59 s that earned 80000 above, so the zero comes from the time-out flag
    // alone.
    gsGameStatus.statusFlag |= GS_STATUS_TIME_OUT;
    EXPECT_EQ(gmClearDemoActBonus(0, 10 * 60), 0);
}

TEST_F(ClearDemo, BonusesCapRingsAndTheTotal) {
    // 1000 rings at 100 points would make 100000, but the bonus stops at 99900. Score and bonuses
    // add up to 1000178900, which is cut to 999999990. The shown total starts from the bare score,
    // and lastRings keeps the uncapped 1000.
    GM_CLEAR_DEMO_WORK* w = start(1, 69 * 60, 1000, 999999000);
    EXPECT_EQ(w->timeBonus, 80000);
    EXPECT_EQ(w->ringBonus, 99900);
    EXPECT_EQ(w->total, 999999990);
    EXPECT_EQ(w->totalShown, 999999000);
    EXPECT_EQ(gsGameStatus.lastRings, 1000);
    EXPECT_EQ(gsGameStatus.lastScore, 999999000);
    EXPECT_EQ(gsGameStatus.lastClearTime, 69 * 60);
    EXPECT_TRUE(called("gmSoundPlayClearJingle"));
    gmClearDemoKill();

    // 40000 frames are stored as 35999, one frame short of ten minutes. The total is three rings
    // at 100 plus the score of 50, so no time bonus is left at this time.
    w = start(16, 40000, 3, 50);
    EXPECT_EQ(gsGameStatus.lastClearTime, 35999);
    EXPECT_EQ(w->total, 300 + 50);
    EXPECT_TRUE(called("gmSoundPlayFinalClearJingle"));
}

TEST_F(ClearDemo, ActRecordsFollowTheSaveRules) {
    struct Case {
        int stage;
        uint32_t flags;
        int32_t stored;  // -1: none
        int32_t total;   // from the score alone (no time or ring bonus)
        // Stage whose act record takes the score; stage 18 goes to the record of 16.
        int record;
        // Score slot within the record: 1 for a run with GM_MAIN_SUPER_USED, otherwise 0.
        int entry;
        int32_t expect;  // stored afterwards, -1 none
        // 1 only where the slot held no score before. A stored 0 counts as a score, which the two
        // cases with a total of 9 tell apart.
        int firstClear;
    };
    const Case cases[] = {
        {4, 0, -1, 12345, 4, 0, 12340, 1},
        {4, 0, 50000, 12345, 4, 0, 50000, 0},
        {4, 0, 10000, 12345, 4, 0, 12340, 0},
        {4, GM_MAIN_SUPER_USED, -1, 20000, 4, 1, 20000, 1},
        {4, 0, -1, 9, 4, 0, 0, 1},  // below 10 counts as 0
        {4, 0, 0, 9, 4, 0, 0, 0},   // and is no better than a stored 0
        {18, 0, -1, 777, 16, 0, 770, 1},
    };
    for (const Case& c : cases) {
        // Each case begins with an initialised save, so a score written by the case before cannot
        // decide this one.
        gsSaveInitBlock(&gsGameStatus.save);
        GS_STAGE_RECORD* record = actRecord(c.record);
        if (c.stored >= 0) {
            // The old score is marked as sent, so that a replacement shows up as a lost mark.
            gsSaveSetActScore(record, c.stored, c.entry);
            gsSaveSetEntryScoreSent(record, c.entry, 1);
        }
        gmMainWork.flags = c.flags;
        gsGameStatus.statusFlag = GS_STATUS_TIME_OUT;  // no time bonus
        start(c.stage, 0, 0, c.total);
        EXPECT_EQ(gsSaveHasEntryScore(record, c.entry) ? gsSaveGetEntryScore(record, c.entry) : -1,
                  c.expect)
            << "stage " << c.stage << " total " << c.total << " stored " << c.stored;
        // Scores are rounded down to tens and replace only a lower one: 12345 becomes 12340, which
        // beats 10000 but not 50000. The sent mark must survive exactly when an old score was
        // kept. Comparing the expected and stored values works because no case rewrites an equal
        // score.
        const bool written = c.expect != c.stored;
        EXPECT_EQ(gsSaveIsEntryScoreSent(record, c.entry), c.stored >= 0 && !written);
        EXPECT_EQ(gsGameStatus.firstClear, c.firstClear);
        gmClearDemoKill();
    }
}

TEST_F(ClearDemo, EveryResultWritesTheProgressWord) {
    gsGameStatus.enemyKills = 1500;
    gsGameStatus.livesCarried = 7;
    gsGameStatus.finalClears = 1;
    gmMainWork.flags = GM_MAIN_SUPER_AT_GOAL | GM_MAIN_SPECIAL_RING;
    start(20, 600);
    const uint32_t progress = gsGameStatus.save.progress;
    // 1500 kills are stored as 1000, the most this field is expected to take.
    EXPECT_EQ(gsSaveGetKillCount(progress), 1000);
    EXPECT_EQ(gsSaveGetLives(progress), 7);
    // Clearing stage 20 raises the final clears from 1 to 2, in the save word and in the running
    // status alike.
    EXPECT_EQ(gsSaveGetFinalCount(progress), 2);
    EXPECT_EQ(gsGameStatus.finalClears, 2);
    EXPECT_TRUE(actRecord(16)->flags & GS_ACT_FLAG_SUPER);
    EXPECT_EQ(gsGameStatus.cutsceneStage, 20);
}

TEST_F(ClearDemo, TallyCountsEverySecondFrameAndWaitsForAnExtraLife) {
    struct Case {
        int rings;
        int score;
        // A run takes 100 points from both bonuses at once, so the larger one decides: 500 points
        // of time need 5 runs, 30 rings with their 3000 points need 30.
        int runs;       // count-up runs until both bonuses are empty
        // The second case ends on 10500 points and earns the life; the third ends on 9500 and does
        // not.
        int extraLife;  // the wait after the tally
    };
    // Stage 2 at 260 s: a time bonus of 500.
    const Case cases[] = {
        {0, 0, 5, 0},
        {30, 7000, 30, 270},
        {0, 9000, 5, 0},
    };
    for (const Case& c : cases) {
        // The call counts and the fade waits below look at the whole recording, so both must start
        // empty for each case.
        acts.calls.clear();
        acts.fadeStarts = 0;
        GM_CLEAR_DEMO_WORK* w = start(2, 260 * 60, c.rings, c.score);
        ASSERT_EQ(w->timeBonus, 500);
        // While the labels still run, a frame must not bring up the digits or signs.
        frame();
        EXPECT_EQ(w->flags & 0x380, 0u);
        endLabels();
        frame();
        EXPECT_EQ(w->flags & 0x3A0, 0x3A0u) << "digits and total-row signs";
        EXPECT_EQ(runUntil([&] { return w->countStep != nullptr; }), 150);
        const int counted = runUntil([&] { return w->flags & GM_CLRDM_COUNTED; });
        // One run happens every second frame, so 5 runs take 10 frames.
        EXPECT_EQ(counted, 2 * c.runs) << c.rings << " rings";
        EXPECT_EQ(callCount("cue Result1"), c.runs);
        frame();
        EXPECT_EQ(w->totalShown, w->total);
        EXPECT_EQ(callCount("cue Result2"), 1);
        EXPECT_TRUE(called("achievements 0"));
        EXPECT_EQ(w->duration, c.extraLife ? 270.0f : 120.0f);
        // Stops at whichever comes first. With an extra life its jingle plays after 60 frames;
        // without one the fade starts after those 60 plus the duration of 120.
        EXPECT_EQ(runUntil([] { return called("jingle 0") || acts.fadeStarts > 0; }),
                  c.extraLife ? 60 : 60 + 120);
        EXPECT_EQ(called("gmPlyAddLife"), c.extraLife != 0);
        // The fade follows the extra-life jingle by 270 frames. Without an extra life it has
        // already started, so the wait returns 0 at once.
        const int fade = runUntil([] { return acts.fadeStarts > 0; });
        EXPECT_EQ(fade, c.extraLife ? c.extraLife : 0);
        EXPECT_TRUE(called("fade 0 0 0,0,0,0 0,0,0,255 32"));
        // The fade takes 32 frames and the result ends one frame later. The work record is gone
        // from then on, so `w` must not be read any more.
        EXPECT_EQ(runUntil([] { return gmMainWork.flags & GM_MAIN_RESULT_DONE; }), 33);
        EXPECT_EQ(gmClearDemoWork(), nullptr);
        EXPECT_FALSE(gmMainWork.flags & GM_MAIN_RETRY);
        // A leftover GM_MAIN_RESULT_DONE would end the next case's last wait immediately.
        gmMainWork.flags = 0;
    }
}

TEST_F(ClearDemo, SkipJumpsToTheFinalValuesInOneFrame) {
    // 30 s on stage 0 give 80000 and 500 rings give 50000. At 100 points every second frame the
    // tally would need 1600 frames, so ten frames leave it well short of its end.
    GM_CLEAR_DEMO_WORK* w = start(0, 30 * 60, 500, 1000);
    endLabels();
    runUntil([&] { return w->countStep != nullptr; });
    frames(10);
    EXPECT_GT(w->timeBonus, 0);
    press(0x10);
    frame();
    frame();
    EXPECT_EQ(w->timeBonus, 0);
    EXPECT_EQ(w->ringBonus, 0);
    // The skip must land on the same sum as a full count, 131000, and must not lose the extra life
    // that comes with it.
    EXPECT_EQ(w->totalShown, 80000 + 50000 + 1000);
    EXPECT_TRUE(w->flags & GM_CLRDM_EXTRA_LIFE);
}

TEST_F(ClearDemo, DigitsShowWithoutLeadingZeros) {
    // The bonuses are 500 for the time and 700 for the rings, with a total of 0 shown so far.
    GM_CLEAR_DEMO_WORK* w = start(2, 260 * 60, 7, 0);
    endLabels();
    frame();
    frame();
    const GM_CLEAR_DEMO_SPRITES& sp = w->sprites;
    // A digit sprite's animation frame is the digit it shows. Index 2 is the hundreds place of a
    // five-digit row, so it shows the 5, and the place to its left stays hidden.
    EXPECT_EQ(acts.sprites[sp.timeDigits[2]].frame, 5.0f);
    EXPECT_TRUE(shown(sp.timeDigits[2]));
    EXPECT_FALSE(shown(sp.timeDigits[1]));
    EXPECT_TRUE(shown(sp.ringDigits[4]));
    EXPECT_EQ(acts.sprites[sp.ringDigits[4]].frame, 0.0f);
    EXPECT_FALSE(shown(sp.ringDigits[1]));
    EXPECT_TRUE(shown(sp.totalDigits[8]));
    EXPECT_FALSE(shown(sp.totalDigits[7])) << "a total of 0 shows one digit";
}

TEST_F(ClearDemo, NextStagePromptAsksForTheWindowOrSkips) {
    GM_CLEAR_DEMO_WORK* w = start(5, 100 * 60);
    // The test moves the prompt along by writing this sprite's frame instead of waiting for the
    // animation.
    GM_OBJ_WORK* last = w->sprites.prompt[4];
    ASSERT_NE(last, nullptr);
    acts.sprites[last].frame = 290.0f;
    frame();
    EXPECT_TRUE(last->dispFlags & GM_DISP_HOLD);
    // While the prompt is held, the button asks for the next-stage window and releases the hold,
    // but does not skip the tally.
    press(0x8000);
    frame();
    EXPECT_FALSE(last->dispFlags & GM_DISP_HOLD);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_NEXT_STAGE_WINDOW);
    EXPECT_FALSE(w->flags & GM_CLRDM_SKIP);
    // Past the hold the same button no longer answers the prompt and skips the tally instead.
    acts.sprites[last].frame = 307.0f;
    press(0x8000);
    frame();
    EXPECT_TRUE(w->flags & GM_CLRDM_SKIP);
    gmClearDemoKill();

    // On the final stage the prompt stays away and Y only skips.
    gmMainWork.flags = 0;
    w = start(17, 100 * 60);
    acts.sprites[w->sprites.prompt[4]].frame = 290.0f;
    press(0x8000);
    frame();
    EXPECT_FALSE(shown(w->sprites.prompt[0]));
    // Meaningful only because the main flags were cleared before this second start; the first half
    // left this one set.
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_NEXT_STAGE_WINDOW);
    EXPECT_TRUE(w->flags & GM_CLRDM_SKIP);
}

TEST_F(ClearDemo, SpecialStageGemExtraLifeAndLoss) {
    struct Case {
        int stage;
        uint32_t flags;
        int priorAct;  // the act number already in the record, 0 none
        // Stage put into cutsceneStage, whose act a first clear writes into the special record.
        // With 0xFFFF a win is not a first clear even on an empty record, and gives the extra life
        // instead.
        uint16_t remembered;
        int firstClear;
        bool extraLife;
        // Stage 22 gives 2 on a freshly initialised save, so this follows the stage and not the
        // number of gems won.
        int gemCount;
        // A win with 1800 frames, 30 s, gives 3000, which is 100 points a second; the losses give
        // 0.
        int32_t timeBonus;
    };
    const Case cases[] = {
        {22, GM_MAIN_SPECIAL_WON, 0, 5, 1, false, 2, 3000},
        {22, GM_MAIN_SPECIAL_WON, 4, 5, 0, true, 2, 3000},
        {22, GM_MAIN_SPECIAL_WON, 0, 0xFFFF, 0, true, 2, 3000},
        {23, GM_MAIN_SPECIAL_GOAL, 0, 5, 0, false, 0, 0},
        {27, GM_MAIN_SPECIAL_TIME_UP, 0, 5, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        gsSaveInitBlock(&gsGameStatus.save);
        GS_SPECIAL_RECORD* record = gsSaveFindSpecialRecord(&gsGameStatus.save, c.stage);
        if (c.priorAct)
            gsSaveSetSpecialAct(record, c.priorAct);
        gsGameStatus.cutsceneStage = c.remembered;
        gmMainWork.flags = c.flags;
        acts.calls.clear();
        GM_CLEAR_DEMO_WORK* w = start(c.stage, 30 * 60, 10, 100);
        EXPECT_EQ(w->firstClear, c.firstClear) << "stage " << c.stage;
        EXPECT_EQ(called("gmPlyAddLife"), c.extraLife);
        EXPECT_EQ(w->gemCount, c.gemCount);
        EXPECT_EQ(w->timeBonus, c.timeBonus);
        const bool won = c.flags & GM_MAIN_SPECIAL_WON;
        // A lost special stage leaves the clear time at 0 and its record without a score.
        EXPECT_EQ(gsGameStatus.lastClearTime, won ? 1800 : 0);
        EXPECT_EQ((record->setBits & GS_SAVE_SET_SCORE) != 0, won);
        if (c.firstClear) {
            EXPECT_EQ(gsSaveGetSpecialAct(record), gsSaveStageToAct(c.remembered));
        }
        // Counted from stage 21, so stage 22 is index 1; a loss is -1.
        EXPECT_EQ(w->specialIndex, won ? c.stage - 21 : -1);
        gmClearDemoKill();
    }
    EXPECT_FALSE(gsGameStatus.statusFlag & GS_STATUS_ALL_SPECIAL) << "27 was not won";
    // The save was initialised again for the last case, so no other special stage is recorded
    // here. Winning stage 27 by itself sets the flag.
    gmMainWork.flags = GM_MAIN_SPECIAL_WON;
    start(27, 600);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_ALL_SPECIAL);
}

TEST_F(ClearDemo, SpecialStageFadesToWhite) {
    gmMainWork.flags = GM_MAIN_SPECIAL_WON;
    GM_CLEAR_DEMO_WORK* w = start(21, 600);
    // Sets the skip directly in the work record, without a button press, to reach the fade sooner.
    // Special stages fade to white where the acts fade to black.
    w->flags |= GM_CLRDM_SKIP;
    endLabels();
    runUntil([] { return acts.fadeStarts > 0; });
    EXPECT_TRUE(called("fade 0 0 255,255,255,0 255,255,255,255 32"));
}

// Same fixture in play mode 1, where the result shows a clock and a menu in place of the tally.
// The mode has to be set before start().
class TimeAttack : public ClearDemo {
protected:
    void SetUp() override {
        ClearDemo::SetUp();
        gsGameStatus.playMode = 1;
    }
    // Runs to the menu: the clock label ends, the clock shows, the fades.
    GM_CLEAR_DEMO_WORK* toMenu(int stage, int frames) {
        GM_CLEAR_DEMO_WORK* w = start(stage, frames);
        // Both animations are ended in advance, so neither the clock nor the new-record step holds
        // up the way to the menu.
        findSprite(kLanguage, 15)->dispFlags |= GM_DISP_MOTION_END;
        w->sprites.newRecord->dispFlags |= GM_DISP_MOTION_END;
        runUntil([&] { return w->menuBuilt != 0; });
        // The fade back is requested one frame after the menu is built, so fadeLeft alone could
        // read 0 too early; the recorded call must be there as well. For the same reason a test
        // that comes here twice has to clear the calls in between.
        runUntil([] { return acts.fadeLeft == 0 && called("preset 0 0 32"); });
        return w;
    }
};

TEST_F(TimeAttack, ClockNewRecordAndTheMenuBehindAFrozenStage) {
    GS_STAGE_RECORD* record = actRecord(6);
    gsSaveSetActTime(record, 4000, 1);
    // 3723 frames are 62 s and 3 frames, and 3 frames are 5 hundredths. That beats the stored
    // 4000.
    GM_CLEAR_DEMO_WORK* w = start(6, 3723);  // 1:02.05
    EXPECT_TRUE(w->flags & GM_CLRDM_NEW_RECORD);
    EXPECT_EQ(gsSaveGetEntryTime(record, 0), 3723);
    frame();
    EXPECT_EQ(w->sprites.clock[0], nullptr) << "until the label has finished";
    findSprite(kLanguage, 15)->dispFlags |= GM_DISP_MOTION_END;
    frame();
    float digits[7];
    for (int i = 0; i < 7; ++i)
        digits[i] = acts.sprites[w->sprites.clock[i]].frame;
    // Seven sprites, read from the left: minute, separator, two second digits, separator, two
    // hundredths. The separators stay on frame 0.
    EXPECT_EQ(std::vector<float>(digits, digits + 7), (std::vector<float>{1, 0, 0, 2, 0, 0, 5}));
    EXPECT_EQ(runUntil([] { return called("achievements 0"); }), 60);
    EXPECT_TRUE(shown(w->sprites.newRecord));
    w->sprites.newRecord->dispFlags |= GM_DISP_MOTION_END;
    frame();
    EXPECT_TRUE(called("jingle 5"));
    EXPECT_EQ(runUntil([] { return acts.fadeStarts > 0; }), 180);

    runUntil([&] { return w->menuBuilt != 0; });
    // By now the fade has covered the screen. The stage is not torn down but held: the player,
    // map, objects and water are stopped and the layers switched, so that it can stand behind the
    // menu.
    EXPECT_TRUE(ply->plyFlags & GM_PLY_FLAG_CLEAR_DEMO);
    EXPECT_TRUE(called("gsSoundStopAllSe"));
    EXPECT_TRUE(acts.map.flags & GM_MAP_MAIN_FROZEN);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_STAGE_HELD);
    EXPECT_EQ(gmMainWork.waterLevel, 0xFFFF);
    EXPECT_TRUE(called("state 27"));
    EXPECT_TRUE(called("gmFreezeObjectKinds 508"));
    EXPECT_TRUE(called("layer 6 9 1"));
    EXPECT_TRUE(called("layer 0 1 0"));
    EXPECT_TRUE(shown(w->sprites.menuFrame));
    EXPECT_FALSE(called("preset 0 0 32")) << "the fade back comes the next frame";
    frame();
    EXPECT_TRUE(called("preset 0 0 32"));
}

TEST_F(TimeAttack, MenuRetryRunsThePlayerOutOfView) {
    GM_CLEAR_DEMO_WORK* w = toMenu(4, 3000);
    // Here 0x2 moves down, 0x1 moves up and 0x1000 confirms. Moving down from the last item stays
    // there and makes no sound.
    press(0x2);
    frame();
    EXPECT_EQ(w->menuItem, 1);
    EXPECT_EQ(callCount("cue Cursol"), 1);
    // The chosen item is the one on animation frame 1.
    EXPECT_EQ(acts.sprites[w->sprites.menuItems[1]].frame, 1.0f);
    press(0x2);
    frame();
    EXPECT_EQ(callCount("cue Cursol"), 1) << "the item did not change";
    press(0x1);
    frame();
    EXPECT_EQ(w->menuItem, 0);
    press(0x1000);
    frame();
    EXPECT_TRUE(called("cue Ok"));
    EXPECT_TRUE(called("enter 28"));
    frames(5);
    EXPECT_FALSE(w->flags & GM_CLRDM_RETRY) << "the player is still in view";
    // 100000 pixels in units of 1/4096, far outside the view. Only then does the retry flag
    // appear, and the main flags carry the retry once the result is done.
    ply->obj.pos.x = 100000 * 4096;
    frame();
    EXPECT_TRUE(w->flags & GM_CLRDM_RETRY);
    runUntil([] { return gmMainWork.flags & GM_MAIN_RESULT_DONE; });
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_RETRY);
}

TEST_F(TimeAttack, MenuLeaveByCancelOrTheSecondItem) {
    // Cancel leaves straight from the first item. Confirming needs the second item, and the move
    // to it takes a frame of its own before the confirm press.
    for (int byCancel = 0; byCancel < 2; ++byCancel) {
        GM_CLEAR_DEMO_WORK* w = toMenu(4, 3000);
        if (byCancel) {
            press(0x2000);
        } else {
            press(0x2);
            frame();
            press(0x1000);
        }
        frame();
        EXPECT_TRUE(called(byCancel ? "cue Cancel" : "cue Ok"));
        EXPECT_TRUE(w->flags & GM_CLRDM_LEAVE);
        EXPECT_TRUE(called("preset 1 0 32"));
        EXPECT_EQ(runUntil([] { return gmMainWork.flags & GM_MAIN_RESULT_DONE; }), 33);
        EXPECT_FALSE(gmMainWork.flags & GM_MAIN_RETRY);
        // The second round would otherwise find the first one's flags and recorded calls and pass
        // its waits too early.
        gmMainWork.flags = 0;
        acts.calls.clear();
    }
}

TEST_F(TimeAttack, RetryMenuAfterADeathHasOnlyTheMenu) {
    gsGameStatus.stageId = 8;
    // No result has run here, so the stage is set by hand and start() is not used. The fade to
    // black begins at creation, and the menu is built when its 32 frames are over.
    gmClearDemoRetryMenuCreate();
    GM_CLEAR_DEMO_WORK* w = gmClearDemoWork();
    EXPECT_TRUE(called("fade 0 0 0,0,0,0 0,0,0,255 32"));
    EXPECT_EQ(acts.sprites.size(), 3u);
    EXPECT_EQ(runUntil([&] { return w->menuBuilt != 0; }), 32);
    EXPECT_TRUE(called("gmWaterSurfaceStop")) << "zone 2";
    EXPECT_FALSE(called("achievements 0"));
}

}  // namespace
