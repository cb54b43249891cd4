#version 450 core
// The pixel stages of 2D primitives: pre-transformed vertices with a colour
// and, when textured, one coordinate set (no vertex shader runs). Entries:
// Prim2DPS the vertex colour, Prim2DTexMulPS the texel times the vertex
// colour, Prim2DTexRepPS the texel alone.
in vec4 v_Color0;
in vec4 v_TexCoord0;

layout(binding = 0) uniform sampler2D s_Tex;
layout(location = 0) out vec4 o_Color;

void Prim2DPS() {
    o_Color = v_Color0;
}

void Prim2DTexMulPS() {
    o_Color = texture(s_Tex, v_TexCoord0.xy) * v_Color0;
}

void Prim2DTexRepPS() {
    o_Color = texture(s_Tex, v_TexCoord0.xy);
}
