// The zone-4 boss's body: its creation, motion changes over the body and the
// mounted part, the main routine with its effect requests, the turn, glide,
// sway and wall-to-wall slide, the hit handling and player bounce, the roll
// step with its rise and fall, and the eight states from the drop into the
// arena to the escape at the end of the run.
#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_boss4.h"
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

// Positions and speeds are fixed point with 12 fraction bits: 4096 is one pixel, or one pixel a
// frame for a speed.
constexpr FX32 kPx = 4096;
// Angles are 16 bits wide with 0x8000 as half a turn, so this is about 60 degrees and kYawLeft,
// 0xD555, about 60 degrees the other side of zero.
constexpr uint16_t kYawRight = 0x2AAA;
constexpr uint16_t kYawLeft = 0xD555;
constexpr uint16_t kPlayerClass = 1;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;

// Captured body nodes, in request order.
enum : int32_t { kItemNode2 = 0, kItemNode7, kItemNode6, kItemNode5, kItemNode10 };
// The enum above indexes this list and captureIdx alike, so the two orders must change together:
// kItemNode7 is 1, and entry 1 here is node 7.
constexpr int32_t kBodyNodes[GM_BOSS4_BODY_NODES] = {2, 7, 6, 5, 10};

// Jet bits together with their requests, cleared as one group. Clearing a hold bit alone would
// leave a pending request to start the jets again on the next pass of effectRequests.
constexpr uint32_t kArenaEffects =
    GM_BOSS4_JETS | GM_BOSS4_JET_PAIR | GM_BOSS4_REQ_JET_PAIR | GM_BOSS4_REQ_JETS;

GM_BOSS4_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS4_BODY_WORK*>(obj); }

bool final() { return gmBoss4IsFinal() != 0; }
int32_t left() { return gmMainWork.mapColl.left; }
int32_t right() { return gmMainWork.mapColl.right; }
FX32 leftPlus(int32_t px) { return (left() + px) * kPx; }
// Life at or below which hits in the arena cost nothing.
int32_t arenaFloor() { return final() ? 4 : 3; }
// Reads the count kept in the spawner. With no live spawner it gives 0, which the arena code
// treats as at or below its floor and the throw code as the last life.
int32_t life() {
    const GM_BOSS4_SPAWNER_WORK* s = gmBoss4LiveSpawner();
    return s != nullptr ? s->bossLife : 0;
}

void speedsZero(GM_OBJ_WORK* obj) {
    obj->vel = GM_OBJ_VEC{};
    obj->accel = GM_OBJ_VEC{};
}
void cue(const char* name) { gsSoundPlaySe(nullptr, name); }
void vibrate(uint16_t strength, float frames) {
    gmPadVibStart(1, strength, strength, strength, frames, 0.0f, 0.0f, 0.0f);
}
// The timer is stored in fixed point, so 180 frames becomes 180 * 4096. Passing 0 ends a lock that
// is still running.
void playerInputLock(int32_t frames) {
    if (GM_OBJ_WORK* po = gmMainWork.player)
        reinterpret_cast<GM_PLY_WORK*>(po)->inputLockTimer = frames * kPx;
}
// The texture read shifted by u of its width (the model's own draw state).
void textureOverride(GM_OBJ_WORK* obj, float u) {
    if (obj == nullptr || obj->model == nullptr)
        return;
    obj->model->drawState.texOffset[0] = {2, u, 0.0f};
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
}
// The part is a separate object that can go away before the body does, so callers fetch it through
// this test each time and handle null.
GM_OBJ_WORK* partOf(GM_BOSS4_BODY_WORK* b) {
    return gmBoss4IsLive(b->animObj[1]) ? b->animObj[1] : nullptr;
}

void boxAtkMain(GM_BOSS4_BODY_WORK* b) {
    objHitRectSet3DActive(&b->com.rectAtk, -32, -8, -16, 32, 40, 16);
    b->com.rectAtk.flags &= ~GM_RECT_DISABLED;
}
void boxAtkOff(GM_OBJ_WORK* obj) {
    auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(obj);
    com->rectAtk.flags |= GM_RECT_DISABLED;
}
void boxAtkOn(GM_OBJ_WORK* obj) {
    auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(obj);
    com->rectAtk.flags &= ~GM_RECT_DISABLED;
}
// Turns the box off at once and lets bodyMain count the frames down. A count of 0 therefore means
// the box comes back on at the next bodyMain. gmBoss4BodyDefend also reads the count and costs the
// boss no life while it is above 0. A new call replaces whatever was left of an older count,
// longer or shorter.
void atkOffFor(GM_BOSS4_BODY_WORK* b, int32_t frames) {
    b->atkOffObj = &b->com.obj;
    b->atkOffCount = frames;
    boxAtkOff(&b->com.obj);
}

// ---- effects at the body's nodes ----

bool captured(GM_BOSS4_BODY_WORK* b, int32_t item) {
    // Besides the index range, this tests the matrix's last element: it is 1 in an ordinary
    // transform and 0 in a blank matrix, so an effect is not placed from a node that has no matrix
    // yet.
    const int32_t i = b->captureIdx[item];
    return i >= 0 && i < b->snm.capture.count && b->snm.capture.items[i].mtx[15] != 0.0f;
}

// A boss-common effect kept on node 2 with an offset while its bit holds.
void nodeEffectMain(GM_OBJ_WORK* fx) {
    GM_OBJ_WORK* parent = fx->parent;
    if (gmBoss4IsLive(parent)) {
        GM_BOSS4_BODY_WORK* b = bodyOf(parent);
        if (captured(b, kItemNode2)) {
            gmBossSetEffectToNode(fx, &b->snm.capture, b->captureIdx[kItemNode2], nullptr);
            // The offset given at creation is added on top of the node placement, in whole units
            // rather than fixed point.
            if (fx->effect != nullptr) {
                fx->effect->offset.x += static_cast<float>(fx->work0);
                fx->effect->offset.y += static_cast<float>(fx->work1);
                fx->effect->offset.z += static_cast<float>(fx->work2);
            }
        }
        // A zero userFlags means the effect is tied to no bit and plays to its end. Otherwise it
        // is stopped in the first update that finds the bit cleared on the body.
        if (fx->userFlags != 0 && !(b->bodyFlag & fx->userFlags))
            objEffectStop(fx);
    }
    // Done outside the parent test, so an effect that outlives the body still moves along with the
    // run.
    fx->pos.x += gmBoss4RunShift();
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}
GM_OBJ_WORK* nodeEffect(GM_BOSS4_BODY_WORK* b, int32_t kind, int32_t x, int32_t y, int32_t z,
                        uint32_t holdBit) {
    GM_OBJ_WORK* fx = gmEffCreateBossEffect(kind, &b->com.obj);
    if (fx == nullptr)
        return nullptr;
    // nodeEffectMain places the effect from the captured matrix, so the object system's own
    // following of the parent is switched off.
    fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    fx->work0 = x;
    fx->work1 = y;
    fx->work2 = z;
    fx->userFlags = holdBit;
    fx->stateProc = nodeEffectMain;
    // Run once here so that the effect is already placed when it is created. This also tests the
    // hold bit at once, so the caller must set that bit before calling.
    nodeEffectMain(fx);
    return fx;
}
GM_OBJ_WORK* slotEffect(GM_BOSS4_BODY_WORK* b, int32_t slot, int32_t mode, int32_t item,
                        const GM_OBJ_VEC* offset, uint32_t bit) {
    // The address of bodyFlag is handed over only with a bit to watch; with bit 0 the effect gets
    // a null pointer and no tie to the body's flags.
    return gmBoss4EffectCreate(&b->com.obj, slot, offset, mode, &b->snm, b->captureIdx[item],
                               nullptr, bit != 0 ? &b->bodyFlag : nullptr, bit);
}
void dust(GM_BOSS4_BODY_WORK* b) {
    const GM_OBJ_VEC up{0, -30 * kPx, 0};
    slotEffect(b, GM_BOSS4_SLOT_DUST, 0, kItemNode2, &up, GM_BOSS4_DUST);
}

// An effect that rides the run and dies at its end.
void ridingMain(GM_OBJ_WORK* fx) {
    fx->pos.x += gmBoss4RunShift();
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}

// ---- facing ----

bool playerLeftOf(const GM_OBJ_WORK* obj) {
    // With no player the answer is false, so callers then face the boss right.
    const GM_OBJ_WORK* po = gmMainWork.player;
    return po != nullptr && po->pos.x < obj->pos.x;
}
// The change is signed and counted from the current yaw, so its sign picks the way round. The turn
// ends when the phase reaches 0x7FFF: a step of 819 gives 32760 after 40 calls, just short, and so
// takes 41.
void turnStart(GM_BOSS4_TURN* t, int32_t change, int32_t step) {
    t->startYaw = t->yaw;
    t->change = change;
    t->phase = 0;
    t->phaseStep = step;
}
void faceNow(GM_BOSS4_BODY_WORK* b, int facingLeft) {
    b->turn.facing = facingLeft;
    b->turn.yaw = facingLeft ? kYawLeft : kYawRight;
    b->turn.change = 0;
    b->turn.phase = 0x7FFF;
}
// Facing left when at or right of the arena's middle.
int facingBySide(const GM_OBJ_WORK* obj) { return obj->pos.x >= (left() + right()) / 2 * kPx; }

// ---- states ----

void stateNone(GM_BOSS4_BODY_WORK*) {}
// Each routine uses step as its own progress counter, so it has to start from 0 whenever the
// routine changes.
void routine(GM_BOSS4_BODY_WORK* b, GM_OBJ_PROC proc) {
    b->stateRoutine = proc;
    b->step = 0;
}

// The rise after a ball was destroyed, the fall back to restY and the floor;
// 1 on the floor.
int rollStep(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // The rise gains 123 a frame while below y 240 px, then loses 205 a frame but keeps at least 1
    // px. That minimum carries the boss past 190 px again in each frame after it is put back
    // there, so each of those frames takes one from riseCount. The rise ends below zero: a count
    // of 30 holds the boss at the top for 31 frames.
    if (b->bodyFlag & GM_BOSS4_RISING) {
        b->bodyFlag &= ~kArenaEffects;
        if (!(b->bodyFlag & GM_BOSS4_DUST))
            dust(b);
        obj->vel.x = 0;
        obj->accel.x = 0;
        if (obj->pos.y > 240 * kPx)
            b->riseSpeed += 123;
        else
            b->riseSpeed = b->riseSpeed - 205 < kPx ? kPx : b->riseSpeed - 205;
        obj->pos.y -= b->riseSpeed;
        if (obj->pos.y < 190 * kPx) {
            obj->pos.y = 190 * kPx;
            b->riseCount -= 1;
        }
        if (b->riseCount < 0) {
            b->bodyFlag &= ~GM_BOSS4_RISING;
            b->riseSpeed = 0;
        }
        // While rising, only a narrow box under the body attacks, 16 px wide against the usual 64.
        // The flag is cleared here because bodyMain, which runs before this, may have just turned
        // the box off. boxAtkMain restores the full size on landing.
        objHitRectSet3DActive(&b->com.rectAtk, -8, 20, -16, 8, 40, 16);
        b->com.rectAtk.flags &= ~GM_RECT_DISABLED;
        return 0;
    }
    if (obj->pos.y < b->restY) {
        // Repeated in each frame of the fall, because bodyMain turns the box on again before the
        // state routine whenever atkOffCount is 0.
        boxAtkOff(obj);
        b->bodyFlag = (b->bodyFlag & ~(kArenaEffects | GM_BOSS4_DUST)) | GM_BOSS4_FALLING;
        // The fall mirrors the rise: it speeds up as far as y 240 px and then slows to no less
        // than 1 px a frame, so it is sure to reach restY.
        if (obj->pos.y > 240 * kPx)
            b->riseSpeed = b->riseSpeed - 205 < kPx ? kPx : b->riseSpeed - 205;
        else
            b->riseSpeed += 123;
        obj->pos.y += b->riseSpeed;
        if (obj->pos.y < b->restY)
            return 0;
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS4_FALLING) | GM_BOSS4_REQ_JETS;
        obj->vel.x = 0;
        // The landing dropped the roll's speed, so its acceleration is set up again here, about
        // 0.02 px per frame each frame. Only a rightward roll in state 2 needs the positive value;
        // in state 3 slideMain clears the speeds right after this returns.
        obj->accel.x = (b->state == 2 && !b->turn.facing) ? 82 : -82;
        boxAtkMain(b);
    }
    // On the floor the height and yaw are pinned in every frame, which removes any overshoot of
    // the fall and any yaw left between the two sides.
    obj->pos.y = b->restY;
    b->turn.yaw = b->turn.facing ? kYawLeft : kYawRight;
    b->turn.phase = 0;
    return 1;
}

// State 1: the drop into the arena.
void introLand(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    // The turn was started for 28 frames, a step of 1170, and completes on its 29th call. The
    // countdown of 30 thus lets it finish before state 2 begins.
    gmBoss4TurnStep(&b->turn);
    if (--b->countdown > 0)
        return;
    obj->pos.y = b->restY;
    obj->vel.x = -kPx;
    b->bodyFlag = (b->bodyFlag & ~(GM_BOSS4_JET_PAIR | GM_BOSS4_REQ_JET_PAIR)) | GM_BOSS4_REQ_JETS;
    gmBoss4Ring.ringCooldown = 0;
    gmBoss4Ring.ringCoolMode = 1;
    gmBoss4SetState(b, 2);
    if (GM_OBJ_WORK* part = partOf(b))
        reinterpret_cast<GM_ENE_COM_WORK*>(part)->eneFlag &= ~GM_ENE_NO_HOMING_TARGET;
}
void introFall(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    b->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    // For the first 90 frames of the descent the boss snaps round to whichever side the player is
    // on; after that it keeps its last side.
    if (b->followCount > 0) {
        b->followCount -= 1;
        faceNow(b, playerLeftOf(obj));
    }
    if (b->countdown > 0)
        b->countdown -= 1;
    // Asks for the part's turn again every 120 frames. Falling 1 px a frame from y -120, that is
    // near y 0 and y 120; the next would come near 240, past the 235 px limit, and is dropped.
    if (b->countdown == 0 && obj->pos.y <= 235 * kPx) {
        b->bodyFlag |= GM_BOSS4_PART_TURN;
        b->countdown = 120;
    }
    if (obj->pos.y < b->restY)
        return;
    speedsZero(obj);
    obj->pos.y = b->restY;
    b->countdown = 30;
    gmBoss4TurnToPlayer(b, 28);
    routine(b, introLand);
}
void introWait(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    const bool moving = (gmMainWork.flags & GM_MAIN_SCROLL_AREA) != 0;
    // Waits for the scroll area to be seen running before waiting for it to stop. Without the
    // first stage, a frame in which the scroll has not begun yet would count as its end and drop
    // the boss early.
    if (b->step == 0) {
        if (moving)
            b->step = 1;
        return;
    }
    if (moving)
        return;
    b->bodyFlag |= GM_BOSS4_PART_TURN;
    obj->vel = GM_OBJ_VEC{0, kPx, 0};
    gmBoss4Ring.ringCooldown = 600;
    gmBoss4Ring.ringCoolMode = 0;
    gmBoss4Ring.bombGuard = 0;
    b->followCount = 90;
    b->countdown = 120;
    faceNow(b, playerLeftOf(obj));
    routine(b, introFall);
}
// Hit boxes stay off through the whole state; exit1 turns them on again, whichever routine leaves
// it.
void enter1(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    b->bodyFlag |= GM_BOSS4_INTRO_B | GM_BOSS4_INTRO_A;
    gmBoss4SetMotion(b, 0, 1);
    speedsZero(obj);
    b->turn.yaw = b->turn.facing ? kYawLeft : kYawRight;
    b->countdown = 120;
    if (!(b->bodyFlag & GM_BOSS4_INTRO_PAIR))
        b->bodyFlag |= GM_BOSS4_REQ_INTRO_PAIR;
    routine(b, introWait);
}
void exitArena(GM_BOSS4_BODY_WORK* b) { b->bodyFlag &= ~kArenaEffects; }
void exit1(GM_BOSS4_BODY_WORK* b) {
    exitArena(b);
    b->bodyFlag &= ~(GM_BOSS4_INTRO_A | GM_BOSS4_INTRO_B);
    b->com.obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS;
}

// State 2: roll to a wall.
void rollMain(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    // In the air nothing below applies, so the boss cannot reach a wall or change state before it
    // is back on the floor.
    if (!rollStep(b))
        return;
    // The acceleration of 82 needs 50 frames to pass 1 px a frame (50 * 82 = 4100); from then on
    // the speed is held at exactly 1 px.
    if (std::abs(obj->vel.x) > kPx) {
        obj->vel.x = obj->vel.x < 0 ? -kPx : kPx;
        obj->accel.x = 0;
    }
    const bool rightward = !b->turn.facing;
    // The walls stand 74 and 310 px from the map's left edge. Position is snapped to the wall
    // because state 3 sways around that exact spot, and only the wall on the side being faced is
    // tested.
    if (rightward && obj->pos.x >= leftPlus(310)) {
        obj->pos.x = leftPlus(310);
        gmBoss4SetState(b, 3);
    } else if (!rightward && obj->pos.x <= leftPlus(74)) {
        obj->pos.x = leftPlus(74);
        gmBoss4SetState(b, 3);
    }
}
void enter2(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    gmBoss4SetMotion(b, 2, 0);
    obj->vel.x = 0;
    b->bodyFlag |= GM_BOSS4_REQ_JETS;
    obj->accel.x = b->turn.facing ? -82 : 82;
    routine(b, rollMain);
}

// State 3: at the wall, then the slide to the other wall.
void slideMain(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    if (!rollStep(b))
        return;
    // The slide places x itself.
    speedsZero(obj);
    // Tested only on the floor, after rollStep, so the phase change cannot cut off a rise or fall
    // that is under way.
    if (life() <= arenaFloor()) {
        gmBoss4SetState(b, 4);
        return;
    }
    // While the invulnerable time after a hit runs, the slide moves five steps a frame: 60 such
    // frames cover 300 of the 720 steps instead of 60. The loop's own limit keeps slideStep from
    // passing 720.
    const int32_t steps = b->invTimer > 0 ? 5 : 1;
    for (int32_t i = 0; i < steps && b->slideStep < 720; ++i)
        b->slideStep += 1;
    obj->pos.x = gmBoss4SlideX(b->slideFrom, b->slideTo, b->slideStep);
    // State 3 enters itself again at the far wall. Its entry code picks the new facing and starts
    // the next sway and turn.
    if (b->slideStep >= 720)
        gmBoss4SetState(b, 3);
}
int swayStep(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    GM_BOSS4_SWAY& s = b->sway;
    // The step after the last one puts x back exactly on the base, since 30 phase steps of 1092
    // stop at 32760, slightly short of half a turn.
    if (s.framesLeft <= 0) {
        obj->pos.x = s.baseX;
        return 1;
    }
    s.framesLeft -= 1;
    s.phase += s.phaseStep;
    // Half a sine wave: out by up to 16 px and back. The side is the facing, so at the right wall,
    // facing left, the boss leans right, toward the wall it has reached.
    const FX32 offset = static_cast<FX32>(zuSin(static_cast<ANGLE16>(s.phase)) * 16.0f * 4096.0f);
    obj->pos.x = s.side ? s.baseX + offset : s.baseX - offset;
    return 0;
}
void wallMain(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    // Both steps run before either result is tested, so the turn keeps going while the sway is
    // unfinished. Each may be called again after it is done and just reports done once more.
    const int swayDone = swayStep(b);
    const int turnDone = gmBoss4TurnStep(&b->turn);
    if (!swayDone || !turnDone)
        return;
    b->turn.facing = facingBySide(obj);
    const int32_t rightWall = left() + 310;
    const int32_t leftWall = left() + 74;
    // The slide's ends are whole pixels, not fixed point; gmBoss4SlideX does the scaling.
    b->slideFrom = b->turn.facing ? rightWall : leftWall;
    b->slideTo = b->turn.facing ? leftWall : rightWall;
    b->slideStep = 0;
    b->bodyFlag |= GM_BOSS4_REQ_JETS;
    routine(b, slideMain);
}
void enter3(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    b->turn.facing = facingBySide(obj);
    gmBoss4SetMotion(b, 3, b->turn.facing ? 1 : 0);
    // Forward (yaw growing) toward the left yaw, backward toward the right.
    const int32_t change = b->turn.facing ? ((kYawLeft - b->turn.yaw) & 0xFFFF)
                                          : -((b->turn.yaw - kYawRight) & 0xFFFF);
    // The mask forces one direction, so the turn goes the long way round through yaw 0x8000. From
    // 0x2AAA to 0xD555 the change is +43691, where the signed 16-bit form used in
    // gmBoss4TurnToPlayer would give -21845. If the yaw is already right, the change is 0.
    turnStart(&b->turn, change, 1170);
    speedsZero(obj);
    b->sway = GM_BOSS4_SWAY{b->turn.facing, b->turn.facing ? leftPlus(310) : leftPlus(74), 0,
                            static_cast<int32_t>(32767.0f / 30.0f + 0.5f), 30};
    routine(b, wallMain);
}

// State 4: the phase change.
FX32 lookAhead() {
    const OBJ_CAMERA_WORK* c = objCameraGet(0);
    return c != nullptr ? static_cast<FX32>(c->follow.x * 4096.0f) : 0;
}
void phaseGlideOut(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    if (gmBoss4GlideStep(b))
        gmBoss4SetState(b, 5);
}
void phaseRows(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    // Rows 8, 9 and 10 play one after another. The first starts without waiting, because the end
    // flag would belong to the motion before it; each later pass, including the one that leaves,
    // waits for the motion to end.
    if (b->step > 0 && !(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    if (b->step < 3) {
        gmBoss4SetMotion(b, 8 + b->step, 0);
        b->step += 1;
        return;
    }
    b->bodyFlag = (b->bodyFlag & ~(GM_BOSS4_JETS | GM_BOSS4_DUST | GM_BOSS4_REQ_JETS)) |
                  GM_BOSS4_REQ_JET_PAIR;
    // The target is half the map's width plus 200 px beyond the camera's follow point.
    const FX32 to = lookAhead() + (right() - left()) / 2 * kPx + 200 * kPx;
    gmBoss4GlideStart(b, to, obj->pos.y, obj->pos.z, 150, 1);
    routine(b, phaseGlideOut);
}
void phaseDrop(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    // The drop takes 60 frames but the countdown is 180. The glide step may be called past its end
    // and then holds the boss at the target.
    gmBoss4GlideStep(b);
    if (--b->countdown > 0)
        return;
    routine(b, phaseRows);
}
void phaseGlideIn(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    const int done = gmBoss4GlideStep(b);
    if (b->glide.step == 30)
        dust(b);
    if (!done)
        return;
    // Only a boss that still has rings makes the extra 50 px drop before its motion rows; with
    // none left it goes straight to them.
    if (gmBoss4Ring.ringCount > 0) {
        gmBoss4Ring.ringDropAll = 1;
        b->bodyFlag |= GM_BOSS4_PART_TRANSLUCENT;
        b->countdown = 180;
        gmBoss4GlideStart(b, obj->pos.x, obj->pos.y + 50 * kPx, obj->pos.z, 60, 0);
        routine(b, phaseDrop);
        return;
    }
    routine(b, phaseRows);
}
void enter4(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // The attack box is held off for far longer than the state needs, because enter5 cuts the
    // count short with 0. The defence box turned off below is also enabled again there. The input
    // lock of 180 frames matches the length of the glide in.
    atkOffFor(b, 1200);
    b->com.rectDef.flags |= GM_RECT_DISABLED;
    playerInputLock(180);
    gmMainWork.flags &= ~GM_MAIN_TIMER_ON;
    gmBoss4Ring.ringCooldown = 600;
    gmBoss4Ring.ringCoolMode = 0;
    gmBoss4Ring.bombGuard = 1;
    gmBoss4Ring.bombBlastAll = 1;
    speedsZero(obj);
    // The glide ends 424 px below a spawner that stands 464 px above the rest
    // height, over the map's top where no map record can lie; the act's
    // spawner stands inside the spawn window instead, so the height is taken
    // from the rest height.
    gmBoss4GlideStart(b, lookAhead(), b->restY - (464 - 424) * kPx, obj->pos.z, 180, 1);
    b->turn.facing = 1;
    turnStart(&b->turn, static_cast<int16_t>(kYawLeft - b->turn.yaw), 819);
    routine(b, phaseGlideIn);
}

// State 5: the run.
void throwMain(GM_OBJ_WORK* obj);
void throwSecond(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    if (--b->countdown > 0)
        return;
    // The first pass asks the part for the throw and the second, 34 frames later, drops the ball,
    // so the part has time for its motion.
    if (b->step == 0) {
        b->bodyFlag |= GM_BOSS4_PART_THROW_2;
        b->countdown = 34;
        b->step = 1;
        return;
    }
    gmBoss4ThrowDrop(b, 6);
    const int32_t l = life();
    // The wait shortens as life runs out: 300 frames, 180 at two lives, 120 at the last.
    b->countdown = l <= 1 ? 120 : (l == 2 ? 180 : 300);
    routine(b, throwMain);
}
void throwMain(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    if (--b->countdown > 0)
        return;
    // Same two passes as in throwSecond. A hit during either throw routine comes back here with
    // step 0 and 60 frames to wait, which drops a throw already requested but not yet released.
    if (b->step == 0) {
        b->bodyFlag |= GM_BOSS4_PART_THROW_1;
        b->countdown = 34;
        b->step = 1;
        return;
    }
    gmBoss4ThrowDrop(b, 9);
    const int32_t l = life();
    // At one life count, 3 in the final fight and 2 otherwise, a second ball follows after 90
    // frames. The 180 frame wait below therefore applies to the final fight alone.
    if (l == (final() ? 3 : 2)) {
        b->countdown = 90;
        routine(b, throwSecond);
        return;
    }
    b->countdown = l <= 1 ? 120 : (l == 2 ? 180 : 300);
    b->step = 0;
}
void runHold(GM_BOSS4_BODY_WORK* b) { b->com.obj.pos.y = (final() ? 1850 : 250) * kPx; }
void runApproach(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    runHold(b);
    // The lock is renewed in each frame the player is on the ground, so it lasts as long as the
    // approach does; the call with 0 below ends it.
    if (GM_OBJ_WORK* po = gmMainWork.player; po != nullptr && !(po->moveFlags & GM_MOVE_IN_AIR))
        playerInputLock(180);
    if (b->countdown > 0)
        b->countdown -= 1;
    // Both conditions must hold: the countdown has run out, and the boss is at least 10 px inside
    // the map's right edge.
    if (obj->pos.x > (right() - 10) * kPx || b->countdown > 0)
        return;
    gmBoss4RunStart(1);
    playerInputLock(0);
    b->countdown = 120;
    routine(b, throwMain);
}
void runWait(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    runHold(b);
    const GM_OBJ_WORK* po = gmMainWork.player;
    // With no player the boss keeps waiting. The trigger lies 1000 px short of the place where
    // enter5 put the boss, 1100 in the final fight.
    if (po == nullptr || po->pos.x < (final() ? 11000 : 2500) * kPx)
        return;
    gmBoss4RunStart(0);
    b->countdown = 240;
    if (final()) {
        gmBoss4SetMotion(b, 5, 0);
        // The final fight starts directly in state 5, so the jet pair that phaseRows requests on
        // the way out of the arena has to be requested here.
        b->bodyFlag |= GM_BOSS4_REQ_JET_PAIR;
    } else {
        gmSoundPlayBoss2Music();
    }
    routine(b, runApproach);
}
void enter5(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // Ends the long count left by state 4; the box is on again from the next bodyMain.
    atkOffFor(b, 0);
    playerInputLock(0);
    gmMainWork.flags |= GM_MAIN_TIMER_ON;
    gmBoss4Ring.ringCooldown = 0;
    gmBoss4Ring.ringCoolMode = 1;
    gmBoss4Ring.bombGuard = 0;
    if (!final()) {
        if (GM_OBJ_WORK* area = gmGmkScrollAreaSpawnFree(4))
            area->work0 = 16;
    }
    speedsZero(obj);
    obj->pos = GM_OBJ_VEC{(final() ? 12100 : 3500) * kPx, (final() ? 1850 : 250) * kPx, -32 * kPx};
    // bodyMain leaves this box alone in state 5, so it stays off for the whole run and the player
    // is not pushed aside by it.
    b->com.rectTouch.flags |= GM_RECT_DISABLED;
    objHitRectSet3DActive(&b->com.rectDef, -38, -24, -16, 38, 32, 16);
    b->com.rectDef.flags &= ~GM_RECT_DISABLED;
    textureOverride(partOf(b), 0.0f);
    faceNow(b, 1);
    gmBoss4SetMotion(b, 5, 0);
    gmBoss4Ring.ringDropAll = 1;
    routine(b, runWait);
}

// State 7: defeat.
void defeatSmoke(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    if (--b->countdown > 0)
        return;
    textureOverride(obj, 0.5f);
    b->bodyFlag |= GM_BOSS4_PART_TRANSLUCENT;
    // Hold bit 0 for all six, so these play to their end whatever happens to the body's flags.
    nodeEffect(b, 5, 0, 0, -32, 0);
    nodeEffect(b, 3, 0, 0, -32, 0);
    nodeEffect(b, 2, -8, 4, 28, 0);
    nodeEffect(b, 2, 16, 16, 0, 0);
    nodeEffect(b, 2, -40, 0, 0, 0);
    nodeEffect(b, 2, 24, -20, 8, 0);
    gmBoss4SetState(b, 8);
}
void defeatExplode(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    for (GM_BOSS4_DEBRIS& d : b->debris) {
        gmBoss4DebrisStep(&d);
        // The centre moves 1 px left in each frame, the same speed the explosion gets further
        // down.
        d.centreX -= kPx;
    }
    if (--b->countdown > 0)
        return;
    cue("Boss0_03");
    vibrate(0x4000, 120.0f);
    gmBossFlashStart(&b->flash, 4.0f, 5.0f, 30.0f);
    if (GM_OBJ_WORK* p = gmMainWork.player)
        reinterpret_cast<GM_PLY_WORK*>(p)->score += 1000;
    if (GM_OBJ_WORK* fx = gmEffCreate(8, obj)) {
        fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        fx->pos = GM_OBJ_VEC{obj->pos.x, obj->pos.y, obj->pos.z + 96 * kPx};
        fx->vel.x = -kPx;
        fx->stateProc = ridingMain;
    }
    gmBoss4SetMotion(b, 7, 0);
    gmBoss4Run.runReset = 1;
    b->countdown = 40;
    routine(b, defeatSmoke);
}
void defeatWait(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    gmBoss4Ring.bombBlastAll = 1;
    if (--b->countdown > 0)
        return;
    // Two pieces of debris are set up around the place where the boss stopped, with start values
    // of 0 and 5 that keep them apart.
    for (int i = 0; i < 2; ++i)
        b->debris[i] =
            GM_BOSS4_DEBRIS{obj, i == 0 ? 0 : 5, 0, 10, obj->pos.x, obj->pos.y, 80 * kPx, 80 * kPx};
    b->countdown = 120;
    routine(b, defeatExplode);
}
void enter7(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // Hit boxes stay off from here on: state 8 sets the flag again, and neither state has exit
    // code to clear it.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    b->bodyFlag = (b->bodyFlag & ~kArenaEffects) | GM_BOSS4_DEFEATED;
    gmBoss4RunOut();
    speedsZero(obj);
    b->countdown = 40;
    atkOffFor(b, 1200);
    gmBoss4Ring.ringCooldown = 600;
    gmBoss4Ring.ringCoolMode = 0;
    gmBoss4Ring.bombGuard = 1;
    routine(b, defeatWait);
}

// State 8: escape.
void escapeFly(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    // With 409 added each frame the limit is passed on the 28th. Until then the downward
    // acceleration makes the boss dip; here it changes to a steady climb. The new speed equals the
    // limit and is not above it, so the block does not run again.
    if (std::abs(obj->vel.x) > 11264) {  // 2.75 px
        obj->vel.x = 11264;
        obj->vel.y = -1536;  // -0.375 px
        obj->accel = GM_OBJ_VEC{};
    }
    // The step value makes this effect start once, 100 px before the right edge.
    if (obj->pos.x > (right() - 100) * kPx && b->step == 0) {
        gmEffCreateBossEffect(4, obj);
        b->step = 1;
    }
    if (obj->pos.x <= (right() + 100) * kPx)
        return;
    speedsZero(obj);
    if (GM_BOSS4_SPAWNER_WORK* s = gmBoss4LiveSpawner())
        s->spawnFlag |= GM_BOSS4_SPAWN_LEFT;
    // With no routine left bodyMain has no state code to call, so the spawner is told only once
    // that the boss has gone.
    b->stateRoutine = nullptr;
    gmBoss4RunOut();
}
void escapeTurn(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    if (!gmBoss4TurnStep(&b->turn))
        return;
    obj->vel.x = 0;
    obj->accel.x = b->turn.facing ? -409 : 409;
    obj->accel.y = 204;
    routine(b, escapeFly);
}
void enter8(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->dispFlags &= ~GM_DISP_HOLD;
    gmBoss4SetMotion(b, 7, 0);
    b->bodyFlag |= GM_BOSS4_ESCAPE;
    b->turn.facing = 0;
    turnStart(&b->turn, static_cast<int16_t>(kYawRight - b->turn.yaw), 364);
    routine(b, escapeTurn);
}

using StateProc = void (*)(GM_BOSS4_BODY_WORK*);
// Both tables are indexed by state number, and gmBoss4SetState accepts 0 to 8 to match their nine
// entries. A null entry means there is nothing to run.
constexpr StateProc kEntry[9] = {nullptr, enter1,    enter2, enter3, enter4,
                                 enter5,  stateNone, enter7, enter8};
constexpr StateProc kExit[9] = {nullptr, exit1,     exitArena, exitArena, nullptr,
                                nullptr, stateNone, nullptr,   nullptr};

// ---- body: routines ----

void effectRequests(GM_BOSS4_BODY_WORK* b) {
    if (b->bodyFlag & GM_BOSS4_REQ_JET_PAIR) {
        b->bodyFlag &= ~GM_BOSS4_REQ_JET_PAIR;
        slotEffect(b, GM_BOSS4_SLOT_JET_PAIR, 0, kItemNode5, nullptr, GM_BOSS4_JET_PAIR);
        slotEffect(b, GM_BOSS4_SLOT_JET_PAIR, 0, kItemNode10, nullptr, GM_BOSS4_JET_PAIR);
    }
    if (b->bodyFlag & GM_BOSS4_REQ_JETS) {
        // The hold bit is set before the effects are made, because nodeEffect updates each one at
        // once and would stop it on finding the bit clear.
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS4_REQ_JETS) | GM_BOSS4_JETS;
        nodeEffect(b, 4, 0, -15, -45, GM_BOSS4_JETS);
        nodeEffect(b, 4, 0, 5, -45, GM_BOSS4_JETS);
    }
    if (b->bodyFlag & GM_BOSS4_REQ_INTRO_PAIR) {
        b->bodyFlag &= ~GM_BOSS4_REQ_INTRO_PAIR;
        slotEffect(b, GM_BOSS4_SLOT_INTRO_PAIR, 2, kItemNode7, nullptr, GM_BOSS4_INTRO_PAIR);
        slotEffect(b, GM_BOSS4_SLOT_INTRO_PAIR, 2, kItemNode6, nullptr, GM_BOSS4_INTRO_PAIR);
    }
}

void bodyMain(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    // Runs before the state routine, so that a routine such as rollStep can still override the
    // attack box for this frame. A count of 10 keeps the box off for ten frames and turns it on in
    // the eleventh.
    if (b->atkOffCount != 0) {
        b->atkOffCount -= 1;
        if (gmBoss4IsLive(b->atkOffObj))
            boxAtkOff(b->atkOffObj);
    } else if (gmBoss4IsLive(b->atkOffObj)) {
        boxAtkOn(b->atkOffObj);
    }
    if (b->stateRoutine != nullptr)
        b->stateRoutine(obj);
    // Placed after the routine, so effects requested there start in the same frame.
    effectRequests(b);
    // Hits only leave a flag, and the change to state 7 happens here, after the routine has
    // returned. A hit waiting at the same time is dropped, so no blink starts for it.
    if (b->bodyFlag & GM_BOSS4_DEFEAT_PENDING) {
        b->bodyFlag &= ~(GM_BOSS4_DEFEAT_PENDING | GM_BOSS4_HIT_PENDING);
        gmBoss4SetState(b, 7);
        gmSoundStartAfterBossMusic();
        return;
    }
    if (b->invTimer > 0)
        b->invTimer -= 1;
    if (b->bodyFlag & GM_BOSS4_HIT_PENDING) {
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS4_HIT_PENDING) | GM_BOSS4_HIT_TAKEN;
        gmBossFogFlashStart(&b->blink, obj, 32.0f);
    }
    gmBossFogFlashStep(&b->blink, obj);
    gmBossFlashStep(&b->flash);
    if (b->turn.facing)
        obj->dispFlags |= GM_DISP_MIRROR_X;
    else
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
    obj->angle.y = b->turn.yaw;
    const auto* p = reinterpret_cast<const GM_PLY_WORK*>(gmMainWork.player);
    // A jumping or homing player must be able to reach the other boxes, so the box that pushes
    // sideways is off for those two states.
    if (p != nullptr && (p->stateId == GM_PLY_ST_JUMP || p->stateId == GM_PLY_ST_HOMING))
        b->com.rectTouch.flags |= GM_RECT_DISABLED;
    else if (b->state != 5)
        b->com.rectTouch.flags &= ~GM_RECT_DISABLED;
}

void bodyStart(GM_OBJ_WORK* obj) {
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    GM_BOSS4_SPAWNER_WORK* s = gmBoss4LiveSpawner();
    // Retried each frame until the spawner reports ready; until then no state runs and no node is
    // captured.
    if (s == nullptr || !(s->spawnFlag & GM_BOSS4_SPAWN_READY))
        return;
    gmSnmInit(&b->snm, obj, GM_BOSS4_BODY_ITEMS);
    for (int i = 0; i < GM_BOSS4_BODY_NODES; ++i) {
        gmSnmGetMatrix(&b->snm, kBodyNodes[i]);
        // The capture list has its own order, so the position of each node in it is looked up once
        // here and kept for the effects.
        b->captureIdx[i] = b->snm.slot[kBodyNodes[i]];
    }
    if (gmBossNodeXformTableInit(&b->xform, 1)) {
        gmBossNodeXformInstall(obj);
        const int32_t e = gmBossNodeXformTableAdd(&b->xform, 0);
        if (e >= 0 && e < b->xform.count)
            b->xform.entries[e].enabled = 0;
    }
    obj->stateProc = bodyMain;
    b->invTimer = 0;
    atkOffFor(b, 0);
    gmBoss4SetState(b, final() ? 5 : 1);
}

void bodyDraw(GM_OBJ_WORK* obj) {
    gmBossNodeXformPublish(obj, &bodyOf(obj)->xform);
    objDrawStandard(obj);
}

void bodyRelease(GS_TASK_HEADER* header) {
    auto* b = static_cast<GM_BOSS4_BODY_WORK*>(gsTaskGetWork(header));
    gmBoss4ChildEnded();
    GM_OBJ_WORK* obj = &b->com.obj;
    gmSnmRelease(&b->snm);
    if (obj->model != nullptr) {
        // The model's pointers to the node transform are cleared before the table is released.
        // gmEneRelease comes last because the work is still used up to that point.
        obj->model->nodeXform = nullptr;
        obj->model->nodeXformData = nullptr;
    }
    gmBossNodeXformTableRelease(&b->xform);
    gmEneRelease(header);
}

// The touch box pushes what touches it out sideways.
void touchPush(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* o = other->owner;
    // Takes back this frame's horizontal move, then adds 2 px away from the boss and turns both
    // speeds outward. At equal x the object goes right.
    o->pos.x -= o->frameMove.x;
    if (o->pos.x < self->owner->pos.x) {
        o->pos.x -= 2 * kPx;
        o->vel.x = -std::abs(o->vel.x);
        o->groundSpeed = -std::abs(o->groundSpeed);
    } else {
        o->pos.x += 2 * kPx;
        o->vel.x = std::abs(o->vel.x);
        o->groundSpeed = std::abs(o->groundSpeed);
    }
}

void atkTouch(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (self != nullptr && self->owner != nullptr)
        bodyOf(self->owner)->bodyFlag |= GM_BOSS4_PART_TURN;
}

}  // namespace

// ---- creation ----

GM_OBJ_WORK* gmBoss4BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Nothing is created until the model set is loaded and ready, so the caller must expect null
    // and may have to try again.
    if (gmBoss4ModelSet == nullptr || gmBoss4ModelCount < GM_BOSS4_MODELS ||
        !(gmBoss4ModelSet[0].flags & GM_MODEL_READY))
        return nullptr;
    GM_ENE_COM_WORK* com = gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS4_BODY_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS4_BODY_WORK* b = bodyOf(obj);
    const bool fin = final();
    obj->pos.y = (fin ? 1480 : -120) * kPx;
    obj->pos.z = (fin ? -32 : -64) * kPx;
    b->restY = (fin ? 1880 : 280) * kPx;
    obj->dispFlags |= 0x400005 | GM_DISP_OWN_DRAW_STATE;
    b->turn.facing = 1;
    b->turn.yaw = kYawLeft;
    // The body starts above the map's top and is later placed far ahead of the player, so it is
    // exempt from the range check.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_MAP;
    com->hitPoints = 1;
    objHitRectSet3DActive(&com->rectDef, -40, -16, -16, 40, 2, 16);
    com->rectDef.onDefend = gmBoss4BodyDefend;
    boxAtkMain(b);
    com->rectAtk.onAttack = atkTouch;
    objHitRectSet3DActive(&com->rectTouch, -30, -18, -16, 30, 40, 16);
    objHitRectSetGroup(&com->rectTouch, 1, 1);
    com->rectTouch.onAttack = touchPush;
    objAttachModel(obj, &b->model, &gmBoss4ModelSet[0]);
    if (GM_RES_SLOT* motions = objResSlotAt(GM_BOSS4_SLOT_BODY_MOTION);
        motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    obj->model->blendStep = 0.125f;
    // No row has this number, so the first gmBoss4SetMotion is not skipped as a repeat.
    b->motionIdx = -1;
    b->partReturnRow = 0;
    // Marks each node as not captured; captured() stays false until bodyStart fills in the real
    // positions.
    for (int32_t& i : b->captureIdx)
        i = -1;
    b->state = 0;
    obj->stateProc = bodyStart;
    obj->drawProc = bodyDraw;
    gsTaskSetRelease(bodyRelease, obj->taskHeader);
    return obj;
}

// ---- states and motions ----

void gmBoss4SetState(GM_BOSS4_BODY_WORK* b, int32_t n) {
    // Numbers outside 0 to 8 are ignored. The old state's exit runs first and the new number is
    // stored before its entry, so entry code reads the new state. Asking for the current state
    // runs both again, which state 3 relies on. The entry usually installs a new routine, so a
    // routine should return right after calling this.
    if (n < 0 || n > 8)
        return;
    if (StateProc exit = kExit[b->state])
        exit(b);
    b->prevState = b->state;
    b->state = n;
    if (StateProc entry = kEntry[n])
        entry(b);
}

void gmBoss4SetMotion(GM_BOSS4_BODY_WORK* b, int32_t row, int force) {
    // A row already playing is left alone unless forced, so calling this repeatedly does not
    // restart the motion.
    if (row < 0 || row >= GM_BOSS4_MOTION_ROWS || (!force && row == b->motionIdx))
        return;
    b->motionIdx = row;
    const GM_BOSS_MOTION_REC* cols = gmBoss4MotionTable[row];
    // Column 0 is for the body and column 1 for the part. When the part's motion is 4 without
    // keep, the row stored for its return is 5 during the run and 3 otherwise, not the row itself.
    if (cols[1].motion == 4 && !cols[1].keep)
        b->partReturnRow = gmBoss4Run.runActive ? 5 : 3;
    else
        b->partReturnRow = row;
    const GM_OBJ_WORK* part = partOf(b);
    const bool own =
        part != nullptr &&
        (reinterpret_cast<const GM_BOSS4_PART_WORK*>(part)->partFlag & GM_BOSS4_PART_OWN_MOTION);
    GM_OBJ_WORK* const objs[GM_BOSS4_ANIM_OBJS] = {&b->com.obj, const_cast<GM_OBJ_WORK*>(part)};
    // The mask has a bit for each object: 0x2 marks objs[1], the part, while it plays a motion of
    // its own.
    gmBossApplyMotionPair(objs, cols, own ? 0x2u : 0u);
}

// ---- movement pieces ----

int gmBoss4TurnStep(GM_BOSS4_TURN* t) {
    t->phase += t->phaseStep;
    // The last step sets the exact target, so no rounding from the curve remains.
    if (t->phase >= 0x7FFF) {
        t->phase = 0x7FFF;
        t->yaw = static_cast<uint16_t>(t->startYaw + t->change);
        return 1;
    }
    // A half cosine, slow at both ends. With a change of -21845 from 0x2AAA, phase 0x4000 gives f
    // = 0.5 and a yaw of 0, facing front.
    const float f = (1.0f - zuCos(static_cast<ANGLE16>(t->phase))) / 2.0f;
    t->yaw = static_cast<uint16_t>(t->startYaw +
                                   static_cast<int32_t>(f * static_cast<float>(t->change)));
    return 0;
}

void gmBoss4TurnToPlayer(GM_BOSS4_BODY_WORK* b, int32_t frames) {
    GM_BOSS4_TURN& t = b->turn;
    t.facing = playerLeftOf(&b->com.obj) ? 1 : 0;
    const uint16_t target = t.facing ? kYawLeft : kYawRight;
    // The short way, through the front (yaw 0).
    turnStart(&t, static_cast<int16_t>(target - t.yaw), frames > 0 ? 0x8000 / frames : 0x8000);
}

void gmBoss4GlideStart(GM_BOSS4_BODY_WORK* b, FX32 x, FX32 y, FX32 z, int32_t frames, int cosine) {
    GM_OBJ_WORK* obj = &b->com.obj;
    GM_BOSS4_GLIDE& g = b->glide;
    g = GM_BOSS4_GLIDE{obj->pos.x, obj->pos.y, obj->pos.z, obj->pos.x, obj->pos.y, obj->pos.z,
                       x,          y,          z,          0,          frames,     cosine};
}

int gmBoss4GlideStep(GM_BOSS4_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    GM_BOSS4_GLIDE& g = b->glide;
    g.step += 1;
    int done = 0;
    // The step is counted before the test, so a glide of 150 lands exactly on its target at the
    // 150th call. A length of 0 finishes at the first call without reaching the division.
    if (g.step < g.length) {
        float f = static_cast<float>(g.step) / static_cast<float>(g.length);
        // Maps the step to half a turn, so the glide eases in and out; step 90 of 180 gives 0x4000
        // and f = 0.5. Without cosine the speed is constant.
        if (g.cosine)
            f = 0.5f - zuCos(static_cast<ANGLE16>(0x8000 * g.step / g.length)) / 2.0f;
        const auto along = [f](FX32 from, FX32 to) {
            return from + static_cast<FX32>(f * static_cast<float>(to - from));
        };
        g.x = along(g.fromX, g.toX);
        g.y = along(g.fromY, g.toY);
        g.z = along(g.fromZ, g.toZ);
    } else {
        g.x = g.toX;
        g.y = g.toY;
        g.z = g.toZ;
        done = 1;
    }
    // Overwrites the whole position in each call, which is why the states clear the speeds before
    // they start a glide.
    obj->pos = GM_OBJ_VEC{g.x, g.y, g.z};
    return done;
}

FX32 gmBoss4SlideX(int32_t a, int32_t b, int32_t t) {
    const float c30 = zuCos(zuDegreeToAngle(30.0f));
    const float c150 = zuCos(zuDegreeToAngle(150.0f));
    // Uses the cosine between 30 and 150 degrees only, scaled to run from 0 to 1, so the slide is
    // slower near the walls but does not start from a standstill. From 74 to 310, t = 360 gives 90
    // degrees, f = 0.5 and x = 192, while t = 180 gives f of about 0.21 and x near 124.
    const float angle = 30.0f + 120.0f * static_cast<float>(t) / 720.0f;
    const float f = (c30 - zuCos(zuDegreeToAngle(angle))) / (c30 - c150);
    if (t >= 720)
        return b * kPx;
    return a * kPx + static_cast<FX32>(f * static_cast<float>((b - a) * kPx));
}

// ---- hits ----

void gmBoss4BodyDefend(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr ||
        other->owner->category != kPlayerClass)
        return;
    GM_BOSS4_BODY_WORK* b = bodyOf(self->owner);
    GM_OBJ_WORK* obj = &b->com.obj;
    const bool run = gmBoss4Run.runActive != 0;
    // During the run the player bounces off at each contact; in the arena only when the count
    // below is 0.
    if (run)
        gmBoss4PlayerBounce(other->owner);
    if (b->atkOffCount == 0) {
        bool damage = true;
        if (!run) {
            gmBoss4PlayerBounce(other->owner);
            // In the arena the boss cannot be brought below the floor. At that life hits still
            // bounce the player but cost nothing, until slideMain starts the phase change.
            damage = life() > arenaFloor();
        }
        if (damage) {
            cue("Boss0_01");
            if (GM_OBJ_WORK* fx = gmEffCreateBossEffect(0, obj); fx != nullptr && fx->effect)
                fx->effect->offset.z += 32.0f;
            gmBoss4Damage(b);
            if (run) {
                gmBoss4Ring.bombBlastAll = 1;
                // Only the throw routines are restarted. In the waiting and approach routines the
                // countdown has another use and must not be replaced.
                if (b->stateRoutine == throwMain || b->stateRoutine == throwSecond) {
                    b->countdown = 60;
                    routine(b, throwMain);
                }
            }
            vibrate(0x2000, 30.0f);
        }
    }
    // Set after each contact, whether it did damage or not, so lasting contact keeps renewing the
    // ten frames and costs at most one life.
    atkOffFor(b, 10);
}

void gmBoss4PlayerBounce(GM_OBJ_WORK* po) {
    if (po == nullptr)
        return;
    auto* p = reinterpret_cast<GM_PLY_WORK*>(po);
    GM_BOSS4_SPAWNER_WORK* s = gmBoss4LiveSpawner();
    const GM_OBJ_WORK* body = s != nullptr && gmBoss4IsLive(s->bodyObj) ? s->bodyObj : nullptr;
    if (po->moveFlags & GM_MOVE_IN_AIR) {
        // The general rebound comes first, because the speeds and flags set below are meant to
        // replace what it leaves.
        gmPlyReboundFromHit(po);
        po->work2 = 0;
        if (p->ctrlLockTimer == 0)
            p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
        p->plyFlags = (p->plyFlags & ~0xEu) | 0x81u;
        p->stateProc = (p->plyFlags & GM_PLY_FLAG_IN_CART) ? gmPlyCartAirMain : gmPlyAirMain;
        po->groundSpeed = 0;
        // Without a live body the side is taken from the player's last move: someone who was
        // moving left is thrown right.
        const bool rightOf = body != nullptr ? po->pos.x > body->pos.x : po->frameMove.x < 0;
        // While the run is scrolling, a player on the left is thrown forward at 3 px a frame
        // instead of back at 5, so the bounce does not carry them against the run.
        po->vel.x = rightOf ? 5 * kPx : (gmBoss4RunShift() != 0 ? 3 * kPx : -5 * kPx);
        p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED;
        po->vel.y = -4 * kPx;
        p->ctrlLockTimer = 25 * kPx;
        return;
    }
    // On the ground the player turns round and rolls back at the speed they came with. A standing
    // player has no speed to reverse, so they get 12 px a frame away from the body and the facing
    // is set outright, replacing this toggle.
    po->dispFlags ^= GM_DISP_MIRROR_X;
    gmPlyChangeStateAndEnter(po, GM_PLY_ST_ROLL);
    if (po->groundSpeed != 0) {
        po->groundSpeed = -po->groundSpeed;
    } else if (body != nullptr && po->pos.x < body->pos.x) {
        po->groundSpeed = -12 * kPx;
        po->dispFlags |= GM_DISP_MIRROR_X;
    } else {
        po->groundSpeed = 12 * kPx;
        po->dispFlags &= ~GM_DISP_MIRROR_X;
    }
}

void gmBoss4Damage(GM_BOSS4_BODY_WORK* b) {
    // One hit opens 60 frames in which further calls change nothing, neither life nor motion.
    if (b->invTimer > 0)
        return;
    GM_BOSS4_SPAWNER_WORK* s = gmBoss4LiveSpawner();
    if (s != nullptr) {
        if (s->bossLife > 0)
            s->bossLife -= 1;
        // Life stops at 0. The last hit leaves only the defeat flag for bodyMain, so the state
        // does not change in the middle of hit handling; other hits leave the flag that starts the
        // blink.
        if (s->bossLife <= 0) {
            gmPlayAchieveCheckGroup(2);
            b->bodyFlag |= GM_BOSS4_DEFEAT_PENDING;
        } else {
            b->bodyFlag |= GM_BOSS4_HIT_PENDING;
            if (s->bossLife == 1)
                gmDecoSetShutterMode1();
        }
    }
    b->invTimer = 60;
    gmBoss4Ring.ringCooldown = 30;
    gmBoss4Ring.ringCoolMode = 1;
    // Forced, so the hit motion starts from the beginning even if row 6 is still the current one.
    gmBoss4SetMotion(b, 6, 1);
}
