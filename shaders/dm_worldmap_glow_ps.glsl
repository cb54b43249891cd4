#version 450 core
// The world map's glow filter, pixel stage: the mean of the four taps along
// one axis (the first quad filters along x, the second along y), opaque.
in vec2 v_Tap0;
in vec2 v_Tap1;
in vec2 v_Tap2;
in vec2 v_Tap3;

layout(binding = 0) uniform sampler2D s_Source;
layout(location = 0) out vec4 o_Color;

void WorldMapGlowPS() {
    vec3 sum = texture(s_Source, v_Tap0).rgb + texture(s_Source, v_Tap1).rgb +
               texture(s_Source, v_Tap2).rgb + texture(s_Source, v_Tap3).rgb;
    o_Color = vec4(sum * 0.25, 1.0);
}
