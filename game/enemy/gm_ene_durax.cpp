// The flying gunner: patrol, turn, sight and attack, its node capture and
// engine glows, and the shot it shares with the glass enemy.
#include "game/enemy/gm_ene_durax.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_node.h"
#include "library/zu/zu_object.h"

namespace {

// Runs a flying enemy as a small state machine held in the object's state pointer: patrol leads to
// turn and back, and a player met by the sight rectangle switches to the attack, which ends in
// patrol again. The sight callback fixes the shot's speed and angle in the work, and the attack
// state spends them later. Drawing feeds the other path: the model's after-motion routine writes
// node matrices into the work, and the glow effects read them to stay on the engines. Captures
// must therefore hold a usable position before the first glow is made.
constexpr uint16_t kPlayerClass = 1;
constexpr GM_ENE_PATROL kPatrol = {0x1000, 0xCC, 10 * GM_ENE_PIXEL, GM_ENE_DURAX_TURN_RIGHT,
                                   GM_ENE_DURAX_TURN_LEFT};
// 65536 / (2 * pi): a full turn is 0x10000 angle units, so 30 degrees is 0x1555.
constexpr float kRadiansToAngle = 10430.378f;
constexpr float kShotSpeed = 9216.0f;  // 2.25 px a frame
constexpr FX32 kSightLift = 40 * GM_ENE_PIXEL;
constexpr float kGlowShift = -3.0f;
constexpr int32_t kAimFrames = 15;
constexpr int32_t kFireFrames = 30;
// The angle windows, 30 to 60 degrees below the horizontal ahead.
constexpr int32_t kRightFrom = 0x1555, kRightTo = 0x2AAA;
// Measured from the right with y growing downwards, so the left window is the right one mirrored:
// 120 to 150 degrees.
constexpr int32_t kLeftFrom = 0x5556, kLeftTo = 0x6AAB;

// The cast holds only while the object is the first thing in the work, and only for objects made
// with this work size.
GM_ENE_DURAX_WORK* duraxOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_DURAX_WORK*>(obj); }

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }

// The last model that lacked a captured node, named once.
const ZUS_OBJECT* namedShortModel = nullptr;

void hitCheck(GM_OBJ_WORK* obj) { objHitRectRegisterOwned(&duraxOf(obj)->sight, obj); }

// The default movement plus the glows forgotten once they are dead.
void duraxMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_ENE_DURAX_WORK* w = duraxOf(obj);
    // Taken by reference so that the null lands in the work; a stale pointer would later reach
    // objEffectStop through stopGlows.
    for (GM_OBJ_WORK*& g : w->glow)
        g = gmEneForgetDead(g);
}

// A glow follows its node and takes its parent's body angle.
void glowMain(GM_OBJ_WORK* glow) {
    gmEneNodeEffectMain(glow);
    // Tested after the node routine, which flags the glow dead when its parent is gone or dying.
    if (glow->parent != nullptr && !(glow->objFlags & GM_OBJ_DEAD))
        glow->angle.z = glow->parent->angle.z;
}

// Overwrites both glow pointers, so earlier glows must have been let go through stopGlows first.
void makeGlows(GM_OBJ_WORK* obj) {
    GM_ENE_DURAX_WORK* w = duraxOf(obj);
    for (int i = 0; i < 2; ++i) {
        GM_ENE_NODE_CAPTURE* node = &w->node[GM_ENE_DURAX_NODE_GLOW0 + i];
        // Set before the effect is made, because gmEneCreateNodeEffect places the effect once at
        // creation and already reads this offset.
        node->effectOffset[0] = kGlowShift;
        GM_OBJ_WORK* g = gmEneCreateNodeEffect(GM_ENE_DURAX_GLOW_ROW, obj, node);
        w->glow[i] = g;
        if (g == nullptr)
            continue;
        // A starting offset only: once glowMain runs, it sets the offset anew from the captured
        // node.
        if (g->dispFlags & GM_DISP_NO_FACING)
            gmEffSetOffsetRaw(g, -11.0f, 9.0f, 0.0f);
        else
            gmEffSetOffsetRaw(g, 0.0f, 9.0f, -11.0f);
        // Replaces the plain node routine set at creation; glowMain calls that one and adds the
        // angle.
        g->stateProc = glowMain;
        g->angle.z = obj->angle.z;
    }
}

void stopGlows(GM_OBJ_WORK* obj) {
    for (GM_OBJ_WORK*& g : duraxOf(obj)->glow) {
        if (g != nullptr)
            objEffectStop(g);
        g = nullptr;
    }
}

void flyMotion(GM_OBJ_WORK* obj) {
    // The motion is picked by the facing flag, so a caller that turns the gunner must flip the
    // flag first.
    objSetMotionByFacing(obj, GM_ENE_DURAX_FLY_LEFT, GM_ENE_DURAX_FLY_RIGHT);
    obj->dispFlags |= GM_DISP_LOOP;
}

void setSight(GM_OBJ_WORK* obj, bool on) {
    GM_HIT_RECT& s = duraxOf(obj)->sight;
    if (on)
        s.flags |= GM_RECT_ACTIVE;
    else
        s.flags &= ~GM_RECT_ACTIVE;
}

// Middle of two pixel edges in fixed point. Multiplying the sum by half a pixel keeps the half of
// an odd sum: -18 and 28 give 5 pixels, 0 and 5 give 2.5.
FX32 centre(int16_t a, int16_t b) { return (a + b) * (GM_ENE_PIXEL / 2); }

void initSight(GM_ENE_DURAX_WORK* w) {
    GM_HIT_RECT& s = w->sight;
    // Cleared first because the flags below are only ORed in.
    std::memset(&s, 0, sizeof s);
    objHitRectSet3D(&s, 0, 0, -16, 128, 128, 16);
    objHitRectSetGroup(&s, 1, 1);
    objHitRectSetAttack(&s, 0, 0);
    objHitRectSetDefence(&s, 0xFFFE, 0);
    s.flags |= GM_RECT_ACTIVE | GM_RECT_STAYS | GM_RECT_NO_ATK_MARK | GM_RECT_NO_DEF_MARK;
    // The way from the rectangle back to the gunner; gmEneDuraxSight gives up when it is null.
    s.owner = &w->kind.com.obj;
    s.onDefend = gmEneDuraxSight;
}

}  // namespace

GM_OBJ_WORK* gmEneDuraxCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k =
        gmEneKindCreate(GM_ENE_KIND_DURAX, record, x, y, sizeof(GM_ENE_DURAX_WORK));
    if (k == nullptr)
        return nullptr;
    GM_ENE_DURAX_WORK* w = reinterpret_cast<GM_ENE_DURAX_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    objHitRectSet2DActive(&com.rectAtk, -10, -8, 20, 8);
    objHitRectSet2DActive(&com.rectDef, -18, -16, 28, 16);
    // Same box as the defence one; its centre is also the base of the aiming point in
    // gmEneDuraxSight.
    objHitRectSet2D(&com.rectTouch, -18, -16, 28, 16);
    initSight(w);
    w->accel = kPatrol.accel;
    w->brake = kPatrol.brake;
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->moveProc = duraxMove;
    obj->hitCheckProc = hitCheck;
    flyMotion(obj);
    // Its own routine, not the node-hook list: three nodes straight into the work.
    k->model.afterMotionProc = gmEneDuraxCapture;
    k->model.afterMotionArg = reinterpret_cast<uintptr_t>(w);
    // Nothing has been drawn yet, so the captures start at the gunner itself. Left unset, they
    // would throw off the first placement that makeGlows triggers.
    for (GM_ENE_NODE_CAPTURE& n : w->node)
        gmEneNodeCaptureAtObject(&n, obj);
    makeGlows(obj);
    obj->stateProc = gmEneDuraxPatrol;
    return obj;
}

void gmEneDuraxCapture(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t work) {
    auto* w = reinterpret_cast<GM_ENE_DURAX_WORK*>(work);
    // Without a motion result the last captures simply stay in force.
    if (w == nullptr || motion == nullptr || motion->result == nullptr || object == nullptr)
        return;
    for (int i = 0; i < GM_ENE_DURAX_NODE_COUNT; ++i) {
        const int32_t node = gmEneDuraxNodes[i];
        // Node numbers start at 0: a model with 8 nodes has 7 but not 8.
        if (object->nodeCount <= node) {
            // No such node: the capture stays at the gunner's own position.
            if (namedShortModel != object) {
                std::fprintf(stderr, "gmEneDurax: the model has %d nodes, none %d\n",
                             object->nodeCount, node);
                // Remembered per model, not per node, so a model lacking several nodes is named
                // for the first one only and not again at every draw.
                namedShortModel = object;
            }
            gmEneNodeCaptureAtObject(&w->node[i], &w->kind.com.obj);
            continue;
        }
        ZUS_MATRIX world;
        // The top of the matrix stack is the base of the result, so this has to run while the draw
        // has the object's matrix there.
        zuCalcNodeMatrixFromTransforms(&world, object, node, motion->result, kyMatrixGetTop());
        std::memcpy(w->node[i].mtx, &world, sizeof w->node[i].mtx);
    }
}

void gmEneDuraxPatrol(GM_OBJ_WORK* obj) {
    // Nonzero means the gunner is within braking distance of the bound it faces.
    if (gmEnePatrolStep(obj, kPatrol) == 0)
        return;
    objSetMotionByFacing(obj, GM_ENE_DURAX_TURN_LEFT, GM_ENE_DURAX_TURN_RIGHT);
    setSight(obj, false);
    stopGlows(obj);
    obj->stateProc = gmEneDuraxTurn;
}

void gmEneDuraxTurn(GM_OBJ_WORK* obj) {
    // Still stepped during the turn: it brakes first, then reverses the speed once the turn motion
    // is far enough on.
    gmEnePatrolStep(obj, kPatrol);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    // Flipped only at the end, since the patrol step chooses its bound and turn motion by the old
    // facing. The glows and the fly motion come after it because both depend on the new one.
    obj->dispFlags ^= GM_DISP_MIRROR_X;
    makeGlows(obj);
    flyMotion(obj);
    setSight(obj, true);
    obj->stateProc = gmEneDuraxPatrol;
}

void gmEneDuraxSight(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || other == nullptr || self->owner == nullptr)
        return;
    GM_OBJ_WORK* player = other->owner;
    if (player == nullptr || player->category != kPlayerClass)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_ENE_DURAX_WORK* w = duraxOf(obj);
    // Only the live gunner aims (the pass may still hold its sight this frame).
    if (obj->stateProc != gmEneDuraxPatrol && obj->stateProc != gmEneDuraxTurn)
        return;
    const GM_HIT_RECT& box = reinterpret_cast<GM_PLY_WORK*>(player)->rects[2];
    const GM_HIT_RECT& touch = w->kind.com.rectTouch;
    const FX32 px = player->pos.x + centre(box.x0, box.x1);
    const FX32 py = player->pos.y + centre(box.y0, box.y1);
    const FX32 ox = obj->pos.x + centre(touch.x0, touch.x1);
    // Y grows downwards, so this puts the aiming point 40 pixels below the centre of the touch
    // box.
    const FX32 oy = obj->pos.y + centre(touch.y0, touch.y1) + kSightLift;
    const float radians = std::atan2(static_cast<float>(py - oy), static_cast<float>(px - ox));
    // The mask wraps negative angles into the upper half: a player above the aiming point gets
    // 0x8000 or more and fails both windows. One 40 pixels right and 40 below gives about 0x2000,
    // which passes when facing right.
    const int32_t angle = static_cast<int32_t>(radians * kRadiansToAngle) & 0xFFFF;
    const bool left = facingLeft(obj);
    if (left ? (angle < kLeftFrom || angle > kLeftTo) : (angle < kRightFrom || angle > kRightTo))
        return;
    const float a = static_cast<float>(angle) / kRadiansToAngle;
    // Fixed here and not renewed, so the shot heads for where the player stood when seen. At 45
    // degrees each axis gets about 6516.
    w->shotSpeedX = static_cast<FX32>(std::cos(a) * kShotSpeed);
    w->shotSpeedY = static_cast<FX32>(std::sin(a) * kShotSpeed);
    // For the left the angle is taken half a turn round: 0x6000 becomes 0xE000 in 16 bits.
    w->shotAngle = static_cast<uint16_t>(left ? angle - 0x8000 : angle);
    objSetMotionByFacing(obj, GM_ENE_DURAX_AIM_LEFT, GM_ENE_DURAX_AIM_RIGHT);
    setSight(obj, false);
    // The attack state never runs the patrol step, so the speed must be stopped here.
    obj->vel.x = 0;
    w->counter = 0;
    obj->stateProc = gmEneDuraxAttack;
}

// Each motion plays to its end, then a count runs, then the next motion starts: aim, 15 calls,
// shot and fire motion, 30 calls, back motion, patrol. The counter drops by one per call, whatever
// the frame step.
void gmEneDuraxAttack(GM_OBJ_WORK* obj) {
    GM_ENE_DURAX_WORK* w = duraxOf(obj);
    const int32_t motion = objGetMotionId(obj, 0);
    if (w->counter > 0 && --w->counter == 0) {
        if (motion == GM_ENE_DURAX_AIM_RIGHT || motion == GM_ENE_DURAX_AIM_LEFT) {
            gmEneDuraxShot(obj, 8 * GM_ENE_PIXEL, 36 * GM_ENE_PIXEL, 0, 0, 28 * GM_ENE_PIXEL,
                           w->shotSpeedX, w->shotSpeedY, w->shotAngle);
            gsSoundPlaySe(nullptr, "Sting");
            objSetMotionByFacing(obj, GM_ENE_DURAX_FIRE_LEFT, GM_ENE_DURAX_FIRE_RIGHT);
        } else {
            objSetMotionByFacing(obj, GM_ENE_DURAX_BACK_LEFT, GM_ENE_DURAX_BACK_RIGHT);
        }
        // The motion id read above is out of date after the change, so the switch below must not
        // see it.
        return;
    }
    // A non-looping motion reports its end every frame it rests there: only
    // an end met while no count runs starts the next step.
    if (w->counter != 0 || !(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    switch (motion) {
        case GM_ENE_DURAX_AIM_RIGHT:
        case GM_ENE_DURAX_AIM_LEFT: w->counter = kAimFrames; break;
        case GM_ENE_DURAX_FIRE_RIGHT:
        case GM_ENE_DURAX_FIRE_LEFT: w->counter = kFireFrames; break;
        default:
            // Back to the patrol, blind until the next turn.
            flyMotion(obj);
            obj->stateProc = gmEneDuraxPatrol;
            break;
    }
}

GM_OBJ_WORK* gmEneDuraxShot(GM_OBJ_WORK* owner, FX32 muzzleX, FX32 muzzleY, FX32 muzzleZ,
                            FX32 shotX, FX32 shotY, FX32 speedX, FX32 speedY, uint16_t angle) {
    if (owner == nullptr)
        return nullptr;
    const bool left = facingLeft(owner);
    if (left) {
        // Only the offsets are mirrored. The speeds are used as given, so a shot to the left needs
        // a negative speedX from the caller.
        muzzleX = -muzzleX;
        shotX = -shotX;
    }
    GM_OBJ_WORK* shot = gmEffCreateChildObject(sizeof(GM_EFF_OBJ), owner);
    if (shot != nullptr) {
        // Cut loose from the owner, so the shot's flight no longer depends on it.
        shot->parent = nullptr;
        shot->objFlags &= ~(GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK);
        shot->moveFlags |= GM_MOVE_NO_TERRAIN;
        shot->viewMargin = 16;
        constexpr uint16_t kAtk[2] = {0, 0x6};
        constexpr uint16_t kImmune[2] = {0xFFFB, 0xFFFB};
        gmEffInitHitRectPair(shot, kAtk, kImmune);
        shot->pos.x = owner->pos.x + shotX;
        shot->pos.y = owner->pos.y + shotY;
        objHitRectSet2DActive(&reinterpret_cast<GM_EFF_OBJ*>(shot)->rectAtk, -8, -8, 8, 8);
        shot->vel.x = speedX;
        shot->vel.y = speedY;
        // The trail belongs to the shot and follows it; if it can't be made, the shot flies
        // without one.
        if (GM_OBJ_WORK* trail = gmEffCreate(GM_ENE_DURAX_SHOT_EFFECT, shot)) {
            gmEffSetRotationFacing(trail, angle);
            trail->objFlags |= GM_OBJ_FOLLOW_PARENT;
        }
    }
    // Made even when the shot failed. It is detached too and stays where it was fired while the
    // owner moves on.
    if (GM_OBJ_WORK* flash = gmEffCreate(GM_ENE_DURAX_MUZZLE_EFFECT, owner)) {
        gmEffSetRotationFacing(flash, static_cast<uint16_t>(angle - 0x8000));
        flash->parent = nullptr;
        flash->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        flash->pos.x = owner->pos.x + muzzleX;
        flash->pos.y = owner->pos.y + muzzleY;
        flash->pos.z = owner->pos.z + muzzleZ;
    }
    return shot;
}
