/*
 * Runs a message window as a task that works through the step bits of a request, and a scene
 * object that saves through that window on a black screen. saveMain calls one state function a
 * frame and then the draw function; a state moves on by storing the next function in the work. The
 * states load the archives, go from stateSelect through opening, work and closing for each pending
 * bit, then release what was loaded. The dmSave module words carry the request and are read until
 * the window ends. Callers poll dmSaveTaskIsDone, which looks at the holder that saveMain clears.
 */
#include "game/demo/dm_save.h"

#include <bit>
#include <cstdio>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_sound_menu.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_task.h"

GS_TASK_HEADER** dmSaveHolder = nullptr;
uint32_t dmSaveMode = 0;
int32_t dmSaveArg = 0;
int32_t dmSaveFrameStyle = 0;
int32_t dmSaveWithBanks = 0;
int32_t dmSaveBusy = 0;

namespace {

// The holder word of the three entries.
GS_TASK_HEADER* ownHolder = nullptr;
// The 2D layer key the window records under when it was created layered.
uint32_t layerKey = 0;

enum { kWindowFile = 0, kMessageFile = 1 };

// Message parts in the work's order, and where they stand.
constexpr int32_t kPartNumbers[4] = {8, 9, 10, 1};
// Indices into kPartNumbers and into the work's parts, so the orders must agree: kButtonPart is 3,
// which selects message part 1.
enum { kLoadPart = 0, kDecidePart = 1, kSavePart = 2, kButtonPart = 3 };
constexpr float kCentreX = 480.0f, kCentreY = 360.0f;
constexpr float kButtonY = 420.0f;

// The frame box, and the extra height of the decide window by language.
constexpr float kWidth = 380.0f, kHeight = 180.0f;
constexpr float kDecideWidth = 444.0f;
constexpr float kDecideExtra[6] = {0, 32, 72, 72, 104, 72};

constexpr int32_t kMinWorkFrames = 60;
constexpr int32_t kPauseFrames = 60;
constexpr int32_t kOpenSteps = 8;
// Must stay the reciprocal of kOpenSteps: 8 * 0.125 = 1.0, so the last growing frame reaches full
// size and closing starts from it.
constexpr float kOpenStep = 0.125f;
constexpr uint16_t kDrawPriority = 0xEFFF;

// Step bit numbers.
enum { kLoad = 0, kWaitDecide = 1, kWrite = 2, kWriteAlways = 3, kWriteEvent = 4 };

bool inPlayScene() {
    const int16_t scene = gsSeqGetState()->currentId;
    return scene == GS_SCENE_GAME_MAIN || scene == GS_SCENE_GAME_MAIN_FINAL ||
           scene == GS_SCENE_SPECIAL_ENTRY || scene == GS_SCENE_CUTSCENE;
}

DM_SAVE_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_SAVE_WORK*>(gsTaskGetWork(header));
}

void setScale(DM_SAVE_WORK* work, float scale) { work->scaleX = work->scaleY = scale; }

void stateStart(DM_SAVE_WORK* work);
void stateWaitReady(DM_SAVE_WORK* work);
void stateRequest(DM_SAVE_WORK* work);
void stateWaitFiles(DM_SAVE_WORK* work);
void stateWaitTextures(DM_SAVE_WORK* work);
void stateCreateParts(DM_SAVE_WORK* work);
void stateSelect(DM_SAVE_WORK* work);
void stateOpen(DM_SAVE_WORK* work);
void stateOpening(DM_SAVE_WORK* work);
void stateWork(DM_SAVE_WORK* work);
void stateClosing(DM_SAVE_WORK* work);
void statePause(DM_SAVE_WORK* work);
void stateLoadEnd(DM_SAVE_WORK* work);
void stateReleaseTextures(DM_SAVE_WORK* work);
void stateFree(DM_SAVE_WORK* work);

// ---- build ----

void stateStart(DM_SAVE_WORK* work) {
    gsScreenHandOverSet();
    work->state = stateWaitReady;
}

void stateWaitReady(DM_SAVE_WORK* work) {
    if (gsScreenHandOverIsSet())
        work->state = stateRequest;
}

void stateRequest(DM_SAVE_WORK* work) {
    dmScreenArcRequest(&work->files[kWindowFile], DM_SAVE_WINDOW_FILE);
    dmScreenArcRequest(&work->files[kMessageFile], dmScreenMessageFile(dmScreenLanguage()));
    work->state = stateWaitFiles;
}

void stateWaitFiles(DM_SAVE_WORK* work) {
    if (!dmScreenArcIsLoaded(&work->files[kWindowFile]) ||
        !dmScreenArcIsLoaded(&work->files[kMessageFile]))
        return;
    // Neither archive is taken until both are loaded, so this loop runs once per window.
    for (DM_SCREEN_ARC& file : work->files)
        dmScreenArcTake(&file);
    if (dmSaveWithBanks)
        gsSoundLoadBanks();
    work->state = stateWaitTextures;
}

void stateWaitTextures(DM_SAVE_WORK* work) {
    if (!dmScreenArcTexIsReady(&work->files[kWindowFile]) ||
        !dmScreenArcTexIsReady(&work->files[kMessageFile]))
        return;
    // stateOpen plays the window's first sound, so when banks were requested nothing opens before
    // they are ready.
    if (dmSaveWithBanks && !gsSoundBanksReady())
        return;
    work->state = stateCreateParts;
}

void stateCreateParts(DM_SAVE_WORK* work) {
    for (int i = 0; i < 4; ++i)
        work->parts[i] = dmScreenArcCreatePart(&work->files[kMessageFile], kPartNumbers[i], 0.0f);
    // Only the plain write bit arms the abort; WRITE_ALWAYS and WRITE_EVENT do not. Arming it this
    // late keeps saveMain from jumping to the release states while the archives are still loading.
    if (dmSaveMode & DM_SAVE_WRITE)
        work->flags |= DM_SAVE_ABORT_NO_PAD;
    work->state = stateSelect;
}

// ---- steps ----

void decideWatch(DM_SAVE_WORK* work) {
    uint16_t pressed = 0;
    // With a negative gsCurrentPad a press on any pad counts. Otherwise only that pad is read, and
    // an index of KY_PAD_COUNT or more leaves pressed at 0.
    if (gsCurrentPad < 0) {
        for (const KY_PAD& pad : kyPad)
            pressed |= pad.pressed;
    } else if (gsCurrentPad < KY_PAD_COUNT) {
        pressed = kyPad[gsCurrentPad].pressed;
    }
    if (pressed & static_cast<uint16_t>(gsMenuButtons.decide))
        work->flags |= DM_SAVE_DECIDED;
}

void stateSelect(DM_SAVE_WORK* work) {
    if (work->pending == 0) {
        dmSaveBusy = 0;
        work->state = stateReleaseTextures;
        return;
    }
    work->openCount = 0;
    // The lowest set bit is the step: pending 0x06 gives type 1, and once stateClosing has cleared
    // that bit, 0x04 gives type 2. The zero test above matters, because countr_zero of 0 is 32,
    // which is no usable shift for stateClosing.
    work->type = std::countr_zero(work->pending);
    if (work->type == kWaitDecide) {
        work->input = decideWatch;
        // Called directly, so the decide window opens in this same frame; the other steps open on
        // the next one.
        stateOpen(work);
    } else {
        work->input = nullptr;
        work->state = stateOpen;
    }
}

void stateOpen(DM_SAVE_WORK* work) {
    if (work->type == kWriteEvent)
        gsSound.seMaster = gsGameStatus.seVolume;
    work->draw = dmSaveTaskDraw;
    gsSoundPlaySe(nullptr, "Window");
    dmSaveBusy = 1;
    work->state = stateOpening;
}

// Called once per step, when the opening completes; stateWork then only polls for the result. The
// decide step falls to the default and starts nothing. dmSaveArg is read here, not when the window
// is requested.
void startStorage(int32_t type) {
    switch (type) {
        case kLoad: gsSaveLoadStart(); break;
        case kWrite:
        case kWriteEvent: gsSaveWrite(dmSaveArg, 0); break;
        case kWriteAlways: gsSaveWrite(dmSaveArg, 1); break;
        default: break;
    }
}

// Eight growing frames, then the completion is seen the frame after.
void stateOpening(DM_SAVE_WORK* work) {
    if (work->flags & DM_SAVE_ANIM_DONE) {
        work->flags &= ~DM_SAVE_ANIM_DONE;
        work->shown |= 1;
        work->count = 0;
        work->state = stateWork;
        startStorage(work->type);
        static constexpr const char* kShown[] = {"load", "decide", "save", "save", "save"};
        gsSeqTrace("save window: %s",
                   work->type >= 0 && work->type <= kWriteEvent ? kShown[work->type] : "step");
        return;
    }
    // openCount 1 to 8 gives scales 0.125 to 1.0; the ninth call raises the flag and the tenth
    // enters stateWork.
    if (++work->openCount > kOpenSteps) {
        work->flags |= DM_SAVE_ANIM_DONE;
        work->openCount = 0;
        setScale(work, 1.0f);
        return;
    }
    setScale(work, work->openCount * kOpenStep);
}

// Hides the message before the box shrinks, because placePart draws it at full size whatever the
// box scale is. openCount must already be kOpenSteps, since stateClosing counts down from it.
void closeStep(DM_SAVE_WORK* work) {
    work->shown &= ~1u;
    work->state = stateClosing;
}

void stateWork(DM_SAVE_WORK* work) {
    // The decide watch runs only from this state, so the button is not looked at until the window
    // is fully open.
    if (work->input != nullptr)
        work->input(work);
    switch (work->type) {
        case kLoad:
            if (!gsSaveLoadFinish())
                break;
            work->openCount = kOpenSteps;
            // The load may finish early, but the message stays until count reaches 60. count rises
            // once per call spent here, so the earliest close is on the 61st call.
            if (work->count >= kMinWorkFrames) {
                work->count = 0;
                closeStep(work);
            }
            break;
        case kWaitDecide:
            if (!(work->flags & DM_SAVE_DECIDED))
                break;
            work->input = nullptr;
            work->openCount = kOpenSteps;
            gsSoundPlaySe(nullptr, "Ok");
            work->flags &= ~DM_SAVE_DECIDED;
            work->count = 0;
            closeStep(work);
            break;
        default:
            if (!gsSaveIsDone())
                break;
            work->openCount = kOpenSteps;
            if (work->count >= kMinWorkFrames) {
                work->count = 0;
                work->input = nullptr;
                closeStep(work);
            }
            break;
    }
    // Skipped when this call has moved on to closing, so statePause later finds the count still at
    // 0.
    if (work->state == stateWork)
        ++work->count;
}

void stateClosing(DM_SAVE_WORK* work) {
    if (work->flags & DM_SAVE_ANIM_DONE) {
        work->flags &= ~DM_SAVE_ANIM_DONE;
        work->draw = nullptr;
        dmSaveBusy = 0;
        // Clearing the bit is what advances the request; with it still set, stateSelect would pick
        // the same step again.
        work->pending &= ~(1u << work->type);
        work->state = work->type == kWaitDecide ? statePause
                      : work->type == kLoad     ? stateLoadEnd
                                                : stateSelect;
        return;
    }
    // openCount 8 down to 0 gives scales 1.0 to 0.0 over nine calls; the tenth sees the flag and
    // stops the drawing.
    setScale(work, work->openCount * kOpenStep);
    if (--work->openCount < 0) {
        work->flags |= DM_SAVE_ANIM_DONE;
        setScale(work, 0.0f);
    }
}

void statePause(DM_SAVE_WORK* work) {
    if (++work->count > kPauseFrames) {
        work->count = 0;
        work->state = stateSelect;
    }
}

void stateLoadEnd(DM_SAVE_WORK* work) {
    if (!gsSaveLoadFinish())
        return;
    work->count = 0;
    work->state = stateSelect;
}

// ---- release ----

void stateReleaseTextures(DM_SAVE_WORK* work) {
    for (DM_SCREEN_ARC& file : work->files)
        dmScreenArcRelease(&file);
    // The counterpart of the load in stateWaitFiles, so dmSaveWithBanks must keep its value for
    // the window's whole life.
    if (dmSaveWithBanks) {
        gsSoundMenuExit();
        gsSoundReleaseBanks();
    }
    work->state = stateFree;
}

// Repeats each frame until both archives report that they are freed. The &= still calls
// dmScreenArcFree on the second archive when the first is not done. The parts go first, as they
// were created from the message archive.
void stateFree(DM_SAVE_WORK* work) {
    for (KY_ANIM2D_NODE*& part : work->parts)
        dmScreenPartFree(&part);
    int freed = 1;
    for (DM_SCREEN_ARC& file : work->files)
        freed &= dmScreenArcFree(&file);
    if (!freed)
        return;
    work->flags |= DM_SAVE_FINISHED;
    work->state = nullptr;
}

void saveMain(GS_TASK_HEADER* header) {
    DM_SAVE_WORK* work = workOf(header);
    // stateFree's flag is seen one frame later. After the kill, the header is only compared as an
    // address and the work must not be read.
    if (work->flags & DM_SAVE_FINISHED) {
        gsTaskKill(header);  // frees the work
        dmSaveFrameStyle = 0;
        // Clearing the holder is what makes dmSaveTaskIsDone return 1. The comparison leaves the
        // holder alone if it no longer names this task.
        if (dmSaveHolder != nullptr && *dmSaveHolder == header)
            *dmSaveHolder = nullptr;
        dmSaveHolder = nullptr;
        return;
    }
    if ((work->flags & DM_SAVE_ABORT_NO_PAD) && dmScreenNoPad()) {
        // The pad is gone: the window goes at once, without its message.
        work->input = nullptr;
        work->draw = nullptr;
        dmSaveBusy = 0;
        // Cleared so that this branch runs once. If it stayed set with no pad, the state would go
        // back to stateReleaseTextures every frame and stateFree would never run.
        work->flags &= ~DM_SAVE_ABORT_NO_PAD;
        work->state = stateReleaseTextures;
        return;
    }
    if (work->state != nullptr)
        work->state(work);
    if (work->draw != nullptr)
        work->draw(work);
}

// The words are set before dmSaveTaskCreate, which copies the mode into the work and stores the
// header through dmSaveHolder. Call it only when dmSaveTaskIsDone returns 1, since a running
// window still reads these words.
void startWindow(uint32_t mode, int32_t saveArg, int32_t frameStyle, int32_t withBanks) {
    ownHolder = nullptr;
    dmSaveHolder = &ownHolder;
    dmSaveMode = mode;
    dmSaveArg = saveArg;
    dmSaveFrameStyle = frameStyle;
    dmSaveWithBanks = withBanks;
    dmSaveTaskCreate();
}

// A message part placed at its position and evaluated where it stands.
void placePart(KY_ANIM2D_NODE* part, float x, float y) {
    if (part == nullptr)
        return;
    kyAnim2DQueueTree(part);
    // The push and pop bracket the evaluation, so this position applies to this part alone;
    // advancing by 0 evaluates it without moving its animation on.
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    top->x = x;
    top->y = y;
    top->positionScaleX = top->positionScaleY = 1.0f;
    top->sizeScaleX = top->sizeScaleY = 1.0f;
    kyAnim2DAdvance(part, 0.0f);
    kyAnim2DComposePop();
}

}  // namespace

const char* dmSaveMessageFile(int32_t lang) { return dmScreenMessageFile(lang); }

void dmSaveTaskStart(uint32_t mode, int32_t saveArg, int32_t frameStyle) {
    if (inPlayScene())
        return;
    startWindow(mode, saveArg, frameStyle, 0);
}

void dmSaveTaskStartIfChanged(int32_t frameStyle) {
    if (inPlayScene() || dmScreenNoPad())
        return;
    // The counters go in first, so that the comparison below takes the current lives and kills
    // into account.
    dmSaveTaskStoreCounters();
    if (dmSaveTaskIsUnchanged())
        return;
    startWindow(DM_SAVE_WRITE, 0, frameStyle, 0);
}

void dmSaveTaskStartSave() {
    if (inPlayScene() || dmScreenNoPad())
        return;
    dmSaveTaskStoreCounters();
    startWindow(DM_SAVE_WRITE_EVENT, 0, 0, 1);
}

void dmSaveTaskCreate() {
    // Group 0; pause level 0x7FFF keeps it running over a paused play.
    GS_TASK_HEADER* header =
        gsTaskCreate("SAVE_TASK", 0, saveMain, nullptr, 0, 0x7FFF, 0x2000, sizeof(DM_SAVE_WORK));
    // Stored even when null, so a failed creation reads as done and callers that poll do not wait
    // forever.
    if (dmSaveHolder != nullptr)
        *dmSaveHolder = header;
    dmSaveBusy = 0;
    if (header == nullptr) {
        std::fprintf(stderr, "SAVE_TASK: no task; nothing is loaded or saved\n");
        return;
    }
    DM_SAVE_WORK* work = workOf(header);
    work->pending = dmSaveMode;
    // Layer mode and key are globals that may change before the window draws, so their present
    // values are kept.
    work->layered = kyAnim2DLayerMode;
    layerKey = work->layered ? kyAnim2DLayerKey : 0;
    work->state = stateStart;
}

void dmSaveTaskStoreCounters() {
    uint32_t* progress = &gsGameStatus.save.progress;
    gsSaveSetLives(progress, gsGameStatus.livesCarried);
    gsSaveSetKillCount(progress, gsGameStatus.enemyKills);
}

int dmSaveTaskIsUnchanged() { return gsSaveIsUnchanged(); }

int dmSaveTaskIsDone() { return dmSaveHolder == nullptr || *dmSaveHolder == nullptr ? 1 : 0; }

int dmSaveTaskIsBusy() { return dmSaveBusy; }

DM_SAVE_WORK* dmSaveTaskGetWork() {
    return dmSaveHolder != nullptr && *dmSaveHolder != nullptr ? workOf(*dmSaveHolder) : nullptr;
}

// Box size and texture follow dmSaveMode, the whole request, not the step on show: a load chained
// with a decide step uses the wide box for both. For language index 4 at openCount 4, the scale is
// 0.5 and the box is 444 * 0.5 = 222 wide and (180 + 104) * 0.5 = 142 high.
void dmSaveTaskDraw(DM_SAVE_WORK* work) {
    kyAnim2DDrawPriority = kDrawPriority;
    const bool decide = (dmSaveMode & DM_SAVE_WAIT_DECIDE) != 0;
    const float extra = decide ? kDecideExtra[dmScreenLanguage()] : 0.0f;
    const float width = (decide ? kDecideWidth : kWidth) * work->scaleX;
    const float height = (kHeight + extra) * work->scaleY;
    const int32_t texIndex =
        dmSaveFrameStyle || (dmSaveMode & (DM_SAVE_WAIT_DECIDE | DM_SAVE_WRITE_EVENT)) ? 1 : 0;
    ZUS_TEXLIST* frame = dmScreenArcTexList(&work->files[kWindowFile]);
    if (work->layered) {
        kyAnim2DDrawFrameBox(layerKey, frame, texIndex, kCentreX, kCentreY, width, height, 0.0f);
    } else if (auto* box =
                   static_cast<KY_ANIM2D_FRAME_BOX*>(kyDrawAlloc(sizeof(KY_ANIM2D_FRAME_BOX)))) {
        *box = KY_ANIM2D_FRAME_BOX{0, frame, texIndex, kCentreX, kCentreY, width, height};
        // The callback receives an address, so the box is in draw memory and not on the stack. If
        // that allocation gives null, the frame is left out and the message is still drawn.
        kyDrawPushCallbackData(kyAnim2DFrameBoxCallback, kDrawPriority,
                               reinterpret_cast<uintptr_t>(box));
    }
    if (work->shown & 1) {
        kyAnim2DTexList = dmScreenArcTexList(&work->files[kMessageFile]);
        switch (work->type) {
            case kLoad: placePart(work->parts[kLoadPart], kCentreX, kCentreY); break;
            case kWaitDecide:
                placePart(work->parts[kDecidePart], kCentreX, kCentreY);
                // The button moves down by half the extra height, as the box is placed by its
                // centre: with extra 104 it stands at 420 + 52 + 16 = 488.
                placePart(work->parts[kButtonPart], kCentreX, kButtonY + extra / 2 + 16.0f);
                break;
            default: placePart(work->parts[kSavePart], kCentreX, kCentreY); break;
        }
        dmScreenFlush2D();
    }
    if (work->layered && dmSaveFrameStyle)
        kyDrawPushCallbackData(urDrawLayerSorted, kDrawPriority, layerKey);
}

// ---- the save event ----

dmSaveEvent::dmSaveEvent() {
    dmSaveEventCreateTask(this);
    SetMethod<dmSaveEvent, &dmSaveEvent::Execute>();
    if (task != nullptr)
        kyTaskNotifyCreated(task);
    SetState(&dmSaveEvent::Cover);
}

dmSaveEvent::~dmSaveEvent() {
    // These globals outlive the object, and both Cover and dmSaveTaskDraw change the draw priority
    // without putting it back.
    kyAnim2DLayerMode = 0;
    kyAnim2DLayerKey = 0;
    kyAnim2DDrawPriority = 0x1000;
    gsSoundReset();
    // Without a pad the title starts afresh (exit 1, scene 3); else exit 0, scene 4.
    gsSeqSelectExit(dmScreenNoPad() ? 1 : 0);
    gsSeqRequestNext();
}

// Zeroing both counters makes lastCount 0 on the new state's first Execute, which Save and
// FadeBack use to start their work once.
void dmSaveEvent::SetState(State next) {
    state = next;
    count = 0;
    lastCount = 0;
}

void dmSaveEvent::Execute(KY_TCB*) {
    // Reached the frame after FadeBack clears the state. The destructor requests the next scene,
    // and no member may be touched after the delete.
    if (state == nullptr) {
        delete this;
        return;
    }
    lastCount = count;
    // Stopping at the maximum keeps the count from wrapping to 0, which would look like a first
    // frame and start the state's work again.
    if (count != UINT32_MAX)
        ++count;
    (this->*state)();
}

void dmSaveEvent::Cover() {
    kyAnim2DLayerMode = 0;
    kyAnim2DDrawPriority = 0xF000;
    // Both ends of the fade are the same opaque black, so the screen is covered from the start
    // rather than darkened gradually.
    urFadeStart(0, 1, 0, 0, 0, 255, 0, 0, 0, 255, 1.0f);
    SetState(&dmSaveEvent::WaitCover);
}

void dmSaveEvent::WaitCover() {
    if (urFadeIsDone())
        SetState(&dmSaveEvent::Save);
}

void dmSaveEvent::Save() {
    if (lastCount == 0)
        dmSaveTaskStartSave();
    // The holder is filled during the start call, so this test is valid on the first frame too. If
    // no window was started, for example without a pad, it is already done and the event moves on.
    if (dmSaveTaskIsDone())
        SetState(&dmSaveEvent::FadeBack);
}

// Black held a further second.
void dmSaveEvent::FadeBack() {
    if (lastCount == 0)
        urFadeStart(0, 1, 0, 0, 0, 255, 0, 0, 0, 255, 60.0f);
    if (urFadeIsDone())
        state = nullptr;
}

void dmSaveEventStart(void*) {
    // The class's operator new is noexcept, so a null block skips the constructor and yields null
    // here. The pointer is not kept, because the object deletes itself from Execute.
    if (new dmSaveEvent == nullptr)
        std::fprintf(stderr, "dmSaveEvent: no memory; the save event is not run\n");
}
