#version 450 core
// The under-water distortion, vertex stage: pre-transformed target pixels,
// moved by (-0.5, -0.5) and mapped to clip space with the viewport's size
// (the layer moves every result half a pixel forward again, so the frame
// copy lines up texel for texel); colour and the three coordinates pass on.
layout(location = 0) in vec4 a_Position;
layout(location = 4) in vec4 a_Color0;
layout(location = 6) in vec4 a_TexCoord0;
layout(location = 7) in vec4 a_TexCoord1;
layout(location = 8) in vec4 a_TexCoord2;

out vec4 v_Color0;
out vec2 v_TexCoord0;
out vec2 v_TexCoord1;
out vec2 v_TexCoord2;

void main_VS() {
    vec2 p = a_Position.xy - vec2(0.5);
    gl_Position = vec4(p.x / d3d9_Viewport.z * 2.0 - 1.0, 1.0 - p.y / d3d9_Viewport.w * 2.0, a_Position.z, 1.0);
    v_Color0 = a_Color0;
    v_TexCoord0 = a_TexCoord0.xy;
    v_TexCoord1 = a_TexCoord1.xy;
    v_TexCoord2 = a_TexCoord2.xy;
}
