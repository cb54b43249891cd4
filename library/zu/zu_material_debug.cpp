// The debug colouring modes: each mesh drawn in one flat colour through the
// debug program of its vertex format.
#include <cstdlib>

#include "library/zu/zu_device.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_shader.h"
#include "library/zu/zu_uniform.h"
#include "library/zu/zu_vertex.h"
#include "platform/crt/crt.h"

namespace {

// The seed multiplier of the debug colours.
constexpr uint32_t kSeedFactor = 986956175u;

// A missing entry or an entry without a vertex list gives format 0, so callers can pass the
// context's entry without testing it.
uint32_t vertexFormat(const ZUS_VERTEX_LIST_ENTRY* entry) {
    const ZUS_VERTEX_LIST* list = entry != nullptr ? zuGetEntryVertexList(entry) : nullptr;
    return list != nullptr ? list->format : 0;
}

// Nothing is checked here: the context must already name an object and a subobject index inside
// its array.
uint32_t subobjectType(const ZUS_DRAW_CONTEXT* c) {
    return c->object->subobjects.get()[c->subobject].type;
}

// Reseeding before the three draws makes the colour depend on the seed alone, so a mesh keeps its
// colour from frame to frame. It also restarts the shared rand() sequence for whoever draws from
// it next. Dividing by 32767 maps results of 0 to 32767 onto 0 to 1.
void randomColour(float* out, uint32_t seed) {
    srand(seed * kSeedFactor);
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<float>(rand()) / 32767.0f;
    }
    out[3] = 1.0f;
}

void drawIn(float r, float g, float b, const ZUS_VERTEX_LIST_ENTRY* vertexList,
            const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* c, int unskinned) {
    const float colour[4] = {r, g, b, 1.0f};
    zuDrawDebugMesh(vertexList, primList, c, colour, unskinned);
}

}  // namespace

// Turns the mesh's vertex format, material and subobject type into a shader profile, the profile
// into a key, and the key into a program. Binding comes before the fog, matrix and material
// uploads, which all take that program.
void zuBindDebugShader(ZUS_DRAW_CONTEXT* c, const float* colour, int unskinned, int colourFlag) {
    ZUS_SHADER_PROFILE profile;
    zuMakeDebugShaderProfile(vertexFormat(c->vertexListEntry), &profile, c->materialEntry,
                             subobjectType(c), colourFlag);
    // This must precede the key, which is built from the profile; a later change would not affect
    // the program found. Only the value 1 counts, not every non-zero value.
    if (unskinned == 1) {
        profile.option[ZU_OPT_VTX_TFM_MODE] = 0;
    }
    ZUS_SHADER_KEY key;
    const ZUS_SHADER_PROGRAM* program = zuFindShaderProgram(zuMakeShaderKey(&key, &profile));
    if (program == nullptr) {
        // With no program for the key both shaders are unbound, so those of the previous draw do
        // not stay active. zuDrawDebugMesh still issues its strips afterwards.
        if (IDirect3DDevice9* device = zuGetDevice()) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
        }
        return;
    }
    zuBindProgramShaders(program);
    zuUploadFog(program);
    zuUploadMatrices(program);
    // The flat colour travels as the diffuse of an otherwise default record, which keeps the other
    // colours black. A mesh without a material gets no record.
    if (c->materialEntry != nullptr && zuGetEntryMaterial(c->materialEntry) != nullptr) {
        ZUS_MATERIAL_UNIFORM record;
        zuInitMaterialUniform(&record);
        for (int i = 0; i < 4; ++i) {
            record.diffuse[i] = colour[i];
        }
        zuUploadMaterialRecord(program, &record);
    }
}

void zuDrawDebugMesh(const ZUS_VERTEX_LIST_ENTRY* vertexList, const ZUS_PRIM_LIST_ENTRY* primList,
                     ZUS_DRAW_CONTEXT* c, const float* colour, int unskinned) {
    zuSetVertexListDeclaration(vertexList);
    zuBindDebugShader(c, colour, unskinned, 0);
    zuDrawMeshStrips(vertexList, primList);
}

void zuDrawDebugMeshWhite(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                          const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* c, int unskinned) {
    drawIn(1.0f, 1.0f, 1.0f, vertexList, primList, c, unskinned);
}

void zuDrawDebugMeshMapCount(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                             const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* c,
                             int unskinned) {
    // Black, blue, cyan, green, yellow, red, magenta, white.
    constexpr float kByCount[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0},
                                      {1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}};
    // With three maps the mesh is green. No material or a negative count gives black, and nine
    // maps are clamped to 7, white, which keeps the index inside the table.
    const ZUS_MATERIAL* m =
        c->materialEntry != nullptr ? zuGetEntryMaterial(c->materialEntry) : nullptr;
    int count = m != nullptr ? m->mapCount : 0;
    count = count < 0 ? 0 : (count > 7 ? 7 : count);
    drawIn(kByCount[count][0], kByCount[count][1], kByCount[count][2], vertexList, primList, c,
           unskinned);
}

void zuDrawDebugMeshPerMesh(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                            const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* c,
                            int unskinned) {
    float colour[4];
    // Mesh 2, subobject 1 gives seed 15, and so does mesh 1, subobject 8: different pairs can
    // share a colour.
    randomColour(colour, static_cast<uint32_t>(c->mesh * 7 + c->subobject));
    zuDrawDebugMesh(vertexList, primList, c, colour, unskinned);
}

void zuDrawDebugMeshPerMaterial(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                                const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* c,
                                int unskinned) {
    float colour[4];
    // Seeding with the material index gives meshes with equal indices the same colour, even across
    // objects.
    randomColour(colour, static_cast<uint32_t>(c->material));
    zuDrawDebugMesh(vertexList, primList, c, colour, unskinned);
}

void zuDrawDebugMeshSkinned(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                            const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* c,
                            int unskinned) {
    // Red for a skinned vertex format, blue for the others; the format decides, not the unskinned
    // argument.
    const bool skinned = zuIsSkinnedFormat(vertexFormat(vertexList));
    drawIn(skinned ? 1.0f : 0.0f, 0.0f, skinned ? 0.0f : 1.0f, vertexList, primList, c, unskinned);
}

void zuDrawDebugMeshKey(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                        const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* c, int unskinned) {
    ZUS_SHADER_KEY key;
    // Clearing bits 12 to 14 removes the debug mode itself, so the key is the one ordinary drawing
    // of this mesh would use.
    zuMakeMeshShaderKey(&key, c, vertexList, c->drawFlags & ~0x7000u, unskinned);
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // A key that has no program leaves the colour black.
    if (zuFindShaderProgram(&key) != nullptr) {
        uint32_t h = 0, a = 0, b = 0, d = 0;
        // Every key word is mixed into the running hash, which reseeds the generator. The first
        // three draws feed back into the hash, so word order matters; the last three feed the
        // channels. XOR of 15-bit values stays within 15 bits, so no channel exceeds 1.
        for (uint32_t w : key.word) {
            h ^= w * kSeedFactor;
            srand(h);
            uint32_t r[6];
            for (uint32_t& each : r) {
                each = static_cast<uint32_t>(rand());
            }
            h ^= r[0] ^ (r[1] << 10) ^ (r[2] << 20);
            a ^= r[3];
            b ^= r[4];
            d ^= r[5];
        }
        colour[0] = static_cast<float>(a) / 32767.0f;
        colour[1] = static_cast<float>(b) / 32767.0f;
        colour[2] = static_cast<float>(d) / 32767.0f;
    }
    zuDrawDebugMesh(vertexList, primList, c, colour, unskinned);
}
