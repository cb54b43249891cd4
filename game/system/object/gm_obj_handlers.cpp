// The object system's draw handlers, on the draw thread: models in their rest
// pose, posed by a pose copy or by one motion, the deferred transparent
// models of the sorted pass, the view and projection, and calls.
#include <algorithm>
#include <cstring>

#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_draw_cmd.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_matmotion.h"
#include "library/zu/zu_node.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_texture.h"
#include "library/zu/zu_uniform.h"

namespace {

constexpr uint32_t kObjectTransparent = 0x2;  // the object's header flag
constexpr uint32_t kDirectParts = 0x305;      // subobjects drawn at once
// The two masks share 0x300 and split the low bits, 0x5 against 0x2, so none of those low bits is
// drawn in both passes.
constexpr uint32_t kSortedParts = 0x302;      // subobjects drawn in the sorted pass

// The material routine of the command being drawn.
GM_OBJ_MATERIAL_PROC drawnMaterial = nullptr;
// The material callback gets just the draw context, so the routine and its word wait here between
// beginState and endDraw.
uintptr_t drawnMaterialWord = 0;

enum class Posing { Rest, Pose, Motion };

// Colour multiply to user uniform 0 and, with an add weight, the colour add
// to user uniform 1, trading draw flag 0x4 for 0x8. Returns the flags.
uint32_t applyColourUniforms(uint32_t flagsB, const float* colour, const float* add) {
    // The result must be the flags of the draw that follows. For example, flags 0x4 with an add
    // weight of 0.5 set both uniforms and return 0x8; with a weight of 0 just uniform 0 is set and
    // 0x4 stays.
    if (!(flagsB & 0x4))
        return flagsB;
    if (add[3] > 0.0f) {
        zuSetUserUniform(1, add[0], add[1], add[2], add[3]);
        flagsB = (flagsB & ~0x4u) | 0x8u;
    }
    zuSetUserUniform(0, colour[0], colour[1], colour[2], colour[3]);
    return flagsB;
}

void drawObject(bool viaCall, ZUS_OBJECT* object, ZUS_MATRIX* palette, uint32_t* nodeFlags,
                uint32_t mask, uint32_t a, uint32_t b) {
    if (viaCall)
        zuCallDrawObject(object, palette, nodeFlags, mask, a, b);
    else
        zuDrawObject(object, palette, nodeFlags, mask, a, b);
}

// What a model draw sets around itself, undone in reverse.
struct DrawSetup {
    // Each flag records a step that was really taken, so endDraw can also run after an early exit,
    // when at most the lights were changed.
    bool lights = false;
    bool state = false;
    bool material = false;
};

// The command's lights (when they differ from the frame's) and its pre-draw routine.
void beginLights(DrawSetup* s, uint32_t lightMask, GM_OBJ_PREDRAW_PROC preDraw,
                 uintptr_t preDrawWord) {
    if (lightMask != objDrawGetFrameEnv()->env.lightMask) {
        objLightsByMask(lightMask);
        s->lights = true;
    }
    if (preDraw != nullptr)
        preDraw(preDrawWord);
}

// Its textures, draw state and material routine.
void beginState(DrawSetup* s, ZUS_TEXLIST* texList, const KY_RENDER_STATE* state,
                GM_OBJ_MATERIAL_PROC material, uintptr_t materialWord) {
    if (texList != nullptr)
        zuSetTexList(texList);
    if (state != nullptr) {
        kyRenderStatePush();
        kyRenderStateApply(state);
        s->state = true;
    }
    if (material != nullptr) {
        drawnMaterial = material;
        drawnMaterialWord = materialWord;
        objMaterialThunkInstall();
        s->material = true;
    }
}

void endDraw(const DrawSetup& s) {
    if (s.material) {
        zuSetMaterialCallback(nullptr);
        drawnMaterial = nullptr;
        drawnMaterialWord = 0;
    }
    if (s.state)
        kyRenderStatePop();
    if (s.lights)
        objLightsRestore();
}

void drawModel(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b, Posing posing, bool viaCall,
               bool withMaterial) {
    const auto* p = static_cast<const GM_OBJ_MODEL_CMD*>(cmd->data);
    if (p == nullptr || p->object == nullptr)
        return;
    ZUS_OBJECT* geometry = p->object;
    kyMatrixPush(nullptr);
    DrawSetup setup;
    beginLights(&setup, p->lightMask, p->preDrawProc, p->preDrawWord);
    ZUS_OBJECT* drawn = geometry;
    // The material motion is applied to a copy, so the shared model keeps its own materials. Node
    // count, radius and matrices still come from the original.
    if (withMaterial && p->matMotion != nullptr && p->matCopy != nullptr) {
        drawn = zuCopyObjectMaterials(p->matCopy, geometry, p->matMotion);
        zuApplyMaterialMotion(drawn, geometry, p->matMotion, p->matFrame);
    }

    const int nodes = std::max(geometry->nodeCount, 0);
    // Rounded up to whole groups of four words: 5 nodes give 8 words, and 8 nodes stay at 8.
    const int flagWords = (nodes + 3) & ~3;
    auto* palette = static_cast<ZUS_MATRIX*>(kyDrawScratchAlloc(sizeof(ZUS_MATRIX) * nodes));
    auto* nodeFlags = static_cast<uint32_t*>(kyDrawScratchAlloc(sizeof(uint32_t) * flagWords));
    auto* deferred = static_cast<GM_OBJ_DEFERRED*>(kyDrawScratchAlloc(sizeof(GM_OBJ_DEFERRED)));
    // The lights and the matrix push are already in effect here, so both are undone before
    // leaving. The state and material flags of the setup are still false.
    if (palette == nullptr || nodeFlags == nullptr || deferred == nullptr) {
        endDraw(setup);
        kyMatrixPop();
        return;
    }
    std::memset(palette, 0, sizeof(ZUS_MATRIX) * nodes);
    std::memset(deferred, 0, sizeof(GM_OBJ_DEFERRED));

    // The payload matrix first, then the draw thread's top, then the view.
    ZUS_MATRIX world;
    zuMultiplyMatrix(&world, kyMatrixGetTop(), p->matrix);
    // From here on world maps model space into view space, which the palette and the depth key
    // below both rely on.
    zuMultiplyMatrix(&world, &kyViewMatrix, &world);
    zuFillWords(nodeFlags, flagWords, 0);
    ZUS_MATRIX_STACK* stack = kyMatrixGetStack();
    if (posing == Posing::Motion) {
        zuCalcObjectMatricesMotion(palette, nodeFlags, geometry, p->motion, p->frame, &world, stack,
                                   1);
        zuCalcNodeHideFlags(nodeFlags, nodes, p->motion, p->frame);
    } else if (posing == Posing::Pose && p->pose != nullptr) {
        // The transforms come from the copy, node hiding from the motion when there is one. A Pose
        // command whose pose is null falls through to the rest pose.
        zuCalcObjectMatricesFromTransforms(palette, nodeFlags, geometry, p->pose, &world, stack, 1);
        if (p->motion != nullptr)
            zuCalcNodeHideFlags(nodeFlags, nodes, p->motion, p->frame);
    } else {
        zuCalcObjectMatrices(palette, nodeFlags, geometry, &world, stack, 1);
    }
    // Node overrides change the palette itself, so the sorted pass draws
    // the changed nodes too.
    if (p->nodeXform != nullptr)
        p->nodeXform(palette, geometry, p->nodeXformData);

    beginState(&setup, p->texList, p->drawState, p->materialProc, p->materialWord);
    // Read after beginState, so that the flags of the command's own draw state are included.
    const KY_RENDER_STATE* current = kyRenderStateGet(nullptr);
    const uint32_t flagsB = b | p->flagsB | current->flags[1];
    const uint32_t flagsA = a | p->flagsA | current->flags[0];
    // The colour trade affects just the argument. flagsB itself keeps 0x4, so the deferred draw
    // can set the uniforms again for itself.
    drawObject(viaCall, drawn, palette, nodeFlags, p->drawOpt | kDirectParts, flagsA,
               applyColourUniforms(flagsB, p->colour, p->add));
    endDraw(setup);

    // The sorted draw happens after this function has returned, so the record holds copies of the
    // state and colours, plus pointers to the payload and to the scratch palette and node flags.
    // Those must stay valid until the sorted pass.
    if (geometry->flags & kObjectTransparent) {
        GM_OBJ_DEFERRED& d = *deferred;
        d.cmd.key = cmd->key;
        d.cmd.handler = viaCall ? 1 : 0;
        d.cmd.data = &d;
        d.flagsA = flagsA;
        d.flagsB = flagsB;
        d.payload = p;
        d.object = drawn;
        d.palette = palette;
        d.nodeFlags = nodeFlags;
        d.state = p->drawState != nullptr ? *p->drawState : *kyRenderStateGet(nullptr);
        d.lightMask = p->lightMask;
        std::memcpy(d.colour, p->colour, sizeof(d.colour));
        std::memcpy(d.add, p->add, sizeof(d.add));
        d.materialProc = p->materialProc;
        d.materialWord = p->materialWord;
        d.preDrawProc = p->preDrawProc;
        d.preDrawWord = p->preDrawWord;
        // The key grows as world._43 falls: radius 2, depthScale 1 and a world._43 of -10 give (2
        // + 10) * 100 = 1200. The factor 100 keeps hundredths through the cast to an integer.
        const float key = (geometry->radius * p->depthScale - world._43) * 100.0f;
        kyDrawAddSorted(&d.cmd, static_cast<int32_t>(key));
    }
    kyMatrixPop();
}

void cmdModelStatic(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    drawModel(cmd, a, b, Posing::Rest, cmd->handler == GM_CMD_MODEL_STATIC_CALL, false);
}

void cmdModelPose(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    // GM_CMD_MODEL_POSE_MATERIAL switches on two things at once: the call variant of the draw and
    // the material motion.
    drawModel(cmd, a, b, Posing::Pose, cmd->handler == GM_CMD_MODEL_POSE_MATERIAL,
              cmd->handler == GM_CMD_MODEL_POSE_MATERIAL);
}

void cmdModelMotion(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    drawModel(cmd, a, b, Posing::Motion, cmd->handler == GM_CMD_MODEL_MOTION_CALL, false);
}

void cmdModelDeferred(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    const auto* d = static_cast<const GM_OBJ_DEFERRED*>(cmd->data);
    if (d == nullptr || d->object == nullptr)
        return;
    // No posing happens here: palette and node flags are the ones drawModel computed, node
    // overrides included.
    kyMatrixPush(nullptr);
    DrawSetup s;
    beginLights(&s, d->lightMask, d->preDrawProc, d->preDrawWord);
    // The record holds a full state, so one is pushed and applied here even when the command had
    // none of its own.
    beginState(&s, d->payload->texList, &d->state, d->materialProc, d->materialWord);
    drawObject(cmd->handler != 0, d->object, d->palette, d->nodeFlags,
               d->payload->drawOpt | kSortedParts, d->flagsA | a,
               applyColourUniforms(d->flagsB | b, d->colour, d->add));
    endDraw(s);
    kyMatrixPop();
}

void cmdViewProjection(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    const auto* p = static_cast<const GM_OBJ_VIEW_CMD*>(cmd->data);
    if (p == nullptr)
        return;
    // Models drawn after this command multiply by the kyViewMatrix set here, so it has to come
    // before them in the draw order. The lights are updated last, once their view matrix is set.
    kySetProjection(&p->projection, p->mode == 1 ? 1 : 0);
    zuSetLightViewMatrix(&p->view);
    kyViewMatrix = p->view;
    zuUpdateLights();
}

void cmdCall(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    auto* p = static_cast<GM_OBJ_CALL_CMD*>(cmd->data);
    if (p != nullptr && p->routine != nullptr)
        p->routine(p->args);
}

// Indexed by command number, so the order must match the GM_CMD_ constants. The two deferred
// entries must stay adjacent, because objSortedDispatch adds 0 or 1 to GM_CMD_DEFERRED.
constexpr KY_DRAW_HANDLER kHandlers[GM_CMD_COUNT] = {
    cmdModelStatic, cmdModelStatic, cmdModelPose,   cmdModelPose,     cmdViewProjection,
    cmdCall,        cmdModelMotion, cmdModelMotion, cmdModelDeferred, cmdModelDeferred,
};

}  // namespace

int objMaterialThunk(ZUS_DRAW_CONTEXT* context) {
    // With no command routine set the default callback answers, so the thunk can be installed
    // outside a command too.
    if (drawnMaterial != nullptr)
        return drawnMaterial(context, drawnMaterialWord);
    return zuDefaultMaterialCallback(context);
}

ZU_MATERIAL_CALLBACK objMaterialThunkInstall() {
    const ZU_MATERIAL_CALLBACK previous = zuGetMaterialCallback();
    zuSetMaterialCallback(objMaterialThunk);
    return previous;
}

void objDrawDispatch(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b) {
    if (cmd->handler >= 0 && cmd->handler < GM_CMD_COUNT)
        kHandlers[cmd->handler](cmd, a, b);
}

void objSortedDispatch(KY_DRAW_CMD* item, uint32_t a, uint32_t b) {
    if (item->handler >= 0 && item->handler < 2)
        kHandlers[GM_CMD_DEFERRED + item->handler](item, a, b);
}
