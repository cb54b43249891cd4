// The title's task: its load and build states, press start, the save load,
// the menu and what follows a choice, the leave and release states, the exit
// choice, applying the save to the game status and the volume fade.
#include "game/demo/dm_title.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "game/demo/dm_save.h"
#include "game/demo/dm_snd_bgm.h"
#include "game/demo/dm_top.h"
#include "game/include/gm_sstage_work.h"
#include "game/include/gs_achieve_flags.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_sound_menu.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/qo_storage.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

// Scene 3 resets the save block and plays the opening.
int resetFlag = 0;
// Set by dmTitleCreate and cleared by titleRelease; dmTitleGetWork returns null while this is
// null.
GS_TASK_HEADER* titleTask = nullptr;

// Indexed by language(), whose result stays within 0-5.
constexpr const char* kLanguageFiles[6] = {
    "DEMO/TITLE/D_TITLE_JP.KYB", "DEMO/TITLE/D_TITLE_US.KYB", "DEMO/TITLE/D_TITLE_FR.KYB",
    "DEMO/TITLE/D_TITLE_IT.KYB", "DEMO/TITLE/D_TITLE_GE.KYB", "DEMO/TITLE/D_TITLE_SP.KYB",
};
// Requested into consecutive archive slots from DM_TITLE_ARC_BTN on, so the order here must match
// the order of those slots.
constexpr const char* kCommonFiles[3] = {"DEMO/CMN/D_CMN_BTN.KYB", "DEMO/CMN/D_CMN_OBI.KYB",
                                         DM_SAVE_WINDOW_FILE};
constexpr uint32_t kLayerKey = 10;
constexpr int kChosenFrames = 60;
constexpr int kPressedFrames = 60;
constexpr int kQuitFrames = 60;
constexpr int kOpenSteps = 8;
// One part in kOpenSteps: 8 * 0.125 = 1.0, the full menu scale. The two constants have to change
// together.
constexpr float kOpenStep = 0.125f;

// A language outside the six-entry file table falls back to English.
int32_t language() {
    const int32_t l = gsGetLanguage();
    return l >= 0 && l < 6 ? l : GS_LANG_ENGLISH;
}

float cursorYOf(int32_t sel) { return DM_TITLE_CURSOR_Y0 + DM_TITLE_ITEM_STEP * sel; }

// Capped at 10 so that the division by 10 elsewhere gives a volume of at most 1.0.
int optionLevel(int32_t stored) { return stored < 10 ? stored : 10; }

// Both option volumes at their top: nothing of the options would be lost.
bool volumesUntouched() {
    const uint32_t option = *gsSaveGetOptionWord();
    return gsSaveGetBgmLevel(option) == 10 && gsSaveGetSeLevel(option) == 10;
}

// Decides whether cancel and quit may go ahead without a question: either savePresent is 1, or
// there is no progress and no changed volume.
bool nothingToLose(const DM_TITLE_WORK* w) {
    return gsGameStatus.savePresent == 1 || (w->noProgress && volumesUntouched());
}

// The flag makes stFinish wait until the player has ended, so a leave that shuts the music down
// takes as long as the player needs.
void musicShutdown(DM_TITLE_WORK* w) {
    dmSndBgmPlayerShutdown();
    w->titleFlags |= DM_TITLE_WAIT_MUSIC;
}

void fadeToBlack() { urFadeStart(0, 0, 0, 0, 0, 0, 0, 0, 0, 255, DM_TITLE_FADE_FRAMES); }

// The save block afresh, the volumes fading to its levels.
void resetBlock(DM_TITLE_WORK* w) {
    // The block is initialised first because the fade reads its target levels from the option word
    // when it starts.
    gsSaveInitBlock(&gsGameStatus.save);
    dmTitleStartVolumeFade(w);
}

// The save taken into use: the volumes fade to its options; the status
// flags and the carried lives follow it (a fresh game: 3 lives).
void applySave(DM_TITLE_WORK* w, bool fresh) {
    GS_GAME_STATUS& s = gsGameStatus;
    dmTitleStartVolumeFade(w);
    s.statusFlag |= GS_STATUS_SAVE_IN_USE;
    if (gsSaveGetOptionFlag(*gsSaveGetOptionWord()))
        s.statusFlag |= GS_STATUS_OPTION_BIT9;
    else
        s.statusFlag &= ~GS_STATUS_OPTION_BIT9;
    // A fresh game starts from false, so the loop cannot raise it. Otherwise one special record
    // without an act bit is enough to clear the status flag.
    bool allSpecial = !fresh;
    for (const GS_SPECIAL_RECORD& r : s.save.special)
        allSpecial = allSpecial && (r.flags & GS_SPECIAL_FLAG_ACT_MASK) != 0;
    if (allSpecial)
        s.statusFlag |= GS_STATUS_ALL_SPECIAL;
    else
        s.statusFlag &= ~GS_STATUS_ALL_SPECIAL;
    s.livesCarried = fresh ? 3 : gsSaveGetLives(s.save.progress);
    s.enemyKills = 0;
    s.finalClears = 0;
}

// A new game starts in stage 0; with the test hook QUARN_TEST_START_STAGE=N
// in act stage N (0-20), in special stage N (21-27) or in the ending (28),
// which the game enters after the final stage's clear; the cut-scene is
// entered by a scene of its own. Any other value is refused with one line.
constexpr uint16_t kStageEnding = 28;
constexpr int kSceneEnding = 9;
constexpr int16_t kSpecialPlayerKind = 2;  // the maze's ball

bool isSpecialStage(long stage) {
    return stage >= GM_SPECIAL_STAGE_FIRST &&
           stage < GM_SPECIAL_STAGE_FIRST + GM_SPECIAL_STAGE_COUNT;
}

uint16_t firstStage() {
    const char* value = std::getenv("QUARN_TEST_START_STAGE");
    if (value == nullptr)
        return 0;
    char* end = nullptr;
    // strtol leaves errno alone on success, so an old error would otherwise refuse a valid number.
    errno = 0;
    const long stage = std::strtol(value, &end, 10);
    // Refuses text without digits, trailing characters as in "5x", overflow and numbers outside
    // 0-28. For 28 the range part is skipped; 29 fails it.
    if (end == value || *end != '\0' || errno != 0 ||
        (stage != kStageEnding && (stage < 0 || stage >= kStageEnding))) {
        std::fprintf(stderr,
                     "QUARN_TEST_START_STAGE: \"%s\" is not an act's stage (0-%d), a special "
                     "stage (%d-%d) nor the ending (%d); the new game starts in stage 0\n",
                     value, GM_SPECIAL_STAGE_FIRST - 1, GM_SPECIAL_STAGE_FIRST,
                     GM_SPECIAL_STAGE_FIRST + GM_SPECIAL_STAGE_COUNT - 1, kStageEnding);
        return 0;
    }
    return static_cast<uint16_t>(stage);
}

// Returns whether the new game goes straight into the ending. A special
// stage is set up as the special-stage entry sets it up: the special-stage
// flag, the ball for the player and no last result.
bool newGameStart() {
    GS_GAME_STATUS& s = gsGameStatus;
    s.stageId = firstStage();
    s.playerKind = 0;
    s.playMode = s.stageId == kStageEnding ? 2 : 0;
    // Cleared for every new game and set again below only for a special stage, so the flag of an
    // earlier play does not carry over.
    s.statusFlag &= ~GS_STATUS_SPECIAL_STAGE;
    s.statusFlag |= GS_STATUS_MENU_START;
    gsClearPlayProgress();
    if (isSpecialStage(s.stageId)) {
        s.statusFlag |= GS_STATUS_SPECIAL_STAGE;
        s.playerKind = kSpecialPlayerKind;
        s.lastRings = 0;
        s.lastScore = 0;
        s.lastClearTime = 0;
    }
    return s.stageId == kStageEnding;
}

// The option levels into the game status and the masters.
void applyOptions() {
    // Sets the volumes at once, without the fade: a stored level of 7 gives 0.7 in both the game
    // status and the master.
    const uint32_t option = *gsSaveGetOptionWord();
    gsGameStatus.bgmVolume = gsSound.bgmMaster =
        static_cast<float>(optionLevel(gsSaveGetBgmLevel(option))) / 10.0f;
    gsGameStatus.seVolume = gsSound.seMaster =
        static_cast<float>(optionLevel(gsSaveGetSeLevel(option))) / 10.0f;
}

// Turns the way the title ended into the sequencer's exit number. A lost pad comes before the
// attract timeout, and `chosen` is looked at only when neither flag is set.
void chooseExit(const DM_TITLE_WORK* w) {
    int exit = 0;
    bool ending = false;
    if (w->titleFlags & DM_TITLE_PAD_LOST) {
        exit = 5;
    } else if (w->titleFlags & DM_TITLE_ATTRACT) {
        exit = 4;
    } else {
        switch (w->chosen) {
            case DM_TITLE_CONTINUE:
                if (w->noProgress || dmTitleNoProgress()) {
                    ending = newGameStart();
                    exit = 0;
                } else {
                    exit = 1;
                }
                break;
            case DM_TITLE_OPTIONS: exit = 2; break;
            case DM_TITLE_RANKING: exit = 3; break;
            default:
                // Three lives go into both the save's progress and the carried count, so the two
                // agree when play starts.
                gsSaveSetLives(&gsGameStatus.save.progress, 3);
                gsGameStatus.livesCarried = 3;
                applyOptions();
                ending = newGameStart();
                exit = 0;
                break;
        }
    }
    // For the ending the next scene is named explicitly, after exit 0 is selected and before the
    // change is requested.
    gsSeqSelectExit(exit);
    if (ending)
        gsSeqSetNext(kSceneEnding);
    gsSeqRequestNext();
}

// ---- states ----

void stWaitReady(DM_TITLE_WORK* w);
void stFiles(DM_TITLE_WORK* w);
void stWaitFiles(DM_TITLE_WORK* w);
void stWaitBuild(DM_TITLE_WORK* w);
void stBegin(DM_TITLE_WORK* w);
void stFadeIn(DM_TITLE_WORK* w);
void stPressStart(DM_TITLE_WORK* w);
void stPressed(DM_TITLE_WORK* w);
void stLoad(DM_TITLE_WORK* w);
void stLoaded(DM_TITLE_WORK* w);
void stCreateSave(DM_TITLE_WORK* w);
void stMenuOpen(DM_TITLE_WORK* w);
void stMenu(DM_TITLE_WORK* w);
void stMenuClose(DM_TITLE_WORK* w);
void stChosen(DM_TITLE_WORK* w);
void stQuit(DM_TITLE_WORK* w);
void stLeave(DM_TITLE_WORK* w);
void stRelease(DM_TITLE_WORK* w);
void stFree(DM_TITLE_WORK* w);
void stFinish(DM_TITLE_WORK* w);
void stWaitReset(DM_TITLE_WORK* w);
void stWaitNewUnsaved(DM_TITLE_WORK* w);
void stWaitDiscard(DM_TITLE_WORK* w);
void stWaitQuit(DM_TITLE_WORK* w);
void stNewGameSave(DM_TITLE_WORK* w);

// The first state. titleMain calls one state per run, and a state moves on by replacing `state`,
// so the next one runs a frame later. From here the title waits for the screen, requests its
// files, waits for them, builds its parts and reaches stBegin.
void stStart(DM_TITLE_WORK* w) {
    // Black while the files load: the fade-in starts from opaque black.
    urFadeStart(0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 1.0f);
    gsScreenHandOverSet();
    w->state = stWaitReady;
}

void stWaitReady(DM_TITLE_WORK* w) {
    if (gsScreenHandOverIsSet())
        w->state = stFiles;
}

void stFiles(DM_TITLE_WORK* w) {
    dmScreenArcRequest(&w->files[DM_TITLE_ARC_TITLE], "DEMO/TITLE/D_TITLE.KYB");
    dmScreenArcRequest(&w->files[DM_TITLE_ARC_LANG], kLanguageFiles[language()]);
    for (int i = 0; i < 3; ++i)
        dmScreenArcRequest(&w->files[DM_TITLE_ARC_BTN + i], kCommonFiles[i]);
    dmScreenArcRequest(&w->files[DM_TITLE_ARC_MSG], dmSaveMessageFile(language()));
    dmTopLoadFiles();
    w->state = stWaitFiles;
}

// Returns at the first archive still loading and starts over on the next run, so no archive is
// taken until all of them and the dmTop files are there.
void stWaitFiles(DM_TITLE_WORK* w) {
    for (DM_SCREEN_ARC& file : w->files) {
        if (!dmScreenArcIsLoaded(&file))
            return;
    }
    if (!dmTopFilesPresent())
        return;
    for (DM_SCREEN_ARC& file : w->files)
        dmScreenArcTake(&file);
    dmTopBuildStart();
    dmSndBgmPlayerStart();
    w->state = stWaitBuild;
}

// Parts are made only once every archive's textures are ready, the hand-over is set, dmTop is
// built and the sound banks are ready.
void stWaitBuild(DM_TITLE_WORK* w) {
    for (DM_SCREEN_ARC& file : w->files) {
        if (!dmScreenArcTexIsReady(&file))
            return;
    }
    if (!gsScreenHandOverIsSet() || !dmTopIsBuilt() || !gsSoundBanksReady())
        return;
    // Each table row names an archive slot and a part in it, so `parts` has the same order as
    // dmTitlePartTable.
    for (int i = 0; i < DM_TITLE_PARTS; ++i) {
        const DM_TITLE_PART_ROW& row = dmTitlePartTable[i];
        w->parts[i] = dmScreenArcCreatePart(&w->files[row.archive], row.part, 0.0f);
    }
    dmTopStart();
    kyAnim2DLayerMode = 1;
    kyAnim2DLayerKey = kLayerKey;
    w->state = stBegin;
}

// After a reset the blinking prompt shows and the menu is hidden at scale 0. On a return from
// another scene the opening is skipped and the menu stands at full scale under the fade-in.
void stBegin(DM_TITLE_WORK* w) {
    if (resetFlag) {
        w->titleFlags |= DM_TITLE_PROMPT_SHOWN | DM_TITLE_PROMPT_VISIBLE;
        w->blinkInterval = 40;
        w->blinkCount = 0;
        dmTopSetMenuShown(0);
        w->menuScale = 0.0f;
    } else {
        // Without progress the Continue row is left out, which makes four rows instead of five.
        w->itemCount = w->noProgress ? 4 : 5;
        dmTopSkipOpening();
        w->titleFlags |= DM_TITLE_MENU_FRAME | DM_TITLE_ITEMS_SHOWN;
        dmTopSetMenuShown(1);
        w->menuScale = 1.0f;
    }
    w->draw = dmTitleDraw;
    w->drawWord |= DM_TITLE_DRAW_ON;
    urFadeStart(0, 1, 0, 0, 0, 255, 0, 0, 0, 0, DM_TITLE_FADE_FRAMES);
    w->state = stFadeIn;
}

// Shared by the first entry and by backToPressStart. The counter restarts at 0, so the attract
// timeout runs its full length again.
void enterPressStart(DM_TITLE_WORK* w) {
    gsSeqTrace("title: press start");
    w->state = stPressStart;
    w->input = dmTitleStartWatch;
    w->counter = 0.0f;
    dmSndBgmPlayerStart();
    dmSndBgmPlayerRequest(DM_SONG_TITLE);
}

// Also the way back after a refused dialog: it restores the input that stMenu removes on a choice,
// and zeroes the item times that stChosen counted up.
void enterMenu(DM_TITLE_WORK* w) {
    gsSeqTrace("title: menu");
    w->state = stMenu;
    w->input = dmTitleMenuInput;
    w->counter = 0.0f;
    for (float& t : w->itemTimes)
        t = 0.0f;
}

void stFadeIn(DM_TITLE_WORK* w) {
    if (!urFadeIsDone())
        return;
    urFadeEnd();
    w->dialog = dmTitleDialogIdle;
    if (resetFlag) {
        enterPressStart(w);
        return;
    }
    // Arms the pad check in titleMain: from now on a missing pad makes the title leave.
    w->titleFlags |= DM_TITLE_LEAVE_NO_PAD;
    enterMenu(w);
    dmSndBgmPlayerStart();
    dmSndBgmPlayerRequest(DM_SONG_MENU);
}

// Back from the save's outcome or the menu: the prompt blinks again.
void backToPressStart(DM_TITLE_WORK* w) {
    w->titleFlags |= DM_TITLE_PROMPT_SHOWN | DM_TITLE_PROMPT_VISIBLE;
    w->blinkInterval = 40;
    w->blinkCount = 0;
    enterPressStart(w);
}

// Starts the fade that stLeave waits for. With `shutdown` the music player is ended too; without
// it the player is left running for the next scene.
void leave(DM_TITLE_WORK* w, bool shutdown) {
    w->state = stLeave;
    w->counter = 0.0f;
    for (float& t : w->itemTimes)
        t = 0.0f;
    fadeToBlack();
    if (shutdown)
        musicShutdown(w);
}

void stPressStart(DM_TITLE_WORK* w) {
    // The timeout is tested before the input is read, so a press on the very frame the limit is
    // passed no longer counts.
    w->counter += 1.0f;
    if (w->counter > DM_TITLE_ATTRACT_FRAMES) {
        w->titleFlags |= DM_TITLE_ATTRACT;
        w->counter = 0.0f;
        w->input = nullptr;
        w->state = stLeave;
        fadeToBlack();
        musicShutdown(w);
        return;
    }
    if (w->input != nullptr)
        w->input(w);
    if (w->titleFlags & DM_TITLE_START_PRESSED) {
        w->titleFlags &= ~DM_TITLE_START_PRESSED;
        w->counter = 0.0f;
        // Without an input function no further press is read while stPressed counts its frames.
        w->input = nullptr;
        w->state = stPressed;
        gsGameStatus.statusFlag |= GS_STATUS_MENU_START;
        gsSoundPlaySe(nullptr, "Ok");
    }
}

void stPressed(DM_TITLE_WORK* w) {
    if (++w->counter < kPressedFrames)
        return;
    // A negative index means there is no current pad. The save load is then not started and the
    // prompt comes back.
    if (gsCurrentPad < 0) {
        backToPressStart(w);
        return;
    }
    // The unlocks held in memory are cleared before stLoad starts reading a save.
    for (int32_t& unlocked : gsAchieveFlags.unlocked)
        unlocked = 0;
    w->titleFlags &= ~DM_TITLE_PROMPT_SHOWN;
    w->state = stLoad;
}

void stLoad(DM_TITLE_WORK* w) {
    dmSaveTaskStart(DM_SAVE_LOAD, 0, 0);
    dmSndBgmPlayerStart();
    dmSndBgmPlayerRequest(DM_SONG_MENU);
    w->state = stLoaded;
}

void toMenuOpen(DM_TITLE_WORK* w) {
    w->titleFlags |= DM_TITLE_LEAVE_NO_PAD | DM_TITLE_MENU_FRAME;
    w->openCount = 0.0f;
    w->state = stMenuOpen;
}

// Three outcomes once the save task is done. A present save opens the menu with its own progress;
// a failed load first tries to write a new save; anything else opens the menu on a fresh block.
void stLoaded(DM_TITLE_WORK* w) {
    if (!dmSaveTaskIsDone())
        return;
    GS_GAME_STATUS& s = gsGameStatus;
    if (s.savePresent == 1) {
        w->noProgress = dmTitleNoProgress();
        w->itemCount = w->noProgress ? 4 : 5;
        w->sel = w->noProgress ? 0 : 1;
        toMenuOpen(w);
        applySave(w, false);
        return;
    }
    s.savePresent = 0;
    w->noProgress = 1;
    w->itemCount = 4;
    if (qoStorageStatus.status.load() == QO_STORAGE_LOAD_FAILED) {
        dmSaveTaskStart(DM_SAVE_WRITE, 1, 0);
        w->state = stCreateSave;
        return;
    }
    toMenuOpen(w);
    resetBlock(w);
    applySave(w, true);
}

// A finished write and a failed one both open the menu on a fresh block and differ only in
// savePresent. Any other end goes back to press start.
void stCreateSave(DM_TITLE_WORK* w) {
    if (!dmSaveTaskIsDone())
        return;
    const int done = qoStorageStatus.saveDone.load();
    if (done)
        gsGameStatus.savePresent = 1;
    if (done || qoStorageStatus.status.load() == QO_STORAGE_SAVE_FAILED) {
        resetBlock(w);
        applySave(w, true);
        toMenuOpen(w);
        return;
    }
    backToPressStart(w);
}

// The count goes from 1 to 8 and the scale from 0.125 to 1.0. The ninth run only raises
// DM_TITLE_MENU_ANIM_DONE, and the tenth shows the items and enters the menu.
void stMenuOpen(DM_TITLE_WORK* w) {
    if (w->titleFlags & DM_TITLE_MENU_ANIM_DONE) {
        w->titleFlags &= ~(DM_TITLE_MENU_ANIM_DONE | DM_TITLE_PROMPT_SHOWN);
        w->titleFlags |= DM_TITLE_ITEMS_SHOWN;
        enterMenu(w);
        dmTopSetMenuShown(1);
        // noProgress serves as a number here: 0 puts the cursor on row 1, Continue, and 1 puts it
        // on row 0.
        w->sel = 1 - w->noProgress;
        w->cursorY = cursorYOf(w->sel);
        return;
    }
    w->openCount += 1.0f;
    if (w->openCount > kOpenSteps) {
        w->titleFlags |= DM_TITLE_MENU_ANIM_DONE;
        w->openCount = 0.0f;
        w->menuScale = 1.0f;
        return;
    }
    w->menuScale = w->openCount * kOpenStep;
}

void startMenuClose(DM_TITLE_WORK* w) {
    w->titleFlags &= ~DM_TITLE_ITEMS_SHOWN;
    w->input = nullptr;
    w->openCount = kOpenSteps;
    w->state = stMenuClose;
}

void stMenuClose(DM_TITLE_WORK* w) {
    // The scale is set before the count drops: 8 gives 1.0, 1 gives 0.125 and 0 gives 0. That last
    // run takes the count to -1, which ends the closing.
    w->menuScale = w->openCount * kOpenStep;
    w->openCount -= 1.0f;
    if (w->openCount >= 0.0f)
        return;
    w->menuScale = 0.0f;
    w->titleFlags &= ~(DM_TITLE_MENU_FRAME | DM_TITLE_LEAVE_NO_PAD);
    // The pad is given up, so stPressed does not go on to the load until a pad has been set again.
    gsCurrentPad = -1;
    resetBlock(w);
    dmTopSetMenuShown(0);
    backToPressStart(w);
}

void stMenu(DM_TITLE_WORK* w) {
    if (w->input != nullptr)
        w->input(w);
    dmTitleStepCursor(w);
    // One request is handled per run: cancel comes before decide, and decide before a move. A
    // branch clears only its own flags, so a lower request stays set.
    uint32_t& f = w->titleFlags;
    if (f & DM_TITLE_CANCEL) {
        f &= ~DM_TITLE_CANCEL;
        gsSoundPlaySe(nullptr, "Cancel");
        if (nothingToLose(w)) {
            startMenuClose(w);
        } else {
            dmTitleAskDialog(w, DM_TITLE_DLG_DISCARD);
            w->state = stWaitDiscard;
        }
    } else if (f & DM_TITLE_DECIDE) {
        f &= ~DM_TITLE_DECIDE;
        w->counter = 0.0f;
        // Turns the row into the choice number. Without progress the Continue row is missing, so
        // rows after the first count one more: row 1 becomes choice 2, while row 0 stays 0.
        w->chosen = w->sel + (w->noProgress && w->sel > 0 ? 1 : 0);
        w->input = nullptr;
        w->state = stChosen;
        gsSoundPlaySe(nullptr, "Ok");
    } else if (f & (DM_TITLE_MOVE_UP | DM_TITLE_MOVE_DOWN)) {
        // The selection wraps: with five rows, up from 0 gives 4 and down from 4 gives 0. If both
        // flags are set, up wins and both are cleared.
        w->prevSel = w->sel;
        if (f & DM_TITLE_MOVE_UP)
            w->sel = w->sel == 0 ? w->itemCount - 1 : w->sel - 1;
        else
            w->sel = w->sel >= w->itemCount - 1 ? 0 : w->sel + 1;
        f &= ~(DM_TITLE_MOVE_UP | DM_TITLE_MOVE_DOWN);
        // The glide starts at the cursor's present height, not at the old row's, so a move made
        // during a glide does not make the cursor jump.
        w->cursorStart = w->cursorY;
        w->cursorTarget = cursorYOf(w->sel);
        f |= DM_TITLE_CURSOR_MOVING;
        gsSoundPlaySe(nullptr, "Cursol");
    }
}

void toQuit(DM_TITLE_WORK* w) {
    w->state = stQuit;
    w->counter = 0.0f;
    dmSndBgmPlayerStopSong();
    urFadeStartPreset(1, 0, DM_TITLE_FADE_FRAMES);
}

void stChosen(DM_TITLE_WORK* w) {
    // Used as an index into itemTimes, so a value outside 0-4 counts as 0.
    const int32_t c = w->chosen >= 0 && w->chosen < 5 ? w->chosen : 0;
    // For 60 runs the chosen item's time counts up; only then is the choice acted on.
    if (w->counter < kChosenFrames) {
        w->counter += 1.0f;
        w->itemTimes[c] += 1.0f;
        return;
    }
    if (c == DM_TITLE_QUIT) {
        if (nothingToLose(w)) {
            toQuit(w);
        } else {
            dmTitleAskDialog(w, DM_TITLE_DLG_QUIT);
            w->state = stWaitQuit;
        }
    } else if (c != DM_TITLE_NEW_GAME || w->noProgress) {
        // Reached by continue, options and ranking, and by a new game with no progress to
        // overwrite. Only the new game shuts the music down.
        leave(w, c == DM_TITLE_NEW_GAME);
    } else if (gsGameStatus.savePresent == 1) {
        // A new game over existing progress asks first, and which question it asks depends on
        // whether a save is present.
        dmTitleAskDialog(w, DM_TITLE_DLG_RESET);
        w->state = stWaitReset;
    } else {
        dmTitleAskDialog(w, DM_TITLE_DLG_NEW_UNSAVED);
        w->state = stWaitNewUnsaved;
    }
}

void stQuit(DM_TITLE_WORK* w) {
    // Counts through 60 inclusive, which is 61 runs, and after that still waits for the fade.
    if (w->counter <= kQuitFrames) {
        w->counter += 1.0f;
        return;
    }
    if (!urFadeIsDone() || w->state == nullptr)
        return;
    kyAppPostQuit();
    // With a null state the quit is not posted again on the next run, while titleMain can still
    // draw.
    w->state = nullptr;
}

void stLeave(DM_TITLE_WORK* w) {
    if (!urFadeIsDone())
        return;
    dmTopStop();
    // True only with the cursor on Continue. With progress 1 - noProgress is 1; without it the
    // result is 0, which `sel > 0` rules out.
    if (w->sel > 0 && w->sel == 1 - w->noProgress)
        dmSndBgmPlayerStopSong();
    // Drawing ends here, before stRelease and stFree take the archives and parts away.
    w->draw = nullptr;
    w->state = stRelease;
}

// The archives are released only after dmTop's manager, which stLeave told to stop, is gone.
void stRelease(DM_TITLE_WORK* w) {
    if (!dmTopIsMgrGone())
        return;
    for (DM_SCREEN_ARC& file : w->files)
        dmScreenArcRelease(&file);
    dmTopFlushStart();
    w->state = stFree;
}

void stFree(DM_TITLE_WORK* w) {
    for (KY_ANIM2D_NODE*& part : w->parts)
        dmScreenPartFree(&part);
    // With &= every archive's free is called in each run, even after one has reported that it is
    // not done. The state repeats until all of them are.
    int freed = 1;
    for (DM_SCREEN_ARC& file : w->files)
        freed &= dmScreenArcFree(&file);
    // dmTop's files go last: its flush task must have ended and its build must be gone.
    if (!freed || dmTop.flushTask != nullptr || dmTopIsBuilt())
        return;
    dmTopFreeFiles();
    w->state = stFinish;
}

void stFinish(DM_TITLE_WORK* w) {
    if (!dmTopFilesGone())
        return;
    // Only a leave that went through musicShutdown waits for the player. One that keeps the music
    // would never see it end.
    if ((w->titleFlags & DM_TITLE_WAIT_MUSIC) && !dmSndBgmPlayerIsEnded())
        return;
    // Picked up by titleMain on its next run, which chooses the exit and kills the task.
    w->titleFlags |= DM_TITLE_FINISHED;
    w->state = nullptr;
}

// ---- the states waiting for an answer ----

void stWaitReset(DM_TITLE_WORK* w) {
    dmTitleStepCursor(w);
    uint32_t& f = w->titleFlags;
    if (f & DM_TITLE_RESET_NO) {
        f &= ~DM_TITLE_RESET_NO;
        enterMenu(w);
    } else if (f & DM_TITLE_RESET_YES) {
        f &= ~DM_TITLE_RESET_YES;
        // The block is reset before the save task starts, so that what is compared and written is
        // the new game's data. stNewGameSave waits for the result.
        resetBlock(w);
        dmSaveTaskStartIfChanged(0);
        w->state = stNewGameSave;
    }
}

void stWaitNewUnsaved(DM_TITLE_WORK* w) {
    dmTitleStepCursor(w);
    uint32_t& f = w->titleFlags;
    if (f & DM_TITLE_DLG_NO) {
        f &= ~DM_TITLE_DLG_NO;
        enterMenu(w);
    } else if (f & DM_TITLE_OVERWRITE_YES) {
        f &= ~DM_TITLE_OVERWRITE_YES;
        // Unlike stWaitReset, no save task is started here before stNewGameSave takes over.
        resetBlock(w);
        w->state = stNewGameSave;
    }
}

void stWaitDiscard(DM_TITLE_WORK* w) {
    dmTitleStepCursor(w);
    uint32_t& f = w->titleFlags;
    if (f & DM_TITLE_DLG_NO) {
        f &= ~DM_TITLE_DLG_NO;
        enterMenu(w);
    } else if (f & DM_TITLE_DISCARD_YES) {
        f &= ~DM_TITLE_DISCARD_YES;
        // The same closing as a cancel with nothing to lose; stMenuClose then resets the block.
        startMenuClose(w);
    }
}

void stWaitQuit(DM_TITLE_WORK* w) {
    dmTitleStepCursor(w);
    uint32_t& f = w->titleFlags;
    if (f & DM_TITLE_DLG_NO) {
        f &= ~DM_TITLE_DLG_NO;
        enterMenu(w);
    } else if (f & DM_TITLE_QUIT_YES) {
        f &= ~DM_TITLE_QUIT_YES;
        toQuit(w);
    }
}

// A finished write and a failed one both go on into the new game, with savePresent telling which
// it was. Any other end returns to press start.
void stNewGameSave(DM_TITLE_WORK* w) {
    if (!dmSaveTaskIsDone())
        return;
    const int done = qoStorageStatus.saveDone.load();
    gsGameStatus.savePresent = done;
    if (!done && qoStorageStatus.status.load() != QO_STORAGE_SAVE_FAILED) {
        backToPressStart(w);
        return;
    }
    w->counter = 0.0f;
    w->state = stLeave;
    urFadeStartPreset(1, 0, DM_TITLE_FADE_FRAMES);
    musicShutdown(w);
    dmSndBgmPlayerStopSong();
}

// ---- the task ----

void titleMain(GS_TASK_HEADER* header) {
    // The dialog runs before the state, so flags set by a dialog handler reach the waiting state
    // in the same run. Drawing comes after both and shows their result.
    DM_TITLE_WORK* w = static_cast<DM_TITLE_WORK*>(gsTaskGetWork(header));
    uint32_t& f = w->titleFlags;
    if (f & DM_TITLE_FINISHED) {
        // The exit is chosen before the kill because chooseExit reads the work that the kill
        // frees.
        chooseExit(w);
        gsTaskKill(header);  // frees the work; the release forgets the task
        return;
    }
    // Clearing DM_TITLE_LEAVE_NO_PAD makes this happen once per arming. stLeave is called further
    // down in this same run, so the fade it tests has to be started here. Pending requests, input
    // and dialog are dropped so that none of them replaces the leaving state.
    if ((f & DM_TITLE_LEAVE_NO_PAD) && dmScreenNoPad()) {
        w->state = stLeave;
        f &= ~(DM_TITLE_LEAVE_NO_PAD | DM_TITLE_DECIDE | DM_TITLE_CANCEL | DM_TITLE_DLG_FRAME);
        f |= DM_TITLE_PAD_LOST;
        urFadeStartPreset(1, 1, DM_TITLE_FADE_FRAMES);
        musicShutdown(w);
        w->input = nullptr;
        w->dialog = nullptr;
        w->dlgPending = 0;
        w->drawWord &= ~DM_TITLE_DRAW_DLG_TEXT;
    }
    if (w->dialog != nullptr)
        w->dialog(w);
    if (w->state != nullptr)
        w->state(w);
    if (w->draw != nullptr && (w->drawWord & DM_TITLE_DRAW_ON))
        w->draw(w);
    if (f & DM_TITLE_VOLUME_FADE)
        dmTitleVolumeFadeStep(w);
}

// Only forgets the task: a title killed from outside leaves no stale pointer.
void titleRelease(GS_TASK_HEADER* header) {
    // The comparison keeps the release of an older title from clearing the pointer to a newer one.
    if (titleTask == header)
        titleTask = nullptr;
}

}  // namespace

// Progress is judged by the first act record alone: returns 1 while that has no result.
int dmTitleNoProgress() { return gsSaveActRecordHasResult(&gsSaveGetActRecords()[0]) ? 0 : 1; }

// The row the cursor starts on, by the scene the player comes from. Rows below Continue move up by
// one when it is missing: ranking is row 3 of five, but row 2 of four.
int32_t dmTitleInitialItem(int32_t previousScene, int noProgress) {
    switch (previousScene) {
        case GS_SCENE_RANKING: return noProgress ? 2 : 3;
        case GS_SCENE_OPTIONS: return noProgress ? 1 : 2;
        case GS_SCENE_STAGE_SELECT:
        case GS_SCENE_STAFF_ROLL:
        case GS_SCENE_SAVE_EVENT: return 1;
        default: return 0;
    }
}

void dmTitleStartReset(void*) {
    resetFlag = 1;
    // Must come before dmTitleCreate, which reads the progress from the save to set up the first
    // row.
    gsSaveInitBlock(&gsGameStatus.save);
    dmTitleCreate();
}

// Leaves the save block as it is; with resetFlag at 0, stBegin and stFadeIn go straight to the
// menu.
void dmTitleStartReturn(void*) {
    resetFlag = 0;
    dmTitleCreate();
}

void dmTitleCreate() {
    kyAnim2DLayerMode = 1;
    kyAnim2DLayerKey = kLayerKey;
    // Group mask 0x400; pause level 0 holds it while a play is paused.
    titleTask = gsTaskCreate("TITLE_MAIN", 10, titleMain, titleRelease, 0, 0, 0x2000,
                             sizeof(DM_TITLE_WORK));
    if (titleTask == nullptr) {
        std::fprintf(stderr, "TITLE_MAIN: no task; the title does not run\n");
        return;
    }
    // The work is reached through titleTask, so this has to follow the null test.
    DM_TITLE_WORK* w = dmTitleGetWork();
    w->noProgress = dmTitleNoProgress();
    w->sel = dmTitleInitialItem(gsSeqGetState()->previousId, w->noProgress);
    w->cursorY = cursorYOf(w->sel);
    // Position and target are equal, so the cursor starts at rest on its row.
    w->cursorTarget = w->cursorY;
    w->drawWord = DM_TITLE_DRAW_ON;
    if (resetFlag)
        gsCurrentPad = -1;
    w->state = stStart;
}

void dmTitleReleaseTexturesNow() {
    // Without a title task only dmTop's opening texture is released.
    if (DM_TITLE_WORK* w = dmTitleGetWork()) {
        for (DM_SCREEN_ARC& file : w->files)
            gmActTexReleaseAllNow(&file.tex, 1);
    }
    gmActTexReleaseAllNow(&dmTop.files.opening.tex, 1);
}

DM_TITLE_WORK* dmTitleGetWork() {
    return titleTask != nullptr ? static_cast<DM_TITLE_WORK*>(gsTaskGetWork(titleTask)) : nullptr;
}

void dmTitleStartVolumeFade(DM_TITLE_WORK* w) {
    const uint32_t option = *gsSaveGetOptionWord();
    // Works in option levels of 0-10, while the game status holds 0.0-1.0. It starts from the
    // volumes now in force, so a fade begun during another continues from where that one stood.
    w->bgm = gsGameStatus.bgmVolume * 10.0f;
    w->se = gsGameStatus.seVolume * 10.0f;
    w->bgmTarget = static_cast<float>(optionLevel(gsSaveGetBgmLevel(option)));
    w->seTarget = static_cast<float>(optionLevel(gsSaveGetSeLevel(option)));
    // The step is subtracted on each run, so it is positive when fading down and negative when
    // fading up. From level 10 to 4 the total of 6 is spread over DM_TITLE_FADE_FRAMES.
    w->bgmStep = (w->bgm - w->bgmTarget) / DM_TITLE_FADE_FRAMES;
    w->seStep = (w->se - w->seTarget) / DM_TITLE_FADE_FRAMES;
    w->fadeFrames = DM_TITLE_FADE_FRAMES;
    w->titleFlags |= DM_TITLE_VOLUME_FADE;
}

void dmTitleVolumeFadeStep(DM_TITLE_WORK* w) {
    // The last run takes the targets themselves instead of one more step, so no rounding error of
    // the steps remains.
    if (--w->fadeFrames <= 0) {
        w->bgm = w->bgmTarget;
        w->se = w->seTarget;
        w->titleFlags &= ~DM_TITLE_VOLUME_FADE;
    } else {
        w->bgm -= w->bgmStep;
        w->se -= w->seStep;
    }
    // Rounding in the repeated subtraction can take a level that fades to 0 slightly below it.
    if (w->bgm < 0.0f)
        w->bgm = 0.0f;
    if (w->se < 0.0f)
        w->se = 0.0f;
    gsGameStatus.bgmVolume = gsSound.bgmMaster = w->bgm / 10.0f;
    gsGameStatus.seVolume = gsSound.seMaster = w->se / 10.0f;
}
