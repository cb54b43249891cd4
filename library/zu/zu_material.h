// Material set-up: the draw overrides and the fog.
#pragma once

#include "library/zu/zu_matrix.h"

// Override modes: 1 replace, 2 add, 3 multiply.
void zuSetDiffuseOverride(int mode, float r, float g, float b);
void zuSetAmbientOverride(int mode, float r, float g, float b);
void zuSetSpecularOverride(int mode, float r, float g, float b);
void zuSetDiffuseAlphaOverride(int mode, float value);
void zuSetTextureMatrixOverride(int mode, const ZUS_MATRIX* matrix);
// 0 normal alpha, 1 additive, 2 subtractive.
void zuSetBlendOverride(int preset);
void zuSetTexOffsetOverride(int stage, int mode, float u, float v);

void zuSetFogEnable(int on);
void zuSetFogColor(float r, float g, float b);
void zuSetFogRange(float start, float end);
