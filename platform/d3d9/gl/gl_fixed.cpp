// The fixed-function stand-ins: the built-in GLSL of shaders/ compiled for
// the states of a draw made without shaders, so that each program runs only
// the code those states ask for (an untextured draw samples nothing).
#include "platform/d3d9/gl/gl_backend.h"

namespace d3d9 {

namespace {

// One textured stage in 14 bits: unit, coordinate set, colour operation and
// arguments, alpha operation and arguments (2 bits each, see below).
constexpr int kStageBits = 14;

// Operations as the stand-in knows them: SELECTARG1, SELECTARG2, anything
// else MODULATE; alpha DISABLE keeps the current alpha.
uint64_t operationCode(DWORD op, bool alpha) {
    if (op == D3DTOP_SELECTARG1)
        return 1;
    if (op == D3DTOP_SELECTARG2)
        return 2;
    return alpha && op == D3DTOP_DISABLE ? 0 : 3;
}

// Arguments: CURRENT, TEXTURE, anything else the vertex colour.
uint64_t argumentCode(DWORD arg) {
    switch (arg & 15) {
        case D3DTA_CURRENT: return 1;
        case D3DTA_TEXTURE: return 2;
        default: return 0;
    }
}

// The text with `defines` placed after its #version line.
std::string withDefines(const char* source, const std::string& defines) {
    std::string text = source;
    size_t line = text.find('\n');
    return text.substr(0, line + 1) + defines + text.substr(line + 1);
}

}  // namespace

// Stages 0 and 1 run up to the first disabled one; a stage without a texture
// passes the current colour through and takes no part in the key.
FixedKey fixedPixelKey(const Device& device) {
    FixedKey key = 0;
    uint64_t count = 0;
    for (int s = 0; s < 2; ++s) {
        const auto& t = device.stageStates[s];
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        if (!device.textures[s])
            continue;
        uint64_t stage =
            uint64_t(s) | uint64_t((t[D3DTSS_TEXCOORDINDEX] & 7) == 1) << 1 |
            operationCode(t[D3DTSS_COLOROP], false) << 2 | argumentCode(t[D3DTSS_COLORARG1]) << 4 |
            argumentCode(t[D3DTSS_COLORARG2]) << 6 | operationCode(t[D3DTSS_ALPHAOP], true) << 8 |
            argumentCode(t[D3DTSS_ALPHAARG1]) << 10 | argumentCode(t[D3DTSS_ALPHAARG2]) << 12;
        key |= stage << (2 + count * kStageBits);
        ++count;
    }
    return key | count;
}

D3D9ShaderInfo fixedPixelShader(FixedKey key) {
    // Back to the template's numbers: operations one above their codes
    // (1 keep, 2 select 1, 3 select 2, 4 modulate); arguments as coded
    // (0 diffuse, 1 current, 2 texture).
    const int count = int(key & 3);
    std::string defines = "#define FIXED_STAGES " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) {
        const uint64_t stage = key >> (2 + i * kStageBits);
        auto field = [&](int at) { return int((stage >> at) & 3); };
        const std::string n = std::to_string(i);
        // An operation and its two arguments, from the bits at `at`.
        auto combiner = [&](const char* what, int at) {
            return "#define FIXED_" + std::string(what) + n + " ivec3(" +
                   std::to_string(field(at) + 1) + ", " + std::to_string(field(at + 2)) + ", " +
                   std::to_string(field(at + 4)) + ")\n";
        };
        defines += "#define FIXED_SAMPLER" + n + " s_Stage" + std::to_string(stage & 1) + "\n";
        defines +=
            "#define FIXED_COORD" + n + " v_TexCoord" + std::to_string((stage >> 1) & 1) + "\n";
        defines += combiner("COLOUR", 2) + combiner("ALPHA", 8);
    }
    D3D9ShaderInfo info;
    info.stage = D3D9_STAGE_PIXEL;
    info.glsl = withDefines(builtinShaderSource("d3d9_fixed_ps.glsl"), defines);
    return info;
}

D3D9ShaderInfo fixedVertexShader(bool pretransformed) {
    D3D9ShaderInfo info;
    info.stage = D3D9_STAGE_VERTEX;
    info.glsl = withDefines(
        builtinShaderSource("d3d9_fixed_vs.glsl"),
        std::string("#define FIXED_PRETRANSFORMED ") + (pretransformed ? "1" : "0") + "\n");
    return info;
}

}  // namespace d3d9
