// The cut-scene's objects: the rocket, the ship with its upper part and its
// effect, the rocket's flames, their moves and the stage's model sets.
#include <cstdio>

#include "game/enemy/gm_boss_node.h"
#include "game/flow/gm_cutscene.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"
#include "library/zu/zu_math.h"

namespace {

constexpr uint16_t kPriority = 0x6000;
constexpr uint32_t kSceneMoveFlags = 0x9210;
constexpr uint32_t kPartMoveFlags = 0xF210;
constexpr uint32_t kRocketHidden = GM_DISP_MIRROR_X | GM_DISP_LOOP | GM_DISP_HIDDEN;
constexpr int32_t kShipMotionSlot = 804;
constexpr int32_t kPartMotionSlot = 805;
constexpr int32_t kRocketModelSlot = 1082;
constexpr int32_t kRocketTextureSlot = 1083;
constexpr uint32_t kModelOptionB = 4;
constexpr FX32 kBobStep = 205;
constexpr int32_t kBobTurn = -91;
constexpr int32_t kBobSettle = 182;
constexpr float kShipEffectZ = -30.0f;

// Nodes of the ship's model that carry the upper part and the effect.
constexpr int32_t kPartNode = 1;
constexpr int32_t kEffectNode = 2;
constexpr uint32_t kCaptureNodes = 2;

constexpr float kBlendStep = 0.04f;
constexpr int kTexOffsetOverride = 2;
constexpr float kTexOffsetU = 0.5f;

// An owned model record sharing the set's model (none while the set is not
// built).
void attachModel(GM_OBJ_WORK* obj, GM_OBJ_MODEL* models, int32_t record) {
    if (models != nullptr && objAttachModel(obj, nullptr, &models[record]) != nullptr)
        obj->model->blendStep = kBlendStep;
}
// Node motion bank 0 from a resource slot, two channels (queued until the
// model is ready); an empty slot leaves the object without motions.
void loadMotion(GM_OBJ_WORK* obj, int32_t slot) {
    if (obj->model != nullptr)
        objLoadObjMotion(obj, objResSlotAt(slot), 0, 1, nullptr, 0, nullptr);
}
// The ship's own draw state: its textures scroll by half their width.
void ownDrawState(GM_OBJ_WORK* obj) {
    if (obj->model == nullptr)
        return;
    obj->model->drawState.texOffset[0] = {kTexOffsetOverride, kTexOffsetU, 0.0f};
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
}
void blendMotion(GM_OBJ_WORK* obj, int32_t id, bool loop) { objChangeMotion(obj, id, loop, 1); }
// An effect object without an effect record (its set is not built) has
// nothing to stop or move.
void stopEmission(GM_OBJ_WORK* fx) { objEffectStop(fx); }
void moveEffectOffset(GM_OBJ_WORK* fx, float dz) {
    if (fx->effect != nullptr)
        fx->effect->offset.z += dz;
}

GM_OBJ_MODEL* shipModels = nullptr;
GM_OBJ_MODEL* rocketModels = nullptr;
int32_t shipModelCount = 0;
int32_t rocketModelCount = 0;

GM_CUTSCENE_SHIP* shipOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_CUTSCENE_SHIP*>(obj); }

// Every object of the scene: no range check, no facing turn, no gravity.
GM_OBJ_WORK* sceneObject(size_t size, GM_OBJ_MODEL* models, int32_t record) {
    GM_OBJ_WORK* obj = objCreate(0, kPriority, 0, size);
    if (obj == nullptr) {
        std::fprintf(stderr, "cut-scene: no object\n");
        return nullptr;
    }
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | kSceneMoveFlags;
    obj->postProc = objMoveStep;
    obj->drawProc = objDrawStandard;
    attachModel(obj, models, record);
    return obj;
}

// Counts the move down, turning each frame it moves; once the count is out
// the ship stands and, when asked, blends both parts back to motion 0. The
// count is tested before the frame's move, so a move of g frames moves g
// times.
void shipState(GM_OBJ_WORK* obj) {
    GM_CUTSCENE_SHIP* ship = shipOf(obj);
    if (!(obj->work0 & GM_CUTSCENE_SHIP_MOVING))
        return;
    const int32_t left = obj->work2;
    if (left <= 0) {
        obj->vel.x = obj->vel.y = 0;
        obj->work1 = 0;
        obj->work0 &= ~GM_CUTSCENE_SHIP_MOVING;
        if (ship->bob) {
            obj->angle.z = 0;
            ship->bob = 0;
        }
        if (ship->endMotion) {
            gmCutsceneObjMotion(obj, 0, true);
            gmCutsceneObjMotion(ship->part, 0, true);
            ship->endMotion = 0;
        }
        return;
    }
    if (ship->bob) {
        if (left >= 30) {
            obj->pos.y -= kBobStep;
        } else {
            obj->pos.y += kBobStep;
            obj->angle.z =
                static_cast<uint16_t>(obj->angle.z + (left <= 9 ? kBobSettle : kBobTurn));
        }
    }
    obj->angle.y = static_cast<uint16_t>(obj->angle.y + obj->work1);
    obj->work2 = left - 1;
}

void shipRelease(GS_TASK_HEADER* header) {
    GM_CUTSCENE_SHIP* ship = static_cast<GM_CUTSCENE_SHIP*>(gsTaskGetWork(header));
    gmSnmRelease(&ship->snm);
    objRelease(header);
}

// Whether the ship's node has been captured: it reads zero until the ship's
// model has been drawn once with it.
bool nodeCaptured(GM_CUTSCENE_SHIP* ship, int32_t node) {
    const float* m = gmSnmGetMatrix(&ship->snm, node);
    return m != nullptr && m[15] != 0.0f;
}

// The part rides on its node of the ship's model, turning with it (it
// follows the ship's position until the model has been drawn once).
void partState(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* parent = obj->parent;
    if (parent == nullptr || parent->model == nullptr)
        return;
    GM_CUTSCENE_SHIP* ship = shipOf(parent);
    if (nodeCaptured(ship, kPartNode))
        gmBossSetObjectToNode(obj, &ship->snm.capture, ship->snm.slot[kPartNode], nullptr, 1);
}

// Holds its motions for its countdown; stops emitting once the ship lets it go.
void shipEffectState(GM_OBJ_WORK* fx) {
    if (fx->work0 > 0) {
        fx->work0 -= 1;
        fx->dispFlags |= GM_DISP_NO_MOTION;
    } else {
        fx->dispFlags &= ~GM_DISP_NO_MOTION;
    }
    GM_OBJ_WORK* parent = fx->parent;
    if (parent == nullptr)
        return;
    if (!(parent->work0 & GM_CUTSCENE_SHIP_EMIT))
        stopEmission(fx);
    GM_CUTSCENE_SHIP* ship = shipOf(parent);
    if (parent->model != nullptr && nodeCaptured(ship, kEffectNode))
        gmBossSetEffectToNode(fx, &ship->snm.capture, ship->snm.slot[kEffectNode], nullptr);
}

void rocketState(GM_OBJ_WORK* obj) {
    if (obj->vel.y < obj->work1) {
        obj->accel.y = 0;
        obj->vel.y = obj->work1;
    }
    obj->angle.z = static_cast<uint16_t>(
        zuFloatToInt(static_cast<float>(obj->vel.x) * 0.5f + (obj->vel.x < 0 ? -0.5f : 0.5f)));
}

void flameState(GM_OBJ_WORK* flame) {
    if (flame->dispFlags & GM_DISP_MOTION_END) {
        flame->objFlags |= GM_OBJ_KILL;
        return;
    }
    if (flame->parent != nullptr)
        flame->angle.z = flame->parent->angle.z;
}

// A member of the boss archive, a nested archive prepared within its size.
void* archiveMember(void* archive, int32_t index) { return gmStageArchiveMember(archive, index); }

void queueSet(GM_OBJ_MODEL** set, int32_t* count, void* model, void* textures) {
    if (model == nullptr || textures == nullptr)
        return;
    *set = gmStageQueueModelBuild(model, textures, 0, kModelOptionB, nullptr);
    *count = *set != nullptr ? gmStageArchiveCount(model) : 0;
}

void releaseSet(GM_OBJ_MODEL** set, int32_t* count) {
    if (*set != nullptr)
        gmStageQueueModelRelease(*set, *count);
    *set = nullptr;
    *count = 0;
}

}  // namespace

GM_OBJ_WORK* gmCutsceneRocketCreate() {
    GM_OBJ_WORK* obj = sceneObject(sizeof(GM_OBJ_WORK), rocketModels, 0);
    if (obj == nullptr)
        return nullptr;
    obj->dispFlags |= kRocketHidden;
    obj->stateProc = rocketState;
    return obj;
}

GM_OBJ_WORK* gmCutsceneShipCreate(FX32 x, FX32 y) {
    GM_OBJ_WORK* obj = sceneObject(sizeof(GM_CUTSCENE_SHIP), shipModels, 0);
    if (obj == nullptr)
        return nullptr;
    GM_CUTSCENE_SHIP* ship = shipOf(obj);
    obj->pos.x = x;
    obj->pos.y = y;
    loadMotion(obj, kShipMotionSlot);
    ownDrawState(obj);
    obj->stateProc = shipState;
    gsTaskSetRelease(shipRelease, obj->taskHeader);
    gmSnmInit(&ship->snm, obj, kCaptureNodes);
    ship->part = gmCutsceneShipPartCreate(obj);
    return obj;
}

GM_OBJ_WORK* gmCutsceneShipPartCreate(GM_OBJ_WORK* ship) {
    GM_OBJ_WORK* obj = sceneObject(sizeof(GM_CUTSCENE_SHIP), shipModels, 1);
    if (obj == nullptr)
        return nullptr;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | kPartMoveFlags;
    obj->parent = ship;
    obj->objFlags |= GM_OBJ_FOLLOW_PARENT;
    obj->pos = ship->pos;
    loadMotion(obj, kPartMotionSlot);
    ownDrawState(obj);
    obj->stateProc = partState;
    return obj;
}

void gmCutsceneShipMove(GM_OBJ_WORK* ship, FX32 x, FX32 y, int32_t frames, int32_t turn) {
    if (frames <= 0)
        return;
    ship->vel.x = gsFxDiv(x - ship->pos.x, frames * 4096);
    ship->vel.y = gsFxDiv(y - ship->pos.y, frames * 4096);
    ship->work1 = turn;
    ship->work2 = frames;
    ship->work0 |= GM_CUTSCENE_SHIP_MOVING;
}

void gmCutsceneShipPath(GM_OBJ_WORK* ship, FX32 x0, FX32 y0, FX32 x, FX32 y, FX32 accX, FX32 accY,
                        int32_t frames) {
    if (frames <= 0)
        return;
    ship->pos.x = x0;
    ship->pos.y = y0;
    ship->angle.y = 0x4000;
    gmCutsceneObjMotion(ship, 8, true);
    gmCutsceneObjMotion(shipOf(ship)->part, 12, true);
    const int32_t t = frames * (frames + 1) / 2;
    ship->vel.x = gsFxDiv(x - accX * t - x0, frames * 4096);
    ship->vel.y = gsFxDiv(y - accY * t - y0, frames * 4096);
    ship->accel.x = accX;
    ship->accel.y = accY;
    ship->moveFlags |= GM_MOVE_NO_GROUND_SPEED;
    ship->work1 = 0;
    ship->work2 = frames;
    ship->work0 |= GM_CUTSCENE_SHIP_MOVING;
}

void gmCutsceneShipEffect(GM_OBJ_WORK* ship, int32_t count) {
    ship->work0 |= GM_CUTSCENE_SHIP_EMIT;
    GM_OBJ_WORK* fx = gmEffCreateBossEffect(3, ship);
    if (fx == nullptr)
        return;
    fx->work0 = count;
    fx->stateProc = shipEffectState;
    moveEffectOffset(fx, kShipEffectZ);
    shipOf(ship)->effect = fx;
}

GM_OBJ_WORK* gmCutsceneRocketFlame(GM_OBJ_WORK* rocket, int32_t kind, GM_OBJ_VEC offset) {
    GM_OBJ_WORK* flame = gmEffCreate(kind, rocket);
    if (flame == nullptr)
        return nullptr;
    flame->parentOffset = offset;
    flame->stateProc = flameState;
    return flame;
}

void gmCutsceneObjMotion(GM_OBJ_WORK* obj, int32_t id, bool loop) {
    if (obj != nullptr && obj->model != nullptr)
        blendMotion(obj, id, loop);
}

void gmCutsceneLoadModels() {
    void* archive = gmStageFiles.bossArchive;
    if (archive == nullptr)
        return;
    queueSet(&shipModels, &shipModelCount, archiveMember(archive, 0), archiveMember(archive, 1));
    // The node motions go into their slots only when the table has them.
    if (GM_RES_SLOT* slot = objResSlotAt(kShipMotionSlot))
        objResGetByIndex(archive, slot, 2);
    if (GM_RES_SLOT* slot = objResSlotAt(kPartMotionSlot))
        objResGetByIndex(archive, slot, 3);
}

void gmCutsceneFreeModels() {
    gmEffReleaseBossFileSets();
    objResRelease(objResSlotAt(kPartMotionSlot));
    objResRelease(objResSlotAt(kShipMotionSlot));
    releaseSet(&shipModels, &shipModelCount);
}

void gmCutsceneLoadRocketModels() {
    GM_RES_SLOT* model = objResSlotAt(kRocketModelSlot);
    GM_RES_SLOT* textures = objResSlotAt(kRocketTextureSlot);
    if (model != nullptr && textures != nullptr)
        queueSet(&rocketModels, &rocketModelCount, model->data, textures->data);
}

void gmCutsceneFreeRocketModels() { releaseSet(&rocketModels, &rocketModelCount); }
