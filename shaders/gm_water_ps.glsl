#version 450 core
// The under-water distortion, pixel stage: the frame copy read at its own
// place shifted by the offset map's alpha and blue (up to half a percent of
// the target either way), times the vertex colour and the gray map; opaque.
in vec4 v_Color0;
in vec2 v_TexCoord0;
in vec2 v_TexCoord1;
in vec2 v_TexCoord2;

layout(binding = 0) uniform sampler2D s_TexColor;
layout(binding = 1) uniform sampler2D s_TexOffset;
layout(binding = 2) uniform sampler2D s_TexGray;
layout(location = 0) out vec4 o_Color;

void main_PS() {
    vec4 o = texture(s_TexOffset, v_TexCoord1);
    vec2 uv = v_TexCoord0 + vec2(o.w, o.z) * 0.01 - 0.005;
    vec4 colour = texture(s_TexColor, uv) * v_Color0 * texture(s_TexGray, v_TexCoord2);
    o_Color = vec4(colour.rgb, 1.0);
}
