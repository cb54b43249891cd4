// Bosses: each boss builds its data from the loaded boss archive and releases
// it again; the final zone's stage light. What every boss shares is in
// gm_boss_node.h (objects, effects and node overrides at model nodes) and
// gm_boss_fx.h (fog and screen flashes, motion-end and box tests).
#pragma once

#include <cstdint>

#include "game/include/gm_map_event_rec.h"

void gmBoss1Build();
void gmBoss2Build();
void gmBoss3Build();
void gmBoss4Build();
void gmBossFinalBuild();
void gmBoss1Flush();
void gmBoss2Flush();
void gmBoss3Flush();
void gmBoss4Flush();
void gmBossFinalFlush();

void gmBossFinalSetLight();

struct GM_OBJ_WORK;

// 1 while the second zone's boss body (type 346, an enemy-class object)
// dashes along a route.
int gmBoss2IsBodyMoving(GM_OBJ_WORK* body);

// A live boss body as the play trace lists it: the type of the record it
// was made from (343, 346, 349, 351, 360), the life its spawner counts (-1
// when the spawner is gone), its state and its place.
struct GM_BOSS_BODY_STATUS {
    uint16_t type;
    int32_t life;
    int32_t state;
    FX32 x, y;
};
// Fills out with the live boss bodies in object-list order, at most max;
// returns how many.
int gmBossLiveBodies(GM_BOSS_BODY_STATUS* out, int max);
// Fills out with the places of the final boss's shown hands (type 362: the
// docked ones while not out, the flying and the knocked ones) in object-list
// order, at most max; returns how many.
int gmBossLiveHands(FX32 (*out)[2], int max);

// The spawn table's creators of the bosses' spawners (map types 55-59), of
// their bodies and parts (343-364) and of the final boss's floor row and
// cover (374, 375).
GM_OBJ_WORK* gmBoss1BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss1RiderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss1SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss1WeaponCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss2BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss2BombCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss2RiderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss2SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss3BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss3PartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss3SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4BallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4BombCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4DropCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4PartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalBodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalCoverCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalFloorCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalHandCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalPilotCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalSpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalTurretCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
