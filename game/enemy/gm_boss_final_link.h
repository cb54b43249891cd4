// What the final boss's parts, effects and states read of the body and the
// spawner: the links under the dead-link rule, the capture items and
// override entries by their table index, the node positions, and the small
// shared motions (the facing, the player, the quake, the cues).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_parts.h"
#include "game/enemy/gm_boss_node.h"
#include "game/include/gm_fx32.h"

struct GM_OBJ_WORK;

constexpr FX32 GM_BOSS_FINAL_PX = 4096;

// 1 while the object is in the object list and not dead.
int gmBossFinalLive(const GM_OBJ_WORK* obj);
// The body behind a link (a part's parent), null when it is gone.
GM_BOSS_FINAL_BODY_WORK* gmBossFinalBodyLink(GM_OBJ_WORK* obj);
// The body's spawner, null when it is gone.
GM_BOSS_FINAL_SPAWNER_WORK* gmBossFinalSpawnerOf(GM_BOSS_FINAL_BODY_WORK* b);
// The spawner's flag word and life, 0 without a spawner.
uint32_t gmBossFinalSpawnFlag(GM_BOSS_FINAL_BODY_WORK* b);
void gmBossFinalSetSpawnFlag(GM_BOSS_FINAL_BODY_WORK* b, uint32_t bits);
int32_t gmBossFinalLife(GM_BOSS_FINAL_BODY_WORK* b);
int32_t gmBossFinalAlarmLevel(GM_BOSS_FINAL_BODY_WORK* b);

// The body's capture block and the capture item of table index k (0-15).
GM_SNM_CAPTURE* gmBossFinalCapture(GM_BOSS_FINAL_BODY_WORK* b);
int32_t gmBossFinalItem(GM_BOSS_FINAL_BODY_WORK* b, int32_t k);
// The captured matrix of table index k, null until the model has drawn once.
const float* gmBossFinalNodeMatrix(GM_BOSS_FINAL_BODY_WORK* b, int32_t k);
// Its position (FX32, y down); the body's position while not captured.
GM_BOSS_FINAL_POS gmBossFinalNodePos(GM_BOSS_FINAL_BODY_WORK* b, int32_t k);
// The body's override entry of table index k (0-9), null when absent.
GM_NODE_XFORM_ENTRY* gmBossFinalEntry(GM_BOSS_FINAL_BODY_WORK* b, int32_t k);
// Turns an override entry on (mode 1, parent frame, identity) or off.
void gmBossFinalEntryOn(GM_BOSS_FINAL_BODY_WORK* b, int32_t k);
void gmBossFinalEntryOff(GM_BOSS_FINAL_BODY_WORK* b, int32_t k);
// The body's movement since its last draw (FX32).
GM_BOSS_FINAL_POS gmBossFinalBodyMoved(GM_BOSS_FINAL_BODY_WORK* b);
FX32 gmBossFinalBaseY(GM_BOSS_FINAL_BODY_WORK* b);
int gmBossFinalFacingLeft(const GM_OBJ_WORK* obj);

// The player, or null.
GM_OBJ_WORK* gmBossFinalPlayer();
// Sound on the default player, quake in pixels, the pad's vibration.
void gmBossFinalCue(const char* name);
void gmBossFinalQuake(int32_t x, int32_t y, int32_t z);
void gmBossFinalVibrate(uint16_t level, float frames);
// A 12-bit random value (the game's generator).
int32_t gmBossFinalRandom12();

// Model records of the set, by object.
enum : int32_t {
    GM_BOSS_FINAL_RECORD_TURRET = 0,
    GM_BOSS_FINAL_RECORD_PILOT = 2,
    GM_BOSS_FINAL_RECORD_HAND = 3,
    GM_BOSS_FINAL_RECORD_COVER = 4,
    GM_BOSS_FINAL_RECORD_FLOOR = 5,  // kinds 0-2 at 5, 6, 7
};
// A part of the boss: the common object with the model of the set's record
// n held in its work (`model` finds it) and the motions of the slot (-1
// none), blend step 0.125. Null when the set lacks the record or no object
// could be made.
GM_ENE_COM_WORK* gmBossFinalPartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t size,
                                       int32_t n, GM_OBJ_MODEL* (*model)(GM_OBJ_WORK*),
                                       int32_t motionSlot);
