// The built-in GLSL of the layer; the same text as shaders/d3d9_fixed_vs.glsl
// and shaders/d3d9_fixed_ps.glsl (a test keeps the two in step).
#include "platform/d3d9/gl/gl_backend.h"

#include <cstring>

namespace d3d9 {

const char* builtinShaderSource(const char* name) {
    static const char* const kFixedVs = R"glsl(#version 450 core
// The vertex stage of draws made without a vertex shader. Pre-transformed
// vertices (POSITIONT, XYZRHW) are mapped from viewport pixels to clip space
// with w = 1 / rhw; untransformed positions are taken as clip-space positions
// (the identity transforms). The layer appends the pixel-centre offset.
layout(location = 0) in vec4 a_Position;
layout(location = 4) in vec4 a_Color0;
layout(location = 6) in vec4 a_TexCoord0;
layout(location = 7) in vec4 a_TexCoord1;

uniform vec4 u_Viewport;  // x, y, width, height in pixels
uniform int u_PreTransformed;

out vec4 v_Color0;
out vec4 v_TexCoord0;
out vec4 v_TexCoord1;

void main() {
    if (u_PreTransformed != 0) {
        float w = a_Position.w != 0.0 ? 1.0 / a_Position.w : 1.0;
        vec2 ndc = vec2((a_Position.x - u_Viewport.x) / u_Viewport.z * 2.0 - 1.0,
                        1.0 - (a_Position.y - u_Viewport.y) / u_Viewport.w * 2.0);
        gl_Position = vec4(ndc * w, a_Position.z * w, w);
    } else {
        gl_Position = vec4(a_Position.xyz, 1.0);
    }
    v_Color0 = a_Color0;
    v_TexCoord0 = a_TexCoord0;
    v_TexCoord1 = a_TexCoord1;
}
)glsl";
    static const char* const kFixedPs = R"glsl(#version 450 core
// The pixel stage of draws made without a pixel shader: texture stages 0 and 1
// with the operations DISABLE, SELECTARG1, SELECTARG2 and MODULATE over the
// arguments DIFFUSE, CURRENT and TEXTURE. A stage without a texture passes
// the current colour through, so untextured draws show the vertex colour and
// alpha. The layer appends the alpha test.
in vec4 v_Color0;
in vec4 v_TexCoord0;
in vec4 v_TexCoord1;

layout(binding = 0) uniform sampler2D s_Stage0;
layout(binding = 1) uniform sampler2D s_Stage1;
uniform ivec4 u_StageColor[2];  // operation, argument 1, argument 2, texture coordinate index
uniform ivec4 u_StageAlpha[2];  // operation, argument 1, argument 2, texture bound
layout(location = 0) out vec4 o_Color;

vec4 stageArgument(int code, vec4 current, vec4 texel) {
    int source = code & 15;
    if (source == 1) return current;
    if (source == 2) return texel;
    return v_Color0;
}

vec4 stageOperation(int op, vec4 a, vec4 b) {
    if (op == 2) return a;
    if (op == 3) return b;
    return a * b;
}

void main() {
    vec4 current = v_Color0;
    for (int s = 0; s < 2; ++s) {
        ivec4 c = u_StageColor[s];
        ivec4 a = u_StageAlpha[s];
        if (c.x == 1) break;
        if (a.w == 0) continue;
        vec2 uv = (c.w & 7) == 1 ? v_TexCoord1.xy : v_TexCoord0.xy;
        vec4 texel = s == 0 ? texture(s_Stage0, uv) : texture(s_Stage1, uv);
        vec3 rgb = stageOperation(c.x, stageArgument(c.y, current, texel), stageArgument(c.z, current, texel)).rgb;
        float alpha = current.a;
        if (a.x != 1) alpha = stageOperation(a.x, stageArgument(a.y, current, texel), stageArgument(a.z, current, texel)).a;
        current = vec4(rgb, alpha);
    }
    o_Color = current;
}
)glsl";
    if (std::strcmp(name, "d3d9_fixed_vs.glsl") == 0) return kFixedVs;
    if (std::strcmp(name, "d3d9_fixed_ps.glsl") == 0) return kFixedPs;
    return nullptr;
}

}  // namespace d3d9
