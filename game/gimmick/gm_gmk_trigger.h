// Rectangle triggers and stage markers: invisible objects that act on the
// player while it overlaps their box (landing request, collision layer, kill,
// camera offset and roll, group flags, the ending run, boss data), the
// forced-spin area, and the watchers without a box: the enemy push, the
// final-boss trigger, the marker and the warning.
#pragma once

#include "game/gimmick/gm_gmk_frame.h"

// The trigger box of a record: x p0..p0 + p2, y p1..p1 + p3 (16-bit sums,
// sorted), doubled for the forced-spin area.
struct GM_GMK_TRIGGER_BOX {
    int16_t x0, y0, x1, y1;
};
GM_GMK_TRIGGER_BOX gmGmkTriggerBox(const GM_MAP_EVENT_REC* record, bool doubled);

GM_OBJ_WORK* gmGmkTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSpinTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkEnemyPushCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkFinalBossTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkWarningCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// The warning of stage 14 (type 376, interval 90).
GM_OBJ_WORK* gmGmkWarningSpawn();

void gmGmkSpinTriggerOnContact(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkEnemyPushMain(GM_OBJ_WORK* obj);
void gmGmkFinalBossTriggerMain(GM_OBJ_WORK* obj);
void gmGmkWarningMain(GM_OBJ_WORK* obj);
// 1 when the enemy lies within 64 px of the trigger (both axes and the
// distance).
int gmGmkEnemyPushIsNear(const GM_OBJ_WORK* trigger, const GM_OBJ_WORK* enemy);
// Sends the enemy toward the trigger's target; 0 when it waits out of view.
int gmGmkEnemyPushAim(GM_OBJ_WORK* trigger, GM_OBJ_WORK* enemy);
// Gives the first final boss its start signal; the boss, or null.
GM_OBJ_WORK* gmGmkFinalBossFind();

// The final boss's start signal: the spawner's "player in the arena" bit.
constexpr uint32_t GM_GMK_FINAL_BOSS_START = 0x400000;
