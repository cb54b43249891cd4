/*
 * Picks the special stage to play, then runs its control task as a chain of main functions:
 * opening fade, play, spinning fade-out and a short countdown. Each function installs the next
 * with gsTaskSetMain, and all of them stand still while the object system is frozen. The link to
 * the rest of the game is gmMainWork.flags: an end bit makes the play step close the stage, and
 * GM_MAIN_ACT_CLEARED reports that the closing is over, after a loss as well as a win. During play
 * the task also turns the lights, shakes the picture and opens gates by ring count.
 */
#include "game/flow/gm_sstage.h"

#include "game/flow/gm_main.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_act_screen.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_msg.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_ring.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/zu/zu_matrix.h"

GS_TASK_HEADER* gmSpecialCtrlTask = nullptr;

namespace {

constexpr uint32_t kPriority = 0x1050;
constexpr int16_t kSpecialPlayerKind = 2;
constexpr uint32_t kEndFlags = GM_MAIN_SPECIAL_WON | GM_MAIN_SPECIAL_GOAL | GM_MAIN_SPECIAL_TIME_UP;
// The goal bit counts as a loss: a stage that ends with GM_MAIN_SPECIAL_WON alone gives no rumble.
constexpr uint32_t kLostFlags = GM_MAIN_SPECIAL_GOAL | GM_MAIN_SPECIAL_TIME_UP;
constexpr uint32_t kPlayerHoldMoveFlags = 0x2100;
constexpr uint32_t kPlayerHoldObjFlags = 0x82;
constexpr uint32_t kVibStrength = 0x4000;
constexpr float kVibFrames = 90.0f;
constexpr int32_t kSpinStart = 256;
constexpr int32_t kSpinGrowth = 56;
constexpr int32_t kSpinFadeAt = 30;
constexpr int32_t kShakeFrames = 30;
constexpr FX32 kShakeSize = 32768;  // 8 pixels

uint8_t switches[GM_SPECIAL_SWITCH_COUNT];

GS_GAME_STATUS& status() { return gsGameStatus; }

GM_PLY_WORK* player() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }

GM_SPECIAL_CTRL_WORK* work(GS_TASK_HEADER* header) {
    return static_cast<GM_SPECIAL_CTRL_WORK*>(gsTaskGetWork(header));
}

bool frozen() { return (gmObjSys.flags & GM_SYS_FROZEN) != 0; }

int32_t specialIndex() { return status().stageId - GM_SPECIAL_STAGE_FIRST; }

void release(GS_TASK_HEADER* header) {
    if (gmSpecialCtrlTask == header)
        gmSpecialCtrlTask = nullptr;
}

// The bump shake: the player's picture and the screen swing apart along the
// maze's rotation, shrinking with the counter.
void shakeStep() {
    GM_PLY_WORK* ply = player();
    OBJ_CAMERA_WORK* camera = objCameraGet(0);
    if (ply == nullptr)
        return;
    const int32_t n = ply->shakeCount;
    // At 0 both offsets are written back to zero, so neither the player's picture nor the screen
    // keeps the last displacement.
    if (n == 0) {
        if (camera != nullptr)
            camera->frameOffset.x = camera->frameOffset.y = 0.0f;
        ply->obj.drawOffset.x = ply->obj.drawOffset.y = 0;
        ply->shakeAmount = 0;
        return;
    }
    // Full size at a count of 30 (32768, 8 pixels) and half of it at 15 (16384, 4 pixels).
    FX32 d = static_cast<FX32>(static_cast<int64_t>(n) * kShakeSize / kShakeFrames);
    // Bit 1 of the counter changes every two frames, which makes the swing: count 30 is negative,
    // 29 and 28 positive, 27 and 26 negative.
    if (n & 0x2)
        d = -d;
    const ANGLE16 angle = gmMainWork.stageAngle;
    objRotateFx(angle, d, 0, &ply->obj.drawOffset.x, &ply->obj.drawOffset.y);
    if (camera != nullptr) {
        FX32 x = 0, y = 0;
        // The screen uses the negated angle where the player's picture uses the angle itself, so
        // the two agree at angle 0 and part as the maze turns. The mask brings the result back
        // into 16 bits.
        objRotateFx(static_cast<ANGLE16>(-angle & 0xFFFF), d, 0, &x, &y);
        camera->frameOffset.x = static_cast<float>(x) / 4096.0f;
        camera->frameOffset.y = static_cast<float>(y) / 4096.0f;
    }
    ply->shakeCount = static_cast<uint16_t>(n - 1);
}

// Several gates opening in one frame give one cue.
void gateStep(GM_SPECIAL_CTRL_WORK* w) {
    const GM_PLY_WORK* ply = player();
    if (ply == nullptr)
        return;
    const uint16_t before = w->gates;
    for (int32_t i = 0; i < GM_SPECIAL_GATE_COUNT; ++i) {
        const int32_t count = gmSpecialGateCount(status().stageId, i);
        // The end mark has to stop the loop, or it would be compared as a ring count. An id
        // outside the table gives the mark at index 0, so no gate opens.
        if (count == GM_SPECIAL_GATE_END)
            break;
        // Bits are only added, so a gate stays open when rings are lost later. With gates at 35
        // and 67 rings, a player holding 70 sets bits 0 and 1 in the same frame.
        if (!(w->gates & (1u << i)) && ply->rings >= count)
            w->gates = static_cast<uint16_t>(w->gates | (1u << i));
    }
    if (w->gates != before)
        gsSoundPlaySe(nullptr, "Special7");
}

// A lost stage rumbles once, unless a stronger pattern runs.
void rumbleOnLoss() {
    if (!(gmMainWork.flags & kLostFlags) || !(status().statusFlag & GS_STATUS_SAVE_IN_USE))
        return;
    GM_PAD_VIB_WORK* vib = gmPadVibGetWork();
    // Only a strictly higher priority keeps its pattern; one of equal strength is replaced and
    // restarted.
    if (vib == nullptr || vib->priority > kVibStrength)
        return;
    vib->type = 1;
    vib->priority = kVibStrength;
    vib->left = vib->right = kVibStrength;
    vib->duration = kVibFrames;
    vib->elapsed = 0.0f;
    vib->flags = 0;
    // The motors are also started directly, besides the pattern set above; the range test skips
    // this when no valid pad is current.
    if (gsCurrentPad >= 0 && gsCurrentPad < KY_PAD_COUNT)
        kyPadVibrate(gsCurrentPad, kVibStrength, kVibStrength);
}

void setRoll(int32_t roll) {
    OBJ_CAMERA_WORK* camera = objCameraGet(0);
    if (camera != nullptr)
        camera->roll = roll;
}

void stepCountDown(GS_TASK_HEADER* header) {
    if (frozen())
        return;
    GM_SPECIAL_CTRL_WORK* w = work(header);
    // stepSpin leaves the counter at 1, so the first call takes it to 0 and the second raises the
    // flag.
    if (w->counter > 0) {
        w->counter -= 1;
        return;
    }
    gmMainWork.flags |= GM_MAIN_ACT_CLEARED;
    // The task stays alive without a main function, so the flag is raised once and the work stays
    // readable until gmSpecialCtrlKill.
    gsTaskSetMain(nullptr, header);
}

void stepSpin(GS_TASK_HEADER* header) {
    if (frozen())
        return;
    GM_SPECIAL_CTRL_WORK* w = work(header);
    // The speed grows before it is applied: from 256 the angle gains 312, then 368, then 424
    // units, so the spin accelerates.
    w->spinSpeed += kSpinGrowth;
    w->spinAngle += w->spinSpeed;
    setRoll(w->spinAngle);
    w->counter += 1;
    // Equality starts the fade once. The test below still returns in this same frame, so the fade
    // it asks about later is this one and not an earlier one.
    if (w->counter == kSpinFadeAt)
        urFadeStart(0, 0, 224, 224, 224, 0, 224, 224, 224, 255, 90.0f);
    if (w->counter <= kSpinFadeAt || !urFadeIsDone())
        return;
    // The fade is lifted here, so the objects, the rings and the HUD are put away in the same
    // frame; otherwise they would show again.
    urFadeEnd();
    urFadeRestoreRenderStates();
    gmHideAllObjects();
    gmRingManagerStop();
    if (GM_FIX_WORK* hud = gmFixGetWork())
        hud->flags |= GM_FIX_HIDDEN;
    w->flags |= GM_SPECIAL_CTRL_CLOSED;
    w->counter = 1;
    // The spin leaves the camera at an arbitrary roll; both angles return to 0 so that whatever is
    // drawn next stands upright.
    setRoll(0);
    gmMainWork.stageAngle = 0;
    gsTaskSetMain(stepCountDown, header);
}

void stepPlay(GS_TASK_HEADER* header) {
    if (frozen())
        return;
    GM_SPECIAL_CTRL_WORK* w = work(header);
    // Repeated every play frame because the light directions depend on the stage angle, which
    // changes as the maze turns.
    gmSpecialStageLights();
    w->flags &= ~GM_SPECIAL_CTRL_FRAME;
    shakeStep();
    gateStep(w);
    if (!(gmMainWork.flags & kEndFlags))
        return;
    // The play timer stops in the frame the end is noticed, so the spin-out costs no play time.
    gmMainWork.flags &= ~GM_MAIN_TIMER_ON;
    if (GM_PLY_WORK* ply = player()) {
        ply->obj.objFlags |= kPlayerHoldObjFlags;
        ply->obj.moveFlags |= kPlayerHoldMoveFlags;
        ply->plyFlags |= GM_PLY_FLAG_SCRIPTED;
    }
    rumbleOnLoss();
    const OBJ_CAMERA_WORK* camera = objCameraGet(0);
    // Starting from the camera's present roll keeps the picture from jumping when stepSpin begins
    // to write the roll itself.
    w->spinAngle = camera != nullptr ? camera->roll : 0;
    w->spinSpeed = kSpinStart;
    w->counter = 0;
    gsTaskSetMain(stepSpin, header);
}

void stepOpening(GS_TASK_HEADER* header) {
    if (frozen() || !urFadeIsDone())
        return;
    urFadeEnd();
    if (GM_PLY_WORK* ply = player()) {
        // These are the same move bits that stepPlay sets again when the stage ends.
        ply->obj.moveFlags &= ~kPlayerHoldMoveFlags;
        ply->shakeCount = 0;
        ply->shakeAmount = 0;
    }
    gmMainWork.flags = (gmMainWork.flags & ~GM_MAIN_TITLE_CARD) | GM_MAIN_TIMER_ON;
    if (gmMsgShouldShow())
        gmMsgMgrCreate();
    gsTaskSetMain(stepPlay, header);
}

void setLight(int slot, float x, float y) {
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The direction's x and y are turned by the negated stage angle while z stays at -1. At angle
    // 0, light 0 points along (-1, -1, -1) before it is brought to unit length.
    const ANGLE16 angle = -static_cast<ANGLE16>(gmMainWork.stageAngle);
    const float s = zuSin(angle);
    const float c = zuCos(angle);
    const ZUS_VECTOR dir = {x * c - y * s, x * s + y * c, -1.0f};
    ZUS_VECTOR unit;
    zuNormalizeVector(&unit, &dir);
    const float d[3] = {unit.x, unit.y, unit.z};
    objSetLight(slot, kWhite, 1.0f, d);
}

}  // namespace

void gmSpecialStageStart() {
    GS_GAME_STATUS& s = status();
    const GS_SEQ_STATE* seq = gsSeqGetState();
    // A stage chosen in the stage select is kept if its id is a special stage; any other id falls
    // back to the first one.
    if (seq != nullptr && seq->previousId == GS_SCENE_STAGE_SELECT) {
        if (s.stageId < GM_SPECIAL_STAGE_FIRST ||
            s.stageId >= GM_SPECIAL_STAGE_FIRST + GM_SPECIAL_STAGE_COUNT)
            s.stageId = GM_SPECIAL_STAGE_FIRST;
    } else {
        // The first stage without a result; the last one when all six before it have one.
        int32_t stage = GM_SPECIAL_STAGE_FIRST;
        // The loop ends one short of the last stage, which is taken without looking at its record.
        // With results for only the first two stages the third is chosen; a missing record counts
        // as no result.
        for (; stage < GM_SPECIAL_STAGE_FIRST + GM_SPECIAL_STAGE_COUNT - 1; ++stage) {
            const GS_SPECIAL_RECORD* record = gsSaveFindSpecialRecord(&s.save, stage);
            if (record == nullptr || !gsSaveSpecialRecordHasResult(record))
                break;
        }
        s.stageId = static_cast<uint16_t>(stage);
    }
    // Without this, marks from the play before, such as a checkpoint restart or a time out, would
    // carry over into the new stage.
    s.statusFlag &= ~(GS_STATUS_ACT_CLEARED | GS_STATUS_CHECKPOINT_RESTART | GS_STATUS_TIME_OUT |
                      GS_STATUS_STAGE_LOADED | GS_STATUS_CHECKPOINT_TIME_OVER);
    s.statusFlag |= GS_STATUS_SPECIAL_STAGE;
    s.playerKind = kSpecialPlayerKind;
    s.lastRings = 0;
    s.lastScore = 0;
    s.lastClearTime = 0;
    gsSeqRequestNext();
}

void gmSpecialCtrlCreate() {
    GS_TASK_HEADER* header = gmActTaskCreate("SPL_STG_CTRL", stepOpening, release, 0, kPriority,
                                             sizeof(GM_SPECIAL_CTRL_WORK));
    if (header == nullptr)
        return;
    gmSpecialCtrlTask = header;
    GM_SPECIAL_CTRL_WORK* w = work(header);
    w->unused[0] = w->unused[1] = w->unused[2] = -1.0f;
    // An end bit left from an earlier play would send stepPlay into the spin-out on its first
    // frame.
    gmMainWork.flags &= ~kEndFlags;
    urFadeStart(0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 30.0f);
    gmMainWork.flags |= GM_MAIN_TITLE_CARD;
    const int32_t index = specialIndex();
    // The index is checked first because the table has entries for the special stages only; any
    // other id gets a play time of 0.
    gmMainWork.playTime =
        index >= 0 && index < GM_SPECIAL_STAGE_COUNT ? gmSpecialTimeLimit[index] : 0;
    gmSpecialSwitchClearAll();
}

void gmSpecialCtrlKill() {
    GS_TASK_HEADER* header = gmSpecialCtrlTask;
    // The holder is cleared before the kill, so gmSpecialCtrlWork returns null at once.
    gmSpecialCtrlTask = nullptr;
    gsTaskKill(header);
}

GM_SPECIAL_CTRL_WORK* gmSpecialCtrlWork() {
    return gmSpecialCtrlTask != nullptr ? work(gmSpecialCtrlTask) : nullptr;
}

void gmSpecialStageLights() {
    setLight(0, -1.0f, -1.0f);
    // Its smaller x and y against the same z make light 1 fall closer to the view axis than light
    // 0.
    setLight(1, -0.4f, -0.4f);
}

void gmSpecialSwitchSet(int32_t n) {
    if (n >= 0 && n < GM_SPECIAL_SWITCH_COUNT)
        switches[n] = 1;
}

int gmSpecialSwitchTest(int32_t n) {
    return n >= 0 && n < GM_SPECIAL_SWITCH_COUNT && switches[n] != 0 ? 1 : 0;
}

void gmSpecialSwitchClearAll() {
    // Runs for each new control task, so switches set in one special stage do not carry over into
    // the next.
    for (uint8_t& s : switches)
        s = 0;
}
