// The ranking screen's task: its steps from loading to the exit, the stage
// menu's and the board's input, the board actions and the window machine.
#include "game/online/dm_rank.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "game/demo/dm_snd_bgm.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_rank_sys.h"
#include "game/online/gs_achieve.h"
#include "game/online/gs_steam.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_pad.h"

// Shows the leaderboards through a chain of steps: load, build, fade in, start the leaderboard
// system, then the stage menu or directly a board, and at last a way out that undoes it all. In a
// frame dmRankMain runs the window machine, then the main step, then the drawing. Input routines
// only raise request flags, which the stage menu and board steps take and act on. Board steps ask
// for a window and wait for its closed flag, so transfers and windows stay in step. rankFromGame
// selects between resuming a paused play and handing over to another scene at the end.
GS_TASK_HEADER** rankTaskCell = nullptr;
// 1 when the screen lies over a paused play. It then uses sound players of its own and resumes the
// play at the end instead of changing the scene.
int32_t rankFromGame = 0;
uint32_t rankGamePicture = 0;

namespace {

GS_TASK_HEADER* taskCell = nullptr;  // what rankTaskCell points at

// A music record marked as taken by a screen.
constexpr uint32_t kBgmTakenByScreen = 0x80000000u;

constexpr float kMenuSlide = 720.0f;
constexpr float kHeaderHeight = 192.0f;
constexpr float kHeaderStep = 12.0f;
constexpr float kBoardSlide = 1000.0f;
// The slides gain speed: frame t moves by distance / 32 + 2t, so they end well before 32 frames.
constexpr float kSlideFrames = 32.0f;  // the slides' base step is distance / 32
constexpr int32_t kFadeFrames = 32;
constexpr int32_t kWindowMinFrames = 60;
constexpr float kWindowStep = 1.0f / 8.0f;

DM_RANK_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_RANK_WORK*>(gsTaskGetWork(header));
}

// Over a play the cue needs the screen's own player; without one, before its allocation or after
// its release, the cue is silent.
void playCue(DM_RANK_WORK* w, const char* cue) {
    if (!rankFromGame)
        gsSoundPlaySe(nullptr, cue);
    else if (w->sePlayer != nullptr)
        gsSoundPlaySe(w->sePlayer, cue);
}

// A sum beyond the last rank stage falls back to stage 0, so the result can index the stage
// tables.
int32_t computeRankStage(const DM_RANK_WORK* w) {
    const int32_t stage = dmRankCategoryFirstStage[w->category] + w->act;
    return stage > DM_RANK_STAGE_COUNT - 1 ? 0 : stage;
}

uint16_t menuBit(int16_t bit) { return static_cast<uint16_t>(bit); }

// A request for one of the two windows; what the last one of its kind left is forgotten.
void askWindow(DM_RANK_WORK* w, int32_t kind) {
    // Steps wait on the closed flag, so it must be cleared with the request. A flag left by the
    // last window would let them pass before the new transfer has even started.
    w->pendingWindows |= 1u << kind;
    if (kind == DM_RANK_WINDOW_UPLOAD) {
        w->flags &= ~DM_RANK_UPLOAD_CLOSED;
        w->uploadCancelled = 0;
    } else {
        w->flags &= ~DM_RANK_DOWNLOAD_CLOSED;
        w->downloadCancelled = 0;
    }
}

// ---- steps ----

void stepLoad(DM_RANK_WORK* w);
void stepBuild(DM_RANK_WORK* w);
void stepWaitBuild(DM_RANK_WORK* w);
void stepFadeIn(DM_RANK_WORK* w);
void stepSetup(DM_RANK_WORK* w);
void stepWaitFade(DM_RANK_WORK* w);
void stepSteamCheck(DM_RANK_WORK* w);
void stepWaitSystem(DM_RANK_WORK* w);
void stepStageMenu(DM_RANK_WORK* w);
void stepMenuOut(DM_RANK_WORK* w);
void stepBoardIn(DM_RANK_WORK* w);
void stepOpenBoard(DM_RANK_WORK* w);
void stepWaitUpload(DM_RANK_WORK* w);
void stepFetchRows(DM_RANK_WORK* w);
void stepShowRows(DM_RANK_WORK* w);
void stepBoard(DM_RANK_WORK* w);
void stepBoardOut(DM_RANK_WORK* w);
void stepMenuIn(DM_RANK_WORK* w);
void stepClose(DM_RANK_WORK* w);
void stepWaitFadeOut(DM_RANK_WORK* w);
void stepFree(DM_RANK_WORK* w);
void stepWaitMusic(DM_RANK_WORK* w);

void stageMenuInput(DM_RANK_WORK* w);
void boardInput(DM_RANK_WORK* w);

void windowIdle(DM_RANK_WORK* w);

// The next step, with the input routine it reads (none while a step runs
// that takes no input).
void setStep(DM_RANK_WORK* w, DM_RANK_PROC step) {
    w->mainStep = step;
    // The sliding steps use this count as their time t, so it must start at 0 with each step.
    w->stepFrames = 0;
}

void enter(DM_RANK_WORK* w, DM_RANK_PROC step, DM_RANK_PROC input) {
    setStep(w, step);
    w->inputRoutine = input;
}

void enterStageMenu(DM_RANK_WORK* w) {
    enter(w, stepStageMenu, stageMenuInput);
    gsSeqTrace("ranking: stage menu");
}
void enterBoard(DM_RANK_WORK* w) {
    enter(w, stepBoard, boardInput);
    gsSeqTrace("ranking: board");
}
void enterOpenBoard(DM_RANK_WORK* w) { enter(w, stepOpenBoard, nullptr); }
void enterFetchRows(DM_RANK_WORK* w) { enter(w, stepFetchRows, nullptr); }

// Every way out: the leaderboard system is asked to go first.
void beginExit(DM_RANK_WORK* w) {
    // The input routine is dropped as well, so no further request is raised during the exit.
    enter(w, stepClose, nullptr);
    dmRankSysStop();
    // With this flag gone dmRankMain no longer tests for a lost pad, so the exit cannot be started
    // over by it.
    w->flags &= ~DM_RANK_LIVE;
}

void stepLoad(DM_RANK_WORK* w) {
    for (int i = 0; i < DM_RANK_FILE_COUNT; ++i)
        dmScreenArcRequest(&w->files[i], dmRankFilePath(i, dmScreenLanguage()));
    setStep(w, stepBuild);
}

void stepBuild(DM_RANK_WORK* w) {
    // All files must be loaded before the first is taken; until then the step leaves them
    // untouched and tries again next frame.
    for (DM_SCREEN_ARC& file : w->files)
        if (!dmScreenArcIsLoaded(&file))
            return;
    for (DM_SCREEN_ARC& file : w->files)
        dmScreenArcTake(&file);
    if (!rankFromGame)
        dmSndBgmPlayerStart();
    dmRankDispBuild(w);
    setStep(w, stepWaitBuild);
}

void stepWaitBuild(DM_RANK_WORK* w) {
    for (DM_SCREEN_ARC& file : w->files)
        if (!dmScreenArcTexIsReady(&file))
            return;
    if (!rankFromGame) {
        if (!dmSndBgmPlayerBanksReady())
            return;
    } else {
        // Reached once, when the textures are ready, because the step changes in the same call.
        // Either player may be null, and the later steps test for that.
        w->bgmPlayer = gsSoundAllocBgm();
        if (w->bgmPlayer != nullptr)
            w->bgmPlayer->flags |= kBgmTakenByScreen;
        w->sePlayer = gsSoundAllocSe();
    }
    setStep(w, stepFadeIn);
}

void stepFadeIn(DM_RANK_WORK* w) {
    if (rankFromGame)
        urFadeStartPresetAlways(0, 0, kFadeFrames);
    else
        urFadeStart(0, 0, 0, 0, 0, 255, 0, 0, 0, 0, kFadeFrames);
    setStep(w, stepSetup);
}

// The current stage's board: its category and act, time boards in time attack.
void preselect(DM_RANK_WORK* w) {
    // The last category that begins at or before the stage wins, which relies on the first stages
    // rising with the category. The act is then the distance from that start, held inside the
    // category.
    const int32_t rankStage = dmRankStageOfStageId(gsGameStatus.stageId);
    int32_t category = 0;
    for (int32_t c = 0; c < DM_RANK_CATEGORY_COUNT; ++c)
        if (dmRankCategoryFirstStage[c] <= rankStage)
            category = c;
    w->category = category;
    w->act = std::min(rankStage - dmRankCategoryFirstStage[category],
                      dmRankCategoryLength[category] - 1);
    // Every play mode except 0 starts on the time boards, so modes 2 and 3 do so too.
    w->timeBoards = gsGameStatus.playMode != 0 ? 1 : 0;
    w->rankStage = computeRankStage(w);
}

void stepSetup(DM_RANK_WORK* w) {
    dmRankDispCreateNodes(w);
    dmRankDispClearViews(w);
    w->drawRoutine = dmRankDraw;
    w->stripX[0] = 0.0f;
    w->stripX[1] = 1120.0f;
    // A direct board starts in the state the slides would have left: menu out at 720, header at
    // 192, board at 0. preselect() also sets rankStage, which stepBoardIn would otherwise do.
    if (w->directBoard) {
        w->showFlags |= DM_RANK_SHOW_BOARD | DM_RANK_SHOW_BOARD_IN;
        w->menuX = kMenuSlide;
        w->headerHeight = kHeaderHeight;
        w->boardX = 0.0f;
        preselect(w);
    } else {
        w->showFlags |= DM_RANK_SHOW_MENU;
        w->menuX = 0.0f;
        w->headerHeight = 0.0f;
        w->boardX = kBoardSlide;
    }
    // The window machine runs from here on; before this dmRankMain finds no window step and skips
    // it.
    w->windowStep = windowIdle;
    if (rankFromGame) {
        if (w->bgmPlayer != nullptr)
            gsSoundPlayBgm(w->bgmPlayer, "snd_sng_menu", kFadeFrames);
    } else {
        dmSndBgmPlayerStart();
    }
    setStep(w, stepWaitFade);
}

void stepWaitFade(DM_RANK_WORK* w) {
    if (!urFadeIsDone())
        return;
    urFadeEnd();
    dmRankSysCreate();
    w->flags |= DM_RANK_SYS_MADE;
    setStep(w, stepSteamCheck);
}

void stepSteamCheck(DM_RANK_WORK* w) {
    if (!gsSteamEnsureInit()) {
        // The request is placed by hand and the step is entered without an input routine, as
        // stageMenuInput would clear the flag before the step could read it.
        gsSteamShowNotRunning();
        // The stage menu sees a cancel and leaves at once.
        w->flags |= DM_RANK_CANCEL;
        enter(w, stepStageMenu, nullptr);
        return;
    }
    setStep(w, stepWaitSystem);
}

void stepWaitSystem(DM_RANK_WORK* w) {
    if (!dmRankSysHasStarted())
        return;
    // Set only once the system has started, so a lost pad is not acted on while the screen is
    // still being set up.
    w->flags |= DM_RANK_LIVE;
    if (w->directBoard)
        enterOpenBoard(w);
    else
        enterStageMenu(w);
}

void moveCategory(DM_RANK_WORK* w, int32_t step) {
    w->prevCategory = w->category;
    w->category = (w->category + step + DM_RANK_CATEGORY_COUNT) % DM_RANK_CATEGORY_COUNT;
    // Category 5 has more acts than this. Leaving it from act index 6 lands on 3 at most, then the
    // length of the new category limits it further.
    if (w->prevCategory == 5 && w->act > 3)
        w->act = 3;
    if (w->category == 4)
        w->act = 0;
    w->act = std::min(w->act, dmRankCategoryLength[w->category] - 1);
}

// The input routine's requests of this frame, taken out of the flags.
uint32_t takeRequests(DM_RANK_WORK* w) {
    // Without an input routine the flags are left as they are, so a request set elsewhere still
    // gets through. Taking them clears them, so a request is acted on once.
    if (w->inputRoutine != nullptr)
        w->inputRoutine(w);
    const uint32_t f = w->flags & DM_RANK_REQUESTS;
    w->flags &= ~DM_RANK_REQUESTS;
    return f;
}

void stepStageMenu(DM_RANK_WORK* w) {
    const uint32_t f = takeRequests(w);
    if (f & DM_RANK_CANCEL) {
        playCue(w, "Cancel");
        beginExit(w);
    } else if (f & DM_RANK_DECIDE) {
        playCue(w, "Ok");
        // A board opened from the menu begins at its top, whatever page was last shown.
        w->firstRank = 0;
        w->cursorRow = 0;
        enter(w, stepMenuOut, nullptr);
    } else if (f & (DM_RANK_CATEGORY_UP | DM_RANK_CATEGORY_DOWN)) {
        moveCategory(w, (f & DM_RANK_CATEGORY_UP) ? -1 : 1);
        playCue(w, "Cursol");
    } else if (f & (DM_RANK_ACT_LEFT | DM_RANK_ACT_RIGHT)) {
        const int32_t length = dmRankCategoryLength[w->category];
        w->prevAct = w->act;
        // Adding the length keeps the value positive: from act 0 left in a category of four, (0 -
        // 1 + 4) % 4 gives 3.
        w->act = (w->act + ((f & DM_RANK_ACT_LEFT) ? -1 : 1) + length) % length;
        playCue(w, "Cursol");
    }
}

void stepMenuOut(DM_RANK_WORK* w) {
    const float t = static_cast<float>(w->stepFrames++);
    // Moves 22.5 + 2t a frame: after 18 frames the menu is at 711, and the 19th is capped at 720.
    // The header needs 16 frames, so the menu decides the length.
    w->menuX = std::min(w->menuX + kMenuSlide / kSlideFrames + 2.0f * t, kMenuSlide);
    w->headerHeight = std::min(w->headerHeight + kHeaderStep, kHeaderHeight);
    if (w->menuX < kMenuSlide || w->headerHeight < kHeaderHeight)
        return;
    w->showFlags = (w->showFlags & ~DM_RANK_SHOW_MENU) | DM_RANK_SHOW_BOARD | DM_RANK_SHOW_BOARD_IN;
    w->boardX = kBoardSlide;
    setStep(w, stepBoardIn);
}

void stepBoardIn(DM_RANK_WORK* w) {
    const float t = static_cast<float>(w->stepFrames++);
    // Starts at 31.25 a frame and gains 2 each time, reaching 0 on the 20th frame.
    w->boardX = std::max(w->boardX - kBoardSlide / kSlideFrames - 2.0f * t, 0.0f);
    if (w->boardX > 0.0f)
        return;
    // The menu changed only category and act, so the stage must be worked out before the board is
    // opened.
    w->rankStage = computeRankStage(w);
    enterOpenBoard(w);
}

// A board is opened (and rows asked for) only once the last download has
// ended: while one runs the leaderboard system ignores both, and the rows it
// then gave would be another board's.
bool systemBusy() { return dmRankSysIsDownloading() || dmRankSysIsUploading(); }

void stepOpenBoard(DM_RANK_WORK* w) {
    if (systemBusy())
        return;
    // Asked before the board is opened, because the answer is handed to the open call and also
    // decides which window comes first.
    w->hasUploads = dmRankSysHasUploads(w->rankStage);
    dmRankSysOpen(w->rankStage, w->timeBoards ? DM_RANK_KIND_TIME : DM_RANK_KIND_SCORE,
                  dmRankVariantInForce(w), w->view == 2 ? 1 : 0, w->hasUploads);
    // The view around the own rank needs its request again after each opening, since stepFetchRows
    // uses the flag up.
    if (w->view == 1)
        w->flags |= DM_RANK_FETCH_AROUND;
    w->showFlags |= DM_RANK_SHOW_WAITING;
    if (w->hasUploads && gsGameStatus.savePresent) {
        askWindow(w, DM_RANK_WINDOW_UPLOAD);
        setStep(w, stepWaitUpload);
    } else {
        askWindow(w, DM_RANK_WINDOW_DOWNLOAD);
        setStep(w, stepFetchRows);
    }
}

void stepWaitUpload(DM_RANK_WORK* w) {
    const bool closed = (w->flags & DM_RANK_UPLOAD_CLOSED) != 0 || w->uploadCancelled;
    // A cancel closes the window but does not end the transfer, so the step also waits until the
    // upload has stopped.
    if (closed && !dmRankSysIsUploading())
        enterFetchRows(w);
}

void stepFetchRows(DM_RANK_WORK* w) {
    if (systemBusy())
        return;
    // The flag is read and cleared at once, so a later page turn asks by firstRank again. A first
    // rank of -1 asks for the rows around the own rank.
    const bool around = (w->flags & DM_RANK_FETCH_AROUND) != 0;
    w->flags &= ~DM_RANK_FETCH_AROUND;
    dmRankSysRequest(around ? -1 : w->firstRank);
    w->showFlags |= DM_RANK_SHOW_WAITING;
    // When stepOpenBoard has already asked for this window, the bit is simply set again and a
    // window on screen goes on. Clearing the closed flag makes stepShowRows wait for an end that
    // comes after the request.
    askWindow(w, DM_RANK_WINDOW_DOWNLOAD);
    setStep(w, stepShowRows);
}

void stepShowRows(DM_RANK_WORK* w) {
    // Rows wait for the window to have closed and for the stage slide to be over.
    if (!(w->flags & DM_RANK_DOWNLOAD_CLOSED) || (w->flags & DM_RANK_STAGE_SLIDE))
        return;
    gsAchieveCheckGroup(GS_ACHIEVE_GROUP_RANKING);
    w->visibleRows = dmRankSysVisibleRows();
    // Read back because a request around the own rank did not know its first rank. With no rows
    // the requested value is kept for the test below.
    if (w->visibleRows > 0)
        w->firstRank = dmRankSysFirstRank();
    // A cancelled download, or an empty page below the first, shows the cached rows. An empty
    // first page is a board without entries and is filled as such.
    if (w->downloadCancelled || (w->firstRank != 0 && w->visibleRows == 0)) {
        dmRankDispShowCached(w);
    } else {
        if (w->visibleRows == 0)
            w->firstRank = 0;
        dmRankDispFill(w);
    }
    // Paging up puts the cursor on row 9, which a page of four rows moves to 3. The inner max
    // keeps the upper limit from falling below 0, where std::clamp would be undefined.
    w->cursorRow = std::clamp(w->cursorRow, 0, std::max(w->visibleRows - 1, 0));
    w->showFlags = (w->showFlags & ~DM_RANK_SHOW_WAITING) | DM_RANK_SHOW_ROWS;
    enterBoard(w);
}

// The rows go, the page moves by ten ranks and its rows are fetched.
void turnPage(DM_RANK_WORK* w, int32_t by, int32_t cursor) {
    w->showFlags &= ~DM_RANK_SHOW_ROWS;
    // The first rank need not be a multiple of ten after a view around the own rank: 4 - 10 is
    // held at 0.
    w->firstRank = std::clamp(w->firstRank + by, 0, DM_RANK_FIRST_RANK_MAX);
    w->prevCursorRow = w->cursorRow;
    w->cursorRow = cursor;
    playCue(w, "Cursol");
    enterFetchRows(w);
}

// Does not check the range; stepBoard tests for the first and last row before it calls.
void moveRow(DM_RANK_WORK* w, int32_t by) {
    w->prevCursorRow = w->cursorRow;
    w->cursorRow += by;
    playCue(w, "Cursol");
}

// The 24 rank stages in a circle.
void walkStage(DM_RANK_WORK* w, int32_t step) {
    w->prevCategory = w->category;
    w->prevAct = w->act;
    w->act += step;
    // Leaving a category backwards enters the one before it at its last act, leaving it forwards
    // enters the next at act 0. The category wraps, so the walk has no end.
    if (w->act < 0) {
        w->category = (w->category + DM_RANK_CATEGORY_COUNT - 1) % DM_RANK_CATEGORY_COUNT;
        w->act = dmRankCategoryLength[w->category] - 1;
    } else if (w->act >= dmRankCategoryLength[w->category]) {
        w->category = (w->category + 1) % DM_RANK_CATEGORY_COUNT;
        w->act = 0;
    }
}

// A new board of the same stage (or the next): from the top, rows hidden.
void reopen(DM_RANK_WORK* w) {
    // The view stays as it is. In the view around the own rank this 0 is not used for the request,
    // because stepOpenBoard asks for that position again.
    w->firstRank = 0;
    w->cursorRow = 0;
    w->showFlags &= ~DM_RANK_SHOW_ROWS;
    playCue(w, "Cursol");
    enterOpenBoard(w);
}

void stepBoard(DM_RANK_WORK* w) {
    const uint32_t f = takeRequests(w);
    if (f & DM_RANK_CANCEL) {
        playCue(w, "Cancel");
        // A board opened directly has no menu behind it, so cancel leaves the screen.
        if (w->directBoard) {
            beginExit(w);
        } else {
            enter(w, stepBoardOut, nullptr);
        }
    } else if (f & DM_RANK_ROW_UP) {
        // Above the first row the page before is fetched and the cursor enters it on its last row;
        // at rank 0 nothing happens.
        if (w->cursorRow > 0)
            moveRow(w, -1);
        else if (w->firstRank > 0)
            turnPage(w, -DM_RANK_ROWS, DM_RANK_ROWS - 1);
    } else if (f & DM_RANK_ROW_DOWN) {
        if (w->visibleRows < DM_RANK_ROWS && w->cursorRow >= w->visibleRows - 1)
            return;  // the last row of a page that is not full
        // From the tenth row the next page is fetched even if this one was the last full page. It
        // then comes back empty, and stepShowRows falls back to the cached rows.
        if (w->cursorRow < DM_RANK_ROWS - 1)
            moveRow(w, 1);
        else
            turnPage(w, DM_RANK_ROWS, 0);
    } else if (f & (DM_RANK_VIEW_PREV | DM_RANK_VIEW_NEXT)) {
        w->prevView = w->view;
        // Adding 2 in a ring of three is one step back, so view 0 goes to view 2.
        w->view = (w->view + ((f & DM_RANK_VIEW_PREV) ? 2 : 1)) % 3;
        w->showFlags &= ~DM_RANK_SHOW_ROWS;
        playCue(w, "Cursol");
        if (w->view == 0)
            w->firstRank = 0;
        else if (w->view == 1)
            w->flags |= DM_RANK_FETCH_AROUND;
        // The friends view is another list mode: the board is opened again.
        if (w->view == 2 || w->prevView == 2) {
            if (w->view == 2)
                w->firstRank = 0;
            enterOpenBoard(w);
        } else {
            enterFetchRows(w);
        }
    } else if (f & (DM_RANK_STAGE_PREV | DM_RANK_STAGE_NEXT)) {
        const bool previous = (f & DM_RANK_STAGE_PREV) != 0;
        // The old stage is kept before walkStage and computeRankStage replace it. The slide runs
        // while the new board is opened, and stepShowRows waits for both.
        w->slideFromStage = w->rankStage;
        walkStage(w, previous ? -1 : 1);
        w->rankStage = computeRankStage(w);
        w->slideDir = previous ? 1 : -1;
        w->slideFrames = 0;
        w->flags |= DM_RANK_STAGE_SLIDE;
        dmRankDispClearViews(w);
        reopen(w);
    } else if (f & DM_RANK_TOGGLE_KIND) {
        w->timeBoards ^= 1;
        reopen(w);
    } else if (f & DM_RANK_NEXT_VARIANT) {
        w->variant = (w->variant + 1) % 3;
        reopen(w);
    }
}

void stepBoardOut(DM_RANK_WORK* w) {
    const float t = static_cast<float>(w->stepFrames++);
    w->boardX = std::min(w->boardX + kBoardSlide / kSlideFrames + 2.0f * t, kBoardSlide);
    if (w->boardX < kBoardSlide)
        return;
    dmRankDispClearViews(w);
    // Assigned, not masked, so the board, its rows and the waiting mark all go at once.
    w->showFlags = DM_RANK_SHOW_MENU;
    setStep(w, stepMenuIn);
}

void stepMenuIn(DM_RANK_WORK* w) {
    const float t = static_cast<float>(w->stepFrames++);
    w->menuX = std::max(w->menuX - kMenuSlide / kSlideFrames - 2.0f * t, 0.0f);
    w->headerHeight = std::max(w->headerHeight - kHeaderStep, 0.0f);
    if (w->menuX > 0.0f || w->headerHeight > 0.0f)
        return;
    enterStageMenu(w);
}

// Keeps the stop calls away from a player that is held or already fading out.
bool bgmLockedOrFading(const GS_BGM_PLAYER* bgm) {
    return bgm->held != 0 || bgm->fadeMode == GS_SOUND_FADE_OUT;
}

void stepClose(DM_RANK_WORK* w) {
    // The leaderboard system was asked to stop in beginExit; nothing is faded or released until
    // its instance is gone.
    if (dmRankSysInstance != nullptr)
        return;
    if (rankFromGame) {
        urFadeStartPresetAlways(1, 1, kFadeFrames);
        if (w->bgmPlayer != nullptr && !bgmLockedOrFading(w->bgmPlayer))
            gsSoundStopBgm(w->bgmPlayer, kFadeFrames);
        // Cleared after the release so that playCue stays silent and does not use a player given
        // back.
        if (w->sePlayer != nullptr) {
            gsSoundReleaseSe(w->sePlayer);
            w->sePlayer = nullptr;
        }
    } else {
        urFadeStartPreset(1, 1, kFadeFrames);
    }
    setStep(w, stepWaitFadeOut);
}

void stepWaitFadeOut(DM_RANK_WORK* w) {
    if (!urFadeIsDone())
        return;
    if (w->bgmPlayer != nullptr) {
        // The music may still be playing here, so it is cut without a fade before the player is
        // given back.
        if (!bgmLockedOrFading(w->bgmPlayer))
            gsSoundStopBgm(w->bgmPlayer, 0);
        gsSoundReleaseBgm(w->bgmPlayer);
        w->bgmPlayer = nullptr;
    }
    // Nothing is drawn from here on: the textures go.
    w->drawRoutine = nullptr;
    dmRankDispReleaseTextures(w);
    setStep(w, stepFree);
}

void stepFree(DM_RANK_WORK* w) {
    // The freeing may take several frames; the step calls it again until it reports that it has
    // finished.
    if (dmRankDispFree(w))
        setStep(w, stepWaitMusic);
}

void stepWaitMusic(DM_RANK_WORK* w) {
    // The music player is shut down by the screen only after a lost pad, so in that case alone its
    // end is waited for.
    if (w->padLost && !dmSndBgmPlayerIsEnded())
        return;
    // The task is ended by the next call of dmRankMain, not from inside its own step.
    w->flags |= DM_RANK_END;
    w->mainStep = nullptr;
}

// ---- input ----

void stageMenuInput(DM_RANK_WORK* w) {
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const int32_t lastAct = dmRankCategoryLength[w->category] - 1;
    // At either end of the categories or acts the fresh word is read in place of the repeat word,
    // so a held direction stops there and wraps only on a new press.
    auto held = [&](int16_t bit, bool freshOnly) {
        return ((freshOnly ? fresh : repeat) & menuBit(bit)) != 0;
    };
    w->flags &= ~DM_RANK_REQUESTS;
    if (pressed & menuBit(gsMenuButtons.cancel))
        w->flags |= DM_RANK_CANCEL;
    else if (pressed & menuBit(gsMenuButtons.decide))
        w->flags |= DM_RANK_DECIDE;
    else if (held(gsMenuButtons.up, w->category == 0))
        w->flags |= DM_RANK_CATEGORY_UP;
    else if (held(gsMenuButtons.down, w->category == DM_RANK_CATEGORY_COUNT - 1))
        w->flags |= DM_RANK_CATEGORY_DOWN;
    else if (held(gsMenuButtons.left, w->act == 0))
        w->flags |= DM_RANK_ACT_LEFT;
    else if (held(gsMenuButtons.right, w->act == lastAct))
        w->flags |= DM_RANK_ACT_RIGHT;
}

void boardInput(DM_RANK_WORK* w) {
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const uint16_t up = menuBit(gsMenuButtons.up), down = menuBit(gsMenuButtons.down);
    // The branches below form an order of priority, so a frame raises no more than one request.
    w->flags &= ~DM_RANK_REQUESTS;
    if (pressed & menuBit(gsMenuButtons.cancel))
        w->flags |= DM_RANK_CANCEL;
    else if (pressed & menuBit(gsMenuButtons.decide))
        w->flags |= DM_RANK_DECIDE;
    else if (pressed & KY_PAD_X)
        w->flags |= DM_RANK_TOGGLE_KIND;
    else if ((pressed & KY_PAD_Y) && !dmRankVariantIsForced(w))
        w->flags |= DM_RANK_NEXT_VARIANT;
    else if (pressed & KY_PAD_LSHOULDER)
        w->flags |= DM_RANK_STAGE_PREV;
    else if (pressed & KY_PAD_RSHOULDER)
        w->flags |= DM_RANK_STAGE_NEXT;
    else if ((repeat & up) && ((fresh & up) || w->cursorRow != 0))
        w->flags |= DM_RANK_ROW_UP;
    else if ((repeat & down) && ((fresh & down) || w->cursorRow != DM_RANK_ROWS - 1))
        w->flags |= DM_RANK_ROW_DOWN;
    else if (fresh & menuBit(gsMenuButtons.left))
        w->flags |= DM_RANK_VIEW_PREV;
    else if (fresh & menuBit(gsMenuButtons.right))
        w->flags |= DM_RANK_VIEW_NEXT;
}

// ---- windows ----

void windowOpening(DM_RANK_WORK* w);
void windowOpen(DM_RANK_WORK* w);
void windowClosing(DM_RANK_WORK* w);

void setWindowScale(DM_RANK_WORK* w) { w->windowScale[0] = w->windowScale[1] = w->windowTimer; }

void windowIdle(DM_RANK_WORK* w) {
    const uint32_t asked =
        w->pendingWindows & ((1u << DM_RANK_WINDOW_UPLOAD) | (1u << DM_RANK_WINDOW_DOWNLOAD));
    // With nothing asked the input routine stays in place, so the menu and the board go on reading
    // the pad.
    if (asked == 0)
        return;
    // The lowest set bit is served first; the other kind waits until this window has closed.
    w->windowKind = std::countr_zero(asked);
    playCue(w, "Window");
    // The window takes the pad for itself. The routine comes back when a step such as the board is
    // entered anew.
    w->inputRoutine = nullptr;
    w->windowFrames = 0;
    w->windowTimer = 0.0f;
    w->showFlags |= DM_RANK_SHOW_WINDOW;
    w->windowStep = windowOpening;
    // Called at once, so the first frame drawn has a scale of 1/8 and not 0. Eight such steps
    // reach exactly 1.
    windowOpening(w);
}

void windowOpening(DM_RANK_WORK* w) {
    w->windowTimer = std::min(w->windowTimer + kWindowStep, 1.0f);
    setWindowScale(w);
    if (w->windowTimer >= 1.0f)
        w->windowStep = windowOpen;
}

void windowOpen(DM_RANK_WORK* w) {
    ++w->windowFrames;
    const bool upload = w->windowKind == DM_RANK_WINDOW_UPLOAD;
    const bool cancel = (gsPadGetPressed() & menuBit(gsMenuButtons.cancel)) != 0;
    // A reference, so the branches below write the mark of the window's own kind.
    int32_t& cancelled = upload ? w->uploadCancelled : w->downloadCancelled;
    if (cancel) {
        playCue(w, "Cancel");
        cancelled = 1;
    } else {
        const bool busy = upload ? dmRankSysIsUploading() : dmRankSysIsDownloading();
        // A quick transfer still leaves the window up: the count must pass 60, so it starts
        // closing on the 61st frame at the earliest unless it is cancelled.
        if (busy || w->windowFrames <= kWindowMinFrames)
            return;
        cancelled = 0;
    }
    w->windowStep = windowClosing;
}

void windowClosing(DM_RANK_WORK* w) {
    w->windowTimer = std::max(w->windowTimer - kWindowStep, 0.0f);
    setWindowScale(w);
    if (w->windowTimer > 0.0f)
        return;
    // Only the bit of this kind is cleared, so a request for the other window made in the meantime
    // survives. As windows run before the main step, a step waiting on the flag goes on in the
    // same frame.
    w->pendingWindows &= ~(1u << w->windowKind);
    w->flags |= w->windowKind == DM_RANK_WINDOW_UPLOAD ? uint32_t{DM_RANK_UPLOAD_CLOSED}
                                                       : uint32_t{DM_RANK_DOWNLOAD_CLOSED};
    w->showFlags &= ~DM_RANK_SHOW_WINDOW;
    w->windowStep = windowIdle;
}

// The scene after the screen: the one it was opened from (the title's
// return for the title's reset), or the title afresh after a pad loss.
void handOverScene(int32_t padLost) {
    const int16_t previous = gsSeqGetState()->previousId;
    int next = previous == GS_SCENE_TITLE_RESET ? int{GS_SCENE_TITLE} : int{previous};
    if (padLost)
        next = GS_SCENE_TITLE_RESET;
    gsSeqSetNext(next);
    gsSeqRequestNext();
}

// Also called when the task could not be created, so a paused play is resumed in that case too.
void finish(int32_t padLost) {
    rankTaskCell = nullptr;
    if (rankFromGame)
        gsTaskResumeAll();
    else
        handOverScene(padLost);
}

}  // namespace

// ---- entry points ----

int32_t dmRankVariantInForce(const DM_RANK_WORK* work) {
    return dmRankVariantIsForced(work) ? DM_RANK_VARIANT_A : work->variant;
}

// Categories 4 and 5, and act index 3 in the others, have one variant only. boardInput ignores the
// variant button there, and the player's choice is kept for the other stages.
int dmRankVariantIsForced(const DM_RANK_WORK* work) {
    return work->category == 4 || work->category == 5 || work->act == 3 ? 1 : 0;
}

// Stage ids 16 to 20 share one final board. Ids 21 to 27 follow from the first special board, so
// 22 gives DM_RANK_FIRST_SPECIAL + 1; everything else gives 0.
int32_t dmRankStageOfStageId(int32_t stageId) {
    if (stageId >= 0 && stageId <= 15)
        return stageId;
    if (stageId >= 16 && stageId <= 20)
        return DM_RANK_FINAL_STAGE;
    if (stageId >= 21 && stageId <= 27)
        return stageId - 21 + DM_RANK_FIRST_SPECIAL;
    return 0;
}

void dmRankStart(void*) {
    rankTaskCell = &taskCell;
    const int16_t scene = gsSeqGetState()->currentId;
    // The current scene, not the previous one, decides whether a play lies beneath. It must be
    // settled before the task is made, since a failed creation already ends in finish().
    rankFromGame = scene == GS_SCENE_GAME_MAIN || scene == GS_SCENE_SPECIAL_ENTRY ? 1 : 0;
    if (rankFromGame)
        gsTaskSetPause2();
    dmRankCreateTask();
}

void dmRankCreateTask() {
    // Group 0; pause level 0x7FFF keeps it running over the paused play.
    GS_TASK_HEADER* header =
        gsTaskCreate("RANK_MAIN", 0, dmRankMain, nullptr, 0, 0x7FFF, 0x2000, sizeof(DM_RANK_WORK));
    if (header == nullptr) {
        std::fprintf(stderr, "RANK_MAIN: no task; the leaderboards are not shown\n");
        finish(0);
        return;
    }
    if (rankTaskCell == nullptr)
        rankTaskCell = &taskCell;
    *rankTaskCell = header;
    DM_RANK_WORK* w = workOf(header);
    const int16_t previous = gsSeqGetState()->previousId;
    // The stage menu appears only when the screen was reached from the title or its reset. From
    // other scenes, and over a play, the board of the current stage opens directly.
    w->directBoard = previous != GS_SCENE_TITLE_RESET && previous != GS_SCENE_TITLE ? 1 : 0;
    w->timeBoards = 1;
    w->ownRow = DM_RANK_NO_OWN_ROW;
    setStep(w, stepLoad);
}

void dmRankMain(GS_TASK_HEADER* header) {
    DM_RANK_WORK* w = workOf(header);
    if (w->flags & DM_RANK_END) {
        // Read before the kill, because finish() still needs it when the work is gone.
        const int32_t padLost = w->padLost;
        gsTaskKill(header);  // frees the work
        finish(padLost);
        return;
    }
    if ((w->flags & DM_RANK_LIVE) && dmScreenNoPad()) {
        // The pad is gone: out, and the title starts afresh.
        beginExit(w);
        dmSndBgmPlayerShutdown();
        w->padLost = 1;
        w->flags &= ~(DM_RANK_CANCEL | DM_RANK_DECIDE);
        w->flags |= DM_RANK_PAD_LOST;
    }
    if (w->windowStep != nullptr)
        w->windowStep(w);
    if (w->mainStep != nullptr)
        w->mainStep(w);
    if (w->drawRoutine != nullptr)
        w->drawRoutine(w);
}

// Tests the pointer that finish() clears, so the screen counts as done before its first start and
// after its end.
int dmRankIsDone() { return rankTaskCell == nullptr ? 1 : 0; }

DM_RANK_WORK* dmRankGetWork() {
    return rankTaskCell != nullptr && *rankTaskCell != nullptr ? workOf(*rankTaskCell) : nullptr;
}
