/*
 * Owns the one default render state: objDrawEnvInit fills it, and objDrawGetDefaultState hands out
 * a pointer to that same block, which reads as zeros until the init has run. The recording, light,
 * layer-plan and effect-server calls do nothing.
 */
#include "game/system/gm_obj_draw.h"

#include <cstring>
#include <initializer_list>

#include "library/morwell/source/library/ky_rstate.h"

namespace {

KY_RENDER_STATE defaultState;

void initDefaultState(KY_RENDER_STATE* s) {
    std::memset(s, 0, sizeof(*s));
    for (KY_COLOR_OVERRIDE* c : {&s->color1, &s->color2, &s->color3})
        *c = KY_COLOR_OVERRIDE{3, 1.0f, 1.0f, 1.0f};
    // Maps the texture coordinates of -1..1 onto 0..1.
    ZUS_MATRIX m;
    zuMakeUnitMatrix(&m);
    // The offset goes in before the scale so that it is not halved itself: -1 * 0.5 + 0.5 gives 0
    // and 1 * 0.5 + 0.5 gives 1.
    zuTranslateMatrix(&m, &m, 0.5f, 0.5f, 0.0f);
    zuScaleMatrix(&m, &m, 0.5f, 0.5f, 0.0f);
    s->texMatrixMode = 1;
    s->texMatrix = m;
    s->alphaMode = 3;
    s->alpha = 1.0f;
    s->blendPreset = 0;
    for (KY_TEXOFFSET_OVERRIDE& t : s->texOffset)
        t = KY_TEXOFFSET_OVERRIDE{2, 0.0f, 0.0f};
    s->fogEnable = 0;
    s->depthTest = 1;
    s->depthWrite = 1;
    s->depthCompare = 4;
}

}  // namespace

const KY_RENDER_STATE* objDrawGetDefaultState() { return &defaultState; }

// The least form of object drawing: nothing is recorded and the layer plan
// plays nothing.

void objPushViewProjection(int, OBJ_CAMERA_WORK*, uint32_t) {}

void objDrawPushCallback(uint32_t, void (*)(void*), const void*, uint32_t) {}

void objDrawEnvInit() { initDefaultState(&defaultState); }

void objFrameEndCallback(KY_TCB*) {}

void objSetLayerPlan(int, int32_t, int) {}

void objSetLight(int, const float*, float, const float*) {}

void objEffectServerCreate(int) {}

void objEffectServerKill() {}
