// Primitive records: their render state and their drawing.
#include "library/morwell/source/library/ky_primrec.h"

#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_prim.h"

namespace {

// A record's alpha test passes alpha above 16 (draw commands use 128).
constexpr uint32_t kAlphaReference = 16;

}  // namespace

// Sets everything but the texture, so the caller binds that itself. For a 2D record the work ends
// after the primitive state, and its projection is not read.
void gsDrawPrimitiveApplyState(const GS_PRIM_RECORD* record) {
    const KY_DRAW_PRIM& p = record->prim;
    kyDrawPrimApplyStateWith(&p, record->is2D != 0, kAlphaReference);
    if (!record->is2D) {
        // kySetProjection keeps its own copy, which stays the current projection for later 3D
        // drawing until another call replaces it.
        kySetProjection(&record->projection, 1);
        // Without a matrix of its own the record draws with the thread's top matrix.
        const ZUS_MATRIX* view = p.matrix != nullptr ? p.matrix : kyMatrixGetTop();
        // Both holders of the view get the same matrix, so code reading kyViewMatrix agrees with
        // the primitives.
        zuCopyMatrix(&kyViewMatrix, view);
        zuSetPrim3DMatrix(view);
    }
}

void gsDrawPrimitiveRecord(const GS_PRIM_RECORD* record) {
    const KY_DRAW_PRIM& p = record->prim;
    // Without a texture list no texture call is made and texIndex is ignored.
    if (p.texList != nullptr) {
        zuSetPrimTexture(p.texList, p.texIndex);
        zuSetPrimTextureMode(0, 0, 0, 0);
    }
    gsDrawPrimitiveApplyState(record);
    // An unknown mode draws nothing, yet the begin call is still paired with zuEndPrim.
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
                // Lines take plain floats, so the vertices of a mode 1 record must be float data.
                zuDrawPrim3DLines(p.kind, static_cast<const float*>(p.vertices), p.vertexCount);
                break;
            case 2: zuDrawPrim3DPoints(static_cast<const float*>(p.vertices), p.vertexCount); break;
            default: break;
        }
    }
    zuEndPrim();
}
