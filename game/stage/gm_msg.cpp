// Message windows: the special stages' control hint. The task
// "GM_S_MSG_MGR" stops the play, grows a framed window in the middle of the
// screen with two animated parts, waits for the confirm button and gives the
// play back; the window's two texture entries live with the stage.
#include "game/stage/gm_msg.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_act_screen.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

// Runs a modal hint window as a chain of step functions inside one task. gmMsgMgrCreate makes the
// task and two hidden sprite objects, then w->step moves from gmMsgOpen through gmMsgFadeIn and
// gmMsgWaitButton to gmMsgFadeOut. On each call gmMsgMain runs the current step first and then
// queues the frame and the parts on two draw layers. Whatever gmMsgOpen stops, gmMsgMain gives
// back once GM_MSG_DONE is set. The parts learn of the end only through windowEnded, and the
// textures must be built by gmMsgBuildStart and polled ready before a window is drawn.
constexpr int32_t kMessageSlot = 1053;  // "G_SS/MSG/G_MSG_SS.KYB" (or the key variant)
constexpr int32_t kWindowSlot = 1054;   // "DEMO/CMN/D_CMN_WIN.KYB"
constexpr uint32_t kPriority = 0x4846;
// Above the level 2 that gmMsgOpen requests, so this task keeps stepping while the object manager
// stands still.
constexpr uint16_t kPauseLevel = 3;
constexpr uint16_t kPartPriority = 0x4850;
constexpr uint8_t kPartGroup = 5;
constexpr uint8_t kPartKind = 3;
constexpr uint32_t kPartMoveFlags = 0x100180;
constexpr uint32_t kFrameLayer = 14;
constexpr uint32_t kPartLayer = 15;
constexpr uint32_t kLayerPriority = 0x1001;  // right after the object system's frame end
constexpr uint32_t kSpriteLayer = 6;         // the object sprites' layer, restored after the parts
constexpr int kFadeFrames = 8;
constexpr int kLockedFrames = 30;
// FX32 carries 12 fraction bits, 4096 being 1.0, so the lock starts at 8.0.
constexpr FX32 kInputLock = 8 * 4096;
constexpr uint32_t kTimerBits = GM_MAIN_TIMER_ON | GM_MAIN_FRAME_COUNT_ON;

// Frame centre, frame size and the two parts' positions by language.
struct Layout {
    float frameX, frameY, frameW, frameH;
    float part0X, part0Y, part1X, part1Y;
};
// Indexed by language(), whose result stays within 0 to 5; a further language needs a row here and
// a wider check there.
constexpr Layout kLayout[6] = {
    {480, 360, 570, 282, 480, 377, 480, 455}, {480, 360, 390, 352, 480, 342, 480, 490},
    {480, 360, 380, 352, 480, 342, 480, 490}, {480, 360, 384, 352, 480, 342, 480, 490},
    {480, 360, 380, 352, 480, 342, 480, 490}, {480, 360, 380, 352, 480, 342, 480, 490},
};

// Null means that no window exists. gmMsgTaskRelease clears it, so code that kills the task leaves
// it alone.
GS_TASK_HEADER* msgTask = nullptr;
// Polled by gmMsgPartState. It must be 0 before parts are created, or they would mark themselves
// dead on their first update.
int windowEnded = 0;
// Which message the last window showed; kept until the next window.
int shown8 = 0;
int shown9 = 0;

GM_ACT_ARCHIVE messageArchive = {"G_SS/MSG/G_MSG_SS.KYB", nullptr, 0, 0};
GM_ACT_ARCHIVE windowArchive = {"DEMO/CMN/D_CMN_WIN.KYB", nullptr, 0, 0};
GM_ACT_TEX textures[2];

// A language number outside the table falls back to English, which keeps both the layout index and
// the archive member numbers in range.
int32_t language() {
    const int32_t l = gsGetLanguage();
    return l >= 0 && l < 6 ? l : GS_LANG_ENGLISH;
}

bool isSpecialStage() { return gsGameStatus.stageId >= 21 && gsGameStatus.stageId <= 27; }

// The number serves both as the key of the seen mark in the save and as the choice of the first
// part's animation frame.
int messageNumber() { return (gsGameStatus.statusFlag & GS_STATUS_OPTION_BIT9) ? 8 : 9; }

// Looks the file up afresh on each call, since the stage's copy can move or go between stages. The
// reported mark is reset only when the data pointer changes, and the old name stays when the
// lookup gives none.
GM_ACT_ARCHIVE* archiveOf(GM_ACT_ARCHIVE* archive, int32_t slot) {
    uint32_t size = 0;
    void* data = gmStageGetGimmickFile(slot, &size);
    if (data != archive->data)
        archive->reported = 0;
    archive->data = data;
    archive->size = size;
    if (const char* name = gmStageFileName(data))
        archive->name = name;
    return archive;
}

void set2DCamera(void*) { kyAnim2DSetCamera(); }

// Draw thread: the frame's layer, then the parts' layer. The window plays
// them itself: while it is open the requested pause level 2 stops the
// object manager, whose frame end plays the object layer plan.
void playLayers(KY_TCB*) {
    // The frame is flushed before the parts' layer is run, so the parts land on top of it.
    kyDrawRunLayer(kFrameLayer, 0, 0);
    kyDrawFlushSorted();
    kyDrawRunLayer(kPartLayer, 0, 0);
    kyDrawFlushSorted();
}

void showParts(GM_MSG_WORK* w, bool show) {
    for (GM_OBJ_WORK* part : w->parts) {
        // createPart can fail and leave an empty slot.
        if (part == nullptr)
            continue;
        if (show)
            part->dispFlags &= ~GM_DISP_HIDDEN;
        else
            part->dispFlags |= GM_DISP_HIDDEN;
    }
}

// Makes one part, hidden until gmMsgFadeIn has the frame at full size. Returns null when no object
// is to be had; the loops over w->parts allow for that.
GM_OBJ_WORK* createPart(int i, const Layout& layout) {
    GM_OBJ_WORK* obj = objCreate(kPartGroup, kPartPriority, kPartKind, sizeof(GM_OBJ_WORK));
    if (obj == nullptr) {
        std::fprintf(stderr, "GM_S_MSG_MGR: no object for part %d\n", i);
        return nullptr;
    }
    // Each language owns a pair of members, the animation at the even number and its textures at
    // the next odd one: language 3 uses 6 here and 7 in gmMsgBuildStart.
    const int32_t member = language() * 2;
    GM_ACT_ARCHIVE* archive = archiveOf(&messageArchive, kMessageSlot);
    // Without the animation member the object still exists but gets no sprite here, and
    // gmMsgDrawParts skips parts that have none.
    if (gmActMember(archive, member, GM_ACT_ANIMATION) != nullptr)
        objAttachSprite(obj, nullptr, archive->data, member, gmActTexList(&textures[0]), i, 0);
    // The window draws the parts itself, on its own layer.
    obj->drawProc = nullptr;
    obj->stateProc = gmMsgPartState;
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= kPartMoveFlags;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    // Screen units to FX32: 480 becomes 480 * 4096 = 1966080.
    obj->pos.x = static_cast<FX32>((i == 0 ? layout.part0X : layout.part1X) * 4096.0f);
    obj->pos.y = static_cast<FX32>((i == 0 ? layout.part0Y : layout.part1Y) * 4096.0f);
    obj->scale = GM_OBJ_VEC{4096, 4096, 4096};
    return obj;
}

}  // namespace

// A restart from a checkpoint never shows the hint, even when its message is still unseen.
int gmMsgShouldShow() {
    if (!isSpecialStage() || (gsGameStatus.statusFlag & GS_STATUS_CHECKPOINT_RESTART))
        return 0;
    return gsSaveIsMsgSeen(gsGameStatus.save.progress, messageNumber()) ? 0 : 1;
}

void gmMsgMgrCreate() {
    // Raised before the check for a running window, so a repeated call keeps that window and
    // creates nothing.
    gmMainWork.flags |= GM_MAIN_MESSAGE;
    windowEnded = 0;
    if (msgTask != nullptr)
        return;
    msgTask = gsTaskCreate("GM_S_MSG_MGR", kPartGroup, gmMsgMain, gmMsgTaskRelease, 0, kPauseLevel,
                           kPriority, sizeof(GM_MSG_WORK));
    if (msgTask == nullptr) {
        std::fprintf(stderr, "gmMsgMgrCreate: no task for GM_S_MSG_MGR\n");
        // With no task nothing would ever lower this flag again.
        gmMainWork.flags &= ~GM_MAIN_MESSAGE;
        return;
    }
    auto* w = static_cast<GM_MSG_WORK*>(gsTaskGetWork(msgTask));
    std::memset(static_cast<void*>(w), 0, sizeof(GM_MSG_WORK));
    if (isSpecialStage()) {
        w->kind = 2;
        // Recorded outside the task's work because gmMsgRelease may need it after the window has
        // closed and that work is gone.
        shown8 = messageNumber() == 8;
        shown9 = !shown8;
    }
    const Layout& layout = kLayout[language()];
    for (int i = 0; i < 2; ++i)
        w->parts[i] = createPart(i, layout);
    gmActSpriteSetFrame(w->parts[0], messageNumber() == 8 ? 0.0f : 1.0f);
    // Set before the direct call, because gmMsgOpen replaces it with gmMsgFadeIn. During the title
    // card the step stays gmMsgOpen and gmMsgMain retries it on each call.
    w->step = gmMsgOpen;
    if (!(gmMainWork.flags & GM_MAIN_TITLE_CARD))
        gmMsgOpen(w);
}

// The two halves are independent: a call without a window still writes the seen marks. Until the
// stage is won nothing is marked, so a player who only closed the hint gets it again next time.
void gmMsgRelease() {
    if (msgTask != nullptr) {
        gsTaskKill(msgTask);
        gmMainWork.flags &= ~GM_MAIN_MESSAGE;
    }
    if ((gmMainWork.flags & GM_MAIN_SPECIAL_WON) && isSpecialStage()) {
        if (shown8)
            gsSaveSetMsgSeen(&gsGameStatus.save.progress, 8);
        if (shown9)
            gsSaveSetMsgSeen(&gsGameStatus.save.progress, 9);
    }
}

void gmMsgTaskRelease(GS_TASK_HEADER*) {
    // Tells the parts to die, whichever way the task ended.
    windowEnded = 1;
    msgTask = nullptr;
}

GM_MSG_WORK* gmMsgGetWork() {
    return msgTask != nullptr ? static_cast<GM_MSG_WORK*>(gsTaskGetWork(msgTask)) : nullptr;
}

// ---- the steps ----

void gmMsgOpen(GM_MSG_WORK* w) {
    if (gmMainWork.flags & GM_MAIN_TITLE_CARD)
        return;
    // From here on gmMsgMain draws. The timer bits, the freeze and the pause below are the three
    // things it undoes at the end.
    w->flags |= GM_MSG_OPEN;
    gmMainWork.flags &= ~kTimerBits;
    objFreezeRequest();
    gsTaskSetPause2();
    w->factor = 0.0f;
    gsSoundPlaySe(nullptr, "Window");
    w->counter = 0;
    w->step = gmMsgFadeIn;
}

void gmMsgFadeIn(GM_MSG_WORK* w) {
    // Calls 1 to 7 give factors 0.125 to 0.875; the eighth sets 1.0 and reveals the parts.
    w->counter += 1;
    if (w->counter < kFadeFrames) {
        w->factor = static_cast<float>(w->counter) * 0.125f;
        return;
    }
    w->factor = 1.0f;
    showParts(w, true);
    // The counter now serves as a button lock: 30 calls ignore the pad and the 31st is the first
    // to read it.
    w->counter = kLockedFrames;
    w->step = gmMsgWaitButton;
}

void gmMsgWaitButton(GM_MSG_WORK* w) {
    if (w->counter > 0) {
        w->counter -= 1;
        return;
    }
    // With no valid active pad nothing counts as pressed, and the window goes on waiting.
    const uint16_t pressed =
        gsCurrentPad >= 0 && gsCurrentPad < KY_PAD_COUNT ? kyPad[gsCurrentPad].pressed : 0;
    if (!(pressed & static_cast<uint16_t>(gsMenuButtons.decide)))
        return;
    // The parts do not scale with the frame, so they vanish before it starts to shrink.
    showParts(w, false);
    gsSoundPlaySe(nullptr, "Ok");
    w->counter = kFadeFrames;
    w->step = gmMsgFadeOut;
}

void gmMsgFadeOut(GM_MSG_WORK* w) {
    // Counts 8 down to 0: seven calls give 0.875 to 0.125, and the eighth closes the window.
    w->counter -= 1;
    if (w->counter > 0) {
        w->factor = static_cast<float>(w->counter) * 0.125f;
        return;
    }
    w->flags |= GM_MSG_DONE;
    w->factor = 0.0f;
    w->step = nullptr;
}

void gmMsgMain(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_MSG_WORK*>(gsTaskGetWork(header));
    if (w->step != nullptr)
        w->step(w);
    if (w->flags & GM_MSG_DONE) {
        // This kills the task that owns w, so w is not touched afterwards.
        gmMsgRelease();
        if (GM_OBJ_WORK* player = gmMainWork.player) {
            gmPlyChangeStateAndEnter(player, 0);
            reinterpret_cast<GM_PLY_WORK*>(player)->inputLockTimer = kInputLock;
        }
        objFreezeClear();
        gmMainWork.flags |= kTimerBits;
        gsTaskResumeAll();
        return;
    }
    // Still waiting for the title card: nothing is drawn yet.
    if (!(w->flags & GM_MSG_OPEN))
        return;
    const Layout& layout = kLayout[language()];
    // Entry 0 textures the frame; entry 1 (the window archive's) is built
    // with the stage but never drawn.
    objDrawPushCallback(0, set2DCamera, nullptr, kFrameLayer);
    // The size grows from the centre with the factor. The first layout at 0.5 gives (570 - 32) *
    // 0.5 = 269 by (282 - 32) * 0.5 = 125.
    kyAnim2DDrawFrameBox(kFrameLayer, gmActTexList(&textures[0]), 0, layout.frameX, layout.frameY,
                         (layout.frameW - 32.0f) * w->factor, (layout.frameH - 32.0f) * w->factor,
                         0.0f);
    gmMsgDrawParts();
    kyDrawPushCallbackData(playLayers, kLayerPriority, 0);
}

// The object manager stands still while the window is open, so the parts die once gsTaskResumeAll
// lets it run again.
void gmMsgPartState(GM_OBJ_WORK* part) {
    if (!windowEnded)
        return;
    part->objFlags |= GM_OBJ_DEAD;
    part->dispFlags |= GM_DISP_HIDDEN;
}

void gmMsgDrawParts() {
    GM_MSG_WORK* w = gmMsgGetWork();
    if (w == nullptr)
        return;
    objDrawPushCallback(0, set2DCamera, nullptr, kPartLayer);
    // A global key shared with the other sprites. The list is flushed and emptied before the key
    // goes back, so no part is left over for the object sprites' layer.
    kyAnim2DLayerKey = kPartLayer;
    for (GM_OBJ_WORK* part : w->parts)
        if (part != nullptr && part->sprite != nullptr && !(part->dispFlags & GM_DISP_HIDDEN))
            objDrawStandard(part);
    kyAnim2DSortDrawList();
    kyAnim2DFlush();
    kyAnim2DClearDrawList();
    kyAnim2DLayerKey = kSpriteLayer;
}

// ---- the stage build and release ----

void gmMsgBuildStart() {
    // Entry 0 textures both the frame and the parts, and its member follows the language at build
    // time.
    gmActTexLoad(&textures[0], archiveOf(&messageArchive, kMessageSlot), language() * 2 + 1);
    gmActTexLoad(&textures[1], archiveOf(&windowArchive, kWindowSlot), 1);
}

int gmMsgBuildStep() { return gmActTexAllReady(textures, 2); }

void gmMsgReleaseStart() { gmActTexReleaseAll(textures, 2); }

int gmMsgReleaseStep() { return gmActTexFreeAll(textures, 2); }

void gmMsgReleaseNow() { gmActTexReleaseAllNow(textures, 2); }
