// The drawing environment, the layer plan, the end-of-frame callback and the
// particle-effect server.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/include/gm_obj_sys.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_light.h"

namespace {

// Handed out by pointer through objDrawGetDefaultState, so it has to stay in place; objDrawEnvInit
// fills it.
KY_RENDER_STATE defaultState;
// The game thread's plan. The draw thread sees the copy that objPushFrameEnd takes.
GM_OBJ_LAYER_PLAN layerPlan;
GS_TASK_HEADER* effectServer = nullptr;

// Draw thread: the environment of the frame being played, or null outside
// the end-of-frame callback.
const GM_OBJ_FRAME_ENV* drawFrame = nullptr;

void initDefaultState(KY_RENDER_STATE* s) {
    std::memset(s, 0, sizeof(*s));
    for (KY_COLOR_OVERRIDE* c : {&s->color1, &s->color2, &s->color3})
        *c = KY_COLOR_OVERRIDE{3, 1.0f, 1.0f, 1.0f};
    // Maps the texture coordinates of -1..1 onto 0..1.
    ZUS_MATRIX m;
    zuMakeUnitMatrix(&m);
    zuTranslateMatrix(&m, &m, 0.5f, 0.5f, 0.0f);
    // The scale is given last but applies to the coordinate first: -1 becomes -0.5, then 0. With
    // the two calls swapped, -1 would end at -0.25.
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

void initEnv(GM_OBJ_DRAW_ENV* env) {
    std::memset(env, 0, sizeof(*env));
    for (int i = 0; i < 3; ++i)
        env->defColour[i] = 1.0f;
    for (float& a : env->ambient)
        a = 0.8f;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Makes the direction a unit vector: three components of 0.577 have length 1.
    const float d = 1.0f / std::sqrt(3.0f);
    const ZUS_VECTOR dir = {-d, -d, -d};
    for (GM_OBJ_LIGHT_SLOT& slot : env->lights) {
        zuInitLight(&slot.light, white, 1.0f, &dir);
        slot.on = 1;
    }
    // Bit 0 alone: all slots are filled in above, but objLightsRestore lights just slot 0 until
    // the mask changes.
    env->lightMask = 1;
}

void initLayerPlan(GM_OBJ_LAYER_PLAN* plan) {
    for (int i = 0; i < GM_OBJ_LAYER_PLAN_SIZE; ++i) {
        plan->keys[i] = -1;
        plan->flush[i] = 0;
    }
    // Layer 0 is the one layer played at first, followed by the sorted pass; others need
    // objSetLayerPlan.
    plan->keys[0] = 0;
    plan->flush[0] = 1;
}

// What the handlers read outside an end-of-frame callback: the environment
// after init, made once.
const GM_OBJ_FRAME_ENV* initialFrame() {
    // Built by the init functions, not read from gmObjSys, so the draw thread does not touch what
    // the game thread writes. The static is made on the first call and then shared.
    static const GM_OBJ_FRAME_ENV frame = [] {
        GM_OBJ_FRAME_ENV f{};
        initEnv(&f.env);
        initLayerPlan(&f.plan);
        f.runFlagsA = 0x10000;
        f.runFlagsB = 2;
        return f;
    }();
    return &frame;
}

void collectEffects(GS_TASK_HEADER*) { kyEffectCollect(); }

void clearServer(GS_TASK_HEADER* header) {
    // The comparison keeps the end of an older server task from clearing the pointer to a newer
    // one.
    if (effectServer == header)
        effectServer = nullptr;
}

}  // namespace

// ---- game thread ----

void objDrawEnvInit() {
    initEnv(&gmObjSys.env);
    initDefaultState(&defaultState);
    initLayerPlan(&layerPlan);
    kyDrawSetAppProcs(objDrawDispatch, objSortedDispatch);
    // Object sprites draw on layer 6 among the game's layers.
    kyAnim2DLayerMode = 1;
    kyAnim2DLayerKey = 6;
    kyAnim2DDrawPriority = 0x2000;
}

const KY_RENDER_STATE* objDrawGetDefaultState() { return &defaultState; }

// Takes effect with the next objPushFrameEnd. A key of -1 empties the entry; a key held by two
// entries is played twice.
void objSetLayerPlan(int index, int32_t layerKey, int flush) {
    if (index < 0 || index >= GM_OBJ_LAYER_PLAN_SIZE) {
        std::fprintf(stderr, "objSetLayerPlan: no entry %d in the layer plan\n", index);
        return;
    }
    layerPlan.keys[index] = layerKey;
    layerPlan.flush[index] = flush != 0 ? 1 : 0;
}

void objSetLight(int slot, const float colour[4], float intensity, const float dir[3]) {
    if (slot < 0 || slot >= GM_OBJ_LIGHT_SLOTS) {
        std::fprintf(stderr, "objSetLight: no light slot %d\n", slot);
        return;
    }
    const ZUS_VECTOR d = {dir[0], dir[1], dir[2]};
    // Changes the slot but not lightMask, so a slot whose bit is clear stays dark after
    // objLightsRestore.
    zuInitLight(&gmObjSys.env.lights[slot].light, colour, intensity, &d);
    gmObjSys.env.lights[slot].on = 1;
}

void objPushFrameEnd() {
    auto* frame = static_cast<GM_OBJ_FRAME_ENV*>(kyDrawAlloc(sizeof(GM_OBJ_FRAME_ENV)));
    // Without the copy no callback is recorded, so the layer plan is not played for this frame.
    if (frame == nullptr)
        return;
    frame->env = gmObjSys.env;
    frame->plan = layerPlan;
    frame->runFlagsA = gmObjSys.runFlagsA;
    frame->runFlagsB = gmObjSys.runFlagsB;
    // The pointer travels as the callback's data word, which objFrameEndCallback reads back as
    // words[0].
    kyDrawPushCallbackData(objFrameEndCallback, 0x1000, reinterpret_cast<uintptr_t>(frame));
}

// ---- draw thread ----

const GM_OBJ_FRAME_ENV* objDrawGetFrameEnv() {
    return drawFrame != nullptr ? drawFrame : initialFrame();
}

void objLightsByMask(uint32_t mask) {
    const GM_OBJ_DRAW_ENV& env = objDrawGetFrameEnv()->env;
    for (int i = 0; i < GM_OBJ_LIGHT_SLOTS; ++i) {
        // Bit i stands for slot i: mask 5 lights slots 0 and 2. The others are switched off
        // explicitly, as they may still be on from the previous mask.
        if (mask & (1u << i)) {
            zuSetLight(i, &env.lights[i].light, ZU_LIGHT_PARALLEL);
            zuSwitchLight(i, 1);
        } else {
            zuSwitchLight(i, 0);
        }
    }
    zuUpdateLights();
}

void objLightsRestore() { objLightsByMask(objDrawGetFrameEnv()->env.lightMask); }

void objPlayLayerPlan(const GM_OBJ_FRAME_ENV* frame, void (*runLayer)(uint32_t, uint32_t, uint32_t),
                      void (*flushSorted)()) {
    for (int i = 0; i < GM_OBJ_LAYER_PLAN_SIZE; ++i) {
        // An empty entry is skipped whole, so its flush mark has no effect.
        if (frame->plan.keys[i] == -1)
            continue;
        runLayer(static_cast<uint32_t>(frame->plan.keys[i]), frame->runFlagsA, frame->runFlagsB);
        if (frame->plan.flush[i])
            flushSorted();
    }
}

void objFrameEndCallback(KY_TCB* task) {
    const auto* words = static_cast<const uintptr_t*>(kyTaskGetWork(task));
    const auto* frame = reinterpret_cast<const GM_OBJ_FRAME_ENV*>(words[0]);
    if (frame == nullptr)
        return;
    // Must be set before objLightsRestore, which finds the lights through objDrawGetFrameEnv and
    // would otherwise use the initial ones.
    drawFrame = frame;
    const float* a = frame->env.ambient;
    zuSetAmbientLight(a[0], a[1], a[2]);
    objLightsRestore();
    objPlayLayerPlan(frame, kyDrawRunLayer, kyDrawFlushSorted);
    // The copy lives in this list's payload: nothing may read it later.
    drawFrame = nullptr;
}

// ---- the effect server ----

void objEffectServerCreate(int groupIndex) {
    kyEffectInit();
    // Indices above 14 share group 14: 20 becomes 14, while 3 stays 3.
    const int group = groupIndex < 14 ? groupIndex : 14;
    effectServer =
        gsTaskCreate("ES_EFFECT_SERVER", group, collectEffects, clearServer, 0, 0, 0x5000, 0);
    if (effectServer == nullptr)
        std::fprintf(stderr, "objEffectServerCreate: no task for the effect server\n");
}

void objEffectServerKill() {
    if (effectServer != nullptr)
        gsTaskKill(effectServer);
    // Cleared here too, so a second kill does nothing whether or not clearServer has run by now.
    effectServer = nullptr;
}
