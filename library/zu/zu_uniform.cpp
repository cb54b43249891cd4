/*
 * Connects shader programs to their uniform values in two stages. zuLookupShaderUniforms turns
 * uniform names into handles for the vertex and pixel side of a program, leaving null where the
 * variant has no use for the value. The upload functions then write lights, fog, matrices and
 * material values through those handles, and a null handle makes a write do nothing, so the same
 * upload code serves different variants. zuBindMeshShader and zuBindPrimShader find a program by
 * key, make it current, bind it and run the uploads in turn. The values come largely from shared
 * state, which must be up to date before a bind.
 */
#include "library/zu/zu_uniform.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#include "library/zu/zu_device.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_shader.h"
#include "library/zu/zu_texture.h"

namespace {

// One table serves both shader sides and whichever program is current. It starts at zero, and
// zuUploadMaterialUniforms is what sends it, so a new value reaches the shaders at the next
// material upload.
float userUniforms[ZU_USER_UNIFORM_COUNT][4];

// ---- lookup ----

// A handle counts only when its constant takes registers: the compiler
// gives none to a uniform or member the variant never reads.
D3DXHANDLE used(ID3DXConstantTable* table, D3DXHANDLE handle) {
    D3DXCONSTANT_DESC desc;
    // Goes in as the room in desc: one description.
    UINT count = 1;
    if (handle == nullptr || FAILED(table->GetConstantDesc(handle, &desc, &count)) ||
        desc.RegisterCount == 0) {
        return nullptr;
    }
    return handle;
}

// Looks up names in one side's constant table, which may be null. Handles pass through used(), so
// a result is either null or a constant that really has registers.
struct Lookup {
    ID3DXConstantTable* table;
    D3DXHANDLE top(const char* name) const {
        return table != nullptr ? used(table, table->GetConstantByName(nullptr, name)) : nullptr;
    }
    D3DXHANDLE member(D3DXHANDLE parent, const char* name) const {
        // The table needs no test of its own here: a parent handle comes from the same table, so a
        // null table gives a null parent.
        return parent != nullptr ? used(table, table->GetConstantByName(parent, name)) : nullptr;
    }
    D3DXHANDLE when(bool condition, const char* name) const {
        return condition ? top(name) : nullptr;
    }
};

// A struct uniform's members, each into its handle (none without the parent).
struct Member {
    D3DXHANDLE* handle;
    const char* name;
};
// With a null parent each listed handle is set to null, so no member keeps a handle from before.
void lookupMembers(const Lookup& l, D3DXHANDLE parent, std::initializer_list<Member> members) {
    for (const Member& m : members) {
        *m.handle = l.member(parent, m.name);
    }
}

void lookupMaterial(const Lookup& l, ZUS_SHADER_MATERIAL_HANDLES* h) {
    h->material = l.top("u_FrontMaterial");
    lookupMembers(l, h->material,
                  {{&h->ambient, "ambient"},
                   {&h->diffuse, "diffuse"},
                   {&h->specular, "specular"},
                   {&h->emission, "emission"},
                   {&h->shininess, "shininess"}});
}

void lookupFog(const Lookup& l, bool condition, ZUS_SHADER_FOG_HANDLES* h) {
    h->fog = condition ? l.top("u_Fog") : nullptr;
    lookupMembers(l, h->fog,
                  {{&h->color, "color"},
                   {&h->density, "density"},
                   {&h->start, "start"},
                   {&h->end, "end"},
                   {&h->scale, "scale"}});
}

// The light array and up to eight element sets; the walk ends at the first
// element the table lacks.
D3DXHANDLE lookupLights(const Lookup& l, bool condition, ZUS_SHADER_LIGHT_HANDLES* sets) {
    // Clears the whole set array first, which must hold eight entries. Elements beyond the walk
    // then keep a null handle, the mark at which uploadGroup stops.
    std::memset(sets, 0, 8 * sizeof *sets);
    D3DXHANDLE array = condition ? l.top("u_LightSource") : nullptr;
    D3DXCONSTANT_DESC desc;
    UINT count = 1;
    // The null test comes first because a null table also ends up here, as a null array, and must
    // not be dereferenced. If the description fails, the array handle is returned with empty sets,
    // so no light records are written.
    if (array == nullptr || FAILED(l.table->GetConstantDesc(array, &desc, &count))) {
        return array;
    }
    // Bounded by the array size declared in the shader and by the eight sets, whichever is
    // smaller.
    for (UINT e = 0; e < desc.Elements && e < 8; ++e) {
        ZUS_SHADER_LIGHT_HANDLES& s = sets[e];
        s.element = used(l.table, l.table->GetConstantElement(array, e));
        if (s.element == nullptr) {
            break;
        }
        lookupMembers(l, s.element,
                      {{&s.ambient, "ambient"},
                       {&s.diffuse, "diffuse"},
                       {&s.specular, "specular"},
                       {&s.position, "position"},
                       {&s.halfVector, "halfVector"},
                       {&s.spotDirection, "spotDirection"},
                       {&s.spotExponent, "spotExponent"},
                       {&s.spotCutoff, "spotCutoff"},
                       {&s.spotCosCutoff, "spotCosCutoff"},
                       {&s.constantAttenuation, "constantAttenuation"},
                       {&s.linearAttenuation, "linearAttenuation"},
                       {&s.quadraticAttenuation, "quadraticAttenuation"}});
    }
    return array;
}

void lookupUserParams(const Lookup& l, const int32_t* p, D3DXHANDLE* params) {
    static const char* const kNames[8] = {"u_TexUser1Param", "u_TexUser2Param", "u_TexUser3Param",
                                          "u_TexUser4Param", "u_TexUser5Param", "u_TexUser6Param",
                                          "u_TexUser7Param", "u_TexUser8Param"};
    // Relies on the eight user map options being consecutive, in the order of kNames.
    for (int k = 0; k < 8; ++k) {
        params[k] = l.when(p[ZU_OPT_MAP_USER1 + k] != 0, kNames[k]);
    }
}

// Any texture option: a program that samples at all.
bool textured(const int32_t* p) {
    bool any = p[ZU_OPT_MAP_NORMAL] >= 1 || p[ZU_OPT_MAP_BASE] != 0 || p[ZU_OPT_MAP_DECAL] >= 1 ||
               p[ZU_OPT_SHADOW_MAPS] >= 1;
    // The loop depends on the options from ZU_OPT_MAP_SPECULAR to the eighth user map being
    // consecutive; an unrelated option placed between them would count as a texture.
    for (int k = ZU_OPT_MAP_SPECULAR; k <= ZU_OPT_MAP_USER1 + 7; ++k) {
        any = any || p[k] != 0;
    }
    for (int k = ZU_OPT_SAMPLER2D1; k < ZU_OPT_SAMPLER2D1 + 6; ++k) {
        any = any || p[k] != 0;
    }
    return any;
}

// ---- upload ----

struct Writer {
    // May be null for a side without a table. The methods test the handle first, and a lookup in a
    // null table gives null handles, so the table is not touched in that case.
    ID3DXConstantTable* table;
    IDirect3DDevice9* device;
    void vector(D3DXHANDLE h, const float* v) const {
        if (h != nullptr) {
            table->SetFloatArray(device, h, v, 4);
        }
    }
    void floats(D3DXHANDLE h, const float* v, UINT count) const {
        if (h != nullptr) {
            // Unlike matrices() and vectors(), this does not test count, so callers with a
            // variable count check it themselves.
            table->SetFloatArray(device, h, v, count);
        }
    }
    void scalar(D3DXHANDLE h, float v) const { floats(h, &v, 1); }
    void integer(D3DXHANDLE h, int v) const {
        if (h != nullptr) {
            table->SetInt(device, h, v);
        }
    }
    void matrices(D3DXHANDLE h, const ZUS_MATRIX* m, UINT count) const {
        if (h != nullptr && count > 0) {
            table->SetMatrixArray(device, h, m, count);
        }
    }
    void vectors(D3DXHANDLE h, const float (*v)[4], UINT count) const {
        if (h != nullptr && count > 0) {
            // The cast works because a D3DXVECTOR4 is four consecutive floats, the same layout as
            // a row of the table.
            table->SetVectorArray(device, h, reinterpret_cast<const D3DXVECTOR4*>(v), count);
        }
    }
};

Writer vertexSide(const ZUS_SHADER_PROGRAM* p) { return {p->vertexTable, zuGetDevice()}; }
Writer pixelSide(const ZUS_SHADER_PROGRAM* p) { return {p->pixelTable, zuGetDevice()}; }

void uploadLight(const Writer& w, const ZUS_SHADER_LIGHT_HANDLES& h, const ZUS_SHADER_LIGHT& r) {
    w.vector(h.ambient, r.ambient);
    w.vector(h.diffuse, r.diffuse);
    w.vector(h.specular, r.specular);
    w.vector(h.position, r.position);
    w.vector(h.halfVector, r.halfVector);
    w.vector(h.spotDirection, r.spotDirection);
    w.scalar(h.spotExponent, r.spotExponent);
    w.scalar(h.spotCutoff, r.spotCutoff);
    w.scalar(h.spotCosCutoff, r.spotCosCutoff);
    w.scalar(h.constantAttenuation, r.constantAttenuation);
    w.scalar(h.linearAttenuation, r.linearAttenuation);
    w.scalar(h.quadraticAttenuation, r.quadraticAttenuation);
}

// Element sets first .. first + count - 1 get records from `record` on; the
// group ends at the first set the program lacks.
void uploadGroup(const Writer& w, const ZUS_SHADER_LIGHT_HANDLES* sets, int first, int count,
                 const ZUS_SHADER_LIGHT* record) {
    // The second condition keeps the index inside the eight element sets even when the groups
    // together ask for more.
    for (int i = 0; i < count && first + i < 8; ++i) {
        if (sets[first + i].element == nullptr) {
            return;
        }
        uploadLight(w, sets[first + i], record[i]);
    }
}

void uploadLightArray(const Writer& w, D3DXHANDLE array, const ZUS_SHADER_LIGHT_HANDLES* sets,
                      int P, int N, int S) {
    if (array == nullptr) {
        return;
    }
    // Elements are packed by the capped counts, but records are found by the uncapped ones, since
    // the records of lights over the limit still take up their places. With 3 lit parallel lights
    // and a limit of 1, P is 1: element 0 gets record 0, and the point lights start at element 1
    // with record 3.
    const ZUS_LIGHT_UPLOAD* l = zuGetLightUpload();
    uploadGroup(w, sets, 0, P, &l->records[0]);
    uploadGroup(w, sets, P, N, &l->records[l->litParallel]);
    uploadGroup(w, sets, P + N, S, &l->records[l->litParallel + l->litPoint]);
}

void uploadFogSide(const Writer& w, const ZUS_SHADER_FOG_HANDLES& h) {
    if (h.fog == nullptr) {
        return;
    }
    const float* c = zuGetFogColor();
    // The fourth component is fixed at 1; only three components of the fog colour are read.
    const float colour[4] = {c[0], c[1], c[2], 1.0f};
    w.vector(h.color, colour);
    w.scalar(h.density, zuGetDrawFogDensity());
    w.scalar(h.start, zuGetDrawFogStart());
    w.scalar(h.end, zuGetDrawFogEnd());
    w.scalar(h.scale, zuGetDrawFogScale());
}

void uploadRecordSide(const Writer& w, const ZUS_SHADER_MATERIAL_HANDLES& h,
                      const ZUS_MATERIAL_UNIFORM& r) {
    w.vector(h.ambient, r.ambient);
    w.vector(h.diffuse, r.diffuse);
    w.vector(h.specular, r.specular);
    w.vector(h.emission, r.emission);
    w.scalar(h.shininess, r.shininess);
}

// Light-model ambient x material ambient + emission, on each side that has it.
void uploadSceneColour(const ZUS_SHADER_PROGRAM* p, const ZUS_MATERIAL_UNIFORM& r) {
    const float* ambient = zuGetAmbientLight();
    float scene[4];
    for (int i = 0; i < 4; ++i) {
        // With ambient light 0.5, material ambient 0.4 and emission 0.1, a channel becomes 0.5 x
        // 0.4 + 0.1 = 0.3. The fourth component goes through the same sum, and nothing is clamped
        // here.
        scene[i] = ambient[i] * r.ambient[i] + r.emission[i];
    }
    // zuLookupShaderUniforms looks for this uniform on the pixel side when there are fragment
    // lights and on the vertex side otherwise, so at most one of the two writes takes effect.
    vertexSide(p).vector(p->vs.frontLightModelProduct, scene);
    pixelSide(p).vector(p->ps.frontLightModelProduct, scene);
}

// The map kinds in the order a material stores its maps.
constexpr uint32_t kMapOrder[20] = {0x1,    0x2,    0x4,     0x80,    0x100,   0x8,    0x200,
                                    0x400,  0x800,  0x10,    0x20,    0x40,    0x1000, 0x2000,
                                    0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000};

// Maps are stored without gaps, so a map's index is the number of kinds present before it in
// kMapOrder, not its bit number. For mapKinds 0x8C, kind 0x4 is map 0, 0x80 is map 1 and 0x8 is
// map 2.
void uploadMapLevels(const ZUS_SHADER_PROGRAM* p, const ZUS_MATERIAL& m) {
    const Writer vs = vertexSide(p), ps = pixelSide(p);
    const ZUS_TEXMAP* maps = m.maps.get();
    int index = 0;
    for (uint32_t kind : kMapOrder) {
        if (!(m.mapKinds & kind)) {
            continue;
        }
        // Counts kinds that have no level uniform too; skipping them would shift the levels of the
        // maps that follow.
        const int at = index++;
        if (maps == nullptr || at >= m.mapCount) {
            return;  // the mask names more maps than the material has
        }
        const float level = maps[at].level;
        switch (kind) {
            case 0x2: ps.scalar(p->ps.texBaseAlpha, level); break;
            case 0x4: ps.scalar(p->ps.texDecalAlpha, level); break;
            case 0x80: ps.scalar(p->ps.texDecal2Alpha, level); break;
            case 0x100: ps.scalar(p->ps.texDecal3Alpha, level); break;
            case 0x200: ps.scalar(p->ps.texShininessLevel, level); break;
            case 0x400: ps.scalar(p->ps.texDualParaboloidLevel, level); break;
            case 0x20: ps.scalar(p->ps.texAddLevel, level); break;
            default:
                // Kinds 0x1, 0x8, 0x10, 0x40 and 0x800 also arrive here and send nothing. From
                // 0x1000 up the bit number gives the user map: 0x1000 is bit 12, so index 0, and
                // 0x80000 is bit 19, so index 7.
                if (kind >= 0x1000) {
                    const int user = std::countr_zero(kind) - 12;
                    vs.scalar(p->vs.texUserParam[user], level);
                    ps.scalar(p->ps.texUserParam[user], level);
                }
                break;
        }
    }
}

}  // namespace

// Needs both constant tables of the program in place, null where a side has none. Profile options
// and global settings decide which names are looked up at all; the upload functions later rely on
// the resulting nulls instead of repeating these conditions.
void zuLookupShaderUniforms(ZUS_SHADER_PROGRAM* program, const ZUS_SHADER_PROFILE* profile) {
    const int32_t* p = profile->option;
    const ZUS_SHADER_SETTINGS* s = zuGetShaderSettings();
    // Chooses between two exclusive groups: the bone matrices and the projection for a skinned
    // variant, or the three ready-made matrices for an unskinned one. zuUploadMatrices can
    // therefore write both groups without asking which applies.
    const bool skinned = p[ZU_OPT_VTX_TFM_MODE] != 0;
    const bool lit = p[ZU_OPT_LIGHTING] != 0;
    const bool fragLights =
        p[ZU_OPT_NUM_FRAG_PARALLEL_LIGHT] >= 1 || p[ZU_OPT_NUM_FRAG_POINT_LIGHT] >= 1;
    const bool lights = s->MAX_PARALLEL_LIGHT + s->MAX_POINT_LIGHT + s->MAX_SPOT_LIGHT >= 1;
    const bool user = s->MAX_USER_UNIFORM != 0;

    ZUS_SHADER_VERTEX_HANDLES& v = program->vs;
    // Resets the whole handle set, so a program looked up again keeps no handle from its earlier
    // tables.
    v = {};
    const Lookup vl{program->vertexTable};
    v.modelViewMatrix = vl.when(!skinned, "u_ModelViewMatrix");
    v.normalMatrix = vl.when(!skinned, "u_NormalMatrix");
    v.modelViewProjectionMatrix = vl.when(!skinned, "u_ModelViewProjectionMatrix");
    v.modelViewBoneMatrix = vl.when(skinned, "u_ModelViewBoneMatrix");
    v.modelViewBoneNormalMatrix = vl.when(skinned, "u_ModelViewBoneNormalMatrix");
    v.projectionMatrix = vl.when(skinned, "u_ProjectionMatrix");
    v.textureMatrix = vl.when(textured(p), "u_TextureMatrix");
    lookupMaterial(vl, &v.frontMaterial);
    v.frontLightModelProduct = vl.when(lit && !fragLights, "u_FrontLightModelProduct");
    // The vertex side takes fog only when it is not computed per fragment, while the pixel side
    // below looks for it whenever there is a fog model.
    lookupFog(vl, s->FOG_MODEL != 0 && s->FRAG_FOG == 0, &v.fog);
    v.lightSource = lookupLights(vl, lights, v.lights);
    // The counts are looked up without a condition; used() drops them when the shader does not
    // read them.
    v.numParallelLight = vl.top("u_NumParallelLight");
    v.numPointLight = vl.top("u_NumPointLight");
    v.numSpotLight = vl.top("u_NumSpotLight");
    v.pointLightFallOffEnd = vl.when(s->MAX_POINT_LIGHT >= 1, "u_PointLightFallOffEnd");
    v.pointLightFallOffScale = vl.when(s->MAX_POINT_LIGHT >= 1, "u_PointLightFallOffScale");
    v.spotLightFallOffEnd = vl.when(s->MAX_SPOT_LIGHT >= 1, "u_SpotLightFallOffEnd");
    v.spotLightFallOffScale = vl.when(s->MAX_SPOT_LIGHT >= 1, "u_SpotLightFallOffScale");
    v.spotLightAngleScale = vl.when(s->MAX_SPOT_LIGHT >= 1, "u_SpotLightAngleScale");
    lookupUserParams(vl, p, v.texUserParam);
    v.userUniform = vl.when(user, "u_UserUniform");

    ZUS_SHADER_PIXEL_HANDLES& f = program->ps;
    f = {};
    const Lookup pl{program->pixelTable};
    f.textureMatrix = pl.when(textured(p), "u_TextureMatrix");
    lookupMaterial(pl, &f.frontMaterial);
    f.frontLightModelProduct = pl.when(lit && fragLights, "u_FrontLightModelProduct");
    lookupFog(pl, s->FOG_MODEL != 0, &f.fog);
    f.lightSource = lookupLights(pl, lights, f.lights);
    f.pointLightFallOffEnd = pl.when(s->MAX_POINT_LIGHT >= 1, "u_PointLightFallOffEnd");
    f.pointLightFallOffScale = pl.when(s->MAX_POINT_LIGHT >= 1, "u_PointLightFallOffScale");
    f.texBaseAlpha = pl.when(p[ZU_OPT_MAP_BASE] != 0, "u_TexBaseAlpha");
    // This option is a count, so each further decal needs a higher value: at 2, the first two
    // alphas are looked up and the third stays null.
    f.texDecalAlpha = pl.when(p[ZU_OPT_MAP_DECAL] >= 1, "u_TexDecalAlpha");
    f.texDecal2Alpha = pl.when(p[ZU_OPT_MAP_DECAL] >= 2, "u_TexDecal2Alpha");
    f.texDecal3Alpha = pl.when(p[ZU_OPT_MAP_DECAL] >= 3, "u_TexDecal3Alpha");
    f.texShininessLevel = pl.when(p[ZU_OPT_MAP_SHININESS] != 0, "u_TexShininessLevel");
    f.texDualParaboloidLevel =
        pl.when(p[ZU_OPT_MAP_DUALPARABOLOID] != 0, "u_TexDualParaboloidLevel");
    f.texAddLevel = pl.when(p[ZU_OPT_MAP_ADD] != 0, "u_TexAddLevel");
    f.texShadowColor = pl.when(p[ZU_OPT_SHADOW_MAPS] >= 1, "u_TexShadowColor");
    // Tests for exactly 2, matching the test in zuUploadShadowColors.
    f.texShadow2Color = pl.when(p[ZU_OPT_SHADOW_MAPS] == 2, "u_TexShadow2Color");
    lookupUserParams(pl, p, f.texUserParam);
    f.dualParaboloidMatrix = pl.top("u_DualParaboloidMatrix");
    f.userUniform = pl.when(user, "u_UserUniform");
}

void zuSetUserUniform(int index, float x, float y, float z, float w) {
    // The cast folds both bounds into one test, because a negative index becomes a huge unsigned
    // number: -1 turns into 4294967295 and is rejected.
    if (static_cast<unsigned>(index) >= ZU_USER_UNIFORM_COUNT) {
        return;
    }
    float* v = userUniforms[index];
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}

const float* zuGetUserUniform(int index) {
    // The pointer leads into the live table, so it shows later changes by zuSetUserUniform. An
    // index out of range gives null.
    return static_cast<unsigned>(index) < ZU_USER_UNIFORM_COUNT ? userUniforms[index] : nullptr;
}

// Copies the matrix, so the caller's need not outlive the call. The product with the projection is
// rebuilt along with it, which keeps base and baseProjection in step.
void zuSetShaderBaseMatrix(const ZUS_MATRIX* matrix) {
    ZUS_SHADER_MATRICES& s = zuShaderMatrices;
    if (matrix != nullptr) {
        s.base = *matrix;
    } else {
        zuMakeUnitMatrix(&s.base);
    }
    zuMultiplyMatrix(&s.baseProjection, zuGetShaderProjectionMatrix(), &s.base);
}

// Keeps the pointer, not a copy, so the palette must stay alive and in place for as long as bones
// are gathered from it.
void zuSetSkinMatrixPalette(const ZUS_MATRIX* palette) { zuShaderMatrices.skinPalette = palette; }

ZUS_SHADER_KEY* zuMakeMeshShaderKey(ZUS_SHADER_KEY* key, const ZUS_DRAW_CONTEXT* c,
                                    const ZUS_VERTEX_LIST_ENTRY* vertexList, uint32_t drawFlags,
                                    int unskinned) {
    const ZUS_VERTEX_LIST* list =
        vertexList != nullptr ? zuGetEntryVertexList(vertexList) : nullptr;
    // Without a vertex list the format is 0, which describes a vertex with no attributes and no
    // skinning.
    const uint32_t format = list != nullptr ? list->format : 0;
    const uint32_t subobject = c->object->subobjects.get()[c->subobject].type;
    ZUS_SHADER_PROFILE profile;
    zuMakeMeshShaderProfile(&profile, c->materialEntry, drawFlags, c->drawFlags2, subobject,
                            format);
    // Must come after the profile is made and before the key is: the key is built from the
    // options, so clearing the mode here is what selects the unskinned variant.
    if (unskinned == 1) {
        profile.option[ZU_OPT_VTX_TFM_MODE] = 0;
    }
    return zuMakeShaderKey(key, &profile);
}

// Sends as little as the change of state allows. Lights, fog and shadow colours go out when the
// key changes, matrices on each call that has a program, and the material when the program, the
// material or the pass calls for it.
void zuBindMeshShader(ZUS_DRAW_CONTEXT* c, int unskinned) {
    ZUS_SHADER_KEY key;
    zuMakeMeshShaderKey(&key, c, c->vertexListEntry, c->drawFlags, unskinned);
    ZUS_SHADER_KEY* current = zuGetCurrentShaderKey();
    const bool changed = zuCompareShaderKey(&key, current) != 0;
    ZUS_SHADER_PROGRAM* program;
    if (changed) {
        // The key and the program are recorded before the null test. A key without a program is
        // thus remembered as well, and the next mesh with that key takes the other branch and
        // returns without a second search.
        program = zuFindShaderProgram(&key);
        *current = key;
        zuSetCurrentShaderProgram(program);
        if (program == nullptr) {
            zuBindShaderProgram();
            return;
        }
        zuBindProgramShaders(program);
        zuUploadLights(program);
        zuUploadFog(program);
        zuUploadShadowColors(program, c->drawFlags);
    } else {
        program = zuGetCurrentShaderProgram();
        if (program == nullptr) {
            zuBindShaderProgram();
            return;
        }
    }
    // Outside the branches because two meshes may share a program and still differ in position or
    // bones.
    zuUploadMatrices(program);
    // A new program needs the material even if the material is the same as before, since its
    // constants may lie in other registers. Passes after pass 0 send it again each time.
    if (changed || c->material != c->prevMaterial || c->pass != 0) {
        zuUploadMaterialUniforms(program, c->materialEntry);
    }
}

// Has no shortcut for repeated state: each call searches for the program and, if there is one,
// binds it and sends its uniforms.
void zuBindPrimShader(int lighting, int normals, int colours, int textured, int textureMode) {
    ZUS_SHADER_KEY key;
    zuMakePrimShaderKey(&key, lighting, normals, colours, textured, textureMode);
    ZUS_SHADER_PROGRAM* program = zuFindShaderProgram(&key);
    zuSetCurrentShaderProgram(program);
    if (program == nullptr) {
        zuBindShaderProgram();
        return;
    }
    zuBindProgramShaders(program);
    zuUploadLights(program);
    // The draw fog has to be set before zuUploadFog, which reads the current fog values.
    zuSetDrawFog(zuGetFogEnable());
    zuUploadFog(program);
    zuUploadMatrices(program);
    zuUploadPrimMaterial(program);
    // The prim path does not go through zuUploadMaterialUniforms, which sends the texture matrices
    // of a mesh, so one identity matrix is written here to leave the coordinates unchanged.
    if (textured && program->vs.textureMatrix != nullptr) {
        ZUS_MATRIX identity;
        vertexSide(program).matrices(program->vs.textureMatrix, zuMakeUnitMatrix(&identity), 1);
    }
}

void zuUploadMatrices(const ZUS_SHADER_PROGRAM* p) {
    const ZUS_SHADER_MATRICES& m = zuShaderMatrices;
    const Writer vs = vertexSide(p);
    vs.matrices(p->vs.modelViewMatrix, &m.modelView, 1);
    vs.matrices(p->vs.normalMatrix, &m.normal, 1);
    vs.matrices(p->vs.modelViewProjectionMatrix, &m.modelViewProjection, 1);
    // A bone count of 0 makes these two writes do nothing, and the registers keep what they held.
    vs.matrices(p->vs.modelViewBoneMatrix, m.bones, static_cast<UINT>(m.boneCount));
    vs.matrices(p->vs.modelViewBoneNormalMatrix, m.boneNormals, static_cast<UINT>(m.boneCount));
    vs.matrices(p->vs.projectionMatrix, zuGetShaderProjectionMatrix(), 1);
}

void zuUploadLights(const ZUS_SHADER_PROGRAM* p) {
    const ZUS_LIGHT_UPLOAD* l = zuGetLightUpload();
    const ZUS_SHADER_SETTINGS* s = zuGetShaderSettings();
    // Each kind is capped by its own limit. With limits of 1, 4 and 2 and 3, 2 and 5 lit lights,
    // P, N and S become 1, 2 and 2.
    const int P = l->litParallel < s->MAX_PARALLEL_LIGHT ? l->litParallel : s->MAX_PARALLEL_LIGHT;
    const int N = l->litPoint < s->MAX_POINT_LIGHT ? l->litPoint : s->MAX_POINT_LIGHT;
    const int S = l->litSpot < s->MAX_SPOT_LIGHT ? l->litSpot : s->MAX_SPOT_LIGHT;
    const Writer vs = vertexSide(p), ps = pixelSide(p);
    if (P + N + S > 0) {
        uploadLightArray(vs, p->vs.lightSource, p->vs.lights, P, N, S);
        uploadLightArray(ps, p->ps.lightSource, p->ps.lights, P, N, S);
    }
    // Sent even when they are zero: otherwise a program that reads them would go on with the
    // counts left by an earlier draw.
    vs.integer(p->vs.numParallelLight, P);
    vs.integer(p->vs.numPointLight, N);
    vs.integer(p->vs.numSpotLight, S);
    // N values are read from the start of each array, so lights over the limit are left out at the
    // end. The test is needed because floats() would pass on a count of 0.
    if (N > 0) {
        vs.floats(p->vs.pointLightFallOffEnd, l->pointFallOffEnd, N);
        vs.floats(p->vs.pointLightFallOffScale, l->pointFallOffScale, N);
        ps.floats(p->ps.pointLightFallOffEnd, l->pointFallOffEnd, N);
        ps.floats(p->ps.pointLightFallOffScale, l->pointFallOffScale, N);
    }
    if (S > 0) {
        vs.floats(p->vs.spotLightFallOffEnd, l->spotFallOffEnd, S);
        vs.floats(p->vs.spotLightFallOffScale, l->spotFallOffScale, S);
        vs.floats(p->vs.spotLightAngleScale, l->spotAngleScale, S);
    }
}

void zuUploadFog(const ZUS_SHADER_PROGRAM* p) {
    uploadFogSide(vertexSide(p), p->vs.fog);
    uploadFogSide(pixelSide(p), p->ps.fog);
}

void zuUploadShadowColors(const ZUS_SHADER_PROGRAM* p, uint32_t drawFlags) {
    // Bits 29 and 30 hold the number of shadow textures: 0x20000000 gives 1 and 0x40000000 gives
    // 2. Each colour is sent as three floats, without a fourth component.
    const uint32_t n = (drawFlags >> 29) & 3;
    const Writer ps = pixelSide(p);
    if (n >= 1) {
        ps.floats(p->ps.texShadowColor, zuGetShadowTextureColor(0), 3);
    }
    if (n == 2) {
        ps.floats(p->ps.texShadow2Color, zuGetShadowTextureColor(1), 3);
    }
}

void zuUploadMaterialRecord(const ZUS_SHADER_PROGRAM* p, const ZUS_MATERIAL_UNIFORM* record) {
    uploadRecordSide(vertexSide(p), p->vs.frontMaterial, *record);
    uploadRecordSide(pixelSide(p), p->ps.frontMaterial, *record);
}

// The entry supplies only the map kinds and levels. The colour record, stage count and texture
// matrices come from shared state, which must already describe this material. An entry without a
// material leaves the constants as they were.
void zuUploadMaterialUniforms(const ZUS_SHADER_PROGRAM* p, const ZUS_MATERIAL_ENTRY* entry) {
    const ZUS_MATERIAL* m = entry != nullptr ? zuGetEntryMaterial(entry) : nullptr;
    if (m == nullptr) {
        return;
    }
    const ZUS_MATERIAL_UNIFORM* record = zuGetMaterialUniform();
    zuUploadMaterialRecord(p, record);
    uploadSceneColour(p, *record);
    uploadMapLevels(p, *m);
    const Writer vs = vertexSide(p), ps = pixelSide(p);
    ZUS_MATRIX identity;
    ps.matrices(p->ps.dualParaboloidMatrix, zuMakeUnitMatrix(&identity), 1);
    const int users = zuGetShaderSettings()->MAX_USER_UNIFORM;
    if (users > 0) {
        // The setting may ask for more vectors than the table has, so the count stops at
        // ZU_USER_UNIFORM_COUNT to avoid reading past its end.
        const UINT n =
            static_cast<UINT>(users < ZU_USER_UNIFORM_COUNT ? users : ZU_USER_UNIFORM_COUNT);
        vs.vectors(p->vs.userUniform, userUniforms, n);
        ps.vectors(p->ps.userUniform, userUniforms, n);
    }
    const int stages = zuGetMaterialStageCount();
    if (stages > 0) {
        const ZUS_MATRIX* t = zuShaderMatrices.texture;
        vs.matrices(p->vs.textureMatrix, t, static_cast<UINT>(stages));
        ps.matrices(p->ps.textureMatrix, t, static_cast<UINT>(stages));
    }
}

// Builds a temporary record in place of a material's. zuInitMaterialUniform has to run first,
// because the lines after it replace just some fields: emission and the fourth components of
// ambient and specular keep their initial values.
void zuUploadPrimMaterial(const ZUS_SHADER_PROGRAM* p) {
    const ZUS_PRIM_STATE& s = zuPrimState;
    ZUS_MATERIAL_UNIFORM r;
    zuInitMaterialUniform(&r);
    for (int i = 0; i < 3; ++i) {
        r.ambient[i] = s.ambient[i];
        // The primitive has a single specular strength, spread over the three colour channels as a
        // grey.
        r.specular[i] = s.specular;
    }
    std::memcpy(r.diffuse, s.diffuse, sizeof r.diffuse);
    r.shininess = 255.0f;
    zuUploadMaterialRecord(p, &r);
    uploadSceneColour(p, r);
    // Primitives have no material maps for uploadMapLevels to read a level from, so the base
    // texture gets full strength here.
    pixelSide(p).scalar(p->ps.texBaseAlpha, 1.0f);
}
