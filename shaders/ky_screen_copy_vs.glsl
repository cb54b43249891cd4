#version 450 core
// The screen copy's vertex stage: pre-transformed pixel positions, moved back
// by half a pixel and mapped to clip space with the target's size. The layer
// moves every vertex shader's result half a pixel forward again, so texel
// centres land on pixel centres and the copy is exact.
layout(location = 0) in vec4 a_Position;
layout(location = 6) in vec4 a_TexCoord0;

uniform vec4 c_TargetSize;  // width, height in pixels

out vec4 v_TexCoord0;

void ScreenCopyVS() {
    vec2 p = a_Position.xy - vec2(0.5);
    gl_Position = vec4(p.x / c_TargetSize.x * 2.0 - 1.0, 1.0 - p.y / c_TargetSize.y * 2.0, a_Position.z, 1.0);
    v_TexCoord0 = a_TexCoord0;
}
