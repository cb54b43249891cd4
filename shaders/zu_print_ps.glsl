#version 450 core
// The debug print's pixel stage: the font texel tinted by the character's
// colour. The positions come pre-transformed (no vertex shader).
in vec4 v_Color0;
in vec4 v_TexCoord0;

layout(binding = 0) uniform sampler2D s_PrintTex;
layout(location = 0) out vec4 o_Color;

void PrintPS() {
    o_Color = texture(s_PrintTex, v_TexCoord0.xy) * v_Color0;
}
