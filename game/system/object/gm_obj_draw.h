// Object drawing. On the game thread, during the object manager's draw pass:
// the standard draw routine and its model, effect and sprite parts, the
// object transform, the stepping of motions and sprite animations, the
// motion-setting operations, the view, callback and matrix commands and the
// colour-fade objects. On the draw thread: the ten draw handlers the
// recorded commands name, the drawing environment (lights, ambient, default
// draw state) and the end-of-frame callback that plays the game's layers in
// the order of the layer plan; and the particle-effect server task.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/include/gm_obj_sys.h"
#include "game/include/gm_obj_work.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_matrix.h"

struct GM_OBJ_EFFECT;
struct GM_OBJ_MODEL;
struct GM_OBJ_SPRITE;
struct GM_OBJ_WORK;
struct KY_EFFECT;
struct KY_RENDER_STATE;
struct KY_TCB;
struct OBJ_CAMERA_WORK;
struct ZUS_MOTION;
struct ZUS_NODE_TRANSFORM;
struct ZUS_OBJECT;
struct ZUS_TEXLIST;

// A call command's routine: called on the draw thread with the copy of its
// argument block.
using GM_OBJ_CALL_PROC = void (*)(void* args);

// ---- the layer plan and the end-of-frame environment ----

constexpr int GM_OBJ_LAYER_PLAN_SIZE = 17;

struct GM_OBJ_LAYER_PLAN {
    int32_t keys[GM_OBJ_LAYER_PLAN_SIZE];   // -1 empty
    uint8_t flush[GM_OBJ_LAYER_PLAN_SIZE];  // the sorted pass runs after the entry
};

// What the end-of-frame callback and the handlers of its frame read: a copy
// taken on the game thread when the callback is recorded, so the draw thread
// never reads what the game thread writes.
struct GM_OBJ_FRAME_ENV {
    GM_OBJ_DRAW_ENV env;
    GM_OBJ_LAYER_PLAN plan;
    uint32_t runFlagsA;
    uint32_t runFlagsB;
};

// ---- drawing (game thread) ----

// The usual draw routine: the model, effect and sprite records, each once ready.
void objDrawStandard(GM_OBJ_WORK* obj);
void objDrawModelAt(GM_OBJ_WORK* obj, GM_OBJ_MODEL* model);
void objDrawEffectAt(GM_OBJ_WORK* obj, GM_OBJ_EFFECT* effect);
void objDrawSpriteAt(GM_OBJ_WORK* obj, GM_OBJ_SPRITE* sprite);
// Position, rotations and scale in the object's fixed point; each may be
// null. The motions advance and the display flags get the end bits.
void objDrawModel(const GM_OBJ_VEC* scale, GM_OBJ_MODEL* model, const GM_OBJ_VEC* pos,
                  const GM_OBJ_ANGLE* rot, uint32_t* dispFlags);
void objDrawSprite(const GM_OBJ_ANGLE* rot, const GM_OBJ_VEC* pos, GM_OBJ_SPRITE* sprite,
                   const GM_OBJ_VEC* scale, uint32_t* dispFlags);
void objDrawEffect(const GM_OBJ_ANGLE* rot, const GM_OBJ_VEC* scale, GM_OBJ_EFFECT* effect,
                   const GM_OBJ_VEC* pos, uint32_t* dispFlags);
// The object transform objDrawModel pushes (d: the display flags).
void objModelTransform(ZUS_MATRIX* out, const GM_OBJ_VEC* scale, const GM_OBJ_MODEL* model,
                       const GM_OBJ_VEC* pos, const GM_OBJ_ANGLE* rot, uint32_t d);

// Steps a model's node motions (returns GM_DISP_MOTION_END when channel 0
// ended or wrapped) and its material motion (GM_DISP_MAT_MOTION_END).
uint32_t objModelStepMotion(GM_OBJ_MODEL* model, uint32_t dispFlags);
uint32_t objModelStepMatMotion(GM_OBJ_MODEL* model, uint32_t dispFlags);

// Motions. The object forms clear GM_DISP_LOOP and GM_DISP_MOTION_END first;
// a model without a motion instance ignores them.
void objSetMotion(GM_OBJ_WORK* obj, int32_t motionId);
void objSetMotionRaw(GM_OBJ_WORK* obj, int32_t motionId);
void objBlendMotion(GM_OBJ_WORK* obj, int32_t motionId);
void objBlendModelMotion(GM_OBJ_MODEL* model, int32_t motionId);
void objChangeMotion(GM_OBJ_WORK* obj, int32_t motionId, int loop, int blend);
void objSetMotionByFacing(GM_OBJ_WORK* obj, int32_t leftId, int32_t rightId);
void objBlendMotionByFacing(GM_OBJ_WORK* obj, int32_t leftId, int32_t rightId);
void objSetChannelMotion(GM_OBJ_MODEL* model, int channel, int32_t motionId);
int32_t objGetMotionId(GM_OBJ_WORK* obj, int channel);
void objSetMatMotion(GM_OBJ_WORK* obj, int32_t index);
void objSetModelMatMotion(GM_OBJ_MODEL* model, int32_t index);

// Effects.
void objEffectStop(GM_OBJ_WORK* obj);
void objEffectDrawInst(KY_EFFECT* inst, ZUS_TEXLIST* texList, uint32_t layerKey);

// Commands.
// A view and projection command on the layer, from the camera (its
// orthographic projection for mode 1, else its perspective one), or from a
// default camera when null. The view also goes to the particle system.
void objPushViewProjection(int mode, OBJ_CAMERA_WORK* camera, uint32_t layerKey);
// The same with the camera table's record (none for a negative index); the
// second on the camera's own layer.
void objPushViewForCamera(int mode, uint32_t layerKey, int cameraIndex);
void objPushViewForCameraOwnLayer(int mode, int cameraIndex);
// Copies the argument block (size bytes; none when size is 0 or the block is
// null) behind the routine and records it on the layer; the draw thread calls
// the routine with the copy. Returns the copy, which the game thread may
// still change until the list is handed over (null when nothing was recorded
// or nothing copied).
void* objDrawPushCallback(uint32_t size, GM_OBJ_CALL_PROC routine, const void* args,
                          uint32_t layerKey);
// On the draw thread: pops the matrix stack; pushes it and multiplies the top
// by the matrix (identity when null), handing view x top to the 3D primitives.
void objPushMatrixPop(uint32_t layerKey);
void objPushMatrixMul(uint32_t layerKey, const ZUS_MATRIX* matrix);
// The manager's 2D step: the 2D camera on layer 6, the sprites sorted and flushed.
void objFlush2D();

// Colour-fade objects: the work begins with the object record and the fade
// record follows it; the kinds append their own fields.
struct GM_OBJ_FADE_WORK {
    GM_OBJ_WORK obj;
    UR_FADE_WORK fade;
};
// An object of group 3, priority 0x1A00 and category 7 without range check,
// hit rectangles, terrain or after-state routine, drawing its fade (priority
// 0xEFFF, the layer, length 1.0). Null for a work smaller than
// GM_OBJ_FADE_WORK.
GM_OBJ_WORK* gmCreateFadeObject(size_t workSize, int32_t layer);
void objFadeDraw(GM_OBJ_WORK* obj);
int objFadeIsDone(GM_OBJ_WORK* obj);
// Starts the fade from the colour to the colour (bytes) over frames, with the
// record's own priority and layer; keep 0 clears the record first.
void objSetColorFade(GM_OBJ_WORK* obj, int r0, int g0, int b0, int a0, int r1, int g1, int b1,
                     int a1, float frames, int keep);

// ---- the drawing environment (game thread) ----

// Sets up the drawing environment, the default draw-state block and the
// layer plan, installs the draw procedures and the 2D layer's key mode
// (objSystemInit).
void objDrawEnvInit();
// The default draw-state block that model records copy at set-up.
const KY_RENDER_STATE* objDrawGetDefaultState();
// Entry index (0-16) of the layer plan: the layer key played there (-1
// none) and whether the sorted pass runs after it.
void objSetLayerPlan(int index, int32_t layerKey, int flush);
// Sets light slot 0-7 (colour r, g, b, a; intensity; direction) and marks it on.
void objSetLight(int slot, const float colour[4], float intensity, const float dir[3]);
// Records the end-of-frame callback with a copy of the environment (the manager, each frame).
void objPushFrameEnd();

// ---- the draw thread ----

void objDrawDispatch(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
// The frame's environment copy while the end-of-frame callback plays the
// layers; the environment after init otherwise.
const GM_OBJ_FRAME_ENV* objDrawGetFrameEnv();
// The material set-up while a command with a material routine draws: the
// routine with the command's word. Install returns the previous set-up.
int objMaterialThunk(ZUS_DRAW_CONTEXT* context);
ZU_MATERIAL_CALLBACK objMaterialThunkInstall();
void objSortedDispatch(KY_DRAW_CMD* item, uint32_t a, uint32_t b);
// The end-of-frame callback: ambient and lights, then the layer plan. Its
// data word is the frame's GM_OBJ_FRAME_ENV.
void objFrameEndCallback(KY_TCB* task);
// Lights the slots of the mask from the frame's environment, the others off.
void objLightsByMask(uint32_t mask);
void objLightsRestore();
// Plays the layer plan of an environment copy with the given players (the
// end-of-frame callback passes kyDrawRunLayer and kyDrawFlushSorted).
void objPlayLayerPlan(const GM_OBJ_FRAME_ENV* frame, void (*runLayer)(uint32_t, uint32_t, uint32_t),
                      void (*flushSorted)());

// ---- the particle-effect server ----

// Resets the particle system and creates "ES_EFFECT_SERVER" (group mask
// 1 << min(index, 14)), which collects the instances killed during the frame.
void objEffectServerCreate(int groupIndex);
void objEffectServerKill();
