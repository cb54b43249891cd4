// The goal panel: waiting for the player to pass, spinning, settled (the act
// counts as cleared 240 frames after the pass), then only placing the camera.
// The giant ring: shown while the player holds 50 rings, then the closing turn
// that leads to the special stage.
#include "game/gimmick/gm_gmk_goal_pnl.h"

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_achieve_group.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_play_hooks.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_particle.h"

// Runs the end of an act and the way into the special stage as two small state machines, stepped
// through each object's stateProc. The panel waits for the player, spins, settles and ends in a
// state that just moves the camera, with work0 as its spin step and work1 as its countdown. The
// ring follows the player's ring count until its touch callback hands it over to two closing
// turns. Creating a panel also spawns event 334, the type gmGmkSsRingSpawn uses for a ring. The
// sparkle pointer is global, so it tracks one panel's sequence at a time.
GM_GMK_FAMILY gmGmkGoalPnlFamily = {"gmGmkGoalPnl", {}, false};
GM_GMK_FAMILY gmGmkSsRingFamily = {"gmGmkSsRing", {}, false};
GM_OBJ_WORK* gmGmkGoalPnlSparkle = nullptr;

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kPanelModelSlot = 919;
constexpr int32_t kPanelTextureSlot = 920;
constexpr int32_t kRingModelSlot = 962;
constexpr int32_t kRingTextureSlot = 963;
constexpr int32_t kSpinFrames = 120;
constexpr int32_t kSettleFrames = 120;
constexpr int32_t kSpinSpeed = 4096;
constexpr int32_t kSparkleEffect = 35;
constexpr int32_t kRingsForRing = 50;
constexpr int32_t kSpecialStageWithRecord = 27;
constexpr int32_t kRingScreenEffect = 5;

// Relies on the object work lying at the very start of GM_PLY_WORK. A null player stays null
// through the cast, so a null check has to come before any use.
GM_PLY_WORK* playerWork() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }

void panelCameraOnly(GM_OBJ_WORK* obj) { gmGmkGoalPnlCamera(obj); }

void panelSettled(GM_OBJ_WORK* obj) {
    // The stop here finds the pointer already cleared by the end of the spin unless a new sparkle
    // was stored since, so repeating it costs nothing.
    if (--obj->work1 == 0) {
        gmMainWork.flags |= GM_MAIN_ACT_CLEARED;
        gmGmkGoalPnlStopFx();
        obj->stateProc = panelCameraOnly;
    }
    gmGmkGoalPnlCamera(obj);
}

// Adds work0 to the angle each frame: 4096 of 65536 is a sixteenth of a turn. From 0x8000, 120
// steps make seven and a half turns and come out at 0, so the reset on the last frame fits the
// motion without a jump. work0 is cleared there because the addition below still runs on that
// frame.
void panelSpinning(GM_OBJ_WORK* obj) {
    if (--obj->work1 == 0) {
        obj->angle.y = 0;
        obj->work0 = 0;
        obj->work1 = kSettleFrames;
        gmGmkGoalPnlStopFx();
        if (gmMainWork.player != nullptr)
            gmPlyGoalLock(gmMainWork.player);
        obj->stateProc = panelSettled;
    }
    obj->angle.y = static_cast<uint16_t>(obj->angle.y + static_cast<int16_t>(obj->work0));
    gmGmkGoalPnlCamera(obj);
}

void panelWaiting(GM_OBJ_WORK* obj) {
    GM_PLY_WORK* p = playerWork();
    // The player must be strictly right of the panel; equal positions still count as waiting.
    if (p == nullptr || obj->pos.x >= p->obj.pos.x)
        return;
    // Both branches write the bit, so a value left from earlier cannot survive a pass made in the
    // other form.
    if (p->plyFlags & GM_PLY_FLAG_SUPER)
        gmMainWork.flags |= GM_MAIN_SUPER_AT_GOAL;
    else
        gmMainWork.flags &= ~GM_MAIN_SUPER_AT_GOAL;
    gmPlayAchieveCheckGroup(GS_ACHIEVE_GROUP_GOAL);
    gmPlyEndPowerUps(&p->obj);
    gmMainWork.flags &= ~GM_MAIN_TIMER_ON;
    gmMainWork.flags |= GM_MAIN_GOAL_PASSED;
    // The first turn happens on the next state run, since this call ends without touching the
    // angle.
    obj->work0 = kSpinSpeed;
    obj->work1 = kSpinFrames;
    obj->stateProc = panelSpinning;
    const bool wide = gmGmkScrollWide();
    gmEvtSpawnByType(332, obj->pos.x, obj->pos.y, 5, wide ? 160 : 184, 152, wide ? 255 : 207, 112,
                     0);
    if (OBJ_CAMERA_WORK* camera = objCameraGet(0))
        camera->flags |= OBJ_CAMERA_HOLD;
    gmGmkGoalPnlCamera(obj);
    if (GM_OBJ_WORK* sparkle = gmEffCreate(kSparkleEffect, obj)) {
        gmEffSetOffsetFloat(sparkle, 0.0f, 30.0f, 15.0f);
        gmGmkGoalPnlSparkle = sparkle;
    }
    gmPadVibPulse();
    gsSoundPlaySe(nullptr, "GoalPanel");
}

// The sparkle is forgotten once it is gone.
void panelMove(GM_OBJ_WORK* obj) {
    // The pointer is global and the effect can end by itself, so it is checked after each move,
    // before later code can follow it to a dead object.
    gmEneMoveDefault(obj);
    if (gmGmkGoalPnlSparkle != nullptr && (gmGmkGoalPnlSparkle->objFlags & GM_OBJ_DEAD))
        gmGmkGoalPnlSparkle = nullptr;
}

// Covers a panel removed in the middle of its sequence: the sparkle is stopped before the common
// release runs.
void panelRelease(GS_TASK_HEADER* header) {
    gmGmkGoalPnlStopFx();
    gmEneRelease(header);
}

// ---- the giant ring ----

void ringClosing2(GM_OBJ_WORK* obj) {
    // Starts on a multiple of 0x8000 and subtracts before testing, so it takes eight frames to
    // reach the next one: 0 wraps to 0xF000 and goes down to 0x8000. Ring and player are then
    // hidden together.
    obj->angle.y = static_cast<uint16_t>(obj->angle.y - 4096);
    if (obj->angle.y % 0x8000 != 0)
        return;
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->stateProc = nullptr;
    if (GM_OBJ_WORK* player = gmMainWork.player) {
        player->dispFlags |= GM_DISP_HIDDEN;
        player->moveFlags |= GM_MOVE_NO_POST;
    }
}

// Turns by 0x2000 a frame until the ring stands at 0 or 0x8000. This needs a start angle that is a
// multiple of 0x2000, which ringContact provides; otherwise the remainder would never be 0.
void ringClosing1(GM_OBJ_WORK* obj) {
    obj->angle.y = static_cast<uint16_t>(obj->angle.y - 8192);
    if (obj->angle.y % 0x8000 != 0)
        return;
    if (GM_OBJ_WORK* flash = gmEffCreate(81, obj))
        gmEffSetOffsetFloat(flash, 0.0f, 0.0f, 50.0f);
    gmEffCreate(82, obj);
    obj->stateProc = ringClosing2;
}

// Refuses in other play modes, while the player is more than one screen width left of the ring,
// and once the special entry or the stage record exists. A true result also guarantees a player,
// which ringWatching relies on when it reads the ring count.
bool ringMayShow(const GM_OBJ_WORK* obj) {
    const GM_OBJ_WORK* player = gmMainWork.player;
    if (player == nullptr || gsGameStatus.playMode != 0)
        return false;
    const FX32 screenW = static_cast<FX32>(gsGameStatus.screenW) * kPx;
    if (player->pos.x < obj->pos.x - screenW)
        return false;
    return !gsSaveIsSpecialEntryUsed(gsGameStatus.stageId) &&
           !gsSaveHasStageRecord(kSpecialStageWithRecord);
}

void ringWatching(GM_OBJ_WORK* obj) {
    if (!ringMayShow(obj))
        return;
    // Visibility and hit rectangles change together, so a hidden ring cannot be entered. Dropping
    // below 50 rings hides it again.
    if (playerWork()->rings >= kRingsForRing) {
        obj->dispFlags &= ~GM_DISP_HIDDEN;
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    } else {
        obj->dispFlags |= GM_DISP_HIDDEN;
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    }
    obj->angle.y = static_cast<uint16_t>(obj->angle.y - 768);
}

// Shown the same frame the 50th ring is taken: the rectangles are
// registered after the state routine.
void ringContact(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = reinterpret_cast<GM_PLY_WORK*>(player);
    // The cart is left first, so the player enters the ring on foot.
    if (p->plyFlags & GM_PLY_FLAG_IN_CART)
        gmPlyLeaveCart(player);
    GM_OBJ_WORK* ring = self->owner;
    gmPlyEnterGiantRing(player, ring->pos.x, ring->pos.y, ring->pos.z);
    p->plyFlags3 |= 0x2 | 0x4;
    // Together with the change of stateProc this makes the contact a single event: ringWatching
    // would clear the flag again on its next run.
    ring->objFlags |= GM_OBJ_NO_HIT_RECTS;
    // Rounds down to a multiple of 0x2000 for the closing turn. An angle of 0x7400 becomes 0x6000,
    // and three steps bring it to 0.
    ring->angle.y = static_cast<uint16_t>(ring->angle.y & ~0x1FFF);
    ring->stateProc = ringClosing1;
    gmPadVibPulse();
    gsSoundPlaySe(nullptr, "Special1");
    KY_EFFOBJ_PARAM param{};
    gmPlyRequestScreenEffect(kRingScreenEffect, &param);
}

}  // namespace

GM_OBJ_WORK* gmGmkGoalPnlCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* w =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY, &gmGmkGoalPnlFamily, 0);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->com.obj;
    w->com.eneFlag |= GM_ENE_DESTROYED;
    gmGmkSetUsualFlags(obj, -32 * kPx);
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    w->com.collBlock.flags |= GM_BLOCK_SHARED_CELLS;
    // The half turn is the start the spin length is matched to; another start angle would make the
    // panel jump when it stops.
    obj->angle.y = 0x8000;
    obj->moveProc = panelMove;
    gsTaskSetRelease(panelRelease, obj->taskHeader);
    obj->stateProc = panelWaiting;
    // The ring goes 96 pixels right of the panel and 96 above it, as y grows downward.
    gmEvtSpawnByType(334, x + 96 * kPx, y - 96 * kPx, 0, 0, 0, 0, 0, 0);
    return obj;
}

GM_OBJ_WORK* gmGmkSsRingCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* w =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY, &gmGmkSsRingFamily, 0);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->com.obj;
    w->com.eneFlag |= GM_ENE_DESTROYED;
    gmGmkSetUsualFlags(obj, -32 * kPx);
    obj->dispFlags |= GM_DISP_HIDDEN;
    // The ring starts hidden and untouchable, and stays so until ringWatching first finds its
    // conditions met.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    w->com.collBlock.flags |= GM_BLOCK_SHARED_CELLS;
    GM_HIT_RECT& box = w->com.rectTouch;
    objHitRectSet3D(&box, -4, -4, -16, 4, 4, 16);
    box.onDefend = ringContact;
    box.flags |= GM_RECT_ACTIVE;
    obj->stateProc = ringWatching;
    return obj;
}

GM_OBJ_WORK* gmGmkSsRingSpawn(FX32 x, FX32 y) {
    return gmEvtSpawnByType(334, x, y, 0, 0, 0, 0, 0, 0);
}

// Turns the camera's float position, whose y points up, into FX32 with y down. With the panel at x
// 1000 and the camera at 920, the new x is (1000 + 6440) / 8 = 930. A camera already at 1080 would
// get 1070 and is put straight at 1000 instead.
void gmGmkGoalPnlCamera(GM_OBJ_WORK* panel) {
    const OBJ_CAMERA_WORK* c = objCameraGet(0);
    if (c == nullptr || panel == nullptr)
        return;
    const FX32 cx = static_cast<FX32>(c->pos.x * 4096.0f);
    const FX32 cy = static_cast<FX32>(-c->pos.y * 4096.0f);
    FX32 x = (panel->pos.x + 7 * cx) / 8;
    if (x > panel->pos.x)
        x = panel->pos.x;
    const FX32 y = (panel->pos.y + 31 * cy) / 32;
    gmCamWarpTo(x, y, 0);
}

// The global is cleared before anything else, so a second call returns early. A live sparkle has
// its particle instance stopped; the object itself is not killed here.
void gmGmkGoalPnlStopFx() {
    GM_OBJ_WORK* sparkle = gmGmkGoalPnlSparkle;
    gmGmkGoalPnlSparkle = nullptr;
    if (sparkle == nullptr || (sparkle->objFlags & GM_OBJ_DEAD))
        return;
    if (sparkle->effect != nullptr && sparkle->effect->inst != nullptr)
        kyEffectStop(sparkle->effect->inst);
}

void gmGmkGoalPnlBuild() {
    gmGmkFamilyBuild(&gmGmkGoalPnlFamily, kPanelModelSlot, kPanelTextureSlot);
}
void gmGmkGoalPnlRelease() { gmGmkFamilyRelease(&gmGmkGoalPnlFamily); }
void gmGmkSsRingBuild() { gmGmkFamilyBuild(&gmGmkSsRingFamily, kRingModelSlot, kRingTextureSlot); }
void gmGmkSsRingRelease() { gmGmkFamilyRelease(&gmGmkSsRingFamily); }
