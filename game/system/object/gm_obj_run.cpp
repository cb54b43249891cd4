// One frame of an object, and the manager's frame.
#include <cstdlib>

#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

namespace {

// Runs an object's frame in a fixed order: death checks, following the parent, resource check,
// pushes, movement, state, terrain, shake and hit checks. The move step turns speeds and collected
// pushes into a new position, and the collision step then walks from the previous position to that
// one. The manager's frame runs the hit pass, draws the object list, advances the frame count and
// settles whether the world is frozen. Both sides share gmObjSys, which holds the time step, the
// flags and the hooks. Positions and speeds are fixed point, with 4096 as one pixel.
constexpr int16_t kShakeTable[16] = {4096, 4096,  -4096, -4096, 2048, 2048,  2048,  -2048,
                                     4096, -4096, -4096, 4096,  2048, -2048, -2048, 2048};

// The collision driver's sub-step: 4 pixels.
constexpr FX32 kCollideStep = 0x4000;

bool frozen() { return (gmObjSys.flags & GM_SYS_FROZEN) != 0; }

bool isDead(const GM_OBJ_WORK* obj) { return (obj->objFlags & GM_OBJ_DEAD) != 0; }

// Moves without a frozen world holding it back.
bool mayMove(const GM_OBJ_WORK* obj) { return !frozen() || (obj->objFlags & GM_OBJ_RUN_FROZEN); }

// Limits v to the range -limit to limit, and expects limit not to be negative.
FX32 clampAbs(FX32 v, FX32 limit) {
    if (v > limit)
        return limit;
    if (v < -limit)
        return -limit;
    return v;
}

// |a - b| of the wrapped 32-bit difference.
uint32_t distance(FX32 a, FX32 b) {
    const int32_t d = a - b;
    // Negating as unsigned keeps the lowest int32_t defined: it gives 0x80000000.
    return d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
}

// The fraction of a carrier's movement rounds the carried object's push to
// the next whole pixel away from it.
FX32 roundAwayFraction(FX32 push, FX32 move) {
    const FX32 f = move & 0xFFF;
    if (f == 0)
        return push;
    // With push and move both 6144 (1.5 pixels), f is 2048 and the result is 8192, two whole
    // pixels.
    return move > 0 ? push - f + 4096 : push - f - 4096;
}

// A model takes precedence: when there is one, the sprite is not asked. Asking the sprite may also
// build its animation tree.
bool resourcesReady(GM_OBJ_WORK* obj) {
    if (obj->model != nullptr)
        return objModelIsReady(obj->model) != 0;
    if (obj->sprite != nullptr)
        return objSpriteIsReady(obj->sprite) != 0;
    return true;
}

}  // namespace

// Timers.

FX32 objTimerDown(FX32 t) {
    // Stops at 0, so a timer of 3000 with a step of 4096 ends at 0 and not below.
    const FX32 r = t - gmObjSys.frameStep;
    return r < 0 ? 0 : r;
}

FX32 objTimerUp(FX32 t) {
    const FX32 r = t + gmObjSys.frameStep;
    return r < 0 ? 0 : r;
}

FX32 objFrameStepFx() { return gmObjSys.frameStep; }

// The run.

void objRun(GS_TASK_HEADER* header) {
    GM_OBJ_WORK* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header));
    // Marking and release fall in different runs: a kill request sets GM_OBJ_DEAD and returns, and
    // the next run starts the release. In between, other objects can see the bit and drop their
    // pointers, as objFollowParent and objApplyPushes do.
    if (obj->objFlags & GM_OBJ_DEAD) {
        objBeginRelease(header);
        return;
    }
    if (obj->objFlags & GM_OBJ_KILL) {
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    if (!(obj->objFlags & GM_OBJ_NO_RANGE_CHECK) && obj->rangeProc != nullptr &&
        obj->rangeProc(obj) != 0) {
        obj->objFlags |= GM_OBJ_DEAD;
        return;
    }
    // Comes before the resource check, so a child that is still loading also follows its parent
    // and dies with it.
    if (objFollowParent(obj) != 0)
        return;
    // resourcesReady stands first so that it is called for GM_OBJ_RUN_UNREADY objects too. With
    // the operands swapped, their waiting sprites would not be built here.
    if (!resourcesReady(obj) && !(obj->objFlags & GM_OBJ_RUN_UNREADY))
        return;

    if (gmObjSys.hookBeforeMove != nullptr)
        gmObjSys.hookBeforeMove(obj);
    // Must precede moveProc, because objMoveStepWith uses up the push and sets it to zero.
    objApplyPushes(obj);
    // Takes off the extra movement added last frame, so that movement and terrain work on the bare
    // position. With addMove.x at 4096 in two frames running, 4096 goes off here and comes back
    // below, so the offset does not pile up.
    obj->pos.x -= obj->lastAddMove.x;
    obj->pos.y -= obj->lastAddMove.y;
    obj->pos.z -= obj->lastAddMove.z;
    if (obj->moveProc != nullptr &&
        (!frozen() || (obj->objFlags & (GM_OBJ_RUN_FROZEN | GM_OBJ_MOVE_FROZEN))))
        obj->moveProc(obj);

    if (!frozen() || (obj->objFlags & GM_OBJ_RUN_FROZEN)) {
        if (obj->shakeTimer != 0)
            obj->shakeTimer = objTimerDown(obj->shakeTimer);
        // Counted down after moveProc, which therefore still sees the value from before this
        // frame's step.
        if (obj->stopTimer != 0) {
            obj->stopTimer = objTimerDown(obj->stopTimer);
            if (obj->objFlags & GM_OBJ_IGNORE_STOP_TIMER)
                obj->stopTimer = 0;
        }
        if (obj->userTimer != 0)
            obj->userTimer = objTimerDown(obj->userTimer);
        // State and post routines run before the terrain, so a position they change is still
        // collided in the same frame.
        if (obj->stateProc != nullptr && !(obj->objFlags & GM_OBJ_NO_STATE))
            obj->stateProc(obj);
        if (obj->postProc != nullptr && !(obj->moveFlags & GM_MOVE_NO_POST))
            obj->postProc(obj);
        if ((gmObjSys.flags & (GM_SYS_TERRAIN | GM_SYS_TERRAIN2)) &&
            !(obj->moveFlags & GM_MOVE_NO_TERRAIN)) {
            // The object's own routine replaces the global hook; the two are not both called.
            GM_OBJ_PROC collide =
                obj->collideProc != nullptr ? obj->collideProc : gmObjSys.hookCollide;
            if (collide != nullptr)
                collide(obj);
        }
    }

    obj->pos.x += obj->addMove.x;
    obj->pos.y += obj->addMove.y;
    obj->pos.z += obj->addMove.z;
    // Remembered for the next run to take off, even if addMove changes in the meantime.
    obj->lastAddMove = obj->addMove;

    if (mayMove(obj) && obj->shakeTimer != 0 && !(obj->objFlags & GM_OBJ_NO_SHAKE)) {
        // The entry changes each time the timer falls by 8192, and y reads one entry ahead of x. A
        // timer of 20480 gives i = 2, so both x and y get -4096. Only the draw offset moves, not
        // the position that collisions use.
        const int i = (obj->shakeTimer >> 13) & 15;
        obj->drawOffset.x += kShakeTable[i];
        obj->drawOffset.y += kShakeTable[(i + 1) & 15];
    }
    if ((!frozen() || (obj->objFlags & (GM_OBJ_RUN_FROZEN | GM_OBJ_HIT_FROZEN))) &&
        (gmObjSys.flags & GM_SYS_HIT_RECTS)) {
        if (obj->hitCheckProc != nullptr)
            obj->hitCheckProc(obj);
        if (gmObjSys.hookAfterHit != nullptr)
            gmObjSys.hookAfterHit(obj);
    }
    if ((!frozen() || (obj->objFlags & (GM_OBJ_RUN_FROZEN | GM_OBJ_LAST_FROZEN))) &&
        obj->lastProc != nullptr)
        obj->lastProc(obj);
    if (gmObjSys.hookAfterLast != nullptr)
        gmObjSys.hookAfterLast(obj);
}

// Returns 1 only if the object has just died with its parent, which ends its run.
int objFollowParent(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* parent = obj->parent;
    if (parent == nullptr)
        return 0;
    if (isDead(parent)) {
        // An object that outlives its parent goes on below with the local pointer, and so follows
        // the dead parent one last time.
        obj->parent = nullptr;
        if (!(obj->objFlags & GM_OBJ_OUTLIVE_PARENT)) {
            obj->objFlags |= GM_OBJ_DEAD;
            return 1;
        }
    }
    if (objIsFrozen(obj->objFlags))
        return 0;
    if (obj->objFlags & GM_OBJ_FOLLOW_PARENT) {
        const uint32_t mirror = GM_DISP_MIRROR_X | GM_DISP_MIRROR_Y;
        // Must come before the position, since the sign of the offset depends on the object's own
        // mirror bits. With the parent at x 40960 and an offset of 8192, the child stands at
        // 49152, or at 32768 when mirrored.
        if (!(obj->objFlags & GM_OBJ_KEEP_MIRROR))
            obj->dispFlags = (obj->dispFlags & ~mirror) | (parent->dispFlags & mirror);
        if (!(obj->objFlags & GM_OBJ_KEEP_HIDDEN))
            obj->dispFlags =
                (obj->dispFlags & ~GM_DISP_HIDDEN) | (parent->dispFlags & GM_DISP_HIDDEN);
        obj->pos.x = (obj->dispFlags & GM_DISP_MIRROR_X) ? parent->pos.x - obj->parentOffset.x
                                                         : parent->pos.x + obj->parentOffset.x;
        obj->pos.y = (obj->dispFlags & GM_DISP_MIRROR_Y) ? parent->pos.y - obj->parentOffset.y
                                                         : parent->pos.y + obj->parentOffset.y;
        obj->pos.z = parent->pos.z + obj->parentOffset.z;
        // objDrawPass clears drawOffset after drawing, so the child takes the offset the parent
        // was last drawn with. Its own shake is added on top later in the run.
        obj->drawOffset = parent->prevDrawOffset;
        // Ahead by one step, so that after this object's own countdown both agree.
        if (parent->stopTimer != 0)
            obj->stopTimer = parent->stopTimer + gmObjSys.frameStep;
    }
    // The hidden bit is part of this mask, so it is copied here whatever GM_OBJ_KEEP_HIDDEN says.
    if (obj->objFlags & GM_OBJ_COPY_PARENT_ANIM) {
        const uint32_t anim = GM_DISP_LOOP | GM_DISP_MOTION_END | GM_DISP_HOLD | GM_DISP_HIDDEN;
        obj->dispFlags = (obj->dispFlags & ~anim) | (parent->dispFlags & anim);
    }
    return 0;
}

// Adds to obj->push what the touching, side and ridden objects contribute. Pointers to dead
// objects are dropped even when the world is frozen and nothing may be pushed.
void objApplyPushes(GM_OBJ_WORK* obj) {
    const bool moves = mayMove(obj);
    GM_OBJ_COLL_BLOCK* block = obj->collBlock;
    if (block != nullptr) {
        // Done before the toucher test: if the dead rider is also the toucher, it then differs
        // from block->rider and is cleared as well.
        if (block->rider != nullptr && isDead(block->rider))
            block->rider = nullptr;
        GM_OBJ_WORK* toucher = block->toucher;
        if (toucher != nullptr && toucher != block->rider) {
            if (moves && (toucher->moveFlags & GM_MOVE_PUSH_ACTOR) &&
                (obj->moveFlags & GM_MOVE_PUSH_BLOCK)) {
                // Clamped by both limits, so the smaller one decides: a move of 8192 with limits
                // 6144 and 4096 pushes by 4096.
                const FX32 c = clampAbs(toucher->frameMove.x, toucher->pushLimit);
                obj->push.x += clampAbs(c, obj->pushLimit);
            }
            if (isDead(toucher))
                block->toucher = nullptr;
        }
    }

    GM_OBJ_WORK* side = obj->sideObj;
    if (side != nullptr) {
        if (moves && (side->moveFlags & GM_MOVE_PUSH_BLOCK) &&
            (obj->moveFlags & GM_MOVE_PUSH_ACTOR)) {
            // The distance really covered, including what the terrain corrected, where frameMove
            // holds the intended one. The cast keeps 16 bits, so it represents moves from -32768
            // to 32767, just under 8 pixels.
            obj->push.x += static_cast<int16_t>(side->pos.x - side->prevPos.x);
            obj->push.x = roundAwayFraction(obj->push.x, side->frameMove.x);
        }
        if (isDead(side))
            obj->sideObj = nullptr;
    }

    GM_OBJ_WORK* ride = obj->rideObj;
    if (ride == nullptr)
        return;
    if (isDead(ride)) {
        obj->rideObj = nullptr;
        return;
    }
    if (!moves)
        return;
    // A ride that skips terrain moves exactly by frameMove; any other may have been stopped, so
    // its real displacement is used.
    if (ride->moveFlags & GM_MOVE_NO_TERRAIN) {
        obj->push.x += ride->frameMove.x;
        obj->push.y += ride->frameMove.y;
        obj->push.z += ride->frameMove.z;
    } else {
        obj->push.x += static_cast<int16_t>(ride->pos.x - ride->prevPos.x);
        obj->push.y += static_cast<int16_t>(ride->pos.y - ride->prevPos.y);
        obj->push.z += static_cast<int16_t>(ride->pos.z - ride->prevPos.z);
    }
    // Rounds the ride's y movement up to a whole pixel in the falling direction. A move of 1024
    // gets 3072 more and becomes 4096; one of -1024 has f = 3072, gets 1024 and becomes 0.
    const FX32 f = ride->frameMove.y & 0xFFF;
    if (f != 0)
        obj->push.y += 4096 - f;
}

// Tests the terrain along the path from prevPos to pos in steps of at most 4 pixels per axis, so
// that a fast object does not jump over thin terrain.
void objCollideStep(GM_OBJ_WORK* obj) {
    FX32 x = obj->pos.x;
    FX32 y = obj->pos.y;
    const FX32 px = obj->prevPos.x;
    const FX32 py = obj->prevPos.y;
    obj->prevCollResult = obj->collResult;
    obj->collResult = 0;
    if (obj->moveFlags & GM_MOVE_NO_TERRAIN) {
        obj->prevPos.x = px;
        obj->prevPos.y = py;
        return;
    }
    // Keeps the ground state from before this step's terrain tests, for comparison with the new
    // one.
    obj->moveFlags &= ~GM_MOVE_WAS_ON_GROUND;
    if (obj->moveFlags & GM_MOVE_ON_GROUND)
        obj->moveFlags |= GM_MOVE_WAS_ON_GROUND;
    obj->moveFlags &= ~GM_MOVE_CONTACTS;

    uint32_t results = 0;
    uint32_t contacts = 0;
    const uint32_t s = kCollideStep;
    // A move from 0 to 40960 (10 pixels) is tested at 16384 and 32768 inside the loop and at 40960
    // by the call after it. A move within one step goes straight to that last call.
    if (distance(x, px) > s || distance(y, py) > s) {
        obj->pos.x = px;
        obj->pos.y = py;
        for (;;) {
            if (distance(obj->pos.x, x) > s) {
                // prevPos travels along so that each test sees a short step; the frame's real
                // start is put back at the end.
                obj->prevPos.x = obj->pos.x;
                obj->pos.x += x > obj->pos.x ? kCollideStep : -kCollideStep;
            } else {
                obj->pos.x = x;
            }
            if (distance(obj->pos.y, y) > s) {
                obj->prevPos.y = obj->pos.y;
                obj->pos.y += y > obj->pos.y ? kCollideStep : -kCollideStep;
            } else {
                obj->pos.y = y;
            }
            // The end position is left to the call after the loop, so it is not tested twice.
            if (obj->pos.x == x && obj->pos.y == y)
                break;
            const FX32 x0 = obj->pos.x;
            const FX32 y0 = obj->pos.y;
            objTerrainCollide(obj);
            // Gathered over the sub-steps, so a contact made midway is still reported if the last
            // test finds none.
            results |= obj->collResult;
            contacts |= obj->moveFlags & GM_MOVE_CONTACTS;
            // A blocked axis stops where the terrain put it.
            if (obj->pos.x != x0)
                x = obj->pos.x;
            if (obj->pos.y != y0)
                y = obj->pos.y;
        }
    }
    objTerrainCollide(obj);
    obj->moveFlags |= contacts;
    obj->collResult |= results;
    obj->prevPos.x = px;
    // Checked on the merged result: bit 0x2 from one sub-step is enough to keep the flag set.
    if ((obj->moveFlags & GM_MOVE_ONE_WAY_OFF) && !(obj->collResult & 0x2))
        obj->moveFlags &= ~GM_MOVE_ONE_WAY_OFF;
    obj->prevPos.y = py;
}

namespace {

void standardSlopeAccel(GM_OBJ_WORK* obj) {
    // The pull grows with the sine of the ground angle. When it is 0, the speed is merely held
    // within the limit: -9000 with a limit of 8192 becomes -8192.
    const FX32 a = gsFxMul(gsFxSin(obj->angle.z), obj->slopeFactor);
    if (a != 0) {
        obj->groundSpeed = objAccelFx(obj->groundSpeed, a, obj->speedLimit);
    } else if (obj->groundSpeed > 0) {
        if (obj->groundSpeed > obj->speedLimit)
            obj->groundSpeed = obj->speedLimit;
    } else if (obj->groundSpeed < -obj->speedLimit) {
        obj->groundSpeed = -obj->speedLimit;
    }
}

}  // namespace

void objMoveStep(GM_OBJ_WORK* obj) { objMoveStepWith(obj, nullptr, obj->moveAngle); }

// Moves the object by one frame. A null slopeAccel selects the standard one, and airAngle turns
// the movement while the object is off the ground.
void objMoveStepWith(GM_OBJ_WORK* obj, GM_OBJ_PROC slopeAccel, uint16_t airAngle) {
    const FX32 step = gmObjSys.frameStep;
    // The start of the frame's move: objCollideStep walks from here, and objApplyPushes measures
    // carriers by it.
    obj->prevPos = obj->pos;
    if (obj->moveFlags & GM_MOVE_CLEAR_PUSH)
        obj->push = GM_OBJ_VEC{0, 0, 0};
    FX32 px = obj->push.x;
    FX32 py = obj->push.y;
    if ((px != 0 || py != 0) && obj->moveAngle != 0)
        objRotateVector(obj->moveAngle, &px, &py);

    // While stopped, an object still yields to pushes, but its velocity, ground speed and gravity
    // play no part.
    if (obj->stopTimer != 0) {
        obj->frameMove.x = gsFxMul(step, px);
        obj->frameMove.y = gsFxMul(step, py);
        obj->frameMove.z = gsFxMul(step, obj->push.z);
    } else {
        if (!(obj->moveFlags & GM_MOVE_ON_GROUND) && (obj->moveFlags & GM_MOVE_GRAVITY)) {
            // Gravity is scaled by the time step. The cap acts on positive y speed alone, so a
            // rise is not limited.
            obj->vel.y += gsFxMul(obj->gravity, step);
            if (obj->vel.y > obj->fallLimit)
                obj->vel.y = obj->fallLimit;
        }
        FX32 gx = 0;
        FX32 gy = 0;
        if (obj->moveFlags & GM_MOVE_GROUND_MOTION) {
            // Runs before gx and gy are worked out, so the new ground speed counts in this frame.
            // GM_MOVE_SLOPE_NOT_AT_REST keeps a standing object from starting to slide.
            if ((obj->moveFlags & GM_MOVE_SLOPE_ACCEL) &&
                (obj->groundSpeed != 0 || !(obj->moveFlags & GM_MOVE_SLOPE_NOT_AT_REST)))
                (slopeAccel != nullptr ? slopeAccel : standardSlopeAccel)(obj);
            if (!(obj->moveFlags & GM_MOVE_NO_GROUND_SPEED)) {
                gx = gsFxMul(gsFxCos(obj->angle.z), obj->groundSpeed);
                gy = gsFxMul(gsFxSin(obj->angle.z), obj->groundSpeed);
            }
        }
        FX32 ox = 0;
        FX32 oy = 0;
        if (!(obj->moveFlags & GM_MOVE_NO_GLOBAL_OFFSET)) {
            ox = gmObjSys.moveOffset.x;
            oy = gmObjSys.moveOffset.y;
        }
        // The speeds are summed first and scaled once: a step of 4096 leaves the sum as it is, and
        // 2048 halves it.
        obj->frameMove.x = gsFxMul(obj->vel.x + ox + px + gx, step);
        obj->frameMove.y = gsFxMul(obj->vel.y + oy + py + gy, step);
        obj->frameMove.z = gsFxMul(obj->vel.z + obj->push.z, step);
        const bool grounded = (obj->moveFlags & GM_MOVE_ON_GROUND) != 0;
        objRotateVector(grounded ? obj->moveAngle : airAngle, &obj->frameMove.x, &obj->frameMove.y);
    }
    obj->pos.x += obj->frameMove.x;
    obj->pos.y += obj->frameMove.y;
    obj->pos.z += obj->frameMove.z;
    // Added after the position, so it first shows in the next move. This is an amount per call,
    // not scaled by the step, and it applies during a stop as well.
    obj->vel.x += obj->accel.x;
    obj->vel.y += obj->accel.y;
    obj->vel.z += obj->accel.z;
    // Used up here, so that the next objApplyPushes starts from zero.
    obj->push = GM_OBJ_VEC{0, 0, 0};
}

// The range window.

int objIsOutOfView(FX32 x, FX32 y, int16_t margin, int16_t left, int16_t top, int16_t right,
                   int16_t bottom) {
    int32_t w = gmObjSys.rangeW;
    int32_t h = gmObjSys.rangeH;
    // A smaller global scale shows more of the field.
    if (gmObjSys.globalScale.x != 4096)
        w = static_cast<int16_t>(gsFxMul(8192 - gmObjSys.globalScale.x, w));
    // Subtracting from 8192 mirrors the scale around 1.0: a scale of 2048 gives 6144, so a height
    // of 240 becomes 360.
    if (gmObjSys.globalScale.y != 4096)
        h = static_cast<int16_t>(gsFxMul(8192 - gmObjSys.globalScale.y, h));
    // With range checking off, no position counts as out of view.
    if (!(gmObjSys.flags & GM_SYS_RANGE_CHECK))
        return 0;
    const int32_t cx = gmObjSys.camPos.x >> 12;
    const int32_t cy = gmObjSys.camPos.y >> 12;
    const int32_t px = x >> 12;
    const int32_t py = y >> 12;
    // The margin widens both sides, while left and right are signed shifts of their edges. With cx
    // 100, margin 32 and left -16, an object is out below pixel 52; 52 itself is still in.
    if (px < cx - margin + left || px > cx + w + margin + right)
        return 1;
    if (py < cy - margin + top || py > cy + h + margin + bottom)
        return 1;
    return 0;
}

int objDefaultRangeCheck(GM_OBJ_WORK* obj) {
    return objIsOutOfView(obj->pos.x, obj->pos.y, obj->viewMargin, obj->viewLeft, obj->viewTop,
                          obj->viewRight, obj->viewBottom);
}

// The manager's frame.

void objDrawPass(GM_OBJ_WORK* obj) {
    if (isDead(obj))
        return;
    // A stopped or frozen object is drawn with the hold bit set, whatever its own bit says.
    const bool held = (obj->stopTimer != 0 && !(obj->objFlags & GM_OBJ_IGNORE_STOP_TIMER)) ||
                      objIsFrozen(obj->objFlags);
    const uint32_t hold = obj->dispFlags & GM_DISP_HOLD;
    if (held)
        obj->dispFlags |= GM_DISP_HOLD;
    if (obj->drawProc != nullptr)
        obj->drawProc(obj);
    if (obj->drawProc2 != nullptr)
        obj->drawProc2(obj);
    // Puts back just the hold bit, so that other display flags changed by the draw routines
    // survive.
    if (held)
        obj->dispFlags = (obj->dispFlags & ~GM_DISP_HOLD) | hold;
    // Frozen, the draw offset stays for the next frame.
    if (objIsFrozen(obj->objFlags))
        return;
    // Kept for children, which copy it in objFollowParent, before the offset starts again from
    // zero.
    obj->prevDrawOffset = obj->drawOffset;
    obj->drawOffset = GM_OBJ_VEC{0, 0, 0};
}

void objManagerMain(GS_TASK_HEADER*) {
    GM_OBJ_SYS& sys = gmObjSys;
    sys.effScale.x = gsFxMul(sys.globalScale.x, sys.worldScale.x);
    sys.effScale.y = gsFxMul(sys.globalScale.y, sys.worldScale.y);
    sys.effScale.z = gsFxMul(sys.globalScale.z, sys.worldScale.z);
    // The inverse of the combined scale, with 4096 as 1.0: an effective scale of 2048 gives 8192.
    sys.effScaleInv.x = gsFxDiv(4096, sys.effScale.x);
    sys.effScaleInv.y = gsFxDiv(4096, sys.effScale.y);
    sys.effScaleInv.z = gsFxDiv(4096, sys.effScale.z);
    if (sys.hookFrameBegin != nullptr)
        sys.hookFrameBegin();
    if (sys.flags & GM_SYS_HIT_RECTS)
        objCollisionPass();
    // A negative index means that no view is pushed. A null camera still pushes one, with draw
    // pass 0.
    if (sys.camIndex >= 0) {
        OBJ_CAMERA_WORK* camera = objCameraGet(sys.camIndex);
        objPushViewProjection(sys.camMode, camera,
                              camera != nullptr ? static_cast<uint32_t>(camera->drawPass) : 0);
    }
    // A draw routine may release objects: the walk reads the next one after it.
    for (GM_OBJ_WORK* obj = sys.head; obj != nullptr; obj = obj->next)
        objDrawPass(obj);

    objFlush2D();
    objPushFrameEnd();

    // Looks at the frozen bit before it is updated below, so it matches the state this frame ran
    // in.
    if (!(sys.flags & GM_SYS_FROZEN) && objTerrainHooks().commitCollisionList != nullptr)
        objTerrainHooks().commitCollisionList();
    sys.frameTime += sys.frameStep;
    sys.flags |= GM_SYS_NEW_FRAME;
    // The bit stays set only if the whole part of the time changed. With a step of 2048 from 0,
    // the time 2048 clears it and 4096 leaves it set, so it shows every second frame.
    if ((sys.frameTime >> 12) == sys.wholeFrames)
        sys.flags &= ~GM_SYS_NEW_FRAME;
    sys.wholeFrames = sys.frameTime >> 12;
    // A freeze request takes effect here, at the end of the frame, so one made while objects run
    // does not stop some of them and let others move.
    if (sys.flags & GM_SYS_FREEZE_REQUEST)
        sys.flags |= GM_SYS_FROZEN;
    else
        sys.flags &= ~GM_SYS_FROZEN;
    if (sys.hookFrameEnd != nullptr)
        sys.hookFrameEnd();
    objGraveyardStep();
}
