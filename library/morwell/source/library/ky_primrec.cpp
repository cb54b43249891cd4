// Primitive records: their render state and their drawing.
#include "library/morwell/source/library/ky_primrec.h"

#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_prim.h"

namespace {

constexpr uint32_t kGreater = 0x204;
constexpr uint32_t kLessEqual = 0x203;
// A record's alpha test passes alpha above 16 (draw commands use 128).
constexpr uint32_t kAlphaReference = 16;

struct Setters {
    void (*alphaTest)(int);
    void (*alphaFunc)(uint32_t, uint32_t);
    void (*depthWrite)(int);
    void (*depthTest)(int);
    void (*depthFunc)(uint32_t);
    void (*blendFunc)(uint32_t, uint32_t, uint32_t);
};

constexpr Setters k2D = {zuSetPrim2DAlphaTest, zuSetPrim2DAlphaFunc, zuSetPrim2DDepthWrite,
                         zuSetPrim2DDepthTest, zuSetPrim2DDepthFunc, zuSetPrim2DBlendFunc};
constexpr Setters k3D = {zuSetPrim3DAlphaTest, zuSetPrim3DAlphaFunc, zuSetPrim3DDepthWrite,
                         zuSetPrim3DDepthTest, zuSetPrim3DDepthFunc, zuSetPrim3DBlendFunc};

}  // namespace

void gsDrawPrimitiveApplyState(const GS_PRIM_RECORD* record) {
    const KY_DRAW_PRIM& p = record->prim;
    const Setters& set = record->is2D ? k2D : k3D;
    if (p.alphaTest != 0) {
        set.alphaTest(1);
        set.alphaFunc(kGreater, kAlphaReference);
    } else {
        set.alphaTest(0);
    }
    set.depthWrite(p.depthWriteOff == 0 ? 1 : 0);
    if (p.depthTest != 0) {
        set.depthTest(1);
        set.depthFunc(kLessEqual);
    } else {
        set.depthTest(0);
    }
    if (p.blend != 0) {
        set.blendFunc(static_cast<uint32_t>(p.sourceFactor), static_cast<uint32_t>(p.destFactor),
                      static_cast<uint32_t>(p.blendEquation));
    }
    if (!record->is2D) {
        kySetProjection(&record->projection, 1);
        // Without a matrix of its own the record draws with the thread's top matrix.
        const ZUS_MATRIX* view = p.matrix != nullptr ? p.matrix : kyMatrixGetTop();
        zuCopyMatrix(&kyViewMatrix, view);
        zuSetPrim3DMatrix(view);
    }
}

void gsDrawPrimitiveRecord(const GS_PRIM_RECORD* record) {
    const KY_DRAW_PRIM& p = record->prim;
    if (p.texList != nullptr) {
        zuSetPrimTexture(p.texList, p.texIndex);
        zuSetPrimTextureMode(0, 0, 0, 0);
    }
    gsDrawPrimitiveApplyState(record);
    if (record->is2D) {
        zuBeginPrim2D(p.vertexType, p.blend);
        switch (record->mode) {
            case 0:
                kyDrawPrim2DNow(p.vertexType, p.kind, p.vertices, p.vertexCount, p.depth);
                break;
            case 1:
                kyDrawLines2DNow(p.kind, static_cast<const float*>(p.vertices), p.vertexCount,
                                 p.depth);
                break;
            case 2: kyDrawPoints2DNow(p.kind, p.vertices, p.vertexCount, p.depth); break;
            default: break;
        }
    } else {
        zuBeginPrim3D(p.vertexType, p.blend, 0, 0);
        switch (record->mode) {
            case 0: zuDrawPrim3D(p.kind, p.vertices, p.vertexCount); break;
            case 1:
                zuDrawPrim3DLines(p.kind, static_cast<const float*>(p.vertices), p.vertexCount);
                break;
            case 2: zuDrawPrim3DPoints(static_cast<const float*>(p.vertices), p.vertexCount); break;
            default: break;
        }
    }
    zuEndPrim();
}
