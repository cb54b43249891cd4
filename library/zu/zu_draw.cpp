/*
 * Walks an object's subobjects and meshes and draws those that the mask and node flags let
 * through. zuDrawObject records the current mesh in the shared zuDrawContext; for each pass
 * drawMesh then fills zuShaderMatrices, runs the material callback and lets drawPass choose normal
 * drawing or a debug display. The order matters, because the matrix functions find their mesh
 * through the context and the shader is bound after both they and the callback have run.
 * Out-of-range indices in the model are reported once per kind.
 */
#include "library/zu/zu_draw.h"

#include <cstdio>
#include <initializer_list>

#include "library/zu/zu_debug.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_matmotion.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_uniform.h"
#include "library/zu/zu_vertex.h"

namespace {

// The identities also matter for the fourth row and column of normal and boneNormals, which
// zuInvertTransposeMatrix3x3 does not write.
ZUS_SHADER_MATRICES initialMatrices() {
    ZUS_SHADER_MATRICES m{};
    for (ZUS_MATRIX* each :
         {&m.world, &m.base, &m.modelView, &m.normal, &m.modelViewProjection, &m.baseProjection}) {
        zuMakeUnitMatrix(each);
    }
    for (int i = 0; i < ZU_BONE_MAX; ++i) {
        zuMakeUnitMatrix(&m.bones[i]);
        zuMakeUnitMatrix(&m.boneNormals[i]);
    }
    for (ZUS_MATRIX& t : m.texture) {
        zuMakeUnitMatrix(&t);
    }
    return m;
}

// One line for each kind of bad object data, the first time it is seen, so
// that a bad model drawn every frame does not flood the log.
void reportOnce(bool* reported, const char* message) {
    if (!*reported) {
        *reported = true;
        std::fprintf(stderr, "%s\n", message);
    }
}

// World, model-view, normal and model-view-projection matrices of a world
// matrix (none: the identity, the model-view then being the base matrix).
void setWorld(const ZUS_MATRIX* world, int transpose) {
    // The base and baseProjection matrices are inputs here and must be set beforehand.
    ZUS_SHADER_MATRICES& s = zuShaderMatrices;
    if (world == nullptr) {
        zuMakeUnitMatrix(&s.world);
        s.modelView = s.base;
        zuInvertTransposeMatrix3x3(&s.normal, &s.modelView);
        s.modelViewProjection = s.baseProjection;
        return;
    }
    s.world = *world;
    zuMultiplyMatrix(&s.modelView, &s.base, world);
    zuInvertTransposeMatrix3x3(&s.normal, &s.modelView);
    zuMultiplyMatrix(&s.modelViewProjection, zuGetShaderProjectionMatrix(), &s.modelView);
    if (transpose) {
        // Transposing comes last, since the normal and model-view-projection matrices are computed
        // from the untransposed model-view.
        for (ZUS_MATRIX* m : {&s.world, &s.modelView, &s.normal, &s.modelViewProjection}) {
            zuTransposeMatrix(m, m);
        }
    }
}

// Checks nothing: the context must already hold an object with valid subobject and mesh numbers.
const ZUS_MESH* currentMesh(const ZUS_DRAW_CONTEXT* c) {
    return c->object->subobjects.get()[c->subobject].meshes.get() + c->mesh;
}

// The mesh's table entries, checked against their tables; false skips it.
// The material comes from what is drawn (a material copy, or the object).
bool meshEntries(const ZUS_OBJECT* drawn, const ZUS_OBJECT* object, const ZUS_MESH& mesh,
                 ZUS_MATERIAL_ENTRY** material, ZUS_VERTEX_LIST_ENTRY** vertexList,
                 ZUS_PRIM_LIST_ENTRY** primList) {
    static bool reported = false;
    // Valid indices run from 0 to count - 1. A bad one drops this mesh only; the rest of the
    // object is still drawn.
    if (mesh.material < 0 || mesh.material >= object->materialCount || mesh.vertexList < 0 ||
        mesh.vertexList >= object->vertexListCount || mesh.primList < 0 ||
        mesh.primList >= object->primListCount) {
        reportOnce(&reported, "zuDrawObject: a mesh names a table entry the object lacks; skipped");
        return false;
    }
    *material = zuGetDrawMaterialEntry(drawn, mesh.material);
    *vertexList = object->vertexLists.get() + mesh.vertexList;
    *primList = object->primLists.get() + mesh.primList;
    return true;
}

bool meshHidden(const ZUS_DRAW_CONTEXT& c, const ZUS_MESH& mesh) {
    static bool reported = false;
    if (c.nodeFlags == nullptr) {
        return false;
    }
    if (mesh.node < 0 || mesh.node >= c.object->nodeCount) {
        reportOnce(&reported, "zuDrawObject: a mesh names a node the object lacks; not hidden");
        return false;
    }
    // There is one flag word per node, and bit 0 hides the node's meshes.
    return (c.nodeFlags[mesh.node] & 1) != 0;
}

void drawPass(ZUS_DRAW_CONTEXT* c, ZUS_VERTEX_LIST_ENTRY* vertexList,
              ZUS_PRIM_LIST_ENTRY* primList) {
    // Vector lines take priority over the display mode, and the mesh itself is not drawn with
    // them.
    if (c->drawFlags & ZU_DRAW_VECTORS) {
        zuDrawDebugNormals(vertexList, primList, c, 0);
        return;
    }
    switch (c->drawFlags & ZU_DRAW_MODE_MASK) {
        case 0:
            zuSetVertexListDeclaration(vertexList);
            zuBindMeshShader(c, 0);
            zuDrawMeshStrips(vertexList, primList);
            break;
        case 0x1000: zuDrawDebugMeshWhite(vertexList, primList, c, 0); break;
        case 0x2000: zuDrawDebugMeshMapCount(vertexList, primList, c, 0); break;
        case ZU_DRAW_MODE_STRIPS: zuDrawDebugStrips(vertexList, primList, c, 0); break;
        case 0x4000: zuDrawDebugMeshPerMesh(vertexList, primList, c, 0); break;
        case 0x5000: zuDrawDebugMeshPerMaterial(vertexList, primList, c, 0); break;
        case 0x6000: zuDrawDebugMeshSkinned(vertexList, primList, c, 0); break;
        // Every other value under the mode mask ends up here.
        default: zuDrawDebugMeshKey(vertexList, primList, c, 0); break;
    }
}

void drawMesh(ZUS_DRAW_CONTEXT* c, ZUS_VERTEX_LIST_ENTRY* vertexList,
              ZUS_PRIM_LIST_ENTRY* primList) {
    c->pass = 0;
    c->repeat = 0;
    // Each pass sets the matrices again, so it does not inherit what the previous pass left in
    // them. The loop itself neither advances pass nor clears repeat; that is left to the calls it
    // makes, and it runs on while repeat is non-zero.
    do {
        zuSetShaderBaseMatrix(nullptr);
        zuSetMeshDrawMatrices(c, 0);
        zuSetMeshBoneMatrices(c, 0);
        // A zero result abandons the mesh with any further passes, and prevMaterial and
        // prevVertexList keep naming the last one drawn.
        if (!zuCallMaterialCallback(c)) {
            return;
        }
        // For other kinds the callback still runs, but nothing is drawn.
        if (vertexList->kind & ZU_VERTEX_KIND_LIST) {
            drawPass(c, vertexList, primList);
            c->prevMaterial = c->material;
            c->prevVertexList = c->vertexList;
        }
    } while (c->repeat);
}

}  // namespace

ZUS_SHADER_MATRICES zuShaderMatrices = initialMatrices();
ZUS_DRAW_CONTEXT zuDrawContext;

void zuDrawObject(ZUS_OBJECT* drawn, ZUS_MATRIX* palette, uint32_t* nodeFlags, uint32_t mask,
                  uint32_t drawFlags, uint32_t drawFlags2) {
    // A material copy draws its object's geometry with its own materials.
    const ZUS_MATERIAL_COPY* copy = zuGetMaterialCopy(drawn);
    ZUS_OBJECT* object = copy != nullptr ? copy->object : drawn;
    if ((drawFlags & ZU_DRAW_NOTHING) || object == nullptr || object->subobjectCount <= 0) {
        return;
    }
    // One global context serves every draw, so a zuDrawObject call made from inside a material
    // callback would overwrite the mesh in progress.
    ZUS_DRAW_CONTEXT* c = &zuDrawContext;
    c->object = object;
    c->palette = palette;
    c->nodeFlags = nodeFlags;
    c->subobjectMask = mask;
    c->drawFlags = drawFlags;
    c->drawFlags2 = drawFlags2;
    // Table indices that pass meshEntries are never negative, so -1 keeps the first mesh from
    // matching a previous object's.
    c->prevMaterial = -1;
    c->prevVertexList = -1;
    zuSetSkinMatrixPalette(palette);
    // Only the local mask is widened; the context keeps the value as passed.
    if (mask == 0x80000000u) {
        mask = 0x307;  // every subobject kind
    }
    const ZUS_SUBOBJECT* subobjects = object->subobjects.get();
    for (int i = 0; i < object->subobjectCount; ++i) {
        const uint32_t type = subobjects[i].type;
        // The type must share a bit with the mask in both groups; a match in one is not enough.
        if (!(type & mask & ZU_SUBOBJECT_PASS_A) || !(type & mask & ZU_SUBOBJECT_PASS_B)) {
            continue;
        }
        const ZUS_MESH* meshes = subobjects[i].meshes.get();
        for (int m = 0; m < subobjects[i].meshCount; ++m) {
            ZUS_MATERIAL_ENTRY* material;
            ZUS_VERTEX_LIST_ENTRY* vertexList;
            ZUS_PRIM_LIST_ENTRY* primList;
            if (!meshEntries(drawn, object, meshes[m], &material, &vertexList, &primList) ||
                meshHidden(*c, meshes[m])) {
                continue;
            }
            c->material = meshes[m].material;
            c->vertexList = meshes[m].vertexList;
            c->node = meshes[m].node;
            c->mesh = m;
            c->subobject = i;
            c->materialEntry = material;
            c->vertexListEntry = vertexList;
            drawMesh(c, vertexList, primList);
        }
    }
}

void zuCallDrawObject(ZUS_OBJECT* object, ZUS_MATRIX* palette, uint32_t* nodeFlags, uint32_t mask,
                      uint32_t drawFlags, uint32_t drawFlags2) {
    zuDrawObject(object, palette, nodeFlags, mask, drawFlags, drawFlags2);
}

// Draws the strips one by one from the device buffers, with start as the running offset into the
// indices. Strips that lie before a bad length are still drawn.
void zuDrawMeshStrips(const ZUS_VERTEX_LIST_ENTRY* vertexEntry,
                      const ZUS_PRIM_LIST_ENTRY* primEntry) {
    IDirect3DDevice9* device = zuGetDevice();
    const ZUS_VERTEX_LIST* list = zuGetEntryVertexList(vertexEntry);
    const ZUS_PRIM_LIST* prims = zuGetEntryPrimList(primEntry);
    if (device == nullptr || list == nullptr || prims == nullptr) {
        return;
    }
    const uint16_t* lengths = prims->stripLengths.get();
    if (lengths == nullptr) {
        return;
    }
    device->SetStreamSource(0, d3d9HandleVertexBuffer(list->vertexBuffer), 0, list->stride);
    device->SetIndices(d3d9HandleIndexBuffer(prims->indexBuffer));
    UINT start = 0;
    for (uint32_t s = 0; s < prims->stripCount; ++s) {
        const UINT length = lengths[s];
        if (start + length > prims->indexCount) {
            break;  // the strips run past the indices
        }
        // A strip of n indices makes n - 2 triangles; for lengths 0 and 1 the unsigned subtraction
        // would wrap. Short strips still advance start: lengths 5, 2 and 4 draw 3 triangles from
        // index 0, nothing, then 2 from index 7.
        if (length >= 3) {
            device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, list->count, start, length - 2);
        }
        start += length;
    }
    // The device holds a reference to each bound buffer; unbinding drops it.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
}

// The palette must hold one matrix per node, because nodeCount is the limit tested. A negative
// index or a null palette means the identity and is not reported, unlike an index past the end.
void zuSetMeshDrawMatrices(const ZUS_DRAW_CONTEXT* context, int transpose) {
    static bool reported = false;
    const int k = currentMesh(context)->paletteIndex;
    if (k < 0 || context->palette == nullptr) {
        setWorld(nullptr, transpose);
    } else if (k >= context->object->nodeCount) {
        reportOnce(&reported,
                   "zuDrawObject: a mesh's palette index is past the palette; drawn "
                   "with the identity");
        setWorld(nullptr, transpose);
    } else {
        setWorld(&context->palette[k], transpose);
    }
}

void zuSetDrawMatrices(const ZUS_MATRIX* matrix, int transpose) { setWorld(matrix, transpose); }

// Loads the bone slots that the current vertex list addresses. The list's palette maps slots to
// matrices: entries 5 and 2 put palette[5] in bones[0] and palette[2] in bones[1]. Transposed
// calls read the context's palette, others s.skinPalette.
void zuSetMeshBoneMatrices(const ZUS_DRAW_CONTEXT* context, int transpose) {
    static bool reportedCount = false, reportedIndex = false;
    ZUS_SHADER_MATRICES& s = zuShaderMatrices;
    const ZUS_VERTEX_LIST* list = zuGetEntryVertexList(context->vertexListEntry);
    int n = list != nullptr ? list->paletteCount : 0;
    if (n > ZU_BONE_MAX) {
        reportOnce(&reportedCount,
                   "zuSetMeshBoneMatrices: a vertex list addresses more than 16 palette "
                   "matrices; the first 16 are used");
        n = ZU_BONE_MAX;
    }
    s.boneCount = n;
    s.boneCountFloat = static_cast<float>(n);
    // Without a list n is 0, so this return also guards the reads through list below.
    if (n <= 0) {
        return;
    }
    // Three weights blend four matrices: slots past the palette stay neutral.
    if ((list->format & ZU_VTX_SKIN_MASK) == ZU_VTX_SKINNED &&
        !(list->format & ZU_VTX_BLEND_INDICES) && n < 4) {
        // With n = 2, slots 2 and 3 become the identity instead of keeping an earlier mesh's
        // bones.
        for (int j = n; j < 4; ++j) {
            zuMakeUnitMatrix(&s.bones[j]);
            zuMakeUnitMatrix(&s.boneNormals[j]);
        }
    }
    const ZUS_MATRIX* palette = transpose ? context->palette : s.skinPalette;
    const int32_t* indices = list->palette.get();
    if (palette == nullptr || indices == nullptr) {
        return;
    }
    for (int j = 0; j < n; ++j) {
        const int32_t index = indices[j];
        if (index < 0 || index >= context->object->nodeCount) {
            reportOnce(&reportedIndex,
                       "zuSetMeshBoneMatrices: a skinning index is past the "
                       "palette; that bone is the identity");
            zuMakeUnitMatrix(&s.bones[j]);
            zuMakeUnitMatrix(&s.boneNormals[j]);
            continue;
        }
        s.bones[j] = palette[index];
        zuInvertTransposeMatrix3x3(&s.boneNormals[j], &s.bones[j]);
        // Done after the normal matrix, which needs the untransposed bone.
        if (transpose) {
            zuTransposeMatrix(&s.bones[j], &s.bones[j]);
            zuTransposeMatrix(&s.boneNormals[j], &s.boneNormals[j]);
        }
    }
}

// The nine inputs are copied first, so out may be the same matrix as m. Only the upper 3x3 part is
// written; the fourth row and column of out stay as they were. For a scale of 2, 4 and 5 the first
// entry is 20 / 40 = 0.5, the inverse of 2.
ZUS_MATRIX* zuInvertTransposeMatrix3x3(ZUS_MATRIX* out, const ZUS_MATRIX* m) {
    const float a = m->m[0][0], b = m->m[0][1], c = m->m[0][2];
    const float d = m->m[1][0], e = m->m[1][1], f = m->m[1][2];
    const float g = m->m[2][0], h = m->m[2][1], i = m->m[2][2];
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + c * c02;
    // A singular matrix gives a zero 3x3 part instead of a division by zero.
    const float r = det == 0.0f ? 0.0f : 1.0f / det;
    // The inverse transpose is the cofactor matrix over the determinant.
    out->m[0][0] = c00 * r;
    out->m[0][1] = c01 * r;
    out->m[0][2] = c02 * r;
    out->m[1][0] = (c * h - b * i) * r;
    out->m[1][1] = (a * i - c * g) * r;
    out->m[1][2] = (b * g - a * h) * r;
    out->m[2][0] = (b * f - c * e) * r;
    out->m[2][1] = (c * d - a * f) * r;
    out->m[2][2] = (a * e - b * d) * r;
    return out;
}

// A stage out of range or a null matrix is ignored, and the earlier matrix stays in place.
void zuSetTextureMatrix(int stage, const ZUS_MATRIX* m) {
    if (stage >= 0 && stage < ZU_TEXTURE_MATRIX_COUNT && m != nullptr) {
        zuShaderMatrices.texture[stage] = *m;
    }
}
