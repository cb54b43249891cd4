// The option defines of a shader profile, and compiling the cache's pending
// requests from the standard shader's source with them.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "library/zu/zu_device.h"
#include "library/zu/zu_shader.h"
#include "library/zu/zu_shader_tables.h"

namespace {

// Each stage's text follows the part both stages share (the order matters:
// the includes are not to be sorted).
// clang-format off
const char kStdVertexSource[] =
#include "shaders/zu_std_shared.glsl.inc"
#include "shaders/zu_std_vs.glsl.inc"
    ;
// An array rather than a pointer, so that zuGetStdShaderSource can take the length with sizeof;
// the included parts join as adjacent string literals.
const char kStdPixelSource[] =
#include "shaders/zu_std_shared.glsl.inc"
#include "shaders/zu_std_ps.glsl.inc"
    ;
// clang-format on

// The 96 values in define order.
void defineValues(const ZUS_SHADER_SETTINGS& s, const ZUS_SHADER_PROFILE& profile, int* v) {
    const int32_t* p = profile.option;
    // Listed by hand because the settings struct has a different member order from the ZUD_PROF_
    // names: VTX_SPECULAR, for instance, is near the struct's end but is the third define.
    const int32_t prof[15] = {s.NORMALIZE_VTX_NORMAL,
                              s.RESCALE_NORMAL,
                              s.VTX_SPECULAR,
                              s.MAX_PARALLEL_LIGHT,
                              s.MAX_POINT_LIGHT,
                              s.MAX_SPOT_LIGHT,
                              s.LIGHT_AMBIENT,
                              s.POINTLIGHT_DISTATTEN,
                              s.SPOTLIGHT_DISTATTEN,
                              s.CALC_VTX_BINORMAL,
                              s.FOG_MODEL,
                              s.DISTANCE_FOG,
                              s.FRAG_FOG,
                              s.MAX_USER_UNIFORM,
                              s.NO_SCALE_ENVELOPE};
    int n = 0;
    for (int32_t value : prof)
        v[n++] = value;
    // Options 0 to 8 stand in the same order as their defines, so they are copied straight across.
    for (int k = 0; k <= 8; ++k)
        v[n++] = p[k];
    // Both normal map kinds, 1 and 2, turn the tangent space define on.
    v[n++] = p[ZU_OPT_MAP_NORMAL] != 0;
    v[n++] = p[ZU_OPT_NUM_FRAG_PARALLEL_LIGHT] > 0 || p[ZU_OPT_NUM_FRAG_POINT_LIGHT] > 0;
    v[n++] = p[ZU_OPT_NUM_FRAG_PARALLEL_LIGHT];
    v[n++] = p[ZU_OPT_NUM_FRAG_POINT_LIGHT];

    // Samplers and coordinate entries are numbered only over the maps present. With a base map and
    // a decal count of 2, base gets sampler 0, decal 1 and decal 2, while decal 3 gets -1; the
    // three maps read coordinate entries 0, 1 and 2 of the profile.
    int sampler = 0, coordinate = 0, largest = -1;
    for (const ZuShaderMapSlot& slot : kZuShaderMapSlots) {
        const bool present = p[slot.option] >= slot.atLeast;
        v[n++] = present ? sampler++ : -1;
        // The axis layout define sits between the normal map's sampler and coordinate defines, so
        // it has to be written at this point.
        if (slot.option == ZU_OPT_MAP_NORMAL)
            v[n++] = p[ZU_OPT_MAP_NORMAL] == 2;
        // The dual paraboloid map has a sampler but no coordinate define; writing a value for it
        // would shift every later value onto the wrong name.
        if (!slot.coordinate)
            continue;
        int set = 0;
        if (present) {
            // The profile has eight coordinate entries; a ninth present map falls back to set 0.
            // Entries may be negative, down to -3.
            set = coordinate < 8 ? p[ZU_OPT_TEXCOORD0 + coordinate] : 0;
            ++coordinate;
            largest = set > largest ? set : largest;
        }
        v[n++] = set;
    }
    v[n++] = p[ZU_OPT_SHADOW_MAPS] >= 1 ? sampler++ : -1;
    v[n++] = p[ZU_OPT_SHADOW_MAPS] == 2 ? sampler++ : -1;
    for (int k = 0; k < 6; ++k)
        v[n++] = p[ZU_OPT_SAMPLER2D1 + k] ? sampler++ : -1;
    // One more than the highest set in use: sets 0, 2 and -1 give 3. Starting from -1 makes this 0
    // when no present map has a set of 0 or above.
    v[n++] = largest + 1;
    v[n++] = sampler;
    v[n++] = p[ZU_OPT_USER_PROFILE];
    v[n++] = p[ZU_OPT_USER_PROFILE_DRAWOBJ];
    // Each define carries the masked bit itself, not 0 or 1: a user profile of 5 gives 1 for _01,
    // 4 for _04 and 0 for the rest.
    for (int option : {ZU_OPT_USER_PROFILE, ZU_OPT_USER_PROFILE_DRAWOBJ})
        for (int bit = 0; bit < 8; ++bit)
            v[n++] = p[option] & (1 << bit);
}

// The error callback has no setter, so compile errors are not reported
// further (the compiler has printed them).
void dropErrors(ID3DXBuffer* errors) {
    if (errors != nullptr)
        errors->Release();
}

// A failed pass releases what it made, so nothing is left unreferenced.
int failPass(const ZUS_SHADER_OBJECTS& made, int code) {
    zuReleaseShaderObjects(&made);
    return code;
}

}  // namespace

// Packs the strings into text as name, null, value, null, and so on. The pairs point into that
// buffer, so it must outlive them. After a return of -1 the pairs are only partly filled and have
// no terminating entry.
int zuMakeShaderDefinesFor(D3DXMACRO* pairs, char* text, size_t textSize,
                           const ZUS_SHADER_SETTINGS* settings, const ZUS_SHADER_PROFILE* profile) {
    int values[ZU_SHADER_DEFINE_COUNT];
    defineValues(*settings, *profile, values);
    size_t used = 0;
    for (int i = 0; i < ZU_SHADER_DEFINE_COUNT; ++i) {
        char value[16];
        std::snprintf(value, sizeof value, "%d", values[i]);
        const size_t nameBytes = std::strlen(kZuShaderDefineNames[i]) + 1;
        const size_t valueBytes = std::strlen(value) + 1;
        if (used + nameBytes + valueBytes > textSize)
            return -1;
        std::memcpy(text + used, kZuShaderDefineNames[i], nameBytes);
        pairs[i].Name = text + used;
        used += nameBytes;
        pairs[i].Definition = text + used;
        std::memcpy(text + used, value, valueBytes);
        used += valueBytes;
    }
    // The compiler finds the end of the macro list by this null pair.
    pairs[ZU_SHADER_DEFINE_COUNT] = {nullptr, nullptr};
    return ZU_SHADER_DEFINE_COUNT;
}

int zuMakeShaderDefines(D3DXMACRO* pairs, char* text, size_t textSize,
                        const ZUS_SHADER_PROFILE* profile) {
    return zuMakeShaderDefinesFor(pairs, text, textSize, zuGetShaderSettings(), profile);
}

// Each round takes the first pending request and relies on zuSetShaderProgram to take it off the
// pending count. The first failure ends the pass, and programs stored in earlier rounds stay in
// the cache.
int zuCompilePendingShader(const char* vertexSource, UINT vertexLength, const char* pixelSource,
                           UINT pixelLength) {
    IDirect3DDevice9* device = zuGetDevice();
    ZUS_SHADER_PROFILE profile;
    while (zuGetPendingShaderProfile(&profile) > 0) {
        D3DXMACRO pairs[ZU_SHADER_DEFINE_COUNT + 1];
        char text[ZU_SHADER_DEFINE_TEXT_SIZE];
        zuMakeShaderDefines(pairs, text, sizeof text, &profile);

        // State 1 marks a compiled program. The pointers start as null so that failPass releases
        // only what this round has made.
        ZUS_SHADER_OBJECTS made{1, nullptr, nullptr, nullptr, nullptr};
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        HRESULT hr =
            D3DXCompileShader(vertexSource, vertexLength, pairs, zuGetShaderInclude(), "main",
                              zuGetVertexShaderProfile(), 0, &code, &errors, &made.vertexTable);
        // Done before the result is checked, since a successful compile can also return a buffer,
        // holding warnings.
        dropErrors(errors);
        if (FAILED(hr))
            return failPass(made, -1);
        // Without a device this gives -2, after the bytecode is released as usual, so the pixel
        // stage below can use the device unchecked.
        hr = device ? device->CreateVertexShader(
                          static_cast<const DWORD*>(code->GetBufferPointer()), &made.vertexShader)
                    : E_FAIL;
        code->Release();
        if (FAILED(hr))
            return failPass(made, -2);

        // Both buffers of the vertex stage are already released; clearing the pointers keeps a
        // stale one from being released again.
        code = errors = nullptr;
        hr = D3DXCompileShader(pixelSource, pixelLength, pairs, zuGetShaderInclude(), "main",
                               zuGetPixelShaderProfile(), 0, &code, &errors, &made.pixelTable);
        dropErrors(errors);
        if (FAILED(hr))
            return failPass(made, -3);
        hr = device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()),
                                       &made.pixelShader);
        code->Release();
        if (FAILED(hr))
            return failPass(made, -4);
        // The cache record takes over the four objects, so they are not released here.
        zuSetShaderProgram(&made, &profile);
    }
    return 0;
}

// Compiles everything pending, not just this key, so a negative result may come from another
// request.
int zuRequestAndCompileShader(const ZUS_SHADER_KEY* key, const char* vertexSource,
                              UINT vertexLength, const char* pixelSource, UINT pixelLength) {
    zuRequestShaderKey(key);
    return zuCompilePendingShader(vertexSource, vertexLength, pixelSource, pixelLength);
}

const char* zuGetStdShaderSource(int stage, UINT* length) {
    const char* text = stage == 0 ? kStdVertexSource : kStdPixelSource;
    // The length leaves out the terminating null. Any stage other than 0 selects the pixel source,
    // and length may be null.
    if (length != nullptr)
        *length =
            static_cast<UINT>((stage == 0 ? sizeof kStdVertexSource : sizeof kStdPixelSource) - 1);
    return text;
}
