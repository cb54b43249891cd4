#version 450 core
// Screen distortion meshes: the screen texture's sample times the vertex colour.
in vec4 v_Color0;
in vec4 v_TexCoord0;

layout(binding = 0) uniform sampler2D s_Tex;
layout(location = 0) out vec4 o_Color;

void EffObjPS() {
    o_Color = texture(s_Tex, v_TexCoord0.xy) * v_Color0;
}
