// The zone-4 boss's other objects: the mounted part on the body's node 2,
// the nine ring balls orbiting the body, the drops thrown in the run, the
// five bomb kinds they and the destroyed balls turn into, and the fog flash
// with parameters that the balls and bombs blink with.
#include <cstdlib>

#include "game/enemy/gm_boss4.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"
#include "library/zu/zu_matrix.h"

namespace {

// Runs the objects that accompany the boss body: a part riding on it, balls circling it, thrown
// drops, and the bombs that balls and drops can leave behind. Each creator attaches a model and
// installs a start step, which waits for the spawner's ready flag before handing over to the
// per-frame step. The objects communicate through bits in the body's bodyFlag, which partMain and
// its routines consume, and through counters and orders in gmBoss4Ring. Bombs then run through
// jump, landing, hops, fuse and explosion in bombMain, with the fog flash as their blink.
constexpr FX32 kPx = 4096;
// The two yaws are 60 degrees either side of 0, and add up to 0xFFFF.
constexpr uint16_t kYawRight = 0x2AAA;
constexpr uint16_t kYawLeft = 0xD555;
constexpr uint16_t kPlayerClass = 1;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
constexpr float kRed[3] = {1.0f, 0.0f, 0.0f};

// Gives the parent as a body only after checking that it is alive and that its map record has the
// body type, because the cast itself checks nothing. Callers must expect null, for instance once
// the body has gone.
GM_BOSS4_BODY_WORK* liveBody(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* parent = obj != nullptr ? obj->parent : nullptr;
    if (!gmBoss4IsLive(parent))
        return nullptr;
    auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(parent);
    if (com->mapRec == nullptr || com->mapRec->type != GM_BOSS4_TYPE_BODY)
        return nullptr;
    return reinterpret_cast<GM_BOSS4_BODY_WORK*>(parent);
}
// The start steps poll this on each call and do nothing until it holds.
bool ready() {
    const GM_BOSS4_SPAWNER_WORK* s = gmBoss4LiveSpawner();
    return s != nullptr && (s->spawnFlag & GM_BOSS4_SPAWN_READY);
}
// An item counts as captured when its index is in range and mtx[15] is not zero, the value an
// unfilled matrix would have there.
bool captured(GM_SNM_WORK* snm, int32_t item) {
    return item >= 0 && item < snm->capture.count && snm->capture.items[item].mtx[15] != 0.0f;
}
int32_t bodyItem2(GM_BOSS4_BODY_WORK* b) { return b->captureIdx[0]; }
void cue(const char* name) { gsSoundPlaySe(nullptr, name); }

// The caller must have checked modelReady(n) first, since the model set is indexed here without a
// test. A slot without data leaves the model without motions, as for the balls, which pass -1.
void attach(GM_OBJ_WORK* obj, GM_OBJ_MODEL* record, int32_t n, int32_t motionSlot) {
    objAttachModel(obj, record, &gmBoss4ModelSet[n]);
    GM_RES_SLOT* motions = objResSlotAt(motionSlot);
    if (motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    obj->model->blendStep = 0.125f;
}
bool modelReady(int32_t n) {
    return gmBoss4ModelSet != nullptr && n < gmBoss4ModelCount &&
           (gmBoss4ModelSet[n].flags & GM_MODEL_READY);
}

// Balances the gmBoss4ChildMade call in spawn(), so the module's count of children drops when the
// object is released.
void childRelease(GS_TASK_HEADER* header) {
    gmBoss4ChildEnded();
    gmEneRelease(header);
}

// An object of the module spawned by another one: counted, with a parent.
GM_OBJ_WORK* spawn(uint16_t type, FX32 x, FX32 y, GM_OBJ_WORK* parent) {
    GM_OBJ_WORK* obj = gmEvtSpawnByType(type, x, y, 0, 0, 0, 0, 0, 0);
    if (obj == nullptr)
        return nullptr;
    gmBoss4ChildMade();
    // The parent is set after the creator has returned, so creators cannot use obj->parent; the
    // steps that run later look it up through liveBody.
    obj->parent = parent;
    return obj;
}

// The burst is cut loose from its parent so that it stays at the given spot while the hidden ball
// or drop lives on and moves.
GM_OBJ_WORK* burstAt(GM_OBJ_WORK* obj, FX32 z) {
    const GM_OBJ_VEC at{obj->pos.x, obj->pos.y, z};
    GM_OBJ_WORK* fx = gmBoss4EffectCreate(obj, GM_BOSS4_SLOT_BALL_BURST, &at, 0, nullptr, -1,
                                          nullptr, nullptr, 0);
    if (fx != nullptr)
        fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    return fx;
}

// ---- mounted part ----

GM_BOSS4_PART_WORK* partOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS4_PART_WORK*>(obj); }

// Asking for the row that is already playing changes nothing, so a repeated order does not restart
// the motion. The row is remembered even when there is no model.
void partOwnMotion(GM_BOSS4_PART_WORK* w, int32_t row) {
    if ((w->partFlag & GM_BOSS4_PART_OWN_MOTION) && w->ownMotion == row)
        return;
    GM_OBJ_WORK* obj = &w->com.obj;
    w->partFlag |= GM_BOSS4_PART_OWN_MOTION;
    w->ownMotion = row;
    if (obj->model == nullptr)
        return;
    const GM_BOSS_MOTION_REC& r = gmBoss4PartOwnTable[row];
    objChangeMotion(obj, r.motion, r.loop, r.blend != 0);
    obj->model->curSpeed = r.speed;
    obj->model->blendStep = r.blendStep;
}

// Back to the part column of the body's return row, in step with the body.
void partReturn(GM_BOSS4_PART_WORK* w) {
    GM_OBJ_WORK* obj = &w->com.obj;
    w->partFlag &= ~GM_BOSS4_PART_OWN_MOTION;
    // The end flag belongs to the motion just finished; left set, it could make partWaitEnd end
    // the next own motion at once.
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    GM_BOSS4_BODY_WORK* b = liveBody(obj);
    if (b == nullptr || obj->model == nullptr)
        return;
    // A return row outside the table falls back to row 0.
    const int32_t row =
        b->partReturnRow >= 0 && b->partReturnRow < GM_BOSS4_MOTION_ROWS ? b->partReturnRow : 0;
    const GM_BOSS_MOTION_REC& r = gmBoss4MotionTable[row][1];
    objBlendModelMotion(obj->model, r.motion);
    obj->model->blend = 1.0f;
    if (r.loop)
        obj->dispFlags |= GM_DISP_LOOP;
    // Copying the body's frame brings the part in step with it, since the body's motion has run on
    // meanwhile.
    if (b->com.obj.model != nullptr)
        obj->model->curFrame = b->com.obj.model->curFrame;
}

// Effect 99 on the part: stops once bit 1 is clear, dies at its end.
void smokeMain(GM_OBJ_WORK* fx) {
    GM_OBJ_WORK* part = fx->parent;
    if (!gmBoss4IsLive(part) || !(partOf(part)->partFlag & GM_BOSS4_PART_EFFECT))
        objEffectStop(fx);
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}
// The caller must set GM_BOSS4_PART_EFFECT in the same step, otherwise smokeMain finds the bit
// clear and stops the effect at its first call.
void smoke(GM_BOSS4_PART_WORK* w) {
    GM_OBJ_WORK* fx = gmEffCreate(99, &w->com.obj);
    if (fx == nullptr)
        return;
    fx->parentOffset.y -= 32 * kPx;
    fx->stateProc = smokeMain;
}

void partFollow(GM_OBJ_WORK* obj);
// Ends an own motion. Clearing the effect bit is what makes smokeMain stop the smoke; then the
// part rejoins the body's motion and waits for orders again.
void partWaitEnd(GM_OBJ_WORK* obj) {
    GM_BOSS4_PART_WORK* w = partOf(obj);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    w->partFlag &= ~GM_BOSS4_PART_EFFECT;
    partReturn(w);
    w->partRoutine = partFollow;
}
// The idle routine. GM_BOSS4_PART_TURN is raised by ballTouch and bombAttack when they strike, and
// is cleared here so that one strike gives one reaction, in row 0 or 1 depending on the body's
// facing.
void partFollow(GM_OBJ_WORK* obj) {
    GM_BOSS4_PART_WORK* w = partOf(obj);
    GM_BOSS4_BODY_WORK* b = liveBody(obj);
    if (b == nullptr || !(b->bodyFlag & GM_BOSS4_PART_TURN))
        return;
    b->bodyFlag &= ~GM_BOSS4_PART_TURN;
    partOwnMotion(w, b->turn.facing ? 1 : 0);
    w->partRoutine = partWaitEnd;
}

// Places the part, turns it, runs the current routine and then takes the body's orders. Without a
// live body the part simply stays as it is.
void partMain(GM_OBJ_WORK* obj) {
    GM_BOSS4_PART_WORK* w = partOf(obj);
    GM_BOSS4_BODY_WORK* b = liveBody(obj);
    if (b == nullptr)
        return;
    if (captured(&b->snm, bodyItem2(b))) {
        gmBossSetObjectToNode(obj, &b->snm.capture, bodyItem2(b), nullptr, 1);
        // The node supplies the placement, but x is then taken from the body itself, so this must
        // follow the node call.
        obj->pos.x = b->com.obj.pos.x;
    }
    gmBoss4TurnStep(&w->turn);
    if (w->turn.facing)
        obj->dispFlags |= GM_DISP_MIRROR_X;
    else
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
    obj->angle.y = w->turn.yaw;
    if (w->partRoutine != nullptr)
        w->partRoutine(obj);
    // Each order bit is cleared as it is handled and so acts once. When several are set in the
    // same call the later ones win, which puts a hit above both throws.
    uint32_t& f = b->bodyFlag;
    if (f & GM_BOSS4_ESCAPE) {
        f &= ~GM_BOSS4_ESCAPE;
        if (!(w->partFlag & GM_BOSS4_PART_EFFECT)) {
            smoke(w);
            w->partFlag |= GM_BOSS4_PART_EFFECT;
        }
        // A null routine means the part no longer returns to the body's motion. The orders below
        // test for it, so they can still change the motion but do not restart the routine. As
        // partWaitEnd no longer runs, the effect bit stays set.
        w->partRoutine = nullptr;
    }
    const auto own = [&](uint32_t bit, int32_t row) {
        if (!(f & bit))
            return;
        f &= ~bit;
        partOwnMotion(w, row);
        if (w->partRoutine != nullptr)
            w->partRoutine = partWaitEnd;
    };
    own(GM_BOSS4_PART_THROW_1, 3);
    own(GM_BOSS4_PART_THROW_2, 4);
    if (f & GM_BOSS4_HIT_TAKEN) {
        f &= ~GM_BOSS4_HIT_TAKEN;
        partOwnMotion(w, 2);
        smoke(w);
        w->partFlag |= GM_BOSS4_PART_EFFECT;
        if (w->partRoutine != nullptr)
            w->partRoutine = partWaitEnd;
    }
    if (f & GM_BOSS4_PART_TRANSLUCENT) {
        f &= ~GM_BOSS4_PART_TRANSLUCENT;
        if (obj->model != nullptr) {
            obj->model->drawState.texOffset[0] = {2, 0.5f, 0.0f};
            obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
        }
    }
    // Copying the body's hold flag on each call freezes and releases both together.
    if (b->com.obj.dispFlags & GM_DISP_HOLD)
        obj->dispFlags |= GM_DISP_HOLD;
    else
        obj->dispFlags &= ~GM_DISP_HOLD;
}

void partStart(GM_OBJ_WORK* obj) {
    if (!ready())
        return;
    GM_BOSS4_PART_WORK* w = partOf(obj);
    gmSnmInit(&w->snm, obj, GM_BOSS4_PART_ITEMS);
    // Registers the nodes whose matrices are to be captured; gmBoss4ThrowDrop later finds a
    // registered node through snm.slot.
    gmSnmGetMatrix(&w->snm, 9);
    gmSnmGetMatrix(&w->snm, 6);
    w->partRoutine = partFollow;
    obj->stateProc = partMain;
}

void partRelease(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_BOSS4_PART_WORK*>(gsTaskGetWork(header));
    // The capture lives inside the object's work, so it is released before the object itself goes.
    gmSnmRelease(&w->snm);
    childRelease(header);
}

// ---- ring balls and drops ----

GM_BOSS4_BALL_WORK* ballOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS4_BALL_WORK*>(obj); }

// The ball is already hidden and only counts down. One that was destroyed arrives with 40 left, so
// its tenth call reaches 30 and spawns the bomb, and it dies 30 calls later. A ball dropped by
// ringDropAll arrives with 30, goes straight to 29 and leaves no bomb.
void ballFall(GM_OBJ_WORK* obj) {
    GM_BOSS4_BALL_WORK* w = ballOf(obj);
    obj->dispFlags |= GM_DISP_HIDDEN;
    w->ballLife -= 1;
    if (w->ballLife == 30 && !gmBoss4Ring.ringDropAll)
        spawn(GM_BOSS4_TYPE_BOMB, obj->pos.x, obj->pos.y, obj->parent);
    if (w->ballLife <= 0)
        obj->objFlags |= GM_OBJ_DEAD;
}

// Puts the ball on the body's captured node, 20 px lower, and adds the ring radius turned by the
// ring's angles. If the body or its capture is missing the ball keeps its last position.
void ballPlace(GM_OBJ_WORK* obj) {
    GM_BOSS4_BALL_WORK* w = ballOf(obj);
    GM_BOSS4_BODY_WORK* b = liveBody(obj);
    if (b == nullptr || !captured(&b->snm, bodyItem2(b)))
        return;
    gmBossSetObjectToNode(obj, &b->snm.capture, bodyItem2(b), nullptr, 1);
    obj->pos.y += 20 * kPx;
    const GM_BOSS4_RING& r = gmBoss4Ring;
    ZUS_MATRIX x, xz, xzy;
    zuMakeRotateXMatrix(&x, static_cast<ANGLE16>(r.ringTiltX));
    zuRotateMatrixZ(&xz, &x, static_cast<ANGLE16>(r.ringTiltZ));
    // The tilts are common to the ring and the slot sets the place on it: 7281 units are about 40
    // degrees, a ninth of a turn, so slot 3 sits about 120 degrees from slot 0.
    zuRotateMatrixY(&xzy, &xz, static_cast<ANGLE16>((w->ballSlot * 7281 + r.ringAngle) % 0xFFFF));
    const ZUS_VECTOR radius{r.ringRadius, 0.0f, 0.0f};
    ZUS_VECTOR v;
    zuTransformDirection(&v, &xzy, &radius);
    obj->pos.x += static_cast<FX32>(v.x * 4096.0f);
    obj->pos.y -= static_cast<FX32>(v.y * 4096.0f);  // y grows downward in the play field
    obj->pos.z += static_cast<FX32>(v.z * 4096.0f);
}

void ballDestroyed(GM_OBJ_WORK* obj) {
    GM_BOSS4_BALL_WORK* w = ballOf(obj);
    ballPlace(obj);
    // ballPlace writes z too, so the fixed depth has to be set after it.
    obj->pos.z = 32 * kPx;
    gmBoss4FogFlashStep(&w->blink, obj);
    w->ballLife -= 1;
    // The ball goes on orbiting and flashing for 20 calls, which take ballLife from 60 to 40, then
    // bursts and hands over to ballFall.
    if (++w->ballTimer < 20)
        return;
    burstAt(obj, obj->pos.z);
    obj->stateProc = ballFall;
}

void ballOrbit(GM_OBJ_WORK* obj) {
    GM_BOSS4_BALL_WORK* w = ballOf(obj);
    ballPlace(obj);
    // ballDefend only marks the ball; the change of state happens here. Since the state is left at
    // once, ringCount is lowered once per ball, on this path or the drop-all path but not both.
    if (w->destroyed) {
        w->com.rectDef.flags |= GM_RECT_DISABLED;
        w->com.rectAtk.flags |= GM_RECT_DISABLED;
        gmBoss4Ring.ringCount -= 1;
        gmBoss4FogFlashStart(&w->blink, 3, 0, 5, 0, kWhite);
        w->ballLife = 60;
        w->ballTimer = 0;
        obj->stateProc = ballDestroyed;
        return;
    }
    if (gmBoss4Ring.ringDropAll) {
        burstAt(obj, obj->pos.z);
        w->ballLife = 30;
        gmBoss4Ring.ringCount -= 1;
        w->com.rectDef.flags |= GM_RECT_DISABLED;
        w->com.rectAtk.flags |= GM_RECT_DISABLED;
        obj->stateProc = ballFall;
        return;
    }
    // While the ring cools down the balls cannot strike. Mode 0 also takes away the defence box,
    // whereas mode 1 leaves it on, though ballDefend still ignores contacts until the cooldown is
    // 0.
    if (gmBoss4Ring.ringCooldown > 0) {
        w->com.rectAtk.flags |= GM_RECT_DISABLED;
        if (gmBoss4Ring.ringCoolMode == 0)
            w->com.rectDef.flags |= GM_RECT_DISABLED;
        else
            w->com.rectDef.flags &= ~GM_RECT_DISABLED;
    } else {
        w->com.rectAtk.flags &= ~GM_RECT_DISABLED;
        w->com.rectDef.flags &= ~GM_RECT_DISABLED;
    }
}

// Handles the player hitting a ball. Setting ringCooldown at once makes the other balls ignore the
// same contact, so one hit costs one ball; gmBoss4RingMotion counts the 120 down.
void ballDefend(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr ||
        other->owner->category != kPlayerClass || gmBoss4Ring.ringCooldown != 0)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_BOSS4_BALL_WORK* w = ballOf(obj);
    gmBoss4PlayerBounce(other->owner);
    cue("Enemy");
    GM_BOSS4_BODY_WORK* b = liveBody(obj);
    if (b != nullptr) {
        // The body's attack box is switched off too, with a count of 25, so that the bouncing
        // player is not struck by the body right away.
        b->atkOffObj = &b->com.obj;
        b->atkOffCount = 25;
        b->com.rectAtk.flags |= GM_RECT_DISABLED;
    }
    gmBoss4Ring.ringCooldown = 120;
    gmBoss4Ring.ringCoolMode = 0;
    if (w->destroyed || (obj->objFlags & GM_OBJ_DEAD))
        return;
    w->destroyed = 1;
    // The rise starts only if the body is neither rising nor falling, so destroying another ball
    // meanwhile does not restart the count.
    if (b != nullptr && !(b->bodyFlag & (GM_BOSS4_RISING | GM_BOSS4_FALLING))) {
        b->bodyFlag |= GM_BOSS4_RISING;
        b->riseCount = 90;
    }
}

// Runs when a ball's attack box strikes. It only raises a bit on the body, which partFollow turns
// into a motion of the part.
void ballTouch(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (self == nullptr)
        return;
    if (GM_BOSS4_BODY_WORK* b = liveBody(self->owner))
        b->bodyFlag |= GM_BOSS4_PART_TURN;
}

// The ball enters ringCount here rather than at creation, so balls still waiting for the ready
// flag are not counted.
void ballStart(GM_OBJ_WORK* obj) {
    if (!ready())
        return;
    gmBoss4Ring.ringCount += 1;
    obj->stateProc = ballOrbit;
}

// Drops.
void dropLanded(GM_OBJ_WORK* obj) {
    GM_BOSS4_BALL_WORK* w = ballOf(obj);
    obj->pos.x += gmBoss4RunShift();
    // dropFly hands over with ballLife at 30, so the drop is hidden from its first call here and
    // dies at the thirtieth.
    if (w->ballLife < 36)
        obj->dispFlags |= GM_DISP_HIDDEN;
    if (--w->ballLife <= 0)
        obj->objFlags |= GM_OBJ_DEAD;
}
// Falls under a gravity of about 0.2 px per call while riding the run, and kinds 1 and 2 spin 3
// degrees per call in opposite directions. On touching ground it bursts, leaves the terrain checks
// and spawns its bomb.
void dropFly(GM_OBJ_WORK* obj) {
    GM_BOSS4_BALL_WORK* w = ballOf(obj);
    obj->gravity = 819;
    obj->pos.x += gmBoss4RunShift();
    if (w->dropKind == 1)
        obj->angle.y = static_cast<uint16_t>(obj->angle.y + 546);
    else if (w->dropKind == 2)
        obj->angle.y = static_cast<uint16_t>(obj->angle.y - 546);
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND))
        return;
    burstAt(obj, 0x21000);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    w->ballLife = 30;
    obj->vel = GM_OBJ_VEC{0, -kPx, 0};
    // The types follow the drop kind, 1 to 356 up to 4 to 359, and gmBoss4BombCreate subtracts
    // 355, so the bomb's kind equals the drop's kind.
    const uint16_t type = w->dropKind == 2   ? 357
                          : w->dropKind == 3 ? 358
                          : w->dropKind == 4 ? 359
                                             : 356;
    // The x speed carries into the jump, but bombStart replaces the y speed with its own.
    if (GM_OBJ_WORK* bomb = spawn(type, obj->pos.x, obj->pos.y, obj->parent))
        bomb->vel = GM_OBJ_VEC{-kPx, -4 * kPx, 0};
    obj->stateProc = dropLanded;
}
void dropStart(GM_OBJ_WORK* obj) {
    if (!ready())
        return;
    GM_BOSS4_BALL_WORK* w = ballOf(obj);
    obj->probeBox[0] = -20;
    obj->probeBox[1] = -40;
    obj->probeBox[2] = 20;
    obj->probeBox[3] = 0;
    // ballCreate switched the terrain checks off for both types; a drop needs them on to find the
    // ground.
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_NO_TERRAIN | GM_MOVE_NO_MAP)) | GM_MOVE_GRAVITY;
    obj->angle.y = kYawLeft;
    const GM_BOSS4_SPAWNER_WORK* s = gmBoss4LiveSpawner();
    // gmBoss4NextDropKind can advance a shared index, so it has to be called once per drop. The
    // state changes or the drop dies right after, which ensures that.
    w->dropKind = gmBoss4NextDropKind(s != nullptr ? s->bossLife : 0);
    // Kind 4 has no falling stage: its bomb is thrown from the drop's own position and the drop is
    // removed without a burst.
    if (w->dropKind == 4) {
        if (GM_OBJ_WORK* bomb = spawn(359, obj->pos.x, obj->pos.y, obj->parent))
            bomb->vel = GM_OBJ_VEC{2 * kPx, -3 * kPx, 0};
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    obj->stateProc = dropFly;
}

// Shared by ring balls (type 0) and drops (type 1), which use the same model and work struct but
// different start steps.
GM_OBJ_WORK* ballCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t type) {
    if (!modelReady(2))
        return nullptr;
    GM_ENE_COM_WORK* com = gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS4_BALL_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS4_BALL_WORK* w = ballOf(obj);
    w->ballType = type;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    obj->dispFlags |= 0x8400000;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    attach(obj, &w->model, 2, -1);
    com->rectTouch.flags |= GM_RECT_DISABLED;
    if (type == 0) {
        // Slots are given in order of creation and wrap after nine, so a tenth ball would share
        // slot 0.
        w->ballSlot = gmBoss4Ring.ringIndex % 9;
        gmBoss4Ring.ringIndex += 1;
        // The defence box is 28 px wide and 28 high, while the attack box inside it is just 2 by
        // 2, so the player meets the defence box first on most approaches.
        objHitRectSet3DActive(&com->rectDef, -14, -30, -16, 14, -2, 16);
        com->rectDef.onDefend = ballDefend;
        objHitRectSet3DActive(&com->rectAtk, -1, -9, -16, 1, -7, 16);
        com->rectAtk.onAttack = ballTouch;
        obj->stateProc = ballStart;
    } else {
        // A drop neither strikes nor can be hit; that starts with its bomb.
        com->rectDef.flags |= GM_RECT_DISABLED;
        com->rectAtk.flags |= GM_RECT_DISABLED;
        obj->stateProc = dropStart;
    }
    gsTaskSetRelease(childRelease, obj->taskHeader);
    return obj;
}

// ---- bombs ----

GM_BOSS4_BOMB_WORK* bombOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS4_BOMB_WORK*>(obj); }

// Marks the bomb to explode instead of doing so inside the hit callback; bombMain acts on the mark
// at the end of its call. For kinds 1 and up, a player holding left is also turned around.
void bombAttack(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_BOSS4_BOMB_WORK* w = bombOf(obj);
    if (GM_BOSS4_BODY_WORK* b = liveBody(obj))
        b->bodyFlag |= GM_BOSS4_PART_TURN;
    GM_OBJ_WORK* po = other != nullptr ? other->owner : nullptr;
    if (w->bombKind >= 1 && po != nullptr && po->category == kPlayerClass && gmPlyIsLeftHeld(po))
        gmPlyTurnAround(po);
    w->bombFlag |= GM_BOSS4_BOMB_EXPLODE;
}

// The type is checked before the cast to bomb work, because bombPush may be given an object of
// another sort.
bool grounded(GM_OBJ_WORK* obj) {
    const auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(obj);
    const bool bomb =
        com->mapRec != nullptr && com->mapRec->type >= 355 && com->mapRec->type <= 359;
    return bomb && (bombOf(obj)->bombFlag & GM_BOSS4_BOMB_READY) &&
           (obj->moveFlags & GM_MOVE_ON_GROUND);
}

void bombPush(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || other == nullptr || self->owner == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* a = self->owner;
    GM_OBJ_WORK* o = other->owner;
    if (a == o || !grounded(a) || !grounded(o))
        return;
    // Moves self's owner away from the other bomb, never the other one: 4 px at once plus 1 px per
    // call of speed, limited to 2 px either way.
    const int side = a->pos.x < o->pos.x ? -1 : 1;
    a->pos.x += side * 4 * kPx;
    a->vel.x += side * kPx;
    a->vel.x = a->vel.x > 2 * kPx ? 2 * kPx : (a->vel.x < -2 * kPx ? -2 * kPx : a->vel.x);
}

// Keeps the hidden bomb riding the run for 60 calls before it dies.
void bombExplodeMain(GM_OBJ_WORK* obj) {
    GM_BOSS4_BOMB_WORK* w = bombOf(obj);
    obj->pos.x += gmBoss4RunShift();
    w->bombLife += 1;
    if (w->bombLife >= 1)
        obj->dispFlags |= GM_DISP_HIDDEN;
    if (w->bombLife >= 60)
        obj->objFlags |= GM_OBJ_DEAD;
}

void bombExplode(GM_OBJ_WORK* obj) {
    GM_BOSS4_BOMB_WORK* w = bombOf(obj);
    const GM_BOSS4_BOMB_KIND& k = gmBoss4BombKinds[w->bombKind];
    // The explosion is centred 16 px above the bomb's position, which lies at its foot.
    const GM_OBJ_VEC at{obj->pos.x, obj->pos.y - 16 * kPx, 0x21000};
    if (GM_OBJ_WORK* fx =
            gmBoss4EffectCreate(obj, k.explosionSlot, &at, 0, nullptr, -1, nullptr, nullptr, 0))
        fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    w->com.rectAtk.flags |= GM_RECT_DISABLED;
    w->com.rectTouch.flags |= GM_RECT_DISABLED;
    w->com.rectDef.flags |= GM_RECT_DISABLED;
    obj->vel = GM_OBJ_VEC{};
    obj->gravity = 0;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    cue("Boss4_04");
    w->exploded = 1;
    w->bombLife = 0;
    obj->stateProc = bombExplodeMain;
}

FX32 clampSpeed(FX32 v) { return v > 2 * kPx ? 2 * kPx : (v < -2 * kPx ? -2 * kPx : v); }

// One call takes the bomb through nine steps whose order matters: flags raised by the hit
// callbacks, the module's orders and the fuse are gathered first, and the explosion at the end
// acts on them in the same call.
void bombMain(GM_OBJ_WORK* obj) {
    GM_BOSS4_BOMB_WORK* w = bombOf(obj);
    const GM_BOSS4_BOMB_KIND& k = gmBoss4BombKinds[w->bombKind];
    GM_ENE_COM_WORK* com = &w->com;
    // 1. The boxes once the jump motion has ended.
    if (!w->boxesSet && (obj->dispFlags & GM_DISP_MOTION_END)) {
        w->boxesSet = 1;
        // Kind 3 gets a 60 by 60 px attack box, the others 20 by 20. The creator left the boxes
        // disabled, so a bomb is harmless while its jump motion plays.
        if (w->bombKind == 3) {
            objHitRectSet3DActive(&com->rectAtk, -30, -60, -16, 30, 0, 16);
            objHitRectSet3DActive(&com->rectTouch, -44, -64, -16, 44, 4, 16);
        } else {
            objHitRectSet3DActive(&com->rectAtk, -10, -22, -16, 10, -2, 16);
            objHitRectSet3DActive(&com->rectTouch, -14, -26, -16, 18, 2, 16);
        }
        com->rectAtk.flags &= ~GM_RECT_DISABLED;
        com->rectTouch.flags &= ~GM_RECT_DISABLED;
        com->rectAtk.onAttack = bombAttack;
        objHitRectSetGroup(&com->rectTouch, 2, 4);
        com->rectTouch.onAttack = bombPush;
    }
    // 2. Riding the run; gravity by kind.
    if (w->bombKind >= 1) {
        // Kinds 1 and up move with the run, and kind 4 gains a further 4 px per call to the left.
        // Kind 0 stays in place apart from its hops.
        obj->pos.x += gmBoss4RunShift();
        if (w->bombKind == 4)
            obj->pos.x -= 4 * kPx;
        if (w->bombKind == 2 && w->pause <= 0)
            obj->pos.y += obj->vel.y;
    }
    if (obj->moveFlags & GM_MOVE_GRAVITY)
        obj->gravity = k.gravity;
    // 3. The scale back to 1.0.
    if (obj->scale.y < kPx)
        obj->scale.y = obj->scale.y * 104 / 100 > kPx ? kPx : obj->scale.y * 104 / 100;
    if (obj->scale.x > kPx)
        obj->scale.x = obj->scale.x * 95 / 100 < kPx ? kPx : obj->scale.x * 95 / 100;
    // 4. The module's orders.
    if (gmBoss4Ring.bombBlastAll)
        w->bombFlag |= GM_BOSS4_BOMB_EXPLODE;
    // This follows step 1 so that the guard also overrides the call in which the attack box is
    // enabled.
    if (gmBoss4Ring.bombGuard)
        com->rectAtk.flags |= GM_RECT_DISABLED;
    // 5. Landing. A bomb rising in its jump or hop is in the air: one made
    // at a drop's landing stands on the floor, and the ground probe holds an
    // object that is not in the air within a few pixels of the ground.
    if (w->inAir && obj->vel.y < 0)
        obj->moveFlags = (obj->moveFlags & ~GM_MOVE_ON_GROUND) | GM_MOVE_IN_AIR;
    if (w->inAir && (obj->moveFlags & GM_MOVE_ON_GROUND) && obj->vel.y >= 0) {
        w->inAir = 0;
        w->bombFlag |= GM_BOSS4_BOMB_READY;
        // The speed is saved before it is zeroed, because the next hop of kind 0 is worked out
        // from it.
        w->savedVelX = obj->vel.x;
        obj->vel = GM_OBJ_VEC{};
        obj->gravity = 0;
        obj->moveFlags &= ~GM_MOVE_GRAVITY;
        w->pause = k.pause;
        cue(w->bombKind == 3 ? "Boss4_03" : "Boss4_02");
    }
    // 6. The squash while pausing, then the hop.
    if (w->bombKind <= 3 && w->pause > 0) {
        // Step 3 eases the scale back first, so the squash must outweigh it. From 4096 the height
        // goes to 3686, then back to 3833 and down to 3449, with a floor of 0.6; the width grows
        // likewise up to 1.5.
        const FX32 sy = obj->scale.y * 9 / 10;
        const FX32 sx = obj->scale.x * 115 / 100;
        obj->scale.y = sy < kPx * 6 / 10 ? kPx * 6 / 10 : sy;
        obj->scale.x = sx > kPx * 3 / 2 ? kPx * 3 / 2 : sx;
        if (--w->pause == 0) {
            // Lifts the bomb off the floor so that the hop starts clear of the ground.
            obj->pos.y -= 4 * kPx;
            obj->moveFlags |= GM_MOVE_GRAVITY;
            obj->gravity = k.gravity;
            FX32 vx = k.hopX;
            if (w->bombKind == 0) {
                const GM_OBJ_WORK* po = gmMainWork.player;
                // The hop reverses 80 percent of the landing speed and adds 1.5 px towards the
                // player. A landing at -4096 gives 3276: with the player on the left the hop is
                // -2868, on the right 9420, which is cut to 8192. Without a player the right is
                // used.
                const FX32 from = -(w->savedVelX * 8 / 10);
                vx = po != nullptr && po->pos.x < obj->pos.x ? from - 6144 : 6144 + from;
                vx = clampSpeed(vx);
            }
            obj->vel = GM_OBJ_VEC{vx, k.hopY, 0};
            w->inAir = 1;
        }
    } else if (w->bombKind == 4 && w->pause > 0) {
        // Kind 4 only counts its pause down; it gets no squash and no hop.
        w->pause -= 1;
    }
    // 7. Facing the player.
    if (w->bombKind <= 3) {
        const GM_OBJ_WORK* po = gmMainWork.player;
        const int left = po != nullptr && po->pos.x < obj->pos.x;
        // A turn starts when the player changes sides, and also while phase is 0, so the first
        // call starts one even if the facing already matches.
        if (left != w->turn.facing || w->turn.phase == 0) {
            w->turn.facing = left;
            const uint16_t target = left ? kYawLeft : kYawRight;
            w->turn.startYaw = w->turn.yaw;
            // The cast to 16 bits wraps the difference to the short way round: from 0xD555 to
            // 0x2AAA it is 21845, 120 degrees through 0, instead of -43691.
            w->turn.change = static_cast<int16_t>(target - w->turn.yaw);
            w->turn.phase = 1;
            w->turn.phaseStep = 0x8000 / 5;
        }
        gmBoss4TurnStep(&w->turn);
        obj->angle.y = w->turn.yaw;
    }
    // 8. The fuse.
    if (w->fuseOn && --w->fuse <= 0) {
        w->fuseOn = 0;
        w->bombFlag |= GM_BOSS4_BOMB_EXPLODE;
    }
    // The flash step comes first in the condition because it has to run for all kinds. It returns
    // 1 when a flash is over, and kind 0 then starts another whose delay shrinks with the fuse: 15
    // calls at 100 left, 6 at 59, none below 20.
    if (gmBoss4FogFlashStep(&w->blink, obj) && w->bombKind == 0 && w->fuseOn)
        gmBoss4FogFlashStart(&w->blink, 1, w->fuse / 20 * 3, 3, 0, kRed);
    // 9. The explosion.
    if (w->bombFlag & GM_BOSS4_BOMB_EXPLODE)
        bombExplode(obj);
}

void bombStart(GM_OBJ_WORK* obj) {
    if (!ready())
        return;
    GM_BOSS4_BOMB_WORK* w = bombOf(obj);
    w->fuse = 300;
    w->fuseOn = 1;
    gmBoss4FogFlashStart(&w->blink, 1, 180, 5, 45, kRed);
    // Motion 0 is the jump motion whose end makes bombMain set the boxes.
    objChangeMotion(obj, 0, 0, 0);
    // The jump speeds are 3.5 px for kind 3, 2 px for kind 4 and 4.5 px for the rest, upward being
    // negative.
    obj->vel.y = w->bombKind == 3 ? -14336 : (w->bombKind == 4 ? -2 * kPx : -18432);
    obj->gravity = 410;
    obj->pos.z = 32 * kPx;
    gmSnmInit(&w->snm, obj, 1);
    cue("Boss4_01");
    w->inAir = 1;
    obj->stateProc = bombMain;
}

void bombRelease(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_BOSS4_BOMB_WORK*>(gsTaskGetWork(header));
    gmSnmRelease(&w->snm);
    childRelease(header);
}

}  // namespace

// ---- fog flash ----

void gmBoss4FogFlashStart(GM_BOSS4_FOG_FLASH* f, int32_t cycles, int32_t delay, int32_t frames,
                          int32_t pause, const float colour[3]) {
    // Starting again overwrites a flash that is still running, including its delay and phase.
    f->active = 1;
    f->cycles = cycles;
    f->delay = delay;
    // A cycle covers a full turn in frames + 1 steps. With 3 frames the step is 16384, giving
    // strengths of 0.5, 1 and 0.5, and the fourth step wraps back to 0.
    f->step = static_cast<int32_t>(zuDegreeToAngle(360.0f / static_cast<float>(frames + 1)));
    f->pause = pause;
    f->phase = 0;
    for (int i = 0; i < 3; ++i)
        f->colour[i] = colour[i];
}

// Returns 1 when no flash is running or the last cycle is over, and 0 while one is running or
// waiting, so the caller can use the result as a cue to start the next.
int gmBoss4FogFlashStep(GM_BOSS4_FOG_FLASH* f, GM_OBJ_WORK* obj) {
    if (!f->active)
        return 1;
    // Tested before the delay, so the pause set after the last cycle is not waited out. The fog is
    // reset in the call after that cycle ends.
    if (f->cycles <= 0) {
        GM_BOSS_FOG_FLASH none{};
        gmBossFogReset(&none, obj);
        f->active = 0;
        return 1;
    }
    if (f->delay > 0) {
        f->delay -= 1;
        return 0;
    }
    f->phase += f->step;
    if (f->phase > 0xFFFE) {
        f->cycles -= 1;
        // With the phase at 0 the strength below is 0 too, so the object carries no flash colour
        // during the pause.
        f->phase = 0;
        f->delay = f->pause;
    }
    const float amount = (1.0f - zuCos(static_cast<ANGLE16>(f->phase))) / 2.0f;
    gmBossSetFog(f->colour, obj, amount, 0.0f, 10000.0f);
    return 0;
}

// ---- throws ----

int32_t gmBoss4NextDropKind(int32_t life) {
    GM_BOSS4_RING& r = gmBoss4Ring;
    // Keeps the index inside the tables of 20 before it is used.
    r.dropIndex %= 20;
    if (!gmBoss4IsFinal() && life >= 3)
        return 1;  // the index only reduced, not advanced
    // The final boss uses table 2 at life 4 or more, 3 at life 3 and 4 below that. Otherwise life
    // 2 uses table 0 and lower values table 1.
    int table = 0;
    if (gmBoss4IsFinal())
        table = life >= 4 ? 2 : (life == 3 ? 3 : 4);
    else
        table = life == 2 ? 0 : 1;
    // Table entries count from 0 while drop kinds count from 1.
    const int32_t kind = gmBoss4DropKindTables[table][r.dropIndex] + 1;
    r.dropIndex = (r.dropIndex + 1) % 20;
    return kind;
}

// Releases a drop at the given node of the part, or at the body's position if the part is gone or
// either capture is not filled yet.
GM_OBJ_WORK* gmBoss4ThrowDrop(GM_BOSS4_BODY_WORK* b, int32_t node) {
    GM_OBJ_WORK* bodyObj = &b->com.obj;
    GM_OBJ_WORK* part = gmBoss4IsLive(b->animObj[1]) ? b->animObj[1] : nullptr;
    FX32 x = bodyObj->pos.x;
    FX32 y = bodyObj->pos.y;
    if (part != nullptr) {
        GM_BOSS4_PART_WORK* w = partOf(part);
        const int32_t item = node < GM_SNM_NODES ? w->snm.slot[node] : -1;
        const int32_t body2 = b->captureIdx[0];
        if (captured(&w->snm, item) && captured(&b->snm, body2)) {
            const float* n = w->snm.capture.items[item].mtx;
            const float* c = b->snm.capture.items[body2].mtx;
            // Only the distance between the node and the body's node 2 is taken from the captures,
            // and it is added to the body's current x. For y the captured height is used directly,
            // negated because y grows downward in the field.
            x = bodyObj->pos.x + static_cast<FX32>((n[12] - c[12]) * 4096.0f);
            y = static_cast<FX32>(-n[13] * 4096.0f);
        }
    }
    y += 22 * kPx;
    // The body becomes the parent, and the drop passes that parent on to its bomb, so both can
    // reach the body through liveBody.
    GM_OBJ_WORK* drop = spawn(GM_BOSS4_TYPE_DROP, x, y, bodyObj);
    if (drop == nullptr)
        return nullptr;
    GM_BOSS4_RING& r = gmBoss4Ring;
    r.throwIndex %= 20;
    const FX32 vx = gmBoss4ThrowSpeedTable[r.throwIndex] ? -kPx : -2 * kPx;
    // The index moves on only after a drop was really made, so a failed spawn does not use up a
    // table entry.
    r.throwIndex = (r.throwIndex + 1) % 20;
    drop->vel = GM_OBJ_VEC{vx, -2 * kPx, 0};
    drop->pos.z = 0;
    return drop;
}

// ---- creators ----

GM_OBJ_WORK* gmBoss4PartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (!modelReady(1))
        return nullptr;
    GM_ENE_COM_WORK* com = gmEneCreate(0x150A, record, x, y, sizeof(GM_BOSS4_PART_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS4_PART_WORK* w = partOf(obj);
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    attach(obj, &w->model, 1, GM_BOSS4_SLOT_PART_MOTION);
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    obj->dispFlags |= 0x8400004;
    // The part has no hit boxes of its own; it reacts to hits through the body's flags.
    com->rectDef.flags |= GM_RECT_DISABLED;
    com->rectAtk.flags |= GM_RECT_DISABLED;
    com->rectTouch.flags |= GM_RECT_DISABLED;
    w->turn = GM_BOSS4_TURN{0, 0, 0, 0x7FFF, 0, 0};  // facing the viewer
    obj->stateProc = partStart;
    gsTaskSetRelease(partRelease, obj->taskHeader);
    return obj;
}

GM_OBJ_WORK* gmBoss4BallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return ballCreate(record, x, y, 0);
}

GM_OBJ_WORK* gmBoss4DropCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return ballCreate(record, x, y, 1);
}

GM_OBJ_WORK* gmBoss4BombCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Types 355 to 359 give kinds 0 to 4; a missing record or another type gives kind 0, which
    // keeps the table index in range.
    const int32_t kind =
        record != nullptr && record->type >= 355 && record->type <= 359 ? record->type - 355 : 0;
    const GM_BOSS4_BOMB_KIND& k = gmBoss4BombKinds[kind];
    if (!modelReady(k.model))
        return nullptr;
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_ENE_PRIORITY, record, x, y + 16 * kPx, sizeof(GM_BOSS4_BOMB_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS4_BOMB_WORK* w = bombOf(obj);
    w->bombKind = kind;
    attach(obj, &w->model, k.model, GM_BOSS4_SLOT_BOMB_MOTION);
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    obj->dispFlags |= 0x8400000;
    obj->probeBox[0] = -20;
    obj->probeBox[1] = -44;
    obj->probeBox[2] = 20;
    obj->probeBox[3] = -4;
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_NO_TERRAIN | GM_MOVE_NO_MAP)) | GM_MOVE_GRAVITY;
    com->rectDef.flags |= GM_RECT_DISABLED;
    com->rectAtk.flags |= GM_RECT_DISABLED;
    com->rectTouch.flags |= GM_RECT_DISABLED;
    // A blast order left from earlier would make the new bomb explode in its first bombMain call.
    gmBoss4Ring.bombBlastAll = 0;
    // Kinds 1 and up can be pushed by other bombs as soon as they touch ground; kind 0 gets this
    // bit at its first landing.
    if (kind >= 1)
        w->bombFlag = GM_BOSS4_BOMB_READY;
    w->turn.facing = 1;
    w->turn.yaw = kYawLeft;
    obj->stateProc = bombStart;
    gsTaskSetRelease(bombRelease, obj->taskHeader);
    return obj;
}
