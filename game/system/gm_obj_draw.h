// Object drawing: the view and projection command, draw callbacks, the
// drawing environment and the end-of-frame layer plan.
#pragma once

#include <cstdint>

struct KY_RENDER_STATE;
struct KY_TCB;
struct OBJ_CAMERA_WORK;

// A view and projection command on the layer, from the camera (its
// orthographic projection for mode 1, else its perspective one), or from a
// default camera when null.
void objPushViewProjection(int mode, OBJ_CAMERA_WORK* camera, uint32_t layerKey);

// Copies the argument block (size bytes; none when size is 0 or the block is
// null) behind the routine and records it on the layer; the draw thread calls
// the routine with the copy.
void objDrawPushCallback(uint32_t size, void (*routine)(void* args), const void* args,
                         uint32_t layerKey);

// Sets up the drawing environment and the layer plan (objSystemInit).
void objDrawEnvInit();
// The default draw-state block that model records copy at set-up.
const KY_RENDER_STATE* objDrawGetDefaultState();

// Entry index (0-16) of the end-of-frame layer plan: the layer key played
// there and whether the 2D layer is flushed after it.
void objSetLayerPlan(int index, int32_t layerKey, int flush);
// Sets light slot 0-7 (colour r, g, b, a; intensity; direction) and marks it on.
void objSetLight(int slot, const float colour[4], float intensity, const float dir[3]);

// The particle-effect server task "ES_EFFECT_SERVER" (group mask 1 << index).
void objEffectServerCreate(int groupIndex);
void objEffectServerKill();

// The draw-thread callback the object manager records each frame: plays the
// game's draw layers in the order of the layer plan.
void objFrameEndCallback(KY_TCB* task);
