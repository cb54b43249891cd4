// The shield guard: its walk with the stride's pauses, the turn at a bound or
// wall, standing by the player, and the shield that blocks from the front
// and from above.
#include "game/enemy/gm_ene_plenth.h"

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

namespace {

// Drives the guard as a state machine through stateProc: walk, a brief wait, turn, walk again,
// with a stand while the player is within about 2 px. Hits arrive outside that chain through
// gmEnePlenthShield, which either passes them to gmEneDamage or starts a block by setting the
// block field and a block motion. The states notice that field on their next call through
// blocking(), which holds the guard still and leads on to recover, then stand, then walk. A new
// state has to make the same check first, or a block begun during it stays pending.
constexpr uint16_t kPlayerClass = 1;
// Timers share the 20.12 scale of positions, so one frame and one pixel are both 0x1000.
constexpr FX32 kFrame = GM_ENE_PIXEL;
constexpr GM_ENE_PATROL kPatrol = {GM_ENE_PLENTH_STEP, 0x33, 10 * GM_ENE_PIXEL,
                                   GM_ENE_PLENTH_TURN_RIGHT, GM_ENE_PLENTH_TURN_LEFT};
// This limit and the next meet without a gap: a squared distance of 4 stands and 5 walks, so no
// whole number makes the two states hand over to each other in turn.
constexpr int32_t kStandDistSq = 5;  // below: about 2 px
constexpr int32_t kWalkDistSq = 4;   // above: walks on
constexpr FX32 kStandWait = 60 * kFrame;
constexpr FX32 kAbove = 20 * GM_ENE_PIXEL;
constexpr FX32 kBlockLift = 30 * GM_ENE_PIXEL;
constexpr FX32 kPushBack = 12 * GM_ENE_PIXEL;
constexpr FX32 kLeastPushBack = 8 * GM_ENE_PIXEL;

GM_ENE_PLENTH_WORK* plenthOf(GM_OBJ_WORK* obj) {
    // The cast holds only while the object work lies at the very start of the kind work and `kind`
    // stays the first member.
    return reinterpret_cast<GM_ENE_PLENTH_WORK*>(obj);
}

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }

FX32 walkSpeed(const GM_OBJ_WORK* obj) {
    return facingLeft(obj) ? -GM_ENE_PLENTH_STEP : GM_ENE_PLENTH_STEP;
}

void walkMotion(GM_OBJ_WORK* obj) {
    objSetMotionByFacing(obj, GM_ENE_PLENTH_WALK_LEFT, GM_ENE_PLENTH_WALK_RIGHT);
    obj->dispFlags |= GM_DISP_LOOP;
}

// The attacker in front of the guard: ahead of the way it faces.
bool inFront(const GM_OBJ_WORK* obj, const GM_OBJ_WORK* attacker) {
    // The comparison is strict for both facings, so an attacker at exactly the guard's x counts as
    // behind.
    return facingLeft(obj) ? attacker->pos.x < obj->pos.x : attacker->pos.x > obj->pos.x;
}

void blockEffect(GM_OBJ_WORK* obj, FX32 lift) {
    // Without an effect object only the offset is skipped; the sound still plays.
    if (GM_OBJ_WORK* e = gmEffCreateEnemyEffect(GM_ENE_PLENTH_BLOCK_ROW, obj))
        gmEffAddOffset(e, 0, lift, 0);
    gsSoundPlaySe(nullptr, "Quorrindel1");
}

void topBlock(GM_OBJ_WORK* obj, GM_OBJ_WORK* player) {
    objChangeMotion(obj, facingLeft(obj) ? GM_ENE_PLENTH_TOP_LEFT : GM_ENE_PLENTH_TOP_RIGHT, 0, 0);
    plenthOf(obj)->block = GM_ENE_PLENTH_TOP_BLOCK;
    gmPlyReboundFromHit(player);
    // This must follow the rebound, because it scales the vertical speed that gmPlyReboundFromHit
    // leaves: 4 px a frame becomes 6.
    player->vel.y = static_cast<FX32>(static_cast<float>(player->vel.y) * 1.5f);
    blockEffect(obj, kBlockLift);
}

void sideBlock(GM_OBJ_WORK* obj, GM_OBJ_WORK* player) {
    objChangeMotion(obj, facingLeft(obj) ? GM_ENE_PLENTH_SIDE_LEFT : GM_ENE_PLENTH_SIDE_RIGHT, 0,
                    0);
    plenthOf(obj)->block = GM_ENE_PLENTH_SIDE_BLOCK;
    player->dispFlags ^= GM_DISP_MIRROR_X;
    gmPlyChangeStateAndEnter(player, GM_PLY_ST_ROLL);
    // Taken after the change to the roll state, so the code below works on the speed that change
    // leaves.
    FX32& gs = player->groundSpeed;
    if (gs == 0) {
        // Away from the guard.
        if (obj->pos.x > player->pos.x) {
            // With no speed to reverse, position decides the side, and the facing is set outright
            // because the flip above may point the wrong way.
            gs = -kPushBack;
            player->dispFlags |= GM_DISP_MIRROR_X;
        } else {
            gs = kPushBack;
            player->dispFlags &= ~GM_DISP_MIRROR_X;
        }
    } else {
        gs = -gs;
        // A slow player is still thrown clear, in the direction he faces after the flip. Running
        // right at 3 px a frame he now faces left, -3 lies inside the limit and becomes -8; a
        // speed of 10 just becomes -10.
        if (gs < kLeastPushBack && gs > -kLeastPushBack)
            gs = (player->dispFlags & GM_DISP_MIRROR_X) ? -kLeastPushBack : kLeastPushBack;
    }
    blockEffect(obj, 0);
}

// While a block runs: no walking; once its motion ended, the recovery.
bool blocking(GM_OBJ_WORK* obj) {
    GM_ENE_PLENTH_WORK* w = plenthOf(obj);
    if (w->block == GM_ENE_PLENTH_NO_BLOCK)
        return false;
    // Repeated on each call while the block lasts, since the walk may have left a speed behind.
    obj->vel.x = 0;
    if (obj->dispFlags & GM_DISP_MOTION_END) {
        objSetMotionByFacing(obj, GM_ENE_PLENTH_RECOVER_LEFT, GM_ENE_PLENTH_RECOVER_RIGHT);
        w->kind.com.rectAtk.flags |= GM_RECT_ACTIVE;
        w->block = GM_ENE_PLENTH_NO_BLOCK;
        // Returns true on this call too, so the calling state leaves at once and does not
        // overwrite the new stateProc.
        obj->stateProc = gmEnePlenthRecover;
    }
    return true;
}

// Reached from the walk when the player is close, and after each finished recovery. In the second
// case the player may be far off, and gmEnePlenthStand then walks on at its next call.
void stand(GM_OBJ_WORK* obj) {
    GM_ENE_PLENTH_WORK* w = plenthOf(obj);
    walkMotion(obj);
    w->kind.com.rectAtk.flags |= GM_RECT_ACTIVE;
    w->block = GM_ENE_PLENTH_NO_BLOCK;
    w->wait = kStandWait;
    obj->vel.x = 0;
    obj->stateProc = gmEnePlenthStand;
}

void walkOn(GM_OBJ_WORK* obj) {
    walkMotion(obj);
    obj->vel.x = walkSpeed(obj);
    obj->stateProc = gmEnePlenthWalk;
}

}  // namespace

GM_OBJ_WORK* gmEnePlenthCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_KIND_WORK* k =
        gmEneKindCreate(GM_ENE_KIND_PLENTH, record, x, y, sizeof(GM_ENE_PLENTH_WORK));
    if (k == nullptr)
        return nullptr;
    GM_ENE_PLENTH_WORK* w = reinterpret_cast<GM_ENE_PLENTH_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    objHitRectSet2DActive(&com.rectAtk, -11, -24, 11, 0);
    com.rectAtk.flags |= GM_RECT_CONTACT;
    // Reaches 13 px further to each side and 8 px higher than the attack rectangle.
    objHitRectSet2DActive(&com.rectDef, -24, -32, 24, 0);
    com.rectDef.flags |= GM_RECT_CONTACT;
    // Takes the hits on this rectangle first; the routine itself calls gmEneDamage for the ones
    // the shield does not stop.
    com.rectDef.onDefend = gmEnePlenthShield;
    objHitRectSet2D(&com.rectTouch, -19, -32, 19, 0);
    obj->pos.z = 0;
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    obj->moveFlags |= GM_MOVE_GRAVITY;
    obj->probeBox[0] = -4;
    obj->probeBox[1] = -8;
    obj->probeBox[2] = 4;
    obj->probeBox[3] = -2;
    w->accel = kPatrol.accel;
    w->brake = kPatrol.brake;
    walkOn(obj);
    return obj;
}

void gmEnePlenthWalk(GM_OBJ_WORK* obj) {
    if (blocking(obj))
        return;
    const float frame = obj->model != nullptr ? obj->model->curFrame : 0.0f;
    // The guard halts in two spans of the walk motion, frames 40 to 60 and 100 to 120, both ends
    // included. With no model the frame reads 0 and it walks without halting.
    const bool pause = (frame >= 40.0f && frame <= 60.0f) || (frame >= 100.0f && frame <= 120.0f);
    obj->vel.x = pause ? 0 : walkSpeed(obj);
    // Tested before the bounds, so standing by the player wins over turning when both apply.
    if (gmEnePlayerDistSq(obj) < kStandDistSq) {
        stand(obj);
        return;
    }
    const bool wall = (obj->moveFlags & GM_MOVE_WALL_FRONT) != 0;
    // work1 is the left bound and work2 the right one. Only the bound ahead is tested, so a guard
    // that overshot and turned round is not sent back again.
    const bool past = facingLeft(obj) ? obj->pos.x <= obj->work1 : obj->pos.x >= obj->work2;
    if (wall || past) {
        walkMotion(obj);
        // One frame of wait: with a frameStep of 0x1000 the first call of gmEnePlenthTurnWait
        // brings it to 0 and starts the turn.
        plenthOf(obj)->wait = kFrame;
        obj->stateProc = gmEnePlenthTurnWait;
    }
}

void gmEnePlenthTurnWait(GM_OBJ_WORK* obj) {
    if (blocking(obj))
        return;
    GM_ENE_PLENTH_WORK* w = plenthOf(obj);
    w->wait -= gmObjSys.frameStep;
    if (w->wait > 0)
        return;
    w->wait = 0;
    objSetMotionByFacing(obj, GM_ENE_PLENTH_TURN_LEFT, GM_ENE_PLENTH_TURN_RIGHT);
    obj->stateProc = gmEnePlenthTurn;
}

void gmEnePlenthTurn(GM_OBJ_WORK* obj) {
    if (plenthOf(obj)->block != GM_ENE_PLENTH_NO_BLOCK) {
        // A block during the turn: the facing flips at once.
        obj->dispFlags ^= GM_DISP_MIRROR_X;
        // Set before blocking() is called, because that call may replace it with
        // gmEnePlenthRecover if the block motion has already ended.
        obj->stateProc = gmEnePlenthWalk;
        blocking(obj);
        return;
    }
    // The patrol helper moves the guard while the turn motion plays; the walk state is restored
    // only once that motion has ended.
    gmEnePatrolStep(obj, kPatrol);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    gmEnePatrolTurned(obj, kPatrol, GM_ENE_PLENTH_WALK_RIGHT, GM_ENE_PLENTH_WALK_LEFT);
    obj->stateProc = gmEnePlenthWalk;
}

void gmEnePlenthStand(GM_OBJ_WORK* obj) {
    if (blocking(obj))
        return;
    GM_ENE_PLENTH_WORK* w = plenthOf(obj);
    w->wait = objTimerDown(w->wait);
    if (gmEnePlayerDistSq(obj) > kWalkDistSq)
        walkOn(obj);
}

void gmEnePlenthRecover(GM_OBJ_WORK* obj) {
    // A new hit can be blocked during the recovery; its motion then runs first and the recovery
    // starts over.
    if (blocking(obj))
        return;
    obj->vel.x = 0;
    if (obj->dispFlags & GM_DISP_MOTION_END)
        stand(obj);
}

void gmEnePlenthShield(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_OBJ_WORK* attacker = other != nullptr ? other->owner : nullptr;
    // The shield works against the player alone. Other attackers, and a hit with no owner, go
    // straight to the damage routine.
    if (attacker == nullptr || attacker->category != kPlayerClass) {
        gmEneDamage(self, other);
        return;
    }
    const auto* p = reinterpret_cast<const GM_PLY_WORK*>(attacker);
    const bool front = inFront(obj, attacker);
    // Homing is judged before height, so a homing attack from behind does damage even from high
    // above, where the test below could have blocked it.
    if (p->stateId == GM_PLY_ST_HOMING || p->stateId == GM_PLY_ST_HOMING_REBOUND) {
        if (front)
            topBlock(obj, attacker);
        else
            gmEneDamage(self, other);
        return;
    }
    // y grows downward, so this means more than 20 px above the guard's origin.
    if (attacker->pos.y < obj->pos.y - kAbove) {
        // From above and behind, only a player facing the same way as the guard gets through. With
        // the guard facing right and the player over its left side, a player facing left is
        // blocked and one facing right does damage.
        const bool otherFacing = ((attacker->dispFlags ^ obj->dispFlags) & GM_DISP_MIRROR_X) != 0;
        if (front || otherFacing)
            topBlock(obj, attacker);
        else
            gmEneDamage(self, other);
        return;
    }
    if (front)
        sideBlock(obj, attacker);
    else
        gmEneDamage(self, other);
}
