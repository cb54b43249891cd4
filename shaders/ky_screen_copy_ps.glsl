#version 450 core
// The screen copy's pixel stage: the texel's colour, always opaque.
in vec4 v_TexCoord0;

layout(binding = 0) uniform sampler2D s_ScreenTex;
layout(location = 0) out vec4 o_Color;

void ScreenCopyPS() {
    o_Color = vec4(texture(s_ScreenTex, v_TexCoord0.xy).rgb, 1.0);
}
