/*
 * Drives the ending stage as a state machine that moves through the states in the order of their
 * enum. It overrides the player's pad input with a held direction, so the ordinary player movement
 * does the running and braking. States advance on two outside triggers, on the player's ground
 * speed, on the play time and on the end of a fade. The work holds the state and input bits that
 * the task, the triggers and the input hook share; the ring judgement made at the end of the brake
 * chooses the closing poses and is read again for the ring record.
 */
#include "game/flow/gm_ending.h"

#include "game/flow/gm_main.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/online/gs_achieve.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_act_screen.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"

namespace {

constexpr uint32_t kPriority = 0x4810;
constexpr int32_t kStartWait = 16;
// These three are absolute play times, not gaps between states. If the brake ends at 950, the pose
// starts on the next run and the fly-off on the run after it, while the fade still waits for a
// time above 1140.
constexpr int32_t kPoseAfter = 720;
constexpr int32_t kFlyAfter = 900;
constexpr int32_t kFadeAfter = 1140;
constexpr int32_t kBottomRaise = 32;
constexpr FX32 kTrigger1X = 0x3C7000;  // 967 pixels
constexpr FX32 kTrigger2X = 0x1FC000;  // 508 pixels
// Speeds have 12 fraction bits: this is -9.0, and kStoppedAbove is -1.0.
constexpr FX32 kRunBack = -0x9000;
constexpr FX32 kStoppedAbove = -4096;
constexpr uint16_t kKeptButtons = 0x3000;
constexpr int32_t kStickFull = 0x7FFF;

GS_TASK_HEADER* task = nullptr;

// The order matters, since gmEndingCtrlIsClosing compares with >=. kRunLeft has no case in
// mainProc: it lasts until the first trigger moves it on.
enum : int32_t {
    kFadeIn,
    kRunLeft,
    kBackOnce,
    kBrake,
    kPose,
    kTransform,
    kFly,
    kFadeOut,
    kLeave,
};

GM_ENDING_WORK* work() {
    return task != nullptr ? static_cast<GM_ENDING_WORK*>(gsTaskGetWork(task)) : nullptr;
}

GM_PLY_WORK* player() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }

void release(GS_TASK_HEADER* header) {
    // Clears the pointer for its own header only, so a task created since keeps it.
    if (task == header)
        task = nullptr;
}

// Ends the brake in the first frame the player stands and has slowed down.
void brake(GM_ENDING_WORK* w, GM_PLY_WORK* p) {
    p->obj.dispFlags |= GM_DISP_MIRROR_X;
    // A speed of exactly -1.0 still counts as running. Right is held in place of left until the
    // player is on the ground and slower than that.
    if (!(p->obj.moveFlags & GM_MOVE_ON_GROUND) || p->obj.groundSpeed <= kStoppedAbove) {
        w->ctrl = (w->ctrl & ~GM_ENDING_CTRL_LEFT) | GM_ENDING_CTRL_RIGHT;
        return;
    }
    // The count is frozen here, so later changes to the player's rings alter neither the result
    // nor gmEndingRecordRings.
    w->rings = p->rings;
    w->ctrl &= ~GM_ENDING_CTRL_RIGHT;
    // With 100 rings placed, 99 give result 0 and the pose; 100 give result 1 and the pose, or
    // result 2 and the transformation when the special-stage flag is set.
    if (w->rings >= gmEvtCountMapRings()) {
        if (gsGameStatus.statusFlag & GS_STATUS_ALL_SPECIAL) {
            w->result = 2;
            w->state = kTransform;
        } else {
            w->result = 1;
            w->state = kPose;
        }
    } else {
        w->result = 0;
        w->state = kPose;
    }
}

// A trigger acts in its own state only: the player is put back to x and
// runs left again.
void moveBack(int32_t from, int32_t to, FX32 x) {
    GM_ENDING_WORK* w = work();
    GM_PLY_WORK* p = player();
    if (w == nullptr || w->state != from)
        return;
    // The state moves on even without a player, so the chain of triggers is not held up.
    w->state = to;
    if (p != nullptr) {
        p->obj.pos.x = x;
        p->obj.groundSpeed = kRunBack;
    }
}

void mainProc(GS_TASK_HEADER*) {
    GM_ENDING_WORK* w = work();
    GM_PLY_WORK* p = player();
    const int32_t time = gmMainWork.playTime;
    switch (w->state) {
        case kFadeIn:
            // Starting from 16, the count reaches 0 in the 16th run, and that same run goes on to
            // start the music and the movement.
            if (w->wait > 0)
                w->wait -= 1;
            if (w->wait > 0)
                break;
            gmMainWork.flags |= GM_MAIN_TIMER_ON;
            urFadeStartPreset(2, 1, 60.0f);
            // This drops GM_ENDING_CTRL_CLEAR, so the 0x3000 buttons get through until kBackOnce
            // sets it again.
            w->ctrl = GM_ENDING_CTRL_LEFT;
            gmSoundPlayStageMusic();
            w->state = kRunLeft;
            break;
        case kBackOnce: w->ctrl |= GM_ENDING_CTRL_CLEAR; break;
        case kBrake:
            if (p != nullptr)
                brake(w, p);
            break;
        case kPose:
            if (time > kPoseAfter && p != nullptr && p->stateId != GM_PLY_ST_ENDING_POSE) {
                gmPlySetEndingPose(&p->obj);
                w->state = kFly;
            }
            break;
        case kTransform:
            if (time > kPoseAfter && p != nullptr && p->stateId != GM_PLY_ST_TRANSFORM) {
                gmPlyStartTransform(&p->obj);
                w->state = kFly;
            }
            break;
        case kFly:
            if (time > kFlyAfter && p != nullptr && p->stateId != GM_PLY_ST_ENDING_FLY) {
                // Results 0 and 2 both pass 0 here.
                gmPlySetEndingFly(&p->obj, w->result == 1 ? 1 : 0);
                w->state = kFadeOut;
            }
            break;
        case kFadeOut:
            if (time > kFadeAfter) {
                urFadeStartPreset(1, 0, 32.0f);
                w->state = kLeave;
            }
            break;
        case kLeave:
            if (urFadeIsDone()) {
                gmMainTeardown();
                gsSeqSelectExit(0);
                gsSeqRequestNext();
            }
            break;
        default: break;
    }
}

}  // namespace

void gmEndingCtrlCreate() {
    gmMainWork.flags |= GM_MAIN_ENDING_CTRL;
    if (GM_FIX_WORK* hud = gmFixGetWork())
        hud->flags |= GM_FIX_HIDDEN;
    task = gmActTaskCreate("ENDING_CTRL", mainProc, release, 0, kPriority, sizeof(GM_ENDING_WORK));
    if (task != nullptr) {
        GM_ENDING_WORK* w = work();
        w->state = kFadeIn;
        w->ctrl = GM_ENDING_CTRL_CLEAR;
        w->wait = kStartWait;
    }
    gmCamSetOffsets(0.0f, 50.0f, 0.0f);
    gmMainWork.mapColl.bottom -= kBottomRaise;
}

void gmEndingCtrlKill() {
    GS_TASK_HEADER* header = task;
    // Cleared before the kill, so work() already answers null while the task ends.
    task = nullptr;
    gsTaskKill(header);
    gmMainWork.flags &= ~GM_MAIN_ENDING_CTRL;
}

GM_ENDING_WORK* gmEndingCtrlWork() { return work(); }

void gmEndingCtrlTrigger1() { moveBack(kRunLeft, kBackOnce, kTrigger1X); }

void gmEndingCtrlTrigger2() { moveBack(kBackOnce, kBrake, kTrigger2X); }

void gmEndingCtrlPlayerInput(GM_OBJ_WORK* obj) {
    const GM_ENDING_WORK* w = work();
    if (w == nullptr || obj == nullptr)
        return;
    GM_PLY_WORK* player = reinterpret_cast<GM_PLY_WORK*>(obj);
    if (w->ctrl & GM_ENDING_CTRL_CLEAR) {
        player->keyHeld = player->keyPressed = player->keyReleased = 0;
    } else {
        player->keyHeld &= kKeptButtons;
        player->keyPressed &= kKeptButtons;
        player->keyReleased &= kKeptButtons;
    }
    player->analogX[0] = player->analogX[1] = 0;
    // Left wins when both bits are set. The direction goes into keyHeld without a matching press
    // in keyPressed, and both stick entries get full deflection.
    if (w->ctrl & GM_ENDING_CTRL_LEFT) {
        player->keyHeld |= GM_PLY_KEY_LEFT;
        player->analogX[0] = player->analogX[1] = -kStickFull;
    } else if (w->ctrl & GM_ENDING_CTRL_RIGHT) {
        player->keyHeld |= GM_PLY_KEY_RIGHT;
        player->analogX[0] = player->analogX[1] = kStickFull;
    }
}

int gmEndingCtrlIsClosing() {
    const GM_ENDING_WORK* w = work();
    return w != nullptr && w->result != 0 && w->state >= kFadeOut ? 1 : 0;
}

void gmEndingRecordRings() {
    const GM_ENDING_WORK* w = work();
    gsGameStatus.lastRings = player() != nullptr && w != nullptr ? w->rings : 0;
    gsAchieveCheckGroup(GS_ACHIEVE_GROUP_RINGS);
}
