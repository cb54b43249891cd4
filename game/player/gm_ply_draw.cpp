// The player's drawing: the draw routine with its pass, body offset, extra
// matrix and turn yaw; the node routines (node matrix, carried object); the
// display services of the player's effects; the post effect's capture.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_local.h"
#include "game/stage/gm_map.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/zu/zu_math.h"
#include "library/zu/zu_node.h"
#include "library/zu/zu_object.h"

namespace {

constexpr uint32_t kCardRoadPass = 13;
constexpr int kCardRoadCamera = 7;
constexpr float kBodyOffset = -15.0f;         // pixels
constexpr float kSpecialBodyOffset = -21.0f;  // pixels
constexpr uint32_t kTurnBits =
    GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_PENDING | GM_PLY_FLAG_TURN_DONE_MOTION;
constexpr int kCaptureNode = 2;
constexpr int kCarryNodeLimit = 80;  // more nodes than this: the carry node is 81
constexpr int kCarryNode = 81;
constexpr int kCarriedChain = 3;  // the carried object's child, its child and theirs
constexpr uint32_t kPostCaptureLayer = 16;

bool onCardRoad(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_CARD_ROAD) != 0; }

bool specialStage() { return (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }

// The body's offset below the object's position, in pixels.
float bodyOffset(const GM_PLY_WORK* p) {
    if (specialStage() && !(p->plyFlags & GM_PLY_FLAG_CLEAR_DEMO))
        return kSpecialBodyOffset;
    if (p->plyFlags & GM_PLY_FLAG_IN_CART)
        return 0.0f;
    return kBodyOffset;
}

// The y scale the object transform gives the player's model (its own, the
// world's and the global one, as its display flags let them apply).
float drawnScaleY(const GM_OBJ_WORK* obj) {
    float s = 1.0f;
    if (!(obj->dispFlags & GM_DISP_NO_OWN_SCALE))
        s *= static_cast<float>(obj->scale.y) / 4096.0f;
    if (!(obj->dispFlags & GM_DISP_NO_WORLD_SCALE))
        s *= static_cast<float>(gmObjSys.worldScale.y) / 4096.0f;
    if (!(obj->dispFlags & GM_DISP_NO_GLOBAL_SCALE))
        s *= static_cast<float>(gmObjSys.globalScale.y) / 4096.0f;
    return s;
}

// A model reported once for lacking a node: the last one named.
const ZUS_OBJECT* reportedModel = nullptr;

// The world matrix of a node under the current object transform; false (one
// line a model) when the model has no such node.
bool nodeMatrix(ZUS_MATRIX* out, const KY_MOTION_INST* motion, const ZUS_OBJECT* object, int node) {
    if (object == nullptr || node >= object->nodeCount) {
        if (object != reportedModel)
            std::fprintf(stderr, "gmPlyNodeMatrixCapture: the model has %d nodes, not node %d\n",
                         object != nullptr ? object->nodeCount : 0, node);
        reportedModel = object;
        return false;
    }
    const ZUS_NODE_TRANSFORM* pose =
        motion != nullptr && motion->object == object ? motion->result : nullptr;
    if (pose != nullptr)
        zuCalcNodeMatrixFromTransforms(out, object, node, pose, kyMatrixGetTop());
    else
        zuCalcNodeMatrix(out, object, node, kyMatrixGetTop());
    return true;
}

FX32 toFx(float pixels) { return zuFloatToInt(pixels * 4096.0f); }

void normaliseRow(float* row) {
    const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            row[i] /= length;
}

// The first live object whose parent is `parent`, or null.
GM_OBJ_WORK* firstChild(const GM_OBJ_WORK* parent) {
    for (GM_OBJ_WORK* obj = gmObjSys.head; obj != nullptr; obj = obj->next)
        if (obj->parent == parent && !(obj->objFlags & GM_OBJ_DEAD))
            return obj;
    return nullptr;
}

void placeCarried(GM_PLY_WORK* p, const KY_MOTION_INST* motion, const ZUS_OBJECT* object) {
    GM_OBJ_WORK* carried = p->attachedObj;
    if (carried == nullptr || (carried->objFlags & GM_OBJ_DEAD))
        return;
    const int node = object != nullptr && object->nodeCount > kCarryNodeLimit ? kCarryNode : 0;
    ZUS_MATRIX m;
    if (!nodeMatrix(&m, motion, object, node))
        return;
    if (carried->model != nullptr) {
        // A quarter turn back (which the carried object's own facing turn
        // undoes), then the node's matrix: placed after its transform.
        ZUS_MATRIX turned;
        zuRotateMatrixY(&turned, &m, static_cast<ANGLE16>(-0x4000));
        for (float* row : {&turned._11, &turned._21, &turned._31})
            normaliseRow(row);
        carried->model->matA = turned;
    }
    carried->drawOffset = GM_OBJ_VEC{0, 0, 0};
    carried->dispFlags |= GM_DISP_MATRIX_A;
    GM_OBJ_VEC at{toFx(m._41), -toFx(m._42), toFx(m._43)};
    GM_OBJ_WORK* link = carried;
    for (int i = 0; i < kCarriedChain; ++i) {
        link = firstChild(link);
        if (link == nullptr)
            break;
        link->pos = at;
        at.y += 4096;
    }
}

// ---- the post capture's target (draw thread) ----

KY_RENDER_TARGET postTarget = {};

KY_RENDER_TARGET* captureTarget() {
    KY_RENDER_TARGET* current = kyRenderTargetGetCurrent();
    const int width = current != nullptr ? current->width / 2 : 0;
    const int height = current != nullptr ? current->height / 2 : 0;
    if (postTarget.colorTextures[0] == nullptr && width > 0 && height > 0) {
        const D3DFORMAT format = D3DFMT_A8R8G8B8;
        kyRenderTargetCreate(&postTarget, width, height, 1, &format, -1, 1);
    }
    return postTarget.colorTextures[0] != nullptr ? &postTarget : nullptr;
}

}  // namespace

// ---- the draw routine ----

void gmPlyDraw(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyAttachMotionWhenReady(p);
    GM_OBJ_MODEL* record = player->model;
    if (record != nullptr) {
        if (onCardRoad(p)) {
            record->layerKey = kCardRoadPass;
            objPushViewForCamera(0, kCardRoadPass, kCardRoadCamera);
        } else {
            record->layerKey = 0;
            // In the model's own frame: the extra matrix, then the offset,
            // which the object transform turns with the body and scales
            // back to pixels.
            ZUS_MATRIX extra;
            zuMakeUnitMatrix(&extra);
            if (p->plyFlags2 & GM_PLY_FLAG2_EXTRA_MATRIX)
                extra = p->extraMatrix;
            const float scaleY = drawnScaleY(player);
            const float offset = scaleY != 0.0f ? bodyOffset(p) / scaleY : 0.0f;
            ZUS_MATRIX shift;
            zuMakeUnitMatrix(&shift);
            zuTranslateMatrix(&shift, &shift, 0.0f, offset, 0.0f);
            zuMultiplyMatrix(&record->matB, &shift, &extra);
        }
    }
    const uint16_t yaw = player->angle.y;
    if (p->plyFlags & kTurnBits)
        player->angle.y = static_cast<uint16_t>(yaw + p->turnAngle);
    objDrawStandard(player);
    player->angle.y = yaw;
}

// ---- node routines ----

void gmPlyNodeMatrixCapture(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t player) {
    GM_PLY_WORK* p = gmPlyWork(reinterpret_cast<GM_OBJ_WORK*>(player));
    if (!nodeMatrix(&p->nodeMatrix, motion, object, kCaptureNode))
        zuMakeUnitMatrix(&p->nodeMatrix);
    placeCarried(p, motion, object);
}

void gmPlyPlaceCarried(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t player) {
    placeCarried(gmPlyWork(reinterpret_cast<GM_OBJ_WORK*>(player)), motion, object);
}

// ---- the effects' services ----

void gmPlyEffectFollowBody(GM_OBJ_WORK* effect, FX32 x, FX32 y, FX32 z) {
    GM_OBJ_WORK* player = gmMainWork.player;
    if (effect == nullptr || player == nullptr || !onCardRoad(gmPlyWork(player)))
        return;
    ZUS_MATRIX m;
    const uint16_t yaw = player->angle.y;
    const GM_OBJ_ANGLE rot{player->angle.x,
                           static_cast<uint16_t>(yaw + gmPlyWork(player)->turnAngle),
                           static_cast<uint16_t>(player->angle.z + player->moveAngle)};
    objModelTransform(&m, &player->scale, player->model, &player->pos, &rot,
                      player->model != nullptr ? player->dispFlags : GM_DISP_NO_FACING);
    const float lx = static_cast<float>(x) / 4096.0f;
    const float ly = -static_cast<float>(y) / 4096.0f;
    const float lz = static_cast<float>(z) / 4096.0f;
    const float wx = lx * m._11 + ly * m._21 + lz * m._31 + m._41;
    const float wy = lx * m._12 + ly * m._22 + lz * m._32 + m._42;
    const float wz = lx * m._13 + ly * m._23 + lz * m._33 + m._43;
    effect->pos = GM_OBJ_VEC{toFx(wx), -toFx(wy), toFx(wz)};
}

void gmPlyEffectDrawPass(GM_OBJ_WORK* effect) {
    GM_OBJ_WORK* player = gmMainWork.player;
    if (effect == nullptr || effect->effect == nullptr)
        return;
    GM_OBJ_EFFECT* e = effect->effect;
    if (player != nullptr && onCardRoad(gmPlyWork(player))) {
        e->layerKey = kCardRoadPass;
        e->camIndex = kCardRoadCamera;
        return;
    }
    const OBJ_CAMERA_WORK* camera = objCameraGet(gmObjSys.camIndex);
    e->camIndex = gmObjSys.camIndex;
    e->layerKey = camera != nullptr ? static_cast<uint32_t>(camera->drawPass) : 0;
}

void gmPlyResetColour(GM_OBJ_WORK* player) {
    for (GM_OBJ_MODEL& record : gmPlyWork(player)->drawRecords) {
        for (int i = 0; i < 4; ++i) {
            record.colour[i] = gmObjSys.env.defColour[i];
            record.colour2[i] = gmObjSys.env.defAdd[i];
        }
    }
}

// ---- the post effect's capture (draw thread) ----

void gmPlyPostCaptureBind() {
    if (postTarget.colorTextures[0] != nullptr)
        kyRenderTargetBindTexture(0, &postTarget, 0);
}

void gmPlyPostCaptureDraw() {
    KY_RENDER_TARGET* target = captureTarget();
    if (target == nullptr)
        return;
    static constexpr uint8_t kClear[4] = {0, 0, 0, 0};
    KY_RENDER_TARGET* previous = kyRenderTargetSelect(target, D3DCLEAR_TARGET, kClear, 1.0f, 0);
    kyDrawRunLayer(kPostCaptureLayer, 0, 0);
    kyDrawFlushSorted();
    kyRenderTargetSelect(previous, 0, nullptr, 1.0f, 0);
}

void gmPlyPostCaptureCallback(void*) {
    const int32_t stage = gsGameStatus.stageId;
    if (stage == 5 || stage == 9) {
        // These stages keep the screen copy of their distortion blocks.
        if (gmMapCopyScreenNow())
            gmMapBindScreenCopyNow();
        return;
    }
    KY_RENDER_TARGET* target = captureTarget();
    if (target == nullptr)
        return;
    kyRenderTargetCapture(target, nullptr);
    gmPlyPostCaptureBind();
}

void gmPlyReleasePostCaptureNow() {
    if (postTarget.colorTextures[0] != nullptr || postTarget.colorSurfaces[0] != nullptr)
        kyRenderTargetDestroy(&postTarget);
    postTarget = KY_RENDER_TARGET{};
}
