// The card block and the card road.
#include "game/gimmick/gm_gmk_trump_road.h"

#include <cstdio>
#include <cstring>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_matrix.h"

// Lets a player break a card block with homing hits and then carries that player along a road of
// cards. blockOnHit merely raises work0, and blockMain counts the hit on its next run; the last
// hit spawns the road with the block as parent. The road plays its path motion in roadCarrying
// while gmGmkTrumpRoadAttachPlayer sets the player onto a captured node, then plays the following
// motion in roadFolding and dies.
GM_GMK_FAMILY gmGmkTrumpRoadFamily = {"gmGmkTrumpRoad", {}, false};

namespace {

constexpr int32_t kModelSlot = 1055;
constexpr int32_t kTextureSlot = 1056;
constexpr int32_t kMotionSlot = 1057;
constexpr uint16_t kRoadType = 378;
constexpr uint32_t kRoadLayer = 13;
constexpr uint16_t kQuarterTurn = 0x4000;
constexpr uint16_t kPlayerClass = 1;

GM_TRUMP_ROAD_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_TRUMP_ROAD_WORK*>(obj); }

void setFlags(GM_OBJ_WORK* obj) {
    obj->moveFlags |= 0x2100;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->angle.y = kQuarterTurn;
}

// ---- the block ----

void blockOnHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr || player->category != kPlayerClass)
        return;
    if (reinterpret_cast<const GM_PLY_WORK*>(player)->stateId == GM_PLY_ST_HOMING)
        self->owner->work0 = 1;
}

void shiftRight(GM_HIT_RECT* r) {
    r->x0 = static_cast<int16_t>(r->x0 + 16);
    r->x1 = static_cast<int16_t>(r->x1 + 16);
}

// From 3 hits, the first leaves 2 and starts motion 0, the second leaves 1 and starts motion 1,
// and the third spawns the road and ends the state.
void blockMain(GM_OBJ_WORK* obj) {
    GM_TRUMP_ROAD_WORK* w = work(obj);
    if (obj->work0 == 0)
        return;
    obj->work0 = 0;
    --w->hitsLeft;
    if (w->hitsLeft > 0) {
        gmPlyReboundFromHit(gmMainWork.player);
        if (w->hitsLeft == 2) {
            gmGmkLoadMotion(obj, kMotionSlot);
            objSetMotion(obj, 0);
        } else {
            objSetMotion(obj, 1);
        }
        // Both boxes move along by 16 per hit: a contact box of -16..16 becomes 0..32, then
        // 16..48.
        shiftRight(&w->gmk.com.rectDef);
        shiftRight(&w->gmk.com.rectTouch);
        return;
    }
    const GM_MAP_EVENT_REC* r = w->gmk.com.mapRec;
    const uint8_t p0 = r != nullptr ? r->param[0] : 0;
    if (GM_OBJ_WORK* road = gmEvtSpawnByType(kRoadType, obj->pos.x, obj->pos.y, 0, p0, 0, 0, 0, 0))
        road->parent = obj;
    // Further hits must not reach a block that has already given out its road.
    w->gmk.com.rectDef.flags &= ~GM_RECT_ACTIVE;
    gsSoundPlaySe(nullptr, "Cards3");
    obj->stateProc = nullptr;
}

// ---- the road ----

void roadDraw(GM_OBJ_WORK* obj) {
    if (obj->model != nullptr)
        obj->model->layerKey = kRoadLayer;
    objPushViewProjection(gmObjSys.camMode, objCameraGet(gmObjSys.camIndex), kRoadLayer);
    objDrawStandard(obj);
}

// Called at the end of the ride and again on release; the cleared pointer makes the second call do
// nothing.
void stopCue(GM_TRUMP_ROAD_WORK* w) {
    if (w->se != nullptr) {
        gsSoundStopSe(w->se, 0);
        gsSoundReleaseSe(w->se);
        w->se = nullptr;
    }
}

void roadFolding(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_MOTION_END)
        obj->objFlags |= GM_OBJ_DEAD;
}

void roadCarrying(GM_OBJ_WORK* obj) {
    GM_TRUMP_ROAD_WORK* w = work(obj);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    stopCue(w);
    // Path motions sit at even numbers with their folding motion right after: path 1 plays 4, then
    // 5.
    const int32_t next = w->gmk.model.curMotion + 1;
    objBlendMotion(obj, next);
    w->gmk.model.prevSpeed = 0.0f;
    // From here on gmGmkTrumpRoadAttachPlayer returns 0, so the player is no longer placed on the
    // road.
    w->folding = 1;
    obj->stateProc = roadFolding;
}

void roadRelease(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_TRUMP_ROAD_WORK* w = work(obj);
        gmSnmRelease(&w->snm);
        stopCue(w);
    }
    gmEneRelease(header);
}

}  // namespace

GM_OBJ_WORK* gmGmkTrumpRoadBlockCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_TRUMP_ROAD_WORK), GM_GMK_PRIORITY,
                                 &gmGmkTrumpRoadFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_TRUMP_ROAD_WORK* w = work(obj);
    GM_HIT_RECT& box = g->com.rectDef;
    gmGmkSetContactBox(&box, -16, -32, 16, -8, blockOnHit, true);
    // Leaves bit 0x2 as the one clear bit of the sixteen.
    box.immuneBits = 0xFFFD;
    obj->pos.z = -6 * GM_GMK_PIXEL;
    w->hitsLeft = 3;
    setFlags(obj);
    obj->work0 = 0;
    obj->stateProc = blockMain;
    return obj;
}

GM_OBJ_WORK* gmGmkTrumpRoadCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_TRUMP_ROAD_WORK), GM_GMK_PRIORITY,
                                 &gmGmkTrumpRoadFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_TRUMP_ROAD_WORK* w = work(obj);
    setFlags(obj);
    gmSnmInit(&w->snm, obj, GM_TRUMP_ROAD_ITEMS);
    gmSnmGetMatrix(&w->snm, GM_TRUMP_ROAD_NODE);
    // Set after gmSnmInit, because roadRelease hands the same node capture to gmSnmRelease.
    gsTaskSetRelease(roadRelease, obj->taskHeader);
    gmPlyRideCardRoad(gmMainWork.player, obj);
    // The byte is read as signed and then held to 0..3: 0xFF is -1 and gives path 0, while 7 gives
    // path 3.
    const int32_t p = record != nullptr ? static_cast<int8_t>(record->param[0]) : 0;
    const int32_t path = p < 0 ? 0 : p > 3 ? 3 : p;
    gmGmkLoadMotion(obj, kMotionSlot, 1);
    objSetMotion(obj, 2 + 2 * path);
    // The block is this road's parent, so without GM_OBJ_OUTLIVE_PARENT the ride would depend on
    // the block staying alive.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_OUTLIVE_PARENT;
    w->se = gsSoundAllocSe();
    if (w->se != nullptr)
        gsSoundPlaySe(w->se, "Cards4");
    obj->stateProc = roadCarrying;
    obj->drawProc = roadDraw;
    return obj;
}

// Returns 1 while the road still carries the player and 0 once it doesn't, or if the holder is no
// live road.
int gmGmkTrumpRoadAttachPlayer(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return 0;
    GM_OBJ_WORK* road = reinterpret_cast<GM_PLY_WORK*>(player)->holder;
    // Only a live road is read (the holder may be another object).
    if (road == nullptr || road->drawProc != roadDraw || (road->objFlags & GM_OBJ_DEAD))
        return 0;
    GM_TRUMP_ROAD_WORK* w = work(road);
    if (w->folding || (road->dispFlags & GM_DISP_MOTION_END))
        return 0;
    player->dispFlags |= GM_DISP_NO_FACING;
    const float* node = gmSnmGetMatrix(&w->snm, GM_TRUMP_ROAD_NODE);
    // Without a captured matrix the player keeps the present position but still counts as carried.
    if (node == nullptr)
        return 1;
    ZUS_MATRIX unit;
    ZUS_MATRIX captured;
    ZUS_MATRIX m;
    // A scale of 1 is the unit matrix, so the product equals the captured one.
    zuMakeScaleMatrix(&unit, 1.0f, 1.0f, 1.0f);
    std::memcpy(&captured, node, sizeof captured);
    zuMultiplyMatrix(&m, &unit, &captured);
    gmSnmSetObjectToMatrix(player, reinterpret_cast<const float*>(&m));
    return 1;
}

void gmGmkTrumpRoadBuild() { gmGmkFamilyBuild(&gmGmkTrumpRoadFamily, kModelSlot, kTextureSlot); }
void gmGmkTrumpRoadRelease() { gmGmkFamilyRelease(&gmGmkTrumpRoadFamily); }
