// The cannon: barrel and base, the catch with its swept test, the sink,
// the aim in steps, the shot along the barrel and the return upright.
#include "game/gimmick/gm_gmk_cannon.h"

#include <cmath>
#include <cstdlib>

#include "game/gimmick/gm_gmk_b_wall.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"

// Runs a cannon as a chain of state routines kept in stateProc. gmGmkCannonWait stands ready until
// gmGmkCannonHit has caught a player, gmGmkCannonAim turns the barrel by that player's keys, and
// shoot hands over to gmGmkCannonAfterShot, which arms an upright barrel again or lets
// gmGmkCannonReturn turn a tilted one back first. The states share the held player and the target
// and current aim. gmGmkCannonArm resets these, so each way back to waiting goes through it.
GM_GMK_FAMILY gmGmkCannonFamily = {"gmGmkCannon", {}, false};

namespace {

constexpr int32_t kModelSlot = 940;
constexpr int32_t kTextureSlot = 941;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr FX32 kRaise = 0x4800;
constexpr int32_t kDefaultSpeed = 15;
constexpr int32_t kDashMotion = 31;
constexpr int16_t kMouthTop = -38;
constexpr uint32_t kBlockFlags = 0x8000060;
// A full turn is 65536, so a step of 2730 is just under 15 degrees. kLimit is six whole steps, 6 *
// 2730 = 16380, so the steps land on it exactly.
constexpr uint16_t kStep = 0x0AAA;
constexpr uint16_t kLimit = 0x3FFC;
// At 342 a frame a step takes 8 frames: seven turns make 2394 and the last 336 snap to the target.
constexpr int32_t kTurnRate = 342;
constexpr uint16_t kKeyRight = 0x8;
constexpr uint16_t kKeyLeft = 0x4;
constexpr uint16_t kJumpKeys = 0x3000;
constexpr int32_t kShotEffect = 23;
constexpr int16_t kOpenFrames = 16;
constexpr int16_t kReturnAfter = 32;

GM_GMK_CANNON_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_CANNON_WORK*>(obj); }
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }

// The held player, forgotten once dead.
GM_OBJ_WORK* held(GM_GMK_CANNON_WORK* w) {
    if (w->player != nullptr && (w->player->objFlags & GM_OBJ_DEAD))
        w->player = nullptr;
    return w->player;
}

void setBlock(GM_OBJ_WORK* obj) {
    GM_OBJ_COLL_BLOCK* b = &work(obj)->gmk.com.collBlock;
    gmGmkSetBlock(b, obj, -12, -30, 24, 56);
    b->flags |= kBlockFlags;
    gmGmkUseSolidCells(b);
    obj->collBlock = b;
}
static_assert(gmGmkSolidCellsFit(24, 56));

void setMouth(GM_OBJ_WORK* obj) {
    gmGmkSetContactBox(&work(obj)->gmk.com.rectTouch, -12, kMouthTop, 12, -6, gmGmkCannonHit,
                       false);
}

// 4096 sin and cos of an angle, truncated.
int32_t sinTrunc(uint16_t a) {
    return static_cast<int32_t>(4096.0f * std::sin(static_cast<float>(a) * 9.58738e-5f));
}
int32_t cosTrunc(uint16_t a) {
    return static_cast<int32_t>(4096.0f * std::cos(static_cast<float>(a) * 9.58738e-5f));
}

// Moves the aim toward a target by the turn rate without passing it.
void turnToward(GM_OBJ_WORK* obj, uint16_t to) {
    GM_GMK_CANNON_WORK* w = work(obj);
    // The 16-bit difference wraps and so gives the short way round: from 0 to 0xF556 it is -2730,
    // a turn to the left.
    const auto d = static_cast<int16_t>(to - w->curAim);
    if (std::abs(d) <= kTurnRate)
        w->curAim = to;
    else
        w->curAim = static_cast<uint16_t>(w->curAim + (d > 0 ? kTurnRate : -kTurnRate));
    obj->angle.z = w->curAim;
}

void shoot(GM_OBJ_WORK* obj, GM_OBJ_WORK* player) {
    GM_GMK_CANNON_WORK* w = work(obj);
    const uint16_t a = obj->angle.z;
    if (GM_OBJ_WORK* fx = gmEffCreate(kShotEffect, player)) {
        fx->pos.x = player->pos.x + 32 * sinTrunc(a);
        fx->pos.y = player->pos.y - 32 * cosTrunc(a);
        fx->dispFlags &= ~GM_DISP_NO_ROTATION;
        fx->angle.z = a;
    }
    // Angle 0 points up, but cos and sin count from the x axis, so a quarter turn comes off:
    // upright gives 0xC000, with cos about 0 and sin about -1, a shot straight up.
    const auto q = static_cast<uint16_t>(a - 0x4000);
    gmPlyCannonShot(player, cosTrunc(q) * w->speed, sinTrunc(q) * w->speed);
    w->gmk.com.collBlock.owner = nullptr;
    w->shotCount = 0;
    obj->stateProc = gmGmkCannonAfterShot;
    gmGmkCannonAfterShot(obj);
    gsSoundPlaySe(nullptr, "Cannon2");
    gmPadVibPulse();
}

}  // namespace

bool gmGmkCannonSweep(int32_t p, int32_t move, int32_t lo, int32_t hi, int32_t w) {
    // Edges that coincide give w = 0: one try.
    const int32_t tries = w > 0 ? std::abs(move) / w + 1 : 1;
    // With lo 94, hi 106 and w 12, a player at 80 moving 30 gets 3 tries, at 80, 92 and 104, and
    // the last one hits.
    for (int32_t i = 0; i < tries; ++i) {
        if (lo <= p && p <= hi)
            return true;
        p += move < 0 ? -w : w;
    }
    return false;
}

// Goes back to an empty upright barrel at once, without turning. setMouth sets up the contact box
// again after gmGmkCannonWait has switched it off.
void gmGmkCannonArm(GM_OBJ_WORK* obj) {
    GM_GMK_CANNON_WORK* w = work(obj);
    setBlock(obj);
    setMouth(obj);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    w->player = nullptr;
    w->targetAim = 0;
    w->curAim = 0;
    obj->angle.z = 0;
    obj->stateProc = gmGmkCannonWait;
}

void gmGmkCannonHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_GMK_CANNON_WORK* w = work(obj);
    w->touched = 0;
    if (held(w) == player) {
        w->touched = 1;
        return;
    }
    const bool fromAbove =
        (player->pos.y >> 12) < (obj->pos.y >> 12) + kMouthTop && player->frameMove.y >= 0;
    if (fromAbove || ply(player)->motionId == kDashMotion) {
        const int32_t wd = std::abs(self->x0 - other->x0) + std::abs(self->x1 - other->x1);
        const int32_t bx = obj->pos.x >> 12;
        // lo and hi are the player positions where the left and the right edges of the two boxes
        // line up; between them his box fits in the mouth. A box from -6 to 6 gives bx - 6 to bx +
        // 6 and a step of 12. One wider than the mouth gives lo above hi and is never caught.
        const int32_t lo = bx + self->x0 - other->x0;
        const int32_t hi = bx + self->x1 - other->x1;
        const int32_t move = player->frameMove.x / kPx;
        if (gmGmkCannonSweep(player->pos.x >> 12, move, lo, hi, wd)) {
            w->player = player;
            gmPlyEnterCannon(player, obj);
            gsSoundPlaySe(nullptr, "Cannon3");
        }
    }
    w->touched = 1;
    gmGmkRearm(self);
}

void gmGmkCannonWait(GM_OBJ_WORK* obj) {
    GM_GMK_CANNON_WORK* w = work(obj);
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    const GM_OBJ_WORK* main = gmMainWork.player;
    const bool dashing =
        main != nullptr && reinterpret_cast<const GM_PLY_WORK*>(main)->motionId == kDashMotion;
    // A null owner marks the block as dropped. The barrel is opened while the main player dashes,
    // so that he can reach the mouth, and closed again afterwards.
    if (b.owner != nullptr && dashing)
        b.owner = nullptr;
    else if (b.owner == nullptr && !dashing)
        setBlock(obj);
    GM_OBJ_WORK* player = held(w);
    if (player == nullptr)
        return;
    w->gmk.com.rectTouch.flags &= ~GM_RECT_ACTIVE;
    if (ply(player)->stateId != GM_PLY_ST_CANNON_IN) {
        gmGmkCannonArm(obj);
        return;
    }
    // y grows downward, so aiming starts once the player has sunk to the cannon's origin.
    if (player->pos.y >= obj->pos.y)
        obj->stateProc = gmGmkCannonAim;
}

void gmGmkCannonAim(GM_OBJ_WORK* obj) {
    GM_GMK_CANNON_WORK* w = work(obj);
    GM_OBJ_WORK* player = held(w);
    if (player == nullptr) {
        gmGmkCannonArm(obj);
        return;
    }
    // Taken before the keys are read: a new step is accepted only with the barrel at rest, so a
    // held key adds one step every 8 frames.
    const bool aimedAtStart = w->curAim == w->targetAim;
    if (aimedAtStart) {
        const uint16_t keys = ply(player)->keyHeld;
        uint16_t t = w->targetAim;
        if (keys & kKeyRight)
            t = static_cast<uint16_t>(t + kStep);
        else if (keys & kKeyLeft)
            t = static_cast<uint16_t>(t - kStep);
        // Aims between 0x3FFC and 0xC004 lie past the limits. A seventh step right gives 0x4AA6
        // and goes back to 0x3FFC, which is no change and makes no sound.
        if (t > kLimit && t < static_cast<uint16_t>(-kLimit))
            t = t < 0x8000 ? kLimit : static_cast<uint16_t>(-kLimit);
        if (t != w->targetAim) {
            w->targetAim = t;
            gsSoundPlaySe(nullptr, "Cannon1");
        }
    }
    turnToward(obj, w->targetAim);
    // The barrel must be at rest before and after the turn, so a jump press in the frame that
    // starts a step does not fire.
    if (aimedAtStart && w->curAim == w->targetAim && (ply(player)->keyPressed & kJumpKeys))
        shoot(obj, player);
}

void gmGmkCannonAfterShot(GM_OBJ_WORK* obj) {
    GM_GMK_CANNON_WORK* w = work(obj);
    ++w->shotCount;
    // shoot already ran this routine once, so the count was 1 in the frame of the shot. At 16 the
    // barrel is solid again, and an upright one, with nothing to turn back, is armed here.
    if (w->shotCount == kOpenFrames) {
        setBlock(obj);
        if (w->curAim == 0) {
            w->player = nullptr;
            gmGmkCannonArm(obj);
            return;
        }
    }
    // A tilted barrel holds its aim until count 33. From the limit the return then takes 48
    // frames.
    if (w->shotCount > kReturnAfter) {
        w->player = nullptr;
        w->targetAim = 0;
        obj->stateProc = gmGmkCannonReturn;
    }
}

void gmGmkCannonReturn(GM_OBJ_WORK* obj) {
    turnToward(obj, 0);
    if (work(obj)->curAim == 0)
        gmGmkCannonArm(obj);
}

GM_OBJ_WORK* gmGmkCannonBaseCreate(GM_OBJ_WORK* barrel) {
    GM_GMK_PIECE_WORK* p = gmGmkMakePiece(&gmGmkCannonFamily, 1);
    if (p == nullptr)
        return nullptr;
    GM_OBJ_WORK* base = &p->obj;
    base->postProc = nullptr;
    base->parent = barrel;
    // Copied once, so the barrel needs its final place and y angle before this call.
    base->pos = GM_OBJ_VEC{barrel->pos.x, barrel->pos.y + 30 * kPx, barrel->pos.z};
    base->angle.y = barrel->angle.y;
    base->moveFlags |= GM_MOVE_NO_TERRAIN;
    base->dispFlags &= ~GM_DISP_NO_ROTATION;
    base->objFlags |= GM_OBJ_NO_HIT_RECTS;
    base->stateProc = nullptr;
    return base;
}

GM_OBJ_WORK* gmGmkCannonCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y - kRaise, sizeof(GM_GMK_CANNON_WORK), GM_GMK_PRIORITY,
                                 &gmGmkCannonFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_CANNON_WORK* w = work(obj);
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    obj->pos.z = 32 * kPx;
    obj->angle.y = 0x8000;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    const int32_t speed = record != nullptr ? record->param[2] : 0;
    w->speed = speed != 0 ? speed : kDefaultSpeed;
    gmGmkCannonBaseCreate(obj);
    gmGmkCannonArm(obj);
    return obj;
}

void gmGmkCannonBuild() { gmGmkFamilyBuild(&gmGmkCannonFamily, kModelSlot, kTextureSlot); }
void gmGmkCannonRelease() { gmGmkFamilyRelease(&gmGmkCannonFamily); }
