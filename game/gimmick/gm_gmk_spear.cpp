// Spears: the four creators with their record rules, the companions, the
// set-up that places the head by the clock and the cycle of waits and moves.
#include "game/gimmick/gm_gmk_spear.h"

#include <cstdio>
#include <cstdlib>

#include "game/include/gm_main_work.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

// Moves a spear head out and back along one axis in step with the shared frame counter. A creator
// fills the work from the map record, makes the base and shaft while the head still rests in its
// hole, and leaves setup as the first state. Setup runs once, works out where in the cycle the
// clock stands and puts the head there. After that the state procs install one another in turn,
// and both waits are measured afresh from the clock, so lost frames do not pile up.
GM_GMK_FAMILY gmGmkSpearFamily = {"gmGmkSpear", {}, false};

namespace {

constexpr int32_t kModelSlot = 938;
constexpr int32_t kTextureSlot = 939;
constexpr int32_t kHeadModel = 0;
constexpr int32_t kShaftModel = 1;
constexpr int32_t kBaseModel = 2;

constexpr FX32 kDefaultDistance = 48 * GM_GMK_PIXEL;
constexpr FX32 kDefaultSpeed = 0x8000;
constexpr int16_t kDefaultWait = 120;
constexpr int16_t kDepth = 500;

struct DirectionRow {
    uint16_t moveAngle;
    uint16_t headAngle;
    int16_t box[4];  // x0, y0, x1, y1
    int32_t baseDx, baseDy;
};
// Rows are indexed by direction and their order matters: the code takes values below 2 as vertical
// and the others as horizontal. Y grows downward, so 0xC000, with a sine of -1, moves up. The base
// offset is 4 px against the travel.
constexpr DirectionRow kDirections[4] = {
    {0xC000, 0x0000, {-4, -16, 4, 0}, 0, 4},
    {0x4000, 0x8000, {-4, -16, 4, 0}, 0, -4},
    {0x8000, 0xC000, {-16, -4, 0, 4}, 4, 0},
    {0x0000, 0x4000, {-16, -4, 0, 4}, -4, 0},
};

GM_GMK_SPEAR_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_SPEAR_WORK*>(obj); }

// trunc(cos a x 4096), trunc(sin a x 4096), each times `by` >> 12. The
// product is taken in 64 bits: a reach of 128 px would wrap in 32.
FX32 alongX(uint16_t a, int32_t by) {
    return static_cast<FX32>((static_cast<int64_t>(zuCos(a) * 4096.0f) * by) >> 12);
}
FX32 alongY(uint16_t a, int32_t by) {
    return static_cast<FX32>((static_cast<int64_t>(zuSin(a) * 4096.0f) * by) >> 12);
}
// Negating before the shift differs from negating the result of alongX, as the shift rounds down:
// a factor of 4095 with by = 1 gives 0 there and -1 here.
FX32 backX(uint16_t a, int32_t by) {
    return static_cast<FX32>((static_cast<int64_t>(zuCos(a) * -4096.0f) * by) >> 12);
}
FX32 backY(uint16_t a, int32_t by) {
    return static_cast<FX32>((static_cast<int64_t>(zuSin(a) * -4096.0f) * by) >> 12);
}

// The frame counter is the only clock, so spears with equal timing share a phase whenever they
// were created.
uint32_t phase(const GM_GMK_SPEAR_WORK* w) {
    return static_cast<uint32_t>(gmMainWork.frameCount) % gmGmkSpearPeriod(w);
}

void step(GM_OBJ_WORK* obj, FX32 dx, FX32 dy, int32_t times) {
    obj->pos.x += dx * times;
    obj->pos.y += dy * times;
}

void waitIn(GM_OBJ_WORK* obj);
void extendStart(GM_OBJ_WORK* obj);
void extend(GM_OBJ_WORK* obj);
void outSync(GM_OBJ_WORK* obj);
void waitOut(GM_OBJ_WORK* obj);
void retractStart(GM_OBJ_WORK* obj);
void retract(GM_OBJ_WORK* obj);
void inSync(GM_OBJ_WORK* obj);

void waitIn(GM_OBJ_WORK* obj) {
    if (--work(obj)->counter <= 0)
        obj->stateProc = extendStart;
}

// The first step is added to the position by hand because the last call of extend sets a leftover
// velocity instead of a full one. At 48 px and 8 px a frame, six calls make this step plus five by
// velocity, 48 px in all.
void extendStart(GM_OBJ_WORK* obj) {
    GM_GMK_SPEAR_WORK* w = work(obj);
    const uint16_t a = w->moveAngle;
    obj->vel.x = alongX(a, w->speed);
    obj->vel.y = alongY(a, w->speed);
    w->counter = w->distance;
    gsSoundPlaySe(nullptr, "Spear");
    step(obj, obj->vel.x, obj->vel.y, 1);
    obj->stateProc = extend;
    extend(obj);
}

void extend(GM_OBJ_WORK* obj) {
    GM_GMK_SPEAR_WORK* w = work(obj);
    // A distance of 50 px at 8 px a frame ends on the seventh call with the counter at -6 px,
    // which becomes a velocity of 6 px backward for one frame.
    w->counter -= w->speed;
    if (w->counter > 0)
        return;
    // Takes back the overshoot of the last step.
    obj->vel.x = alongX(w->moveAngle, w->counter);
    obj->vel.y = alongY(w->moveAngle, w->counter);
    obj->stateProc = outSync;
}

// Stops the correcting velocity and sets the wait from the clock. With the default waits of 120
// and moves of 6, a phase of 130 gives e = 4 and a counter of 116.
void outSync(GM_OBJ_WORK* obj) {
    GM_GMK_SPEAR_WORK* w = work(obj);
    obj->vel.x = obj->vel.y = 0;
    // The subtraction is unsigned: a phase before the end of the extension wraps to a huge e,
    // which counts as a wait already over, and retractStart comes next.
    const uint32_t e = phase(w) - static_cast<uint32_t>(gmGmkSpearMoveFrames(w)) -
                       static_cast<uint32_t>(w->waitIn);
    const uint32_t out = static_cast<uint32_t>(w->waitOut);
    w->counter = e <= out ? static_cast<int32_t>(out - e + 1) : 0;
    obj->stateProc = --w->counter > 0 ? waitOut : retractStart;
}

void waitOut(GM_OBJ_WORK* obj) {
    if (--work(obj)->counter <= 0)
        obj->stateProc = retractStart;
}

// Mirrors extendStart, including the step by hand, but plays no sound.
void retractStart(GM_OBJ_WORK* obj) {
    GM_GMK_SPEAR_WORK* w = work(obj);
    obj->vel.x = backX(w->moveAngle, w->speed);
    obj->vel.y = backY(w->moveAngle, w->speed);
    step(obj, obj->vel.x, obj->vel.y, 1);
    w->counter = w->distance;
    obj->stateProc = retract;
    retract(obj);
}

void retract(GM_OBJ_WORK* obj) {
    GM_GMK_SPEAR_WORK* w = work(obj);
    w->counter -= w->speed;
    if (w->counter > 0)
        return;
    obj->vel.x = -alongX(w->moveAngle, w->counter);
    obj->vel.y = -alongY(w->moveAngle, w->counter);
    obj->stateProc = inSync;
}

void inSync(GM_OBJ_WORK* obj) {
    GM_GMK_SPEAR_WORK* w = work(obj);
    obj->vel.x = obj->vel.y = 0;
    const uint32_t m = phase(w);
    const uint32_t in = static_cast<uint32_t>(w->waitIn);
    w->counter = m <= in ? static_cast<int32_t>(in - m + 1) : 0;
    obj->stateProc = --w->counter > 0 ? waitIn : extendStart;
}

// Must reach the position and counter that the normal states would have at this phase, so that a
// head created in the middle of a cycle runs level with one that has been there all along.
void setup(GM_OBJ_WORK* obj) {
    GM_GMK_SPEAR_WORK* w = work(obj);
    GM_ENE_COM_WORK& c = w->gmk.com;
    const int16_t* box = kDirections[w->direction].box;
    objHitRectSet3D(&c.rectAtk, box[0], box[1], -kDepth, box[2], box[3], kDepth);
    c.rectAtk.flags |= GM_RECT_ACTIVE | GM_RECT_CONTACT;
    c.rectDef.flags &= ~GM_RECT_ACTIVE;
    c.rectTouch.flags &= ~GM_RECT_ACTIVE;
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;

    const uint16_t a = w->moveAngle;
    const FX32 vx = alongX(a, w->speed);
    const FX32 vy = alongY(a, w->speed);
    const uint32_t m = phase(w);
    const uint32_t in = static_cast<uint32_t>(w->waitIn);
    if (m <= in) {
        w->counter = static_cast<int32_t>(in - m);
        obj->stateProc = w->counter > 0 ? waitIn : extendStart;
        return;
    }
    int32_t n = static_cast<int32_t>(m - in);
    const int32_t moveFrames = gmGmkSpearMoveFrames(w);
    // n is at least 1 here. At phase 123 with the default timing it is 3: the head is stepped 24
    // px out and extend leaves 24 px on the counter. A move joined midway makes no sound.
    if (n < moveFrames) {
        w->counter = w->distance;
        if (n > 1) {
            step(obj, vx, vy, n - 1);
            w->counter -= (n - 1) * w->speed;
        }
        step(obj, vx, vy, 1);
        obj->vel.x = vx;
        obj->vel.y = vy;
        obj->stateProc = extend;
        extend(obj);
        return;
    }
    step(obj, alongX(a, w->distance), alongY(a, w->distance), 1);
    n -= moveFrames;
    if (n <= w->waitOut) {
        w->counter = w->waitOut - n;
        obj->stateProc = w->counter > 0 ? waitOut : retractStart;
        return;
    }
    w->counter = w->distance;
    // At least 1, and below the frames of a move because the phase stays below the period.
    const int32_t back = n - w->waitOut;
    if (back > 1) {
        step(obj, -vx, -vy, back - 1);
        w->counter -= (back - 1) * w->speed;
    }
    step(obj, -vx, -vy, 1);
    obj->vel.x = -vx;
    obj->vel.y = -vy;
    obj->stateProc = retract;
    retract(obj);
}

// The shaft's length: 5 px at scale 1.0 span the head's travel. The head is
// read through the parent link, which the object system clears with it.
void shaftScale(GM_OBJ_WORK* obj) {
    auto* p = reinterpret_cast<GM_GMK_SPEAR_PART_WORK*>(obj);
    const GM_OBJ_WORK* head = obj->parent;
    if (head == nullptr || (head->objFlags & GM_OBJ_DEAD))
        return;
    const FX32 at = p->direction >= 2 ? head->pos.x : head->pos.y;
    obj->scale.y = std::abs(at - p->start) / 5;
}

// Returns null when the model or the object cannot be had; the spear then goes on without that
// part.
GM_OBJ_WORK* makePart(GM_OBJ_WORK* spear, int32_t model) {
    const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkSpearFamily, model);
    if (source == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(GM_GMK_SPEAR_PART_WORK), spear);
    if (obj == nullptr)
        return nullptr;
    auto* p = reinterpret_cast<GM_GMK_SPEAR_PART_WORK*>(obj);
    objAttachModel(obj, &p->model, source);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    obj->parent = spear;
    obj->angle.z = spear->angle.z;
    p->direction = work(spear)->direction;
    return obj;
}

void createParts(GM_OBJ_WORK* spear) {
    const DirectionRow& row = kDirections[work(spear)->direction];
    if (GM_OBJ_WORK* base = makePart(spear, kBaseModel)) {
        base->pos = spear->pos;
        base->pos.x += row.baseDx * GM_GMK_PIXEL;
        base->pos.y += row.baseDy * GM_GMK_PIXEL;
        // The base marks the hole, so it must not travel with the head.
        base->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        base->objFlags |= GM_OBJ_NO_HIT_RECTS;
        base->stateProc = nullptr;
    }
    if (GM_OBJ_WORK* shaft = makePart(spear, kShaftModel)) {
        auto* p = reinterpret_cast<GM_GMK_SPEAR_PART_WORK*>(shaft);
        shaft->pos = spear->pos;
        shaft->objFlags |= GM_OBJ_FOLLOW_PARENT | GM_OBJ_NO_HIT_RECTS;
        shaft->parentOffset = GM_OBJ_VEC{0, 0, -1};
        p->start = p->direction >= 2 ? spear->pos.x : spear->pos.y;
        shaft->scale.y = 0;
        shaft->stateProc = shaftScale;
    }
}

// The low four bits change the speed in quarter pixels and 0x10 turns the change into a cut: 0x03
// gives 8.75 px a frame, 0x13 gives 7.25. 0x10 alone gives 4 px, so the speed is never zero and
// can be divided by.
FX32 speedOf(uint16_t flags) {
    const int32_t n = flags & 0xF;
    if ((flags & 0x1F) == 0)
        return kDefaultSpeed;
    if (!(flags & 0x10))
        return kDefaultSpeed + n * 0x400;
    return n == 0 ? 0x4000 : kDefaultSpeed - n * 0x400;
}

GM_OBJ_WORK* spearCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t direction) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkSpearCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_SPEAR_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSpearFamily, kHeadModel);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_SPEAR_WORK* w = work(obj);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->pos.z = 0;
    w->distance = kDefaultDistance;
    w->waitIn = w->waitOut = kDefaultWait;
    w->speed = speedOf(record->flags);

    // The first two parameters are signed bytes that swap roles with the axis: vertical spears
    // take the wait from the first and the reach from the second, horizontal ones the reverse.
    const int32_t p0 = static_cast<int8_t>(record->param[0]);
    const int32_t p1 = static_cast<int8_t>(record->param[1]);
    const bool vertical = direction < 2;
    const int32_t reach = vertical ? p1 : p0;  // signed, toward the travel
    const int32_t wait = vertical ? p0 : p1;
    const bool towardMinus = direction == 0 || direction == 2;
    // A reach of zero or against the travel keeps the default: an upward spear takes -64 as 64 px
    // and ignores 64.
    if (towardMinus ? reach < 0 : reach > 0)
        w->distance = (towardMinus ? -reach : reach) * GM_GMK_PIXEL;
    if (wait > 0)
        w->waitOut = static_cast<int16_t>(wait);
    if (record->param[2] != 0)
        w->waitIn = record->param[2];
    w->direction = direction;
    w->moveAngle = kDirections[direction].moveAngle;
    obj->angle.z = kDirections[direction].headAngle;
    // Comes after the direction and angle, which the parts copy, and before setup moves the head,
    // since the shaft records the resting position as its start.
    createParts(obj);
    obj->stateProc = setup;
    return obj;
}

}  // namespace

// Rounds up, so a partial last step still costs a frame: 50 px at 8 px a frame is 7.
int32_t gmGmkSpearMoveFrames(const GM_GMK_SPEAR_WORK* w) {
    return (w->distance + w->speed - 1) / w->speed;
}

// The defaults give 120 + 6 + 120 + 6 = 252 frames. Phase 0 is the start of the wait in the hole.
uint32_t gmGmkSpearPeriod(const GM_GMK_SPEAR_WORK* w) {
    const int32_t n = gmGmkSpearMoveFrames(w);
    return static_cast<uint32_t>(w->waitIn + n + w->waitOut + n);
}

GM_OBJ_WORK* gmGmkSpearUpCreate(GM_MAP_EVENT_REC* r, FX32 x, FX32 y, int32_t) {
    return spearCreate(r, x, y, 0);
}
GM_OBJ_WORK* gmGmkSpearDownCreate(GM_MAP_EVENT_REC* r, FX32 x, FX32 y, int32_t) {
    return spearCreate(r, x, y, 1);
}
GM_OBJ_WORK* gmGmkSpearLeftCreate(GM_MAP_EVENT_REC* r, FX32 x, FX32 y, int32_t) {
    return spearCreate(r, x, y, 2);
}
GM_OBJ_WORK* gmGmkSpearRightCreate(GM_MAP_EVENT_REC* r, FX32 x, FX32 y, int32_t) {
    return spearCreate(r, x, y, 3);
}

void gmGmkSpearBuild() { gmGmkFamilyBuild(&gmGmkSpearFamily, kModelSlot, kTextureSlot); }
void gmGmkSpearRelease() { gmGmkFamilyRelease(&gmGmkSpearFamily); }
