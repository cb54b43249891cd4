#include "game/system/gm_obj_draw.h"

// The least form of object drawing: nothing is recorded and the layer plan
// plays nothing.

void objPushViewProjection(int, OBJ_CAMERA_WORK*, uint32_t) {}

void objDrawPushCallback(uint32_t, void (*)(void*), const void*, uint32_t) {}

void objDrawEnvInit() {}

void objFrameEndCallback(KY_TCB*) {}

void objSetLayerPlan(int, int32_t, int) {}

void objSetLight(int, const float*, float, const float*) {}

void objEffectServerCreate(int) {}

void objEffectServerKill() {}
