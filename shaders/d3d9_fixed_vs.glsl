#version 450 core
// The vertex stage of draws made without a vertex shader, compiled for
// pre-transformed vertices (POSITIONT, XYZRHW: FIXED_PRETRANSFORMED 1, the
// default) and for untransformed ones (0). Pre-transformed vertices are mapped
// from viewport pixels to clip space with w = 1 / rhw; untransformed positions
// are taken as clip-space positions (the identity transforms). The layer
// declares d3d9_Viewport and appends the pixel-centre offset.
layout(location = 0) in vec4 a_Position;
layout(location = 4) in vec4 a_Color0;
layout(location = 6) in vec4 a_TexCoord0;
layout(location = 7) in vec4 a_TexCoord1;

out vec4 v_Color0;
out vec4 v_TexCoord0;
out vec4 v_TexCoord1;

#ifndef FIXED_PRETRANSFORMED
#define FIXED_PRETRANSFORMED 1
#endif

void main() {
#if FIXED_PRETRANSFORMED
    float w = a_Position.w != 0.0 ? 1.0 / a_Position.w : 1.0;
    vec2 ndc = vec2((a_Position.x - d3d9_Viewport.x) / d3d9_Viewport.z * 2.0 - 1.0,
                    1.0 - (a_Position.y - d3d9_Viewport.y) / d3d9_Viewport.w * 2.0);
    gl_Position = vec4(ndc * w, a_Position.z * w, w);
#else
    gl_Position = vec4(a_Position.xyz, 1.0);
#endif
    v_Color0 = a_Color0;
    v_TexCoord0 = a_TexCoord0;
    v_TexCoord1 = a_TexCoord1;
}
