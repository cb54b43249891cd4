#version 450 core
// The screen copy's vertex stage: pre-transformed pixel positions, moved back
// by half a pixel and mapped to clip space with the viewport's size (the
// layer's own uniform d3d9_Viewport, so no constant register is used). The layer
// moves every vertex shader's result half a pixel forward again, so texel
// centres land on pixel centres and the copy is exact.
layout(location = 0) in vec4 a_Position;
layout(location = 6) in vec4 a_TexCoord0;

out vec4 v_TexCoord0;

void ScreenCopyVS() {
    vec2 p = a_Position.xy - vec2(0.5);
    gl_Position = vec4(p.x / d3d9_Viewport.z * 2.0 - 1.0, 1.0 - p.y / d3d9_Viewport.w * 2.0, a_Position.z, 1.0);
    v_TexCoord0 = a_TexCoord0;
}
