// The act-clear screen: the progress messages, the save, the notice of the
// seventh special stage, and the choice of the next stage.
#include "game/demo/dm_next_stage.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "game/demo/dm_save.h"
#include "game/demo/dm_snd_bgm.h"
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
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_pad.h"

// Runs the screen as a chain of state functions. nsMain calls the current one once a frame, the
// function moves on through setState, and draw then picks its picture from the state that results.
// Loading, textures, sound banks and the save are each waited for in turn. The notice states
// follow only when DM_NS_SHOW_NOTICE is set, and both ways meet again in stateRelease. Once
// stateEnd sets DM_NS_FINISHED, the next nsMain writes the next stage into gsGameStatus and
// requests the scene change.
int32_t nsVisited[17] = {};

namespace {

GS_TASK_HEADER* taskHeader = nullptr;

// The window grows and shrinks by 1/8 of its size a frame.
constexpr int32_t kOpenFrames = 8;
constexpr int32_t kHoldFrames = 32;
constexpr float kWindowX = 480.0f, kWindowY = 360.0f;
constexpr float kWindowWidth = 380.0f, kWindowHeight = 180.0f;
constexpr int32_t kFinalStage = 16;
// Lies outside nsVisited's 0-16 on purpose: dmNextStageCompute returns it as a signal, and
// chooseExit turns it into the cut-scene exit.
constexpr int32_t kCutsceneStage = 29;

DM_NS_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<DM_NS_WORK*>(gsTaskGetWork(header));
}

// Zeroes the frame count with every change, because stateOpen, stateClose and stateHold all count
// from the start of their own state.
void setState(DM_NS_WORK* w, DM_NS_PROC state) {
    w->state = state;
    w->frames = 0;
}

void stateFiles(DM_NS_WORK* w);
void stateWaitFiles(DM_NS_WORK* w);
void stateWaitTextures(DM_NS_WORK* w);
void stateWaitBanks(DM_NS_WORK* w);
void stateWaitSave(DM_NS_WORK* w);
void stateShow(DM_NS_WORK* w);
void stateOpen(DM_NS_WORK* w);
void stateWait(DM_NS_WORK* w);
void stateClose(DM_NS_WORK* w);
void stateHold(DM_NS_WORK* w);
void stateRelease(DM_NS_WORK* w);
void stateFree(DM_NS_WORK* w);
void stateEnd(DM_NS_WORK* w);

void stateStart(DM_NS_WORK* w) {
    gsScreenHandOverSet();
    setState(w, stateFiles);
}

void stateFiles(DM_NS_WORK* w) {
    if (!gsScreenHandOverIsSet())
        return;
    dmScreenArcRequest(&w->files[DM_NS_FILE_WIN], DM_SAVE_WINDOW_FILE);
    dmScreenArcRequest(&w->files[DM_NS_FILE_MSG], dmScreenMessageFile(dmScreenLanguage()));
    dmScreenArcRequest(&w->files[DM_NS_FILE_STGSLCT], dmStgSlctLangFiles[dmScreenLanguage()]);
    setState(w, stateWaitFiles);
}

// Takes no file until all three are loaded, so the check can be repeated every frame without
// taking a file twice.
void stateWaitFiles(DM_NS_WORK* w) {
    for (DM_SCREEN_ARC& file : w->files)
        if (!dmScreenArcIsLoaded(&file))
            return;
    for (DM_SCREEN_ARC& file : w->files)
        dmScreenArcTake(&file);
    setState(w, stateWaitTextures);
}

void stateWaitTextures(DM_NS_WORK* w) {
    for (DM_SCREEN_ARC& file : w->files)
        if (!dmScreenArcTexIsReady(&file))
            return;
    dmSndBgmPlayerStart();
    setState(w, stateWaitBanks);
}

void stateWaitBanks(DM_NS_WORK* w) {
    if (!gsSoundBanksReady())
        return;
    dmSaveTaskStartIfChanged(1);
    setState(w, stateWaitSave);
}

// DM_NS_SAVED opens the pad check in nsMain; until then a lost pad is ignored and the save runs to
// its end. Without a notice the parts are never created and stay null.
void stateWaitSave(DM_NS_WORK* w) {
    if (!dmSaveTaskIsDone())
        return;
    w->nsCtl |= DM_NS_SAVED;
    setState(w, (w->nsFlags & DM_NS_SHOW_NOTICE) ? stateShow : stateRelease);
}

// The parts the configured input device shows: 0 the message and the stage
// select's, 1 the message and the window's, any other device all three.
void stateShow(DM_NS_WORK* w) {
    // A missing configuration gives -1, which passes both tests below and so creates all three
    // parts.
    const int device = kyConfig != nullptr ? kyConfig->input : -1;
    w->parts[DM_NS_PART_MESSAGE] = dmScreenArcCreatePart(&w->files[DM_NS_FILE_MSG], 1, 0.0f);
    if (device != 1)
        w->parts[DM_NS_PART_STGSLCT] =
            dmScreenArcCreatePart(&w->files[DM_NS_FILE_STGSLCT], 12, 0.0f);
    if (device != 0)
        w->parts[DM_NS_PART_WINDOW] = dmScreenArcCreatePart(&w->files[DM_NS_FILE_WIN], 13, 0.0f);
    urFadeEnd();
    gsSoundPlaySe(nullptr, "Window");
    setState(w, stateOpen);
}

void stateOpen(DM_NS_WORK* w) {
    ++w->frames;
    // Frame 1 gives 0.125, frame 4 gives 0.5 and frame 8 gives 1.0, which also ends the state.
    w->scale = std::min(static_cast<float>(w->frames) / kOpenFrames, 1.0f);
    if (w->frames >= kOpenFrames)
        setState(w, stateWait);
}

// Has no time limit: the notice stays until decide is pressed or the pad is lost.
void stateWait(DM_NS_WORK* w) {
    if (gsPadGetPressed() & static_cast<uint16_t>(gsMenuButtons.decide)) {
        gsSoundPlaySe(nullptr, "Ok");
        setState(w, stateClose);
    }
}

void stateClose(DM_NS_WORK* w) {
    ++w->frames;
    // Runs the opening backwards: frame 1 gives 0.875 and frame 8 gives 0.
    w->scale = std::max(static_cast<float>(kOpenFrames - w->frames) / kOpenFrames, 0.0f);
    if (w->frames >= kOpenFrames)
        setState(w, stateHold);
}

void stateHold(DM_NS_WORK* w) {
    if (++w->frames < kHoldFrames)
        return;
    urFadeEnd();
    setState(w, stateRelease);
}

// Entered from stateWaitSave without a notice, from stateHold after one, and from nsMain when the
// pad is lost, possibly in the middle of the notice. Files are only released here; stateFree
// repeats until they are gone.
void stateRelease(DM_NS_WORK* w) {
    w->scale = 0.0f;
    for (DM_SCREEN_ARC& file : w->files)
        dmScreenArcRelease(&file);
    setState(w, stateFree);
}

void stateFree(DM_NS_WORK* w) {
    for (KY_ANIM2D_NODE*& part : w->parts)
        dmScreenPartFree(&part);
    // Uses &= rather than an early return, so every file gets its free call each frame even while
    // another is still busy.
    int freed = 1;
    for (DM_SCREEN_ARC& file : w->files)
        freed &= dmScreenArcFree(&file);
    if (!freed)
        return;
    dmSndBgmPlayerShutdown();
    setState(w, stateEnd);
}

void stateEnd(DM_NS_WORK* w) {
    if (dmSndBgmPlayerIsEnded())
        w->nsCtl |= DM_NS_FINISHED;
}

// Adds the offset to the pushed compose entry, and the advance by 0 works the part out at time 0
// under it. The pop keeps the offset from reaching the next part. A part that stateShow left out
// is null and is skipped.
void placePart(KY_ANIM2D_NODE* part, float x, float y) {
    if (part == nullptr)
        return;
    kyAnim2DSetTime(part, 0.0f);
    kyAnim2DQueueTree(part);
    KY_ANIM2D_COMPOSE* top = kyAnim2DComposePush();
    top->x += x;
    top->y += y;
    kyAnim2DAdvance(part, 0.0f);
    kyAnim2DComposePop();
}

// Looks at the state after its function has run, so the frame in which stateOpen finishes is
// already drawn as waiting, with the parts. While the window opens or closes only the frame box is
// drawn.
void draw(DM_NS_WORK* w) {
    const bool open = w->state == stateOpen;
    const bool waiting = w->state == stateWait;
    if (!open && !waiting && w->state != stateClose)
        return;
    const float s = waiting ? 1.0f : w->scale;
    // Without draw memory the box is left out for this frame and the parts are still drawn. At
    // scale 0.5 the box is 190 by 90.
    if (auto* box = static_cast<KY_ANIM2D_FRAME_BOX*>(kyDrawAlloc(sizeof(KY_ANIM2D_FRAME_BOX)))) {
        *box = KY_ANIM2D_FRAME_BOX{0,
                                   dmScreenArcTexList(&w->files[DM_NS_FILE_WIN]),
                                   0,
                                   kWindowX,
                                   kWindowY,
                                   kWindowWidth * s,
                                   kWindowHeight * s};
        kyDrawPushCallbackData(kyAnim2DFrameBoxCallback, 0x3000, reinterpret_cast<uintptr_t>(box));
    }
    if (!waiting)
        return;
    const struct {
        int part, file;
        float x, y;
    } places[3] = {{DM_NS_PART_MESSAGE, DM_NS_FILE_MSG, kWindowX, 436.0f},
                   {DM_NS_PART_STGSLCT, DM_NS_FILE_STGSLCT, kWindowX, kWindowY},
                   {DM_NS_PART_WINDOW, DM_NS_FILE_WIN, 0.0f, 0.0f}};
    for (const auto& p : places) {
        // The texture list is global and differs by file, so each part is flushed before the next
        // list is set.
        kyAnim2DTexList = dmScreenArcTexList(&w->files[p.file]);
        placePart(w->parts[p.part], p.x, p.y);
        kyAnim2DDrawPriority = 0x4000;
        dmScreenFlush2D();
    }
}

void chooseExit(const DM_NS_WORK* w) {
    GS_GAME_STATUS& s = gsGameStatus;
    if (w->nsCtl & DM_NS_PAD_LOST) {
        gsSeqSelectExit(DM_NS_EXIT_TITLE);
        return;
    }
    s.playerKind = 0;
    // Must run before playMode is cleared and before the special-stage flag is dropped below,
    // since the choice reads both.
    const int32_t next = dmNextStageCompute();
    s.playMode = 0;
    if (w->progress.state[DM_STGSLCT_LAST_SPECIAL] == DM_STGSLCT_RECORD)
        s.statusFlag |= GS_STATUS_ALL_SPECIAL;
    else
        s.statusFlag &= ~GS_STATUS_ALL_SPECIAL;
    int32_t exit = DM_NS_EXIT_PLAY;
    if (next == kCutsceneStage) {
        // Keeps the stage just played before stageId is overwritten with 29 further down.
        s.cutsceneStage = s.stageId;
        s.playMode = 3;
        s.statusFlag &= ~GS_STATUS_ALL_SPECIAL;
        exit = DM_NS_EXIT_CUTSCENE;
    }
    s.stageId = static_cast<uint16_t>(next);
    s.statusFlag &=
        ~(GS_STATUS_ACT_CLEARED | GS_STATUS_CHECKPOINT_RESTART | GS_STATUS_TIME_OUT |
          GS_STATUS_STAGE_LOADED | GS_STATUS_SPECIAL_STAGE | GS_STATUS_CHECKPOINT_TIME_OVER);
    s.statusFlag |= GS_STATUS_MENU_START;
    s.lastRings = 0;
    s.lastScore = 0;
    s.lastClearTime = 0;
    gsSeqSelectExit(exit);
}

// The screen has no release of its own: this only forgets the task.
void nsRelease(GS_TASK_HEADER* header) {
    if (taskHeader == header)
        taskHeader = nullptr;
}

void nsMain(GS_TASK_HEADER* header) {
    DM_NS_WORK* w = workOf(header);
    // Checked before anything else, so the exit is taken one frame after stateEnd. chooseExit has
    // to come before the kill because it reads the work.
    if (w->nsCtl & DM_NS_FINISHED) {
        chooseExit(w);
        gsTaskKill(header);  // frees the work
        gsSeqRequestNext();
        return;
    }
    if ((w->nsCtl & DM_NS_SAVED) && dmScreenNoPad()) {
        // The pad went after the save: everything goes, then the title.
        w->nsCtl &= ~DM_NS_SAVED;
        w->nsCtl |= DM_NS_PAD_LOST;
        setState(w, stateRelease);
    }
    if (w->state != nullptr)
        w->state(w);
    draw(w);
}

// Message-seen flag n, set when not seen yet and the items all have a record.
bool earn(uint32_t* word, const DM_STGSLCT_PROGRESS& p, int n,
          std::initializer_list<int32_t> items) {
    // A flag that is already set returns false, which is why the notice comes up only the first
    // time.
    if (gsSaveIsMsgSeen(*word, n))
        return false;
    for (int32_t i : items)
        if (p.state[i] != DM_STGSLCT_RECORD)
            return false;
    gsSaveSetMsgSeen(word, n);
    return true;
}

}  // namespace

void dmNextStageCreate(void*) { dmNextStageStart(); }

void dmNextStageStart() {
    kyAnim2DLayerMode = 0;
    // Group 0 (mask 1), pause level 0.
    GS_TASK_HEADER* header =
        gsTaskCreate("DM_NEXT_STAGE_MAIN", 0, nsMain, nsRelease, 0, 0, 0x2000, sizeof(DM_NS_WORK));
    // Without a task nothing is saved and no next stage is worked out; stageId stays as it is.
    if (header == nullptr) {
        std::fprintf(stderr, "DM_NEXT_STAGE_MAIN: no task; the play goes on\n");
        gsSeqSelectExit(DM_NS_EXIT_PLAY);
        gsSeqRequestNext();
        return;
    }
    taskHeader = header;
    DM_NS_WORK* w = workOf(header);
    dmStgSlctBuildProgress(&w->progress);
    uint32_t* word = &gsSaveGetBlock()->progress;
    // Only flag 6 leads to a notice; the results of the others are dropped. All are written here,
    // before stateWaitBanks asks for the save.
    if (earn(word, w->progress, 6, {DM_STGSLCT_LAST_SPECIAL}))
        w->nsFlags |= DM_NS_SHOW_NOTICE;
    earn(word, w->progress, 0, {0});
    // Needs records for items 0, 1 and 2 together. If item 2 has none, the flag stays clear and is
    // tried again on the next run of this screen.
    earn(word, w->progress, 1, {0, 1, 2});
    earn(word, w->progress, 2, {4, 5, 6});
    earn(word, w->progress, 3, {8, 9, 10});
    earn(word, w->progress, 4, {12, 13, 14});
    setState(w, stateStart);
}

// Has a side effect: once the final stage has a record, the call marks the present stage in
// nsVisited.
int32_t dmNextStageCompute() {
    const GS_GAME_STATUS& s = gsGameStatus;
    if (s.playMode == 3)
        return kFinalStage;
    int32_t a = s.stageId;
    // After a special stage, stageId is not the act to go on from; cutsceneStage is used instead,
    // with 0xFFFF counting as stage 0.
    if (s.statusFlag & GS_STATUS_SPECIAL_STAGE)
        a = s.cutsceneStage == 0xFFFF ? 0 : s.cutsceneStage;
    a = std::clamp(a, 0, kFinalStage);
    if (gsSaveHasStageRecord(kFinalStage)) {
        nsVisited[a] = 1;
        // From stage 3 the next is 4, and from 15 or 16 it is 0. If that one is already marked,
        // the round is complete and 29 is returned.
        const int32_t b = a < 15 ? a + 1 : 0;
        return nsVisited[b] ? kCutsceneStage : b;
    }
    return dmStgSlctFindOpenItem(a);
}

DM_NS_WORK* dmNextStageGetWork() { return taskHeader != nullptr ? workOf(taskHeader) : nullptr; }
