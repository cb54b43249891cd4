#include "library/morwell/source/library/ky_drawcmd.h"

#include <cstring>

#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_motion.h"

ZUS_MATRIX kyViewMatrix = {};

// Stands for drawing a model object for now: nothing is drawn.
void kyDrawCmdObject(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a tinted model object for now: nothing is drawn.
void kyDrawCmdObjectTinted(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a model object posed by a motion for now: nothing is drawn.
void kyDrawCmdObjectMotion(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a motion instance's model for now: nothing is drawn.
void kyDrawCmdMotionModel(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a 2D primitive record for now: nothing is drawn.
void kyDrawCmdPrim2D(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a 3D primitive record for now: nothing is drawn.
void kyDrawCmdPrim(KY_DRAW_CMD*, uint32_t, uint32_t) {}
void kyDrawCmdEffect(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    kyEffObjExecute(static_cast<const KY_DRAW_EFFECT*>(cmd->data));
}

namespace {

// A record copied into the payload with the top matrix after it; null when
// the payload has no room.
template <class T>
T* copyWithMatrix(const T* record) {
    struct Payload {
        T record;
        alignas(16) ZUS_MATRIX matrix;
    };
    Payload* p = static_cast<Payload*>(kyDrawAlloc(sizeof(Payload)));
    if (p == nullptr) {
        return nullptr;
    }
    std::memcpy(&p->record, record, sizeof(T));
    p->matrix = *kyMatrixGetTop();
    p->record.matrix = &p->matrix;
    return &p->record;
}

}  // namespace

void kyDrawPushPrim(uint32_t key, const KY_DRAW_PRIM* prim) {
    if (KY_DRAW_PRIM* copy = copyWithMatrix(prim)) {
        kyDrawPushCommand(key, KY_DRAW_HANDLER_PRIM, copy);
    }
}

void kyDrawPushEffect(uint32_t key, const KY_DRAW_EFFECT* effect) {
    if (KY_DRAW_EFFECT* copy = copyWithMatrix(effect)) {
        kyDrawPushCommand(key, KY_DRAW_HANDLER_EFFECT, copy);
    }
}

void kyDrawPushObjectTinted(uint32_t key, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
                            const ZUS_VECTOR4* scale, float r, float g, float b, float alpha,
                            float u, float v, uint32_t unread, uint32_t flagsA, uint32_t flagsB,
                            KY_DRAW_MATERIAL_PROC materialProc) {
    auto* p = static_cast<KY_DRAW_TINTED_PARAM*>(kyDrawAlloc(sizeof(KY_DRAW_TINTED_PARAM)));
    if (p == nullptr) {
        return;
    }
    std::memset(p, 0, sizeof *p);
    p->object = {object, &p->matrixCopy, texList, 0, flagsA, flagsB, materialProc, -scale->z};
    p->color[0] = r;
    p->color[1] = g;
    p->color[2] = b;
    p->alpha = alpha;
    p->offsetU = u;
    p->offsetV = v;
    p->unread = unread;
    p->matrixCopy = *kyMatrixGetTop();
    kyDrawPushCommand(key, KY_DRAW_HANDLER_OBJECT_TINTED, p);
}

void kyDrawSetBlendPreset(int preset, KY_DRAW_PRIM* prim) {
    static constexpr int32_t kPresets[3][3] = {
        {0x302, 0x303, 0x8006},  // alpha blend
        {0x302, 1, 0x8006},      // additive
        {0x302, 1, 0x800B},      // subtractive (reverse subtract)
    };
    if (preset < 0 || preset > 2) {
        return;
    }
    prim->sourceFactor = kPresets[preset][0];
    prim->destFactor = kPresets[preset][1];
    prim->blendEquation = kPresets[preset][2];
}

// Stands for emptying the depth-sorted list for now: nothing is sorted yet.
void kyDrawSortedReset() {}
// Stands for the depth-sorted list for now: deferred items are dropped.
void kyDrawAddSorted(KY_DRAW_CMD*, int32_t) {}
void kyDrawFlushSorted() {}
// Stands for recording a 2D primitive for now: nothing is recorded.
void kyDrawPushPrim2D(uint32_t, const KY_DRAW_PRIM*) {}
