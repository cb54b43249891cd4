/*
 * Builds screen-distortion meshes from a small ring of effect slots and draws the recorded meshes
 * through Direct3D 9. An update ages each live slot, changes its shape values by type, blends its
 * colours, moves it, and clears it once its time passes its duration; a duration above 0 is what
 * marks a slot as live. Drawing first stores camera and projection in the shared system record,
 * because the projection code reads them there. Each mesh then gets two sets of points, one for
 * where it appears and one, displaced, for which part of the picture it shows.
 */
#include "library/morwell/source/library/ky_effobj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_effect_math.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/zu/zu_objbuf.h"

namespace {

const char kEffObjVs[] =
#include "shaders/ky_effobj_vs.glsl.inc"
    ;
const char kEffObjPs[] =
#include "shaders/ky_effobj_ps.glsl.inc"
    ;

// kyEffObjCreate hands these out in rotation. A returned pointer stays valid as memory, but its
// effect may be cleared by an update or replaced by the eighth creation after its own.
KY_EFFOBJ slots[KY_EFFOBJ_SLOTS];
// The mesh builders take no view or key as arguments, so a draw must fill this record before it
// builds anything.
KY_EFFOBJ_SYSTEM systemRecord;
float sinTable[KY_EFFOBJ_RING_ANGLES];
float cosTable[KY_EFFOBJ_RING_ANGLES];

IDirect3DVertexShader9* vertexShader = nullptr;
IDirect3DPixelShader9* pixelShader = nullptr;

// 32 steps of 2047 make 65504, 32 units short of a full turn of 65536. The ring still closes,
// because entry 32 of the tables is a copy of entry 0 and not a computed angle.
constexpr ANGLE16 kRingStep = 2047;

float canvasWidth() { return kyCanvas.canvasWidth; }
float canvasHeight() { return kyCanvas.canvasHeight; }

// Fills the angle tables and points the system record at them.
void setTables() {
    for (int i = 0; i < KY_EFFOBJ_RING_ANGLES - 1; ++i) {
        zuSinCos(i * kRingStep, &sinTable[i], &cosTable[i]);
    }
    sinTable[KY_EFFOBJ_RING_ANGLES - 1] = sinTable[0];
    cosTable[KY_EFFOBJ_RING_ANGLES - 1] = cosTable[0];
    systemRecord.sinTable = sinTable;
    systemRecord.cosTable = cosTable;
}

void clearSlot(KY_EFFOBJ* slot) { std::memset(slot, 0, sizeof *slot); }

// One of the four colours at k of the life: K0 -> K1 over the first half,
// K1 -> K2 over the second.
void keyColor(float* out, const float (*keys)[4], float k) {
    // The two halves meet at K1. At k = 0.25 the result is half K0 and half K1, at 0.5 it is K1
    // alone, and at 0.75 it is half K1 and half K2.
    for (int c = 0; c < 4; ++c) {
        if (k <= 0.5f) {
            const float h = 2.0f * k;
            out[c] = h * keys[1][c] + (1.0f - 2.0f * k) * keys[0][c];
        } else {
            const float h = 2.0f * k - 1.0f;
            out[c] = h * keys[2][c] + (2.0f - 2.0f * k) * keys[1][c];
        }
    }
}

uint32_t packed(const float* color) { return kyPackColor(color[0], color[1], color[2], color[3]); }

// p x m with all four rows and columns.
ZUS_VECTOR4 times(const ZUS_VECTOR4& p, const ZUS_MATRIX& m) {
    // p is a row vector: each result is p against one column, so a translation sits in row 3.
    const auto column = [&](int c) {
        return p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + p.w * m.m[3][c];
    };
    return {column(0), column(1), column(2), column(3)};
}

// Divides the clip position by its w and spreads -1..1 over the canvas, with y reversed because
// pixels count downward. On a canvas 1280 wide, c.x / c.w = 0.5 gives 640 + 640 x 0.5 = 960.
void project(float* x, float* y, float* z, const ZUS_VECTOR4& p, int keepDepth) {
    const ZUS_VECTOR4 c = times(times(p, systemRecord.camera), systemRecord.projection);
    const float halfW = canvasWidth() * 0.5f;
    const float halfH = canvasHeight() * 0.5f;
    *x = halfW + halfW * c.x / c.w;
    *y = halfH - halfH * c.y / c.w;
    *z = keepDepth ? c.z / c.w : 0.0f;
}

// Texture coordinates from the projected samples (only their x and y count).
void mapSamples(KY_EFFOBJ_VERTEX* vertices, ZUS_VECTOR4* samples, int count) {
    // Works in place, so the samples hold pixels afterwards. Dividing by the canvas size turns a
    // screen position into the texture coordinate of the same spot: a sample lying on its vertex
    // shows the picture unchanged, a displaced one brings in the picture from elsewhere.
    kyEffObjProjectPoints(samples, count, 0);
    for (int i = 0; i < count; ++i) {
        vertices[i].u = samples[i].x / canvasWidth();
        vertices[i].v = samples[i].y / canvasHeight();
    }
}

// The record only points at the vertices. The samples may live on the stack because nothing needs
// them after mapSamples.
KY_DRAW_EFFECT recordOf(const KY_EFFOBJ* slot, const KY_EFFOBJ_VERTEX* vertices, int count) {
    KY_DRAW_EFFECT r = {};
    r.vertexCount = count;
    r.vertices = vertices;
    r.strip = 1;
    r.blendMode = 0;
    r.alphaBlend = slot->param.alphaBlend;
    r.depthWriteOff = slot->param.depthWriteOff;
    r.depthTest = slot->param.depthTest;
    r.keepDepth = slot->param.keepDepth;
    return r;
}

// One ring: the strip between radius r1 (colour c1, samples pushed out by
// e1) and radius r2 (c2, e2).
void drawRing(const KY_EFFOBJ* slot, float r1, const float* c1, float e1, float r2, const float* c2,
              float e2) {
    auto* vertices = static_cast<KY_EFFOBJ_VERTEX*>(
        kyDrawAlloc(sizeof(KY_EFFOBJ_VERTEX) * KY_EFFOBJ_RING_VERTICES));
    // Without memory the ring is left out of this draw; the slot is untouched and is tried again
    // at the next one.
    if (vertices == nullptr) {
        return;
    }
    ZUS_VECTOR4 samples[KY_EFFOBJ_RING_VERTICES];
    const float radius[2] = {r1, r2};
    const float* color[2] = {c1, c2};
    const float push[2] = {e1, e2};
    for (int i = 0; i < KY_EFFOBJ_RING_ANGLES; ++i) {
        const float s = systemRecord.sinTable[i];
        const float c = systemRecord.cosTable[i];
        // Alternating the two radii gives the zigzag order of a triangle strip: 33 angles x 2
        // sides = 66 vertices.
        for (int side = 0; side < 2; ++side) {
            KY_EFFOBJ_VERTEX& v = vertices[2 * i + side];
            ZUS_VECTOR4 p;
            kyMatrixTransformXYZ(&p, radius[side] * s, radius[side] * c, 0.0f);
            v = {p.x, p.y, p.z, 1.0f, packed(color[side]), 0.0f, 0.0f};
            // The push is added after the transform, along world x and y. A push of 0 leaves the
            // sample on its vertex, so that edge joins the surrounding picture without a step.
            samples[2 * i + side] = {p.x + s * push[side], p.y + c * push[side], p.z, 1.0f};
        }
    }
    mapSamples(vertices, samples, KY_EFFOBJ_RING_VERTICES);
    kyEffObjProjectVertices(vertices, KY_EFFOBJ_RING_VERTICES, slot->param.keepDepth);
    // A single vertex beyond twice the canvas width, 2560 on a canvas of 1280, drops the whole
    // ring before it is pushed.
    for (int i = 0; i < KY_EFFOBJ_RING_VERTICES; ++i) {
        if (vertices[i].x > 2.0f * canvasWidth()) {
            return;
        }
    }
    const KY_DRAW_EFFECT record = recordOf(slot, vertices, KY_EFFOBJ_RING_VERTICES);
    kyDrawPushEffect(systemRecord.drawKey, &record);
}

// Draws two bands with an undrawn gap between them. With r0 = 10 and widths 2, 3, 4 they cover
// 10..12 and 15..19. The displacements act on the edges facing the gap, at 12 and 15; the
// innermost and outermost edges get 0.
void drawRings(KY_EFFOBJ* slot) {
    if (slot->type == KY_EFFOBJ_GROWING_RINGS) {
        // Set again at each draw, so ringStart has no effect on this type and its growth comes
        // from the widths alone.
        slot->radius = 0.01f;
    }
    const float r0 = slot->radius;
    const float* w = slot->width;
    const float* d = slot->displacement;
    drawRing(slot, r0 + w[0], slot->colors[1], d[0], r0, slot->colors[0], 0.0f);
    drawRing(slot, r0 + w[0] + w[1] + w[2], slot->colors[3], 0.0f, r0 + w[0] + w[1],
             slot->colors[2], d[1]);
}

void drawGrid(KY_EFFOBJ* slot) {
    auto* vertices = static_cast<KY_EFFOBJ_VERTEX*>(
        kyDrawAlloc(sizeof(KY_EFFOBJ_VERTEX) * KY_EFFOBJ_GRID_VERTICES));
    if (vertices == nullptr) {
        return;
    }
    const KY_EFFOBJ_PARAM& p = slot->param;
    const float cell = p.size;
    // Half of the 11 cells, which centres the lattice on the slot: a cell of 2 gives a reach of 11
    // and x from -11 to 11.
    const float reach = cell * 11.0f * 0.5f;
    // Both values are divisors in the phase below, so an exact 0 is replaced by 0.001.
    const float period = (2.0f * p.wavePeriod != 0.0f) ? 2.0f * p.wavePeriod : 0.001f;
    const float wavelength = p.waveLength != 0.0f ? p.waveLength : 0.001f;
    // The fading grid takes the amplitude that kyEffObjAdvance lowers; the plain grid keeps the
    // parameter's value throughout.
    const float amplitude = slot->type == KY_EFFOBJ_GRID ? p.waveAmplitude : slot->amplitude;

    // The strip: row by row, pairs of lattice points one cell apart in y,
    // with the last vertex of a row and the first of the next repeated.
    float lattice[KY_EFFOBJ_GRID_VERTICES][2];
    int n = 0;
    for (int i = 0; i < KY_EFFOBJ_GRID_POINTS - 1; ++i) {
        const float y = reach - static_cast<float>(i) * cell;
        // The two repeated vertices form triangles without area, which carry the strip from the
        // right end of one row to the left end of the next. 11 rows x 24 + 10 joins x 2 = 284
        // vertices, exactly the array size.
        if (i > 0) {
            lattice[n][0] = lattice[n - 1][0];
            lattice[n][1] = lattice[n - 1][1];
            lattice[n + 1][0] = -reach;
            lattice[n + 1][1] = y;
            n += 2;
        }
        for (int j = 0; j < KY_EFFOBJ_GRID_POINTS; ++j) {
            const float x = -reach + static_cast<float>(j) * cell;
            lattice[n][0] = x;
            lattice[n][1] = y;
            lattice[n + 1][0] = x;
            lattice[n + 1][1] = y - cell;
            n += 2;
        }
    }
    ZUS_VECTOR4 samples[KY_EFFOBJ_GRID_VERTICES];
    for (int k = 0; k < KY_EFFOBJ_GRID_VERTICES; ++k) {
        const float x = lattice[k][0];
        const float y = lattice[k][1];
        const float d = std::sqrt(x * x + y * y);
        float color[4];
        // Corners lie at about 1.41 x reach, so the cap is needed to stop them running past the
        // second colour.
        const float t = std::min(1.0f, d / reach);
        for (int c = 0; c < 4; ++c) {
            color[c] = slot->colors[0][c] + (slot->colors[1][c] - slot->colors[0][c]) * t;
        }
        // The falloff stays 0 from reach outward. Border points have |x| or |y| equal to reach, so
        // their samples stay on their vertices and the rim shows the picture undistorted.
        float falloff = 0.0f;
        if (d < reach * 0.5f) {
            falloff = 1.0f;
        } else if (d < reach) {
            falloff = reach / (d + 0.1f);
        }
        float s = 0.0f;
        float c = 0.0f;
        // 2 x s x c below is the sine of twice this angle. Since period holds 2 x wavePeriod, the
        // wave is sin(time / wavePeriod - 2d / wavelength) in radians, and with positive settings
        // its crests move outward as time grows.
        zuSinCos(zuRadianToAngle(slot->time / period - d / wavelength), &s, &c);
        const float z = 2.0f * falloff * amplitude * s * c;
        ZUS_VECTOR4 at;
        // The drawn vertex stays in the flat plane and only the sample gets the height z, so the
        // ripple appears in the texture coordinates and not in the mesh outline.
        kyMatrixTransformXYZ(&at, x, y, 0.0f);
        vertices[k] = {at.x, at.y, at.z, 1.0f, kyPackColor(color[0], color[1], color[2], color[3]),
                       0.0f, 0.0f};
        const ZUS_VECTOR4 wave = {x, y, z, 1.0f};
        kyMatrixTransformPoint4(&samples[k], &wave);
    }
    mapSamples(vertices, samples, KY_EFFOBJ_GRID_VERTICES);
    kyEffObjProjectVertices(vertices, KY_EFFOBJ_GRID_VERTICES, p.keepDepth);
    const KY_DRAW_EFFECT record = recordOf(slot, vertices, KY_EFFOBJ_GRID_VERTICES);
    kyDrawPushEffect(systemRecord.drawKey, &record);
}

typedef void (*DrawProc)(KY_EFFOBJ* slot);
// Indexed by slot type. drawSlot turns away types above KY_EFFOBJ_FADING_GRID first, so a new type
// needs both an entry here and a higher limit there.
constexpr DrawProc kDrawProcs[4] = {drawRings, drawRings, drawGrid, drawGrid};

// The slot's position: its own, or its source's.
ZUS_VECTOR placement(const KY_EFFOBJ* slot) {
    const KY_EFFOBJ_PARAM& p = slot->param;
    // The source is read at each draw, not copied at creation, so it must outlive the effect. A
    // following slot without a source uses its own position.
    const bool follows =
        p.positionMode == KY_EFFOBJ_FOLLOW_FLOATS || p.positionMode == KY_EFFOBJ_FOLLOW_FX32;
    if (follows && p.source != nullptr) {
        return kyFollowedPosition(p.source, p.positionMode == KY_EFFOBJ_FOLLOW_FX32, p.sourceZ);
    }
    return {slot->position.x, slot->position.y, slot->position.z};
}

void drawSlot(KY_EFFOBJ* slot) {
    if (slot->type > KY_EFFOBJ_FADING_GRID) {
        return;
    }
    // The translation overwrites the pushed top instead of multiplying into it, so the earlier
    // matrix has no part in the placement. The mesh builders transform through this top, and the
    // pop must come after them.
    kyMatrixPush(nullptr);
    ZUS_MATRIX* top = kyMatrixGetTop();
    const ZUS_VECTOR at = placement(slot);
    zuMakeTranslateMatrix(top, at.x, at.y, at.z);
    const float* r = slot->param.rotation;
    zuRotateMatrixZ(top, top, zuDegreeToAngle(r[2]));
    zuRotateMatrixX(top, top, zuDegreeToAngle(r[0]));
    zuRotateMatrixY(top, top, zuDegreeToAngle(r[1]));
    kDrawProcs[slot->type](slot);
    kyMatrixPop();
}

void storeView(uint32_t drawKey, const ZUS_MATRIX* projection, const ZUS_MATRIX* camera) {
    kyEffObjSetMatrices(projection, camera);
    systemRecord.drawKey = drawKey;
}

}  // namespace

void kyEffObjInit() {
    // The reset must come first, as it zeroes the colours too. The white lasts only until a slot
    // is taken, because kyEffObjCreate clears it.
    kyEffObjReset();
    for (KY_EFFOBJ& slot : slots) {
        for (auto& color : slot.colors) {
            std::fill(std::begin(color), std::end(color), 1.0f);
        }
    }
}

void kyEffObjReset() {
    for (KY_EFFOBJ& slot : slots) {
        clearSlot(&slot);
    }
    // This also nulls the table pointers and returns nextSlot to 0, so setTables has to follow it.
    std::memset(&systemRecord, 0, sizeof systemRecord);
    setTables();
}

KY_EFFOBJ* kyEffObjCreate(const KY_EFFOBJ_PARAM* param, uint16_t tag) {
    if (param == nullptr) {
        return nullptr;
    }
    // Covers a creation before kyEffObjInit, while the pointers are still null.
    if (systemRecord.sinTable == nullptr) {
        setTables();
    }
    KY_EFFOBJ* slot = &slots[systemRecord.nextSlot];
    systemRecord.nextSlot = (systemRecord.nextSlot + 1) % KY_EFFOBJ_SLOTS;
    clearSlot(slot);
    slot->param = *param;
    // The slot has just been cleared and its duration stays 0, so updates and draws pass over it.
    // The request still uses up one turn of the rotation.
    if (param->type == KY_EFFOBJ_CLEAR) {
        return slot;
    }
    slot->type = param->type;
    slot->duration = param->duration;
    slot->tag = tag;
    slot->radius = param->ringStart;
    for (int c = 0; c < 4; ++c) {
        std::copy(std::begin(param->colors[c][0]), std::end(param->colors[c][0]), slot->colors[c]);
    }
    std::copy(std::begin(param->width), std::end(param->width), slot->width);
    std::copy(std::begin(param->displacement), std::end(param->displacement), slot->displacement);
    slot->position = param->start;
    // A delay of 1 or less is ignored: the effect starts at once and keeps its full duration.
    if (param->startDelay > 1.0f) {
        slot->flags |= KY_EFFOBJ_WAITING;
    }
    // Makes the slot ready to draw before the next update. Without a wait, time is 0 here, so a
    // positive duration starts with the K0 colours. A very short effect can already end in this
    // call, and the returned slot is then cleared.
    kyEffObjAdvance(slot);
    return slot;
}

// At a time factor of 1, an undelayed duration of 4 is drawn at k = 0, 0.25, 0.5 and 0.75. The
// fifth call reaches k = 1, raises time to 5 and clears the slot before it can be drawn.
void kyEffObjAdvance(KY_EFFOBJ* slot) {
    const float factor = kyEffectGetTimeScale();
    const KY_EFFOBJ_PARAM& p = slot->param;
    if (slot->flags & KY_EFFOBJ_WAITING) {
        // The delay is part of the duration. With delay 3, duration 10 and factor 1, three calls
        // raise time to 3; the fourth sets time to 1 and duration to 7 and goes on as a normal
        // update. The duration must therefore exceed the delay for the effect to show.
        if (!(p.startDelay <= slot->time)) {
            slot->time += factor;
            return;
        }
        slot->time = 1.0f;
        slot->flags &= ~KY_EFFOBJ_WAITING;
        slot->duration -= p.startDelay;
    }
    const float k = slot->time / slot->duration;
    const float u = 1.0f - k;
    switch (slot->type) {
        case KY_EFFOBJ_RINGS:
            slot->radius = k * p.ringEnd + u * p.ringStart;
            // Multiplies the value left by the last call, so the push fades faster than linearly:
            // over a duration of 4 at factor 1 the factors 1, 0.75, 0.5 leave 1, 0.75, 0.375 of
            // the start.
            slot->displacement[0] *= u;
            slot->displacement[1] *= u;
            break;
        case KY_EFFOBJ_GROWING_RINGS:
            // Both bands grow while the gap, width[1], keeps its size. With negative growth the
            // clamp lets a band close at 0 instead of turning inside out.
            slot->width[0] += factor * p.ringGrowth;
            slot->width[2] += factor * p.ringGrowth;
            for (float& w : slot->width) {
                w = std::max(0.0f, w);
            }
            break;
        // Taken from the parameter each time, so this fade is linear, unlike that of the ring
        // displacements.
        case KY_EFFOBJ_FADING_GRID: slot->amplitude = u * p.waveAmplitude; break;
        default: break;
    }
    for (int c = 0; c < 4; ++c) {
        keyColor(slot->colors[c], p.colors[c], k);
    }
    ZUS_VECTOR4 move;
    // The time factor is not applied, so speed is a distance per call. A zero direction is copied
    // as it is and gives no movement.
    kyVecSetLength(&move, &p.direction, p.speed);
    slot->position.x += move.x;
    slot->position.y += move.y;
    slot->position.z += move.z;
    slot->time += factor;
    if (slot->duration > 0.0f && slot->duration < slot->time) {
        clearSlot(slot);
    }
}

void kyEffObjUpdateAll() {
    for (KY_EFFOBJ& slot : slots) {
        // Waiting slots have a positive duration too and must be advanced here, since this is what
        // counts down their delay.
        if (slot.duration > 0.0f) {
            kyEffObjAdvance(&slot);
        }
    }
}

int kyEffObjCountType(uint16_t type) {
    int count = 0;
    for (const KY_EFFOBJ& slot : slots) {
        count += slot.type == type ? 1 : 0;
    }
    return count;
}

void kyEffObjDrawAll(uint32_t drawKey, const ZUS_MATRIX* projection, const ZUS_MATRIX* camera) {
    storeView(drawKey, projection, camera);
    if (systemRecord.sinTable == nullptr) {
        setTables();
    }
    for (KY_EFFOBJ& slot : slots) {
        if (slot.duration > 0.0f && !(slot.flags & KY_EFFOBJ_WAITING)) {
            drawSlot(&slot);
        }
    }
}

void kyEffObjDrawBackdrop(uint32_t drawKey, const ZUS_MATRIX* projection,
                          const ZUS_MATRIX* camera) {
    storeView(drawKey, projection, camera);
    auto* vertices = static_cast<KY_EFFOBJ_VERTEX*>(kyDrawAlloc(sizeof(KY_EFFOBJ_VERTEX) * 4));
    if (vertices == nullptr) {
        return;
    }
    // The shader's half-pixel step and the layer's cancel: corners at the
    // canvas edges map every pixel onto its own texel.
    const float w = canvasWidth();
    const float h = canvasHeight();
    // These corners are already pixels, so the quad skips projection. The order top left, top
    // right, bottom left, bottom right makes two triangles as a strip.
    vertices[0] = {0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    vertices[1] = {w, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
    vertices[2] = {0.0f, h, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
    vertices[3] = {w, h, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
    KY_DRAW_EFFECT record = {};
    record.vertexCount = 4;
    record.vertices = vertices;
    record.strip = 1;
    record.blendMode = 1;
    record.alphaBlend = 1;
    record.depthWriteOff = 1;
    kyDrawPushEffect(drawKey, &record);
}

KY_EFFOBJ_SYSTEM* kyEffObjGetSystem() { return &systemRecord; }

// Copies both matrices, so the caller's need not outlive the call; neither pointer may be null.
void kyEffObjSetMatrices(const ZUS_MATRIX* projection, const ZUS_MATRIX* camera) {
    systemRecord.projection = *projection;
    systemRecord.camera = *camera;
}

KY_EFFOBJ* kyEffObjGet(int index) {
    return index >= 0 && index < KY_EFFOBJ_SLOTS ? &slots[index] : nullptr;
}

void kyEffObjProjectPoints(ZUS_VECTOR4* points, int count, int keepDepth) {
    for (int i = 0; i < count; ++i) {
        ZUS_VECTOR4& p = points[i];
        // The point's own w is ignored and taken as 1. Results replace the input, so an array may
        // pass through only once.
        const ZUS_VECTOR4 world = {p.x, p.y, p.z, 1.0f};
        project(&p.x, &p.y, &p.z, world, keepDepth);
    }
}

void kyEffObjProjectVertices(KY_EFFOBJ_VERTEX* vertices, int count, int keepDepth) {
    if (count < 2) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        KY_EFFOBJ_VERTEX& v = vertices[i];
        const ZUS_VECTOR4 world = {v.x, v.y, v.z, 1.0f};
        project(&v.x, &v.y, &v.z, world, keepDepth);
    }
}

void kyEffObjExecute(const KY_DRAW_EFFECT* effect) {
    IDirect3DDevice9* device = kyDeviceGet();
    if (device == nullptr || effect == nullptr || effect->vertices == nullptr) {
        return;
    }
    const int count = effect->vertexCount;
    // A ring's 66 vertices give 64 triangles. The value is used only once the test below has ruled
    // out counts under 3, where the subtraction could go negative.
    const UINT primitives = static_cast<UINT>(effect->strip ? count - 2 : count / 3);
    if (count < 3) {
        return;
    }
    kyDrawCreateShaderPair(kEffObjVs, "EffObjVS", kEffObjPs, "EffObjPS", &vertexShader,
                           &pixelShader, "kyEffObjExecute");
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, effect->alphaBlend ? TRUE : FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Displaced samples can fall outside 0..1 near the canvas edge; clamping repeats the edge
    // pixels there instead of fetching the opposite side.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFFFFFFFFu);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
    // A slot's rotation can turn its mesh back to front, and culling would make it vanish.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // Mode 1 yields frame x source colour, so white keeps the frame and 0.5 halves it. Neither
    // mode has any effect unless alphaBlend enabled blending above.
    if (effect->blendMode == 1) {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    } else {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    if (effect->depthTest) {
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    } else {
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    }
    device->SetRenderState(D3DRS_ZWRITEENABLE, effect->depthWriteOff ? FALSE : TRUE);
    // These flags describe KY_EFFOBJ_VERTEX field by field, so the two must change together.
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    device->DrawPrimitiveUP(effect->strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST, primitives,
                            effect->vertices, sizeof(KY_EFFOBJ_VERTEX));
    // Only depth writing and depth testing are switched back on; the blend, sampler, cull and
    // depth-function states stay as set above.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    // The FVF replaced the graphics library's declaration.
    zuResetVertexDeclarationCache();
}

void kyEffObjReleaseShaders() { kyDrawReleaseShaderPair(&vertexShader, &pixelShader); }
