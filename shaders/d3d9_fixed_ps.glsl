#version 450 core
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
