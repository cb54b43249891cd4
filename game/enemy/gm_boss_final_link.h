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

// The body behind a link (a part's parent), null when it is gone.
GM_BOSS_FINAL_BODY_WORK* gmBossFinalBodyLink(GM_OBJ_WORK* obj);
// The spawner's flag word and life, 0 without a spawner.
uint32_t gmBossFinalSpawnFlag(GM_BOSS_FINAL_BODY_WORK* b);
void gmBossFinalSetSpawnFlag(GM_BOSS_FINAL_BODY_WORK* b, uint32_t bits);
int32_t gmBossFinalLife(GM_BOSS_FINAL_BODY_WORK* b);
int32_t gmBossFinalAlarmLevel(GM_BOSS_FINAL_BODY_WORK* b);

// 1 while the body's foot follow is on.
int gmBossFinalInFootFollow(GM_BOSS_FINAL_BODY_WORK* b);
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
// Sound on the default player, quake in pixels.
void gmBossFinalCue(const char* name);
void gmBossFinalQuake(int32_t x, int32_t y, int32_t z);
// A 12-bit random value (the game's generator).
int32_t gmBossFinalRandom12();

// A part of the boss: the common object with the model of the set's record
// n held in its work (`model` finds it) and the motions of the slot (-1
// none), blend step 0.125. Null when the set lacks the record or no object
// could be made.
GM_ENE_COM_WORK* gmBossFinalPartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t size,
                                       int32_t n, GM_OBJ_MODEL* (*model)(GM_OBJ_WORK*),
                                       int32_t motionSlot);

// ---- the states' shared tools ----

// The planted foot: the leg (capture item) that stays put in the world, and
// one frame of the lock that keeps it there.
void gmBossFinalPlant(GM_BOSS_FINAL_BODY_WORK* b, int32_t item);
void gmBossFinalPlanted(GM_BOSS_FINAL_BODY_WORK* b);
// The beeps of the aimed attacks: start with an interval, then once a frame.
void gmBossFinalBeepStart(GM_BOSS_FINAL_BODY_WORK* b, float interval);
void gmBossFinalBeeps(GM_BOSS_FINAL_BODY_WORK* b);
// A hidden object that sets camera shake preset 0-5, or plays a cue, after
// `delay` frames; nothing is made when no task is free.
void gmBossFinalDelayedShake(int32_t preset, int32_t delay);
void gmBossFinalDelayedSe(const char* name, int32_t delay);
// The facing turn over 10 frames by the shortest way: to an angle, or of
// kind 0 (75 degrees), 1 (90) or other (0), negated facing left. The step
// returns 1 once done.
void gmBossFinalTurnTo(GM_BOSS_FINAL_BODY_WORK* b, uint16_t target);
void gmBossFinalTurn(GM_BOSS_FINAL_BODY_WORK* b, int32_t kind);
int gmBossFinalTurnStep(GM_BOSS_FINAL_BODY_WORK* b);
// The motion speed ramp toward 2.0 from `savedSpeed`: 1 once it has ended.
int gmBossFinalSpeedRampStep(GM_BOSS_FINAL_BODY_WORK* b);
// The model shake of the last crash after a count-down, fading over 80 frames.
void gmBossFinalModelShakeStart(GM_BOSS_FINAL_BODY_WORK* b, int32_t delay);
void gmBossFinalModelShakeStep(GM_BOSS_FINAL_BODY_WORK* b);
// The last crash's x offset from the arena centre by the play time's last
// digit (the time capped at 35999 frames).
FX32 gmBossFinalDropOffset(int32_t playTime);
