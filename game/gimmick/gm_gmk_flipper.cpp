// The flippers and the kicker: creation, the surface and catch lines, the
// angle easing, the catch, hold, pivot and swing states, the shot, the
// kick and the boss's bounce.
#include "game/gimmick/gm_gmk_flipper.h"

#include <cstdlib>

#include "game/gimmick/gm_gmk_pinball.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// Runs flippers and kickers as small state machines: stateProc holds the current state, the low
// half of work0 the target angle and work1 the easing count. Creation picks a row of
// gmGmkFlipperKinds by type, and setup installs the contact routine that sets things moving. A
// caught player puts a flipper into hold; a jump press there leads to the shot and the swing or,
// close to the pivot, to the raised state. A kicker goes from contact straight to the swing. Each
// state eases the angle first and then decides what comes next.
GM_GMK_FAMILY gmGmkFlipperFamily = {"gmGmkFlipper", {}, false};

namespace {

constexpr int32_t kModelSlot = 949;
constexpr int32_t kTextureSlot = 950;
constexpr int32_t kMatSlot = 951;
constexpr uint16_t kFirstType = 169;
constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 1;
constexpr int32_t kKicker = 2;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int16_t kDepth = 500;
constexpr int32_t kEaseFrames = 6;
constexpr uint16_t kSwing = 12743;
constexpr int32_t kShotState = GM_PLY_ST_FLIPPER_SHOT;
// States from this number up are refused, 60 itself included, because gmGmkFlipperCatch compares
// with >=.
constexpr int32_t kLastCatchState = 60;
constexpr uint16_t kJumpKeys = 0x3000;
constexpr FX32 kSlideX = 1873;
constexpr FX32 kSlideY = 1014;
constexpr FX32 kLieAbove = 9 * kPx;
constexpr FX32 kPivotReach = 4 * kPx;
constexpr FX32 kKickPush = 0x15000;
constexpr int32_t kBossType = 346;
constexpr FX32 kBossLeast = 256;

// Valid only for objects made by gmGmkFlipperCreateBase, which allocates the full
// GM_GMK_FLIPPER_WORK around the object.
GM_GMK_FLIPPER_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_FLIPPER_WORK*>(obj); }
const GM_GMK_FLIPPER_WORK* work(const GM_OBJ_WORK* obj) {
    return reinterpret_cast<const GM_GMK_FLIPPER_WORK*>(obj);
}
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }

uint16_t restOf(const GM_OBJ_WORK* obj) { return gmGmkFlipperKinds[work(obj)->kind].restAngle; }
uint16_t target(const GM_OBJ_WORK* obj) { return static_cast<uint16_t>(obj->work0); }
// A new target starts a new easing of six frames.
void setTarget(GM_OBJ_WORK* obj, uint16_t angle) {
    // The upper half of work0 is kept. Without the reset of work1, a target set in mid-easing
    // would snap after fewer than six steps.
    obj->work0 = (obj->work0 & ~0xFFFF) | angle;
    obj->work1 = 0;
}
void toIdle(GM_OBJ_WORK* obj) {
    setTarget(obj, restOf(obj));
    obj->stateProc = gmGmkFlipperIdle;
}
// userFlags gives the direction of the swing. The cast wraps the sum into 16 bits: a rest angle of
// 0 minus 12743 becomes 52793.
uint16_t swungTarget(const GM_OBJ_WORK* obj) {
    return static_cast<uint16_t>(obj->userFlags != 0 ? restOf(obj) - kSwing : restOf(obj) + kSwing);
}
// Bit 0 is handed on to gmPlyBounceOff; bit 1 picks the larger of two numbers in the shot (30, not
// 0) and in the kick (180, not 12). No record means no bits.
int32_t recordFlags(const GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = work(obj)->gmk.com.mapRec;
    return r != nullptr ? r->flags : 0;
}

// The held player, or null once it is dead.
GM_OBJ_WORK* heldPlayer(GM_OBJ_WORK* obj) {
    GM_GMK_FLIPPER_WORK* w = work(obj);
    // Clearing the stored pointer, not just returning null, keeps later frames from reading the
    // dead object again.
    if (w->player != nullptr && (w->player->objFlags & GM_OBJ_DEAD))
        w->player = nullptr;
    return w->player;
}
// Null counts as not lying, so hold and pivot have one exit for a dead player and for one that has
// left the shot state.
bool lying(GM_OBJ_WORK* player) { return player != nullptr && ply(player)->stateId == kShotState; }

}  // namespace

// A straight line through the pivot, with its slope taken from the contact box less 2 px of height
// and scaled by 4096. A box 40 px wide and 22 px high gives (22 - 2) / 40 * 4096 = 2048, so 10 px
// from the pivot the surface lies 5 px down. The right flipper negates the slope because its tip
// is at negative x.
FX32 gmGmkFlipperSurfaceY(const GM_OBJ_WORK* flipper, FX32 x) {
    const GM_GMK_FLIPPER_KIND& k = gmGmkFlipperKinds[work(flipper)->kind];
    const double slope = ((k.y1 - k.y0) - 2.0) / (k.x1 - k.x0) * 4096.0;
    auto c = static_cast<int32_t>(slope);
    if (work(flipper)->kind == kRight)
        c = -c;
    return gmGmkPinballMul(c, x - flipper->pos.x);
}

bool gmGmkFlipperInCatchZone(const GM_OBJ_WORK* flipper, FX32 x, FX32 y) {
    const int32_t kind = work(flipper)->kind;
    if (kind == kKicker)
        return true;
    const FX32 ax = kind == kLeft ? 0 : -40 * kPx;
    const FX32 ay = kind == kLeft ? -24 * kPx : 4 * kPx;
    const FX32 bx = kind == kLeft ? 40 * kPx : 0;
    const FX32 by = kind == kLeft ? 4 * kPx : -24 * kPx;
    const FX32 px = x - flipper->pos.x;
    const FX32 py = y - flipper->pos.y;
    // The sign of the cross product tells the side of the line from a to b. Since a has the
    // smaller x for both kinds, positive means below. Left flipper, 20 px out: the line is at -10
    // px, and a point at -9 px gives 40 * 15 - 28 * 20 = 40, so it is inside; a point on the line
    // is not.
    const int32_t cross = gmGmkPinballMul(bx - ax, py - ay) - gmGmkPinballMul(by - ay, px - ax);
    return cross > 0;
}

void gmGmkFlipperShotSpeed(int32_t kind, FX32 dx, int32_t xFactor, int32_t yFactor, FX32* vx,
                           FX32* vy) {
    // Both speeds grow toward the tip. At the pivot of a left flipper x is 0x3000 and y is -53248
    // + 10240 = -43008; from 0x19000 away the lift is 0 and y stays at the full -0xD000. Negative
    // y is up.
    FX32 x = (kind == kLeft ? 0x3000 : -0x3000) + (dx >> 2);
    const int32_t lift = (0x19000 - std::abs(dx)) / 10;
    FX32 y = -0xD000 + (lift > 0 ? lift : 0);
    *vx = gmGmkPinballMul(x, xFactor);
    *vy = gmGmkPinballMul(y, yFactor);
}

void gmGmkFlipperEase(GM_OBJ_WORK* obj) {
    ++obj->work1;
    const int32_t to = target(obj);
    const int32_t from = obj->angle.z;
    // Each step covers a sixth of what is left, so the motion slows down and would not arrive by
    // itself. From 0 to 600 it goes 100, 183, 252, 310, 358, and the sixth step snaps to 600. The
    // count is then 0 again, which gmGmkFlipperSwing reads as finished.
    obj->angle.z = static_cast<uint16_t>(from + (to - from) / kEaseFrames);
    if (obj->work1 >= kEaseFrames) {
        obj->angle.z = static_cast<uint16_t>(to);
        obj->work1 = 0;
    }
}

void gmGmkFlipperDraw(GM_OBJ_WORK* obj) {
    GM_GMK_FLIPPER_WORK* w = work(obj);
    gmGmkPinballMatFrame(obj->model);
    objDrawStandard(obj);
    gmGmkPinballDrawSecond(obj, &w->base, 8 * kPx);
}

// The slide runs down toward the tip, about 0.54 down for each unit sideways.
void gmGmkFlipperSlide(GM_OBJ_WORK* obj, GM_OBJ_WORK* player) {
    player->vel.x = work(obj)->kind == kLeft ? kSlideX : -kSlideX;
    player->vel.y = kSlideY;
}

void gmGmkFlipperRaise(GM_OBJ_WORK* obj) {
    setTarget(obj, swungTarget(obj));
    obj->stateProc = gmGmkFlipperPivot;
}

// The distance d is positive toward the tip for both kinds. Beyond 4 px nothing is changed and the
// caller goes on to the shot; a player on the far side of the pivot has a negative d and is
// stopped too.
bool gmGmkFlipperToPivot(GM_OBJ_WORK* obj, GM_OBJ_WORK* player) {
    const bool left = work(obj)->kind == kLeft;
    const FX32 d = left ? player->pos.x - obj->pos.x : obj->pos.x - player->pos.x;
    if (d > kPivotReach)
        return false;
    if (d > 0) {
        player->pos.x = obj->pos.x;
        // The height is taken 4 px toward the tip, although the player is put at the pivot's x.
        const FX32 at = obj->pos.x + (left ? kPivotReach : -kPivotReach);
        player->pos.y = obj->pos.y + gmGmkFlipperSurfaceY(obj, at) - kLieAbove;
    }
    player->vel = GM_OBJ_VEC{0, 0, 0};
    gmGmkFlipperRaise(obj);
    return true;
}

void gmGmkFlipperCatch(GM_OBJ_WORK* obj, GM_OBJ_WORK* player) {
    GM_GMK_FLIPPER_WORK* w = work(obj);
    if (ply(player)->stateId >= kLastCatchState)
        return;
    w->player = player;
    GM_HIT_RECT& rect = w->gmk.com.rectTouch;
    const FX32 s = gmGmkFlipperSurfaceY(obj, player->pos.x);
    // y grows downward, so this is a player under the surface: it is knocked down at 8192, and
    // loses its sideways speed if it is behind the pivot.
    if (obj->pos.y + s < player->pos.y) {
        const FX32 dx = player->pos.x - obj->pos.x;
        if ((w->kind == kLeft && dx < 0) || (w->kind == kRight && dx > 0))
            player->vel.x = 0;
        gmPlyBounceOff(player, player->vel.x, 8192, 5, recordFlags(obj) & 1, 0);
    } else if (gmGmkFlipperInCatchZone(obj, player->pos.x, player->pos.y)) {
        setTarget(obj, restOf(obj));
        obj->stateProc = gmGmkFlipperHold;
        rect.flags |= GM_RECT_CONTACT;
        // The slide must come first, as the next call passes on the velocity it writes. The hold
        // state falls back to idle unless the player is in the shot state by its next run.
        gmGmkFlipperSlide(obj, player);
        gmPlyFlipperShot(player, player->vel.x, player->vel.y, obj);
        player->pos.y = obj->pos.y + s - kLieAbove;
    } else {
        rect.flags &= ~GM_RECT_CONTACT;
    }
}

void gmGmkFlipperHitBoss(GM_OBJ_WORK* obj, GM_OBJ_WORK* boss) {
    // The cast relies on gmGmkFlipperHit having checked for the enemy class.
    const auto* com = reinterpret_cast<const GM_ENE_COM_WORK*>(boss);
    if (com->mapRec == nullptr || com->mapRec->type != kBossType || boss->pos.y > obj->pos.y)
        return;
    boss->vel.y = -boss->vel.y;
    // A slow boss leaves to the right whatever its direction was: -100 becomes 256, while -300 is
    // kept.
    if (std::abs(boss->vel.x) < kBossLeast)
        boss->vel.x = kBossLeast;
}

void gmGmkFlipperHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* o = other->owner;
    if (o->category == 1)
        gmGmkFlipperCatch(self->owner, o);
    else if (o->category == GM_ENE_CLASS_ENEMY)
        gmGmkFlipperHitBoss(self->owner, o);
}

void gmGmkFlipperHold(GM_OBJ_WORK* obj) {
    gmGmkFlipperEase(obj);
    GM_OBJ_WORK* player = heldPlayer(obj);
    if (!lying(player)) {
        toIdle(obj);
        return;
    }
    if (!(ply(player)->keyPressed & kJumpKeys))
        return;
    // Tried before the shot, so a press within 4 px of the pivot raises the flipper and fires
    // nothing.
    if (gmGmkFlipperToPivot(obj, player))
        return;
    GM_GMK_FLIPPER_WORK* w = work(obj);
    FX32 vx = 0;
    FX32 vy = 0;
    gmGmkFlipperShotSpeed(w->kind, player->pos.x - obj->pos.x, w->xFactor, w->yFactor, &vx, &vy);
    const int32_t flags = recordFlags(obj);
    gmPlyAttackBoxOn(player);
    gmPlyBounceOff(player, vx, vy, 5, flags & 1, (flags & 2) ? 30 : 0);
    gmGmkPinballFlash(player->pos.x, player->pos.y, vx, vy);
    setTarget(obj, swungTarget(obj));
    obj->stateProc = gmGmkFlipperSwing;
    gsSoundPlaySe(nullptr, "Quorrindel2");
}

void gmGmkFlipperPivot(GM_OBJ_WORK* obj) {
    gmGmkFlipperEase(obj);
    GM_OBJ_WORK* player = heldPlayer(obj);
    if (!lying(player)) {
        toIdle(obj);
        return;
    }
    // Set before the keys are looked at: on release the player keeps this velocity into the hold
    // state, which sets none itself. While a key is held it is zeroed again once the player is on
    // the tip side of the pivot.
    gmGmkFlipperSlide(obj, player);
    if (ply(player)->keyHeld & kJumpKeys) {
        const FX32 d = player->pos.x - obj->pos.x;
        if (work(obj)->kind == kLeft ? d > 0 : d < 0)
            player->vel = GM_OBJ_VEC{0, 0, 0};
    } else {
        setTarget(obj, restOf(obj));
        obj->stateProc = gmGmkFlipperHold;
    }
}

void gmGmkFlipperSwing(GM_OBJ_WORK* obj) {
    gmGmkFlipperEase(obj);
    // setTarget left the count at 0 and the easing has just raised it, so 0 here means the sixth
    // step is done. Idle then eases back to rest.
    if (obj->work1 == 0)
        toIdle(obj);
}

void gmGmkFlipperIdle(GM_OBJ_WORK* obj) {
    gmGmkFlipperEase(obj);
    GM_GMK_FLIPPER_WORK* w = work(obj);
    // Flippers, and kickers without a threshold, just ease. Otherwise the score is compared in
    // thousands: a threshold of 5 switches the kicker off at 5000.
    if (w->kind != kKicker || w->threshold == 0)
        return;
    const GM_OBJ_WORK* p = gmMainWork.player;
    if (p == nullptr || reinterpret_cast<const GM_PLY_WORK*>(p)->score < w->threshold * 1000)
        return;
    // Off for good.
    setTarget(obj, 0x8000);
    // Written directly, because without a state routine nothing eases the angle any more.
    obj->angle.z = 0;
    obj->stateProc = nullptr;
    w->gmk.com.rectTouch.onDefend = nullptr;
}

void gmGmkFlipperKick(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* obj = self->owner;
    GM_GMK_FLIPPER_WORK* w = work(obj);
    w->player = player;
    const bool right = player->pos.x >= obj->pos.x;
    // The defaults are for a player on the left: pushed left, with the swing added to the rest
    // angle. userFlags has to be settled before swungTarget reads it below.
    FX32 push = -kKickPush;
    obj->userFlags = 0;
    if (w->threshold == 0) {
        if (right) {
            obj->userFlags = 1;
            push = kKickPush;
        }
    } else if (right) {
        // As the text has it: every contact from the right gives 999 rings.
        gmPlyAddRings(999, player);
    }
    push = gmGmkPinballMul(push, w->xFactor);
    setTarget(obj, swungTarget(obj));
    obj->stateProc = gmGmkFlipperSwing;
    gsSoundPlaySe(nullptr, "Quorrindel2");
    gmPlyFlipperRoll((recordFlags(obj) & 2) ? 180 : 12, player, push, 0);
    gmGmkPinballFlash(player->pos.x, player->pos.y, push, 0);
}

GM_GMK_FLIPPER_WORK* gmGmkFlipperCreateBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t i) {
    const GM_GMK_FLIPPER_KIND& k = gmGmkFlipperKinds[i];
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_FLIPPER_WORK), k.priority,
                                 &gmGmkFlipperFamily, k.drawRecord);
    if (g == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_GMK_FLIPPER_WORK*>(g);
    GM_OBJ_WORK* obj = &g->com.obj;
    // Only the touch rectangle stays in use, set up later by gmGmkFlipperSetup.
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkLoadMatMotion(obj, kMatSlot);
    gmGmkPinballCopySecond(&gmGmkFlipperFamily, k.baseRecord, &w->base);
    if (i == kKicker) {
        GM_OBJ_COLL_BLOCK* b = &g->com.collBlock;
        gmGmkSetBlock(b, obj, -8, -7, 16, 8);
        b->flags |= GM_BLOCK_NO_OWNER_ANGLE;
        obj->collBlock = b;
    }
    w->kind = i;
    w->player = nullptr;
    w->xFactor = gmGmkPinballFactor(record != nullptr ? record->param[0] : 0);
    w->yFactor = gmGmkPinballFactor(record != nullptr ? record->param[1] : 0);
    w->threshold = record != nullptr && i == kKicker ? record->param[2] : 0;
    return w;
}

void gmGmkFlipperSetup(int32_t i, GM_GMK_FLIPPER_WORK* w) {
    const GM_GMK_FLIPPER_KIND& k = gmGmkFlipperKinds[i];
    GM_OBJ_WORK* obj = &w->gmk.com.obj;
    GM_HIT_RECT& r = w->gmk.com.rectTouch;
    gmGmkSetContactBox(&r, k.x0, k.y0, k.x1, k.y1,
                       i == kKicker ? gmGmkFlipperKick : gmGmkFlipperHit, true);
    // Has to follow gmGmkSetContactBox, which writes its own depth of 16 either way.
    r.z0 = -kDepth;
    r.z1 = kDepth;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_LOOP;
    obj->pos.z = -30 * kPx;
    obj->angle.z = k.restAngle;
    // The left flipper swings by subtracting, the right one by adding; a kicker sets this anew at
    // each contact.
    obj->userFlags = i == kLeft ? 1 : 0;
    objSetMatMotion(obj, k.matMotion);
    if (obj->model != nullptr)
        obj->model->matFrame = 0.0f;
    obj->postProc = nullptr;
    obj->drawProc = gmGmkFlipperDraw;
    setTarget(obj, k.restAngle);
    obj->stateProc = gmGmkFlipperIdle;
}

GM_OBJ_WORK* gmGmkFlipperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // A missing record gives -1 and type 172 gives 3; both fall outside the range and are
    // declined.
    const int32_t i = record != nullptr ? record->type - kFirstType : -1;
    if (i < kLeft || i > kKicker) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_FLIPPER_WORK* w = gmGmkFlipperCreateBase(record, x, y, i);
    if (w == nullptr)
        return nullptr;
    gmGmkFlipperSetup(i, w);
    return &w->gmk.com.obj;
}

// Must run before any flipper is created, as creation fails without the built model set.
void gmGmkFlipperBuild() { gmGmkFamilyBuild(&gmGmkFlipperFamily, kModelSlot, kTextureSlot); }
void gmGmkFlipperRelease() { gmGmkFamilyRelease(&gmGmkFlipperFamily); }
