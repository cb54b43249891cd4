// The stopper: the catch, pull-in, hold (points or a slot game), let-go,
// wait and reset.
#include "game/gimmick/gm_gmk_stopper.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_slot.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// Catches the player on a solid block, waits for it to reach the centre, holds it and lets it
// drop, as a chain of state functions kept in stateProc. onCatch starts the chain from idle;
// pullIn, setUp and hold follow, letGo hands over to wait, and reset leads back to idle. The
// states share the held pointer, which pullIn, setUp and hold recheck through stillHeld, since the
// player can die or change state meanwhile. The two record types differ mainly in what ends the
// hold: a frame count or the slot game.
GM_GMK_FAMILY gmGmkStopperFamily = {"gmGmkStopper", {}, false};

namespace {

constexpr int32_t kModelSlot = 929;
constexpr int32_t kTextureSlot = 930;
constexpr int32_t kMatMotionSlot = 931;
constexpr uint16_t kScoringType = 141;
constexpr uint16_t kSlotType = 142;
constexpr int16_t kHoldFrames = 143;
constexpr int32_t kPayment = 1000;
constexpr uint32_t kKeepRecord = 0x80000000;
constexpr uint16_t kPlayerClass = 1;

GM_GMK_STOPPER_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_STOPPER_WORK*>(obj); }

bool slotKind(GM_OBJ_WORK* obj) { return work(obj)->gmk.com.userWork0 != 0; }

// Clearing the pointer makes a second call do nothing; reset and stopperRelease both call this
// without knowing whether a sound was allocated.
void dropSound(GM_GMK_STOPPER_WORK* w) {
    if (w->se != nullptr) {
        gsSoundStopSe(w->se, 0);
        gsSoundReleaseSe(w->se);
        w->se = nullptr;
    }
}

void setMatFrame0(GM_OBJ_WORK* obj) { work(obj)->gmk.model.matFrame = 0.0f; }

void idle(GM_OBJ_WORK*) {}

// Undoes what a catch changed: the contact boxes work again, the block gets its owner back and the
// sound is given up. It runs after a normal drop and also when a hold breaks off early, so it must
// not rely on how far the chain got.
void reset(GM_OBJ_WORK* obj) {
    GM_GMK_STOPPER_WORK* w = work(obj);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    obj->dispFlags |= GM_DISP_HOLD;
    setMatFrame0(obj);
    w->gmk.com.collBlock.owner = obj;
    w->holdTimer = 0;
    w->held = nullptr;
    obj->stateProc = idle;
    dropSound(w);
}

// The held player is still the player, held by this stopper in its state.
bool stillHeld(GM_OBJ_WORK* obj) {
    // The pointer is compared with the current player before it is read, because the object it
    // named may be gone. A false result means reset has already run, so a caller must return at
    // once and leave stateProc alone.
    GM_OBJ_WORK* p = work(obj)->held;
    const bool held = p != nullptr && p == gmMainWork.player && !(p->objFlags & GM_OBJ_DEAD) &&
                      reinterpret_cast<const GM_PLY_WORK*>(p)->holder == obj &&
                      reinterpret_cast<const GM_PLY_WORK*>(p)->stateId == GM_PLY_ST_STOPPER;
    if (!held)
        reset(obj);
    return held;
}

// The contact boxes stay off until the player has passed work1; otherwise a player just dropped at
// the centre with no speed could be caught again.
void wait(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* p = work(obj)->held;
    // A player gone meanwhile is below any height.
    if (p == nullptr || p != gmMainWork.player || (p->objFlags & GM_OBJ_DEAD) ||
        obj->work1 < (p->pos.y >> 12))
        reset(obj);
}

void letGo(GM_OBJ_WORK* obj) {
    GM_GMK_STOPPER_WORK* w = work(obj);
    obj->dispFlags |= GM_DISP_HOLD;
    setMatFrame0(obj);
    w->holdTimer = 0;
    obj->stateProc = wait;
    // held is kept after the release, because wait measures the fall by it. A player that has
    // already left the stopper state is not touched.
    auto* p = reinterpret_cast<GM_PLY_WORK*>(w->held);
    if (p != nullptr && p->stateId == GM_PLY_ST_STOPPER) {
        p->obj.moveFlags |= 0x90;
        gmPlyStopperRelease(&p->obj);
    }
}

void hold(GM_OBJ_WORK* obj) {
    if (!stillHeld(obj))
        return;
    GM_GMK_STOPPER_WORK* w = work(obj);
    // The camera is warped to its own position, turned from float to fixed point at 4096 to the
    // unit. The y axis flips with an offset of 4 units: a camera y of -100 becomes 104.
    if (OBJ_CAMERA_WORK* cam = objCameraGet(0))
        gmCamWarpTo(static_cast<FX32>(cam->pos.x * 4096.0f),
                    static_cast<FX32>(16384.0f - cam->pos.y * 4096.0f),
                    static_cast<FX32>(cam->pos.z * 4096.0f));
    if (slotKind(obj)) {
        if (gmGmkSlotIsFree()) {
            obj->dispFlags &= ~GM_DISP_LOOP;
            letGo(obj);
        }
        return;
    }
    // The count drops before it is tested, so from 143 the payments fall at 128, 112 and so on
    // down to 16: eight of them, 8000 points. Zero also divides by 16, but it ends the hold first.
    if (--w->holdTimer < 1) {
        obj->dispFlags &= ~GM_DISP_LOOP;
        letGo(obj);
        return;
    }
    if (w->holdTimer % 16 == 0) {
        gmPlyAddScore(w->held, kPayment, w->held->pos.x, w->held->pos.y);
        gsSoundPlaySe(w->se, "Quorrindel3");
    }
}

void setUp(GM_OBJ_WORK* obj) {
    if (!stillHeld(obj))
        return;
    GM_GMK_STOPPER_WORK* w = work(obj);
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    objSetModelMatMotion(obj->model, 0);
    setMatFrame0(obj);
    obj->dispFlags &= ~GM_DISP_HOLD;
    obj->dispFlags |= GM_DISP_LOOP;
    const bool slot = slotKind(obj);
    gmCamSetOffsets(15.0f, slot ? 56.0f : 32.0f, 0.0f);
    if (!slot)
        w->holdTimer = kHoldFrames;
    obj->stateProc = hold;
}

void pullIn(GM_OBJ_WORK* obj) {
    if (!stillHeld(obj))
        return;
    GM_GMK_STOPPER_WORK* w = work(obj);
    GM_OBJ_WORK* p = w->held;
    // Nothing here moves the player; the state waits until both coordinates match exactly, so
    // whatever moves the player must end on the stopper's very position.
    if (p->pos.x != obj->pos.x || p->pos.y != obj->pos.y)
        return;
    if (slotKind(obj)) {
        gmGmkSlotClaim(p, w->slotNo);
        gsSoundPlaySe(nullptr, "Quorrindel3");
    } else {
        // An older sound is dropped first so that its record is not lost. The new one stays
        // allocated because hold replays it for later payments, until reset or the task's release
        // drops it.
        dropSound(w);
        w->se = gsSoundAllocSe();
        if (w->se != nullptr)
            w->se->flags |= kKeepRecord;
        gsSoundPlaySe(w->se, "Quorrindel3");
    }
    obj->stateProc = setUp;
}

void onCatch(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr || player->category != kPlayerClass)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_GMK_STOPPER_WORK* w = work(obj);
    if (!gmGmkStopperCatches((player->pos.y - obj->pos.y) >> 12, player->vel.y)) {
        gmGmkRearm(self);
        return;
    }
    gmPlyCatchByStopper(player, obj);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    w->held = player;
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    // Without an owner until reset, the block is out of use while the player is drawn into it and
    // falls out again.
    b.owner = nullptr;
    const int32_t bodyTop = player->rects != nullptr ? player->rects[0].y0 : 0;
    // This is the player y at which the top of its body passes the block's bottom edge. With the
    // bottom 16 px below the centre and a body top of -12, it lies 28 px below the stopper.
    obj->work1 = b.height + b.top - bodyTop + (obj->pos.y >> 12);
    obj->stateProc = pullIn;
}

void stopperRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        dropSound(work(obj));
    gmEneRelease(header);
}

}  // namespace

// Y grows downward, so a player above must be falling and one below rising; zero speed passes on
// both sides. A dy of -20 with a downward speed gives 1, a dy of 20 with the same speed gives 0.
int gmGmkStopperCatches(int32_t dy, FX32 vy) { return dy < 0 ? vy >= 0 : vy <= 0; }

GM_OBJ_WORK* gmGmkStopperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr || (record->type != kScoringType && record->type != kSlotType)) {
        std::fprintf(stderr, "gmGmkStopperCreate: not a stopper record\n");
        gmGmkDecline(record);
        return nullptr;
    }
    const bool slot = record->type == kSlotType;
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_STOPPER_WORK), GM_GMK_PRIORITY,
                                 &gmGmkStopperFamily, slot ? 1 : 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_STOPPER_WORK* w = work(obj);
    w->slotNo = slot ? static_cast<int8_t>(record->param[0]) : -1;
    // The kind, apart from the number (a slot stopper may hold a negative one).
    g->com.userWork0 = slot ? 1 : 0;
    gmGmkLoadMatMotion(obj, kMatMotionSlot);
    objSetModelMatMotion(obj->model, slot ? 1 : 0);
    g->model.matSpeed = 1.0f;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_HOLD | GM_DISP_LOOP;
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    b.owner = obj;
    b.left = -16;
    b.top = -16;
    b.width = 32;
    b.height = 32;
    b.baseAngle = 0;
    GM_HIT_RECT& box = g->com.rectTouch;
    // The box reaches one pixel above the block's top at -16, so a player standing on the block
    // still touches it, and is one pixel narrower on either side.
    gmGmkSetContactBox(&box, -15, -17, 15, 16, onCatch, false);
    box.flags &= ~0x10300u;
    box.flags |= GM_RECT_ACTIVE;
    obj->pos.z = 6 * GM_GMK_PIXEL;
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    w->se = nullptr;
    w->held = nullptr;
    gsTaskSetRelease(stopperRelease, obj->taskHeader);
    obj->stateProc = idle;
    return obj;
}

void gmGmkStopperBuild() { gmGmkFamilyBuild(&gmGmkStopperFamily, kModelSlot, kTextureSlot); }
void gmGmkStopperRelease() { gmGmkFamilyRelease(&gmGmkStopperFamily); }
