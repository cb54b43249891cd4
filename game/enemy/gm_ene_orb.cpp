// The spiked orbs: the common body and spike creation and the spike
// placement; the plain orb's pulse of its circle; the launching orb's idle,
// launch pulse, thrown spikes and walk.
#include "game/enemy/gm_ene_orb.h"

#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_snm.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/stage/gm_evt.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_matrix.h"

namespace {

// Runs two kinds of floating orb and the spikes that circle them, each spike an object of its own.
// The body holds the circle (radius, orbit, tilt) and its state advances it; the spikes read it
// through their parent and place themselves. The plain orb alternates between creeping with a
// tight circle and standing with a wide one. The launching orb waits for a near player, then
// raises launchRequest; its spikes answer by starting the pulse in the body's work and by leaving
// one at a time, and the body walks once spikeCount is 0.
constexpr FX32 kZ = 10 * GM_ENE_PIXEL;
constexpr FX32 kFrame = GM_ENE_PIXEL;
constexpr float kInner = 17.5f;
constexpr float kOuter = 35.5f;
// Just under a quarter turn: it tips the flat circle upright into the x-y plane, so the spikes
// pass above and below the body.
constexpr uint16_t kTilt = 0x3FFF;
// About 1 degree a frame, and half a degree for the slow step, with 65536 to the full turn.
constexpr int32_t kOrbitStep = 0xB6;
constexpr int32_t kOrbitSlowStep = 0x5B;
constexpr FX32 kCreep = 0x600;  // 0.375 px a frame
constexpr FX32 kThrowSpeed = GM_ENE_PIXEL;
constexpr FX32 kPhaseFrames = 120 * kFrame;
constexpr FX32 kWalkWait = 60 * kFrame;
constexpr int32_t kLaunchDistSq = 9216;  // 96 px
constexpr uint32_t kSpikeDispFlags = GM_DISP_NO_FACING | GM_DISP_LOOP;
constexpr float kPulseStep = 0.07f;

GM_ENE_ORB_WORK* orbOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_ORB_WORK*>(obj); }
GM_ENE_ORB_SPIKE_WORK* spikeOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_ENE_ORB_SPIKE_WORK*>(obj);
}
bool facesLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }

// Facing left turns the orbit one way, facing right the other.
void turnOrbit(GM_OBJ_WORK* obj, int32_t step) {
    orbOf(obj)->orbit += facesLeft(obj) ? step : -step;
}

void moveFlagsOfOrb(GM_OBJ_WORK* obj) {
    obj->moveFlags =
        (obj->moveFlags & ~(GM_MOVE_GRAVITY | GM_MOVE_WALL_FRONT)) | GM_MOVE_NO_TERRAIN;
}

// Places a spike by its body; returns the point's y (pixels), or 0 without
// a body.
float placeSpike(GM_OBJ_WORK* spike) {
    GM_OBJ_WORK* body = spike->parent;
    if (body == nullptr)
        return 0.0f;
    // The body's work is read afresh on each call, so a spike follows any change of position,
    // radius or orbit without keeping a copy.
    const GM_ENE_ORB_WORK* w = orbOf(body);
    const GM_ENE_ORB_PLACE p = gmEneOrbSpikePlace(body->pos.x, body->pos.y, w->radius, w->orbit,
                                                  w->tilt, spikeOf(spike)->index);
    spike->pos.x = p.x;
    spike->pos.y = p.y;
    spike->pos.z = kZ;
    return p.pointY;
}

// The common body: rectangles, z, movement, facing angle and the four
// spikes of the kind's spike type.
GM_ENE_ORB_WORK* createOrb(int32_t kind, uint16_t spikeType, GM_MAP_EVENT_REC* record, FX32 x,
                           FX32 y) {
    GM_ENE_KIND_WORK* k = gmEneKindCreate(kind, record, x, y, sizeof(GM_ENE_ORB_WORK));
    if (k == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_ENE_ORB_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    objHitRectSet2DActive(&com.rectAtk, -8, 0, 8, 16);
    objHitRectSet2DActive(&com.rectDef, -16, -8, 16, 16);
    objHitRectSet2D(&com.rectTouch, -19, -16, 19, 16);
    obj->pos.z = kZ;
    moveFlagsOfOrb(obj);
    // About 45 degrees to either side: 0xE001 is the negative of 0x1FFF in 16 bits.
    obj->angle.y = facesLeft(obj) ? 0x1FFF : 0xE001;
    obj->dispFlags |= GM_DISP_LOOP;
    w->radius = kInner;
    w->targetRadius = kInner;
    w->radiusSpeed = 1.0f;
    w->tilt = kTilt;
    w->roll = 0;
    w->orbit = 0;
    // One frame only, so the plain orb makes its first switch of circle on its second update
    // instead of after a full phase.
    w->phaseTimer = kFrame;
    w->scale = 1.0f;
    // A spike that cannot be made (the spare records may all be in use) is
    // left out and not counted.
    for (int32_t i = 0; i < GM_ENE_ORB_SPIKES; ++i) {
        GM_OBJ_WORK* spike = gmEvtSpawnByType(spikeType, x, y, 0, 0, 0, 0, 0, 0);
        if (spike == nullptr)
            continue;
        // Index and parent must both be set before placeSpike, which reads them. Using i keeps the
        // quarter places of the others when a spike is missing: without spike 1, spikes 0, 2 and 3
        // stay where they were.
        spikeOf(spike)->index = i;
        spike->parent = obj;
        placeSpike(spike);
        ++w->spikeCount;
    }
    return w;
}

GM_OBJ_WORK* createSpike(int32_t kind, GM_MAP_EVENT_REC* record, FX32 x, FX32 y,
                         GM_OBJ_PROC state) {
    // Spikes take record 1 of their body's own model set; record 0 is the body.
    GM_ENE_KIND_WORK* k = gmEneKindCreate(kind, record, x, y, sizeof(GM_ENE_ORB_SPIKE_WORK), 0, 1);
    if (k == nullptr)
        return nullptr;
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    if (kind == GM_ENE_KIND_ZOPZOP)
        objHitRectSet2DActive(&com.rectAtk, -4, -4, 4, 4);
    else
        objHitRectSet2DActive(&com.rectAtk, -6, -4, 6, 8);
    // The defence box is never activated: spikes cannot be hit.
    objHitRectSet2D(&com.rectTouch, -19, 0, 19, 32);
    com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    obj->dispFlags |= kSpikeDispFlags;
    obj->pos.z = kZ;
    moveFlagsOfOrb(obj);
    obj->stateProc = state;
    return obj;
}

}  // namespace

GM_ENE_ORB_PLACE gmEneOrbSpikePlace(FX32 x, FX32 y, float r, int32_t orbit, uint16_t tilt,
                                    int32_t index) {
    // The spikes stand a quarter turn apart: with orbit 0 they get 0, 16383, 32766 and 49149. A
    // negative orbit leaves a negative remainder, which the cast to a 16-bit angle wraps to the
    // matching place on the circle.
    const int32_t turn = (index * 0x3FFF + orbit) % 0xFFFF;
    ZUS_MATRIX aboutY, aboutX, m;
    zuMakeRotateYMatrix(&aboutY, static_cast<ANGLE16>(turn));
    zuMakeRotateXMatrix(&aboutX, tilt);
    zuMultiplyMatrix(&m, &aboutX, &aboutY);  // about y first, then about x
    const ZUS_VECTOR start = {r, 0.0f, 0.0f};
    ZUS_VECTOR p;
    zuTransformPoint(&p, &m, &start);
    // The offset is in pixels and is converted before it is added to the position. The raw p.y
    // goes back as well, so that the launching spike can tell how low it stands.
    return GM_ENE_ORB_PLACE{x + gmSnmToFx(p.x), y + gmSnmToFx(p.y), p.y};
}

// ---- the plain orb ----

GM_OBJ_WORK* gmEneZopzopCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_ORB_WORK* w = createOrb(GM_ENE_KIND_ZOPZOP, GM_ENE_ZOPZOP_SPIKE_TYPE, record, x, y);
    if (w == nullptr)
        return nullptr;
    w->targetRadius = kOuter;
    GM_OBJ_WORK* obj = &w->kind.com.obj;
    obj->stateProc = gmEneZopzopMain;
    return obj;
}

GM_OBJ_WORK* gmEneZopzopSpikeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return createSpike(GM_ENE_KIND_ZOPZOP, record, x, y, gmEneZopzopSpikeMain);
}

void gmEneZopzopMain(GM_OBJ_WORK* obj) {
    GM_ENE_ORB_WORK* w = orbOf(obj);
    obj->vel.x = facesLeft(obj) ? -kCreep : kCreep;
    // The comparison is exact because targetRadius is only ever assigned kInner or kOuter. It
    // tests the target, not the radius, so the body creeps again as soon as the spikes start to
    // draw in.
    if (w->targetRadius == kInner) {
        turnOrbit(obj, kOrbitStep);
    } else {
        // The body stands while the spikes are out.
        turnOrbit(obj, kOrbitSlowStep);
        obj->vel.x = 0;
    }
    if (w->radius < w->targetRadius) {
        // Opening starts at speed 0 and gains 0.03 a frame, so the 18 px outward take about 36
        // frames. The clamp makes the radius equal to the target, after which neither branch runs.
        w->radius += w->radiusSpeed;
        if (w->radius > w->targetRadius)
            w->radius = w->targetRadius;
        w->radiusSpeed += 0.03f;
    } else if (w->radius > w->targetRadius) {
        w->radius -= w->radiusSpeed;
        if (w->radius < w->targetRadius)
            w->radius = w->targetRadius;
        // Closing starts at 1.0 and slows down. The floor of 0.1 keeps the speed from reaching
        // zero or turning negative before the spikes are in, which takes about 95 of the 120
        // frames.
        w->radiusSpeed -= 0.05f;
        if (w->radiusSpeed < 0.1f)
            w->radiusSpeed = 0.1f;
    }
    if (w->phaseTimer > 0) {
        w->phaseTimer -= kFrame;
        return;
    }
    if (w->targetRadius == kInner) {
        w->targetRadius = kOuter;
        w->radiusSpeed = 0.0f;
    } else {
        w->targetRadius = kInner;
        w->radiusSpeed = 1.0f;
    }
    w->phaseTimer = kPhaseFrames;
}

void gmEneZopzopSpikeMain(GM_OBJ_WORK* obj) { placeSpike(obj); }

// ---- the launching orb ----

GM_OBJ_WORK* gmEneZoprimCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_ORB_WORK* w = createOrb(GM_ENE_KIND_ZOPRIM, GM_ENE_ZOPRIM_SPIKE_TYPE, record, x, y);
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->kind.com.obj;
    obj->stateProc = gmEneZoprimIdle;
    return obj;
}

GM_OBJ_WORK* gmEneZoprimSpikeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    return createSpike(GM_ENE_KIND_ZOPRIM, record, x, y, gmEneZoprimSpikeMain);
}

void gmEneZoprimIdle(GM_OBJ_WORK* obj) {
    turnOrbit(obj, kOrbitStep);
    // Strictly less, so exactly 96 px does not trigger it. The launch is final: no later state
    // returns to idle.
    if (gmEnePlayerDistSq(obj) < kLaunchDistSq)
        obj->stateProc = gmEneZoprimLaunch;
}

void gmEneZoprimLaunch(GM_OBJ_WORK* obj) {
    GM_ENE_ORB_WORK* w = orbOf(obj);
    // The orbit stands still during the pulse, which holds the spike that started it at the lowest
    // point, ready to leave when busy clears.
    if (!w->busy)
        turnOrbit(obj, kOrbitStep);
    w->launchRequest = 1;
    const int32_t phase = w->pulsePhase;
    // The scale climbs from 1.0 to about 1.42 in 6 frames, falls to about 0.65 in 11, climbs back
    // in 11 and then settles to 1.0.
    if (phase == 1) {
        w->scale += kPulseStep;
        if (w->scale > 1.4f)
            w->pulsePhase = 2;
    } else if (phase >= 2 && phase <= 12) {
        w->scale -= kPulseStep;
        ++w->pulsePhase;
    } else if (phase >= 13 && phase <= 23) {
        w->scale += kPulseStep;
        ++w->pulsePhase;
    } else if (w->scale > 1.0f) {
        w->scale -= kPulseStep;
    }
    // The pulse ends only past phase 23, because the scale also drops below 1.0 in the middle of
    // it. Setting exactly 1.0 here is what lets the equality test below succeed.
    if (phase > 23 || phase == 0) {
        if (w->scale <= 1.0f) {
            w->scale = 1.0f;
            w->busy = 0;
            w->pulsePhase = 0;
        }
    }
    const FX32 s = zuFloatToInt(w->scale * 4096.0f);
    obj->scale = GM_OBJ_VEC{s, s, s};
    // Without spikes from the start, this holds on the first launch update and the body goes
    // straight to the walk.
    if (w->spikeCount <= 0 && w->scale == 1.0f) {
        w->walkTimer = kWalkWait;
        obj->stateProc = gmEneZoprimWalk;
    }
}

void gmEneZoprimWalk(GM_OBJ_WORK* obj) {
    GM_ENE_ORB_WORK* w = orbOf(obj);
    if (w->walkTimer > 0) {
        w->walkTimer -= kFrame;
        return;
    }
    obj->vel.x = facesLeft(obj) ? -kCreep : kCreep;
}

void gmEneZoprimSpikeMain(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* body = obj->parent;
    if (body == nullptr)
        return;
    GM_ENE_ORB_WORK* w = orbOf(body);
    const float pointY = placeSpike(obj);
    // 0.98 of the radius admits about 11 degrees on either side of the lowest point, so a spike
    // moving 1 degree a frame cannot slip past unseen.
    if (!w->launchRequest || w->busy || pointY < 0.98f * w->radius)
        return;
    if (!w->launched) {
        // The first spike at the lowest point starts the pulse.
        w->pulsePhase = 1;
        // Stays set, so the pulse plays once per orb; afterwards each spike that comes to the
        // lowest point leaves without one.
        w->launched = 1;
        w->busy = 1;
        return;
    }
    // Every later one flies off in the body's facing direction.
    --w->spikeCount;
    // Cutting the link ends the placement by the body, and with no state routine left the spike
    // just keeps its speed of 1 px a frame.
    obj->parent = nullptr;
    obj->vel.x = facesLeft(body) ? -kThrowSpeed : kThrowSpeed;
    obj->stateProc = nullptr;
}
