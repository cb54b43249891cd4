#version 450 core
// The world map's glow filter, vertex stage: pre-transformed pixel positions,
// moved back by half a pixel and mapped to clip space with the viewport's
// size (the layer moves the result half a pixel forward again, so tap 0 of
// each texel lands on its own pixel), and the four taps' coordinates.
layout(location = 0) in vec4 a_Position;
layout(location = 6) in vec4 a_TexCoord0;
layout(location = 7) in vec4 a_TexCoord1;
layout(location = 8) in vec4 a_TexCoord2;
layout(location = 9) in vec4 a_TexCoord3;

out vec2 v_Tap0;
out vec2 v_Tap1;
out vec2 v_Tap2;
out vec2 v_Tap3;

void WorldMapGlowVS() {
    vec2 p = a_Position.xy - vec2(0.5);
    gl_Position = vec4(p.x / d3d9_Viewport.z * 2.0 - 1.0, 1.0 - p.y / d3d9_Viewport.w * 2.0, a_Position.z, 1.0);
    v_Tap0 = a_TexCoord0.xy;
    v_Tap1 = a_TexCoord1.xy;
    v_Tap2 = a_TexCoord2.xy;
    v_Tap3 = a_TexCoord3.xy;
}
