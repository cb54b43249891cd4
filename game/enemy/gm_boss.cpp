#include "game/enemy/gm_boss.h"

#include "game/enemy/gm_snm.h"
#include "game/include/gm_obj_work.h"

// The bosses come with their own subsystem; until then there is no boss data.

void gmBoss1Build() {}
void gmBoss2Build() {}
void gmBoss3Build() {}
void gmBoss4Build() {}
void gmBossFinalBuild() {}
void gmBoss1Flush() {}
void gmBoss2Flush() {}
void gmBoss3Flush() {}
void gmBoss4Flush() {}
void gmBossFinalFlush() {}

void gmBossFinalSetLight() {}

namespace {

// Model space to FX32 pixels, rounded half away from zero.
FX32 toFx(float v) {
    const float p = v * 4096.0f;
    return static_cast<FX32>(p > 0.0f ? p + 0.5f : p - 0.5f);
}

// Until the model records carry their extra matrix, the node's position is
// all that is placed.
void placeAtNode(GM_OBJ_WORK* obj, GM_SNM_CAPTURE* hook, int32_t item) {
    if (obj == nullptr || hook == nullptr || item < 0 || item >= hook->count ||
        hook->items == nullptr)
        return;
    const float* n = hook->items[item].mtx;
    obj->pos.x = toFx(n[12]);
    obj->pos.y = -toFx(n[13]);
    obj->pos.z = toFx(n[14]);
}

}  // namespace

void gmBossSetObjectToNode(GM_OBJ_WORK* obj, GM_SNM_CAPTURE* hook, int32_t item, const float*,
                           int) {
    placeAtNode(obj, hook, item);
}

void gmBossSetEffectToNode(GM_OBJ_WORK* effect, GM_SNM_CAPTURE* hook, int32_t item, const float*) {
    placeAtNode(effect, hook, item);
}

void gmBossClearNodeHooks(GM_OBJ_WORK*) {}

// The bosses come with their own issues; until then their records make no
// object.
GM_OBJ_WORK* gmBoss1BodyCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss1RiderCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss1SpawnerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss1WeaponCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss2BodyCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss2BombCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss2RiderCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss2SpawnerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss3BodyCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss3PartCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss3SpawnerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4BallCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4BodyCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4BombCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4DropCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4PartCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4SpawnerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalBodyCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalCoverCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalFloorCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalHandCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalMarkerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalPilotCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalSpawnerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalTurretCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
