/*
 * Turns model draws into payloads and plays them. The push functions build a payload with
 * kyDrawAlloc, add the current top matrix and queue a command; the immediate forms build the same
 * payload in the draw scratch and hand it straight to a handler. The handlers translate their
 * payload into a ModelDraw, and drawModel poses the nodes, draws the opaque part and, for an
 * object flagged transparent, leaves a record in the depth-sorted list. kyDrawCmdObjectDeferred
 * later draws the rest from that record. Payload, palette and node flags must therefore stay
 * intact until the sorted pass has run, not just until the handler returns.
 */
#include "library/morwell/source/library/ky_drawcmd.h"

#include <cstring>

#include "library/morwell/source/library/ky_drawcmd_internal.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_matmotion.h"
#include "library/zu/zu_node.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_texture.h"

// worldMatrix multiplies this in when a command is played, so a recorded draw is seen through the
// view of that moment, not of the moment it was pushed. Deferred models keep the palette made
// then, and a later change does not reach them.
ZUS_MATRIX kyViewMatrix = {};

namespace {

// Subobject masks: the immediate draw takes the opaque kinds, the sorted
// pass the transparent ones.
constexpr uint32_t kOpaqueMask = 0x305;
// Shares 0x300 with the opaque mask but none of its low bits (0x2 against 0x5). A nonzero
// subobjectMode is ORed into both masks, so its bits reach both passes.
constexpr uint32_t kTransparentMask = 0x302;

// A deferred model draw in the draw scratch.
struct DeferredObject {
    // command.data points at data and data.state points at state, so the record has to stay at the
    // address where it was filled in; a copy would still point into the old one.
    KY_DRAW_CMD command;
    KY_DRAW_DEFERRED_OBJECT data;
    KY_RENDER_STATE state;
};

// Either kyDrawAlloc or kyDrawScratchTake. The builders take null as "no room" and pass it on, and
// the memory must suit the 16-byte aligned matrix inside the payloads.
typedef void* (*PayloadAlloc)(uint32_t size);

// How one model command poses its nodes.
enum class Pose { Rest, Motion, Transforms };

// The handlers start from a zeroed ModelDraw and set what their pose needs, so a field left out
// reads as null, 0 or false.
struct ModelDraw {
    const KY_DRAW_OBJECT_HEAD* head;
    ZUS_OBJECT* drawn;  // the object, or its material copy
    Pose pose;
    const ZUS_MOTION* motion;  // Motion: the pose; Transforms: the hidden nodes (or null)
    float frame;
    const ZUS_NODE_TRANSFORM* transforms;
    float depthScale;
    bool throughCall;         // zuCallDrawObject instead of zuDrawObject
    int32_t deferredHandler;  // -1 or -2
};

// The matrix starts as null, which is what the immediate forms keep: they are placed by the draw
// thread's top matrix alone. Recorded payloads replace it through keepMatrix.
void fillHead(KY_DRAW_OBJECT_HEAD* head, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
              uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    head->object = object;
    head->matrix = nullptr;
    head->texList = texList;
    head->subobjectMode = 0;
    head->flagsA = flagsA;
    head->flagsB = flagsB;
    head->materialProc = proc;
}

// Recorded payloads take the recording thread's top matrix with them.
void keepMatrix(KY_DRAW_OBJECT_HEAD* head, ZUS_MATRIX* copy) {
    // A copy, because the recording thread goes on changing its stack before the command is
    // played.
    zuCopyMatrix(copy, kyMatrixGetTop());
    head->matrix = copy;
}

// The payload matrix first, then the draw thread's top, then the view.
void worldMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* payload) {
    // The product with the payload matrix goes into a local, so the stack's own top is left
    // unchanged.
    ZUS_MATRIX placed;
    const ZUS_MATRIX* top = kyMatrixGetTop();
    if (payload != nullptr) {
        zuMultiplyMatrix(&placed, top, payload);
        top = &placed;
    }
    zuMultiplyMatrix(out, &kyViewMatrix, top);
}

// The library takes the shared object and texture list as writable for
// drawing; it does not write them.
ZUS_OBJECT* drawable(const ZUS_OBJECT* object) { return const_cast<ZUS_OBJECT*>(object); }
ZUS_TEXLIST* drawable(const ZUS_TEXLIST* list) { return const_cast<ZUS_TEXLIST*>(list); }

// Draws one model: takes scratch room, poses the nodes into a palette, draws the opaque subobjects
// and queues the transparent ones. The words a and b are ORed into the draw flags and kept for the
// deferred part.
void drawModel(const ModelDraw& d, uint32_t a, uint32_t b) {
    const ZUS_OBJECT* object = d.head->object;
    if (object == nullptr) {
        return;
    }
    // Balanced by a pop on both ways out below; a new early return after this line needs one too.
    kyMatrixPush(nullptr);
    const int nodes = object->nodeCount > 0 ? object->nodeCount : 0;
    // Rounds the flag words up to a multiple of four: 5 nodes give 8 words, or 32 bytes. The flag
    // block is thus a multiple of 16 bytes and does not spoil the alignment of the deferred record
    // placed behind it.
    const int flagWords = (nodes + 3) & ~3;
    const bool transparent = (object->flags & ZU_OBJECT_TRANSPARENT) != 0;
    const uint32_t paletteBytes = sizeof(ZUS_MATRIX) * nodes;
    const uint32_t flagBytes = sizeof(uint32_t) * flagWords;
    // One request covers palette, flags and deferred record, so a model gets everything it needs
    // or is not drawn at all. The order in the block is palette, flags, record.
    auto* room = static_cast<unsigned char*>(
        kyDrawScratchTake(paletteBytes + flagBytes + (transparent ? sizeof(DeferredObject) : 0)));
    if (room == nullptr) {
        kyMatrixPop();
        return;
    }
    auto* palette = reinterpret_cast<ZUS_MATRIX*>(room);
    auto* nodeFlags = reinterpret_cast<uint32_t*>(room + paletteBytes);

    ZUS_MATRIX world;
    worldMatrix(&world, d.head->matrix);
    zuFillWords(nodeFlags, flagWords, 0);
    ZUS_MATRIX_STACK* stack = kyMatrixGetStack();
    switch (d.pose) {
        case Pose::Rest: zuCalcObjectMatrices(palette, nodeFlags, object, &world, stack, 1); break;
        case Pose::Motion:
            // The library poses nothing without a node motion: the rest pose then.
            if (d.motion == nullptr || !(d.motion->flags & ZU_MOTION_NODE)) {
                zuCalcObjectMatrices(palette, nodeFlags, object, &world, stack, 1);
                break;
            }
            zuCalcObjectMatricesMotion(palette, nodeFlags, object, d.motion, d.frame, &world, stack,
                                       1);
            zuCalcNodeHideFlags(nodeFlags, nodes, d.motion, d.frame);
            break;
        case Pose::Transforms:
            zuCalcObjectMatricesFromTransforms(palette, nodeFlags, object, d.transforms, &world,
                                               stack, 1);
            // The copied transforms supply the pose; the motion is used here just to find the
            // nodes hidden at this frame.
            if (d.motion != nullptr) {
                zuCalcNodeHideFlags(nodeFlags, nodes, d.motion, d.frame);
            }
            break;
    }

    // Without a texture list, the one set by an earlier draw stays in force.
    if (d.head->texList != nullptr) {
        zuSetTexList(drawable(d.head->texList));
    }
    zuSetMaterialCallback(d.head->materialProc);
    const KY_RENDER_STATE* state = kyRenderStateGet(nullptr);
    const uint32_t mask = static_cast<uint32_t>(d.head->subobjectMode) | kOpaqueMask;
    // A bit set in the payload, the render state or the run words is enough; no source can clear a
    // bit that another has set.
    const uint32_t flagsA = d.head->flagsA | state->flags[0] | a;
    const uint32_t flagsB = d.head->flagsB | state->flags[1] | b;
    if (d.throughCall) {
        zuCallDrawObject(d.drawn, palette, nodeFlags, mask, flagsA, flagsB);
    } else {
        zuDrawObject(d.drawn, palette, nodeFlags, mask, flagsA, flagsB);
    }
    // Taken off again so that the next model drawn does not run this one's callback.
    if (d.head->materialProc != nullptr) {
        zuSetMaterialCallback(nullptr);
    }

    if (transparent) {
        // The record borrows the palette and flags computed above, so the sorted pass need not
        // pose the model again.
        auto* deferred = reinterpret_cast<DeferredObject*>(room + paletteBytes + flagBytes);
        deferred->command = KY_DRAW_CMD{0, d.deferredHandler, &deferred->data};
        deferred->data =
            KY_DRAW_DEFERRED_OBJECT{a, b, d.head, d.drawn, palette, nodeFlags, &deferred->state};
        // Snapshots the state now, because the tinted handler pops its overrides as soon as
        // drawModel returns.
        kyRenderStateGet(&deferred->state);
        // The key grows as the view-space z becomes more negative. With radius 2 and scale 1, an
        // origin at z = -10 gives 2 + 10 = 12 and key 1200; one at z = -50 gives 5200 and is drawn
        // earlier, since the pass goes by descending key.
        kyDrawAddSorted(&deferred->command,
                        kyDrawSortKey(object->radius * d.depthScale - world.m[3][2]));
    }
    kyMatrixPop();
}

// Shared by handlers -6, -7 and -8. Only -7 draws through zuCallDrawObject, and only -6 is
// deferred as KY_DRAW_SORTED_OBJECT; the tinted draw differs from -6 in that last point.
void drawObjectParam(const KY_DRAW_OBJECT_PARAM* p, int32_t handler, uint32_t a, uint32_t b) {
    ModelDraw d{};
    d.head = p;
    d.drawn = drawable(p->object);
    d.pose = Pose::Rest;
    d.depthScale = p->depthScale;
    d.throughCall = handler == KY_DRAW_HANDLER_OBJECT2;
    d.deferredHandler =
        handler == KY_DRAW_HANDLER_OBJECT ? KY_DRAW_SORTED_OBJECT : KY_DRAW_SORTED_OBJECT2;
    drawModel(d, a, b);
}

// ---- payload builders, for the list (kyDrawAlloc) or the draw scratch ----

KY_DRAW_OBJECT_PARAM* objectParam(PayloadAlloc alloc, const ZUS_OBJECT* object,
                                  const ZUS_TEXLIST* texList, uint32_t flagsA, uint32_t flagsB,
                                  ZU_MATERIAL_CALLBACK proc,
                                  uint32_t size = sizeof(KY_DRAW_OBJECT_PARAM)) {
    // The size may be larger than this struct: the tinted push asks for its own payload, which
    // begins with a KY_DRAW_OBJECT_PARAM, and fills in the remainder itself.
    auto* p = static_cast<KY_DRAW_OBJECT_PARAM*>(alloc(size));
    if (p != nullptr) {
        fillHead(p, object, texList, flagsA, flagsB, proc);
        // Leaves the bounding radius unscaled in the sort key; the tinted push overwrites it.
        p->depthScale = 1.0f;
    }
    return p;
}

// Keeps the motion pointer and frame without sampling them. The pose is worked out when the
// command is played, so the motion data must still be there then.
KY_DRAW_OBJECT_MOTION_PARAM* objectMotionParam(PayloadAlloc alloc, const ZUS_MOTION* motion,
                                               float frame, const ZUS_OBJECT* object,
                                               const ZUS_TEXLIST* texList, uint32_t flagsA,
                                               uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    auto* p = static_cast<KY_DRAW_OBJECT_MOTION_PARAM*>(alloc(sizeof(KY_DRAW_OBJECT_MOTION_PARAM)));
    if (p != nullptr) {
        fillHead(p, object, texList, flagsA, flagsB, proc);
        p->motion = motion;
        p->frame = frame;
    }
    return p;
}

// The instance's result pose is copied; with `material`, room for the copy
// of the size the instance reports.
KY_DRAW_MOTION_PARAM* motionParam(PayloadAlloc alloc, const KY_MOTION_INST* inst,
                                  const ZUS_TEXLIST* texList, uint32_t flagsA, uint32_t flagsB,
                                  ZU_MATERIAL_CALLBACK proc, bool material) {
    // A null instance ends up like a failed allocation: the caller gets null and nothing is queued
    // or played.
    if (inst == nullptr) {
        return nullptr;
    }
    // The block is the struct, one transform per node, then the material room if requested.
    const uint32_t poseBytes = sizeof(ZUS_NODE_TRANSFORM) * inst->nodeCount;
    const uint32_t materialBytes = material ? static_cast<uint32_t>(inst->materialCopySize) : 0;
    auto* p = static_cast<KY_DRAW_MOTION_PARAM*>(
        alloc(sizeof(KY_DRAW_MOTION_PARAM) + poseBytes + materialBytes));
    if (p == nullptr) {
        return nullptr;
    }
    fillHead(p, inst->object, texList, flagsA, flagsB, proc);
    // Channel 0 supplies the motion and frame for hiding nodes; the pose itself comes from the
    // instance's result below.
    p->motion = kyMotionFind(inst, inst->channels[0].motionId);
    p->frame = inst->channels[0].frame;
    auto* pose = reinterpret_cast<ZUS_NODE_TRANSFORM*>(p + 1);
    // With its own copy the command does not depend on the instance's pose, which may be animated
    // further before the draw thread gets to it.
    std::memcpy(pose, inst->result, poseBytes);
    p->pose = pose;
    p->materialMotion = material ? kyMotionGetMaterial(inst) : nullptr;
    p->materialFrame = inst->materialFrame;
    // Space only; kyDrawCmdMotionModel builds the materials in it when the command is played.
    p->materialRoom = material ? reinterpret_cast<unsigned char*>(pose) + poseBytes : nullptr;
    return p;
}

// Tests whether the instance has a material copy at all. Its contents are not used for drawing, as
// each material draw builds a copy of its own.
bool hasMaterialCopy(const KY_MOTION_INST* inst) {
    return inst != nullptr && inst->materialCopy != nullptr;
}

// ---- recording ----

void pushObject(uint32_t key, int32_t handler, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
                uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    // If there is no room the draw is dropped without a report. The matrix is stored before the
    // push, so a queued command does not point at a payload that still lacks it.
    if (KY_DRAW_OBJECT_PARAM* p = objectParam(kyDrawAlloc, object, texList, flagsA, flagsB, proc)) {
        keepMatrix(p, &p->matrixCopy);
        kyDrawPushCommand(key, handler, p);
    }
}

void pushObjectMotion(uint32_t key, int32_t handler, const ZUS_MOTION* motion, float frame,
                      const ZUS_OBJECT* object, const ZUS_TEXLIST* texList, uint32_t flagsA,
                      uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    if (KY_DRAW_OBJECT_MOTION_PARAM* p =
            objectMotionParam(kyDrawAlloc, motion, frame, object, texList, flagsA, flagsB, proc)) {
        keepMatrix(p, &p->matrixCopy);
        kyDrawPushCommand(key, handler, p);
    }
}

void pushMotionModel(uint32_t key, bool material, const KY_MOTION_INST* inst,
                     const ZUS_TEXLIST* texList, uint32_t flagsA, uint32_t flagsB,
                     ZU_MATERIAL_CALLBACK proc) {
    // The same flag picks the payload layout and the handler; the two must agree, because the
    // handler value tells the playing side whether to look for materials.
    if (KY_DRAW_MOTION_PARAM* p =
            motionParam(kyDrawAlloc, inst, texList, flagsA, flagsB, proc, material)) {
        keepMatrix(p, &p->matrixCopy);
        kyDrawPushCommand(
            key, material ? KY_DRAW_HANDLER_MOTION_MODEL_MATERIAL : KY_DRAW_HANDLER_MOTION_MODEL,
            p);
    }
}

// ---- immediate forms: the payload in the scratch, played at once ----

void playNow(int32_t handler, void* payload) {
    // Covers both a full scratch and a null motion instance.
    if (payload == nullptr) {
        return;
    }
    // The command can live on the stack because the handlers read it just during the call. The
    // payload cannot: a deferred record keeps a pointer to its head.
    KY_DRAW_CMD cmd{0, handler, payload};
    // Anything that is not one of the four values tested falls through to the motion-model
    // handler, so a further immediate form with another payload type needs its own branch.
    if (handler == KY_DRAW_HANDLER_OBJECT || handler == KY_DRAW_HANDLER_OBJECT2) {
        kyDrawCmdObject(&cmd, 0, 0);
    } else if (handler == KY_DRAW_HANDLER_OBJECT_MOTION ||
               handler == KY_DRAW_HANDLER_OBJECT_MOTION2) {
        kyDrawCmdObjectMotion(&cmd, 0, 0);
    } else {
        kyDrawCmdMotionModel(&cmd, 0, 0);
    }
}

}  // namespace

// ---- shared helpers ----

void* kyDrawScratchTake(uint32_t size) {
    // The cursor is read before the allocation because its movement, not the returned pointer
    // alone, shows whether the request fitted. A size of 0 moves nothing and is still accepted, as
    // happens for an opaque object without nodes.
    void* before = kyDrawScratchCursor();
    void* p = kyDrawScratchAlloc(size);
    // A request that did not fit leaves the cursor where it was.
    return p != nullptr && (size == 0 || kyDrawScratchCursor() != before) ? p : nullptr;
}

// Keeps two decimals of the depth and cuts off the rest: 12.345 and 12.349 both become 1234 and
// count as equally deep. Values that an int32_t cannot hold are handled first, since converting
// them would be undefined behaviour.
int32_t kyDrawSortKey(float depth) {
    const float key = depth * 100.0f;
    // True only for NaN, which gets key 0.
    if (key != key) {
        return 0;
    }
    // Compared with 2^31 because INT32_MAX has no exact float value; the largest float below 2^31
    // still converts.
    if (key >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (key <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(key);
}

// ---- recording ----

void kyDrawPushObject(uint32_t key, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
                      uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    pushObject(key, KY_DRAW_HANDLER_OBJECT, object, texList, flagsA, flagsB, proc);
}

void kyDrawPushObject2(uint32_t key, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
                       uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    pushObject(key, KY_DRAW_HANDLER_OBJECT2, object, texList, flagsA, flagsB, proc);
}

void kyDrawPushObjectTinted(uint32_t key, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
                            const ZUS_VECTOR4* scale, float r, float g, float b, float alpha,
                            float u, float v, uint32_t unread, uint32_t flagsA, uint32_t flagsB,
                            ZU_MATERIAL_CALLBACK proc) {
    // The cast relies on the KY_DRAW_OBJECT_PARAM being the first member of the tinted payload, so
    // both share one address.
    auto* p = reinterpret_cast<KY_DRAW_TINTED_PARAM*>(objectParam(
        kyDrawAlloc, object, texList, flagsA, flagsB, proc, sizeof(KY_DRAW_TINTED_PARAM)));
    if (p == nullptr) {
        return;
    }
    // Negated, so a scale z of -2 doubles the radius in the sort key, while a positive z subtracts
    // from the key and sorts the model as nearer. Without a scale the radius counts once.
    p->object.depthScale = scale != nullptr ? -scale->z : 1.0f;
    // These values are stored whatever flagsA says; the handler applies those whose KY_RS bit is
    // set there.
    p->color[0] = r;
    p->color[1] = g;
    p->color[2] = b;
    p->alpha = alpha;
    p->offsetU = u;
    p->offsetV = v;
    p->unread = unread;
    keepMatrix(&p->object, &p->object.matrixCopy);
    kyDrawPushCommand(key, KY_DRAW_HANDLER_OBJECT_TINTED, p);
}

void kyDrawPushObjectMotion(uint32_t key, const ZUS_MOTION* motion, float frame,
                            const ZUS_OBJECT* object, const ZUS_TEXLIST* texList, uint32_t flagsA,
                            uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    pushObjectMotion(key, KY_DRAW_HANDLER_OBJECT_MOTION, motion, frame, object, texList, flagsA,
                     flagsB, proc);
}

void kyDrawPushObjectMotion2(uint32_t key, const ZUS_MOTION* motion, float frame,
                             const ZUS_OBJECT* object, const ZUS_TEXLIST* texList, uint32_t flagsA,
                             uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    pushObjectMotion(key, KY_DRAW_HANDLER_OBJECT_MOTION2, motion, frame, object, texList, flagsA,
                     flagsB, proc);
}

void kyDrawPushMotionModel(uint32_t key, const KY_MOTION_INST* inst, const ZUS_TEXLIST* texList,
                           uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    pushMotionModel(key, false, inst, texList, flagsA, flagsB, proc);
}

void kyDrawPushMotionModelMaterial(uint32_t key, const KY_MOTION_INST* inst,
                                   const ZUS_TEXLIST* texList, uint32_t flagsA, uint32_t flagsB,
                                   ZU_MATERIAL_CALLBACK proc) {
    pushMotionModel(key, hasMaterialCopy(inst), inst, texList, flagsA, flagsB, proc);
}

// ---- immediate forms ----

void kyDrawObjectNow(const ZUS_OBJECT* object, const ZUS_TEXLIST* texList, uint32_t flagsA,
                     uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    // keepMatrix is not called for the immediate forms, so the payload's matrix stays null.
    playNow(KY_DRAW_HANDLER_OBJECT,
            objectParam(kyDrawScratchTake, object, texList, flagsA, flagsB, proc));
}

void kyDrawObjectNow2(const ZUS_OBJECT* object, const ZUS_TEXLIST* texList, uint32_t flagsA,
                      uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    playNow(KY_DRAW_HANDLER_OBJECT2,
            objectParam(kyDrawScratchTake, object, texList, flagsA, flagsB, proc));
}

void kyDrawObjectMotionNow(const ZUS_MOTION* motion, float frame, const ZUS_OBJECT* object,
                           const ZUS_TEXLIST* texList, uint32_t flagsA, uint32_t flagsB,
                           ZU_MATERIAL_CALLBACK proc) {
    playNow(
        KY_DRAW_HANDLER_OBJECT_MOTION,
        objectMotionParam(kyDrawScratchTake, motion, frame, object, texList, flagsA, flagsB, proc));
}

void kyDrawObjectMotionNow2(const ZUS_MOTION* motion, float frame, const ZUS_OBJECT* object,
                            const ZUS_TEXLIST* texList, uint32_t flagsA, uint32_t flagsB,
                            ZU_MATERIAL_CALLBACK proc) {
    playNow(
        KY_DRAW_HANDLER_OBJECT_MOTION2,
        objectMotionParam(kyDrawScratchTake, motion, frame, object, texList, flagsA, flagsB, proc));
}

void kyDrawMotionModelNow(const KY_MOTION_INST* inst, const ZUS_TEXLIST* texList, uint32_t flagsA,
                          uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    playNow(KY_DRAW_HANDLER_MOTION_MODEL,
            motionParam(kyDrawScratchTake, inst, texList, flagsA, flagsB, proc, false));
}

void kyDrawMotionModelMaterialNow(const KY_MOTION_INST* inst, const ZUS_TEXLIST* texList,
                                  uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc) {
    // Tested once and used for both the handler and the payload, so that the two cannot disagree.
    const bool material = hasMaterialCopy(inst);
    playNow(material ? KY_DRAW_HANDLER_MOTION_MODEL_MATERIAL : KY_DRAW_HANDLER_MOTION_MODEL,
            motionParam(kyDrawScratchTake, inst, texList, flagsA, flagsB, proc, material));
}

// ---- handlers ----

void kyDrawCmdObject(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    // The handler value goes along because -6 and -7 share this function and differ only in how
    // drawObjectParam treats that value.
    if (const auto* p = kyDrawPayloadOf<KY_DRAW_OBJECT_PARAM>(cmd)) {
        drawObjectParam(p, cmd->handler, a, b);
    }
}

// Draws under temporary render-state overrides. They have to be set before drawObjectParam, which
// reads the current state for its flags and saves a copy for the transparent part; that copy keeps
// the tint after the pop.
void kyDrawCmdObjectTinted(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    const auto* p = kyDrawPayloadOf<KY_DRAW_TINTED_PARAM>(cmd);
    if (p == nullptr) {
        return;
    }
    const uint32_t flags = p->object.flagsA;
    // Pushed after the payload check, so the early return leaves the state stack balanced.
    kyRenderStatePush();
    // Either colour bit sets both colours to the same values.
    if (flags & (KY_RS_COLOR1 | KY_RS_COLOR2)) {
        kyRenderStateSetColor1(3, p->color[0], p->color[1], p->color[2]);
        kyRenderStateSetColor2(3, p->color[0], p->color[1], p->color[2]);
    }
    if (flags & KY_RS_ALPHA) {
        kyRenderStateSetAlpha(3, p->alpha);
    }
    if (flags & KY_RS_TEXOFFSET) {
        kyRenderStateSetTexOffset(0, 1, p->offsetU, p->offsetV);
    }
    drawObjectParam(&p->object, KY_DRAW_HANDLER_OBJECT_TINTED, a, b);
    kyRenderStatePop();
}

void kyDrawCmdObjectMotion(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    const auto* p = kyDrawPayloadOf<KY_DRAW_OBJECT_MOTION_PARAM>(cmd);
    if (p == nullptr) {
        return;
    }
    ModelDraw d{};
    d.head = p;
    d.drawn = drawable(p->object);
    d.pose = Pose::Motion;
    d.motion = p->motion;
    d.frame = p->frame;
    d.depthScale = 1.0f;
    // Only the direct draw differs between -9 and -10; the transparent part is deferred the same
    // way for both.
    d.throughCall = cmd->handler == KY_DRAW_HANDLER_OBJECT_MOTION2;
    d.deferredHandler = KY_DRAW_SORTED_OBJECT2;
    drawModel(d, a, b);
}

void kyDrawCmdMotionModel(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    auto* p = kyDrawPayloadOf<KY_DRAW_MOTION_PARAM>(cmd);
    // The object is checked here already, because the material copy below reads it before
    // drawModel makes its own check.
    if (p == nullptr || p->object == nullptr) {
        return;
    }
    const bool material = cmd->handler == KY_DRAW_HANDLER_MOTION_MODEL_MATERIAL;
    ModelDraw d{};
    d.head = p;
    d.drawn = drawable(p->object);
    // Without a material motion or room the shared object is drawn unchanged, though the command
    // keeps its material handler and so its sorted handler.
    if (material && p->materialMotion != nullptr && p->materialRoom != nullptr) {
        // A writable copy of the materials, animated for this draw, drawn in
        // place of the shared object.
        d.drawn = zuCopyObjectMaterials(p->materialRoom, drawable(p->object), p->materialMotion);
        // Works on the fresh copy, so the shared object keeps its materials for other draws. The
        // copy lies in the payload and is still valid when the sorted pass draws it. Node count,
        // flags and radius continue to come from the shared object in the head.
        zuApplyMaterialMotion(d.drawn, p->object, p->materialMotion, p->materialFrame);
    }
    d.pose = Pose::Transforms;
    d.transforms = p->pose;
    d.motion = p->motion;
    d.frame = p->frame;
    d.depthScale = 1.0f;
    d.deferredHandler = material ? KY_DRAW_SORTED_OBJECT2 : KY_DRAW_SORTED_OBJECT;
    drawModel(d, a, b);
}

// Draws the transparent subobjects of a model whose opaque part is already done. The run words
// passed in are ignored in favour of those saved when the command was played.
void kyDrawCmdObjectDeferred(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    const auto* item = kyDrawPayloadOf<KY_DRAW_DEFERRED_OBJECT>(cmd);
    if (item == nullptr) {
        return;
    }
    const KY_DRAW_OBJECT_HEAD* head = item->param;
    // Texture list, render state and callback are set up anew, since other items may have been
    // drawn since the opaque part.
    if (head->texList != nullptr) {
        zuSetTexList(drawable(head->texList));
    }
    kyRenderStateApply(item->state);
    zuSetMaterialCallback(head->materialProc);
    // The palette already contains the view and placement, so the matrix stack plays no part here.
    // Deferred models are drawn with zuDrawObject, including those whose opaque part went through
    // zuCallDrawObject.
    zuDrawObject(item->drawn, item->palette, item->nodeFlags,
                 static_cast<uint32_t>(head->subobjectMode) | kTransparentMask,
                 head->flagsA | item->a | item->state->flags[0],
                 head->flagsB | item->b | item->state->flags[1]);
    if (head->materialProc != nullptr) {
        zuSetMaterialCallback(nullptr);
    }
}
