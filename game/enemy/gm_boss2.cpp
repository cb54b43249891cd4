// The zone-2 boss's data from the boss archive, its spawner, and the look-ups
// other code uses: the arena shutters and whether the body dashes.
#include "game/enemy/gm_boss2.h"

#include <cstdio>

#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_boss_link.h"
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/gimmick/gm_gmk_shutter.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Builds the boss's model set, motion slots and effect records from the boss archive, and runs the
// hidden spawner object that opens and closes the fight. gmBoss2Build queues the models;
// spawnerStart polls until they are ready, makes body and rider, and spawnerLinkWait then raises
// the LINKED flag that the body waits for. After that the spawner watches for the FLOWN flag
// raised by the escaping body. The children share the spawner's childCount, which their release
// functions lower and which holds back the data release in the final stage. gmBoss2Flush empties
// what the build filled.
GM_OBJ_MODEL* gmBoss2ModelSet = nullptr;
int32_t gmBoss2ModelCount = 0;

namespace {

constexpr int32_t kFinalStage = 16;
constexpr uint32_t kModelOptionB = 4;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
constexpr float kBlendStep = 0.125f;
constexpr int32_t kModels = 3;  // bomb, body, rider
constexpr int32_t kMemberEffectTex = 14;
constexpr int32_t kMemberRouteTex = 15;
constexpr int32_t kMemberRouteModel = 5;

GM_BOSS2_SPAWNER_WORK* spawnerOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS2_SPAWNER_WORK*>(obj);
}
GM_BOSS2_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS2_BODY_WORK*>(obj); }

// A missing archive and one that fails its check both come back as null, so gmBoss2Build has a
// single condition to test.
void* bossArchive() {
    void* archive = gmStageFiles.bossArchive;
    if (archive == nullptr || !objResCheckArchive(archive, gmStageFiles.bossArchiveSize))
        return nullptr;
    return archive;
}

// The first live object of the class made from a record of the type.
GM_OBJ_WORK* findByRecord(uint16_t category, uint16_t type) {
    // The category is compared before the cast, so mapRec is read just from objects of the
    // requested class. Objects already marked dead are passed over even while they are still
    // linked in the list.
    for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
        if (o->category != category || (o->objFlags & GM_OBJ_DEAD))
            continue;
        const auto* com = reinterpret_cast<const GM_ENE_COM_WORK*>(o);
        if (com->mapRec != nullptr && com->mapRec->type == type)
            return o;
    }
    return nullptr;
}

// One effect-texture record of the registry (slots 798/799, no model).
void registerEffectTextures(void* archive) {
    gmEffRegisterBossFileSet(archive, kMemberEffectTex, GM_BOSS2_SLOT_EFFECT_TEX,
                             GM_BOSS2_SLOT_EFFECT_TEXLIST, 0, 0, 0);
}
// The record of the route-dash model and its textures.
void registerRouteModel(void* archive) {
    gmEffRegisterBossFileSet(archive, kMemberRouteTex, GM_BOSS2_SLOT_ROUTE_TEX,
                             GM_BOSS2_SLOT_ROUTE_TEXLIST, kMemberRouteModel,
                             GM_BOSS2_SLOT_ROUTE_MODEL_DATA, GM_BOSS2_SLOT_ROUTE_MODEL);
}

// ---- spawner ----

void spawnerIdle(GM_OBJ_WORK*) {}

// Holds the boss data until childCount is down to zero, because bodies, bombs and effects still
// alive may be drawing from it. The change to spawnerIdle makes the release and the shutter call
// happen once.
void spawnerFinalEnd(GM_OBJ_WORK* obj) {
    GM_BOSS2_SPAWNER_WORK* s = spawnerOf(obj);
    if (s->childCount > 0)
        return;
    s->com.eneFlag |= GM_ENE_DESTROYED;
    obj->objFlags |= GM_OBJ_DEAD;
    gmPlayBossDataRelease(1);
    gmGmkScrollAreaSpawnFree(12);
    if (GM_OBJ_WORK* shutter = gmBoss2FindEndShutter())
        gmGmkShutterLower(shutter);
    obj->stateProc = spawnerIdle;
}

// The body may be gone by the time FLOWN is seen, so it is checked for life before its flags are
// written. Outside the final stage the routine simply ends here, since the body's own escape step
// has already freed the scroll area and lowered the shutter.
void spawnerEndWait(GM_OBJ_WORK* obj) {
    GM_BOSS2_SPAWNER_WORK* s = spawnerOf(obj);
    if (!(s->spawnFlag & GM_BOSS2_SPAWN_FLOWN))
        return;
    if (gmBoss1IsLive(s->bodyObj))
        s->bodyObj->objFlags |= GM_OBJ_KILL;
    s->bodyObj = nullptr;
    obj->stateProc = gmBoss2InFinalStage() ? spawnerFinalEnd : nullptr;
}

// Both animObj entries must be set before LINKED is raised: the body's motion rows drive body and
// rider as a pair.
void spawnerLinkWait(GM_OBJ_WORK* obj) {
    GM_BOSS2_SPAWNER_WORK* s = spawnerOf(obj);
    if (!gmBoss1IsLive(s->bodyObj))
        return;
    for (GM_OBJ_WORK* part : bodyOf(s->bodyObj)->animObj)
        if (part == nullptr)
            return;
    s->spawnFlag |= GM_BOSS2_SPAWN_LINKED;
    obj->stateProc = spawnerEndWait;
}

GM_OBJ_WORK* spawnChild(GM_BOSS2_SPAWNER_WORK* s, uint16_t type) {
    return gmBossSpawnChild(&s->com.obj, &s->childCount, type);
}

// Installed in place of the plain release so that the count drops with the rider. The spawner
// pointer lies in the rider's own work, so it is read before gmEneRelease gets the header.
void riderRelease(GS_TASK_HEADER* header) {
    auto* r = static_cast<GM_BOSS2_RIDER_WORK*>(gsTaskGetWork(header));
    gmBoss2ChildEnded(r->spawner);
    gmEneRelease(header);
}

// Runs every frame until a body exists; each early return without a change of stateProc means "try
// again next frame". The final stage also has to wait for its boss data to be loaded.
void spawnerStart(GM_OBJ_WORK* obj) {
    GM_BOSS2_SPAWNER_WORK* s = spawnerOf(obj);
    if (gmBoss2InFinalStage() && !gmPlayBossDataIsLoaded(1))
        return;
    if (gmBoss2ModelSet == nullptr || gmBoss2ModelCount < kModels) {
        // The named field limits the message to one print, as this branch is taken again on each
        // following frame.
        if (!s->named)
            std::fprintf(stderr, "gmBoss2: the boss's model set has %d of its 3 models; no boss\n",
                         gmBoss2ModelSet != nullptr ? gmBoss2ModelCount : 0);
        s->named = 1;
        return;
    }
    if (!gmBoss2SetUsable())
        return;  // still building
    GM_OBJ_WORK* body = spawnChild(s, GM_BOSS2_TYPE_BODY);
    if (body == nullptr) {
        std::fprintf(stderr, "gmBoss2: no body could be made\n");
        obj->stateProc = spawnerIdle;
        return;
    }
    GM_OBJ_WORK* rider = spawnChild(s, GM_BOSS2_TYPE_RIDER);
    GM_BOSS2_BODY_WORK* b = bodyOf(body);
    // The parent chain is spawner, body, rider. The separate spawner pointers are what the release
    // functions use to lower childCount.
    body->parent = obj;
    b->spawner = obj;
    b->animObj[0] = body;
    if (rider != nullptr) {
        rider->parent = body;
        reinterpret_cast<GM_BOSS2_RIDER_WORK*>(rider)->spawner = obj;
        gsTaskSetRelease(riderRelease, rider->taskHeader);
        b->animObj[1] = rider;
    } else {
        std::fprintf(stderr, "gmBoss2: no rider could be made\n");
    }
    s->bodyObj = body;
    obj->stateProc = spawnerLinkWait;
}

}  // namespace

// ---- shared ----

int gmBoss2InFinalStage() { return gsGameStatus.stageId == kFinalStage ? 1 : 0; }

// The build is queued, so the pointer and count are valid before the models are. Each of the three
// records must carry the ready flag before anything may be attached to it.
int gmBoss2SetUsable() {
    if (gmBoss2ModelSet == nullptr || gmBoss2ModelCount < kModels)
        return 0;
    for (int32_t i = 0; i < kModels; ++i)
        if (!(gmBoss2ModelSet[i].flags & GM_MODEL_READY))
            return 0;
    return 1;
}

// Looks for the address in the object list and touches the spawner after a match, so a pointer to
// a released spawner is compared but not followed.
void gmBoss2ChildEnded(GM_OBJ_WORK* spawner) {
    // A spawner released before its children (the stage ends) is not read.
    for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
        if (o == spawner) {
            spawnerOf(spawner)->childCount -= 1;
            return;
        }
}

// For children that do not come through spawnChild, such as the bombs; each call needs a matching
// gmBoss2ChildEnded in the child's release.
void gmBoss2ChildMade(GM_OBJ_WORK* spawner) {
    if (gmBoss1IsLive(spawner))
        spawnerOf(spawner)->childCount += 1;
}

// The attach comes first because it gives the object the model used below. A negative or empty
// motion slot leaves the model without motions, but the blend step is still set.
void gmBoss2AttachModel(GM_OBJ_WORK* obj, GM_OBJ_MODEL* record, int32_t n, int32_t motionSlot) {
    objAttachModel(obj, record, &gmBoss2ModelSet[n]);
    GM_RES_SLOT* motions = motionSlot >= 0 ? objResSlotAt(motionSlot) : nullptr;
    if (motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    obj->model->blendStep = kBlendStep;
}

GM_OBJ_WORK* gmBoss2FindStartShutter() {
    return findByRecord(GM_ENE_CLASS_GIMMICK, GM_BOSS2_TYPE_START_SHUTTER);
}
GM_OBJ_WORK* gmBoss2FindEndShutter() {
    return findByRecord(GM_ENE_CLASS_GIMMICK, GM_BOSS2_TYPE_END_SHUTTER);
}

// ---- data ----

void gmBoss2Build() {
    void* archive = bossArchive();
    void* models = archive != nullptr ? gmStageArchiveMember(archive, 0) : nullptr;
    void* textures = archive != nullptr ? gmStageArchiveMember(archive, 1) : nullptr;
    // Cleared before the queue call, so a failed build leaves the null and 0 pair that
    // gmBoss2SetUsable and spawnerStart test for.
    gmBoss2ModelSet = nullptr;
    gmBoss2ModelCount = 0;
    if (models != nullptr && textures != nullptr) {
        gmBoss2ModelSet = gmStageQueueModelBuild(models, textures, 0, kModelOptionB, nullptr);
        if (gmBoss2ModelSet != nullptr)
            gmBoss2ModelCount = gmStageArchiveCount(models);
    } else {
        std::fprintf(stderr, "gmBoss2Build: the boss archive has no models; no boss set\n");
    }
    if (archive == nullptr)
        return;
    // Slot and member, in the order they are filled.
    static constexpr int32_t kFills[][2] = {
        {GM_BOSS2_SLOT_BODY_MOTION, 2},   {GM_BOSS2_SLOT_RIDER_MOTION, 4},
        {GM_BOSS2_SLOT_BODY_MATERIAL, 3}, {GM_BOSS2_SLOT_RAGE_A, 6},
        {GM_BOSS2_SLOT_RAGE_B, 7},        {GM_BOSS2_SLOT_RAGE_C, 8},
        {GM_BOSS2_SLOT_LANDING, 9},       {GM_BOSS2_SLOT_SHOT, 10},
    };
    for (const auto& fill : kFills)
        if (GM_RES_SLOT* slot = objResSlotAt(fill[0]))
            objResGetByIndex(archive, slot, fill[1]);
    // The registry's records need their slots: a shorter table has none.
    if (objResSlotAt(GM_BOSS2_SLOT_ROUTE_TEXLIST) == nullptr)
        return;
    // Round 0 registers five texture records and one route record, round 1 one of each: eight
    // records, in the order the registry receives them.
    for (int32_t round = 0; round < 2; ++round) {
        const int32_t textureRecords = round == 0 ? 5 : 1;
        for (int32_t i = 0; i < textureRecords; ++i)
            registerEffectTextures(archive);
        registerRouteModel(archive);
    }
}

// The registry drops its records before the slots they name are emptied. Slots without data are
// skipped, so a partly finished build can be flushed too.
void gmBoss2Flush() {
    gmEffReleaseBossFileSets();
    static constexpr int32_t kReleases[] = {
        GM_BOSS2_SLOT_SHOT,
        GM_BOSS2_SLOT_LANDING,
        GM_BOSS2_SLOT_RAGE_C,
        GM_BOSS2_SLOT_RAGE_B,
        GM_BOSS2_SLOT_RAGE_A,
        GM_BOSS2_SLOT_RIDER_MOTION,
        GM_BOSS2_SLOT_BODY_MOTION,
        GM_BOSS2_SLOT_BODY_MATERIAL,
        // The route effects fill these from the archive the row release
        // frees: left filled, the next build would find stale data.
        GM_BOSS2_SLOT_ROUTE_1,
        GM_BOSS2_SLOT_ROUTE_2,
        GM_BOSS2_SLOT_ROUTE_END,
    };
    for (int32_t slot : kReleases)
        if (GM_RES_SLOT* s = objResSlotAt(slot); s != nullptr && s->data != nullptr)
            objResRelease(s);
    // The release needs the count as well as the pointer, so both are reset after it.
    if (gmBoss2ModelSet != nullptr)
        gmStageQueueModelRelease(gmBoss2ModelSet, gmBoss2ModelCount);
    gmBoss2ModelSet = nullptr;
    gmBoss2ModelCount = 0;
}

// ---- spawner ----

GM_OBJ_WORK* gmBoss2SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS2_SPAWNER_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS2_SPAWNER_WORK* s = spawnerOf(obj);
    // Hidden, without terrain collision and exempt from the range check: the spawner has to
    // outlive the whole fight wherever the camera goes.
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    // The body's states compare against this. From 8, the third hit leaves 5 and starts the phase
    // change (below 6), and the fifth leaves 3 and allows the rage. From 4, the first hit leaves 3
    // and starts the phase change.
    s->bossLife = gmBoss2InFinalStage() ? 4 : 8;
    obj->stateProc = spawnerStart;
    return obj;
}
