#version 450 core
// Screen distortion meshes: pre-transformed pixel positions, moved back by
// half a pixel and mapped to clip space with the viewport's size. The layer
// moves every vertex shader's result half a pixel forward again, so a vertex
// whose texture coordinate is its own position shows the texel under it.
layout(location = 0) in vec4 a_Position;
layout(location = 4) in vec4 a_Color0;
layout(location = 6) in vec4 a_TexCoord0;

out vec4 v_Color0;
out vec4 v_TexCoord0;

void EffObjVS() {
    vec2 p = a_Position.xy - vec2(0.5);
    gl_Position = vec4(p.x / d3d9_Viewport.z * 2.0 - 1.0, 1.0 - p.y / d3d9_Viewport.w * 2.0, a_Position.z, 1.0);
    v_Color0 = a_Color0;
    v_TexCoord0 = a_TexCoord0;
}
