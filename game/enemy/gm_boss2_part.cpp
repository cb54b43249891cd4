// The zone-2 boss's rider part (reactions and smoke on the body's node 2),
// its bombs (hang at node 20, fall, fuse, burst into two shots) and its
// effect objects (jet, rage, route-dash layers and end, landing, shots and
// the effects at node 2).
#include <cstring>

#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_boss2.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

namespace {

// Runs the pieces that hang on the boss body: rider, bombs and effects. Each finds the body
// through its parent link and works with it through bits in bodyFlag: a request bit found there is
// cleared as it is acted on, and hits by bombs or shots set GM_BOSS2_PLAYER_TOUCHED, which the
// idle rider uses up. Rider and bomb sit in a start state until the spawner is linked, then a main
// procedure calls a replaceable routine pointer on each run. Effects passed through countIn stay
// in the spawner's childCount until their release.
constexpr FX32 kPx = 4096;

// These casts need the object work to be the first member of the larger work. They check nothing,
// so the caller must know which kind of object it holds.
GM_BOSS2_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS2_BODY_WORK*>(obj); }
GM_BOSS2_RIDER_WORK* riderOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS2_RIDER_WORK*>(obj);
}
GM_BOSS2_BOMB_WORK* bombOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS2_BOMB_WORK*>(obj); }
GM_BOSS2_EFFECT_WORK* effectOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS2_EFFECT_WORK*>(obj);
}

// The live test comes first, so spawnFlag is not read from a spawner that is gone.
bool linked(GM_OBJ_WORK* spawner) {
    return gmBoss1IsLive(spawner) &&
           (reinterpret_cast<GM_BOSS2_SPAWNER_WORK*>(spawner)->spawnFlag & GM_BOSS2_SPAWN_LINKED);
}
bool motionEnded(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MOTION_END) != 0; }
// Only marks the object; the code that follows in the same run can still use its work.
void dieAtEnd(GM_OBJ_WORK* obj) {
    if (motionEnded(obj))
        obj->objFlags |= GM_OBJ_DEAD;
}
void setFlag(GM_OBJ_WORK* obj, uint32_t flag, bool on) {
    if (on)
        obj->dispFlags |= flag;
    else
        obj->dispFlags &= ~flag;
}

// Places the object (rotated) or effect at a capture item of the body once
// the body's model has drawn.
bool captured(GM_BOSS2_BODY_WORK* b, int32_t item) {
    // An item outside the table becomes -1 and fails the next test, so captureIdx is not read out
    // of bounds.
    const int32_t i = item >= 0 && item < GM_BOSS2_BODY_ITEMS ? b->captureIdx[item] : -1;
    // Element 15 of a drawn node matrix is not zero, so zero stands for a matrix that has not been
    // filled. The part then keeps the position it had.
    return i >= 0 && i < b->snm.capture.count && b->snm.capture.items[i].mtx[15] != 0.0f;
}
void placeObject(GM_OBJ_WORK* obj, GM_BOSS2_BODY_WORK* b, int32_t item) {
    if (captured(b, item))
        gmBossSetObjectToNode(obj, &b->snm.capture, b->captureIdx[item], nullptr, 1);
}
void placeEffect(GM_OBJ_WORK* fx, GM_BOSS2_BODY_WORK* b, int32_t item) {
    if (captured(b, item))
        gmBossSetEffectToNode(fx, &b->snm.capture, b->captureIdx[item], nullptr);
}

// The body a part reads through its parent link, while it lives.
GM_BOSS2_BODY_WORK* parentBody(GM_OBJ_WORK* obj) {
    // Gives null once the body is gone, so callers must test it. It suits objects whose parent is
    // the body; the rider's smoke has the rider as parent and reads that link itself.
    return gmBoss1IsLive(obj->parent) ? bodyOf(obj->parent) : nullptr;
}

// ---- counted effects ----

void countedRelease(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_BOSS2_EFFECT_WORK*>(gsTaskGetWork(header));
    // The spawner link lies in the effect's own work, so the count is dropped before objRelease.
    gmBoss2ChildEnded(w->spawner);
    objRelease(header);
}
// The effect counts in the spawner's childCount until its release.
void countIn(GM_OBJ_WORK* fx, GM_OBJ_WORK* spawner) {
    // The effect must have been built with the size of GM_BOSS2_EFFECT_WORK, or this write lands
    // outside its work. Call it once per effect: a second call would add to the count twice while
    // the release takes off one.
    effectOf(fx)->spawner = spawner;
    gmBoss2ChildMade(spawner);
    gsTaskSetRelease(countedRelease, fx->taskHeader);
}

// ---- rider ----

void riderNone(GM_OBJ_WORK*) {}
// Declared ahead because the two wait routines return to it and it starts riderLaughWait itself.
void riderIdle(GM_OBJ_WORK* obj);
void riderLaughWait(GM_OBJ_WORK* obj) {
    if (!motionEnded(obj))
        return;
    GM_BOSS2_RIDER_WORK* r = riderOf(obj);
    // Resuming also clears the motion-end flag, so the next reaction does not see the end of this
    // one.
    gmBoss2RiderResume(r);
    r->partRoutine = riderIdle;
}
void riderHurtWait(GM_OBJ_WORK* obj) {
    if (!motionEnded(obj))
        return;
    GM_BOSS2_RIDER_WORK* r = riderOf(obj);
    // With this bit clear, smokeMain stops the smoke that the hurt request started.
    r->partFlag &= ~GM_BOSS2_RIDER_SMOKE;
    gmBoss2RiderResume(r);
    r->partRoutine = riderIdle;
}
// Only this routine uses up the touch bit. A touch that comes during a laugh or a hurt motion is
// therefore not cleared by the rider, and can start a laugh once it is idle again.
void riderIdle(GM_OBJ_WORK* obj) {
    GM_BOSS2_BODY_WORK* b = parentBody(obj);
    if (b == nullptr || !(b->bodyFlag & GM_BOSS2_PLAYER_TOUCHED))
        return;
    b->bodyFlag &= ~GM_BOSS2_PLAYER_TOUCHED;
    GM_BOSS2_RIDER_WORK* r = riderOf(obj);
    gmBoss2RiderReact(r, 0);
    r->partRoutine = riderLaughWait;
}

// The smoke stops once the rider's smoke bit is clear and goes when it ends.
void smokeMain(GM_OBJ_WORK* fx) {
    GM_OBJ_WORK* rider = fx->parent;
    // The rider's flag is read only while the rider lives; without it the smoke just plays to its
    // end.
    if (gmBoss1IsLive(rider) && !(riderOf(rider)->partFlag & GM_BOSS2_RIDER_SMOKE))
        objEffectStop(fx);
    dieAtEnd(fx);
}
void riderSmoke(GM_OBJ_WORK* rider) {
    GM_OBJ_WORK* fx = gmEffCreate(99, rider);
    if (fx == nullptr)
        return;
    if (fx->effect != nullptr)
        fx->effect->offset.y += 32.0f;
    // Replaces the procedure gmEffCreate gave the effect, so the smoke can follow the rider's
    // smoke bit.
    fx->stateProc = smokeMain;
}

// Order matters: the rider is placed, its routine runs, then the requests are read. A request can
// so override the routine chosen in the same run, and when smoke and hurt are both pending the
// hurt reaction decides the final routine.
void riderMain(GM_OBJ_WORK* obj) {
    GM_BOSS2_BODY_WORK* b = parentBody(obj);
    if (b == nullptr)
        return;
    GM_BOSS2_RIDER_WORK* r = riderOf(obj);
    placeObject(obj, b, GM_BOSS2_ITEM_NODE2);
    if (r->partRoutine != nullptr)
        r->partRoutine(obj);
    if (b->bodyFlag & GM_BOSS2_REQ_RIDER_SMOKE) {
        b->bodyFlag &= ~GM_BOSS2_REQ_RIDER_SMOKE;
        // The bit tells that smoke is already running, so a repeated request adds no second one.
        if (!(r->partFlag & GM_BOSS2_RIDER_SMOKE))
            riderSmoke(obj);
        r->partFlag |= GM_BOSS2_RIDER_SMOKE;
        // Parks the rider: riderNone neither reacts to touches nor clears the smoke bit, so the
        // smoke goes on unless a hurt request installs riderHurtWait.
        r->partRoutine = riderNone;
    }
    if (b->bodyFlag & GM_BOSS2_REQ_RIDER_HURT) {
        b->bodyFlag &= ~GM_BOSS2_REQ_RIDER_HURT;
        gmBoss2RiderReact(r, 1);
        riderSmoke(obj);
        r->partFlag |= GM_BOSS2_RIDER_SMOKE;
        r->partRoutine = riderHurtWait;
    }
    if (b->bodyFlag & GM_BOSS2_REQ_RIDER_TEXTURE) {
        // Cleared before the model test, so a rider without a model drops the request instead of
        // keeping it pending.
        b->bodyFlag &= ~GM_BOSS2_REQ_RIDER_TEXTURE;
        if (obj->model != nullptr) {
            obj->model->drawState.texOffset[0] = {2, 0.5f, 0.0f};
            obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
        }
    }
    // Hold and hidden are copied from the body on each run, so setting them on the rider elsewhere
    // does not last.
    setFlag(obj, GM_DISP_HOLD, (b->com.obj.dispFlags & GM_DISP_HOLD) != 0);
    setFlag(obj, GM_DISP_HIDDEN, (b->bodyFlag & GM_BOSS2_RIDER_HIDDEN) != 0);
}

// Waits for the link so that the parent and the spawner are in place, then runs riderMain at once,
// which puts the rider on its node without a run's delay.
void riderStart(GM_OBJ_WORK* obj) {
    GM_BOSS2_RIDER_WORK* r = riderOf(obj);
    if (!linked(r->spawner))
        return;
    r->partRoutine = riderIdle;
    obj->stateProc = riderMain;
    riderMain(obj);
}

// ---- bomb ----

void setBodyTouched(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (self == nullptr || self->owner == nullptr)
        return;
    // The attack boxes of bombs and shots both end here. It works for shots because gmBoss2Shot
    // gives them the bomb's parent; with the body gone the hit is not reported.
    if (GM_BOSS2_BODY_WORK* b = parentBody(self->owner))
        b->bodyFlag |= GM_BOSS2_PLAYER_TOUCHED;
}

// Runs until the flash reports its end. The shots are made before the bomb is marked dead because
// they take position, parent and spawner from it.
void bombBurst(GM_OBJ_WORK* obj) {
    GM_BOSS2_BOMB_WORK* w = bombOf(obj);
    if (!gmBossFogFlashStep(&w->blink, obj))
        return;
    gmBoss2Shot(obj, 1.0f);
    gmBoss2Shot(obj, -1.0f);
    // Made without a parent and given a copy of the position, so it does not depend on the bomb
    // that is about to go.
    if (GM_OBJ_WORK* fx = gmEffCreate(11, nullptr))
        fx->pos = obj->pos;
    obj->objFlags |= GM_OBJ_DEAD;
    gsSoundPlaySe(nullptr, "Boss2_03");
}
// The first 119 runs only count; the 120th starts the flash. The landing effect is shown here,
// when the fuse runs out, and not when the bomb touches the ground.
void bombFuse(GM_OBJ_WORK* obj) {
    GM_BOSS2_BOMB_WORK* w = bombOf(obj);
    if (++w->fuse < 120)
        return;
    gmBossFogFlashStart(&w->blink, obj, 16.0f);
    gmBoss2LandingEffect(obj);
    w->bombRoutine = bombBurst;
}
void bombFall(GM_OBJ_WORK* obj) {
    if (obj->moveFlags & GM_MOVE_ON_GROUND) {
        // The fuse counts from ground contact, so the time spent falling does not shorten it.
        bombOf(obj)->fuse = 0;
        bombOf(obj)->bombRoutine = bombFuse;
    }
}
// Keeps the bomb on its node until the fall request comes. Clearing the request makes it good for
// one bomb.
void bombHang(GM_OBJ_WORK* obj) {
    GM_BOSS2_BODY_WORK* b = parentBody(obj);
    if (b == nullptr)
        return;
    placeObject(obj, b, GM_BOSS2_ITEM_BOMB);
    if (b->bodyFlag & GM_BOSS2_REQ_BOMB_FALL) {
        b->bodyFlag &= ~GM_BOSS2_REQ_BOMB_FALL;
        // Gravity was taken off in gmBoss2BombCreate; from here the bomb is no longer moved to the
        // node.
        obj->moveFlags |= GM_MOVE_GRAVITY;
        bombOf(obj)->bombRoutine = bombFall;
    }
}
void bombMain(GM_OBJ_WORK* obj) {
    // A routine may replace bombRoutine while it runs; the new one gets its first call on the next
    // run.
    if (GM_OBJ_PROC routine = bombOf(obj)->bombRoutine)
        routine(obj);
}
void bombStart(GM_OBJ_WORK* obj) {
    GM_BOSS2_BOMB_WORK* w = bombOf(obj);
    if (!linked(w->spawner))
        return;
    w->bombRoutine = bombHang;
    obj->stateProc = bombMain;
    bombMain(obj);
}

// ---- effects ----

void jetMain(GM_OBJ_WORK* fx) {
    if (GM_BOSS2_BODY_WORK* b = parentBody(fx)) {
        // The effect is told to stop but still follows the node until its motion ends, so it can
        // fade out in place.
        if (!(b->bodyFlag & GM_BOSS2_JET))
            objEffectStop(fx);
        placeEffect(fx, b, GM_BOSS2_ITEM_NODE2);
    }
    dieAtEnd(fx);
}

// The dieAtEnd value picks the ending: 0 never marks the effect dead here, 1 does so at the
// motion's end, and 2 turns into 1 after 64 runs.
void rageMain(GM_OBJ_WORK* fx) {
    GM_BOSS2_EFFECT_WORK* w = effectOf(fx);
    if (GM_BOSS2_BODY_WORK* b = parentBody(fx)) {
        if (!(b->bodyFlag & GM_BOSS2_RAGE_EFFECTS))
            objEffectStop(fx);
        fx->angle.y = b->com.obj.angle.y;
        placeEffect(fx, b, w->item);
    }
    // The test order keeps the timer still in the other modes. On the 64th run the mode becomes 1,
    // and the check below already applies in that same run.
    if (w->dieAtEnd == 2 && ++w->timer >= 64) {
        if (fx->effect != nullptr)
            fx->effect->offset.y -= 4.0f;
        w->dieAtEnd = 1;
    }
    if (w->dieAtEnd == 1)
        dieAtEnd(fx);
}

// Unlike the jet and rage effects, a route layer goes at once when its bit clears or the body is
// gone, without waiting for its motion.
void routeMain(GM_OBJ_WORK* fx) {
    GM_BOSS2_BODY_WORK* b = parentBody(fx);
    if (b == nullptr || !(b->bodyFlag & GM_BOSS2_ROUTE_EFFECTS))
        fx->objFlags |= GM_OBJ_DEAD;
}

// Range checks are turned off for shots, so leaving the view by 64 is tested here; without it a
// shot that misses would stay until its motion ended.
void shotMain(GM_OBJ_WORK* fx) {
    if (motionEnded(fx) || objIsOutOfView(fx->pos.x, fx->pos.y, 64, 0, 0, 0, 0))
        fx->objFlags |= GM_OBJ_DEAD;
}

void nodeEffectMain(GM_OBJ_WORK* fx) {
    if (GM_BOSS2_BODY_WORK* b = parentBody(fx))
        placeEffect(fx, b, GM_BOSS2_ITEM_NODE2);
}

// A layer of the route dash (or its end) from the boss archive's member.
GM_OBJ_WORK* routeLayer(GM_BOSS2_BODY_WORK* b, int32_t member, int32_t slot, bool model,
                        float scale, GM_EFF_MAIN_PROC main) {
    // A full turn is 65536 units, so 0x3FFF is just under 90 degrees. 0xC001 becomes -16383 as
    // int16_t, the same angle the other way.
    const int16_t yaw =
        static_cast<int16_t>((b->com.obj.dispFlags & GM_DISP_MIRROR_X) ? 0xC001 : 0x3FFF);
    // Same field order as in gmBoss2EffectCreate: 64.0f is the z offset, and scale and main come
    // near the end.
    const GM_EFF_ROW row{member, 0,   0x13, 0.0f,  0.0f, 64.0f,
                         0,      yaw, 0,    scale, main, model ? 5 : -1};
    void* archive = gmStageFiles.bossArchive;
    // An archive that fails its check is passed on as null, the same value gmBoss2EffectCreate
    // passes.
    if (archive != nullptr && !objResCheckArchive(archive, gmStageFiles.bossArchiveSize))
        archive = nullptr;
    GM_OBJ_WORK* fx = gmEffBuildFromRow(
        sizeof(GM_BOSS2_EFFECT_WORK), &b->com.obj, &row, archive, slot,
        model ? GM_BOSS2_SLOT_ROUTE_TEX : GM_BOSS2_SLOT_EFFECT_TEX,
        model ? GM_BOSS2_SLOT_ROUTE_TEXLIST : GM_BOSS2_SLOT_EFFECT_TEXLIST,
        model ? GM_BOSS2_SLOT_ROUTE_MODEL_DATA : -1, model ? GM_BOSS2_SLOT_ROUTE_MODEL : -1);
    if (fx != nullptr)
        countIn(fx, b->spawner);
    return fx;
}

}  // namespace

// ---- rider ----

GM_OBJ_WORK* gmBoss2RiderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Nothing is made before the model set can be used, since the model is attached right away.
    if (!gmBoss2SetUsable())
        return nullptr;
    GM_ENE_COM_WORK* com = gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS2_RIDER_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    gmBoss2AttachModel(obj, &riderOf(obj)->model, 2, GM_BOSS2_SLOT_RIDER_MOTION);
    obj->dispFlags |= 0x400005;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    // The rider neither hits nor can be hit; its reactions come solely from the body's bits.
    for (GM_HIT_RECT* r : {&com->rectDef, &com->rectAtk, &com->rectTouch})
        r->flags |= GM_RECT_CONTACT | GM_RECT_DISABLED;
    // The node decides the position, so gravity, terrain and map must not move the rider as well.
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN | GM_MOVE_NO_MAP;
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    riderOf(obj)->ownMotion = -1;
    obj->stateProc = riderStart;
    return obj;
}

void gmBoss2RiderReact(GM_BOSS2_RIDER_WORK* r, int32_t row) {
    if (row < 0 || row > 2)
        return;
    // Both tests are needed: gmBoss2RiderResume clears the flag but leaves ownMotion, so the row
    // alone would block a second laugh after the first had ended.
    if ((r->partFlag & GM_BOSS2_RIDER_OWN_MOTION) && r->ownMotion == row)
        return;
    GM_OBJ_WORK* obj = &r->com.obj;
    const GM_BOSS_MOTION_REC& rec = gmBoss2RiderReactTable[row];
    r->partFlag |= GM_BOSS2_RIDER_OWN_MOTION;
    r->ownMotion = row;
    if (obj->model == nullptr)
        return;
    objChangeMotion(obj, rec.motion, rec.loop, rec.blend != 0);
    obj->model->curSpeed = rec.speed;
    obj->model->blendStep = rec.blendStep;
}

void gmBoss2RiderResume(GM_BOSS2_RIDER_WORK* r) {
    GM_OBJ_WORK* obj = &r->com.obj;
    r->partFlag &= ~GM_BOSS2_RIDER_OWN_MOTION;
    GM_BOSS2_BODY_WORK* b = parentBody(obj);
    // Done before the early return, so the end flag of the reaction is cleared even when there is
    // no body row to go back to.
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    if (obj->model == nullptr || b == nullptr || b->motionIdx < 0 ||
        b->motionIdx >= GM_BOSS2_MOTION_ROWS)
        return;
    // Column 1 holds the rider's motion. For row 6, for example, the body plays motion 10 and the
    // rider motion 6.
    const GM_BOSS_MOTION_REC& rec = gmBoss2MotionTable[b->motionIdx][1];
    // The reaction becomes the blend source; the body's row plays again.
    objBlendModelMotion(obj->model, rec.motion);
    obj->model->blend = 1.0f;
    if (rec.loop)
        obj->dispFlags |= GM_DISP_LOOP;
    // Takes over the body's frame so that both play the shared row in step.
    if (b->com.obj.model != nullptr)
        obj->model->curFrame = b->com.obj.model->curFrame;
}

// ---- bomb ----

GM_OBJ_WORK* gmBoss2BombCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (!gmBoss2SetUsable())
        return nullptr;
    GM_ENE_COM_WORK* com = gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS2_BOMB_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    gmBoss2AttachModel(obj, &bombOf(obj)->model, 0, -1);
    GM_HIT_RECT* atk = &com->rectAtk;
    objHitRectSet3DActive(atk, -8, -8, -16, 8, 8, 16);
    atk->offset = GM_OBJ_VEC{};
    // The attack box is the bomb's one active box; the two below are disabled, so the bomb can
    // hurt but not be hit.
    atk->flags = (atk->flags | GM_RECT_CONTACT) & ~GM_RECT_DISABLED;
    atk->onAttack = setBodyTouched;
    com->rectDef.flags |= GM_RECT_DISABLED;
    com->rectTouch.flags |= GM_RECT_DISABLED;
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_OWN_DRAW_STATE;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    // It hangs under the body until the body lets it fall.
    obj->moveFlags &= ~(GM_MOVE_NO_TERRAIN | GM_MOVE_GRAVITY);
    // bombFall waits for the ground flag, so the bomb needs a probe box, and terrain must stay
    // enabled above.
    objSetProbeBox(obj, -4, -8, 4, 6);
    obj->stateProc = bombStart;
    return obj;
}

// ---- effects ----

GM_OBJ_WORK* gmBoss2EffectCreate(int32_t slot, int32_t mode, GM_OBJ_WORK* parent, int32_t rotZ,
                                 float x, float y, float z) {
    // gmEffMainDieAtEnd is the starting procedure. Landing effects keep it, while rage effects and
    // shots put their own in its place.
    const GM_EFF_ROW row{0,
                         mode,
                         parent != nullptr ? 0x13 : 0x1,
                         x,
                         y,
                         z,
                         0,
                         0,
                         static_cast<int16_t>(rotZ),
                         1.0f,
                         gmEffMainDieAtEnd,
                         -1};
    GM_OBJ_WORK* fx =
        gmEffBuildFromRow(sizeof(GM_BOSS2_EFFECT_WORK), parent, &row, nullptr, slot,
                          GM_BOSS2_SLOT_EFFECT_TEX, GM_BOSS2_SLOT_EFFECT_TEXLIST, -1, -1);
    if (fx == nullptr)
        return nullptr;
    fx->dispFlags |= GM_DISP_NO_ROTATION;
    fx->moveFlags |= GM_MOVE_NO_TERRAIN;
    fx->objFlags |= 0x13;
    return fx;
}

GM_OBJ_WORK* gmBoss2JetEffect(GM_BOSS2_BODY_WORK* b) {
    GM_OBJ_WORK* fx = gmEffCreateBossEffect(4, &b->com.obj);
    if (fx == nullptr)
        return nullptr;
    // jetMain places the effect on the node, so the ordinary follow of the parent is turned off.
    fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    if (fx->effect != nullptr)
        fx->effect->offset.z -= 30.0f;
    fx->stateProc = jetMain;
    // GM_BOSS2_JET must be set before this call: jetMain runs at once and stops the effect if the
    // bit is clear.
    jetMain(fx);
    return fx;
}

void gmBoss2RageEffects(GM_BOSS2_BODY_WORK* b) {
    // Set before the effects exist, because rageMain stops an effect that finds this bit clear.
    b->bodyFlag |= GM_BOSS2_RAGE_EFFECTS;
    for (const GM_BOSS2_RAGE_ROW& r : gmBoss2RageTable) {
        GM_OBJ_WORK* fx = gmBoss2EffectCreate(r.slot, 2, &b->com.obj, r.rotZ, 0.0f, 0.0f, 0.0f);
        if (fx == nullptr)
            continue;
        countIn(fx, b->spawner);
        GM_BOSS2_EFFECT_WORK* w = effectOf(fx);
        w->item = r.node - 1;  // nodes 3-15 are items 2-14
        w->dieAtEnd = r.dieAtEnd;
        fx->stateProc = rageMain;
    }
}

// Needs GM_BOSS2_ROUTE_EFFECTS set by the time the layers first run, or routeMain marks them dead.
void gmBoss2RouteEffects(GM_BOSS2_BODY_WORK* b) {
    routeLayer(b, 11, GM_BOSS2_SLOT_ROUTE_1, true, 3.2f, routeMain);
    routeLayer(b, 12, GM_BOSS2_SLOT_ROUTE_2, false, 1.0f, routeMain);
}

// Not bound to the route bit: it plays to its end after the dash is over.
GM_OBJ_WORK* gmBoss2RouteEndEffect(GM_BOSS2_BODY_WORK* b) {
    return routeLayer(b, 13, GM_BOSS2_SLOT_ROUTE_END, true, 3.2f, gmEffMainDieAtEnd);
}

GM_OBJ_WORK* gmBoss2LandingEffect(GM_OBJ_WORK* bomb) {
    GM_OBJ_WORK* fx = gmBoss2EffectCreate(GM_BOSS2_SLOT_LANDING, 1, nullptr, 0, 0.0f, 0.0f, 0.0f);
    if (fx == nullptr)
        return nullptr;
    fx->pos = GM_OBJ_VEC{bomb->pos.x, bomb->pos.y, bomb->pos.z + 32 * kPx};
    countIn(fx, bombOf(bomb)->spawner);
    return fx;
}

GM_OBJ_WORK* gmBoss2Shot(GM_OBJ_WORK* bomb, float xSpeed) {
    GM_OBJ_WORK* fx = gmBoss2EffectCreate(GM_BOSS2_SLOT_SHOT, 2, nullptr, 0, 0.0f, 0.0f, 0.0f);
    if (fx == nullptr)
        return nullptr;
    // The net result is hit boxes on and range check off; shotMain does its own view test.
    fx->objFlags =
        (fx->objFlags & ~(GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK)) | GM_OBJ_NO_RANGE_CHECK;
    fx->moveFlags |= GM_MOVE_NO_TERRAIN;
    fx->viewMargin = 64;
    const uint16_t atkBits[2] = {0, 6};
    const uint16_t immune[2] = {0xFFFB, 0xFFFB};
    gmEffInitHitRectPair(fx, atkBits, immune);
    GM_EFF_OBJ* eff = &effectOf(fx)->eff;
    objHitRectSet3DActive(&eff->rectAtk, -8, -8, -16, 8, 8, 16);
    eff->rectAtk.offset = GM_OBJ_VEC{};
    eff->rectAtk.flags |= GM_RECT_CONTACT;
    eff->rectAtk.onAttack = setBodyTouched;
    eff->rectDef.flags |= GM_RECT_DISABLED | GM_RECT_CONTACT;
    fx->pos = bomb->pos;
    fx->moveFlags |= 0x8090;
    // Built without a parent, so the link is set by hand for setBodyTouched to find the body.
    fx->parent = bomb->parent;
    // Fixed point with 4096 to a pixel: 1.0 gives 4096, one pixel, and -1.0 gives the same to the
    // other side.
    fx->vel.x = static_cast<FX32>(xSpeed * 4096.0f);
    fx->vel.y = -4 * kPx;
    countIn(fx, bombOf(bomb)->spawner);
    fx->stateProc = shotMain;
    return fx;
}

// As with the jet, the parent follow is off and the first placement happens before returning, so
// the effect does not show at a stale position.
GM_OBJ_WORK* gmBoss2NodeEffect(GM_BOSS2_BODY_WORK* b, int32_t kind, float z) {
    GM_OBJ_WORK* fx = gmEffCreateBossEffect(kind, &b->com.obj);
    if (fx == nullptr)
        return nullptr;
    fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    if (fx->effect != nullptr)
        fx->effect->offset.z += z;
    fx->stateProc = nodeEffectMain;
    nodeEffectMain(fx);
    return fx;
}
