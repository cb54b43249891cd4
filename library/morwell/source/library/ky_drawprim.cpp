// Primitive and effect draw commands and their deferred forms.
#include <cstring>

#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawcmd_internal.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_prim.h"

namespace {

// Alpha test and depth compare of primitive records (GL-style codes).
constexpr uint32_t kAlphaGreater = 0x204;
// With the greater test, a pixel of alpha 128 is rejected and one of 129 is kept.
constexpr uint32_t kAlphaReference = 128;
constexpr uint32_t kDepthLessEqual = 0x203;

struct EffectParam {
    // Must stay the first member: kyDrawCmdEffect reads this payload as a plain KY_DRAW_EFFECT.
    // The matrix copy behind it only has to live as long as the record that points at it.
    KY_DRAW_EFFECT record;
    alignas(16) ZUS_MATRIX matrixCopy;
};

// Copies the record and points its matrix at a copy of `matrix`.
KY_DRAW_PRIM_PARAM* primCopy(void* room, const KY_DRAW_PRIM* prim, const ZUS_MATRIX* matrix) {
    auto* p = static_cast<KY_DRAW_PRIM_PARAM*>(room);
    if (p != nullptr) {
        p->prim = *prim;
        zuCopyMatrix(&p->matrixCopy, matrix);
        // Set after the record is copied, because that copy brings the caller's own matrix pointer
        // along. Whatever matrix the caller had put in the record is therefore ignored.
        p->prim.matrix = &p->matrixCopy;
    }
    return p;
}

// The matrix is taken at recording time, so the caller may change the matrix stack and reuse its
// record straight afterwards. The vertices and the texture list are not copied here and must last
// until the command is drawn. When the list has no room the draw is left out.
void pushPrim(uint32_t key, int32_t handler, const KY_DRAW_PRIM* prim) {
    if (prim == nullptr) {
        return;
    }
    if (KY_DRAW_PRIM_PARAM* p =
            primCopy(kyDrawAlloc(sizeof(KY_DRAW_PRIM_PARAM)), prim, kyMatrixGetTop())) {
        kyDrawPushCommand(key, handler, p);
    }
}

// A blended record is finished in the sorted pass: a copy of the command
// and the record under the draw thread's current top matrix.
void defer(int32_t handler, const KY_DRAW_PRIM* prim) {
    // Command, record and matrix share one scratch block, so a single allocation either holds the
    // whole deferred draw or skips it. The command's payload points into the same block, which
    // must survive until the sorted pass has run.
    struct Deferred {
        KY_DRAW_CMD command;
        KY_DRAW_PRIM_PARAM param;
    };
    auto* d = static_cast<Deferred*>(kyDrawScratchTake(sizeof(Deferred)));
    if (d == nullptr) {
        return;
    }
    primCopy(&d->param, prim, kyMatrixGetTop());
    d->command = KY_DRAW_CMD{0, handler, &d->param};
    kyDrawAddSorted(&d->command, kyDrawSortKey(prim->depth));
}

// The graphics library's setters of the 2D or the 3D primitive state.
struct PrimStateSetters {
    // Both tables list the setters in this member order. Several members share a signature, so a
    // swapped pair would still compile.
    void (*alphaTest)(int on);
    void (*alphaFunc)(uint32_t function, uint32_t reference);
    void (*depthWrite)(int on);
    void (*depthTest)(int on);
    void (*depthFunc)(uint32_t function);
    void (*blendFunc)(uint32_t source, uint32_t dest, uint32_t equation);
};
constexpr PrimStateSetters kSetters3D = {zuSetPrim3DAlphaTest,  zuSetPrim3DAlphaFunc,
                                         zuSetPrim3DDepthWrite, zuSetPrim3DDepthTest,
                                         zuSetPrim3DDepthFunc,  zuSetPrim3DBlendFunc};
constexpr PrimStateSetters kSetters2D = {zuSetPrim2DAlphaTest,  zuSetPrim2DAlphaFunc,
                                         zuSetPrim2DDepthWrite, zuSetPrim2DDepthTest,
                                         zuSetPrim2DDepthFunc,  zuSetPrim2DBlendFunc};

// A compare function is set only while its test is on, since it has no effect otherwise. Blend
// factors are likewise set only for blended records; the blend flag itself goes to the begin call
// in drawPrim3D or drawPrim2D.
void applyState(const KY_DRAW_PRIM& prim, const PrimStateSetters& set, uint32_t alphaReference) {
    set.alphaTest(prim.alphaTest != 0);
    if (prim.alphaTest != 0) {
        set.alphaFunc(kAlphaGreater, alphaReference);
    }
    // The record stores this flag inverted: 0 leaves depth writing on, so a zeroed record writes
    // depth but does not test it.
    set.depthWrite(prim.depthWriteOff == 0);
    set.depthTest(prim.depthTest != 0);
    if (prim.depthTest != 0) {
        set.depthFunc(kDepthLessEqual);
    }
    if (prim.blend != 0) {
        set.blendFunc(static_cast<uint32_t>(prim.sourceFactor),
                      static_cast<uint32_t>(prim.destFactor),
                      static_cast<uint32_t>(prim.blendEquation));
    }
}

// Opaque records do not depend on drawing order and go out at once. A blended record waits for the
// sorted pass unless drawNow is set.
bool drawnNow(const KY_DRAW_PRIM& prim) { return prim.drawNow != 0 || prim.blend == 0; }

// 3D vertex types 2 and 4 (with colours) are drawn; the others are not.
void drawPrim3D(const KY_DRAW_PRIM& prim) {
    // The state is applied before the begin call, and the begin and end calls stay paired even
    // when the vertex type is not drawn.
    kyDrawPrimApplyState(&prim);
    zuBeginPrim3D(prim.vertexType, prim.blend, 0, 0);
    if (prim.vertexType == 2 || prim.vertexType == 4) {
        zuDrawPrim3D(prim.kind, prim.vertices, prim.vertexCount);
    }
    zuEndPrim();
}

void drawPrim2D(const KY_DRAW_PRIM& prim) {
    kyDrawPrimApplyState2D(&prim);
    zuBeginPrim2D(prim.vertexType, prim.blend);
    if (prim.vertexType == 1 || prim.vertexType == 2) {
        kyDrawPrim2DNow(prim.vertexType, prim.kind, prim.vertices, prim.vertexCount, prim.depth);
    }
    zuEndPrim();
}

void setTexture(const KY_DRAW_PRIM& prim, int wrapU, int wrapV) {
    zuSetPrimTexture(prim.texList, prim.texIndex);
    zuSetPrimTextureMode(0, 0, wrapU, wrapV);
}

}  // namespace

// ---- records ----

void kyDrawSetBlendPreset(int preset, KY_DRAW_PRIM* prim) {
    struct Blend {
        int32_t source, dest, equation;
    };
    static constexpr Blend presets[] = {
        {0x302, 0x303, 0x8006},  // alpha blend
        {0x302, 1, 0x8006},      // additive
        {0x302, 1, 0x800B},      // subtractive (reverse subtract)
    };
    // An unknown preset leaves the record untouched. A valid one fills only the factors and the
    // equation, so the caller still has to set the blend flag for them to be used.
    if (prim == nullptr || preset < 0 || preset > 2) {
        return;
    }
    prim->sourceFactor = presets[preset].source;
    prim->destFactor = presets[preset].dest;
    prim->blendEquation = presets[preset].equation;
}

void kyDrawPrimApplyState(const KY_DRAW_PRIM* prim) {
    kyDrawPrimApplyStateWith(prim, false, kAlphaReference);
}

void kyDrawPrimApplyState2D(const KY_DRAW_PRIM* prim) {
    kyDrawPrimApplyStateWith(prim, true, kAlphaReference);
}

// Lets a caller choose its own alpha reference; the two shorter forms use 128. The record must not
// be null, as it is dereferenced at once.
void kyDrawPrimApplyStateWith(const KY_DRAW_PRIM* prim, bool is2D, uint32_t alphaReference) {
    applyState(*prim, is2D ? kSetters2D : kSetters3D, alphaReference);
}

// ---- recording ----

void kyDrawPushPrim2D(uint32_t key, const KY_DRAW_PRIM* prim) {
    pushPrim(key, KY_DRAW_HANDLER_PRIM2D, prim);
}

void kyDrawPushPrim(uint32_t key, const KY_DRAW_PRIM* prim) {
    pushPrim(key, KY_DRAW_HANDLER_PRIM, prim);
}

void kyDrawPushEffect(uint32_t key, const KY_DRAW_EFFECT* record) {
    if (record == nullptr) {
        return;
    }
    auto* p = static_cast<EffectParam*>(kyDrawAlloc(sizeof(EffectParam)));
    if (p != nullptr) {
        p->record = *record;
        zuCopyMatrix(&p->matrixCopy, kyMatrixGetTop());
        // Redirected to the copy for the same reason as in primCopy: the top matrix may have
        // changed by the time the effect runs.
        p->record.matrix = &p->matrixCopy;
        kyDrawPushCommand(key, KY_DRAW_HANDLER_EFFECT, p);
    }
}

// ---- handlers ----

void kyDrawCmdPrim2D(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    const auto* p = kyDrawPayloadOf<KY_DRAW_PRIM_PARAM>(cmd);
    if (p == nullptr) {
        return;
    }
    const KY_DRAW_PRIM& prim = p->prim;
    if (prim.texList != nullptr) {
        setTexture(prim, prim.wrapU, prim.wrapV);  // a negative index clears the texture
    }
    if (drawnNow(prim)) {
        drawPrim2D(prim);
    } else {
        // The texture set above may be replaced before the sorted pass runs, so the deferred
        // handler sets it again from the record.
        defer(KY_DRAW_SORTED_PRIM2D, &prim);
    }
}

void kyDrawCmdPrim(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    const auto* p = kyDrawPayloadOf<KY_DRAW_PRIM_PARAM>(cmd);
    if (p == nullptr) {
        return;
    }
    const KY_DRAW_PRIM& prim = p->prim;
    // Unlike the 2D handler, an index of -1 here leaves the current texture bound instead of
    // passing the index on.
    if (prim.texList != nullptr && prim.texIndex != -1) {
        setTexture(prim, prim.wrapU, prim.wrapV);
    }
    if (drawnNow(prim)) {
        // The model-view matrix the 3D primitive state holds is used as it is.
        drawPrim3D(prim);
    } else {
        defer(KY_DRAW_SORTED_PRIM, &prim);
    }
}

void kyDrawCmdPrim2DDeferred(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    const auto* p = kyDrawPayloadOf<KY_DRAW_PRIM_PARAM>(cmd);
    if (p == nullptr) {
        return;
    }
    if (p->prim.texList != nullptr && p->prim.texIndex != -1) {
        // Deferred records are drawn with both wrap modes at 0; wrapU and wrapV count only when a
        // command is first handled.
        setTexture(p->prim, 0, 0);
    }
    drawPrim2D(p->prim);
}

void kyDrawCmdPrimDeferred(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    const auto* p = kyDrawPayloadOf<KY_DRAW_PRIM_PARAM>(cmd);
    if (p == nullptr) {
        return;
    }
    if (p->prim.texList != nullptr && p->prim.texIndex != -1) {
        setTexture(p->prim, 0, 0);
    }
    // By the time the sorted pass runs, the 3D primitive state may hold another draw's matrix. It
    // is rebuilt here from the view matrix and the matrix that defer() copied into the record.
    ZUS_MATRIX modelView;
    zuMultiplyMatrix(&modelView, &kyViewMatrix, p->prim.matrix);
    zuSetPrim3DMatrix(&modelView);
    drawPrim3D(p->prim);
}

void kyDrawCmdEffect(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    // The record's matrix pointer already leads to the copy made in kyDrawPushEffect, so the
    // record can be executed as it is.
    if (const auto* record = kyDrawPayloadOf<KY_DRAW_EFFECT>(cmd)) {
        kyEffObjExecute(record);
    }
}
