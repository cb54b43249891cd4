// The stage select: the progress from save fixtures, the entry cursor, the
// map-mode and list-mode input, the confirmation and each exit's game
// status, the announcements, the slides' timing and what an entry shows.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/demo/stage_select_fixture.h"

namespace {

// Drives the stage select from outside: the cases write a save block and the last play's status
// into the global gsGameStatus, open the screen from a given scene, press pad buttons and run
// frames, then read the work record and the parts as drawn. The earlier cases need no screen and
// call the progress, cursor, entry and slide functions directly. Because gsGameStatus outlives a
// pass, loops that change the save reset it for each case, and a test that opens the screen
// repeatedly makes it leave in between. tap and runUntil are public here so that the exit table's
// plain functions can call them through a StageSelect pointer.
class StageSelect : public StageSelectTest {
public:
    using StageSelectTest::runUntil;
    using StageSelectTest::tap;

protected:
    // The evaluated part of an entry of the part table, as last drawn.
    static const KY_ANIM2D_PART* shown(int entry) {
        // work() is dereferenced unchecked, so the screen must be open. A null node means that the
        // part was not made, and the caller gets null for it.
        const KY_ANIM2D_NODE* n = work()->parts[entry];
        return n != nullptr ? n->part : nullptr;
    }
    // A part's colour as drawn: each compose level multiplies by x / 256.
    static ::testing::AssertionResult colourNear(int entry, uint32_t expected) {
        const KY_ANIM2D_PART* p = shown(entry);
        if (p == nullptr)
            return ::testing::AssertionFailure() << "entry " << entry << " not made";
        // The lowest byte is the alpha, which alphaOf reads; dropping it leaves the three colour
        // bytes to compare.
        const uint32_t actual = p->colorMultiply >> 8;
        // Each byte is compared on its own with a tolerance of 3, since composing loses a little
        // per level: a full 255 drawn at 255 gives 255 x 255 / 256 = 254, and 253 after one more
        // level.
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 3)
                return ::testing::AssertionFailure() << "entry " << entry << ": 0x" << std::hex
                                                     << actual << " is not near 0x" << expected;
        return ::testing::AssertionSuccess();
    }
    // A part that was not made gives -1, which passes neither a check for 0 nor one for nearly
    // opaque, so a missing part is not taken for a faded one.
    static int32_t alphaOf(int entry) {
        const KY_ANIM2D_PART* p = shown(entry);
        return p != nullptr ? static_cast<int32_t>(p->colorMultiply & 0xFF) : -1;
    }
    // Frames until the screen takes input again.
    int framesUntilInput() {
        int n = 0;
        // The limit ends the wait on a screen that stays busy: the caller then gets 200 and its
        // expected count fails instead of the test hanging. A screen already taking input gives 0.
        while (!takesInput() && n < 200) {
            frame();
            ++n;
        }
        return n;
    }
    // The assertion returns from this helper only. If the screen does not settle, the test is
    // marked as failed but the caller goes on with its next line.
    void tapThenSettle(uint16_t buttons) {
        tap(buttons);
        ASSERT_TRUE(runUntil(takesInput));
    }
    // A save with every message seen, the final stage open (every act and
    // boss recorded) and the first special stage open, as asked.
    static void saveOpening(bool finalOpen, bool specialOpen) {
        gsSaveInitBlock(&gsGameStatus.save);
        // An unseen message whose condition the records below meet would open an announcement
        // window and hold up the input that the callers send. Marking comes after the reset, which
        // would otherwise undo it.
        for (int n = 0; n < GS_SAVE_MSG_COUNT; ++n)
            gsSaveSetMsgSeen(&gsGameStatus.save.progress, n);
        // Stages 0-15 are the four zones' acts and bosses. All of them are needed, because a boss
        // record counts only when its zone's three acts have records too.
        if (finalOpen)
            for (int32_t s = 0; s < 16; ++s)
                record(s);
        if (specialOpen)
            special(0, 1, false);
    }
    // The screen leaves as without a pad; true once it is gone.
    bool leaveWithoutPad() {
        gsCurrentPad = 4;
        // The result is kept so that pad 0 can be put back before returning, also when the screen
        // failed to leave; a later open in the same test needs a pad again.
        const bool gone = leaves();
        gsCurrentPad = 0;
        return gone;
    }
};

// The 24 states as text: '1' a record, '0' open, '-' locked.
std::string states(const DM_STGSLCT_PROGRESS& p) {
    std::string s;
    // Read the text by position: 0-15 are four groups of three acts and a boss, 16 is the final
    // stage and 17-23 are the seven special stages. A '1' at position 19 is thus the third special
    // stage. A value other than record or open prints as locked.
    for (int32_t state : p.state)
        s += state == DM_STGSLCT_RECORD ? '1' : state == DM_STGSLCT_OPEN ? '0' : '-';
    return s;
}

TEST_F(StageSelect, TheProgressFromTheSaveBlock) {
    struct Case {
        const char* what;
        void (*setUp)();
        const char* states;  // items 0-23
        uint32_t extra, specialBits;
    };
    const Case cases[] = {
        {"a fresh save: every act open, each boss locked, pages 4 and 5 closed", [] {},
         "000-000-000-000---------", 0, 0},
        {"a zone's three acts open its boss",
         [] {
             // Stages 4, 5 and 6 are zone 1's acts, so only item 7, that zone's boss, changes from
             // '-' to '0' besides the three records.
             for (int32_t s : {4, 5, 6})
                 record(s);
         },
         "000-1110000-000---------", 0, 0},
        {"all four bosses open the final stage",
         [] {
             for (int32_t s = 0; s < 16; ++s)
                 record(s);
         },
         "11111111111111110-------", DM_STGSLCT_EXTRA_BOSSES, 0},
        {"a boss record without its zone's acts stays locked, and so does the final stage",
         [] {
             // Only act 2 is left out. Item 3 then reads '-' although its record was written, and
             // with one boss short item 16 stays locked and extra stays 0.
             for (int32_t s = 0; s < 16; ++s)
                 if (s != 2)
                     record(s);
         },
         "110-111111111111--------", 0, 0},
        {"entry bits alone open the first special stage", [] { special(0, 1, false); },
         "000-000-000-000--1------", DM_STGSLCT_EXTRA_SPECIAL, 0x1},
        {"a score without entry bits stays locked",
         [] { gsSaveSetSpecialScore(&gsGameStatus.save.special[3], 5000); },
         "000-000-000-000---------", 0, 0},
        {"entry bits and a time open a later one; the first without its bits is locked",
         [] {
             // Special record 2 is item 17 + 2 = 19 and bit 2 of specialBits, hence 0x4. Record 0
             // is left without entry bits, so item 17 stays locked beside it.
             GS_SPECIAL_RECORD* r = &gsGameStatus.save.special[2];
             r->flags |= 5u << GS_SPECIAL_ACT_SHIFT;
             gsSaveSetSpecialTime(r, 900);
         },
         "000-000-000-000----1----", DM_STGSLCT_EXTRA_SPECIAL, 0x4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setUp functions only add to the save, so each has to start from an empty block or
        // the records of the case before would count as well.
        gsSaveInitBlock(&gsGameStatus.save);
        c.setUp();
        DM_STGSLCT_PROGRESS p;
        dmStgSlctBuildProgress(&p);
        EXPECT_EQ(states(p), c.states);
        EXPECT_EQ(p.extra, c.extra);
        EXPECT_EQ(p.specialBits, c.specialBits);
    }
    // Raw entry bits 5 lead from act 5 (zone 1's second act, stage 5).
    DM_STGSLCT_PROGRESS p;
    // The save still holds the last case's special record, so this has to follow the loop without
    // a reset. A case added at the end of the table would change what is read here.
    dmStgSlctBuildProgress(&p);
    EXPECT_EQ(p.specialEntry[2], 5);
}

TEST_F(StageSelect, BestsTakeTheBetterEntryIgnoringNoneAndAreCapped) {
    GS_STAGE_RECORD* r = &gsGameStatus.save.act[1];
    // The last argument picks one of the record's two entries. With 50000 and 70000 the best is
    // the larger score, while the best time is the only one present, 4000, and not the mark for no
    // time in entry 0.
    gsSaveSetActScore(r, 50000, 0);
    gsSaveSetActScore(r, 70000, 1);
    gsSaveSetActTime(r, 4000, 1);  // entry 0 holds no time
    // Words read from a file may hold anything.
    gsGameStatus.save.act[2].entry[0].score = 100000001;
    // These words are written straight into the entry, past the setters. The 40000 is a time too
    // long to show, not the mark for none, so it must come out as the shown maximum; the score
    // above is capped likewise.
    gsGameStatus.save.act[2].entry[0].time = 40000;
    // With no time in either entry the best stays none rather than being capped. Item 3 is also
    // zone 0's boss, and act 0 has no record, so its state is locked.
    gsGameStatus.save.act[3].entry[1].time = GS_SAVE_TIME_NONE;
    gsGameStatus.livesCarried = 7;
    DM_STGSLCT_PROGRESS p;
    dmStgSlctBuildProgress(&p);
    EXPECT_EQ(p.actScore[1][0], 50000);
    EXPECT_EQ(p.actScore[1][1], 70000);
    EXPECT_EQ(p.bestScore[1], 70000);
    EXPECT_EQ(p.bestTime[1], 4000);
    EXPECT_EQ(p.bestScore[2], DM_STGSLCT_SCORE_SHOWN_MAX);
    EXPECT_EQ(p.bestTime[2], DM_STGSLCT_TIME_SHOWN_MAX);
    EXPECT_EQ(p.bestScore[3], DM_STGSLCT_SCORE_NONE);
    EXPECT_EQ(p.bestTime[3], DM_STGSLCT_TIME_NONE);
    EXPECT_EQ(p.state[3], DM_STGSLCT_LOCKED);
    EXPECT_EQ(p.lives, 7);
}

TEST_F(StageSelect, AnnouncementsAreMarkedOnceInTheirWindowsAndSeenAtOnce) {
    for (int32_t s = 0; s < 16; ++s)
        record(s);
    special(0, 1, false);
    // Message n belongs to window n + 2: message 2 is window 4, which must therefore be missing
    // from the flags below.
    gsSaveSetMsgSeen(&gsGameStatus.save.progress, 2);  // window 4 was shown before
    DM_STGSLCT_PROGRESS p;
    dmStgSlctBuildProgress(&p);
    dmStgSlctMarkAnnouncements(&p);
    // 2: act 0; 3-6: the zones but 4; 7: the bosses; 9: a special stage open.
    EXPECT_EQ(p.msgFlags, 0x2EC);
    // Marking sets the seen bits at once, before a window has been drawn. Message 6 would be
    // window 8, which was not marked, so it alone stays unseen.
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(gsSaveIsMsgSeen(gsGameStatus.save.progress, n), n != 6) << "message " << n;
    dmStgSlctMarkAnnouncements(&p);
    // A second progress is built from the changed save. Its empty flags show that the seen bits
    // are kept in the save block and not just in the first progress record.
    DM_STGSLCT_PROGRESS again;
    dmStgSlctBuildProgress(&again);
    dmStgSlctMarkAnnouncements(&again);
    EXPECT_EQ(again.msgFlags, 0u) << "each is shown once";
}

// A first clear in normal play moves the cursor on. After stage 5 it goes to 6; with 4-8 recorded
// zone 1 is complete and it falls back to item 0, the first act without a record; with 0-15
// recorded it goes to 16. Without a first clear, in time attack or from the leaderboards the
// played act is kept. From the title the last play is ignored, its mode included.
TEST_F(StageSelect, TheEntryCursorByTheSceneAndTheLastPlay) {
    // A cutscene of 0xFFFF leaves the choice to stage; another value names the act to return to,
    // as 9 does in the last case although stage is 23.
    struct Case {
        const char* what;
        int16_t previous;
        uint16_t stage;
        int32_t firstClear, playMode;
        uint16_t cutscene;
        std::vector<int32_t> records;
        int32_t item, page, row, scroll, mode, returning, fromBoards;
    };
    // Up to item 15 the page is item / 4 and the row item % 4, so item 6 is page 1, row 2. Special
    // stages are item + 4, and their item is 17 + scroll + row: stage 22 is item 18, at scroll 1
    // and row 0. Four of the seven rows fit, so the scroll ends at 3 and stage 25, item 21, lands
    // on row 1.
    const Case cases[] = {
        {"from the title", GS_SCENE_TITLE, 6, 1, 1, 0xFFFF, {}, 0, 0, 0, 0, 0, 0, 0},
        {"a first clear of zone 1's act 2 goes on to act 3",
         GS_SCENE_GAME_MAIN,
         5,
         1,
         0,
         0xFFFF,
         {4, 5},
         6,
         1,
         2,
         0,
         0,
         1,
         0},
        {"a replay keeps the played act",
         GS_SCENE_GAME_MAIN,
         5,
         0,
         0,
         0xFFFF,
         {4, 5},
         5,
         1,
         1,
         0,
         0,
         1,
         0},
        {"time attack keeps it", GS_SCENE_GAME_MAIN, 5, 1, 1, 0xFFFF, {4, 5}, 5, 1, 1, 0, 1, 1, 0},
        {"from the leaderboards: the played act",
         GS_SCENE_RANKING,
         5,
         1,
         0,
         0xFFFF,
         {4, 5},
         5,
         1,
         1,
         0,
         0,
         1,
         1},
        {"a zone all done: the first act of all without a record",
         GS_SCENE_GAME_MAIN,
         6,
         1,
         0,
         0xFFFF,
         {4, 5, 6, 7, 8},
         0,
         0,
         0,
         0,
         0,
         1,
         0},
        {"everything done: the final stage",
         GS_SCENE_GAME_MAIN,
         15,
         1,
         0,
         0xFFFF,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         16,
         4,
         0,
         0,
         0,
         1,
         0},
        {"stage 28 or more: item 0", GS_SCENE_GAME_MAIN, 28, 0, 0, 0xFFFF, {}, 0, 0, 0, 0, 0, 1, 0},
        {"the final stage's run", GS_SCENE_GAME_MAIN, 18, 0, 0, 0xFFFF, {}, 16, 4, 0, 0, 0, 1, 0},
        {"a special stage: scrolled to it",
         GS_SCENE_SPECIAL_ENTRY,
         22,
         0,
         0,
         0xFFFF,
         {},
         18,
         5,
         0,
         1,
         0,
         1,
         0},
        {"a late special stage: the last rows",
         GS_SCENE_SPECIAL_ENTRY,
         25,
         0,
         0,
         0xFFFF,
         {},
         21,
         5,
         1,
         3,
         0,
         1,
         0},
        {"a special stage entered from an act: that act",
         GS_SCENE_SPECIAL_ENTRY,
         23,
         0,
         0,
         9,
         {},
         9,
         2,
         1,
         0,
         0,
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gsSaveInitBlock(&gsGameStatus.save);
        for (int32_t s : c.records)
            record(s);
        // The reset above covers the save only. The play status around it has to be written in
        // full on each pass, or the stage or first clear of the case before would steer this one.
        gsGameStatus.stageId = c.stage;
        gsGameStatus.firstClear = c.firstClear;
        gsGameStatus.playMode = c.playMode;
        gsGameStatus.cutsceneStage = c.cutscene;
        DM_STGSLCT_CURSOR cursor;
        dmStgSlctEntryCursor(c.previous, &cursor);
        EXPECT_EQ(cursor.item, c.item);
        EXPECT_EQ(cursor.page, c.page);
        EXPECT_EQ(cursor.row, c.row);
        EXPECT_EQ(cursor.scroll, c.scroll);
        EXPECT_EQ(cursor.playMode, c.mode);
        EXPECT_EQ(cursor.returning, c.returning);
        EXPECT_EQ(cursor.fromBoards, c.fromBoards);
    }
}

// What an entry shows: the value's nine digits (no leading zeros, the last
// always), the time as m:ss.hh, dashes for none, greying and the lock.
TEST_F(StageSelect, AnEntrysDigitsLabelAndPlate) {
    // No screen is opened: a zeroed work record with the mode and one item's progress filled in is
    // enough for the look of that item.
    DM_STGSLCT_WORK w{};
    struct Case {
        const char* what;
        int32_t playMode, score, time, state;
        std::vector<int32_t> digits;
        int32_t label, plate;
    };
    const std::vector<int32_t> dashes(9, 10);
    // In the digits 10 is a dash, 11 either separator of the time and -1 an empty place. A time
    // takes seven places, so the last two are empty. 35999 frames at 60 a second are 9 minutes, 59
    // seconds and 59 frames, the last shown as 99 hundredths. 36000 is the value for no time. A
    // plate of 1 is the greyed one, used for a locked entry in either mode.
    const Case cases[] = {
        {"120", 0, 120, 36000, 1, {-1, -1, -1, -1, -1, -1, 1, 2, 0}, 1, 0},
        {"0", 0, 0, 36000, 1, {-1, -1, -1, -1, -1, -1, -1, -1, 0}, 1, 0},
        {"the highest", 0, 999999999, 36000, 1, {9, 9, 9, 9, 9, 9, 9, 9, 9}, 1, 0},
        {"no score", 0, DM_STGSLCT_SCORE_NONE, 36000, 0, dashes, 1, 0},
        {"35999 frames", 1, 500, 35999, 1, {9, 11, 5, 9, 11, 9, 9, -1, -1}, 1, 0},
        {"no time", 1, 500, 36000, 1, {10, 11, 10, 10, 11, 10, 10, -1, -1}, 1, 0},
        {"no score in time attack: greyed",
         1,
         DM_STGSLCT_SCORE_NONE,
         36000,
         0,
         {10, 11, 10, 10, 11, 10, 10, -1, -1},
         1,
         1},
        {"locked", 0, DM_STGSLCT_SCORE_NONE, 36000, -1, dashes, 17, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.playMode = c.playMode;
        w.progress.bestScore[1] = c.score;
        w.progress.bestTime[1] = c.time;
        w.progress.state[1] = c.state;
        DM_STGSLCT_ENTRY_LOOK look;
        // The third argument tells whether the entry is the selected one: 0 here gives extras 0,
        // and the 1 further down gives -1.
        dmStgSlctEntryLook(&w, 1, 0, &look);
        EXPECT_EQ(std::vector<int32_t>(look.digits, look.digits + 9), c.digits);
        EXPECT_EQ(look.label, c.label);
        EXPECT_EQ(look.state, c.plate);
        EXPECT_EQ(look.number, 1);
        EXPECT_EQ(look.extras, 0);
    }
    // Item 20 is special record 3 (20 - 17) and stage 24 (20 + 4). The state is set by hand
    // because this work record's progress is not built from the save, while special() writes to
    // the save.
    w.progress.state[20] = 1;
    special(3, 4, true);
    DM_STGSLCT_ENTRY_LOOK look;
    dmStgSlctEntryLook(&w, 20, 1, &look);
    EXPECT_EQ(look.label, 5) << "special entries show their label at 5";
    EXPECT_EQ(look.number, 3);
    EXPECT_EQ(look.mark, 0) << "stage 24 holds a record";
    EXPECT_EQ(look.extras, -1) << "the selected entry";
}

// Entries slide with a stagger: entry j of n moves over 16 - (n - 1) frames
// from frame j on, all of them in place after 16 frames.
TEST_F(StageSelect, EntriesArriveAfterSixteenFramesStaggeredByOne) {
    struct Case {
        int32_t n, j, frame;
        float x;
    };
    // With seven entries each one moves for 16 - 6 = 10 frames, 39 a frame over the 390 between
    // the two places. Entry 6 still stands at 560 on frame 6, is at 521 on frame 7, at 560 - 9 x
    // 39 = 209 on frame 15 and in place on 16. Entry 0 is there by frame 10 and must hold its
    // place.
    const Case cases[] = {
        {1, 0, 8, 365.0f},  {1, 0, 15, 194.375f}, {1, 0, 16, 170.0f}, {7, 0, 0, 560.0f},
        {7, 0, 1, 521.0f},  {7, 0, 10, 170.0f},   {7, 6, 6, 560.0f},  {7, 6, 7, 521.0f},
        {7, 6, 15, 209.0f}, {7, 6, 16, 170.0f},   {4, 3, 16, 170.0f}, {4, 3, 15, 200.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(dmStgSlctStaggered(560.0f, 170.0f, c.frame, c.j, c.n), c.x)
            << "n " << c.n << " j " << c.j << " frame " << c.frame;
    // Alpha follows x, and outside the special page's band the ease-in.
    EXPECT_EQ(dmStgSlctEntryAlpha(170.0f, 160.0f, 0), 255);
    // Entries pass to either side: 560 and -220 both lie 390 from the place at 170 and must be
    // invisible alike.
    EXPECT_EQ(dmStgSlctEntryAlpha(560.0f, 160.0f, 0), 0);
    EXPECT_EQ(dmStgSlctEntryAlpha(-220.0f, 160.0f, 0), 0);
    EXPECT_EQ(dmStgSlctEntryAlpha(365.0f, 160.0f, 0), 0);
    // The alpha has already reached 0 at 365, which is 195 away. Half of that, 97.5, gives 255 x
    // 0.5 = 127.5, rounded to 128.
    EXPECT_EQ(dmStgSlctEntryAlpha(267.5f, 160.0f, 0), 128);
    // 44 outside: 255 x the ease-in of 0.75 (0.5625 + 0.8 x (0.75^4 - 0.5625)).
    EXPECT_EQ(dmStgSlctEntryAlpha(170.0f, 116.0f, 1), 93);
    // 116 is 44 above the band's upper edge at 160 and 468 is 44 below its lower edge at 424. The
    // 0.75 is 1 - 44 / 176, so an entry 176 outside, as at 600, has alpha 0.
    EXPECT_EQ(dmStgSlctEntryAlpha(170.0f, 468.0f, 1), 93);
    EXPECT_EQ(dmStgSlctEntryAlpha(170.0f, 468.0f, 0), 255) << "only on the special page";
    EXPECT_EQ(dmStgSlctEntryAlpha(170.0f, 600.0f, 1), 0);
}

// Map mode from the title: the panels, the zone moves of the table (the
// caption fading out and in), A into the zone's list: the other panels
// leave in 16 frames, the entries come in over 16 and the list takes input
// a frame later; B back: out in 17, the panels return in 16, the map's
// cursor opens again.
TEST_F(StageSelect, FromTheTitleAZoneItsListAndBack) {
    ASSERT_TRUE(open(GS_SCENE_TITLE));
    DM_STGSLCT_WORK* w = work();
    EXPECT_EQ(w->mode, DM_STGSLCT_MAP_MODE);
    EXPECT_EQ(dmStgSlctReturning, 0);
    EXPECT_NE(w->map.flags & DM_WORLDMAP_CURSOR, 0u);
    EXPECT_EQ(w->map.zone, 0);
    EXPECT_FLOAT_EQ(w->panelX[0], 160.0f) << "neither the final nor the special stages open";
    EXPECT_FLOAT_EQ(w->panelY[1], 350.0f);
    EXPECT_FLOAT_EQ(w->panelY[4], -280.0f);
    EXPECT_FLOAT_EQ(w->h, 0.0f);
    EXPECT_FLOAT_EQ(w->l, 90.0f);
    for (int k = 0; k < DM_STGSLCT_PART_COUNT; ++k)
        EXPECT_NE(w->parts[k], nullptr) << "the sample has the part of entry " << k;

    // The caption of zone 0 is in; a move fades it out (lifting it) and the
    // next one in.
    ASSERT_TRUE(runUntil([&] { return w->captionFade == 0; }));
    tap(gsMenuButtons.right);
    EXPECT_EQ(w->page, 1);
    EXPECT_EQ(w->map.zone, 1);
    std::vector<int32_t> fade;
    // The tap has already run a frame, and each value is stored before the next one, so the list
    // starts with 1. It climbs to 10 and returns to 0.
    for (int i = 0; i < 20; ++i) {
        fade.push_back(w->captionFade);
        frame();
    }
    EXPECT_EQ(fade,
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(w->captionZone, 1);
    // Back on zone 0, the first tab is the current page's in the list checks below.
    tap(gsMenuButtons.left);
    ASSERT_EQ(w->page, 0);

    tap(gsMenuButtons.decide);
    EXPECT_NE(w->map.flags & DM_WORLDMAP_ZONE_CHOSEN, 0u);
    int leave = 0;
    // The limit lets a transition that does not end fail the count below instead of looping on.
    // The same guard is used for the way back.
    while (w->mode == DM_STGSLCT_MAP_MODE && leave < 100) {
        frame();
        ++leave;
    }
    EXPECT_EQ(leave, 16) << "the other panels leave in 16 frames";
    EXPECT_FLOAT_EQ(w->h, 90.0f);
    EXPECT_FLOAT_EQ(w->panelX[2], 1120.0f);
    EXPECT_FLOAT_EQ(w->entryX[3], 560.0f);
    // The entries still stand at 560 when the mode changes, so their slide is counted from here.
    // Of four, entry 3 starts on frame 3 and moves for 13, arriving exactly on frame 16.
    for (int i = 0; i < 16; ++i)
        frame();
    for (int j = 0; j < 4; ++j)
        EXPECT_FLOAT_EQ(w->entryX[j], 170.0f) << "entry " << j << " in after 16 frames";
    EXPECT_EQ(framesUntilInput(), 1) << "the slide ends a frame later";
    EXPECT_FLOAT_EQ(w->panelX[0], -416.0f);
    EXPECT_FLOAT_EQ(w->l, 0.0f);
    EXPECT_EQ(w->listTitle, 5);
    // Four tabs, shifted by 64; the current page's at time 0.
    frame();
    // Layout part 7 + k belongs to tab k. The layout gives the place before the shift, and its
    // colour at time 0 is for the current page and at time 1 for the others.
    const DkStgSlctPartPlace tab = dkStgSlctPartPlace(DK_STGSLCT_SCREEN, 7);
    ASSERT_NE(shown(DM_STGSLCT_P_TAB), nullptr);
    EXPECT_FLOAT_EQ(shown(DM_STGSLCT_P_TAB)->x, tab.x + 64.0f);
    EXPECT_TRUE(colourNear(DM_STGSLCT_P_TAB, dkStgSlctPartColour(DK_STGSLCT_SCREEN, 7, 0)));
    EXPECT_TRUE(colourNear(DM_STGSLCT_P_TAB + 1, dkStgSlctPartColour(DK_STGSLCT_SCREEN, 8, 1)));
    EXPECT_GE(alphaOf(DM_STGSLCT_P_LABEL_TIME + 1), 250) << "the mode labels are in";
    EXPECT_EQ(alphaOf(DM_STGSLCT_P_HEADER), 0) << "the header is gone";

    tap(gsMenuButtons.cancel);
    int out = 0;
    while (w->mode == DM_STGSLCT_LIST_MODE && out < 100) {
        frame();
        ++out;
    }
    EXPECT_EQ(out, 17);
    EXPECT_EQ(w->listTitle, 0);
    EXPECT_EQ(framesUntilInput(), 16) << "the panels return";
    EXPECT_FLOAT_EQ(w->panelX[0], 160.0f);
    EXPECT_FLOAT_EQ(w->h, 0.0f);
    EXPECT_NE(w->map.cursor.flags & DM_SCN_CURSOR_OPEN, 0u) << "the map's cursor is active again";
}

// Zone moves by the table of the four open combinations, every zone and
// direction: rows zone 0-5, columns up, down, left, right.
TEST_F(StageSelect, ZoneMovesOfTheFourOpenCombinations) {
    struct Combination {
        const char* what;
        bool final, special;
        int32_t moves[6][4];
    };
    // The same press leads elsewhere depending on what is open: up from zone 0 goes to 2 with
    // neither, to 4 with the final stage alone, and to 5 with the special stages alone or with
    // both.
    const Combination combinations[] = {
        {"neither",
         false,
         false,
         {{2, 2, 1, 1}, {3, 3, 0, 0}, {0, 0, 3, 3}, {1, 1, 2, 2}, {1, 1, 0, 1}, {0, 0, 0, 1}}},
        {"S only",
         false,
         true,
         {{5, 2, 1, 1}, {5, 3, 0, 0}, {0, 5, 3, 3}, {1, 1, 2, 2}, {3, 1, 5, 5}, {2, 0, 0, 1}}},
        {"F only",
         true,
         false,
         {{4, 2, 1, 1}, {4, 3, 0, 0}, {0, 0, 3, 3}, {1, 4, 2, 2}, {3, 1, 0, 1}, {2, 0, 0, 4}}},
        {"both",
         true,
         true,
         {{5, 2, 1, 1}, {4, 3, 0, 0}, {0, 5, 3, 3}, {1, 4, 2, 2}, {3, 1, 5, 5}, {2, 0, 4, 4}}},
    };
    for (const Combination& c : combinations) {
        SCOPED_TRACE(c.what);
        saveOpening(c.final, c.special);
        ASSERT_TRUE(open(GS_SCENE_TITLE));
        DM_STGSLCT_WORK* w = work();
        EXPECT_EQ(w->finalOpen, c.final ? 1 : 0);
        EXPECT_EQ(w->specialOpen, c.special ? 1 : 0);
        // The order must match the table's columns, since d indexes both.
        const int16_t directions[4] = {gsMenuButtons.up, gsMenuButtons.down, gsMenuButtons.left,
                                       gsMenuButtons.right};
        for (int32_t zone = 0; zone < 6; ++zone) {
            for (int d = 0; d < 4; ++d) {
                // The zone is set by hand on the screen and the map together, so that moves can
                // also start from zones closed in this combination: with neither open, right from
                // zone 4 leads to 1.
                w->page = zone;
                w->map.SetCursor(zone);
                tap(static_cast<uint16_t>(directions[d]));
                EXPECT_EQ(w->page, c.moves[zone][d]) << "zone " << zone << " direction " << d;
                EXPECT_EQ(w->map.zone, c.moves[zone][d]);
            }
        }
        w->page = 0;
        // The next pass opens the screen again with another save, so this one has to be gone
        // first.
        ASSERT_TRUE(leaveWithoutPad());
    }
}

// Returning from a play into list mode with every page open: rows stop at
// the ends while held and wrap on a fresh press; the special page scrolls;
// the pages wrap in their order; a D-pad change leaves both arrow glyphs at
// 12, a shoulder flashes its own; six tabs, no shift.
TEST_F(StageSelect, ListRowsPagesAndTheSpecialPagesScroll) {
    everythingOpen();
    gsGameStatus.stageId = 0;
    ASSERT_TRUE(open(GS_SCENE_GAME_MAIN));
    DM_STGSLCT_WORK* w = work();
    ASSERT_EQ(w->mode, DM_STGSLCT_LIST_MODE) << "returning without announcements: list mode";
    EXPECT_EQ(w->map.overlay.fade, 16.0f) << "the overlay shown at once";
    const uint16_t up = gsMenuButtons.up, down = gsMenuButtons.down;
    const uint16_t left = gsMenuButtons.left, right = gsMenuButtons.right;
    struct Step {
        const char* what;
        uint16_t buttons;
        bool fresh;
        int32_t item, page, row, scroll;
    };
    // The steps form a chain, each starting where the one before ended, so an inserted step shifts
    // those after it. On the special page the item is 17 + scroll + row: down from item 20 keeps
    // row 3 and scrolls to 1, giving 21, and up from 23 keeps scroll 3 and moves to row 2, giving
    // 22.
    const Step steps[] = {
        {"held up at the first item", up, false, 0, 0, 0, 0},
        {"fresh up wraps", up, true, 3, 0, 3, 0},
        {"held down at the last", down, false, 3, 0, 3, 0},
        {"fresh down wraps", down, true, 0, 0, 0, 0},
        {"held down moves", down, false, 1, 0, 1, 0},
        {"held left at the first page", left, false, 1, 0, 1, 0},
        {"fresh left wraps to the special page", left, true, 17, 5, 0, 0},
        {"held right at the last page", right, false, 17, 5, 0, 0},
        {"down", down, false, 18, 5, 1, 0},
        {"down", down, false, 19, 5, 2, 0},
        {"down", down, false, 20, 5, 3, 0},
        {"down at the bottom row scrolls", down, false, 21, 5, 3, 1},
        {"down", down, false, 22, 5, 3, 2},
        {"down", down, false, 23, 5, 3, 3},
        {"held down at the last item", down, false, 23, 5, 3, 3},
        {"fresh down goes to the first", down, true, 17, 5, 0, 0},
        {"fresh up goes to the last", up, true, 23, 5, 3, 3},
        {"up", up, false, 22, 5, 2, 3},
        {"fresh right wraps to page 0", right, true, 0, 0, 0, 0},
        {"right", right, false, 4, 1, 0, 0},
        {"right", right, false, 8, 2, 0, 0},
        {"right", right, false, 12, 3, 0, 0},
        {"right to the final stage", right, false, 16, 4, 0, 0},
        {"nothing moves on the final page", down, true, 16, 4, 0, 0},
        {"right", right, false, 17, 5, 0, 0},
        {"left", left, false, 16, 4, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // press gives a new button edge, which may wrap around. repeatHeld gives the button as one
        // held down, which moves but stops at the ends.
        if (s.fresh)
            press(s.buttons);
        else
            repeatHeld(s.buttons);
        frame();
        // The button is let go after a single frame, so the frames run while the slide settles do
        // not count as further moves.
        releasePad();
        ASSERT_TRUE(runUntil(takesInput));
        EXPECT_EQ(w->item, s.item);
        EXPECT_EQ(w->page, s.page);
        EXPECT_EQ(w->row, s.row);
        EXPECT_EQ(w->scroll, s.scroll);
    }
    EXPECT_EQ(w->arrowFlash[0], 12);
    EXPECT_EQ(w->arrowFlash[1], 12) << "D-pad changes flash neither glyph";
    EXPECT_EQ(w->map.zone, 4) << "the map's cursor follows the page";
    // The flash is read straight after the tap, while the left glyph's count is still below its
    // resting value of 12. Only then does the screen run on until it takes input.
    tap(KY_PAD_LSHOULDER);
    EXPECT_EQ(w->page, 3);
    EXPECT_LT(w->arrowFlash[0], 12);
    EXPECT_EQ(w->arrowFlash[1], 12);
    ASSERT_TRUE(runUntil(takesInput));
    EXPECT_FLOAT_EQ(shown(DM_STGSLCT_P_TAB)->x, dkStgSlctPartPlace(DK_STGSLCT_SCREEN, 7).x)
        << "six tabs: no shift";
}

// Only the special stages open: five tabs shifted by 24, the fifth for page 5.
TEST_F(StageSelect, WithOnlyTheSpecialStagesTheFifthTabStandsForThem) {
    for (int n = 0; n < GS_SAVE_MSG_COUNT; ++n)
        gsSaveSetMsgSeen(&gsGameStatus.save.progress, n);
    special(0, 1, true);
    // Stage 21 is the first special stage, item 17, so the screen returns to page 5.
    gsGameStatus.stageId = 21;
    ASSERT_TRUE(open(GS_SCENE_SPECIAL_ENTRY));
    DM_STGSLCT_WORK* w = work();
    ASSERT_EQ(w->page, 5);
    frame();
    // Layout part 11 is the fifth tab (7 + 4). With page 4 closed it takes the current page's
    // colour although the page number is 5.
    const DkStgSlctPartPlace fifth = dkStgSlctPartPlace(DK_STGSLCT_SCREEN, 11);
    ASSERT_NE(shown(DM_STGSLCT_P_TAB + 4), nullptr);
    EXPECT_FLOAT_EQ(shown(DM_STGSLCT_P_TAB + 4)->x, fifth.x + 24.0f);
    EXPECT_TRUE(colourNear(DM_STGSLCT_P_TAB + 4, dkStgSlctPartColour(DK_STGSLCT_SCREEN, 11, 0)));
    tapThenSettle(gsMenuButtons.right);
    EXPECT_EQ(w->page, 0) << "page 4 is closed";
}

// The open pages in order by what is open: right from page 0 through them
// and back to 0; a held right at the last does not wrap, a fresh left at
// page 0 goes to the last.
TEST_F(StageSelect, ThePageOrderByWhatIsOpen) {
    struct Case {
        const char* what;
        bool final, special;
        std::vector<int32_t> order;  // right from page 0
    };
    const Case cases[] = {
        {"neither", false, false, {1, 2, 3, 0}},
        {"the final stage", true, false, {1, 2, 3, 4, 0}},
        {"the special stages", false, true, {1, 2, 3, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saveOpening(c.final, c.special);
        gsGameStatus.stageId = 0;
        ASSERT_TRUE(open(GS_SCENE_GAME_MAIN));
        DM_STGSLCT_WORK* w = work();
        ASSERT_EQ(w->mode, DM_STGSLCT_LIST_MODE);
        std::vector<int32_t> order;
        // The last press of each list is the wrap, so the screen is on page 0 again when the loop
        // ends.
        for (size_t i = 0; i < c.order.size(); ++i) {
            tapThenSettle(gsMenuButtons.right);
            order.push_back(w->page);
        }
        EXPECT_EQ(order, c.order);
        tapThenSettle(gsMenuButtons.left);
        // The list ends with the wrap to 0, so the last open page is the one before it: {1, 2, 3,
        // 5, 0} gives 5.
        const int32_t last = c.order[c.order.size() - 2];
        EXPECT_EQ(w->page, last) << "a fresh left at page 0 wraps to the last";
        hold(gsMenuButtons.right);
        ASSERT_TRUE(runUntil(takesInput));
        EXPECT_EQ(w->page, last) << "a held right at the last page stays";
        ASSERT_TRUE(leaveWithoutPad());
    }
}

// Time attack: an act without a score is refused; X switches back to normal
// play (the labels' time restarts), where it opens the confirmation.
TEST_F(StageSelect, TimeAttackRefusesAnUnscoredActAndXSwitchesBack) {
    for (int n = 0; n < GS_SAVE_MSG_COUNT; ++n)
        gsSaveSetMsgSeen(&gsGameStatus.save.progress, n);
    // Only act 0 has a record. Act 1, where the cursor starts, is open but has no score, so normal
    // play accepts it and time attack does not.
    record(0);
    gsGameStatus.stageId = 1;
    gsGameStatus.playMode = 1;
    ASSERT_TRUE(open(GS_SCENE_GAME_MAIN));
    DM_STGSLCT_WORK* w = work();
    ASSERT_EQ(w->item, 1);
    ASSERT_EQ(w->playMode, 1);
    tap(gsMenuButtons.decide);
    EXPECT_EQ(w->winKind, 0) << "no score: refused";
    tap(KY_PAD_X);
    EXPECT_EQ(w->playMode, 0);
    EXPECT_EQ(w->modeLabelTime, 2) << "restarted at 1, one frame drawn";
    tap(gsMenuButtons.decide);
    EXPECT_EQ(w->winKind, DM_STGSLCT_WINDOW_CONFIRM);
    EXPECT_EQ(w->winChoice, 0);
    // Locked items are refused in either mode.
    ASSERT_TRUE(runUntil([&] { return w->winState == DM_STGSLCT_WIN_OPEN; }));
    tap(gsMenuButtons.cancel);
    ASSERT_TRUE(runUntil(takesInput));
    // Each held press moves down one row, from item 1 to the boss at item 3. That is locked
    // because acts 1 and 2 have no records, and the mode is normal play by now, so a missing score
    // is not the reason for the refusal.
    hold(gsMenuButtons.down);
    hold(gsMenuButtons.down);
    ASSERT_EQ(w->item, 3);
    tap(gsMenuButtons.decide);
    EXPECT_EQ(w->winKind, 0) << "the boss is locked";
}

// Each exit: the choice that takes it, the scene it leads to and what it
// writes into the game status.
TEST_F(StageSelect, EachExitWritesTheGameStatusAndLeadsToItsScene) {
    constexpr uint32_t kPlayBits = GS_STATUS_ACT_CLEARED | GS_STATUS_CHECKPOINT_RESTART |
                                   GS_STATUS_TIME_OUT | GS_STATUS_STAGE_LOADED |
                                   GS_STATUS_SPECIAL_STAGE | GS_STATUS_CHECKPOINT_TIME_OVER;
    struct Case {
        const char* what;
        bool everything;
        int16_t previous;
        uint16_t stage;
        int32_t playMode;
        void (*choose)(StageSelect* t);
        int16_t next;
        void (*check)();
        // True where leaving also ends the music player. The leaderboards and the ordinary way
        // back to the title leave it running, the latter having only requested that no song play.
        bool musicEnded;
    };
    // The first A opens the confirmation with choice 0, yes, selected. The second A is sent once
    // the window is open and takes that choice. Without a capture the lambda converts to the
    // table's function pointer.
    auto confirmYes = [](StageSelect* t) {
        DM_STGSLCT_WORK* w = work();
        t->tap(gsMenuButtons.decide);
        ASSERT_TRUE(t->runUntil([w] { return w->winState == DM_STGSLCT_WIN_OPEN; }));
        t->tap(gsMenuButtons.decide);
    };
    const Case cases[] = {
        {"an act: exit 0", false, GS_SCENE_GAME_MAIN, 1, 0, confirmYes, GS_SCENE_GAME_MAIN,
         [] {
             EXPECT_EQ(gsGameStatus.stageId, 1);
             EXPECT_EQ(gsGameStatus.cutsceneStage, 0xFFFF);
             EXPECT_EQ(gsGameStatus.playerKind, 0);
             EXPECT_EQ(gsGameStatus.playMode, 0);
             EXPECT_EQ(gsGameStatus.statusFlag & (kPlayBits | GS_STATUS_ALL_SPECIAL), 0u);
             EXPECT_NE(gsGameStatus.statusFlag & GS_STATUS_MENU_START, 0u);
             // The three values start at 77, 88 and 99, so a sum of 0 instead of 264 means that
             // this exit cleared the last result.
             EXPECT_EQ(gsGameStatus.lastRings + gsGameStatus.lastScore + gsGameStatus.lastClearTime,
                       0);
         },
         true},
        {"every gem held: exit 0 keeps bit 0x20", true, GS_SCENE_GAME_MAIN, 2, 1, confirmYes,
         GS_SCENE_GAME_MAIN,
         [] {
             EXPECT_EQ(gsGameStatus.stageId, 2);
             EXPECT_EQ(gsGameStatus.playMode, 1);
             EXPECT_NE(gsGameStatus.statusFlag & GS_STATUS_ALL_SPECIAL, 0u);
         },
         true},
        {"a special stage: exit 1", true, GS_SCENE_SPECIAL_ENTRY, 22, 0, confirmYes,
         GS_SCENE_SPECIAL_ENTRY,
         [] {
             EXPECT_EQ(gsGameStatus.stageId, 22);
             EXPECT_EQ(gsGameStatus.cutsceneStage, 0xFFFF);
             EXPECT_EQ(gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE, 0u);
             EXPECT_NE(gsGameStatus.statusFlag & GS_STATUS_ALL_SPECIAL, 0u);
             EXPECT_NE(gsGameStatus.statusFlag & GS_STATUS_MENU_START, 0u);
             EXPECT_EQ(gsGameStatus.lastRings, 77) << "exit 1 keeps the last result";
         },
         true},
        {"Y: the leaderboards", false, GS_SCENE_GAME_MAIN, 5, 1,
         [](StageSelect* t) { t->tap(KY_PAD_Y); }, GS_SCENE_RANKING,
         [] {
             EXPECT_EQ(dmStgSlctReturning, 1);
             EXPECT_EQ(gsGameStatus.stageId, 5);
             EXPECT_EQ(gsGameStatus.playMode, 1);
             EXPECT_EQ(gsGameStatus.cutsceneStage, 0xFFFF);
         },
         false},
        {"Y on the special page adds 4", true, GS_SCENE_SPECIAL_ENTRY, 24, 0,
         [](StageSelect* t) { t->tap(KY_PAD_Y); }, GS_SCENE_RANKING,
         [] { EXPECT_EQ(gsGameStatus.stageId, 24); }, false},
        {"B in map mode: the title", false, GS_SCENE_TITLE, 9, 0,
         [](StageSelect* t) { t->tap(gsMenuButtons.cancel); }, GS_SCENE_TITLE,
         [] {
             EXPECT_EQ(gsGameStatus.stageId, 9) << "exit 3 writes nothing";
             EXPECT_EQ(gsGameStatus.lastRings, 77);
             EXPECT_EQ(dmSndBgmRequest, DM_SONG_NONE) << "the music was asked to stop";
         },
         false},
        {"no pad: the title afresh", false, GS_SCENE_TITLE, 9, 0,
         [](StageSelect*) { gsCurrentPad = 4; }, GS_SCENE_TITLE_RESET,
         [] { EXPECT_EQ(gsGameStatus.stageId, 9); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gsSaveInitBlock(&gsGameStatus.save);
        if (c.everything)
            everythingOpen();
        // This follows everythingOpen, so the screen opens without announcements whatever that
        // wrote to the save.
        for (int n = 0; n < GS_SAVE_MSG_COUNT; ++n)
            gsSaveSetMsgSeen(&gsGameStatus.save.progress, n);
        gsGameStatus.stageId = c.stage;
        gsGameStatus.playMode = c.playMode;
        gsGameStatus.cutsceneStage = 0xFFFF;
        // Bits 1 to 8 are set before the screen opens, so a bit in that range that reads 0
        // afterwards was cleared by the exit and had not simply been clear from the start.
        gsGameStatus.statusFlag = 0x1FE;
        gsGameStatus.lastRings = 77;
        gsGameStatus.lastScore = 88;
        gsGameStatus.lastClearTime = 99;
        gsCurrentPad = 0;
        ASSERT_TRUE(open(c.previous));
        c.choose(this);
        ASSERT_TRUE(leaves());
        EXPECT_EQ(gsSeqGetState()->nextId, c.next);
        EXPECT_EQ(gsSeqGetState()->switchRequested, 1);
        EXPECT_EQ(urFadeIsDone(), 1) << "left after the fade";
        c.check();
        if (c.musicEnded)
            EXPECT_EQ(dmSndBgmPlayerIsEnded(), 1) << "a play or the title afresh: the music ended";
        else
            EXPECT_EQ(dmSndBgmPlayerIsEnded(), 0);
        // The scene switch asked for by this exit is withdrawn, or the next pass would still find
        // it and could not tell its own request from the old one.
        gsSeqGetState()->switchRequested = 0;
        gsSeqGetState()->nextId = -1;
        // Some exits leave the music player running. It is shut down and waited for here so that
        // its state in the next pass comes from that pass alone.
        dmSndBgmPlayerShutdown();
        ASSERT_TRUE(runUntil([] { return dmSndBgmPlayerIsEnded() != 0; }));
    }
}

// The confirmation: left and right choose, A on no and B close it.
TEST_F(StageSelect, TheConfirmationsNoAndBCloseIt) {
    for (int n = 0; n < GS_SAVE_MSG_COUNT; ++n)
        gsSaveSetMsgSeen(&gsGameStatus.save.progress, n);
    gsGameStatus.stageId = 0;
    ASSERT_TRUE(open(GS_SCENE_GAME_MAIN));
    DM_STGSLCT_WORK* w = work();
    auto openWindow = [&] {
        tap(gsMenuButtons.decide);
        ASSERT_TRUE(runUntil([&] { return w->winState == DM_STGSLCT_WIN_OPEN; }));
        // On the second use this also shows that the choice starts at yes again, although the
        // window was last closed on no.
        EXPECT_EQ(w->winChoice, 0);
    };
    openWindow();
    tap(gsMenuButtons.right);
    EXPECT_EQ(w->winChoice, 1);
    // A second press to the right stays on 1: the choice does not wrap.
    tap(gsMenuButtons.right);
    EXPECT_EQ(w->winChoice, 1);
    tap(gsMenuButtons.decide);
    ASSERT_TRUE(runUntil(takesInput));
    EXPECT_EQ(w->exit, 0);
    openWindow();
    tap(gsMenuButtons.cancel);
    int closing = 0;
    // winKind stays set while the window closes and turns 0 once it is gone, so the loop measures
    // the closing time. The limit of 20 ends it if the window stays.
    while (w->winKind != 0 && closing < 20) {
        frame();
        ++closing;
    }
    EXPECT_EQ(closing, 8) << "closed eight frames after the press";
    EXPECT_EQ(work(), w) << "still up";
}

// The announcements: each once, in bit order (window 2 with the white
// entry); 7 and 9 each after the map's sequence for it, the final stage's
// first. Their seen bits changed the save block: the save window saves it.
TEST_F(StageSelect, AnnouncementsInBitOrderAfterTheMapsSequencesThenSaved) {
    for (int32_t s = 0; s < 16; ++s)
        record(s);
    special(0, 1, false);
    savePresent();
    // The announcements hold back the input at this point, so the case goes on even if open()
    // returns false, provided the work record exists.
    ASSERT_TRUE(open(GS_SCENE_TITLE) || work() != nullptr);
    DM_STGSLCT_WORK* w = work();
    ASSERT_NE(w, nullptr);
    std::vector<int32_t> shownWindows;
    std::vector<uint32_t> sequences;
    ASSERT_TRUE(runUntil(
        [&] {
            // The condition is polled between frames and also does the work: it notes what is on
            // screen and answers each window until the screen takes input.
            if (w->winState == DM_STGSLCT_WIN_SEQUENCE) {
                const uint32_t playing =
                    w->map.flags & (DM_WORLDMAP_PLAY_FINAL | DM_WORLDMAP_PLAY_SPECIAL);
                // A sequence plays for many frames and is seen on each poll, so it is stored only
                // when it differs from the last one stored.
                if (playing != 0 && (sequences.empty() || sequences.back() != playing))
                    sequences.push_back(playing);
            }
            if (w->winState == DM_STGSLCT_WIN_OPEN) {
                shownWindows.push_back(w->winKind);
                // A is pressed for one frame, which takes the window out of its open state, so
                // each window is noted once. The poll then returns false, since the state it
                // looked at has passed.
                press(gsMenuButtons.decide);
                frame();
                releasePad();
                return false;
            }
            return takesInput();
        },
        6000));
    EXPECT_NE(w->flags & DM_STGSLCT_WHITE_ENTRY, 0u);
    // Nothing was marked as seen beforehand, so window 4 appears here too. Window 8 is missing,
    // which is why message 6 stays unseen below.
    EXPECT_EQ(shownWindows, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(sequences, (std::vector<uint32_t>{DM_WORLDMAP_PLAY_FINAL, DM_WORLDMAP_PLAY_SPECIAL}));
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(gsSaveIsMsgSeen(gsGameStatus.save.progress, n), n != 6) << "message " << n;
    EXPECT_TRUE(std::filesystem::exists(savePath())) << "the changed block was saved";
    EXPECT_NE(w->map.cursor.flags & DM_SCN_CURSOR_OPEN, 0u) << "then the map's cursor";
    // The next visit: nothing to announce; the map shows both open from the start.
    ASSERT_TRUE(leaveWithoutPad());
    ASSERT_TRUE(open(GS_SCENE_TITLE));
    // The save was not reset between the visits, so the seen bits from the first one are what
    // keeps the flags empty.
    EXPECT_EQ(work()->progress.msgFlags, 0u);
    EXPECT_NE(work()->map.flags & DM_WORLDMAP_FINAL_OPEN, 0u);
    EXPECT_NE(work()->map.flags & DM_WORLDMAP_SPECIAL_OPEN, 0u);
    EXPECT_EQ(work()->flags & DM_STGSLCT_WHITE_ENTRY, 0u);
}

}  // namespace
