// The stage select's task: the progress from the save block, the
// announcements, the entry cursor, the steps from loading to the exit, the
// map-mode and list-mode input, the windows and the exits.
#include "game/demo/dm_stage_select.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <new>

#include "game/demo/dm_next_stage.h"
#include "game/demo/dm_save.h"
#include "game/demo/dm_snd_bgm.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_rank.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_sound_menu.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_pad.h"

// Set at each start from the entry cursor and again on the way to the leaderboards. stepLayout
// opens the screen in list mode when it is 1, unless the white entry or a map sequence comes
// first.
int32_t dmStgSlctReturning = 0;

namespace {

// Set when the task is created and cleared by its release routine, so dmStgSlctGetWork gives null
// when no stage select runs.
GS_TASK_HEADER* taskHeader = nullptr;

constexpr float kFadeFrames = 32.0f;

// The act a special record's bits 2-5 lead from.
constexpr int32_t kSpecialEntryAct[16] = {0, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 16, 0};

DM_STGSLCT_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_STGSLCT_WORK*>(gsTaskGetWork(header));
}

void cue(const char* name) { gsSoundPlaySe(nullptr, name); }

// The button masks are signed. The cast keeps the same 16 bits, so a mask of 0x8000 does not widen
// to a negative int.
uint16_t bit(int16_t mask) { return static_cast<uint16_t>(mask); }

// The "none" value must pass through unchanged, because later tests compare against it to tell an
// empty record from a played one. A value beyond it becomes the largest one the screen shows.
int32_t capScore(int32_t best) {
    if (best == DM_STGSLCT_SCORE_NONE)
        return best;
    return best > DM_STGSLCT_SCORE_NONE ? DM_STGSLCT_SCORE_SHOWN_MAX : best;
}

int32_t capTime(int32_t best) {
    if (best == DM_STGSLCT_TIME_NONE)
        return best;
    return best > DM_STGSLCT_TIME_NONE ? DM_STGSLCT_TIME_SHOWN_MAX : best;
}

// True only if each listed item has a record; an open or locked item fails. The indices go
// straight into state without a range check.
bool allRecords(const DM_STGSLCT_PROGRESS* p, std::initializer_list<int32_t> items) {
    for (int32_t i : items)
        if (p->state[i] != DM_STGSLCT_RECORD)
            return false;
    return true;
}

// The last item of each group of four below the final item: 3, 7, 11 and 15.
bool isBoss(int32_t item) { return item < DM_STGSLCT_FINAL_ITEM && item % 4 == 3; }

// ---- steps ----

void stepStart(DM_STGSLCT_WORK* w);
void stepWaitFiles(DM_STGSLCT_WORK* w);
void stepWaitTextures(DM_STGSLCT_WORK* w);
void stepWaitSave(DM_STGSLCT_WORK* w);
void stepParts(DM_STGSLCT_WORK* w);
void stepLayout(DM_STGSLCT_WORK* w);
void stepWhite(DM_STGSLCT_WORK* w);
void stepMapMode(DM_STGSLCT_WORK* w);
void stepPanelsLeave(DM_STGSLCT_WORK* w);
void stepEntriesIn(DM_STGSLCT_WORK* w);
void stepListMode(DM_STGSLCT_WORK* w);
void stepPageChange(DM_STGSLCT_WORK* w);
void stepEntriesOut(DM_STGSLCT_WORK* w);
void stepPanelsReturn(DM_STGSLCT_WORK* w);
void stepExitFade(DM_STGSLCT_WORK* w);
void stepExitFree(DM_STGSLCT_WORK* w);
void stepExitMusic(DM_STGSLCT_WORK* w);

void mapInput(DM_STGSLCT_WORK* w);
void listInput(DM_STGSLCT_WORK* w);
void windowRoutine(DM_STGSLCT_WORK* w);

// Each step change goes through here. The zeroed frame count is what stepStart's first-frame test
// reads, and the cleared trace mark lets the mode entered next write its trace line once.
void setStep(DM_STGSLCT_WORK* w, DM_STGSLCT_PROC step) {
    w->step = step;
    w->stepFrames = 0;
    w->inputTraced = 0;
}

// The way out: input stops, the fade to black runs and the exit is kept.
void leave(DM_STGSLCT_WORK* w, int32_t exit) {
    // The exit is only noted here; writeExitStatus acts on it once the teardown is over. Callers
    // start the fade themselves, since stepExitFade just waits for it.
    w->exit = exit;
    // With READY down, the no-pad test in stgSlctMain cannot fire again and replace the exit
    // already chosen.
    w->flags &= ~DM_STGSLCT_READY;
    w->input = nullptr;
    w->overlay = nullptr;
    setStep(w, stepExitFade);
}

void fadeToBlack() { urFadeStartPreset(1, 1, kFadeFrames); }

void stepStart(DM_STGSLCT_WORK* w) {
    // The first frame queues the files and starts the map's loading; the second frame moves on to
    // the waiting.
    if (w->stepFrames++ == 0) {
        for (int i = 0; i < DM_STGSLCT_FILE_COUNT; ++i)
            dmScreenArcRequest(&w->files[i], dmStgSlctFilePath(i, dmScreenLanguage()));
        // A final or special stage whose announcement is still due is not marked open on the map
        // yet: nextAnnouncement asks the map to play its opening sequence later.
        const uint32_t pending = w->progress.msgFlags;
        if (w->finalOpen && !(pending & (1u << DM_STGSLCT_WINDOW_FINAL)))
            w->map.flags |= DM_WORLDMAP_FINAL_OPEN;
        if (w->specialOpen && !(pending & (1u << DM_STGSLCT_WINDOW_SPECIAL)))
            w->map.flags |= DM_WORLDMAP_SPECIAL_OPEN;
        w->map.Load();
        return;
    }
    setStep(w, stepWaitFiles);
}

void stepWaitFiles(DM_STGSLCT_WORK* w) {
    // No archive is taken until all of them have loaded, so a slow file holds back the whole set.
    for (DM_SCREEN_ARC& file : w->files)
        if (!dmScreenArcIsLoaded(&file))
            return;
    for (DM_SCREEN_ARC& file : w->files)
        dmScreenArcTake(&file);
    dmSndBgmPlayerRequest(DM_SONG_WORLDMAP);
    setStep(w, stepWaitTextures);
}

void stepWaitTextures(DM_STGSLCT_WORK* w) {
    for (DM_SCREEN_ARC& file : w->files)
        if (!dmScreenArcTexIsReady(&file))
            return;
    // Input plays sound cues, so the screen does not go on before the sound banks are there.
    if (!gsSoundBanksReady())
        return;
    DM_SCREEN_ARC* screen = &w->files[DM_STGSLCT_FILE_SCREEN];
    // The map receives the screen archive's animation and texture list, so that archive has to
    // outlive it: stepExitFree waits for the map's flush before it frees the files.
    w->map.SetMenuData(screen->anim, dmScreenArcTexList(screen));
    // dmStgSlctMarkAnnouncements may have set seen bits in the save block at the start. The save
    // is written here, and stepWaitSave holds the screen until that is done.
    dmSaveTaskStartIfChanged(1);
    setStep(w, stepWaitSave);
}

void stepWaitSave(DM_STGSLCT_WORK* w) {
    if (!dmSaveTaskIsDone())
        return;
    // From here on a missing pad leads out to the title; during the loading before it, stgSlctMain
    // skips that test.
    w->flags |= DM_STGSLCT_READY;
    dmSndBgmPlayerRequest(DM_SONG_WORLDMAP);
    setStep(w, stepParts);
}

void stepParts(DM_STGSLCT_WORK* w) {
    dmStgSlctCreateParts(w);
    setStep(w, stepLayout);
}

// A window's number is also its bit in msgFlags, so window 2 is bit 2.
bool pending(const DM_STGSLCT_WORK* w, int32_t window) {
    return (w->progress.msgFlags & (1u << window)) != 0;
}

// Map mode: the map's cursor is active; it opens unless an announcement
// comes first.
void enterMapMode(DM_STGSLCT_WORK* w) {
    w->mode = DM_STGSLCT_MAP_MODE;
    w->map.flags |= DM_WORLDMAP_CURSOR;
    // The input has to be set again on each entry, as mapInput clears it when a zone is confirmed
    // and the transitions run without any.
    w->input = mapInput;
    setStep(w, stepMapMode);
}

// Reached from the layout, after the entries have come in and after a page change. The last two
// run with the input cleared, so it is set again here.
void enterListMode(DM_STGSLCT_WORK* w) {
    w->mode = DM_STGSLCT_LIST_MODE;
    w->input = listInput;
    setStep(w, stepListMode);
}

// The map is built before the screen lays itself out: its overlay and its
// cursor are set then.
void stepLayout(DM_STGSLCT_WORK* w) {
    if (!w->map.IsBuilt())
        return;
    // Coming back from a game or the leaderboards opens the list directly. The final and special
    // announcements need the map for their sequences, so either one forces map mode, as does the
    // white entry.
    const bool list = dmStgSlctReturning == 1 && !(w->flags & DM_STGSLCT_WHITE_ENTRY) &&
                      !pending(w, DM_STGSLCT_WINDOW_FINAL) &&
                      !pending(w, DM_STGSLCT_WINDOW_SPECIAL);
    w->mode = list ? DM_STGSLCT_LIST_MODE : DM_STGSLCT_MAP_MODE;
    dmStgSlctLayout(w);
    w->map.SetCursor(w->page);
    // Windows start running only now, which keeps announcements from opening while the screen is
    // still loading.
    w->overlay = windowRoutine;
    w->draw = dmStgSlctDraw;
    if (list) {
        w->map.ShowOverlay();
        enterListMode(w);
    } else {
        enterMapMode(w);
        // With announcements waiting, the map is left inactive; windowRoutine activates it after
        // the last of them closes in map mode.
        if (w->progress.msgFlags == 0)
            w->map.Activate();
    }
    // This has to follow enterMapMode, because it replaces the input and the step set there. As
    // the step is not stepMapMode, no announcement can start until stepWhite enters map mode
    // again.
    if (w->flags & DM_STGSLCT_WHITE_ENTRY) {
        urFadeStartColours(1, 0, 0, 0, 255, 255, 255, kFadeFrames);
        w->input = nullptr;
        setStep(w, stepWhite);
    } else {
        urFadeStartPreset(0, 0, kFadeFrames);
    }
}

// The white entry: to white, then in from white.
void stepWhite(DM_STGSLCT_WORK* w) {
    if (!urFadeIsDone())
        return;
    // Map mode begins together with the fade in from white, not after it, so the first
    // announcement can open while the picture is still coming in.
    urFadeStartPreset(2, 0, kFadeFrames);
    enterMapMode(w);
}

// The first frame a mode reads the pad (no window open) gives its trace line.
void traceLiveInput(DM_STGSLCT_WORK* w, const char* line) {
    if (w->inputTraced)
        return;
    w->inputTraced = 1;
    gsSeqTrace("%s", line);
}

void stepMapMode(DM_STGSLCT_WORK* w) {
    // winKind stays non-zero from a map sequence to the last frame of the closing animation, so
    // the map's input rests during all of it.
    if (w->winKind == 0 && w->input != nullptr) {
        traceLiveInput(w, "stage select: map");
        w->input(w);
    }
}

// First half of the way from map to list: the panels go, then stepEntriesIn brings the entries and
// enters list mode. The step repeats each frame until the helper reports its end.
void stepPanelsLeave(DM_STGSLCT_WORK* w) {
    if (dmStgSlctPanelsLeaveStep(w)) {
        w->mode = DM_STGSLCT_LIST_MODE;
        setStep(w, stepEntriesIn);
    }
}

void stepEntriesIn(DM_STGSLCT_WORK* w) {
    if (dmStgSlctEntriesInStep(w))
        enterListMode(w);
}

void stepListMode(DM_STGSLCT_WORK* w) {
    if (w->winKind == 0 && w->input != nullptr) {
        traceLiveInput(w, "stage select: list");
        w->input(w);
    }
}

void stepPageChange(DM_STGSLCT_WORK* w) {
    if (dmStgSlctPageChangeStep(w))
        enterListMode(w);
}

// The way back from list to map, in reverse: the entries go first, and stepPanelsReturn then hands
// over to map mode.
void stepEntriesOut(DM_STGSLCT_WORK* w) {
    if (dmStgSlctEntriesOutStep(w)) {
        w->mode = DM_STGSLCT_MAP_MODE;
        setStep(w, stepPanelsReturn);
    }
}

void stepPanelsReturn(DM_STGSLCT_WORK* w) {
    if (!dmStgSlctPanelsReturnStep(w))
        return;
    enterMapMode(w);
    // If announcements remain, activating the map is left to windowRoutine, which does it when the
    // last one closes.
    if (w->progress.msgFlags == 0 && w->winKind == 0)
        w->map.Activate();
}

// Once the fade is black nothing is drawn: the textures go and the map is
// flushed; the parts and the archives follow once both have let go.
void stepExitFade(DM_STGSLCT_WORK* w) {
    if (!urFadeIsDone())
        return;
    // A map still loading is flushed once it is built.
    if ((w->map.flags & DM_WORLDMAP_LOADED) && !w->map.IsBuilt())
        return;
    // The draw routine goes before the textures it uses are released.
    w->draw = nullptr;
    for (DM_SCREEN_ARC& file : w->files)
        dmScreenArcRelease(&file);
    w->map.Flush();
    setStep(w, stepExitFree);
}

void stepExitFree(DM_STGSLCT_WORK* w) {
    if (!w->map.IsFlushed())
        return;
    // The parts read their archive's animation: they go first.
    dmStgSlctFreeParts(w);
    // Until every file reports that it is free, this whole step repeats each frame, including the
    // files already freed and dmStgSlctFreeParts. Both calls must therefore accept being repeated.
    // The &= reads bit 0, so a file's answer has to be 0 or 1.
    int freed = 1;
    for (DM_SCREEN_ARC& file : w->files)
        freed &= dmScreenArcFree(&file);
    if (freed)
        setStep(w, stepExitMusic);
}

void stepExitMusic(DM_STGSLCT_WORK* w) {
    // Starting a stage and losing the pad shut the music player down, so those exits wait for its
    // end. The cancel and leaderboard exits merely stop the song and pass straight through.
    if (((w->flags & DM_STGSLCT_PLAY_CHOSEN) || w->padLost) && !dmSndBgmPlayerIsEnded())
        return;
    // stgSlctMain sees this flag at the start of its next run, writes the status and ends the
    // task.
    w->flags |= DM_STGSLCT_FINISHED;
    w->step = nullptr;
}

// ---- input ----

constexpr uint32_t kEvents = DM_STGSLCT_BACK | DM_STGSLCT_CONFIRM | DM_STGSLCT_PAGE_CHANGED |
                             DM_STGSLCT_SCROLL_MOVE | DM_STGSLCT_ROW_MOVE | DM_STGSLCT_UP |
                             DM_STGSLCT_DOWN;

// Keeps the rule that item equals the page's first item plus scroll plus row. Any change of page
// has to come through here, or the old row would point at a wrong item.
void toPageStart(DM_STGSLCT_WORK* w) {
    w->item = dmStgSlctPageFirst(w->page);
    w->row = 0;
    w->scroll = 0;
}

void mapInput(DM_STGSLCT_WORK* w) {
    // This clearing happens when the input runs, not on each frame, so a window or a transition
    // that holds the input also holds the clearing back.
    w->flags &= ~kEvents;
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t fresh = gsPadGetPressedAny();
    if (pressed & bit(gsMenuButtons.cancel)) {
        cue("Cancel");
        w->flags |= DM_STGSLCT_BACK;
        fadeToBlack();
        w->map.flags &= ~DM_WORLDMAP_CURSOR;
        dmSndBgmPlayerStopSong();
        leave(w, DM_STGSLCT_EXIT_TITLE);
        return;
    }
    // Cancel is tested first and returns, so it wins when both buttons come in the same frame.
    if (pressed & bit(gsMenuButtons.decide)) {
        cue("Ok");
        w->flags |= DM_STGSLCT_ZONE_CONFIRMED;
        w->map.flags |= DM_WORLDMAP_CURSOR | DM_WORLDMAP_ZONE_CHOSEN;
        // No input is read while the panels leave and the entries come in; enterListMode sets the
        // list's routine at the end.
        w->input = nullptr;
        dmStgSlctPanelsLeaveBegin(w);
        setStep(w, stepPanelsLeave);
        return;
    }
    // The index in this array is the direction number given to dmStgSlctZoneMove, so the order up,
    // down, left, right must match what that function expects.
    const int16_t directions[4] = {gsMenuButtons.up, gsMenuButtons.down, gsMenuButtons.left,
                                   gsMenuButtons.right};
    for (int d = 0; d < 4; ++d) {
        if (!(fresh & bit(directions[d])))
            continue;
        const int32_t zone = dmStgSlctZoneMove(w->page, d, w->finalOpen, w->specialOpen);
        // A direction without a reachable zone returns the present page: nothing changes and no
        // cue sounds. The first pressed direction in array order ends the loop either way.
        if (zone != w->page) {
            cue("Cursol");
            w->blink = 0;
            w->prevPage = w->page;
            w->page = zone;
            toPageStart(w);
            w->map.SetCursor(zone);
        }
        return;
    }
}

// Moves the list cursor by one entry, wrapping at both ends. The caller decides whether a wrap is
// wanted: listInput does not call this for a held button at an end.
void moveRow(DM_STGSLCT_WORK* w, bool up) {
    const int32_t length = dmStgSlctPageLength(w->page);
    w->prevItem = w->item;
    if (w->page == DM_STGSLCT_SPECIAL_PAGE) {
        // The special page shows part of its items. The cursor moves through the visible rows
        // first, the list scrolls once the cursor is at their edge, and only at the end of both
        // does it wrap. Going up from row 0 with scroll 2 gives scroll 1, so item 19 becomes 18.
        if (up) {
            if (w->row > 0) {
                --w->row;
                w->flags |= DM_STGSLCT_ROW_MOVE;
            } else if (w->scroll > 0) {
                --w->scroll;
                w->flags |= DM_STGSLCT_SCROLL_MOVE;
            } else {
                w->row = DM_STGSLCT_ROWS - 1;
                w->scroll = DM_STGSLCT_MAX_SCROLL;
                w->flags |= DM_STGSLCT_ROW_MOVE | DM_STGSLCT_SCROLL_MOVE;
            }
        } else {
            if (w->row < DM_STGSLCT_ROWS - 1) {
                ++w->row;
                w->flags |= DM_STGSLCT_ROW_MOVE;
            } else if (w->scroll < DM_STGSLCT_MAX_SCROLL) {
                ++w->scroll;
                w->flags |= DM_STGSLCT_SCROLL_MOVE;
            } else {
                w->row = 0;
                w->scroll = 0;
                w->flags |= DM_STGSLCT_ROW_MOVE | DM_STGSLCT_SCROLL_MOVE;
            }
        }
    } else {
        // Adding length - 1 moves up by one without a negative remainder: from row 0 of 4, (0 + 3)
        // % 4 gives row 3.
        w->row = (w->row + (up ? length - 1 : 1)) % length;
        w->flags |= DM_STGSLCT_ROW_MOVE;
    }
    w->flags |= up ? DM_STGSLCT_UP : DM_STGSLCT_DOWN;
    // Derived again from row and scroll, so the three cannot drift apart; scroll is 0 on pages
    // other than the special one.
    w->item = dmStgSlctPageFirst(w->page) + w->scroll + w->row;
    cue("Cursol");
    dmStgSlctCursorMoved(w);
}

// The open pages in order: 0-3, 4 with the final stage, 5 with a special stage.
bool pageOpen(const DM_STGSLCT_WORK* w, int32_t page) {
    if (page == DM_STGSLCT_FINAL_PAGE)
        return w->finalOpen != 0;
    if (page == DM_STGSLCT_SPECIAL_PAGE)
        return w->specialOpen != 0;
    // A number outside the page range counts as closed.
    return page >= 0 && page < DM_STGSLCT_PAGES;
}

// The next open page from `from` in the step's direction, wrapping.
int32_t nextOpenPage(const DM_STGSLCT_WORK* w, int32_t from, int step) {
    int32_t page = from;
    for (int i = 0; i < DM_STGSLCT_PAGES; ++i) {
        // The added page count keeps the remainder from going negative. With six pages, going left
        // from 0 gives 5; if 5 and 4 are closed, the loop goes on to 3.
        page = (page + step + DM_STGSLCT_PAGES) % DM_STGSLCT_PAGES;
        if (pageOpen(w, page))
            return page;
    }
    return from;
}

int32_t lastOpenPage(const DM_STGSLCT_WORK* w) {
    // The final page can be closed while the special page is open. The special page is then still
    // the last one, and nextOpenPage skips the gap.
    return w->specialOpen ? DM_STGSLCT_SPECIAL_PAGE : w->finalOpen ? DM_STGSLCT_FINAL_PAGE : 3;
}

// Shared by the direction buttons and the shoulder buttons; only a shoulder press restarts the
// arrow's flash. The old page and item are kept before the move, and the cursor lands on the new
// page's first item.
void changePage(DM_STGSLCT_WORK* w, bool toLeft, int shoulder) {
    w->prevPage = w->page;
    w->prevItem = w->item;
    w->page = nextOpenPage(w, w->page, toLeft ? -1 : 1);
    toPageStart(w);
    w->flags |= DM_STGSLCT_PAGE_CHANGED;
    if (shoulder)
        w->arrowFlash[toLeft ? 0 : 1] = 0;
    cue("Cursol");
    w->map.SetCursor(w->page);
    // Blocks further page changes until stepPageChange is through and enterListMode restores the
    // input.
    w->input = nullptr;
    dmStgSlctPageChangeBegin(w, toLeft ? 1 : 0);
    setStep(w, stepPageChange);
}

// One action is taken per frame, in the order of the tests: cancel, decide, mode switch,
// leaderboards, rows, then pages.
void listInput(DM_STGSLCT_WORK* w) {
    w->flags &= ~kEvents;
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    if (pressed & bit(gsMenuButtons.cancel)) {
        cue("Cancel");
        w->flags |= DM_STGSLCT_BACK;
        w->map.flags |= DM_WORLDMAP_CURSOR;
        w->input = nullptr;
        dmStgSlctEntriesOutBegin(w);
        setStep(w, stepEntriesOut);
        return;
    }
    if (pressed & bit(gsMenuButtons.decide)) {
        const int32_t item = w->item;
        // A locked item ignores the press without a cue. Play mode 1 also turns away an item that
        // has no score yet.
        if (w->progress.state[item] == DM_STGSLCT_LOCKED)
            return;
        if (w->playMode == 1 && w->progress.bestScore[item] == DM_STGSLCT_SCORE_NONE)
            return;
        cue("Ok");
        w->flags |= DM_STGSLCT_CONFIRM;
        // The window is set up here instead of through openWindow, which would play the "Window"
        // cue on top of "Ok". Choice 0 is the one that starts the stage, so pressing decide twice
        // plays the item.
        w->winKind = DM_STGSLCT_WINDOW_CONFIRM;
        w->winChoice = 0;
        w->winState = DM_STGSLCT_WIN_OPENING;
        w->winFrames = 0;
        w->winScale = 0.0f;
        return;
    }
    if (pressed & KY_PAD_X) {
        // Flips between 0 and 1, the two values that dmStgSlctEntryCursor lets through.
        w->playMode ^= 1;
        w->modeLabelTime = 1;
        cue("Cursol");
        return;
    }
    if (pressed & KY_PAD_Y) {
        w->flags |= DM_STGSLCT_LEADERBOARDS;
        fadeToBlack();
        cue("Ok");
        dmSndBgmPlayerStopSong();
        leave(w, DM_STGSLCT_EXIT_LEADERBOARDS);
        return;
    }
    const int32_t first = dmStgSlctPageFirst(w->page);
    const int32_t last = first + dmStgSlctPageLength(w->page) - 1;
    const uint16_t up = bit(gsMenuButtons.up), down = bit(gsMenuButtons.down);
    // The final page holds a single item, so up and down are ignored there.
    if (w->page != DM_STGSLCT_FINAL_PAGE) {
        // An auto-repeat stops at the ends; a fresh press wraps.
        if ((repeat & up) && ((fresh & up) || w->item != first)) {
            moveRow(w, true);
            return;
        }
        if ((repeat & down) && ((fresh & down) || w->item != last)) {
            moveRow(w, false);
            return;
        }
    }
    const uint16_t left = bit(gsMenuButtons.left), right = bit(gsMenuButtons.right);
    const bool atFirst = w->page == 0, atLast = w->page == lastOpenPage(w);
    const bool shoulderL = (repeat & KY_PAD_LSHOULDER) != 0;
    const bool shoulderR = (repeat & KY_PAD_RSHOULDER) != 0;
    if ((repeat & left) || shoulderL) {
        // As with the rows, a held button stops at the first or last open page and a new press
        // wraps. Held left on page 0 does nothing, while a fresh left there goes to the last open
        // page.
        const bool freshLeft = (fresh & left) || (pressed & KY_PAD_LSHOULDER);
        if (freshLeft || !atFirst)
            changePage(w, true, shoulderL);
        return;
    }
    if ((repeat & right) || shoulderR) {
        const bool freshRight = (fresh & right) || (pressed & KY_PAD_RSHOULDER);
        if (freshRight || !atLast)
            changePage(w, false, shoulderR);
    }
}

// ---- windows ----

void openWindow(DM_STGSLCT_WORK* w) {
    // The caller sets winKind first; this starts the eight-frame opening from scale 0.
    cue("Window");
    w->winState = DM_STGSLCT_WIN_OPENING;
    w->winFrames = 0;
    w->winScale = 0.0f;
}

// winKind is kept until the animation ends, so the modes' input stays blocked while the window
// shrinks.
void closeWindow(DM_STGSLCT_WORK* w) {
    w->winState = DM_STGSLCT_WIN_CLOSING;
    w->winFrames = 0;
}

// An announcement starts whenever no window is up and the screen stands in
// map mode or list mode; the two whose map sequence comes first only in
// map mode, where the map runs its sequences.
void nextAnnouncement(DM_STGSLCT_WORK* w) {
    // The mask keeps bits 2 to 9, the window numbers dmStgSlctMarkAnnouncements can set.
    const uint32_t left = w->progress.msgFlags & 0x3FCu;
    if (left == 0)
        return;
    const bool mapMode = w->step == stepMapMode;
    if (!mapMode && w->step != stepListMode)
        return;
    // The lowest number comes first: with bits 2 and 7 set (0x84), window 2 is shown before 7. The
    // zero test above matters, as an empty word would give 32.
    const int32_t window = std::countr_zero(left);
    if (window == DM_STGSLCT_WINDOW_FINAL || window == DM_STGSLCT_WINDOW_SPECIAL) {
        // In list mode this window stays pending, and so do those with higher numbers, until the
        // player goes back to the map.
        if (!mapMode)
            return;
        w->map.flags |=
            window == DM_STGSLCT_WINDOW_FINAL ? DM_WORLDMAP_PLAY_FINAL : DM_WORLDMAP_PLAY_SPECIAL;
        // Setting the kind before any window is visible blocks the map's input during the
        // sequence. windowRoutine opens the window once the map's play flags are down.
        w->winKind = window;
        w->winState = DM_STGSLCT_WIN_SEQUENCE;
        return;
    }
    w->winKind = window;
    openWindow(w);
}

void confirmInput(DM_STGSLCT_WORK* w) {
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t fresh = gsPadGetPressedAny();
    if (pressed & bit(gsMenuButtons.decide)) {
        cue("Ok");
        // Any choice but 0 just closes the window, the same as cancel.
        if (w->winChoice != 0) {
            closeWindow(w);
            return;
        }
        fadeToBlack();
        // A shutdown, not a mere stop: together with PLAY_CHOSEN it makes stepExitMusic wait until
        // the player has ended.
        dmSndBgmPlayerShutdown();
        w->flags |= DM_STGSLCT_PLAY_CHOSEN;
        leave(w,
              w->page == DM_STGSLCT_SPECIAL_PAGE ? DM_STGSLCT_EXIT_SPECIAL : DM_STGSLCT_EXIT_PLAY);
        return;
    }
    if (pressed & bit(gsMenuButtons.cancel)) {
        cue("Cancel");
        closeWindow(w);
        return;
    }
    // Left selects 0 and right selects 1 without wrapping, left winning if both are pressed. The
    // cue sounds only on a real change.
    const int32_t choice = (fresh & bit(gsMenuButtons.left))    ? 0
                           : (fresh & bit(gsMenuButtons.right)) ? 1
                                                                : w->winChoice;
    if (choice != w->winChoice) {
        w->winChoice = choice;
        cue("Cursol");
    }
}

void announcementInput(DM_STGSLCT_WORK* w) {
    const uint16_t pressed = gsPadGetPressed();
    if (!(pressed & bit(gsMenuButtons.decide)) && !(pressed & bit(gsMenuButtons.cancel)))
        return;
    cue("Ok");
    // Drops the notice for this visit only; its seen bit in the save was already set when the
    // screen started.
    w->progress.msgFlags &= ~(1u << w->winKind);
    closeWindow(w);
}

// Runs one window at a time through idle, an optional map sequence, opening, open, closing and
// back to idle. The pad is read only in the open state, so a press during an animation has no
// effect on the window.
void windowRoutine(DM_STGSLCT_WORK* w) {
    switch (w->winState) {
        case DM_STGSLCT_WIN_IDLE:
            if (w->winKind == 0)
                nextAnnouncement(w);
            break;
        case DM_STGSLCT_WIN_SEQUENCE:
            if (!(w->map.flags & (DM_WORLDMAP_PLAY_FINAL | DM_WORLDMAP_PLAY_SPECIAL)))
                openWindow(w);
            break;
        case DM_STGSLCT_WIN_OPENING:
            ++w->winFrames;
            // Grows by an eighth per frame: 0.25 after two frames, full size at the eighth, when
            // the window starts to take input.
            w->winScale = std::min(static_cast<float>(w->winFrames) / 8.0f, 1.0f);
            if (w->winFrames >= 8) {
                w->winState = DM_STGSLCT_WIN_OPEN;
                gsSeqTrace(w->winKind == DM_STGSLCT_WINDOW_CONFIRM ? "stage select: confirm"
                                                                   : "stage select: notice");
            }
            break;
        case DM_STGSLCT_WIN_OPEN:
            if (w->winKind == DM_STGSLCT_WINDOW_CONFIRM)
                confirmInput(w);
            else
                announcementInput(w);
            break;
        case DM_STGSLCT_WIN_CLOSING:
            ++w->winFrames;
            w->winScale = std::max(static_cast<float>(8 - w->winFrames) / 8.0f, 0.0f);
            if (w->winFrames < 8)
                break;
            w->winState = DM_STGSLCT_WIN_IDLE;
            // This test reads winKind, so it has to come before the reset below. In list mode the
            // map is not activated here; stepPanelsReturn does it on the way back.
            if (w->winKind != DM_STGSLCT_WINDOW_CONFIRM && w->progress.msgFlags == 0 &&
                w->step == stepMapMode)
                w->map.Activate();
            w->winKind = 0;
            break;
        default: break;
    }
}

// ---- the entry cursor ----

void placeCursor(DM_STGSLCT_CURSOR* c, int32_t item) {
    // An item out of range is pulled to the nearest end, so the page, row and scroll below belong
    // to an existing item.
    c->item = std::clamp(item, 0, DM_STGSLCT_ITEMS - 1);
    c->page = dmStgSlctPageOf(c->item);
    c->scroll = 0;
    c->row = 0;
    if (c->page == DM_STGSLCT_SPECIAL_PAGE) {
        // Items up to 20 sit in the top row with the list scrolled to them: item 19 gives scroll
        // 2, row 0. Later ones cannot scroll that far, so the scroll stays at its limit and the
        // row makes up the rest: item 22 gives row 2.
        if (c->item <= 20) {
            c->scroll = c->item - DM_STGSLCT_FIRST_SPECIAL;
        } else {
            c->scroll = DM_STGSLCT_MAX_SCROLL;
            c->row = c->item - 20;
        }
    } else if (c->page != DM_STGSLCT_FINAL_PAGE) {
        c->row = c->item % 4;
    }
}

void useCursor(DM_STGSLCT_WORK* w, const DM_STGSLCT_CURSOR& c) {
    w->item = c.item;
    w->page = c.page;
    w->row = c.row;
    w->scroll = c.scroll;
}

// ---- exits ----

void clearLastResult() {
    gsGameStatus.lastRings = 0;
    gsGameStatus.lastScore = 0;
    gsGameStatus.lastClearTime = 0;
}

void setAllSpecial(const DM_STGSLCT_WORK* w) {
    // The last special item alone decides this flag; the other special items are not looked at.
    if (w->progress.state[DM_STGSLCT_LAST_SPECIAL] == DM_STGSLCT_RECORD)
        gsGameStatus.statusFlag |= GS_STATUS_ALL_SPECIAL;
    else
        gsGameStatus.statusFlag &= ~GS_STATUS_ALL_SPECIAL;
}

// Passes the choice to the next scene through gsGameStatus. The two title exits fall to the
// default and leave the status as it is.
void writeExitStatus(const DM_STGSLCT_WORK* w) {
    GS_GAME_STATUS& s = gsGameStatus;
    switch (w->exit) {
        case DM_STGSLCT_EXIT_PLAY:
            s.stageId = static_cast<uint16_t>(w->item);
            // 0xFFFF means no act is noted. dmStgSlctEntryCursor tests this value when a special
            // stage is left, to choose between the act and the special item.
            s.cutsceneStage = 0xFFFF;
            s.playerKind = 0;
            s.playMode = w->playMode;
            setAllSpecial(w);
            s.statusFlag &= ~(GS_STATUS_ACT_CLEARED | GS_STATUS_CHECKPOINT_RESTART |
                              GS_STATUS_TIME_OUT | GS_STATUS_STAGE_LOADED |
                              GS_STATUS_SPECIAL_STAGE | GS_STATUS_CHECKPOINT_TIME_OVER);
            s.statusFlag |= GS_STATUS_MENU_START;
            clearLastResult();
            break;
        case DM_STGSLCT_EXIT_SPECIAL:
            // The special items follow the final item directly, but their stage ids start four
            // higher: item 17 is stage 21. dmStgSlctItemForStage takes the 4 off again.
            s.stageId = static_cast<uint16_t>(w->item + 4);
            s.cutsceneStage = 0xFFFF;
            setAllSpecial(w);
            s.playMode = w->playMode;
            s.statusFlag &= ~GS_STATUS_SPECIAL_STAGE;
            s.statusFlag |= GS_STATUS_MENU_START;
            break;
        case DM_STGSLCT_EXIT_LEADERBOARDS:
            dmStgSlctReturning = 1;
            // The same item-to-stage mapping as for playing, so the entry cursor finds this item
            // again on the way back from the leaderboards.
            s.stageId =
                static_cast<uint16_t>(w->item + (w->page == DM_STGSLCT_SPECIAL_PAGE ? 4 : 0));
            s.cutsceneStage = 0xFFFF;
            s.playMode = w->playMode != 0 ? 1 : 0;
            break;
        default: break;
    }
}

void stgSlctMain(GS_TASK_HEADER* header) {
    DM_STGSLCT_WORK* w = workOf(header);
    if (w->flags & DM_STGSLCT_FINISHED) {
        writeExitStatus(w);
        // Copied first, since killing the task destroys the work it is read from.
        const int32_t exit = w->exit;
        gsTaskKill(header);  // the release routine destroys the work
        gsSeqSelectExit(exit);
        gsSeqRequestNext();
        return;
    }
    // READY is cleared at once, so the shutdown and the fade start a single time even though the
    // pad may stay away for many frames.
    if ((w->flags & DM_STGSLCT_READY) && dmScreenNoPad()) {
        // No pad: out once, and the title starts afresh.
        w->flags &= ~DM_STGSLCT_READY;
        fadeToBlack();
        dmSndBgmPlayerShutdown();
        w->flags |= DM_STGSLCT_PLAY_CHOSEN;
        w->padLost = 1;
        leave(w, DM_STGSLCT_EXIT_TITLE_RESET);
    }
    dmStgSlctPageTitleFade(w);
    // Windows run before the step, so a window that finishes closing gives the input back within
    // the same frame, and an exit chosen in a window is already the current step below.
    if (w->overlay != nullptr)
        w->overlay(w);
    if (w->step != nullptr)
        w->step(w);
    w->map.Update();
    // The map is drawn first, the screen's own parts after it.
    w->map.Draw();
    if (w->draw != nullptr)
        w->draw(w);
}

void stgSlctRelease(GS_TASK_HEADER* header) {
    // Cleared only if it still names this task, so a late release cannot drop the pointer to a
    // newer one.
    if (taskHeader == header)
        taskHeader = nullptr;
    // The work was built with placement new in the task's memory, so its destructor has to be
    // called by hand.
    workOf(header)->~DM_STGSLCT_WORK();
}

}  // namespace

// ---- pages ----

int32_t dmStgSlctPageFirst(int32_t page) {
    // A page out of range gives item 0. Otherwise the pages hold four items each, so page 2 starts
    // at 8; the special page has its own start because the final page holds just one.
    if (page < 0 || page >= DM_STGSLCT_PAGES)
        return 0;
    return page == DM_STGSLCT_SPECIAL_PAGE ? DM_STGSLCT_FIRST_SPECIAL : 4 * page;
}

int32_t dmStgSlctPageLength(int32_t page) {
    if (page == DM_STGSLCT_FINAL_PAGE)
        return 1;
    return page == DM_STGSLCT_SPECIAL_PAGE ? DM_STGSLCT_SPECIALS : 4;
}

int32_t dmStgSlctPageOf(int32_t item) {
    if (item < 0 || item >= DM_STGSLCT_ITEMS)
        return 0;
    if (item >= DM_STGSLCT_FIRST_SPECIAL)
        return DM_STGSLCT_SPECIAL_PAGE;
    return item == DM_STGSLCT_FINAL_ITEM ? DM_STGSLCT_FINAL_PAGE : item / 4;
}

// ---- progress ----

void dmStgSlctBuildProgress(DM_STGSLCT_PROGRESS* p) {
    *p = DM_STGSLCT_PROGRESS{};
    GS_SAVE_DATA* save = gsSaveGetBlock();
    for (int32_t a = 0; a < DM_STGSLCT_ACT_RECORDS; ++a) {
        const GS_STAGE_RECORD* record = &save->act[a];
        int32_t score = DM_STGSLCT_SCORE_NONE, time = DM_STGSLCT_TIME_NONE;
        for (int e = 0; e < 2; ++e) {
            const int32_t s = p->actScore[a][e] = gsSaveGetEntryScore(record, e);
            const int32_t t = p->actTime[a][e] = gsSaveGetEntryTime(record, e);
            // Empty entries are skipped, as the "none" value would distort the comparison. If one
            // entry is empty and the other holds 5000, the best score is 5000. Scores take the
            // larger entry, times the smaller.
            if (s != DM_STGSLCT_SCORE_NONE)
                score = score == DM_STGSLCT_SCORE_NONE ? s : std::max(score, s);
            if (t != DM_STGSLCT_TIME_NONE)
                time = time == DM_STGSLCT_TIME_NONE ? t : std::min(time, t);
        }
        // Only the merged best values are capped; actScore and actTime keep what the save gave.
        p->bestScore[a] = capScore(score);
        p->bestTime[a] = capTime(time);
    }
    for (int32_t j = 0; j < DM_STGSLCT_SPECIALS; ++j) {
        const GS_SPECIAL_RECORD* record = &save->special[j];
        p->bestScore[DM_STGSLCT_FIRST_SPECIAL + j] = capScore(gsSaveGetSpecialScore(record));
        p->bestTime[DM_STGSLCT_FIRST_SPECIAL + j] = capTime(gsSaveGetSpecialTime(record));
    }
    // A score or a time alone is enough to count as a record.
    for (int32_t i = 0; i < DM_STGSLCT_ITEMS; ++i)
        p->state[i] =
            p->bestScore[i] != DM_STGSLCT_SCORE_NONE || p->bestTime[i] != DM_STGSLCT_TIME_NONE
                ? DM_STGSLCT_RECORD
                : DM_STGSLCT_OPEN;
    // Locks, in item order: what a lock reads is settled before it.
    for (int32_t i = 0; i < DM_STGSLCT_ITEMS; ++i) {
        if (i >= DM_STGSLCT_FIRST_SPECIAL) {
            if (p->state[i] != DM_STGSLCT_RECORD)
                p->state[i] = DM_STGSLCT_LOCKED;
            // The first special item counts as a record here whatever its values are; the loop
            // over the special records below locks it again if its entry bits are zero.
            p->state[DM_STGSLCT_FIRST_SPECIAL] = DM_STGSLCT_RECORD;
        } else if (i == DM_STGSLCT_FINAL_ITEM) {
            if (!allRecords(p, {3, 7, 11, 15}))
                p->state[i] = DM_STGSLCT_LOCKED;
        } else if (isBoss(i)) {
            // Boss 7 needs records on 4, 5 and 6. The lock also replaces a record of the boss
            // itself, and the final item, tested later, then sees that boss as missing.
            if (!allRecords(p, {i - 3, i - 2, i - 1}))
                p->state[i] = DM_STGSLCT_LOCKED;
        }
    }
    if (allRecords(p, {3, 7, 11, 15}))
        p->extra |= DM_STGSLCT_EXTRA_BOSSES;
    p->lives = gsGameStatus.livesCarried;
    for (int32_t j = 0; j < DM_STGSLCT_SPECIALS; ++j) {
        const uint32_t entry =
            (save->special[j].flags & GS_SPECIAL_FLAG_ACT_MASK) >> GS_SPECIAL_ACT_SHIFT;
        // Zero means that the special stage has not been entered from any act, so the item is
        // locked even if it has a record. Otherwise the value picks the act from the table: 7
        // gives act 8.
        if (entry != 0) {
            p->extra |= DM_STGSLCT_EXTRA_SPECIAL;
            p->specialBits |= 1u << j;
            p->specialEntry[j] = kSpecialEntryAct[entry & 0xF];
        } else {
            p->state[DM_STGSLCT_FIRST_SPECIAL + j] = DM_STGSLCT_LOCKED;
        }
    }
}

void dmStgSlctMarkAnnouncements(DM_STGSLCT_PROGRESS* p) {
    // The index is the message number in the save, which is the window number less 2; a reordered
    // list would announce the wrong thing. The states must have been built by
    // dmStgSlctBuildProgress first.
    const bool earned[8] = {
        allRecords(p, {0}),
        allRecords(p, {0, 1, 2}),
        allRecords(p, {4, 5, 6}),
        allRecords(p, {8, 9, 10}),
        allRecords(p, {12, 13, 14}),
        allRecords(p, {3, 7, 11, 15}),
        allRecords(p, {DM_STGSLCT_LAST_SPECIAL}),
        (p->extra & DM_STGSLCT_EXTRA_SPECIAL) != 0,
    };
    uint32_t* word = &gsSaveGetBlock()->progress;
    for (int32_t window = 2; window <= 9; ++window) {
        const int msg = window - 2;
        if (gsSaveIsMsgSeen(*word, msg) || !earned[msg])
            continue;
        p->msgFlags |= 1u << window;
        // Marked as seen when queued, not when closed, so a notice that the player leaves behind
        // is not queued again on a later visit.
        gsSaveSetMsgSeen(word, msg);
    }
}

int32_t dmStgSlctFindOpenItem(int32_t stage) {
    if (stage >= 0 && stage < DM_STGSLCT_FINAL_ITEM) {
        // Rounds down to the first item of the stage's group: 6 / 4 * 4 is 4. An unrecorded act of
        // the same group is preferred, then the first one of the whole game, then the final item.
        const int32_t first = stage / 4 * 4;
        for (int32_t i = first; i < first + 4; ++i)
            if (!gsSaveHasStageRecord(i))
                return i;
    }
    for (int32_t i = 0; i < DM_STGSLCT_FINAL_ITEM; ++i)
        if (!gsSaveHasStageRecord(i))
            return i;
    return DM_STGSLCT_FINAL_ITEM;
}

// Stages 0 to 15 are their own items, 16 to 20 all lead to the final item, and 21 to 27 become
// items 17 to 23. Anything else gives item 0.
int32_t dmStgSlctItemForStage(int32_t stage, int searchNext) {
    if (stage < 0 || stage > 27)
        return 0;
    if (stage >= 21)
        return stage - 4;
    if (stage >= 16)
        return DM_STGSLCT_FINAL_ITEM;
    return searchNext ? dmStgSlctFindOpenItem(stage) : stage;
}

// ---- the screen ----

void dmStageSelectStart(void*) {
    // Group 0 (mask 1), pause level 0.
    GS_TASK_HEADER* header = gsTaskCreate("STGSLCT_MAIN", 0, stgSlctMain, stgSlctRelease, 0, 0,
                                          0x2000, sizeof(DM_STGSLCT_WORK));
    // Without a task nothing would ever ask for the next scene, so the way back to the title is
    // requested here.
    if (header == nullptr) {
        std::fprintf(stderr, "STGSLCT_MAIN: no task; back to the title\n");
        gsSeqSelectExit(DM_STGSLCT_EXIT_TITLE);
        gsSeqRequestNext();
        return;
    }
    taskHeader = header;
    kyAnim2DLayerMode = 0;
    DM_STGSLCT_WORK* w = new (gsTaskGetWork(header)) DM_STGSLCT_WORK();
    w->camDistance = 1.0f;
    w->camStep = 0.1f;
    w->camAngle = 0.0f;
    w->camHeight = -10.0f;
    w->camSteps = 6;
    DM_STGSLCT_CURSOR cursor;
    dmStgSlctEntryCursor(gsSeqGetState()->previousId, &cursor);
    useCursor(w, cursor);
    w->playMode = cursor.playMode;
    dmStgSlctReturning = cursor.returning;
    if (cursor.fromBoards)
        w->flags |= DM_STGSLCT_FROM_LEADERBOARDS;
    w->prevPage = cursor.returning ? DM_STGSLCT_NO_PAGE : 0;
    // The order matters: the announcements read the states built here, and the white entry and the
    // open flags below read the results of both.
    dmStgSlctBuildProgress(&w->progress);
    dmStgSlctMarkAnnouncements(&w->progress);
    // Window 2 is the notice earned by the first act's record.
    if (w->progress.msgFlags & (1u << 2))
        w->flags |= DM_STGSLCT_WHITE_ENTRY;
    w->finalOpen = w->progress.state[DM_STGSLCT_FINAL_ITEM] != DM_STGSLCT_LOCKED ? 1 : 0;
    for (int32_t i = DM_STGSLCT_FIRST_SPECIAL; i <= DM_STGSLCT_LAST_SPECIAL; ++i)
        if (w->progress.state[i] != DM_STGSLCT_LOCKED)
            w->specialOpen = 1;
    // A page that is closed is never shown: the cursor goes to page 0.
    if (!pageOpen(w, w->page)) {
        // Only the position is reset; the play mode and dmStgSlctReturning keep what the entry
        // cursor gave.
        placeCursor(&cursor, 0);
        useCursor(w, cursor);
    }
    rankFromGame = 0;
    rankGamePicture = 0;
    std::fill(std::begin(nsVisited), std::end(nsVisited), 0);
    setStep(w, stepStart);
}

void dmStgSlctEntryCursor(int16_t previous, DM_STGSLCT_CURSOR* c) {
    *c = DM_STGSLCT_CURSOR{};
    const bool fromGame = previous == GS_SCENE_GAME_MAIN || previous == GS_SCENE_SPECIAL_ENTRY;
    c->fromBoards = previous == GS_SCENE_RANKING ? 1 : 0;
    if (!fromGame && !c->fromBoards) {
        // From any other scene the screen starts at the first item, with returning left unset, so
        // it opens on the map.
        placeCursor(c, 0);
        return;
    }
    // Only the two play modes of the screen are kept.
    c->playMode = gsGameStatus.playMode == 1 ? 1 : 0;
    c->returning = 1;
    // Moving on to the next open act happens only after a first clear in play mode 0; a return
    // from the leaderboards keeps the item that was left.
    const int searchNext = gsGameStatus.firstClear && c->playMode == 0 && !c->fromBoards ? 1 : 0;
    const int32_t stage = gsGameStatus.stageId;
    int32_t item = 0;
    if (stage >= 28) {
        item = 0;
    } else if (stage >= 21) {
        // A special stage reached from an act leads back to that act, or to the next open one.
        // With stage 23, a noted act 5 and no search the cursor goes to item 5; with 0xFFFF it
        // goes to item 19.
        item = gsGameStatus.cutsceneStage != 0xFFFF
                   ? dmStgSlctItemForStage(gsGameStatus.cutsceneStage, searchNext)
                   : stage - 4;
    } else if (stage >= 16) {
        item = DM_STGSLCT_FINAL_ITEM;
    } else {
        item = dmStgSlctItemForStage(stage, searchNext);
    }
    placeCursor(c, item);
}

DM_STGSLCT_WORK* dmStgSlctGetWork() { return taskHeader != nullptr ? workOf(taskHeader) : nullptr; }

void dmStgSlctReleaseNow() {
    // Lets go of the map and the archives' textures without the exit steps and their waiting. It
    // does nothing when no stage select runs, and the task and its work stay in place.
    if (DM_STGSLCT_WORK* select = dmStgSlctGetWork()) {
        select->map.ReleaseNow();
        for (DM_SCREEN_ARC& file : select->files)
            gmActTexReleaseAllNow(&file.tex, 1);
    }
}
