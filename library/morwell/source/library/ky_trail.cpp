/*
 * Keeps a fixed set of trails that follow moving positions and draws each as a band of quads
 * through its recent points. Creation takes a pool record and a history slot in the shared area.
 * Each run records one point per chosen trail, ages it and ends those that are finished. Drawing
 * then walks a history from newest to oldest and pushes a primitive or an effect record. Ending a
 * trail just marks it dead; a later sweep, at the end of a run or within a creation, unlinks it
 * and returns its record. The state here has no lock of its own.
 */
#include "library/morwell/source/library/ky_trail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_effect_math.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_particle_draw.h"
#include "library/morwell/source/library/ky_ring_pool.h"

namespace {

// The bit of area.status that is cleared when the last live trail is released.
constexpr uint16_t kLiveStatusBit = 0x8000;

// Sentinels of the trail list. They are not trails, so every walk starts at listHead.next and
// stops at &listTail, and linking needs no case for an empty list.
KY_TRAIL listHead;
KY_TRAIL listTail;
KY_RING_POOL<KY_TRAIL, KY_TRAIL_MAX> records;
KY_TRAIL_AREA area;
bool ready = false;

// Lets the entry points that walk the list or hand out the area work before any explicit
// kyTrailInit: without the links it sets, a walk would start from a null pointer.
void ensureReady() {
    if (!ready) {
        kyTrailInit();
    }
}

// The points live in the shared area and not in the trail, so once a trail has ended its slot can
// be cleared for the next owner while the dead record still waits for the sweep.
KY_TRAIL_HISTORY& historyOf(const KY_TRAIL* trail) { return area.slots[trail->param.slot]; }

// A point in a history has a non-null next even when it is the newest, because the tail sentinel
// follows it. Null therefore means zeroed or unlinked.
bool linked(const KY_TRAIL_POINT& p) { return p.next != nullptr; }

// The point must be linked: both neighbours are written without a test, and the sentinels
// guarantee that they exist. The links are nulled so that linked() tells the truth afterwards.
void unlinkPoint(KY_TRAIL_POINT* p) {
    p->previous->next = p->next;
    p->next->previous = p->previous;
    p->next = nullptr;
    p->previous = nullptr;
}

// The newest point sits just before the tail sentinel, so head to tail runs from oldest to newest.
// In an empty history tail.previous is the head, and the same four writes hold.
void appendNewest(KY_TRAIL_HISTORY& h, KY_TRAIL_POINT* p) {
    p->previous = h.tail.previous;
    p->next = &h.tail;
    h.tail.previous->next = p;
    h.tail.previous = p;
}

// The trail keeps the caller's source pointer and passes it on for each recorded point, so the
// source must stay valid for as long as the trail records.
ZUS_VECTOR sourcePosition(const KY_TRAIL* trail) {
    return kyFollowedPosition(trail->param.source, (trail->flags & KY_TRAIL_FX32_SOURCE) != 0,
                              trail->param.sourceZ);
}

// Unlinks every dead trail and gives its record back.
void sweepDead() {
    for (KY_TRAIL* t = listHead.next; t != &listTail;) {
        // Read before the record goes back to the pool, after which its links no longer belong to
        // this list.
        KY_TRAIL* next = t->next;
        if (kyTrailIsDead(t)) {
            t->previous->next = t->next;
            t->next->previous = t->previous;
            kyRingPoolGive(records, t);
        }
        t = next;
    }
}

// ---- drawing ----

KY_VEC3 vec(const ZUS_VECTOR& v) { return {v.x, v.y, v.z}; }

KY_VEC3 unit(KY_VEC3 v) {
    ZUS_VECTOR u = {v.x, v.y, v.z};
    kyVecNormalizeCopy(&u, &u);
    return vec(u);
}

// The unit side of a point's direction in the XY plane: (0, 0, 1) x direction.
KY_VEC3 sideOf(const KY_TRAIL_POINT* p) { return unit({-p->direction.y, p->direction.x, 0.0f}); }

float lerp(float from, float to, float t) { return from + (to - from) * t; }

void lerpColor(float* out, const float* from, const float* to, float t) {
    for (int c = 0; c < 4; ++c) {
        out[c] = lerp(from[c], to[c], t);
    }
}

// The mask keeps a value outside 0 to 1 from spilling into the neighbouring channels when
// primColor shifts them together.
uint32_t channel(float v) { return static_cast<uint32_t>(zuFloatToInt(v * 255.0f)) & 0xFF; }

// The primitives' colour order: R x 2^24 + G x 2^16 + B x 2^8 + A.
uint32_t primColor(const float* c) {
    // Opaque red, (1, 0, 0, 1), gives 0xFF0000FF.
    return channel(c[0]) << 24 | channel(c[1]) << 16 | channel(c[2]) << 8 | channel(c[3]);
}

float eyeDistance(KY_VEC3 p) { return kyVec3Distance(p, vec(*kyEffectGetEyePosition())); }

// One ribbon edge: two points with their colour and texture U.
struct Edge {
    // The two points lie on either side of the recorded position, one half width away from it
    // each.
    KY_VEC3 plus;
    KY_VEC3 minus;
    uint32_t color;
    float u;
};

// The flag decides which vertex layout the bytes are written as, so it must match the stride the
// caller steps by; u and v are dropped when there is no texture.
void writeVertex(unsigned char* at, bool textured, KY_VEC3 p, uint32_t color, float u, float v) {
    if (textured) {
        *reinterpret_cast<KY_PARTICLE_VERTEX_UV*>(at) = {p.x, p.y, p.z, color, u, v};
    } else {
        *reinterpret_cast<KY_PARTICLE_VERTEX*>(at) = {p.x, p.y, p.z, color};
    }
}

// The quad between two edges, corners near +, far +, near -, far - as
// triangles (1, 2, 3) and (2, 3, 4).
unsigned char* writeQuad(unsigned char* at, bool textured, const Edge& near, const Edge& far) {
    // Must be the size of the type writeVertex stores for the same flag, or the vertices would
    // overlap or leave gaps.
    const size_t stride = textured ? sizeof(KY_PARTICLE_VERTEX_UV) : sizeof(KY_PARTICLE_VERTEX);
    const KY_VEC3 p[4] = {near.plus, far.plus, near.minus, far.minus};
    const uint32_t color[4] = {near.color, far.color, near.color, far.color};
    const float u[4] = {near.u, far.u, near.u, far.u};
    // V runs across the band, 0 on the plus side and 1 on the minus side, while U runs along it.
    const float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr int kOrder[6] = {0, 1, 2, 1, 2, 3};
    for (int c : kOrder) {
        writeVertex(at, textured, p[c], color[c], u[c], v[c]);
        at += stride;
    }
    return at;
}

// Fills the state that the sprite and the ribbon share. The clearing comes first, since it would
// wipe what the preset writes; the callers then add vertices, texture and depth.
void baseRecord(const KY_TRAIL* trail, KY_DRAW_PRIM* prim) {
    std::memset(prim, 0, sizeof *prim);
    kyDrawSetBlendPreset(trail->param.blendPreset, prim);
    prim->blend = 1;
    prim->depthTest = static_cast<uint16_t>(trail->param.depthTest);
    prim->depthWriteOff = static_cast<uint16_t>(trail->param.depthWriteOff);
}

// Draws a square in the XY plane, centred on the newest point and not turned towards the eye. A
// spriteSize of 8 puts the corners 4 units from the centre on each axis.
void drawSprite(KY_TRAIL* trail, const KY_TRAIL_POINT* newest) {
    const KY_TRAIL_PARAM& p = trail->param;
    auto* vertices =
        static_cast<KY_PARTICLE_VERTEX_UV*>(kyDrawAlloc(6 * sizeof(KY_PARTICLE_VERTEX_UV)));
    if (vertices == nullptr) {
        return;
    }
    const float h = p.spriteSize / 2.0f;
    const KY_VEC3 n = vec(newest->position);
    float color[4];
    std::copy(std::begin(p.color3), std::end(p.color3), color);
    // Fading touches the alpha alone; the colour itself stays.
    color[3] *= p.fade;
    const uint32_t c = primColor(color);
    const KY_VEC3 corner[4] = {n + KY_VEC3{-h, h, 0}, n + KY_VEC3{h, h, 0}, n + KY_VEC3{-h, -h, 0},
                               n + KY_VEC3{h, -h, 0}};
    const float u[4] = {0, 1, 0, 1};
    const float v[4] = {0, 0, 1, 1};
    static constexpr int kOrder[6] = {0, 1, 2, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const int k = kOrder[i];
        vertices[i] = {corner[k].x, corner[k].y, corner[k].z, c, u[k], v[k]};
    }
    KY_DRAW_PRIM prim;
    baseRecord(trail, &prim);
    prim.vertices = vertices;
    prim.vertexType = 4;
    prim.kind = 0;
    prim.vertexCount = 6;
    prim.texList = p.texList;
    prim.texIndex = p.spriteTexIndex;
    prim.depth = eyeDistance(n);
    kyDrawPushPrim(trail->drawKey, &prim);
}

// Builds separate triangles from the newest point backwards. The colour and U of later edges
// follow both the place along the trail and the fade, while the width follows the place alone.
void drawRibbon(KY_TRAIL* trail, KY_TRAIL_POINT* newest, int n) {
    KY_TRAIL_PARAM& p = trail->param;
    // Comes before the point count test, so a trail with just two points already shows its sprite.
    if (p.spriteOn && p.spriteTexIndex != -1) {
        drawSprite(trail, newest);
    }
    KY_TRAIL_HISTORY& h = historyOf(trail);
    if (n <= 2) {
        return;
    }
    const bool textured = p.texList != nullptr && p.texIndex != -1;
    const size_t stride = textured ? sizeof(KY_PARTICLE_VERTEX_UV) : sizeof(KY_PARTICLE_VERTEX);
    // One quad for each gap between n points, 6 vertices each: 5 points need 4 quads, or 24
    // vertices.
    auto* vertices =
        static_cast<unsigned char*>(kyDrawAlloc(static_cast<uint32_t>(6 * (n - 1) * stride)));
    if (vertices == nullptr) {
        return;
    }
    const float fade = p.fade;
    const float nf = static_cast<float>(n);
    float headColor[4];
    std::copy(std::begin(p.color1), std::end(p.color1), headColor);
    headColor[3] *= fade;
    const KY_TRAIL_POINT* q = newest->previous;
    // A point's direction leads to it from the point before, so the newest point's side serves
    // both ends of the first quad.
    const KY_VEC3 s = sideOf(newest) * p.headHalfWidth;
    const Edge head = {vec(newest->position) + s, vec(newest->position) - s, primColor(headColor),
                       1.0f};
    Edge far = {vec(q->position) + s, vec(q->position) - s, primColor(headColor),
                (nf - 1.0f) / nf * fade};
    unsigned char* at = writeQuad(vertices, textured, head, far);
    int quads = 1;
    // Each later quad joins the last edge to the one at the point before.
    for (int k = 2; k < n && q->previous != &h.head; ++k, q = q->previous) {
        p.segmentCounter = static_cast<int16_t>(k);
        // Falls from head to tail: with n = 5, k = 2 gives 0.6 and k = 4 gives 0.2.
        const float d = (nf - static_cast<float>(k)) / nf;
        // q's direction describes the segment from q->previous to q, so it gives the side for the
        // edge placed at q->previous.
        const KY_VEC3 side = sideOf(q) * lerp(p.tailHalfWidth, p.headHalfWidth, d);
        float color[4];
        lerpColor(color, p.color2, p.color1, d * fade);
        const KY_VEC3 at2 = vec(q->previous->position);
        const Edge next = {at2 + side, at2 - side, primColor(color), d * fade};
        at = writeQuad(at, textured, far, next);
        far = next;
        ++quads;
    }
    KY_DRAW_PRIM prim;
    baseRecord(trail, &prim);
    prim.vertices = vertices;
    prim.vertexType = textured ? 4 : 2;
    prim.kind = 0;
    // Uses the quads really written, since the loop also stops on reaching the oldest point.
    prim.vertexCount = 6 * quads;
    prim.texList = p.texList;
    prim.texIndex = textured ? p.texIndex : -1;
    // The whole ribbon carries one depth, that of its newest point.
    prim.depth = eyeDistance(vec(newest->position));
    kyDrawPushPrim(trail->drawKey, &prim);
}

// Builds one triangle strip whose texture coordinates are positions on the canvas, taken at points
// shifted along the trail. Unlike in the ribbon, the fade also acts on the width, drawing it
// towards tailHalfWidth.
void drawStrip(KY_TRAIL* trail, KY_TRAIL_POINT* newest, int n) {
    KY_TRAIL_PARAM& p = trail->param;
    KY_TRAIL_HISTORY& h = historyOf(trail);
    if (n <= 2) {
        return;
    }
    // Four vertices for the first two points and two for each later one make 2 * n.
    auto* vertices = static_cast<KY_EFFOBJ_VERTEX*>(
        kyDrawAlloc(static_cast<uint32_t>(2 * n * sizeof(KY_EFFOBJ_VERTEX))));
    if (vertices == nullptr) {
        return;
    }
    // Large enough because kyTrailRecord caps pointCount at KY_TRAIL_POINTS.
    ZUS_VECTOR4 samples[2 * KY_TRAIL_POINTS];
    const float fade = p.fade;
    const float nf = static_cast<float>(n);
    float headColor[4];
    std::copy(std::begin(p.color1), std::end(p.color1), headColor);
    headColor[3] *= fade;
    const uint32_t hc = kyPackColor(headColor[0], headColor[1], headColor[2], headColor[3]);
    const KY_TRAIL_POINT* q = newest->previous;
    const KY_VEC3 s = sideOf(newest) * p.headHalfWidth;
    const KY_VEC3 first[4] = {vec(newest->position) + s, vec(newest->position) - s,
                              vec(q->position) + s, vec(q->position) - s};
    int count = 0;
    for (const KY_VEC3& v : first) {
        vertices[count] = {v.x, v.y, v.z, 1.0f, hc, 0.0f, 0.0f};
        // The first four samples are not shifted, so the displacement starts at the third point.
        samples[count] = {v.x, v.y, v.z, 1.0f};
        ++count;
    }
    for (int k = 2; k < n && q->previous != &h.head; ++k, q = q->previous) {
        p.segmentCounter = static_cast<int16_t>(k);
        const float f = (nf - static_cast<float>(k)) / nf * fade;
        const KY_VEC3 side = sideOf(q) * lerp(p.tailHalfWidth, p.headHalfWidth, f);
        float color[4];
        lerpColor(color, p.color2, p.color1, f);
        const uint32_t c = kyPackColor(color[0], color[1], color[2], color[3]);
        const KY_VEC3 dir = vec(q->direction);
        // Mode 0 scales the raw direction, so a faster source shifts the sample further. Other
        // modes use the unit direction, and the shift shrinks towards the tail and with the fade.
        const KY_VEC3 shift =
            p.displacementMode == 0 ? dir * p.displacement : unit(dir) * (p.displacement * f);
        const KY_VEC3 at = vec(q->previous->position);
        for (const KY_VEC3& v : {at + side, at - side}) {
            vertices[count] = {v.x, v.y, v.z, 1.0f, c, 0.0f, 0.0f};
            const KY_VEC3 moved = v + shift;
            samples[count] = {moved.x, moved.y, moved.z, 1.0f};
            ++count;
        }
    }
    // Both sets are projected: the vertices give the place drawn, the shifted samples the place
    // looked up. Dividing by the canvas size turns the latter into fractions, so x = 320 on a
    // canvas 1280 wide gives u = 0.25.
    kyEffObjProjectVertices(vertices, count, p.keepDepth);
    kyEffObjProjectPoints(samples, count, 0);
    for (int i = 0; i < count; ++i) {
        vertices[i].u = samples[i].x / kyCanvas.canvasWidth;
        vertices[i].v = samples[i].y / kyCanvas.canvasHeight;
    }
    KY_DRAW_EFFECT record = {};
    record.vertexCount = count;
    record.vertices = vertices;
    record.strip = 1;
    record.blendMode = 0;
    record.alphaBlend = 1;
    record.depthWriteOff = static_cast<uint16_t>(p.depthWriteOff);
    record.depthTest = static_cast<uint16_t>(p.depthTest);
    record.keepDepth = static_cast<uint16_t>(p.keepDepth);
    kyDrawPushEffect(trail->drawKey, &record);
}

void drawTrail(KY_TRAIL* trail) {
    KY_TRAIL_PARAM& p = trail->param;
    const int n = p.pointCount;
    KY_TRAIL_POINT* newest = kyTrailNewest(trail);
    // The drawing functions read newest->previous as a real point, so a history with a single
    // point must stop here.
    if (n < 2 || p.remaining <= 0.0f || newest == nullptr ||
        newest->previous == &historyOf(trail).head) {
        return;
    }
    // Full until remaining drops below fadeTime, then linear: 4 left of a fadeTime of 10 gives
    // 0.4. A fadeTime of 0 takes the first branch, so there is no division by zero.
    p.fade = p.remaining >= p.fadeTime ? 1.0f : std::min(1.0f, p.remaining / p.fadeTime);
    // An exact comparison, not a mask test: a group with further bits set is drawn as a ribbon.
    if (trail->group == 2) {
        drawStrip(trail, newest, n);
    } else {
        drawRibbon(trail, newest, n);
    }
}

}  // namespace

// Empties the list, the histories and the pool. Calling it again drops live trails without running
// their end procedures, and pointers to them must not be used afterwards.
void kyTrailInit() {
    listHead = {};
    listTail = {};
    listHead.next = &listTail;
    listTail.previous = &listHead;
    std::memset(&area, 0, sizeof area);
    kyRingPoolReset(records);
    ready = true;
}

// Returns null when there is nothing to follow or no record is free. The parameters are copied, so
// the caller's structure may go, but not the source it points to.
KY_TRAIL* kyTrailCreate(const KY_TRAIL_PARAM* param, uint16_t group, uint16_t flags) {
    ensureReady();
    if (param == nullptr || param->source == nullptr) {
        std::fprintf(stderr, "kyTrailCreate: no position to follow; no trail\n");
        return nullptr;
    }
    // The slot's owner ends, and it and every other ended trail give their
    // records back before the new trail takes one.
    const int16_t slot = area.nextSlot;
    if (KY_TRAIL* owner = area.owners[slot]) {
        kyTrailEnd(owner);
    }
    sweepDead();
    KY_TRAIL* trail = kyRingPoolTake(records);
    if (trail == nullptr) {
        std::fprintf(stderr, "kyTrailCreate: all %d trails are live; no trail\n", KY_TRAIL_MAX);
        return nullptr;
    }
    ++area.liveCount;
    trail->next = &listTail;
    trail->previous = listTail.previous;
    listTail.previous->next = trail;
    listTail.previous = trail;
    trail->group = group;
    // Not positive, so kyTrailRunGroup applies no age limit.
    trail->life = -1.0f;
    trail->update = kyTrailRecord;
    trail->end = kyTrailRelease;
    trail->flags = static_cast<uint16_t>(flags | (param->hold != 0 ? KY_TRAIL_HOLDING : 0));
    trail->param = *param;
    // kyTrailRecord takes one time scale off per update, so at a steady scale the trail lasts
    // recordTime updates: 30 at scale 0.5 starts at 15 and loses 0.5 each time.
    trail->param.remaining = kyEffectGetTimeScale() * param->recordTime;
    trail->param.slot = slot;
    area.owners[slot] = trail;

    KY_TRAIL_HISTORY& h = area.slots[slot];
    std::memset(&h, 0, sizeof h);
    h.head.next = &h.tail;
    h.tail.previous = &h.head;
    // The cleared index of 0 is already right for this point. Its direction stays zero, which is
    // harmless because the drawings do not read the direction of the oldest point.
    KY_TRAIL_POINT* first = &h.points[0];
    appendNewest(h, first);
    first->position = sourcePosition(trail);
    trail->param.pointCount = 1;
    trail->param.writeIndex = 1;
    // Slots are used in turn, so a creation takes over the one filled longest ago. A failed
    // creation leaves nextSlot unchanged.
    area.nextSlot = static_cast<int16_t>((slot + 1) % KY_TRAIL_MAX);
    return trail;
}

// Adds one point at the source's present position, reusing the oldest when the history is full,
// and counts down the remaining time unless the trail is held.
void kyTrailRecord(KY_TRAIL* trail) {
    KY_TRAIL_PARAM& p = trail->param;
    if (p.status & KY_TRAIL_STOPPED) {
        return;
    }
    KY_TRAIL_HISTORY& h = historyOf(trail);
    KY_TRAIL_POINT* point = &h.points[p.writeIndex];
    // Normally the oldest point, recycled; a point linked anywhere leaves the
    // list before it is written again.
    if (linked(*point)) {
        unlinkPoint(point);
    }
    std::memset(point, 0, sizeof *point);
    // Read after the unlinking and before the append, so that it is the previous newest point or
    // the head sentinel.
    const KY_TRAIL_POINT* before = h.tail.previous;
    appendNewest(h, point);
    point->position = sourcePosition(trail);
    if (before != &h.head) {
        point->direction = {point->position.x - before->position.x,
                            point->position.y - before->position.y,
                            point->position.z - before->position.z};
    }
    // A source that stood still leaves no direction to normalise. The X axis takes its place and
    // makes the side +Y.
    if (point->direction.x == 0.0f && point->direction.y == 0.0f && point->direction.z == 0.0f) {
        point->direction = {1.0f, 0.0f, 0.0f};
    }
    point->time = p.recordTime;
    point->index = p.writeIndex;
    ++p.writeIndex;
    ++p.pointCount;
    const int limit = std::min<int>(p.maxPoints, KY_TRAIL_POINTS);
    // With a limit of 4, points 0 to 3 fill up, then writeIndex returns to 0. The next update
    // moves point 0 to the newest end, leaving 1 as the oldest and the next to be reused.
    if (p.pointCount >= limit) {
        p.pointCount = static_cast<int16_t>(limit);
        p.writeIndex = h.head.next->index;
    }
    point->flags |= KY_TRAIL_POINT_RECORDED;
    if (!(trail->flags & KY_TRAIL_HOLDING)) {
        p.remaining -= kyEffectGetTimeScale();
        if (p.remaining <= 0.0f) {
            p.remaining = 0.0f;
            p.status = static_cast<int16_t>(p.status | KY_TRAIL_STOPPED);
        }
    }
}

void kyTrailRelease(KY_TRAIL* trail) {
    if (area.liveCount > 0) {
        --area.liveCount;
        if (area.liveCount == 0) {
            area.status &= static_cast<uint16_t>(~kLiveStatusBit);
        }
    }
    // Clears the entry just while it still names this trail, so another owner of the slot is not
    // lost.
    if (area.owners[trail->param.slot] == trail) {
        area.owners[trail->param.slot] = nullptr;
    }
}

// The address of this procedure is the mark of a dead trail, so it must remain a function distinct
// from any other update.
void kyTrailDead(KY_TRAIL*) {}

int kyTrailIsDead(const KY_TRAIL* trail) { return trail->update == kyTrailDead; }

void kyTrailEnd(KY_TRAIL* trail) {
    if (trail == nullptr || kyTrailIsDead(trail)) {
        return;
    }
    // Marked before the end procedure runs, so a nested kyTrailEnd on the same trail returns at
    // once. The record stays linked, which lets callers go on walking the list from it.
    trail->update = kyTrailDead;
    if (trail->end != nullptr) {
        trail->end(trail);
    }
}

// A group is chosen when it shares a bit with the mask: mask 3 takes groups 1 and 2.
void kyTrailRunGroup(uint16_t mask) {
    ensureReady();
    // The trails of this run, chosen first: an update may start or end trails.
    KY_TRAIL* run[KY_TRAIL_MAX];
    int count = 0;
    for (KY_TRAIL* t = listHead.next; t != &listTail && count < KY_TRAIL_MAX; t = t->next) {
        if (!kyTrailIsDead(t) && (t->group & mask)) {
            run[count++] = t;
        }
    }
    const float factor = kyEffectGetTimeScale();
    for (int i = 0; i < count; ++i) {
        KY_TRAIL* t = run[i];
        // An earlier update in this run may have ended this trail after it was chosen.
        if (kyTrailIsDead(t) || t->update == nullptr) {
            continue;
        }
        t->update(t);
        // Time that ran out in the update just made ends the trail in the same run, not the next.
        if (t->param.status & KY_TRAIL_STOPPED) {
            kyTrailEnd(t);
            continue;
        }
        t->elapsed += factor;
        // The comparison is strict: from an elapsed of 0, a life of 2 at factor 1 ends in the
        // third run.
        if (t->life > 0.0f && t->life < t->elapsed) {
            kyTrailEnd(t);
        }
    }
    sweepDead();
}

// Marks the trails dead without sweeping; their records return with the next run or creation.
void kyTrailKillGroup(uint16_t mask) {
    ensureReady();
    for (KY_TRAIL* t = listHead.next; t != &listTail; t = t->next) {
        if (t->group & mask) {
            kyTrailEnd(t);
        }
    }
}

// Held trails have kept their full remaining time, so they begin to count down at their next
// recorded point.
void kyTrailStopHoldAll() {
    ensureReady();
    for (KY_TRAIL* t = listHead.next; t != &listTail; t = t->next) {
        t->flags &= static_cast<uint16_t>(~KY_TRAIL_HOLDING);
    }
}

// Moves the recorded points but not their directions, which are differences between points and do
// not change under a common offset. The offset's fourth component is not used.
void kyTrailShift(KY_TRAIL* trail, const ZUS_VECTOR4* offset) {
    if (trail->param.pointCount < 2 || trail->param.remaining <= 0.0f) {
        return;
    }
    KY_TRAIL_HISTORY& h = historyOf(trail);
    for (KY_TRAIL_POINT* p = h.head.next; p != &h.tail; p = p->next) {
        p->position.x += offset->x;
        p->position.y += offset->y;
        p->position.z += offset->z;
    }
}

void kyTrailShiftAll(const ZUS_VECTOR4* offset) {
    ensureReady();
    for (KY_TRAIL* t = listHead.next; t != &listTail; t = t->next) {
        if (!kyTrailIsDead(t)) {
            kyTrailShift(t, offset);
        }
    }
}

void kyTrailDrawGroup(uint16_t mask, const ZUS_TEXLIST* texList, uint32_t drawKey) {
    ensureReady();
    for (KY_TRAIL* t = listHead.next; t != &listTail; t = t->next) {
        if (!kyTrailIsDead(t) && (t->group & mask)) {
            // Stored before drawing because the draw functions read both from the trail. The list
            // given here replaces the one from creation, and a null one draws ribbons untextured.
            t->drawKey = drawKey;
            t->param.texList = texList;
            drawTrail(t);
        }
    }
}

// Hands out the shared state itself and not a copy, so a caller's writes take effect on the live
// trails.
KY_TRAIL_AREA* kyTrailGetArea() {
    ensureReady();
    return &area;
}

KY_TRAIL_POINT* kyTrailNewest(KY_TRAIL* trail) {
    KY_TRAIL_HISTORY& h = historyOf(trail);
    // Null for an empty history and also for a slot that is still all zero, where even the
    // sentinels are not linked yet.
    return h.tail.previous != &h.head && h.tail.previous != nullptr ? h.tail.previous : nullptr;
}
