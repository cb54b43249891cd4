// What the second zone's pinball pieces share: the strength factors of the
// record, the rounded fixed-point product, the material frame that keeps
// every piece of a kind lit in step, the hit flash, the second model record
// drawn beside the first, and an object's own cue player.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"

struct GS_SE_PLAYER;

// A strength in percent above 100 (a signed parameter byte) as an FX32
// factor: (byte + 100) x 0.01 x 4096 to the nearest integer, at least 0.
int32_t gmGmkPinballFactor(uint8_t byte);
// (a x b + 2048) >> 12 in 64 bits.
int32_t gmGmkPinballMul(int32_t a, int32_t b);
// The material frame of the current material motion from the game frame
// counter: the counter modulo the motion's length, 0 for a missing or empty
// motion.
void gmGmkPinballMatFrame(GM_OBJ_MODEL* model);
// The flash's body angle for a throw: trunc(atan2(vy, vx) x 10430.378) - 0x4000.
uint16_t gmGmkPinballFlashAngle(FX32 vx, FX32 vy);
// A common effect placed at (x, y) with z 32 px and the body angle; made
// without a parent, so that it outlives the piece that made it.
GM_OBJ_WORK* gmGmkPinballEffect(int32_t kind, FX32 x, FX32 y, FX32 z, uint16_t angle);
// The flash of a hit: common effect 19 at (x, y), z 32 px, turned along the throw.
GM_OBJ_WORK* gmGmkPinballFlash(FX32 x, FX32 y, FX32 vx, FX32 vy);
// Draws a second model record at the object's position moved by dz in
// depth, with the object's angles, scale and display flags.
void gmGmkPinballDrawSecond(GM_OBJ_WORK* obj, GM_OBJ_MODEL* second, FX32 dz);
// Copies draw record n of a set into a second model record (nothing when
// the set has none).
struct GM_GMK_FAMILY;
void gmGmkPinballCopySecond(GM_GMK_FAMILY* family, int32_t n, GM_OBJ_MODEL* second);

// An object's own cue player is busy while its cue prepares (1) or plays (2).
bool gmGmkSeBusy(const GS_SE_PLAYER* se);
// Stops the cue when it is busy (fades cleared and volume 1.0 first),
// gives the player back and forgets it.
void gmGmkSeFree(GS_SE_PLAYER** se);
