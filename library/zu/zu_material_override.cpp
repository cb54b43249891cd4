// The override and fog setters the framework's render state calls at every
// frame. They only write the recorded values, which live with the set-up, so
// that this file can be replaced on its own.
#include "library/zu/zu_material.h"

namespace {

void setColour(ZUS_COLOR_OVERRIDE* o, int mode, float r, float g, float b) {
    o->mode = mode;
    o->rgb[0] = r;
    o->rgb[1] = g;
    o->rgb[2] = b;
}

}  // namespace

void zuSetDiffuseOverride(int mode, float r, float g, float b) {
    setColour(&zuDrawOverrides.diffuse, mode, r, g, b);
}

void zuSetAmbientOverride(int mode, float r, float g, float b) {
    setColour(&zuDrawOverrides.ambient, mode, r, g, b);
}

void zuSetSpecularOverride(int mode, float r, float g, float b) {
    setColour(&zuDrawOverrides.specular, mode, r, g, b);
}

void zuSetDiffuseAlphaOverride(int mode, float value) {
    zuDrawOverrides.diffuseAlphaMode = mode;
    zuDrawOverrides.diffuseAlpha = value;
}

void zuSetTextureMatrixOverride(int mode, const ZUS_MATRIX* matrix) {
    zuDrawOverrides.textureMatrixMode = mode;
    if (matrix != nullptr) {
        zuDrawOverrides.textureMatrix = *matrix;
    }
}

void zuSetBlendOverride(int preset) { zuDrawOverrides.blendPreset = preset; }

void zuSetTexOffsetOverride(int stage, int mode, float u, float v) {
    if (static_cast<unsigned>(stage) >= ZU_TEXOFFSET_STAGES) {
        return;
    }
    ZUS_TEXOFFSET_OVERRIDE& o = zuDrawOverrides.texOffset[stage];
    o.mode = mode;
    o.u = u;
    o.v = v;
}

void zuSetFogEnable(int on) { zuFogState.enable = on; }

void zuSetFogColor(float r, float g, float b) {
    zuFogState.color[0] = r;
    zuFogState.color[1] = g;
    zuFogState.color[2] = b;
}

// Equal start and end give an infinite scale, which the shader clamps.
void zuSetFogRange(float start, float end) {
    zuFogState.start = start;
    zuFogState.end = end;
    zuFogState.scale = 1.0f / (end - start);
}
