// The cart's rail: the invisible markers (slopes, quarter circles, rail
// switches, gravity turns) that set the rider's tilt, and the rail ends (the
// buffer stop that pushes back and the invisible end) that make it crash.
#include <cmath>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_truck.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

// Builds two sorts of object for the cart's rail and supplies their contact routines. The markers
// answer through the touch rectangle: depending on the type kept in work2, a contact retilts the
// rider and turns the speed, sets the airborne cart angle, or adds a no-land bit. The rail ends
// use the attack rectangle and react to the cart instead of the player. A buffer stop that has
// been hit runs pushBack each frame until the cart is close enough or gone, then letGo and, while
// frames remain, restore.
GM_GMK_FAMILY gmGmkRailEndFamily = {"gmGmkRailEnd", {}, false};

namespace {

constexpr int32_t kModelSlot = 1065;
constexpr int32_t kTextureSlot = 1066;
constexpr uint16_t kPlayerClass = 1;
constexpr uint16_t kGimmickClass = 3;
constexpr uint16_t kBufferStop = 298;
// Set by onTurn and tested by onMarker: while it is up, slopes and curves leave the tilt alone. A
// marker whose record has flag 0x4 takes it down again.
constexpr uint32_t kMarkerLock = 0x1000000;  // plyFlags2
// Distances in FX32, 4096 to the pixel: the hold begins inside 57 px, ends once the stop is
// pressed in by 3 px, and leaves its second model 5 px out.
constexpr FX32 kHoldReach = 0x39000;         // 57 px
constexpr FX32 kReleaseFrom = 0x3000;
constexpr FX32 kReleasedOffset = 0x5000;
constexpr int32_t kThirdZone = 2;
constexpr int32_t kBumpEffect = 43;
constexpr int32_t kHoldFrames = 8;

struct CurveBox {
    int16_t x0, y0, x1, y1;
};
// Indexed by type - 239. Types 239-242 cover the full 256 px square around the marker; 243-246
// cover only the quadrant that has the circle's centre at its outer corner.
constexpr CurveBox kCurveBoxes[8] = {
    {-128, -128, 128, 128}, {-128, -128, 128, 128}, {-128, -128, 128, 128}, {-128, -128, 128, 128},
    {0, -128, 128, 0},      {0, 0, 128, 128},       {-128, 0, 0, 128},      {-128, -128, 0, 0},
};

GM_PLY_WORK* markerPlayer(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return nullptr;
    GM_OBJ_WORK* player = other->owner;
    if (player->category != kPlayerClass)
        return nullptr;
    const GM_ENE_COM_WORK* m = gmEneComOf(self->owner);
    const uint16_t flags = m != nullptr && m->mapRec != nullptr ? m->mapRec->flags : 0;
    const bool layer1 = player->objFlags & GM_OBJ_COLL_LAYER1;
    // Flag 0x1 shuts out players on collision layer 1 and flag 0x2 those off it, so crossing rails
    // can each have their own markers. With neither flag the marker serves both layers.
    if (((flags & 0x1) && layer1) || ((flags & 0x2) && !layer1))
        return nullptr;
    return reinterpret_cast<GM_PLY_WORK*>(player);
}

uint16_t typeOf(const GM_OBJ_WORK* obj) { return static_cast<uint16_t>(obj->work2); }
uint16_t recordFlags(GM_OBJ_WORK* obj) {
    const GM_ENE_COM_WORK* m = gmEneComOf(obj);
    return m != nullptr && m->mapRec != nullptr ? m->mapRec->flags : 0;
}

void turnSpeed(GM_PLY_WORK* p, uint16_t t) {
    // The rotation is the old tilt minus the new one, so it must come before cartTilt is
    // overwritten. Touching the same slope again gives a difference of 0 and leaves the speed as
    // it is.
    objRotateVector(static_cast<ANGLE16>(p->cartTilt - static_cast<int16_t>(t)), &p->obj.vel.x,
                    &p->obj.vel.y);
    p->cartTilt = static_cast<int16_t>(t);
}

// Works out the tilt first, then decides whether it may be applied. The early returns matter: a
// marker can raise the cart flag or change the pending type without turning the speed.
void onMarker(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_PLY_WORK* p = markerPlayer(self, other);
    if (p == nullptr)
        return;
    GM_OBJ_WORK* marker = self->owner;
    const uint16_t type = typeOf(marker);
    uint16_t t = 0;
    if (type <= 238) {
        t = gmGmkTruckSlopeTilt(type);
    } else {
        // Fails when the player is beyond the circle's centre, where the arc has no meaning; the
        // old tilt then stays.
        if (!gmGmkTruckCurveTilt(type, marker->pos.x, marker->pos.y, p->obj.pos.x, p->obj.pos.y,
                                 &t))
            return;
        if (type <= 242)
            p->plyFlags3 |= GM_PLY_FLAG3_CART_MARK;
    }
    // A marker that is not yet the current one only announces itself as pending. The turn waits
    // for a contact at which railMarkerCurrent holds this type, and when several markers overlap
    // the last to report is the one left pending.
    if (p->railMarkerCurrent != type) {
        p->railMarkerPending = type;
        return;
    }
    // Unlocks before the test below, so a marker with flag 0x4 can take effect in the same
    // contact.
    if (recordFlags(marker) & 0x4)
        p->plyFlags2 &= ~kMarkerLock;
    if (p->plyFlags2 & kMarkerLock)
        return;
    turnSpeed(p, t);
    p->railMarker = type;
}

// Acts on an airborne player only. The types from 268 up stand for quarter turns: 268 gives 0, 269
// gives 0x4000, 271 gives 0xC000.
void onTurn(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_PLY_WORK* p = markerPlayer(self, other);
    if (p == nullptr || (p->obj.moveFlags & GM_MOVE_ON_GROUND))
        return;
    const uint16_t t = static_cast<uint16_t>((typeOf(self->owner) - 268) * 0x4000);
    turnSpeed(p, t);
    // cartAngle can run past one full turn, so the target is shifted by whole turns until it lies
    // within half a turn of it. With cartAngle 0x1F000 and a target of 0, two steps give 0x20000,
    // a change of 0x1000 instead of nearly two turns back.
    int32_t a = t;
    while (a - p->cartAngle > 0x8000)
        a -= 0x10000;
    while (a - p->cartAngle < -0x8000)
        a += 0x10000;
    p->cartAngle = a;
    p->plyFlags2 |= kMarkerLock;
}

void onSwitch(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr ||
        other->owner->category != kPlayerClass)
        return;
    // Types 264-267 set bits 0-3. The bits are ORed in, so several switches add up, and the layer
    // flags of markerPlayer are not consulted here.
    other->owner->noLandMask |= 1u << (typeOf(self->owner) - 264);
}

// Only narrows to 16 bits and limits nothing; callers must pass pixel values that already fit.
int16_t clampBox(int32_t v) { return static_cast<int16_t>(v); }

// ---- rail ends ----

GM_GMK_RAIL_END_WORK* endWork(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_RAIL_END_WORK*>(obj);
}

// Top and height change together so that top + height stays 0: the block keeps its bottom edge
// while its upper part comes and goes (-32 and 32 at rest, -8 and 8 during a hold).
void setBlock(GM_OBJ_WORK* end, int16_t top, uint16_t height) {
    GM_OBJ_COLL_BLOCK& b = endWork(end)->gmk.com.collBlock;
    b.top = top;
    b.height = height;
}

void restore(GM_OBJ_WORK* end) {
    // Tests for below 1, not for 0: pushBack can hand over with work1 already counted down to 0,
    // which this decrement takes to -1.
    if (--end->work1 < 1) {
        setBlock(end, -32, 32);
        end->stateProc = nullptr;
    }
}

// Ends the hold but not the countdown. If the block is still lowered, restore carries on with the
// same work1; otherwise pushBack has already raised it and no state is needed.
void letGo(GM_OBJ_WORK* end) {
    endWork(end)->held = nullptr;
    end->stateProc = end->work1 > 0 ? restore : nullptr;
}

void pushBack(GM_OBJ_WORK* end) {
    GM_GMK_RAIL_END_WORK* w = endWork(end);
    GM_OBJ_WORK* cart = w->held;
    // A dead cart is dropped before its position is read.
    if (cart == nullptr || (cart->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL))) {
        letGo(end);
        return;
    }
    // Measured from the cart rightwards to the stop, so the cart is expected on the left. At 55 px
    // the second model is pushed in by 2 px and the hold goes on; at 54 px the offset reaches 3
    // px, which releases the cart with the bump effect and the camera quake.
    const FX32 distance = end->pos.x - cart->pos.x;
    if (distance < kHoldReach) {
        w->secondOffset.x = kHoldReach - distance;
        if (w->secondOffset.x >= kReleaseFrom) {
            w->secondOffset.x = kReleasedOffset;
            letGo(end);
            if (GM_OBJ_WORK* fx = gmEffCreateZoneEffect(kBumpEffect, nullptr, kThirdZone))
                fx->pos = end->pos;
            gmCamSetQuake(16 * GM_GMK_PIXEL, 16 * GM_GMK_PIXEL, 0);
        }
    }
    // Runs in the release frame too, after letGo may have chosen restore. The block is then simply
    // set to the same values twice.
    if (end->work1 > 0 && --end->work1 == 0)
        setBlock(end, -32, 32);
}

// Filters what a rail end may hit. Other gimmicks are cancelled, and so is the cart in the wrong
// situation: the buffer stop needs the player on the ground, the invisible end needs the player
// off it. A null player counts as off the ground.
void onRailEnd(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* end = self->owner;
    GM_OBJ_WORK* touched = other->owner;
    if (touched->category != kGimmickClass)
        return;
    if (!gmGmkTruckIsCart(touched)) {
        objHitRectCancel(self, other);
        return;
    }
    const GM_OBJ_WORK* player = gmMainWork.player;
    const bool grounded = player != nullptr && (player->moveFlags & GM_MOVE_ON_GROUND);
    if (typeOf(end) == kBufferStop) {
        if (!grounded) {
            objHitRectCancel(self, other);
            return;
        }
        endWork(end)->held = touched;
        end->stateProc = pushBack;
        // Every accepted contact restarts the eight frames, so the block stays low for as long as
        // contacts keep coming.
        end->work1 = kHoldFrames;
        setBlock(end, -8, 8);
    } else if (grounded) {
        objHitRectCancel(self, other);
    }
}

void railEndDraw(GM_OBJ_WORK* end) {
    GM_GMK_RAIL_END_WORK* w = endWork(end);
    objDrawStandard(end);
    // Only the drawn copy is shifted; the object's position, and with it the block and the hit
    // box, stays where it is.
    const GM_OBJ_VEC at{end->pos.x + w->secondOffset.x, end->pos.y + w->secondOffset.y,
                        end->pos.z + w->secondOffset.z};
    objDrawModel(&end->scale, &w->second, &at, &end->angle, &end->dispFlags);
}

// Corners may come in either order and are sorted here. The attack rectangle is the only one left
// active, so onRailEnd is the single way in.
void railEndBox(GM_ENE_COM_WORK* c, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    GM_HIT_RECT& r = c->rectAtk;
    objHitRectSet3D(&r, x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, -16, x0 < x1 ? x1 : x0,
                    y0 < y1 ? y1 : y0, 16);
    r.atkPower = 1;
    r.defPower = 3;
    r.atkBits = 0x8;
    r.immuneBits = 0xFFFF;
    r.flags |= GM_RECT_ACTIVE;
    r.onAttack = onRailEnd;
    r.onDefend = nullptr;
    c->rectDef.flags &= ~GM_RECT_ACTIVE;
    c->rectTouch.flags &= ~GM_RECT_ACTIVE;
    c->obj.moveFlags &= ~GM_MOVE_GRAVITY;
    c->obj.moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
}

}  // namespace

// Gives the tilt of a quarter circle from the player's direction seen from its centre, which lies
// 128 px from the marker on both axes. Returns false, with *tilt untouched, for other types or a
// player on the wrong side of the centre.
bool gmGmkTruckCurveTilt(uint16_t type, FX32 mx, FX32 my, FX32 px, FX32 py, uint16_t* tilt) {
    if (type < 239 || type > 246)
        return false;
    const bool inner = type <= 242;
    int32_t sx;
    int32_t sy;
    if (inner) {
        sx = ((type - 239) & 2) ? 1 : -1;
        sy = ((type - 238) & 2) ? -1 : 1;
    } else {
        sx = ((type - 243) & 2) ? -1 : 1;
        sy = ((type - 242) & 2) ? 1 : -1;
    }
    const int32_t dx = ((mx >> 12) + sx * 128) - (px >> 12);
    const int32_t dy = ((my >> 12) + sy * 128) - (py >> 12);
    // The player on the box's side of the centre (the centre is a corner of
    // the marker's box for both kinds).
    if ((sx > 0 && dx < 0) || (sx < 0 && dx > 0) || (sy > 0 && dy < 0) || (sy < 0 && dy > 0))
        return false;
    // dy is negated because y grows downwards. For type 243 a player straight below the centre
    // gives an angle of 0x4000, so the tilt is 0.
    const double a = std::atan2(static_cast<double>(-dy), static_cast<double>(dx));
    int32_t t = 0x4000 - static_cast<int32_t>(a * 65536.0 / (2.0 * M_PI));
    // The inner kind is ridden on the outside of the circle, half a turn from the other. For type
    // 239 a player straight above the centre gives 0x8000, plus 0x8000, which wraps to 0.
    if (inner)
        t += 0x8000;
    *tilt = static_cast<uint16_t>(t);
    return true;
}

GM_OBJ_WORK* gmGmkTruckMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    const uint16_t type = record->type;
    const bool curve = type >= 239 && type <= 246;
    // The handlers rely on this range: it keeps the bit number in onSwitch and the quarter count
    // in onTurn between 0 and 3.
    if (!(type >= 223 && type <= 246) && !(type >= 264 && type <= 271))
        return nullptr;
    GM_ENE_COM_WORK* c = gmEneCreate(GM_GMK_PRIORITY, record, x, y, sizeof(GM_ENE_COM_WORK));
    if (c == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &c->obj;
    obj->work2 = type;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_HIDDEN;
    c->rectDef.flags &= ~GM_RECT_ACTIVE;
    c->rectAtk.flags &= ~GM_RECT_ACTIVE;
    GM_HIT_RECT& r = c->rectTouch;
    if (curve) {
        const CurveBox& b = kCurveBoxes[type - 239];
        objHitRectSet3D(&r, b.x0, b.y0, -16, b.x1, b.y1, 16);
    } else {
        // The first two parameters are signed offsets, the other two sizes, all in units of 2 px.
        // Offset -16 with size 32 gives a box from -32 to 32.
        const int32_t p0 = static_cast<int8_t>(record->param[0]);
        const int32_t p1 = static_cast<int8_t>(record->param[1]);
        const int32_t x0 = 2 * p0;
        const int32_t x1 = 2 * (p0 + record->param[2]);
        const int32_t y0 = 2 * p1;
        const int32_t y1 = 2 * (p1 + record->param[3]);
        objHitRectSet3D(&r, clampBox(x0 < x1 ? x0 : x1), clampBox(y0 < y1 ? y0 : y1), -16,
                        clampBox(x0 < x1 ? x1 : x0), clampBox(y0 < y1 ? y1 : y0), 16);
    }
    r.atkPower = 1;
    r.defPower = 0;
    objHitRectSetGroup(&r, 1, 1);
    r.atkBits = 0;
    r.immuneBits = 0xFFFE;
    r.owner = obj;
    r.flags |= GM_RECT_ACTIVE | GM_RECT_NO_ATK_MARK | GM_RECT_NO_DEF_MARK;
    r.onAttack = nullptr;
    r.onDefend = type >= 268 ? onTurn : type >= 264 ? onSwitch : onMarker;
    return obj;
}

// Type 298 gets models, a solid block and a fixed box; type 299 is hidden, has no block set up,
// and takes its box from the record.
GM_OBJ_WORK* gmGmkRailEndCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr || (record->type != 298 && record->type != 299))
        return nullptr;
    if (record->type == kBufferStop) {
        GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_RAIL_END_WORK), GM_GMK_PRIORITY,
                                     &gmGmkRailEndFamily, 0);
        if (g == nullptr)
            return nullptr;
        GM_OBJ_WORK* end = &g->com.obj;
        GM_GMK_RAIL_END_WORK* w = endWork(end);
        end->work2 = kBufferStop;
        // With no second model loaded the stop is still created; only the copy is skipped.
        if (const GM_OBJ_MODEL* m = gmGmkFamilyModel(&gmGmkRailEndFamily, 1))
            objCopyModelParams(m, &w->second);
        w->secondOffset = GM_OBJ_VEC{0, 0, GM_GMK_PIXEL};
        end->pos.z = -2 * GM_GMK_PIXEL;
        end->dispFlags |= GM_DISP_NO_FACING;
        g->com.eneFlag |= GM_ENE_NEVER_CRUSHES;
        GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
        b.owner = end;
        b.left = -20;
        b.top = -32;
        b.width = 52;
        b.height = 32;
        railEndBox(&g->com, -40, -48, 0, 0);
        end->drawProc = railEndDraw;
        return end;
    }
    GM_ENE_COM_WORK* c = gmEneCreate(GM_GMK_PRIORITY, record, x, y, sizeof(GM_GMK_RAIL_END_WORK));
    if (c == nullptr)
        return nullptr;
    c->obj.work2 = record->type;
    c->obj.dispFlags |= GM_DISP_NO_FACING | GM_DISP_HIDDEN;
    // Unlike the markers, these parameters are plain pixels and are not doubled.
    const int32_t p0 = static_cast<int8_t>(record->param[0]);
    const int32_t p1 = static_cast<int8_t>(record->param[1]);
    railEndBox(c, clampBox(p0), clampBox(p1), clampBox(p0 + record->param[2]),
               clampBox(p1 + record->param[3]));
    return &c->obj;
}

void gmGmkRailEndBuild() { gmGmkFamilyBuild(&gmGmkRailEndFamily, kModelSlot, kTextureSlot); }
void gmGmkRailEndRelease() { gmGmkFamilyRelease(&gmGmkRailEndFamily); }
