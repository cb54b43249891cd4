/*
 * Sets the render states, texture stages and material colours for the mesh in a draw context.
 * zuCallMaterialCallback runs the installed routine or the default one, which takes either a fixed
 * state for the special displays or the full material path. The full path applies flags, colour,
 * logic and texture maps in turn, skipping the first three when they match what was applied last.
 * That cache, the overrides and the fog state are shared by the whole program, so code that
 * changes states behind its back must call zuResetMaterialCache. Colours and fog are not sent to
 * the device here but kept for the getters at the end.
 */
#include "library/zu/zu_material.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "library/zu/zu_device.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_shader.h"
#include "library/zu/zu_texture.h"

namespace {

// Draw-flag bits the set-up reads (first word unless said).
constexpr uint32_t kNoDepthWrite = 0x4;
constexpr uint32_t kNoDepthTest = 0x8;
constexpr uint32_t kCullMask = 0x60;
constexpr uint32_t kSpecialDraws = 0x300;
constexpr uint32_t kNoSpecular = 0x400;
constexpr uint32_t kNoTextures = 0x800;
// The same bits as ZU_DRAW_MODE_MASK. They hold one mode number and are compared as a whole:
// 0x3000 is a mode of its own, not 0x1000 and 0x2000 together.
constexpr uint32_t kDebugModes = 0x7000;
constexpr uint32_t kDiffuseOverride = 0x100000;
constexpr uint32_t kAmbientOverride = 0x200000;
constexpr uint32_t kSpecularOverride = 0x400000;
constexpr uint32_t kDiffuseAlphaOverride = 0x800000;
constexpr uint32_t kTextureMatrixOverride = 0x1000000;
constexpr uint32_t kBlendOverride = 0x2000000;
constexpr uint32_t kTexOffsetOverride = 0x10000000;
constexpr uint32_t kNoColourWrites = 0x80000000;
constexpr uint32_t kNoAlphaTest2 = 0x1;  // second word

// These bits belong to the flags of a material's logic block, not to the draw flags.
constexpr uint32_t kLogicBlend = 0x1, kLogicSeparateAlpha = 0x2, kLogicAlphaTest = 0x8,
                   kLogicDepthTest = 0x10;

constexpr uint32_t kDualParaboloidMap = 0x400;

ZU_MATERIAL_CALLBACK callback = nullptr;

// What was applied last; all ones stands for nothing applied, so a material must not use that
// value as its flags. The two pointers below are compared by address, so editing a colour or logic
// block in place goes unnoticed until the cache is reset.
uint32_t cachedFlags = 0xFFFFFFFFu;
const ZUS_MATERIAL_COLOR* cachedColor = nullptr;
const ZUS_MATERIAL_LOGIC* cachedLogic = nullptr;
int stageCount = 0;

ZUS_MATERIAL_UNIFORM frontRecord, backRecord;
// 0 for the front, 1 for the back, 2 for both, as last passed to zuApplyMaterialColor.
int recordSide = 0;

ZUS_DRAW_OVERRIDES initialOverrides() {
    ZUS_DRAW_OVERRIDES o{};
    // Mode 1 means replace, but an override has no effect until its bit is set in the draw flags.
    o.diffuse = o.ambient = o.specular = {1, {255.0f, 255.0f, 255.0f}};
    o.diffuseAlphaMode = 1;
    o.diffuseAlpha = 255.0f;
    o.textureMatrixMode = 1;
    constexpr float kRows[4][4] = {
        {0.5f, 0.0f, 0.0f, 0.5f}, {0.0f, -0.5f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}, {}};
    std::memcpy(o.textureMatrix.m, kRows, sizeof kRows);
    return o;
}

ZUS_FOG_STATE initialFog() {
    ZUS_FOG_STATE f{};
    f.color[0] = f.color[1] = f.color[2] = f.color[3] = 1.0f;
    f.density = 1.0f;
    f.end = 1.0f;
    f.scale = 1.0f;
    return f;
}

const ZUS_MATERIAL* standardMaterial(const ZUS_MATERIAL_ENTRY* entry) {
    return entry != nullptr ? zuGetEntryMaterial(entry) : nullptr;
}

void applyCull(const ZUS_DRAW_CONTEXT* c) {
    // The two bits form a number: a non-zero value overrules the material, and zero leaves the
    // choice to its no-cull flag. Without a material, clockwise faces are culled.
    switch (c->drawFlags & kCullMask) {
        case 0x20: zuApplyCullMode(D3DCULL_NONE); break;
        case 0x40: zuApplyCullMode(D3DCULL_CCW); break;
        case 0x60: zuApplyCullMode(D3DCULL_CW); break;
        default: {
            const ZUS_MATERIAL* m = standardMaterial(c->materialEntry);
            const bool twoFaced = m != nullptr && (m->flags & ZU_MATFLAG_NO_CULL);
            zuApplyCullMode(twoFaced ? D3DCULL_NONE : D3DCULL_CW);
            break;
        }
    }
}

// One colour channel or texture offset under an override mode: 1 replace,
// 2 add, 3 multiply.
float overridden(int mode, float material, float value) {
    // Results are not clamped: material 0.8 and value 0.5 give 0.5, 1.3 and 0.4 in modes 1, 2 and
    // 3. Another mode returns the material's value unchanged.
    switch (mode) {
        case 1: return value;
        case 2: return material + value;
        case 3: return material * value;
        default: return material;
    }
}

// RGB under an override; mode 1 also forces alpha to 1 when asked.
void overrideColour(float* out, const float* material, const ZUS_COLOR_OVERRIDE& o,
                    bool replaceAlpha) {
    for (int i = 0; i < 3; ++i) {
        out[i] = overridden(o.mode, material[i], o.rgb[i]);
    }
    // Modes 2 and 3 keep the material's alpha. Diffuse passes false for replaceAlpha because its
    // alpha has an override of its own.
    out[3] = (o.mode == 1 && replaceAlpha) ? 1.0f : material[3];
}

void buildRecord(ZUS_MATERIAL_UNIFORM* r, uint32_t d, const ZUS_MATERIAL_COLOR& c) {
    const ZUS_DRAW_OVERRIDES& o = zuDrawOverrides;
    std::memcpy(r->ambient, c.ambient, 16);
    std::memcpy(r->diffuse, c.diffuse, 16);
    std::memcpy(r->specular, c.specular, 16);
    std::memcpy(r->emission, c.emission, 16);
    r->shininess = c.shininess;
    // The level scales RGB but not alpha, and applies just when this flag is set.
    if (c.flags & 0x2) {
        for (int i = 0; i < 3; ++i) {
            r->specular[i] *= c.specularLevel;
        }
    }
    if (d & kAmbientOverride) {
        overrideColour(r->ambient, c.ambient, o.ambient, true);
    }
    if (d & kDiffuseOverride) {
        overrideColour(r->diffuse, c.diffuse, o.diffuse, false);
    }
    // Must follow the RGB override, which writes the material's alpha back into the record.
    if (d & kDiffuseAlphaOverride) {
        r->diffuse[3] = overridden(o.diffuseAlphaMode, c.diffuse[3], o.diffuseAlpha);
    }
    // Suppressing specular wins over the override when both bits are set.
    if (d & kNoSpecular) {
        std::memset(r->specular, 0, 16);
    } else if (d & kSpecularOverride) {
        // The override starts from the levelled colour, not the material's: 0.5 at level 2 is 1.0,
        // and multiplying by 0.25 then gives 0.25.
        const float levelled[4] = {r->specular[0], r->specular[1], r->specular[2], r->specular[3]};
        overrideColour(r->specular, levelled, o.specular, true);
    }
}

void setBlendOp(D3DRENDERSTATETYPE source, DWORD s, D3DRENDERSTATETYPE dest, DWORD d,
                D3DRENDERSTATETYPE op, DWORD o) {
    zuSetRenderState(source, s);
    zuSetRenderState(dest, d);
    zuSetRenderState(op, o);
}

void setAlphaBlend(DWORD s, DWORD d, DWORD o) {
    setBlendOp(D3DRS_SRCBLENDALPHA, s, D3DRS_DESTBLENDALPHA, d, D3DRS_BLENDOPALPHA, o);
}

void setColourBlend(DWORD s, DWORD d, DWORD o) {
    setBlendOp(D3DRS_SRCBLEND, s, D3DRS_DESTBLEND, d, D3DRS_BLENDOP, o);
}

void applyBlendOverride() {
    zuSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    setAlphaBlend(D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD);
    // For source 0.8 with alpha 0.5 over a destination of 0.6, the presets give 0.7 (blend), 1.0
    // (add) and 0.2 (subtract from the destination). Another preset leaves the colour factors as
    // they were.
    switch (zuDrawOverrides.blendPreset) {
        case 0: setColourBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD); break;
        case 1: setColourBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD); break;
        case 2: setColourBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT); break;
        default: break;
    }
    zuSetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
}

void applyLogicBlend(const ZUS_MATERIAL_LOGIC& g) {
    if (g.flags & kLogicBlend) {
        zuSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        setColourBlend(g.sourceBlend, g.destBlend, g.blendOp);
        // Separate alpha has its own factors but shares the colour's blend operation.
        if (g.flags & kLogicSeparateAlpha) {
            setAlphaBlend(g.alphaSourceBlend, g.alphaDestBlend, g.blendOp);
            zuSetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
        } else {
            setAlphaBlend(D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD);
            zuSetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
        }
    } else {
        // The factors are put back to plain replacement even though blending is off, so none of an
        // earlier material's values linger in the device.
        zuSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        setColourBlend(D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD);
        setAlphaBlend(D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD);
        zuSetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
    }
    // Set in either case; Direct3D reads it just for the blend modes that use a constant factor.
    zuSetRenderState(D3DRS_BLENDFACTOR, g.blendFactor);
}

// The texture of a map: its own entry (word 12) when set, else entry word 1
// of the current list; none for an index outside the list.
ZUS_TEXINFO* mapTexture(const ZUS_TEXMAP& m) {
    // Limits the message to one for the whole run, since a bad index would otherwise print at each
    // set-up of the map.
    static bool reported = false;
    if (ZUS_TEXINFO* own = m.texture.get()) {
        return own;
    }
    const ZUS_TEXLIST* list = zuGetTexList();
    ZUS_TEXINFO* entries = list != nullptr ? list->entries.get() : nullptr;
    // Without a list or entries the count is 0, so any index is rejected, and the check below
    // keeps that case silent.
    const int count = entries != nullptr ? list->count : 0;
    if (m.textureIndex < 0 || m.textureIndex >= count) {
        if (!reported && count > 0) {
            reported = true;
            std::fprintf(stderr,
                         "zuApplyTexMap: texture index %d is past the list's %d "
                         "entries; the stage gets no texture\n",
                         m.textureIndex, count);
        }
        return nullptr;
    }
    return entries + m.textureIndex;
}

// The map's texture offset under the draw's texture-offset override.
bool mapOffset(int stage, const ZUS_DRAW_CONTEXT* c, const ZUS_TEXMAP& m, float* u, float* v) {
    // The return value tells mapMatrix whether to translate at all; u and v are filled either way.
    const bool own = !(m.flags & ZU_TEXMAP_NO_OFFSET);
    *u = m.offsetU;
    *v = m.offsetV;
    if (!(c->drawFlags & kTexOffsetOverride)) {
        return own;
    }
    // Under the override a map must have exactly one kind bit set. With none or several it gets no
    // offset, not even its own.
    if (std::popcount(m.flags & ZU_TEXMAP_KIND_MASK) != 1) {
        return false;  // not one of the known kinds
    }
    if (static_cast<unsigned>(stage) >= ZU_TEXOFFSET_STAGES) {
        return own;
    }
    const ZUS_TEXOFFSET_OVERRIDE& o = zuDrawOverrides.texOffset[stage];
    if (o.mode < 1 || o.mode > 3) {
        return own;
    }
    *u = overridden(o.mode, *u, o.u);
    *v = overridden(o.mode, *v, o.v);
    // An active override counts even for a map flagged as having no offset, and modes 2 and 3
    // still start from the map's stored values: 0.25 with 0.5 added gives 0.75.
    return true;
}

// The steps are combined in a fixed order, and changing it changes the result. The copy from row 3
// into row 2 has to stay last, because the multiplications before it need the translation in row
// 3.
void mapMatrix(ZUS_MATRIX* t, int stage, const ZUS_DRAW_CONTEXT* c, const ZUS_TEXMAP& m) {
    zuMakeUnitMatrix(t);
    // This kind keeps the identity; offset, scale and overrides are all passed over.
    if ((m.flags & ZU_TEXMAP_KIND_MASK) == kDualParaboloidMap) {
        return;
    }
    float u, v;
    if (mapOffset(stage, c, m, &u, &v)) {
        zuTranslateMatrix(t, t, u, v, 0.0f);
    }
    if (m.flags & ZU_TEXMAP_SCALE) {
        zuScaleMatrix(t, t, m.scaleU, m.scaleV, 1.0f);
    }
    const bool override = (c->drawFlags & kTextureMatrixOverride) != 0;
    if ((m.texCoordSet == -2 || m.texCoordSet == -1) && override) {
        zuMultiplyMatrix(t, t, &zuDrawOverrides.textureMatrix);
    }
    if (m.texCoordSet == -1) {
        ZUS_MATRIX flip;
        zuMakeUnitMatrix(&flip);
        // Maps v to 1 - v, so 0.25 becomes 0.75.
        flip.m[1][1] = -1.0f;
        flip.m[3][1] = 1.0f;
        zuMultiplyMatrix(t, t, &flip);
    }
    // A 2D coordinate's translation sits in row 2 for the shader.
    t->m[2][0] = t->m[3][0];
    t->m[2][1] = t->m[3][1];
    t->m[2][2] = t->m[3][2];
}

void mapSamplers(int stage, const ZUS_TEXMAP& m) {
    const DWORD s = static_cast<DWORD>(stage);
    const ZUS_SAMPLER_STATE* defaults = zuGetDefaultSamplerState();
    zuSetSamplerState(s, D3DSAMP_ADDRESSU, m.addressU);
    zuSetSamplerState(s, D3DSAMP_ADDRESSV, m.addressV);
    zuSetSamplerState(s, D3DSAMP_BORDERCOLOR, m.borderColor);
    if (const ZUS_TEXMAP_FILTER* f = m.filter.get()) {
        zuSetSamplerState(s, D3DSAMP_MINFILTER, f->minFilter);
        zuSetSamplerState(s, D3DSAMP_MAGFILTER, f->magFilter);
        zuSetSamplerState(s, D3DSAMP_MIPFILTER, f->mipFilter);
        zuSetSamplerState(s, D3DSAMP_MAXANISOTROPY, f->maxAnisotropy);
    }
    // The else branch matters: without it a stage would keep the mip limit and bias of the map it
    // held before.
    if (const ZUS_TEXMAP_MIP* mip = m.mip.get()) {
        zuSetSamplerState(s, D3DSAMP_MAXMIPLEVEL, mip->maxMipLevel);
        DWORD bias;
        // Direct3D takes the bias as the bits of a float inside a DWORD. -0.5 has to arrive as
        // 0xBF000000; a numeric conversion would lose it.
        std::memcpy(&bias, &mip->mipBias, 4);
        zuSetSamplerState(s, D3DSAMP_MIPMAPLODBIAS, bias);
    } else {
        zuSetSamplerState(s, D3DSAMP_MAXMIPLEVEL, defaults->maxMipLevel);
        zuSetSamplerState(s, D3DSAMP_MIPMAPLODBIAS, defaults->mipBias);
    }
    zuSetSamplerState(s, D3DSAMP_SRGBTEXTURE, defaults->srgb);
    zuSetSamplerState(s, D3DSAMP_ELEMENTINDEX, defaults->elementIndex);
    zuSetSamplerState(s, D3DSAMP_DMAPOFFSET, defaults->dmapOffset);
}

}  // namespace

ZUS_DRAW_OVERRIDES zuDrawOverrides = initialOverrides();
ZUS_FOG_STATE zuFogState = initialFog();

void zuSetMaterialCallback(ZU_MATERIAL_CALLBACK routine) { callback = routine; }
ZU_MATERIAL_CALLBACK zuGetMaterialCallback() { return callback; }

int zuCallMaterialCallback(ZUS_DRAW_CONTEXT* context) {
    return callback != nullptr ? callback(context) : zuDefaultMaterialCallback(context);
}

int zuDefaultMaterialCallback(ZUS_DRAW_CONTEXT* c) {
    // Set on each call because the wireframe display below leaves the device in another fill mode.
    zuSetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    if (c->drawFlags & (kSpecialDraws | kDebugModes)) {
        zuUnbindTextures();
        zuApplySpecialPassStates();
        // The vector displays leave before the culling step, so they draw with whatever cull mode
        // is in force.
        if (c->drawFlags & kSpecialDraws) {
            return 1;
        }
        applyCull(c);
        if ((c->drawFlags & kDebugModes) == 0x1000) {
            zuSetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        }
        return 1;
    }
    // At the start of a draw, or on a repeated pass, the device may hold states the cache knows
    // nothing of, so everything is applied anew. This is also where changed draw flags and
    // overrides take effect, as the comparisons below do not look at them. Otherwise a mesh with
    // the previous mesh's material needs no work.
    if (c->prevMaterial == -1 || c->pass != 0) {
        zuResetMaterialCache();
    } else if (c->material == c->prevMaterial) {
        return 1;
    }
    const ZUS_MATERIAL* m = standardMaterial(c->materialEntry);
    // A mesh without a material still reports 1 and keeps the states and colours set before it.
    if (m == nullptr) {
        return 1;
    }
    // The three parts are compared one by one, so two materials sharing a logic block skip that
    // part alone. Texture maps are not cached and are set again on each change of material.
    if (m->flags != cachedFlags) {
        zuApplyMaterialFlags(c, m->flags);
    }
    if (m->color.get() != cachedColor) {
        zuApplyMaterialColor(2, c, m->color.get());
    }
    if (m->logic.get() != cachedLogic) {
        zuApplyMaterialLogic(c, m->logic.get());
    }
    if (c->drawFlags & kNoTextures) {
        stageCount = 0;
        zuUnbindTextures();
    } else {
        stageCount = zuApplyTexMaps(c, m->maps.get(), m->mapCount);
    }
    return 1;
}

void zuResetMaterialCache() {
    cachedFlags = 0xFFFFFFFFu;
    cachedColor = nullptr;
    cachedLogic = nullptr;
    // The shader key is overwritten with the rest, so the key of the previous draw is not carried
    // over.
    std::memset(zuGetCurrentShaderKey(), 0xFF, sizeof(ZUS_SHADER_KEY));
}

void zuApplyMaterialFlags(ZUS_DRAW_CONTEXT* c, uint32_t f) {
    applyCull(c);
    zuSetDrawFog(zuFogState.enable && !(f & ZU_MATFLAG_NO_FOG));
    // Either the draw or the material can switch depth writes off; neither can force them on
    // against the other.
    const bool noWrites = (c->drawFlags & kNoDepthWrite) || (f & ZU_MATFLAG_NO_DEPTH_WRITE);
    zuSetRenderState(D3DRS_ZWRITEENABLE, noWrites ? 0 : 1);
    // Bits 9 to 12 of the material flags each block one channel: 0x200 gives mask 0xE, which stops
    // red, and 0x1000 gives 0x7, which stops alpha.
    const DWORD mask = (c->drawFlags & kNoColourWrites) ? 0 : (~(f >> 9) & 0xF);
    zuSetRenderState(D3DRS_COLORWRITEENABLE, mask);
    cachedFlags = f;
}

void zuApplyMaterialColor(int side, ZUS_DRAW_CONTEXT* c, const ZUS_MATERIAL_COLOR* color) {
    // Remembered even when null, in which case both records keep their former contents.
    cachedColor = color;
    recordSide = side;
    if (color == nullptr) {
        return;
    }
    ZUS_MATERIAL_UNIFORM record, neutral;
    buildRecord(&record, c->drawFlags, *color);
    zuInitMaterialUniform(&neutral);
    // The side not addressed is reset to neutral values, so it does not keep an earlier material's
    // colours. Side 2 fills both with the same record.
    frontRecord = side == 1 ? neutral : record;
    backRecord = side == 0 ? neutral : record;
}

void zuApplyMaterialLogic(ZUS_DRAW_CONTEXT* c, const ZUS_MATERIAL_LOGIC* g) {
    cachedLogic = g;
    if (g == nullptr) {
        return;
    }
    // The override replaces the blending alone; the alpha and depth tests below still follow the
    // logic block.
    if (c->drawFlags & kBlendOverride) {
        applyBlendOverride();
    } else {
        applyLogicBlend(*g);
    }
    if ((c->drawFlags2 & kNoAlphaTest2) || !(g->flags & kLogicAlphaTest)) {
        zuSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    } else {
        zuSetRenderState(D3DRS_ALPHATESTENABLE, 1);
        zuSetRenderState(D3DRS_ALPHAREF, g->alphaRef);
        zuSetRenderState(D3DRS_ALPHAFUNC, g->alphaFunc);
    }
    if ((c->drawFlags & kNoDepthTest) || !(g->flags & kLogicDepthTest)) {
        // In Direct3D 9 this also ends depth writes, whatever the write-enable state says.
        zuSetRenderState(D3DRS_ZENABLE, 0);
    } else {
        zuSetRenderState(D3DRS_ZENABLE, 1);
        zuSetRenderState(D3DRS_ZFUNC, g->depthFunc);
    }
}

int zuApplyTexMaps(ZUS_DRAW_CONTEXT* c, const ZUS_TEXMAP* maps, int count) {
    const uint32_t enabled = zuGetEnabledMapKinds(c->drawFlags, c->drawFlags2);
    const int n = zuGetTextureStageCount();
    int s = 0;
    for (int i = 0; maps != nullptr && i < count && s < n; ++i) {
        // Skipped maps use up no stage: with maps 0 and 2 enabled, they land on stages 0 and 1.
        // The stage, not the map's index, then picks the texture matrix and the offset override.
        if (maps[i].flags & enabled & ZU_TEXMAP_KIND_MASK) {
            zuApplyTexMap(s++, c, &maps[i]);
        }
    }
    // Bits 29 and 30 hold a number: 1 binds shadow slot 0, 2 binds slots 0 and 1, while 0 and 3
    // bind none.
    const uint32_t shadows = (c->drawFlags >> 29) & 3;
    for (int slot = 0; slot < 2 && s < n; ++slot) {
        if ((shadows == 1 && slot == 0) || shadows == 2) {
            zuApplyShadowTexture(s++, c, slot);
        }
    }
    for (int slot = 0; slot < 6 && s < n; ++slot) {
        // Bits 26 to 31 of the second word select user slots 0 to 5. They come last, so they are
        // the first to be dropped when the stages run out.
        if (c->drawFlags2 & (0x4000000u << slot)) {
            zuApplyUserTexture(s++, c, slot);
        }
    }
    // Clears the stages above those just filled, which may still hold textures of an earlier mesh.
    zuUnbindTexturesFrom(s);
    return s;
}

void zuApplyTexMap(int stage, ZUS_DRAW_CONTEXT* c, const ZUS_TEXMAP* m) {
    if (m == nullptr) {
        // Just the texture is cleared; the stage's matrix and sampler states stay as they were.
        zuSetTextureEntry(stage, nullptr);
        return;
    }
    zuSetTextureEntry(stage, mapTexture(*m));
    ZUS_MATRIX t;
    mapMatrix(&t, stage, c, *m);
    zuSetTextureMatrix(stage, &t);
    mapSamplers(stage, *m);
}

void zuUnbindTextures() { zuUnbindTexturesFrom(0); }

void zuUnbindTexturesFrom(int first) {
    IDirect3DDevice9* device = zuGetDevice();
    const int n = zuGetTextureStageCount();
    // Does nothing without a device or when first is at or past the stage count, so callers need
    // not check either.
    for (int i = first; device != nullptr && i < n; ++i) {
        device->SetTexture(static_cast<DWORD>(i), nullptr);
    }
}

void zuApplySpecialPassStates() {
    zuSetDrawFog(0);
    zuSetRenderState(D3DRS_ZWRITEENABLE, 1);
    // 15 sets all four channel bits, undoing any mask a material left behind.
    zuSetRenderState(D3DRS_COLORWRITEENABLE, 15);
    setColourBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD);
    setAlphaBlend(D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD);
    zuSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    zuSetRenderState(D3DRS_ZENABLE, 1);
    zuSetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

const ZUS_MATERIAL_UNIFORM* zuGetMaterialUniform() {
    // Side 2 reads the front record, which then equals the back one. The pointer refers to shared
    // storage that the next zuApplyMaterialColor may rewrite.
    return recordSide == 1 ? &backRecord : &frontRecord;
}

// Stored by the default set-up; a callback that calls zuApplyTexMaps itself must use the count
// that call returns.
int zuGetMaterialStageCount() { return stageCount; }

void zuInitMaterialUniform(ZUS_MATERIAL_UNIFORM* r) {
    for (float* v : {r->ambient, r->diffuse, r->specular, r->emission}) {
        v[0] = v[1] = v[2] = 0.0f;
        v[3] = 1.0f;
    }
    r->shininess = 1.0f;
}

int zuGetFogEnable() { return zuFogState.enable; }

void zuSetDrawFog(int on) {
    ZUS_FOG_STATE& f = zuFogState;
    if (on) {
        // The per-draw values are separate from the settings, so switching fog off for one
        // material does not lose the configured range.
        f.drawDensity = 1.0f;
        f.drawStart = f.start;
        f.drawEnd = f.end;
        f.drawScale = f.scale;
    } else {
        f.drawDensity = 0.0f;
        // Fog that is off is expressed as a range beginning at the far distance with zero density.
        // A far distance of 1000 gives 1000 to 1001; the one-unit width keeps the range from being
        // empty and matches the scale of 1.
        f.drawStart = zuGetScreen()->farDistance;
        f.drawEnd = f.drawStart + 1.0f;
        f.drawScale = 1.0f;
    }
}

float zuGetDrawFogStart() { return zuFogState.drawStart; }
float zuGetDrawFogEnd() { return zuFogState.drawEnd; }
float zuGetDrawFogDensity() { return zuFogState.drawDensity; }
float zuGetDrawFogScale() { return zuFogState.drawScale; }
// Unlike the values above, the colour has no per-draw copy, so a change to the setting shows at
// once.
const float* zuGetFogColor() { return zuFogState.color; }
