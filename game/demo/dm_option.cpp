// The options screen: its files and instances, the menu and its four items
// (manual, controls, sound volumes, staff roll), the leave with the save from
// the title, the abort, and the drawing.
#include "game/demo/dm_option.h"

#include <cstdio>
#include <cstring>

#include "game/demo/dm_manual.h"
#include "game/demo/dm_save.h"
#include "game/demo/dm_snd_bgm.h"
#include "game/demo/dm_staff_roll.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_username.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

// Drives the options through function pointers kept in the task's work: each frame taskMain calls
// input, which turns pad presses into request bits in flags, then step, which acts on them, then
// draw, which calls subDraw for the open item. The steps load the files, build the textures and
// instances and fade in to the menu; each item swaps the pointers and comes back through
// enterMenu. Leaving runs the same way in reverse, freeing over several frames, until DM_OPT_END
// lets taskMain kill the task. The file-wide inGame selects the sound players, the fades and how
// the screen hands back control.
constexpr uint32_t kPriority = 0x2000;
constexpr int kGroupIndex = 10;
constexpr uint16_t kPauseLevel = 0x7FFF;
constexpr float kFadeFrames = 32.0f;
constexpr int32_t kMusicFade = 32;
// The cursor's y for an item is 200 + 100 * item, so item 3 stands at 500.
constexpr float kCursorTop = 200.0f, kItemStep = 100.0f;
constexpr float kCursorSteps = 8.0f;
// 255 / 8: eight steps take the blink from 0 to full and eight more bring it back.
constexpr float kBlinkStep = 31.875f;
constexpr int32_t kBlinkFrames = 28;
constexpr float kWindowSteps = 8.0f;
constexpr float kArrowFrames = 12.0f;
// Both bands move 3 units left a frame and start 1600 apart.
constexpr float kBandSpeed = 3.0f, kBandWrap = 1600.0f;
constexpr uint32_t kBgmTakenByScreen = 0x80000000u;
// The priorities rise from the background through the menu, the sound window and the manual to the
// save layer; a new layer has to keep this order.
constexpr uint16_t kBackgroundPriority = 4096;
constexpr uint16_t kMenuPriority = 0x2000;
constexpr uint16_t kWindowPriority = 0x2800;
constexpr uint16_t kManualPriority = 0x3000;  // over the window
constexpr uint16_t kSaveLayerPriority = 0xEFFF;
constexpr float kWindowWidth = 700.0f, kWindowHeight = 152.0f;

constexpr const char* kOwnByLanguage[6] = {
    "DEMO/OPTION/D_OPTION_JP.KYB", "DEMO/OPTION/D_OPTION_US.KYB", "DEMO/OPTION/D_OPTION_FR.KYB",
    "DEMO/OPTION/D_OPTION_IT.KYB", "DEMO/OPTION/D_OPTION_GE.KYB", "DEMO/OPTION/D_OPTION_SP.KYB",
};
constexpr const char* kUserByLanguage[6] = {
    "DEMO/OPTION/D_OPTION_USER_JP.KYB", "DEMO/OPTION/D_OPTION_USER_US.KYB",
    "DEMO/OPTION/D_OPTION_USER_FR.KYB", "DEMO/OPTION/D_OPTION_USER_IT.KYB",
    "DEMO/OPTION/D_OPTION_USER_GE.KYB", "DEMO/OPTION/D_OPTION_USER_SP.KYB",
};
constexpr const char* kManualByLanguage[6] = {
    "DEMO/MANUAL/D_MANUAL_JP.KYB", "DEMO/MANUAL/D_MANUAL_US.KYB", "DEMO/MANUAL/D_MANUAL_FR.KYB",
    "DEMO/MANUAL/D_MANUAL_IT.KYB", "DEMO/MANUAL/D_MANUAL_GE.KYB", "DEMO/MANUAL/D_MANUAL_SP.KYB",
};

// Not null exactly while the options are open: dmOptIsDone and the check against a second start
// both rest on it.
GS_TASK_HEADER* holder = nullptr;
// Lives outside the work because dmSaveHolder is given its address.
GS_TASK_HEADER* saveHolder = nullptr;
// Set once in dmOptStart and read until the task ends, so that one opening never mixes the two
// ways of handling sound, fades and exit.
int32_t inGame = 0;

DM_OPT_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_OPT_WORK*>(gsTaskGetWork(header));
}

int32_t boundedLanguage() { return dmScreenLanguage(); }

// In game the cue needs the screen's own player and is silent when none could be allocated or it
// has been released.
void playCue(DM_OPT_WORK* w, const char* cue) {
    if (!inGame)
        gsSoundPlaySe(nullptr, cue);
    else if (w->sePlayer != nullptr)
        gsSoundPlaySe(w->sePlayer, cue);
}

// The new step first runs on the next frame when called from a step, because taskMain calls step
// once a frame.
void setStep(DM_OPT_WORK* w, DM_OPT_PROC step) {
    w->step = step;
    w->stepFrames = 0;
}

// Maps an index in dmOptAnimIds to the archive that holds its animation, for example 60 to the
// language file and 76 to the buttons. The ranges must move together with that table, or
// stepCreate asks the wrong archive.
int fileOfInstance(int n) {
    if (n <= 48)
        return DM_OPT_FILE_OWN;
    if (n <= 71)
        return DM_OPT_FILE_OWN_LANG;
    if (n <= 74)
        return DM_OPT_FILE_BG;
    if (n <= 76)
        return DM_OPT_FILE_BTN;
    if (n <= 79)
        return DM_OPT_FILE_OBI;
    return n == 80 ? DM_OPT_FILE_WIN : DM_OPT_FILE_MSG;
}

// stopMenuSong and stepLeaveFade leave such a player alone, so a fade-out already under way is not
// started over.
bool bgmLockedOrFading(const GS_BGM_PLAYER* bgm) {
    return bgm->held != 0 || bgm->fadeMode == GS_SOUND_FADE_OUT;
}

// Only starts the fade. The steps that follow wait on urFadeIsDone before they change what is on
// screen.
void fadeOut() {
    if (inGame)
        urFadeStartPresetAlways(1, 1, kFadeFrames);
    else
        urFadeStartPreset(1, 1, kFadeFrames);
}

void fadeIn() {
    if (inGame)
        urFadeStartPresetAlways(0, 0, kFadeFrames);
    else
        urFadeStartPreset(0, 0, kFadeFrames);
}

void playMenuSong(DM_OPT_WORK* w) {
    if (inGame) {
        if (w->bgmPlayer != nullptr)
            gsSoundPlayBgm(w->bgmPlayer, "snd_sng_menu", kMusicFade);
    } else {
        // A player that has ended is started again, and a shutdown still asked for is taken back,
        // before the song is requested.
        if (dmSndBgmPlayerIsEnded())
            dmSndBgmPlayerStart();
        dmSndBgmFlags &= ~DM_SND_BGM_SHUTDOWN;
        dmSndBgmRequest = DM_SONG_MENU;
    }
}

void stopMenuSong(DM_OPT_WORK* w) {
    if (inGame) {
        if (w->bgmPlayer != nullptr && !bgmLockedOrFading(w->bgmPlayer))
            gsSoundStopBgm(w->bgmPlayer, kMusicFade);
    } else {
        dmSndBgmPlayerStopSong();
    }
}

// ---- the steps ----

void stepLoad(DM_OPT_WORK* w);
void stepTake(DM_OPT_WORK* w);
void stepWaitBuild(DM_OPT_WORK* w);
void stepWaitManual(DM_OPT_WORK* w);
void stepCreate(DM_OPT_WORK* w);
void stepWaitFadeIn(DM_OPT_WORK* w);
void stepMenu(DM_OPT_WORK* w);
void stepLeaveFade(DM_OPT_WORK* w);
void menuInput(DM_OPT_WORK* w);
void drawMain(DM_OPT_WORK* w);
void drawMenu(DM_OPT_WORK* w);
void drawControls(DM_OPT_WORK* w);
void drawSound(DM_OPT_WORK* w);

void stepReady(DM_OPT_WORK* w) {
    // The first call only counts, so loading begins on the task's second frame.
    if (w->stepFrames++ == 0)
        return;
    setStep(w, stepLoad);
}

void stepLoad(DM_OPT_WORK* w) {
    for (int i = 0; i < DM_OPT_FILE_COUNT; ++i)
        dmScreenArcRequest(&w->files[i], dmOptFilePath(i, boundedLanguage()));
    setStep(w, stepTake);
}

void stepTake(DM_OPT_WORK* w) {
    // Nothing is taken until every file is loaded, so this step can return early any number of
    // times.
    for (DM_SCREEN_ARC& file : w->files)
        if (!dmScreenArcIsLoaded(&file))
            return;
    for (int i = 0; i < DM_OPT_SCREEN_FILES; ++i)
        dmScreenArcTake(&w->files[i]);
    // These files are taken as data only; the user-name and manual code builds the textures of its
    // own archives.
    for (int i = DM_OPT_SCREEN_FILES; i < DM_OPT_FILE_COUNT; ++i)
        dmScreenArcTakeData(&w->files[i]);
    w->userFiles[0] = w->files[DM_OPT_FILE_USER].archive;
    w->userFiles[1] = w->files[DM_OPT_FILE_USER + 1].archive;
    dmUserNameBuildTextures(w->userFiles);
    if (!inGame)
        dmSndBgmPlayerStart();
    setStep(w, stepWaitBuild);
}

void stepWaitBuild(DM_OPT_WORK* w) {
    for (int i = 0; i < DM_OPT_SCREEN_FILES; ++i)
        if (!dmScreenArcTexIsReady(&w->files[i]))
            return;
    if (!inGame && !dmSndBgmPlayerBanksReady())
        return;
    if (!dmUserNameIsBuildDone())
        return;
    // Copied into the work and not into a local, since the manual goes on using the records after
    // this step; the work outlives the manual's release in stepLeaveFree.
    w->manualFiles[0] = w->files[DM_OPT_FILE_MANUAL].archive;
    w->manualFiles[1] = w->files[DM_OPT_FILE_MANUAL + 1].archive;
    dmManualSetData(w->manualFiles);
    setStep(w, stepWaitManual);
}

// Sound players are allocated only in game, and either may come back null, so later uses test for
// it. The fade-in starts here, one frame before stepCreate makes the instances and sets draw.
void stepWaitManual(DM_OPT_WORK* w) {
    if (!dmManualIsBuilt())
        return;
    if (inGame) {
        w->bgmPlayer = gsSoundAllocBgm();
        if (w->bgmPlayer != nullptr)
            w->bgmPlayer->flags |= kBgmTakenByScreen;
        w->sePlayer = gsSoundAllocSe();
        urFadeStartPresetAlways(0, 0, kFadeFrames);
    } else {
        urFadeStart(0, 0, 0, 0, 0, 255, 0, 0, 0, 0, kFadeFrames);
    }
    setStep(w, stepCreate);
}

void stepCreate(DM_OPT_WORK* w) {
    for (int n = 0; n < DM_OPT_INSTANCES; ++n)
        w->instances[n] =
            dmScreenArcCreatePart(&w->files[fileOfInstance(n)], dmOptAnimIds[n], 0.0f);
    // Every gauge cell is an instance of its own of the animation behind instance 6, so that cells
    // can be placed and set to different times within one frame.
    for (auto& row : w->gauges)
        for (KY_ANIM2D_NODE*& cell : row)
            cell = dmScreenArcCreatePart(&w->files[DM_OPT_FILE_OWN], dmOptAnimIds[6], 0.0f);
    // From here on a lost pad aborts the screen; while files are loading it does not.
    w->flags |= DM_OPT_SKIPPABLE;
    w->draw = drawMain;
    w->subDraw = drawMenu;
    playMenuSong(w);
    setStep(w, stepWaitFadeIn);
}

// The common way back from every item. The item number is kept, so the menu reopens on the item
// just left. A cancel bit still set from that item does no harm, since menuInput clears the
// request bits before stepMenu reads them.
void enterMenu(DM_OPT_WORK* w) {
    gsSeqTrace("options: menu");
    w->subScreen = DM_OPT_MENU;
    w->subDraw = drawMenu;
    w->input = menuInput;
    setStep(w, stepMenu);
}

void stepWaitFadeIn(DM_OPT_WORK* w) {
    if (urFadeIsDone())
        enterMenu(w);
}

void moveCursor(DM_OPT_WORK* w) {
    if (!(w->flags & DM_OPT_CURSOR_MOVING))
        return;
    // Start and target stay fixed during a move, so each move takes eight frames whatever its
    // length: 12.5 a frame from item 0 to 1, -37.5 from item 3 to 0.
    const float delta = (w->cursorTargetY - w->cursorStartY) / kCursorSteps;
    w->cursorY += delta;
    // The end test depends on the direction; the cursor is then set exactly on the target.
    if ((delta >= 0.0f && w->cursorY >= w->cursorTargetY) ||
        (delta < 0.0f && w->cursorY <= w->cursorTargetY)) {
        w->cursorY = w->cursorTargetY;
        w->flags &= ~DM_OPT_CURSOR_MOVING;
    }
}

// An up or down request: auto-repeat, but only a fresh press past the ends.
void upDown(DM_OPT_WORK* w, int32_t at, int32_t last) {
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const auto up = static_cast<uint16_t>(gsMenuButtons.up);
    const auto down = static_cast<uint16_t>(gsMenuButtons.down);
    // On the last item a held down button stops, while a new press gets through and lets
    // dmOptWrap4 go to 0. Up wins if both are held.
    if ((repeat & up) && ((fresh & up) || at != 0))
        w->flags |= DM_OPT_UP;
    else if ((repeat & down) && ((fresh & down) || at != last))
        w->flags |= DM_OPT_DOWN;
}

// Sets at most one request bit a frame, with cancel before decide and decide before the
// directions.
void menuInput(DM_OPT_WORK* w) {
    const uint16_t pressed = gsPadGetPressed();
    w->flags &= ~(DM_OPT_CANCEL | DM_OPT_DECIDE | DM_OPT_UP | DM_OPT_DOWN);
    if (pressed & static_cast<uint16_t>(gsMenuButtons.cancel))
        w->flags |= DM_OPT_CANCEL;
    else if (pressed & static_cast<uint16_t>(gsMenuButtons.decide))
        w->flags |= DM_OPT_DECIDE;
    else
        upDown(w, w->item, DM_OPT_ITEMS - 1);
}

// Only the in-game case plays the cue and stops the song here; otherwise the music is left
// running.
void startLeave(DM_OPT_WORK* w, bool cue) {
    fadeOut();
    if (inGame) {
        if (cue)
            playCue(w, "Cancel");
        stopMenuSong(w);
    }
    // No input from here on, so nothing can reopen an item while the screen is being taken down.
    w->input = nullptr;
    setStep(w, stepLeaveFade);
}

// ---- item 0: the manual ----

void stepManualBack(DM_OPT_WORK* w) {
    if (urFadeIsDone())
        enterMenu(w);
}

void stepManualRuns(DM_OPT_WORK* w) {
    if (!dmManualIsDone())
        return;
    w->flags |= DM_OPT_SKIPPABLE;
    fadeIn();
    setStep(w, stepManualBack);
}

void stepManualFade(DM_OPT_WORK* w) {
    if (!urFadeIsDone())
        return;
    // The pad check is off while the manual runs, so this screen cannot be torn down under it.
    // stepManualRuns turns it on again.
    w->flags &= ~DM_OPT_SKIPPABLE;
    // A layered manual runs its layer above every part of this screen.
    kyAnim2DDrawPriority = w->drawPriority;
    dmManualStart();
    setStep(w, stepManualRuns);
}

// ---- item 1: the controls ----

void controlsInput(DM_OPT_WORK* w) {
    const uint16_t pressed = gsPadGetPressed();
    w->flags &= ~(DM_OPT_CANCEL | DM_OPT_DECIDE);
    if (pressed & static_cast<uint16_t>(gsMenuButtons.cancel))
        w->flags |= DM_OPT_CANCEL;
    else if (pressed & static_cast<uint16_t>(gsMenuButtons.decide))
        w->flags |= DM_OPT_DECIDE;
}

// Only cancel leaves the controls; a decide is noted in flags but has no effect.
void stepControls(DM_OPT_WORK* w) {
    if (!(w->flags & DM_OPT_CANCEL))
        return;
    playCue(w, "Cancel");
    w->cursorY = kCursorTop + kItemStep * static_cast<float>(w->item);
    enterMenu(w);
}

// ---- item 2: the sound volumes ----

void soundStep(DM_OPT_WORK* w);

// Makes the change heard at once. The save's option word is written only when the window is closed
// in soundStep.
void applyVolume(DM_OPT_WORK* w) {
    if (w->soundRow == 0)
        gsSoundSetBgmVolume(static_cast<float>(w->bgmVolume));
    else
        gsSoundSetSeVolume(static_cast<float>(w->seVolume));
}

void soundInput(DM_OPT_WORK* w) {
    const uint16_t pressed = gsPadGetPressed();
    const uint16_t fresh = gsPadGetPressedAny();
    const uint16_t repeat = gsPadGetRepeat();
    const auto left = static_cast<uint16_t>(gsMenuButtons.left);
    const auto right = static_cast<uint16_t>(gsMenuButtons.right);
    w->flags &= ~(DM_OPT_CANCEL | DM_OPT_DECIDE | DM_OPT_UP | DM_OPT_DOWN);
    if (pressed & static_cast<uint16_t>(gsMenuButtons.cancel)) {
        w->flags |= DM_OPT_CANCEL;
        return;
    }
    if (pressed & static_cast<uint16_t>(gsMenuButtons.decide)) {
        w->flags |= DM_OPT_DECIDE;
        return;
    }
    upDown(w, w->soundRow, 1);
    if (w->flags & (DM_OPT_UP | DM_OPT_DOWN))
        return;
    // A reference to the chosen row's level, so the clamped result below goes straight into the
    // work.
    int32_t& volume = w->soundRow == 0 ? w->bgmVolume : w->seVolume;
    int side = -1;
    int32_t step = 0;
    if (repeat & left) {
        side = 0;
        step = -1;
    } else if (repeat & right) {
        side = 1;
        step = 1;
    }
    if (side < 0)
        return;
    // Holding the button at 0 or at the maximum does nothing. A new press there leaves the level
    // as it is but still lights the arrow and plays the cue.
    const bool atLimit = (step < 0 && volume == 0) || (step > 0 && volume == DM_OPT_VOLUME_MAX);
    const bool freshPress = (fresh & (side == 0 ? left : right)) != 0;
    if (atLimit && !freshPress)
        return;
    volume = dmOptClampVolume(volume, step);
    applyVolume(w);
    // The index is row * 2 + side, so the right arrow of row 1 is timer 3. soundStep takes 1 off
    // in the same frame: a timer set to 12 is first drawn at 11.
    w->arrowTimers[w->soundRow * 2 + side] = kArrowFrames;
    playCue(w, "Cursol");
}

// Counts from 8 down to -1. The scale is 7/8 on the first frame and 0 on the eighth; the ninth
// would make it negative, so it is set back to 0 before the menu returns.
void stepSoundClose(DM_OPT_WORK* w) {
    w->windowTimer -= 1.0f;
    w->windowScaleX = w->windowScaleY = w->windowTimer / kWindowSteps;
    if (w->windowTimer >= 0.0f)
        return;
    w->windowScaleX = w->windowScaleY = 0.0f;
    w->windowShown = 0;
    enterMenu(w);
}

void soundStep(DM_OPT_WORK* w) {
    if (w->flags & DM_OPT_CANCEL) {
        uint32_t* option = gsSaveGetOptionWord();
        // The save takes ten times the level, so a level of 7 is written as 70.
        gsSaveSetBgmVolume(option, w->bgmVolume * 10);
        gsSaveSetSeVolume(option, w->seVolume * 10);
        // keptBit is the inverse of the saved flag, and nothing in this screen changes it: a flag
        // read as 1 became 0 in enterSound and is written back as 1. The status bit below follows
        // the same value.
        gsSaveSetOptionFlag(option, w->keptBit == 0 ? 1 : 0);
        if (w->keptBit == 0)
            gsGameStatus.statusFlag |= GS_STATUS_OPTION_BIT9;
        else
            gsGameStatus.statusFlag &= ~uint32_t{GS_STATUS_OPTION_BIT9};
        w->windowTimer = kWindowSteps;
        w->input = nullptr;
        playCue(w, "Cancel");
        setStep(w, stepSoundClose);
    } else if (w->flags & (DM_OPT_UP | DM_OPT_DOWN)) {
        // With two rows, up from row 0 gives -1 and wraps to row 1. Arrow timers stand still on
        // such a frame.
        w->soundRow = dmOptWrap2(w->soundRow, (w->flags & DM_OPT_UP) ? -1 : 1);
        playCue(w, "Cursol");
    } else {
        for (float& t : w->arrowTimers)
            t = t > 1.0f ? t - 1.0f : 0.0f;
    }
}

// Reaches full size on the eighth frame and finishes on the ninth, where 9/8 is set back to 1
// before drawing. Input is connected only then, so no level can change while the window grows.
void stepSoundOpen(DM_OPT_WORK* w) {
    w->windowTimer += 1.0f;
    w->windowScaleX = w->windowScaleY = w->windowTimer / kWindowSteps;
    if (w->windowTimer <= kWindowSteps)
        return;
    w->windowScaleX = w->windowScaleY = 1.0f;
    gsSeqTrace("options: sound");
    w->flags |= DM_OPT_WINDOW_DONE;
    w->windowShown = 1;
    w->input = soundInput;
    setStep(w, soundStep);
}

// Works on copies of the saved levels, cut to the maximum so that the gauges and the number
// animation stay in range.
void enterSound(DM_OPT_WORK* w) {
    const uint32_t option = *gsSaveGetOptionWord();
    const int32_t bgm = gsSaveGetBgmLevel(option), se = gsSaveGetSeLevel(option);
    w->bgmVolume = bgm > DM_OPT_VOLUME_MAX ? DM_OPT_VOLUME_MAX : bgm;
    w->seVolume = se > DM_OPT_VOLUME_MAX ? DM_OPT_VOLUME_MAX : se;
    w->keptBit = gsSaveGetOptionFlag(option) ? 0 : 1;
    w->soundRow = 0;
    w->subScreen = DM_OPT_SOUND;
    w->subDraw = drawSound;
    w->windowTimer = 0.0f;
    w->flags &= ~DM_OPT_WINDOW_DONE;
    w->input = nullptr;
    setStep(w, stepSoundOpen);
}

// ---- item 3: the staff roll ----

void stepRollBack(DM_OPT_WORK* w) {
    if (urFadeIsDone())
        enterMenu(w);
}

// The song has to be requested again because enterItem stopped it for the roll. The pad check, off
// since stepRollFade, comes back as well.
void stepRollRuns(DM_OPT_WORK* w) {
    if (!dmStaffRollIsDone())
        return;
    w->flags |= DM_OPT_SKIPPABLE;
    w->draw = drawMain;
    playMenuSong(w);
    fadeIn();
    setStep(w, stepRollBack);
}

void stepRollFade(DM_OPT_WORK* w) {
    if (!urFadeIsDone())
        return;
    w->flags &= ~DM_OPT_SKIPPABLE;
    w->subDraw = nullptr;
    dmStaffRollStart();
    setStep(w, stepRollRuns);
}

// ---- the menu ----

void enterItem(DM_OPT_WORK* w) {
    w->flags &= ~DM_OPT_BLINK;
    w->blinkAlpha = 0.0f;
    switch (w->item) {
        case 0:
            fadeOut();
            setStep(w, stepManualFade);
            break;
        case 1:
            w->subScreen = DM_OPT_CONTROLS;
            w->subDraw = drawControls;
            w->input = controlsInput;
            setStep(w, stepControls);
            break;
        case 2: enterSound(w); break;
        default:
            fadeOut();
            stopMenuSong(w);
            setStep(w, stepRollFade);
            break;
    }
}

void stepBlink(DM_OPT_WORK* w) {
    moveCursor(w);
    // Frames 1-8 climb to 255, frames 9-16 fall to 0 and frames 17-28 stay there; on frame 29 the
    // item opens. moveCursor keeps running, so a move begun just before the decide still arrives.
    const int32_t frame = ++w->blinkTimer;
    if (frame <= 8) {
        w->blinkAlpha = w->blinkAlpha + kBlinkStep < 255.0f ? w->blinkAlpha + kBlinkStep : 255.0f;
    } else if (frame <= 16) {
        w->blinkAlpha = w->blinkAlpha - kBlinkStep > 0.0f ? w->blinkAlpha - kBlinkStep : 0.0f;
    }
    if (frame > kBlinkFrames)
        enterItem(w);
}

void stepMenu(DM_OPT_WORK* w) {
    moveCursor(w);
    if (w->flags & DM_OPT_CANCEL) {
        startLeave(w, true);
    } else if (w->flags & DM_OPT_DECIDE) {
        w->flags |= DM_OPT_BLINK;
        playCue(w, "Ok");
        w->blinkTimer = 0;
        // Further presses are dropped while the item blinks.
        w->input = nullptr;
        setStep(w, stepBlink);
    } else if (w->flags & (DM_OPT_UP | DM_OPT_DOWN)) {
        w->item = dmOptWrap4(w->item, (w->flags & DM_OPT_UP) ? -1 : 1);
        playCue(w, "Cursol");
        // Starts from where the cursor stands now, so a new press during a move turns it without a
        // jump.
        w->cursorStartY = w->cursorY;
        w->cursorTargetY = kCursorTop + kItemStep * static_cast<float>(w->item);
        w->flags |= DM_OPT_CURSOR_MOVING;
    }
    w->flags &= ~(DM_OPT_CANCEL | DM_OPT_DECIDE | DM_OPT_UP | DM_OPT_DOWN);
}

// ---- the leave ----

void stepLeaveSave(DM_OPT_WORK* w) {
    // A layered save window records into the layer the title left on, and the
    // title is not there to run it: the screen runs it while the window is up.
    if (!dmSaveTaskIsDone()) {
        if (kyAnim2DLayerMode != 0 && !dmSaveFrameStyle)
            kyDrawPushCallbackData(urDrawLayerSorted, kSaveLayerPriority, kyAnim2DLayerKey);
        return;
    }
    // After an abort, taskMain has asked the music player to shut down; the title must not follow
    // before that has ended.
    if (w->aborted && !dmSndBgmPlayerIsEnded())
        return;
    w->flags |= DM_OPT_END;
    w->step = nullptr;
}

void stepLeaveFree(DM_OPT_WORK* w) {
    // The archives may be freed only when the user-name textures and the manual have let go of
    // them.
    if (!dmUserNameIsFlushDone() || !dmManualIsReleased())
        return;
    for (DM_SCREEN_ARC& file : w->files)
        if (!dmScreenArcFree(&file))
            return;
    const int16_t scene = gsSeqGetState()->currentId;
    const bool play = scene == GS_SCENE_GAME_MAIN || scene == GS_SCENE_GAME_MAIN_FINAL ||
                      scene == GS_SCENE_SPECIAL_ENTRY || scene == GS_SCENE_CUTSCENE;
    if (!play && !dmScreenNoPad()) {
        // The counters are stored before the comparison, so a change in them alone is enough to
        // start a save. Play scenes and a missing pad skip the save altogether.
        dmSaveTaskStoreCounters();
        if (!dmSaveTaskIsUnchanged()) {
            saveHolder = nullptr;
            dmSaveHolder = &saveHolder;
            dmSaveMode = DM_SAVE_WRITE;
            dmSaveArg = 0;
            dmSaveTaskCreate();
        }
    }
    setStep(w, stepLeaveSave);
}

void stepLeaveFade(DM_OPT_WORK* w) {
    if (!urFadeIsDone())
        return;
    // Cleared before the instances are freed below. taskMain tests draw after the step, so not
    // even this frame draws them.
    w->draw = nullptr;
    if (inGame) {
        if (w->bgmPlayer != nullptr) {
            // A fade of 0 frames stops a song that is still playing before its player is given
            // back.
            if (!bgmLockedOrFading(w->bgmPlayer))
                gsSoundStopBgm(w->bgmPlayer, 0);
            gsSoundReleaseBgm(w->bgmPlayer);
            w->bgmPlayer = nullptr;
        }
        if (w->sePlayer != nullptr) {
            gsSoundReleaseSe(w->sePlayer);
            w->sePlayer = nullptr;
        }
    }
    for (DM_SCREEN_ARC& file : w->files)
        dmScreenArcRelease(&file);
    dmUserNameFlushTextures();
    dmManualRelease();
    for (KY_ANIM2D_NODE*& n : w->instances)
        dmScreenPartFree(&n);
    for (auto& row : w->gauges)
        for (KY_ANIM2D_NODE*& cell : row)
            dmScreenPartFree(&cell);
    setStep(w, stepLeaveFree);
}

// ---- the drawing ----

void place(KY_ANIM2D_NODE* node, float time, float x, float y, float scale = 1.0f,
           uint32_t colour = 0xFFFFFFFF) {
    if (node == nullptr)
        return;
    // The time is set outright, so callers use it to choose a picture and not to play one. The
    // compose entry is overwritten rather than added to, and it counts only for the advance by 0
    // before the pop.
    kyAnim2DSetTime(node, time);
    kyAnim2DQueueTree(node);
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    top->x = x;
    top->y = y;
    top->positionScaleX = top->positionScaleY = scale;
    top->sizeScaleX = top->sizeScaleY = scale;
    top->colorMultiply = colour;
    kyAnim2DAdvance(node, 0.0f);
    kyAnim2DComposePop();
}

// Without the advance the node is still drawn but stays at its present time.
void queue(KY_ANIM2D_NODE* node, bool advance) {
    if (node == nullptr)
        return;
    if (advance)
        kyAnim2DAdvance(node, 1.0f);
    kyAnim2DQueueTree(node);
}

// A missing configuration counts as no pad.
bool padDevice() { return kyConfig != nullptr && kyConfig->input == 1; }

// Gives the time that picks the text of the moving bands: 0, 1, 2 or 4 for the menu items, 1 in
// the controls, and 7 or 8 for the row chosen in the sound window.
float bandTime(const DM_OPT_WORK* w) {
    if (w->subScreen == DM_OPT_CONTROLS)
        return 1.0f;
    if (w->subScreen == DM_OPT_SOUND)
        return w->soundRow == 0 ? 7.0f : 8.0f;
    constexpr float kItemTimes[DM_OPT_ITEMS] = {0, 1, 2, 4};
    return kItemTimes[w->item];
}

// The screen's 2D goes out as its own batches, whatever layer mode the caller
// left: no layer plan runs here (the title's task is gone, a paused play runs
// none at pause level 2). The mode is given back for the manual and the caller.
void drawMain(DM_OPT_WORK* w) {
    const int32_t layerMode = kyAnim2DLayerMode;
    kyAnim2DLayerMode = 0;
    KY_ANIM2D_NODE** in = w->instances;
    for (int i = 0; i < 2; ++i)
        w->bands[i] -= kBandSpeed;
    // Band 0 starts at 0, reaches -1602 after 534 frames and goes back to 1600.
    if (w->bands[0] < -kBandWrap)
        w->bands[0] = kBandWrap;
    if (w->bands[1] < -kBandWrap)
        w->bands[1] = kBandWrap - kBandSpeed;
    kyAnim2DDrawPriority = kBackgroundPriority;
    for (int n = 72; n <= 74; ++n)
        queue(in[n], true);
    kyAnim2DDrawPriority = kMenuPriority;
    queue(in[0], true);
    queue(in[1], true);
    place(in[padDevice() ? 75 : 76], w->legendVariant ? 0.0f : 1.0f, 480.0f, 660.0f);
    for (int n = 77; n <= 79; ++n)
        queue(in[n], true);
    queue(in[82], true);
    place(in[49], static_cast<float>(w->subScreen), 480.0f, 80.0f);
    place(in[50], bandTime(w), 480.0f + w->bands[0], 140.0f, 1.2f);
    place(in[51], bandTime(w), 480.0f + w->bands[1], 140.0f, 1.2f);
    if (w->subDraw != nullptr)
        w->subDraw(w);
    dmScreenFlush2D();
    kyAnim2DLayerMode = layerMode;
}

void drawMenu(DM_OPT_WORK* w) {
    for (int i = 0; i < DM_OPT_ITEMS; ++i) {
        const float y = kCursorTop + kItemStep * static_cast<float>(i);
        const float time = i == w->item ? 0.0f : 1.0f;
        uint32_t colour = 0xFFFFFFFF;
        // Turns the blink value into an equal grey in all three channels: on frame 4 it is 127.5,
        // cut to 127, which gives 0xFF7F7F7F.
        if ((w->flags & DM_OPT_BLINK) && i == w->item)
            colour = 0xFF000000u | static_cast<uint32_t>(w->blinkAlpha) * 0x010101u;
        place(w->instances[2 + i], time, 480.0f, y, 1.0f, colour);
        place(w->instances[52 + i], time, 480.0f, y, 1.0f, colour);
    }
    place(w->instances[21], 0.0f, 480.0f, w->cursorY);
}

// Queues every instance on either device; the device only decides which ones stand still. 43-46
// never advance, a pad also stops the even numbers 60-66, and other devices stop the odd ones
// 59-65.
void drawControls(DM_OPT_WORK* w) {
    const bool pad = padDevice();
    for (int n = 25; n <= 48; ++n)
        queue(w->instances[n], n < 43 || n > 46);
    for (int n = 59; n <= 70; ++n) {
        const bool keyboardStill = n == 59 || n == 61 || n == 63 || n == 65;
        const bool padStill = n == 60 || n == 62 || n == 64 || n == 66;
        queue(w->instances[n], !(pad ? padStill : keyboardStill));
    }
}

void drawSound(DM_OPT_WORK* w) {
    const float width = kWindowWidth * w->windowScaleX;
    const float height = kWindowHeight * w->windowScaleY;
    kyAnim2DDrawPriority = kWindowPriority;
    if (auto* box = static_cast<KY_ANIM2D_FRAME_BOX*>(kyDrawAlloc(sizeof(KY_ANIM2D_FRAME_BOX)))) {
        *box = KY_ANIM2D_FRAME_BOX{
            0, dmScreenArcTexList(&w->files[DM_OPT_FILE_WIN]), 0, 480.0f, 360.0f, width, height};
        kyDrawPushCallbackData(kyAnim2DFrameBoxCallback, kWindowPriority,
                               reinterpret_cast<uintptr_t>(box));
    }
    // The rows wait for the fully open window, since their positions do not follow its scale.
    if (!w->windowShown)
        return;
    // 360 - 76 = 284, which puts the two rows at y 322 and 400.
    const float top = 360.0f - kWindowHeight / 2.0f;
    for (int row = 0; row < 2; ++row) {
        const float y = top + (row == 0 ? 38.0f : 116.0f);
        const int32_t volume = row == 0 ? w->bgmVolume : w->seVolume;
        // At level 3, cells 0-2 show time 0 and the rest time 1, 24 units apart from x 380.
        for (int cell = 0; cell < DM_OPT_VOLUME_MAX; ++cell)
            place(w->gauges[row][cell], cell < volume ? 0.0f : 1.0f, 380.0f + 24.0f * cell, y);
        // The maximum has an instance of its own, 20. Below it, instance 7 or 8 shows the number
        // by using the level as its time.
        place(w->instances[volume == DM_OPT_VOLUME_MAX ? 20 : 7 + row], static_cast<float>(volume),
              660.0f, y);
        for (int side = 0; side < 2; ++side) {
            const bool lit = w->arrowTimers[row * 2 + side] > 0.0f;
            place(w->instances[22 + row * 2 + side], lit ? 1.0f : 0.0f, side == 0 ? 340.0f : 620.0f,
                  y);
        }
        if (row == w->soundRow)
            place(w->instances[19], 0.0f, 480.0f, y);
    }
}

// ---- the task ----

void handOverScene(int32_t aborted) {
    const GS_SEQ_STATE* seq = gsSeqGetState();
    int next = seq->previousId;
    if (next == GS_SCENE_TITLE_RESET)
        next = GS_SCENE_TITLE;
    if (aborted)
        next = GS_SCENE_TITLE_RESET;
    gsSeqSetNext(next);
    gsSeqRequestNext();
}

void taskMain(GS_TASK_HEADER* header) {
    DM_OPT_WORK* w = workOf(header);
    if (w->flags & DM_OPT_END) {
        // Copied first, because the work must not be read after the kill.
        const int32_t aborted = w->aborted;
        gsTaskKill(header);
        holder = nullptr;
        if (inGame)
            gsTaskResumeAll();
        if (usernameTaskCell != nullptr && *usernameTaskCell != nullptr)
            dmUserNameKill();
        if (!inGame)
            handOverScene(aborted);
        return;
    }
    // startLeave swaps the step and clears the input, and dropping DM_OPT_SKIPPABLE keeps this
    // from running again on the next frame.
    if ((w->flags & DM_OPT_SKIPPABLE) && dmScreenNoPad()) {
        w->flags &= ~(DM_OPT_SKIPPABLE | DM_OPT_CANCEL | DM_OPT_DECIDE);
        startLeave(w, false);
        // The title that follows starts its music afresh.
        dmSndBgmPlayerShutdown();
        w->aborted = 1;
        w->flags |= DM_OPT_ABORTING;
        w->windowTimer = 0.0f;
    }
    // This order lets a press take effect and be drawn within the same frame.
    if (w->input != nullptr)
        w->input(w);
    if (w->step != nullptr)
        w->step(w);
    if (w->draw != nullptr)
        w->draw(w);
}

void createTask() {
    holder = gsTaskCreate("OPT_MAIN", kGroupIndex, taskMain, nullptr, 0, kPauseLevel, kPriority,
                          sizeof(DM_OPT_WORK));
    // Undoes what dmOptStart did: the paused play is resumed, or the previous scene is asked for,
    // so a failed creation does not leave the game stuck.
    if (holder == nullptr) {
        std::fprintf(stderr, "OPT_MAIN: no task; the options are not shown\n");
        if (inGame)
            gsTaskResumeAll();
        else
            handOverScene(0);
        return;
    }
    DM_OPT_WORK* w = workOf(holder);
    w->cursorY = w->cursorStartY = w->cursorTargetY = kCursorTop;
    w->bands[0] = 0.0f;
    w->bands[1] = kBandWrap;
    w->legendVariant = gsGetMenuLayoutFlag() == 0 ? 1 : 0;
    w->drawPriority = kManualPriority;
    setStep(w, stepReady);
}

}  // namespace

void dmOptStart() {
    if (holder != nullptr) {
        std::fprintf(stderr, "OPT_MAIN: the options are open already\n");
        return;
    }
    // inGame has to be known before createTask, whose failure branch reads it. The pause set here
    // is lifted either there or at the end of taskMain.
    const int16_t scene = gsSeqGetState()->currentId;
    inGame = scene == GS_SCENE_GAME_MAIN || scene == GS_SCENE_SPECIAL_ENTRY ? 1 : 0;
    if (inGame)
        gsTaskSetPause2();
    else
        kyAnim2DLayerMode = 1;  // layered drawing as the title runs it
    createTask();
}

// Also returns 1 before the first start and after a task that could not be created.
int dmOptIsDone() { return holder == nullptr ? 1 : 0; }

int32_t dmOptClampVolume(int32_t value, int32_t step) {
    const int32_t v = value + step;
    return v < 0 ? 0 : v > DM_OPT_VOLUME_MAX ? DM_OPT_VOLUME_MAX : v;
}

// Meant for steps of 1 or -1: anything past an end lands on the opposite end and does not count on
// from there.
int32_t dmOptWrap2(int32_t value, int32_t step) {
    const int32_t v = value + step;
    return v < 0 ? 1 : v >= 2 ? 0 : v;
}

int32_t dmOptWrap4(int32_t value, int32_t step) {
    const int32_t v = value + step;
    return v < 0 ? 3 : v >= 4 ? 0 : v;
}

DM_OPT_WORK* dmOptGetWork() { return holder != nullptr ? workOf(holder) : nullptr; }

// A language outside 0-5 falls back to English before it is used as an index. The user-name and
// manual archives each have their language file at the next index.
const char* dmOptFilePath(int file, int32_t language) {
    const int32_t lang = language >= 0 && language < 6 ? language : GS_LANG_ENGLISH;
    switch (file) {
        case DM_OPT_FILE_USER: return "DEMO/OPTION/D_OPTION_USER.KYB";
        case DM_OPT_FILE_USER + 1: return kUserByLanguage[lang];
        case DM_OPT_FILE_MANUAL: return "DEMO/MANUAL/D_MANUAL.KYB";
        case DM_OPT_FILE_MANUAL + 1: return kManualByLanguage[lang];
        default: return dmScreenFilePath(file, lang, "DEMO/OPTION/D_OPTION.KYB", kOwnByLanguage);
    }
}
