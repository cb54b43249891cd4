#include "library/zu/zu_material.h"

// The overrides and the fog are kept by the material set-up, which is not
// built yet; until then these setters store nothing.

// Stands for the diffuse override for now.
void zuSetDiffuseOverride(int, float, float, float) {}
// Stands for the ambient override for now.
void zuSetAmbientOverride(int, float, float, float) {}
// Stands for the specular override for now.
void zuSetSpecularOverride(int, float, float, float) {}
// Stands for the diffuse-alpha override for now.
void zuSetDiffuseAlphaOverride(int, float) {}
// Stands for the texture-matrix override for now.
void zuSetTextureMatrixOverride(int, const ZUS_MATRIX*) {}
// Stands for the blend preset override for now.
void zuSetBlendOverride(int) {}
// Stands for a stage's texture-offset override for now.
void zuSetTexOffsetOverride(int, int, float, float) {}
// Stands for the global fog switch for now.
void zuSetFogEnable(int) {}
// Stands for the fog colour for now.
void zuSetFogColor(float, float, float) {}
// Stands for the fog range for now.
void zuSetFogRange(float, float) {}
