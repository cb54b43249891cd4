// The pistons: the set-up in step with the frame counter, the outward and
// return strokes with their overshoot correction, the impact and the waits
// at both ends, and the rod.
#include "game/gimmick/gm_gmk_piston.h"

#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_solid.h"
#include "game/include/gm_main_work.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Drives a solid block through an endless cycle of rest, outward stroke, far wait and return
// stroke, timed by the game's frame counter. create() reads the record, and setup(), run as the
// first state, adds the block and the rod and joins the cycle at its current point. Each state
// then picks its successor through stateProc. The shared counter holds the remaining distance
// during a stroke but the remaining frames during a wait. Both waits are worked out afresh from
// the cycle position, so a late piston is drawn back to the common timing.
GM_GMK_FAMILY gmGmkPistonFamily = {"gmGmkPiston", {}, false};

namespace {

constexpr int32_t kModelSlot = 925;
constexpr int32_t kTextureSlot = 926;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr FX32 kBaseSpeed = 16384;
constexpr FX32 kDefaultDistance = 128 * kPx;
constexpr uint16_t kSilentFlag = 0x80;
constexpr int32_t kImpactEffect = 51;

GM_GMK_PISTON_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_PISTON_WORK*>(obj); }

// The outward step: down for a stroke angle of 0, else up.
FX32 outStep(const GM_GMK_PISTON_WORK* w) { return w->strokeAngle == 0 ? w->speed : -w->speed; }
// Rounds up, so a partial last step still takes a frame: 128 px at 16384 per frame is 32 frames,
// and 10 px is 3.
int32_t strokeFrames(const GM_GMK_PISTON_WORK* w) {
    return (w->distance + w->speed - 1) / w->speed;
}

void rest(GM_OBJ_WORK* obj);
void outStart(GM_OBJ_WORK* obj);
void out(GM_OBJ_WORK* obj);
void waitOut(GM_OBJ_WORK* obj);
void backStart(GM_OBJ_WORK* obj);
void back(GM_OBJ_WORK* obj);

// The end of a stroke: the last frame takes back what passed D.
void endStroke(GM_OBJ_WORK* obj, FX32 step, GM_OBJ_PROC next) {
    // The counter is now 0 or below, and a negative value is the overshoot. With 10 px (40960) at
    // 16384 it ends at -8192, so the last velocity is 8192 against the stroke.
    GM_GMK_PISTON_WORK* w = work(obj);
    obj->vel.y = 0;
    if (w->counter < 0)
        obj->vel.y = step > 0 ? w->counter : -w->counter;
    obj->stateProc = next;
}

void arrive(GM_OBJ_WORK* obj);
void pistonReturn(GM_OBJ_WORK* obj);

// The first frame of a stroke moves twice: directly and by the step.
void strokeFirst(GM_OBJ_WORK* obj, FX32 step, GM_OBJ_PROC following, GM_OBJ_PROC next) {
    // The extra direct step makes up for the last frame, which carries just the correction. In the
    // 10 px example the first frame covers 32768, the second reaches 49152 and the third goes back
    // to 40960.
    GM_GMK_PISTON_WORK* w = work(obj);
    obj->pos.y += step;
    obj->vel.y = step;
    w->counter -= w->speed;
    gsSoundPlaySe(nullptr, "Piston1");
    // A distance no longer than one step ends here; the direct step is then corrected in the same
    // frame.
    if (w->counter <= 0) {
        endStroke(obj, step, next);
        return;
    }
    obj->stateProc = following;
}

void strokeStep(GM_OBJ_WORK* obj, FX32 step, GM_OBJ_PROC next) {
    GM_GMK_PISTON_WORK* w = work(obj);
    w->counter -= w->speed;
    if (w->counter <= 0)
        endStroke(obj, step, next);
}

void outFirst(GM_OBJ_WORK* obj) { strokeFirst(obj, outStep(work(obj)), out, arrive); }
void out(GM_OBJ_WORK* obj) { strokeStep(obj, outStep(work(obj)), arrive); }
void backFirst(GM_OBJ_WORK* obj) { strokeFirst(obj, -outStep(work(obj)), back, pistonReturn); }
void back(GM_OBJ_WORK* obj) { strokeStep(obj, -outStep(work(obj)), pistonReturn); }

// Loads the full distance before the first step. setup() enters at outFirst instead when it joins
// a stroke midway, because this would overwrite its partial counter.
void outStart(GM_OBJ_WORK* obj) {
    work(obj)->counter = work(obj)->distance;
    outFirst(obj);
}
void backStart(GM_OBJ_WORK* obj) {
    work(obj)->counter = work(obj)->distance;
    backFirst(obj);
}

void impact(GM_OBJ_WORK* obj) {
    GM_GMK_PISTON_WORK* w = work(obj);
    // Silence covers the impact effect and its cue; the cue at the start of a stroke does not look
    // at it.
    if (!w->silent) {
        if (GM_OBJ_WORK* eff = gmEffCreate(kImpactEffect, nullptr)) {
            eff->pos = GM_OBJ_VEC{obj->pos.x, obj->pos.y, obj->pos.z + 16 * kPx};
            eff->angle.z = obj->angle.z;
        }
        gsSoundPlaySe(nullptr, "Piston2");
    }
    // The impact frame counts as one frame of the wait, which is why callers pass the remaining
    // frames plus one. A counter of 0 leads straight to the return stroke.
    --w->counter;
    obj->vel.y = 0;
    obj->stateProc = w->counter <= 0 ? backStart : waitOut;
}

void waitOut(GM_OBJ_WORK* obj) {
    if (--work(obj)->counter <= 0)
        obj->stateProc = backStart;
}

void arrive(GM_OBJ_WORK* obj) {
    GM_GMK_PISTON_WORK* w = work(obj);
    // m is the number of frames since the far wait began in the cycle. With a rest of 60, a stroke
    // of 32 and a position of 93, m is 1, and a far wait of 60 gives a counter of 60. Outside the
    // wait the counter is 0 and the piston turns back.
    const int32_t m =
        static_cast<int32_t>(gmGmkPistonCyclePos(obj)) - strokeFrames(w) - w->restWait;
    w->counter = m >= 0 && m <= w->farWait ? w->farWait - m + 1 : 0;
    impact(obj);
}

void restStart(GM_OBJ_WORK* obj) {
    GM_GMK_PISTON_WORK* w = work(obj);
    --w->counter;
    obj->vel.y = 0;
    obj->stateProc = w->counter <= 0 ? outStart : rest;
}

void rest(GM_OBJ_WORK* obj) {
    if (--work(obj)->counter <= 0)
        obj->stateProc = outStart;
}

// The counterpart of arrive() at the home end: a position past the rest wait gives 0, so the next
// stroke starts without resting.
void pistonReturn(GM_OBJ_WORK* obj) {
    GM_GMK_PISTON_WORK* w = work(obj);
    const auto g = static_cast<int32_t>(gmGmkPistonCyclePos(obj));
    w->counter = g <= w->restWait ? w->restWait - g + 1 : 0;
    restStart(obj);
}

// ---- the rod ----

void rod(GM_OBJ_WORK* obj) {
    // The length follows the gap between piston and anchor, an eighth of it as scale. At rest the
    // gap is 16 px, giving 2.0; after a 128 px stroke it is 144 px, giving 18.0.
    const GM_OBJ_WORK* p = obj->parent;
    if (p != nullptr)
        obj->scale.y =
            std::abs(p->pos.y - reinterpret_cast<GM_GMK_PISTON_ROD_WORK*>(obj)->anchorY) / 8;
}

// The rod is optional: without its model or a free object the piston works on alone.
void makeRod(GM_OBJ_WORK* piston) {
    const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkPistonFamily, 1);
    if (source == nullptr)
        return;
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(GM_GMK_PISTON_ROD_WORK), piston);
    if (obj == nullptr)
        return;
    auto* r = reinterpret_cast<GM_GMK_PISTON_ROD_WORK*>(obj);
    objAttachModel(obj, &r->model, source);
    obj->objFlags |= GM_OBJ_FOLLOW_PARENT | GM_OBJ_NO_HIT_RECTS;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    obj->dispFlags |= GM_DISP_NO_FACING;
    const FX32 dy = (piston->angle.z == 0x8000 ? -16 : 16) * kPx;
    obj->parentOffset = GM_OBJ_VEC{0, dy, -128 * kPx};
    obj->angle.z = static_cast<uint16_t>(piston->angle.z - 0x8000);
    // The anchor is a fixed world height, taken once, while the rod itself follows the piston.
    r->anchorY = piston->pos.y + dy;
    obj->stateProc = rod;
    // Run once by hand so that the scale is set before the rod's first own update.
    rod(obj);
}

// ---- the set-up ----

void setup(GM_OBJ_WORK* obj) {
    GM_GMK_PISTON_WORK* w = work(obj);
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    b.owner = obj;
    b.width = 56;
    b.height = 32;
    b.left = -28;
    // The block lies below the origin for the upward kind and above it for the downward kind, so
    // the origin sits on the leading face.
    b.top = static_cast<int16_t>(w->kind == 0 ? 0 : -32);
    b.flags |= GM_BLOCK_SHARED_CELLS | GM_BLOCK_NO_OWNER_ANGLE;
    b.baseAngle = 0;
    b.cells = gmGmkSolidCells();
    w->gmk.com.rectTouch.flags &= ~GM_RECT_ACTIVE;
    // Must come before the position is moved below, because the rod takes its anchor from the
    // piston's home height.
    makeRod(obj);

    const auto g = static_cast<int32_t>(gmGmkPistonCyclePos(obj));
    const int32_t f = strokeFrames(w);
    const FX32 s = outStep(w);
    if (g <= w->restWait) {
        obj->vel.y = 0;
        w->counter = w->restWait - g;
        obj->stateProc = w->counter == 0 ? outStart : rest;
    } else if (g < w->restWait + f) {
        // Joins the stroke n - 1 steps in, moving the position and the counter together so that
        // the end point stays the same. With n = 3 at 16384 the piston starts 8 px out with 8 px
        // less to go.
        const int32_t n = g - w->restWait;
        w->counter = w->distance - (n - 1) * w->speed;
        obj->pos.y += (n - 1) * s;
        obj->stateProc = outFirst;
    } else {
        // From here on the outward stroke is complete, so the piston is placed at its far end, and
        // the return branch takes its steps off from there.
        obj->pos.y = w->gmk.com.spawnY + (s > 0 ? w->distance : -w->distance);
        const int32_t m = g - w->restWait - f;
        if (m <= w->farWait) {
            w->counter = w->farWait - m + 1;
            impact(obj);
        } else {
            w->counter = w->distance - (m - w->farWait - 1) * w->speed;
            obj->pos.y -= (m - w->farWait - 1) * s;
            obj->stateProc = backFirst;
        }
    }
}

GM_OBJ_WORK* create(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t kind) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkPistonCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_PISTON_WORK), GM_GMK_PRIORITY,
                                 &gmGmkPistonFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_PISTON_WORK* w = work(obj);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->pos.z = -32 * kPx;
    obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    obj->dispFlags |= GM_DISP_NO_FACING;
    w->speed = gmGmkPistonSpeed(record->flags);
    w->silent = (record->flags & kSilentFlag) != 0;
    // A negative far wait would let the cycle length reach 0: it counts as 0.
    const int32_t a = static_cast<int8_t>(record->param[0]) * 2;
    w->farWait = a > 0 ? a : 0;
    w->restWait = record->param[3] * 2;
    // The sign is dropped, so direction depends on the kind alone. A byte of -10 gives 20 px, and
    // 0 selects the default 128 px.
    const int32_t d = std::abs(static_cast<int8_t>(record->param[1]) * 2);
    w->distance = d != 0 ? d * kPx : kDefaultDistance;
    g->com.collBlock.flags |= GM_BLOCK_NO_OWNER_ANGLE;
    w->kind = kind;
    // The stroke angle, not the drawn angle, decides the direction in outStep(), and the two are
    // always half a turn apart.
    w->strokeAngle = kind == 0 ? 0x8000 : 0;
    obj->angle.z = kind == 0 ? 0 : 0x8000;
    obj->stateProc = setup;
    return obj;
}

}  // namespace

// Values 1 to 16 speed the piston up, to 32768 at most, and 17 to 31 slow it down, to 1024 at
// least. The result is never 0, which strokeFrames() needs for its division.
FX32 gmGmkPistonSpeed(uint16_t flags) {
    const int32_t v = flags & 31;
    if (v == 0)
        return kBaseSpeed;
    return v <= 16 ? kBaseSpeed + v * 1024 : kBaseSpeed - (v - 16) * 1024;
}

// Each stroke takes at least one frame, so the strokes alone keep the modulo in
// gmGmkPistonCyclePos() from dividing by zero. Waits of 60 and strokes of 32 give 184.
uint32_t gmGmkPistonCycleLength(const GM_GMK_PISTON_WORK* w) {
    return static_cast<uint32_t>(w->restWait + 2 * strokeFrames(w) + w->farWait);
}

uint32_t gmGmkPistonCyclePos(GM_OBJ_WORK* piston) {
    return static_cast<uint32_t>(gmMainWork.frameCount) % gmGmkPistonCycleLength(work(piston));
}

GM_OBJ_WORK* gmGmkPistonCreateUp(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return create(record, x, y, 0);
}
GM_OBJ_WORK* gmGmkPistonCreateDown(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return create(record, x, y, 1);
}

void gmGmkPistonBuild() { gmGmkFamilyBuild(&gmGmkPistonFamily, kModelSlot, kTextureSlot); }
void gmGmkPistonRelease() { gmGmkFamilyRelease(&gmGmkPistonFamily); }
