// The ranking screen on the sample archives and a seeded local service: the
// road from the title through the stage menu to a board and its windows, the
// screen over a paused play, the menu's and the board's input, a lost pad,
// an unusable service, the display rows and the cached views, and the scene
// road title -> ranking -> title under the sequencer.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/demo/dm_snd_bgm.h"
#include "platform/win32/win32_testhooks.h"
#include "tests/game/online/rank_fixture.h"

namespace {

// Drives the ranking screen frame by frame and reads its work to see where it stands. A test seeds
// the boards, calls open(), waits with runUntil for onMenu or onBoard, and then taps buttons,
// waiting for the board again after each one. The boards have to be seeded before the screen
// fetches them, and the play mode and scenes set before it starts, as they decide between the menu
// and a board opened directly.
class RankScreen : public RankTest {
protected:
    // Asked for anew at each use, because the work is null while no screen is up.
    static DM_RANK_WORK* work() { return dmRankGetWork(); }
    // The show flag alone is not enough: it is already set while the menu slides in, when no input
    // routine is installed and a press would be lost.
    static bool onMenu() {
        const DM_RANK_WORK* w = work();
        return w != nullptr && w->inputRoutine != nullptr && (w->showFlags & DM_RANK_SHOW_MENU);
    }
    static bool onBoard() {
        const DM_RANK_WORK* w = work();
        return w != nullptr && w->inputRoutine != nullptr && (w->showFlags & DM_RANK_SHOW_ROWS);
    }
    void open(int16_t current, int16_t previous) {
        // The scenes are set before the start, which takes from them whether the screen lies over
        // a play and whether it goes straight to a board.
        setScenes(current, previous);
        dmRankStart(nullptr);
        // A failed ASSERT in this helper, as in onBoardAfter and seed, ends the helper and not the
        // test that called it.
        ASSERT_EQ(dmRankIsDone(), 0);
    }
    // A press on the board, then the frames until the board takes input again.
    void onBoardAfter(uint16_t buttons) {
        // A button the board refuses leaves it taking input, so the wait below ends at once after
        // this single frame.
        tap(buttons);
        ASSERT_TRUE(runUntil(onBoard)) << "buttons " << buttons;
    }
    // Players on a board: user 100 + i, "playerNN", value base + step x i.
    static void seed(int boardNo, int count, int32_t base, int32_t step, bool friends = false) {
        // Ids start at 100 for each board, so seeding a second board adds the same users again and
        // gives them a further entry. Score boards take a negative step, which keeps player00 the
        // best on both kinds.
        for (int i = 0; i < count; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "player%02d", i);
            ASSERT_TRUE(steamTestAddUser(100 + i, name, friends));
            ASSERT_TRUE(steamTestUploadAs(100 + i, boardNo, base + step * i, 0));
        }
    }
    static std::string rowName(int i) {
        // The name may fill its field without a terminator, so its length is bounded by the
        // field's size.
        const char* name = work()->rows[i].name;
        return std::string(name, strnlen(name, DM_RANK_NAME_SIZE));
    }
    static int logged(const std::string& line) {
        const auto& log = steamTestCallLog();
        // Counts whole lines that match exactly, so a call logged with other arguments is not
        // included.
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
};

// Every record of the other stages posted: the stage's own upload completes
// the set, so the ranking group's check unlocks the achievement.
void postEveryStageBut(int32_t actStage) {
    // The flags are added to those already there. The act left out keeps both of its posts open,
    // so the set stays incomplete until the screen has uploaded its time and its score.
    for (int32_t s = 0; s < GS_SAVE_ACT_RECORD_COUNT; ++s)
        if (s != actStage)
            gsGameStatus.save.act[s].flags |= GS_ACT_FLAG_SCORE_POSTED | GS_ACT_FLAG_TIME_POSTED;
    for (GS_SPECIAL_RECORD& r : gsGameStatus.save.special)
        r.flags |= GS_SPECIAL_FLAG_SCORE_POSTED | GS_SPECIAL_FLAG_TIME_POSTED;
}

TEST_F(RankScreen, FromTheTitleTheMenuABoardItsUploadAndDownloadWindowsAndItsRows) {
    bootOnline();
    // The times run 2050, 2250, 2450, 2650, 2850, 3050 and on. The player's 3000 falls between the
    // fifth and the sixth, which makes it row 5 counted from 0.
    seed(dmRankBoardNo(0, DM_RANK_KIND_TIME, 0), 12, 2050, 200);
    GS_STAGE_RECORD* record = &gsGameStatus.save.act[0];
    gsSaveSetActTime(record, 3000, 0);
    // The score is needed as well as the time: act 0 is the one act whose posts are still missing,
    // and the achievement waits for both.
    gsSaveSetActScore(record, 50000, 0);
    postEveryStageBut(0);
    // Called after the records are set, since it copies the save into the snapshot.
    savePresent();
    switches().callLog = true;

    open(GS_SCENE_RANKING, GS_SCENE_TITLE);
    ASSERT_TRUE(runUntil(onMenu));
    EXPECT_EQ(work()->directBoard, 0);
    EXPECT_EQ(work()->category, 0);
    for (int i = 0; i < DM_RANK_NODE_COUNT; ++i)
        EXPECT_NE(work()->nodes[i], nullptr) << "the sample has the part of node " << i;
    EXPECT_EQ(urFadeIsDone(), 1) << "the fade-in ended";
    // Nothing is unlocked while the menu is up, so the single call counted at the end must come
    // from the visit to the board.
    EXPECT_EQ(logged("SetAchievement ACH_UPLOAD_ALL_RECORDS"), 0);

    tap(gsMenuButtons.decide);
    // Holds the kinds of window in the order they appeared, with repeats in a row dropped: upload,
    // upload, download is kept as upload, download.
    std::vector<int32_t> windows;
    int downloadWindowFrames = 0;
    bool uploadedWhileUploadWindow = false;
    // The condition runs once before each frame, so it also serves as a probe that sees each state
    // the windows pass through.
    ASSERT_TRUE(runUntil([&] {
        const DM_RANK_WORK* w = work();
        if (w->showFlags & DM_RANK_SHOW_WINDOW) {
            if (windows.empty() || windows.back() != w->windowKind)
                windows.push_back(w->windowKind);
            if (w->windowKind == DM_RANK_WINDOW_UPLOAD && dmRankSysIsUploading())
                uploadedWhileUploadWindow = true;
            if (w->windowKind == DM_RANK_WINDOW_DOWNLOAD)
                ++downloadWindowFrames;
        }
        return onBoard();
    }));
    EXPECT_EQ(windows, (std::vector<int32_t>{DM_RANK_WINDOW_UPLOAD, DM_RANK_WINDOW_DOWNLOAD}));
    EXPECT_TRUE(uploadedWhileUploadWindow);
    // 8 frames of opening, 61 open and 7 of closing make at least 76.
    EXPECT_GE(downloadWindowFrames, 8 + 61 + 7) << "opening, more than 60 frames open, closing";
    EXPECT_EQ(work()->rankStage, 0);
    // Thirteen entries are on the board, the twelve seeded and the player's own, but a page holds
    // ten.
    ASSERT_EQ(work()->visibleRows, 10);
    // firstRank counts from 0 while a row's rank counts from 1.
    EXPECT_EQ(work()->firstRank, 0);
    EXPECT_EQ(work()->rows[0].rank, 1);
    EXPECT_EQ(work()->rows[0].time, 2050);
    EXPECT_EQ(rowName(0), "player00");
    EXPECT_EQ(work()->ownRow, 5) << "3000 frames is sixth";
    EXPECT_EQ(work()->rows[5].time, 3000);
    EXPECT_EQ(gsSaveIsEntryTimeSent(record, 0), 1);
    EXPECT_EQ(logged("SetAchievement ACH_UPLOAD_ALL_RECORDS"), 1)
        << "the ranking group is tested when the board shows";
}

// Over a paused play: the pause fades out, the screen runs at level 2 with
// its own players, cancel leaves it without a scene switch, the pause fades
// back in; each fade runs to its end.
TEST_F(RankScreen, OverAPausedPlayItOpensOnTheStagesBoardAndLeavesOnCancel) {
    struct Case {
        int16_t previous;
        bool direct;
    };
    // From the stage select the screen opens on the stage's board and one cancel leaves it; from
    // the title it opens on the menu, and a cancel on the board comes back there first. Both
    // passes share one test, so each must clean up after itself.
    for (const Case c : {Case{GS_SCENE_STAGE_SELECT, true}, Case{GS_SCENE_TITLE, false}}) {
        SCOPED_TRACE(c.previous);
        bootOnline();
        gsGameStatus.stageId = 5;  // zone 1, act 1
        gsGameStatus.playMode = 1;
        seed(dmRankBoardNo(5, DM_RANK_KIND_TIME, 0), 4, 1000, 10);
        GS_TASK_HEADER* play = gsTaskCreate(
            "PLAY", 0, [](GS_TASK_HEADER* h) { ++*static_cast<int*>(gsTaskGetWork(h)); }, nullptr,
            0, 0, 0x1000, sizeof(int));
        ASSERT_NE(play, nullptr);
        setScenes(GS_SCENE_GAME_MAIN, c.previous);

        urFadeStartPresetAlways(1, 1, 20);  // the pause's fade-out
        gsTaskSetPause2();
        ASSERT_TRUE(runUntil([] { return urFadeIsDone() != 0; }, 40));
        // Read after the fade has ended, so a run made before the pause took hold is not counted
        // against the screen.
        const int runsBefore = *static_cast<int*>(gsTaskGetWork(play));
        open(GS_SCENE_GAME_MAIN, c.previous);
        EXPECT_EQ(rankFromGame, 1);
        EXPECT_EQ(gsTaskPauseRequested, GS_PAUSE_MENU);
        if (c.direct) {
            ASSERT_TRUE(runUntil(onBoard));
            // Stage 5 is category 1, act 1, both counted from 0: 4 x 1 + 1.
            EXPECT_EQ(work()->category, 1);
            EXPECT_EQ(work()->act, 1);
            EXPECT_EQ(work()->rankStage, 5);
            EXPECT_EQ(work()->timeBoards, 1) << "time attack";
            EXPECT_EQ(work()->visibleRows, 4);
        } else {
            ASSERT_TRUE(runUntil(onMenu));
            tap(gsMenuButtons.decide);
            ASSERT_TRUE(runUntil(onBoard));
            tap(gsMenuButtons.cancel);
            ASSERT_TRUE(runUntil(onMenu)) << "cancel on the board goes back to the menu";
        }
        ASSERT_NE(work()->bgmPlayer, nullptr);
        EXPECT_NE(work()->bgmPlayer->flags & 0x80000000u, 0u);
        EXPECT_NE(work()->sePlayer, nullptr);
        // In both cases the screen is now at its outermost level, the direct board or the menu, so
        // this cancel ends it.
        tap(gsMenuButtons.cancel);
        ASSERT_TRUE(runUntil([] { return dmRankIsDone() != 0; }));
        EXPECT_EQ(urFadeIsDone(), 1) << "the screen's fade-out ran to its end";
        EXPECT_EQ(*static_cast<int*>(gsTaskGetWork(play)), runsBefore) << "the play stayed paused";
        EXPECT_EQ(gsTaskPauseRequested, GS_PAUSE_NONE);
        EXPECT_EQ(gsSeqGetState()->switchRequested, 0) << "no scene switch over a play";
        EXPECT_EQ(gsSound.bgmMask, 0u) << "its music record is given back";
        urFadeStartPresetAlways(0, 1, 20);  // the pause's fade-in
        ASSERT_TRUE(runUntil([] { return urFadeIsDone() != 0; }, 40));
        // The task is killed and a frame run before the next pass creates another one. The two
        // resets then empty the service, so that pass can boot and seed it afresh.
        gsTaskKill(play);
        frame();
        steamTestReset();
        gsSteamTestReset();
    }
}

// Holding a direction stops at the menu's ends; a fresh press wraps.
TEST_F(RankScreen, TheStageMenuStopsAtItsEndsWhileHeldAndWrapsOnAFreshPress) {
    bootOnline();
    open(GS_SCENE_RANKING, GS_SCENE_TITLE);
    ASSERT_TRUE(runUntil(onMenu));
    DM_RANK_WORK* w = work();
    struct Step {
        const char* what;
        bool fresh;
        int16_t button;
        int32_t category, act;  // after
    };
    // Each step starts where the one before it ended, so the order is part of the test. Category 0
    // has acts 0 to 3, category 4 has act 0 alone and category 5 has acts 0 to 6. A change of
    // category cuts the act to the last one there: act 6 becomes 0 in category 4, and act 4
    // becomes 3 in category 0.
    const Step steps[] = {
        {"held up at category 0", false, gsMenuButtons.up, 0, 0},
        {"fresh up wraps", true, gsMenuButtons.up, 5, 0},
        {"held down at category 5", false, gsMenuButtons.down, 5, 0},
        {"held left at act 0", false, gsMenuButtons.left, 5, 0},
        {"fresh left wraps", true, gsMenuButtons.left, 5, 6},
        {"held right at the last act", false, gsMenuButtons.right, 5, 6},
        {"up from act 6 to the final stage", false, gsMenuButtons.up, 4, 0},
        {"held down", false, gsMenuButtons.down, 5, 0},
        {"fresh right", true, gsMenuButtons.right, 5, 1},
        {"fresh right", true, gsMenuButtons.right, 5, 2},
        {"fresh right", true, gsMenuButtons.right, 5, 3},
        {"fresh right", true, gsMenuButtons.right, 5, 4},
        {"fresh down wraps, act kept to 3", true, gsMenuButtons.down, 0, 3},
        {"held right at the last act", false, gsMenuButtons.right, 0, 3},
        {"fresh right wraps", true, gsMenuButtons.right, 0, 0},
        {"held down", false, gsMenuButtons.down, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const auto bit = static_cast<uint16_t>(s.button);
        // A fresh step sets pressed, repeat and held; a held one leaves pressed at 0. That
        // difference alone decides whether an end wraps.
        if (s.fresh)
            press(bit);
        else
            repeatHeld(bit);
        frame();
        // Released after one frame, so that no step moves the cursor twice.
        releasePad();
        EXPECT_EQ(w->category, s.category);
        EXPECT_EQ(w->act, s.act);
    }
}

// The board's buttons, on stage 0's boards from the stage select (time attack).
TEST_F(RankScreen, TheBoardsInput) {
    bootOnline();
    // Twenty-five rows give two full pages and a part of a third, enough to turn a page and come
    // back.
    seed(dmRankBoardNo(0, DM_RANK_KIND_TIME, 0), 25, 1000, 10);
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(steamTestUploadAs(200 + i, dmRankBoardNo(0, DM_RANK_KIND_TIME, 1), 900 + i, 0));
    // Play mode 1 makes the directly opened board a time board, which is the one seeded here.
    gsGameStatus.playMode = 1;
    open(GS_SCENE_RANKING, GS_SCENE_STAGE_SELECT);
    ASSERT_TRUE(runUntil(onBoard));
    DM_RANK_WORK* w = work();
    ASSERT_EQ(w->directBoard, 1);
    ASSERT_EQ(w->visibleRows, 10);
    const uint16_t up = static_cast<uint16_t>(gsMenuButtons.up);
    const uint16_t down = static_cast<uint16_t>(gsMenuButtons.down);

    {
        SCOPED_TRACE("a full page turns from row 9 to the next ten, cursor on row 0");
        // Nine presses take the cursor from row 0 to row 9; the tenth, below, turns the page.
        for (int i = 0; i < 9; ++i)
            onBoardAfter(down);
        EXPECT_EQ(w->cursorRow, 9);
        EXPECT_EQ(w->firstRank, 0);
        onBoardAfter(down);
        EXPECT_EQ(w->firstRank, 10);
        EXPECT_EQ(w->cursorRow, 0);
        // A row's rank is firstRank + row + 1, so the second page runs from 10 + 0 + 1 = 11 to 10
        // + 9 + 1 = 20.
        EXPECT_EQ(w->rows[0].rank, 11);
        EXPECT_EQ(w->rows[9].rank, 20);
        onBoardAfter(up);  // back from row 0 to the last row of the page before
        EXPECT_EQ(w->firstRank, 0);
        EXPECT_EQ(w->cursorRow, 9);
        repeatHeld(up);  // held at row 0 of the first page: nothing
        for (int i = 0; i < 9; ++i)
            onBoardAfter(up);
        releasePad();
        // The cursor is on row 0 of the first page by now. Unlike the stage menu, the board does
        // not wrap on a fresh press.
        onBoardAfter(up);
        EXPECT_EQ(w->firstRank, 0);
        EXPECT_EQ(w->cursorRow, 0);
    }
    {
        SCOPED_TRACE("Y: the variant, a page of seven that refuses down from row 6");
        onBoardAfter(KY_PAD_Y);
        EXPECT_EQ(w->variant, 1);
        // The variant is held twice, by the screen and by the system's request, and both must have
        // changed.
        EXPECT_EQ(dmRankSysInstance->reqVariant, 1);
        ASSERT_EQ(w->visibleRows, 7);
        for (int i = 0; i < 6; ++i)
            onBoardAfter(down);
        EXPECT_EQ(w->cursorRow, 6);
        // Row 6 is the last of a page that is not full, so there is no next page to turn to.
        onBoardAfter(down);
        EXPECT_EQ(w->cursorRow, 6);
        EXPECT_EQ(w->firstRank, 0);
    }
    {
        SCOPED_TRACE("X: time and score boards");
        onBoardAfter(KY_PAD_X);
        EXPECT_EQ(w->timeBoards, 0);
        EXPECT_EQ(dmRankSysInstance->reqKind, DM_RANK_KIND_SCORE);
        // No score was seeded for this stage, so the board is empty and the cursor rests on row 0.
        EXPECT_EQ(w->visibleRows, 0);
        EXPECT_EQ(w->cursorRow, 0);
        onBoardAfter(KY_PAD_X);
        EXPECT_EQ(w->timeBoards, 1);
        // Seven rows again, not ten: the variant chosen with Y outlives the change between time
        // and score.
        EXPECT_EQ(w->visibleRows, 7);
    }
    {
        SCOPED_TRACE("the views: only the friends view opens the board again");
        // An open clears the list view; a fetch of the page views leaves it.
        const int32_t views[] = {1, 2, 0};
        const int32_t listModes[] = {0, 1, 0};
        for (int k = 0; k < 3; ++k) {
            // A marker far down the list, where the seeded rows do not reach. It survives the
            // first press, which fetches another page view, and is gone after the second and the
            // third, where entering and leaving the friends view each open the board again.
            dmRankSysInstance->listRows[100].rank = 4242;
            onBoardAfter(static_cast<uint16_t>(gsMenuButtons.right));
            EXPECT_EQ(w->view, views[k]);
            EXPECT_EQ(dmRankSysInstance->listMode, listModes[k]);
            EXPECT_EQ(dmRankSysInstance->listRows[100].rank == 4242, k == 0) << "view " << views[k];
        }
        EXPECT_EQ(dmRankSysInstance->pageAround, 0);
        onBoardAfter(static_cast<uint16_t>(gsMenuButtons.left));
        EXPECT_EQ(w->view, 2) << "left wraps";
        onBoardAfter(static_cast<uint16_t>(gsMenuButtons.left));
        EXPECT_EQ(w->view, 1);
        onBoardAfter(static_cast<uint16_t>(gsMenuButtons.left));
        EXPECT_EQ(w->view, 0);
    }
    {
        SCOPED_TRACE(
            "the shoulders walk the 24 rank stages in a circle; Y is refused where forced");
        std::vector<int32_t> walked;
        for (int i = 0; i < 24; ++i) {
            onBoardAfter(KY_PAD_RSHOULDER);
            walked.push_back(w->rankStage);
            EXPECT_EQ(dmRankSysInstance->reqStage, w->rankStage);
            // Where the variant is forced, the request carries variant A while the screen keeps
            // the player's own choice, so the two may differ here.
            if (dmRankVariantIsForced(w)) {
                const int32_t variant = w->variant;
                // A plain tap, because onBoardAfter would wait for the board to come back and so
                // hide a reload that Y had started.
                tap(KY_PAD_Y);
                EXPECT_TRUE(onBoard()) << "nothing happens at stage " << w->rankStage;
                EXPECT_EQ(w->variant, variant);
                EXPECT_EQ(dmRankSysInstance->reqVariant, DM_RANK_VARIANT_A);
            }
        }
        std::vector<int32_t> expected;
        // The walk starts on stage 0, so it reads 1 to 23 and then 0.
        for (int i = 1; i <= 24; ++i)
            expected.push_back(i % 24);
        EXPECT_EQ(walked, expected);
        // One step left from stage 0 goes round to stage 23, the last act of category 5, whose
        // seven acts are stages 17 to 23.
        onBoardAfter(KY_PAD_LSHOULDER);
        EXPECT_EQ(w->rankStage, 23);
        EXPECT_EQ(w->category, 5);
        EXPECT_EQ(w->act, 6);
    }
}

TEST_F(RankScreen, ALostPadLeavesForTheFreshTitle) {
    bootOnline();
    open(GS_SCENE_RANKING, GS_SCENE_TITLE);
    ASSERT_TRUE(runUntil(onMenu));
    tap(gsMenuButtons.decide);
    ASSERT_TRUE(runUntil(onBoard));
    // With this pad number the screen acts as though no pad were connected.
    gsCurrentPad = 4;
    ASSERT_TRUE(runUntil([] { return dmRankIsDone() != 0; }));
    // The way out is the title's reset scene, not the title scene the screen was opened from.
    EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_TITLE_RESET);
    EXPECT_EQ(gsSeqGetState()->switchRequested, 1);
    EXPECT_EQ(dmSndBgmPlayerIsEnded(), 1) << "the menu music was shut down first";
    EXPECT_EQ(dmRankSysInstance, nullptr);
}

TEST_F(RankScreen, AnUnusableServiceIsToldInAMessageBoxAndTheScreenLeaves) {
    // Set before the screen opens; bootOnline is left out so that the screen itself meets the
    // failing start.
    switches().failInit = true;
    // The count is compared with its value here, so boxes shown by earlier tests do not matter.
    const int boxes = win32TestMessageBoxCount();
    testing::internal::CaptureStdout();
    open(GS_SCENE_RANKING, GS_SCENE_STAGE_SELECT);
    bool rowsShown = false;
    ASSERT_TRUE(runUntil([&] {
        // Gathered over all the frames, since the work at the end could not tell whether rows had
        // been up for a moment.
        rowsShown = rowsShown || (work() != nullptr && (work()->showFlags & DM_RANK_SHOW_ROWS));
        return dmRankIsDone() != 0;
    }));
    // The whole output is compared, so the failure is reported once and nothing else is printed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SteamAPI_Init() failed\n");
    EXPECT_EQ(win32TestMessageBoxCount(), boxes + 1);
    EXPECT_STREQ(win32TestLastMessageBoxText(), "Steam must be running to see Leaderboards.\n");
    EXPECT_STREQ(win32TestLastMessageBoxCaption(), "Steam error");
    EXPECT_FALSE(rowsShown);
    EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_STAGE_SELECT) << "back where it came from";
    EXPECT_EQ(gsSeqGetState()->switchRequested, 1);
}

// The display rows from the leaderboard system's rows, and what their nodes show.
TEST_F(RankScreen, DisplayRowsAreBoundedAndShownAsDigitsGlyphsAndTime) {
    // Here the display functions are called directly, with no screen task and no service booted;
    // the frame brings the system to its idle state.
    dmRankSysCreate();
    frame();
    dmRankSys* sys = dmRankSysInstance;
    ASSERT_EQ(sys->state, DM_RANK_SYS_IDLE);
    // make_unique zeroes the work, so fields the test does not set start at 0.
    auto w = std::make_unique<DM_RANK_WORK>();
    dmRankDispBuild(w.get());
    dmRankDispClearViews(w.get());
    struct Row {
        int32_t rank;
        const char* name;
        int32_t value;
        int32_t region, superForm, own;
    };
    // The rows sit on the limits: a rank of exactly 1000000 with a name too long, a rank above it
    // with bytes outside ASCII, a score beyond nine digits, and an empty name with the value 0.
    const Row rows[] = {
        {1000000, "ABCDEFGHIJKLMNOPQRS", 36000, 7, 5, 0},
        {1234567, "\xE3\x81\x82\xE3\x81\x84z", 1234560, 2, 1, 1},
        {5, "x", 1000000005, 0, 0, 0},
        {12, "", 0, 3, 2, 1},
    };
    // The page is filled by hand in place of a download. It must be marked valid and given its
    // count before the visible rows are asked for.
    sys->pageValid = 1;
    sys->pageCount = 4;
    for (int i = 0; i < 4; ++i) {
        DM_RANK_ROW& r = sys->pageRows[i];
        r = DM_RANK_ROW{rows[i].rank, rows[i].rank,  {}, rows[i].value, rows[i].superForm,
                        rows[i].own,  rows[i].region};
        std::snprintf(r.name, sizeof r.name, "%s", rows[i].name);
    }
    w->visibleRows = dmRankSysVisibleRows();
    ASSERT_EQ(w->visibleRows, 4);
    dmRankDispFill(w.get());
    // Rows 1 and 3 are both marked as the player's own, and the later one is kept.
    EXPECT_EQ(w->ownRow, 3) << "the last own row";
    // The two leading characters take three bytes each in UTF-8, and each byte becomes a space:
    // six spaces, then z.
    EXPECT_STREQ(sys->pageRows[1].name, "      z") << "the system's copy changes too";

    DM_RANK_ROW_LOOK look[4];
    w->timeBoards = 1;
    for (int i = 0; i < 4; ++i)
        dmRankRowLook(w.get(), i, &look[i]);
    using V = std::vector<int32_t>;
    auto v = [](const int32_t* p, int n) { return V(p, p + n); };
    // Digits are set to the right in seven places and -1 hides a place, so rank 5 is six hidden
    // places and a 5.
    EXPECT_EQ(v(look[0].rank, 7), (V{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(v(look[1].rank, 7), (V{1, 0, 0, 0, 0, 0, 0})) << "at most 1000000";
    EXPECT_EQ(v(look[2].rank, 7), (V{-1, -1, -1, -1, -1, -1, 5}));
    // A glyph is the character's code plus one. P is the sixteenth letter, so it stands in the
    // last place, index 15.
    EXPECT_EQ(look[0].glyph[15], 'P' + 1) << "16 characters of a longer name";
    // A space has code 32 and so shows as 33; the place after the name's last character is -1.
    EXPECT_EQ(v(look[1].glyph, 8), (V{33, 33, 33, 33, 33, 33, 'z' + 1, -1}));
    EXPECT_EQ(look[3].glyph[0], -1);
    // At 60 frames a second 36000 frames are 600 seconds, ten minutes, which the single minutes
    // digit cannot show. Places 1 and 4 hold the separators, numbered 0 and 1, between the digits
    // 9, 59 and 99.
    EXPECT_EQ(v(look[0].time, 7), (V{9, 0, 5, 9, 1, 9, 9})) << "36000 frames show 9:59.99";
    EXPECT_EQ(v(look[0].score, 9), V(9, -1)) << "no score on a time board";
    // The region 7 and the form 5 given above are held to the highest values shown, 3 and 2.
    EXPECT_EQ(look[0].region, 3);
    EXPECT_EQ(look[0].superForm, 2);
    EXPECT_EQ(look[0].ownMark, -1);
    EXPECT_EQ(look[3].ownMark, 0);

    w->timeBoards = 0;
    dmRankRowLook(w.get(), 1, &look[1]);
    dmRankRowLook(w.get(), 2, &look[2]);
    dmRankRowLook(w.get(), 3, &look[3]);
    EXPECT_EQ(v(look[1].score, 9), (V{-1, -1, 1, 2, 3, 4, 5, 6, 0})) << "1,234,560: seven digits";
    // 1000000005 does not fit in nine digits and is shown as 999999990.
    EXPECT_EQ(v(look[2].score, 9), (V{9, 9, 9, 9, 9, 9, 9, 9, 0}));
    // The units digit stays visible for a score of 0.
    EXPECT_EQ(v(look[3].score, 9), (V{-1, -1, -1, -1, -1, -1, -1, -1, 0}));
    EXPECT_EQ(v(look[1].time, 7), V(7, -1));
    // look[0] still holds row 0, whose units digit is 0, so a -1 here shows that the call blanked
    // it.
    dmRankRowLook(w.get(), 4, &look[0]);
    EXPECT_EQ(look[0].rank[6], -1) << "no row past the visible ones";

    // No screen task ends here to give back the two name buffers, so the test frees them.
    kyHeapFree(w->rowNames);
    kyHeapFree(w->viewNames);
}

// Score rows shown, time rows shown, back to the score boards with the
// download window closed at once: the score rows from the cache. A stage
// change empties the cache.
TEST_F(RankScreen, TheCachedViewsShowAtOnceAndAStageChangeEmptiesThem) {
    bootOnline();
    // Six score rows and three time rows, so the row count alone tells which board is showing.
    seed(dmRankBoardNo(0, DM_RANK_KIND_SCORE, 0), 6, 5000, -100);
    seed(dmRankBoardNo(0, DM_RANK_KIND_TIME, 0), 3, 1000, 10);
    open(GS_SCENE_RANKING, GS_SCENE_STAGE_SELECT);  // playMode 0: score boards
    ASSERT_TRUE(runUntil(onBoard));
    DM_RANK_WORK* w = work();
    ASSERT_EQ(w->timeBoards, 0);
    ASSERT_EQ(w->visibleRows, 6);
    const std::string scoreFirst = rowName(0);
    onBoardAfter(KY_PAD_X);
    ASSERT_EQ(w->visibleRows, 3);

    // The download window cancelled as soon as it opens.
    auto cancelledSwitch = [&](uint16_t buttons) {
        tap(buttons);
        ASSERT_TRUE(runUntil([&] { return (w->showFlags & DM_RANK_SHOW_WINDOW) != 0; }));
        // The window is in its opening at first; the cancel waits until the timer shows it fully
        // open.
        ASSERT_TRUE(runUntil([&] { return w->windowTimer >= 1.0f; }, 20));
        const int before = frameNumber;
        tap(static_cast<uint16_t>(gsMenuButtons.cancel));
        ASSERT_TRUE(runUntil(onBoard, 40));
        // Left alone, the window stays open for more than 60 frames, so fewer than 20 shows that
        // the cancel cut it short.
        EXPECT_LT(frameNumber - before, 20) << "no minute of waiting";
        EXPECT_EQ(w->downloadCancelled, 1);
    };
    cancelledSwitch(KY_PAD_X);
    EXPECT_EQ(w->timeBoards, 0);
    EXPECT_EQ(w->visibleRows, 6) << "the score rows, from the cache";
    EXPECT_EQ(rowName(0), scoreFirst);

    cancelledSwitch(KY_PAD_RSHOULDER);
    EXPECT_EQ(w->rankStage, 1);
    // The cancel keeps the new stage's rows from being shown, and with the cache emptied there are
    // no older ones to fall back on.
    EXPECT_EQ(w->visibleRows, 0) << "the cache went with the stage";
    for (const DM_RANK_VIEW& view : w->views)
        EXPECT_EQ(view.visibleRows, 0);
}

// A board asked for while a download still runs (one whose window the player
// closed early) is opened once that download has ended, so its rows are its own.
TEST_F(RankScreen, ABoardAskedForDuringADownloadOpensWhenItEnds) {
    bootOnline();
    seed(dmRankBoardNo(0, DM_RANK_KIND_SCORE, 0), 6, 5000, -100);
    seed(dmRankBoardNo(0, DM_RANK_KIND_TIME, 0), 3, 1000, 10);
    open(GS_SCENE_RANKING, GS_SCENE_STAGE_SELECT);
    ASSERT_TRUE(runUntil(onBoard));
    ASSERT_EQ(work()->timeBoards, 0);
    // A slow download the early close left running: the service here answers
    // at once, so the system is held in its downloading state for a while.
    dmRankSysInstance->state = DM_RANK_SYS_DOWNLOADING;
    // A plain tap, since onBoardAfter would wait for a board that cannot open while the state is
    // held.
    tap(KY_PAD_X);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(dmRankSysInstance->reqKind, DM_RANK_KIND_SCORE) << "not yet opened";
    dmRankSysInstance->state = DM_RANK_SYS_IDLE;
    ASSERT_TRUE(runUntil(onBoard));
    EXPECT_EQ(dmRankSysInstance->reqKind, DM_RANK_KIND_TIME);
    EXPECT_EQ(work()->visibleRows, 3) << "the time board's rows";
    // The count and the first value both belong to the time board; the score board would give six
    // rows from 5000.
    EXPECT_EQ(work()->rows[0].time, 1000);
}

// The road the player takes: the title's ranking item, a board, back to the
// title, under the sequencer (the title's own screens emptied).
TEST_F(RankScreen, TheSceneRoadFromTheTitleThroughABoardBackToTheTitle) {
    // Static, because the switch hook below captures nothing and can reach no local variable. It
    // is cleared in case the test runs more than once in a process.
    static std::vector<std::string> trace;
    trace.clear();
    // The sequencer keeps a pointer to this table, so it must outlast the test's own scope. The
    // real table is copied and left unchanged.
    static GS_SEQ_ENTRY table[GS_SEQ_SCENE_COUNT];
    std::copy(std::begin(gsSeqTable), std::end(gsSeqTable), table);
    table[GS_SCENE_TITLE_RESET].start = nullptr;
    table[GS_SCENE_TITLE].start = nullptr;
    bootOnline();
    seed(dmRankBoardNo(0, DM_RANK_KIND_TIME, 0), 3, 1000, 10);
    gsSeqCreate();
    // Exchanged before the first frame, so that the title scenes start without their own screens.
    gsSeqGetState()->table = table;
    gsSeqSetNext(GS_SCENE_TITLE);
    // Installed before the frame that makes the first switch, so the trace begins with the step to
    // the title.
    gsSeqSetSwitchHook([](int from, int to) {
        trace.push_back(std::to_string(from) + " -> " + std::to_string(to));
    });
    frame();
    gsSeqSetNext(GS_SCENE_RANKING);  // the title's ranking item
    gsSeqRequestNext();
    ASSERT_TRUE(runUntil(onMenu));
    // The slides, frame by frame: the menu out (22.5 + 2t a frame, the header
    // 12 a frame), the board in from 1000, and back.
    auto framesUntil = [&](const std::function<bool()>& done) {
        int frames = 0;
        // The condition is tested before each frame, so the result is the number of frames run
        // until it held. A result of 100 means that it never did.
        while (!done() && frames < 100) {
            frame();
            ++frames;
        }
        return frames;
    };
    DM_RANK_WORK* w = work();
    tap(gsMenuButtons.decide);  // the slide starts with the next frame
    frame();
    EXPECT_FLOAT_EQ(w->menuX, 22.5f);
    EXPECT_FLOAT_EQ(w->headerHeight, 12.0f);
    frame();
    // The speed grows by 2 each frame: 22.5 in the first and 24.5 in the second.
    EXPECT_FLOAT_EQ(w->menuX, 22.5f + 24.5f);
    // The two frames above and these 17 make 19, in which the menu moves 19 x 22.5 + 2 x 171 =
    // 769.5 units.
    EXPECT_EQ(framesUntil([&] { return (w->showFlags & DM_RANK_SHOW_BOARD) != 0; }), 17)
        << "the menu is out after 19 frames";
    EXPECT_EQ(framesUntil([&] { return w->boardX == 0.0f; }), 20);
    ASSERT_TRUE(runUntil(onBoard));
    EXPECT_EQ(work()->visibleRows, 3);
    tap(gsMenuButtons.cancel);
    EXPECT_EQ(framesUntil([&] { return (w->showFlags & DM_RANK_SHOW_MENU) != 0; }), 20)
        << "the board leaves in 20 frames, speeding up";
    // The menu shows from the start of its slide but takes input 19 frames later, which is why
    // onMenu tests both.
    EXPECT_EQ(framesUntil(onMenu), 19);
    tap(gsMenuButtons.cancel);
    ASSERT_TRUE(runUntil([] { return trace.size() >= 3; }));
    // Scene 4 is the title and 7 the ranking, so the trace reads start to title, title to ranking,
    // and back.
    EXPECT_EQ(trace, (std::vector<std::string>{"0 -> 4", "4 -> 7", "7 -> 4"}));
    EXPECT_EQ(dmRankIsDone(), 1);
}

}  // namespace
