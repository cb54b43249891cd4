// The final boss's effects as its objects spawn them: the effects of its
// own table, the hands' jets, flames, flashes and impacts, the turret's
// beam, and the rebound of a player off a hand.
#pragma once

#include <cstdint>

#include "game/enemy/gm_boss_final.h"
#include "game/include/gm_fx32.h"
#include "game/stage/gm_eff.h"
#include "library/zu/zu_matrix.h"

struct GM_HIT_RECT;
struct GM_OBJ_WORK;

// The files of a row of the boss's effect table: a model flag, the effect
// data's member and slot, the texture archive's member and its two slots
// (archive, list), and the particle model's member, slot and texture slot
// (-1 none).
struct GM_BOSS_FINAL_EFF_FILES {
    int32_t hasModel;
    int32_t dataMember, dataSlot;
    int32_t texMember, texSlot, texListSlot;
    int32_t modelMember, modelSlot, modelTexSlot;
};
constexpr int32_t GM_BOSS_FINAL_EFF_ROWS = 36;
extern const GM_BOSS_FINAL_EFF_FILES gmBossFinalEffFiles[GM_BOSS_FINAL_EFF_ROWS];
extern const GM_EFF_ROW gmBossFinalEffRows[GM_BOSS_FINAL_EFF_ROWS];

// An effect object of the boss's own table (rows 0-35) on the parent (or
// none), with a work of at least `workSize` (0: the plain effect's).
GM_OBJ_WORK* gmBossFinalEffCreate(int32_t row, GM_OBJ_WORK* parent, uint32_t workSize);

// The hands: the jet on launch, the launch flame (turned: the brake flame),
// the docking flash on the body at a socket, the impact on the floor, the
// falling effect and the falling jet with its own sound.
void gmBossFinalHandJet(GM_OBJ_WORK* hand);
void gmBossFinalHandFlame(GM_OBJ_WORK* hand, int turned);
void gmBossFinalDockFlash(GM_BOSS_FINAL_BODY_WORK* body, int32_t handIndex);
void gmBossFinalHandImpact(GM_OBJ_WORK* hand, FX32 baseY);
void gmBossFinalHandFallEffect(GM_OBJ_WORK* hand);
void gmBossFinalHandFallJet(GM_OBJ_WORK* hand);

// The turret's beam emitter and beam.
void gmBossFinalBeamStart(GM_OBJ_WORK* turret);

// A spin of two turns by 3 degrees about two random axes.
void gmBossFinalRandomSpin(ZUS_QUATERNION* out);

// The player bouncing off a hand (its box `own`), the body being `body`.
void gmBossFinalReboundFromHand(GM_OBJ_WORK* player, GM_HIT_RECT* own, GM_HIT_RECT* other,
                                GM_OBJ_WORK* body);

// The body's: dust at a foot (row 8 footstep, 9 landing; foot 0 A, 1 B) on
// the base height, the last crash's dust, the hand effects 12 (the downward
// jet with its late attack box) and 13 (the glow under it), the stomp's
// shock wave.
void gmBossFinalFootDust(GM_BOSS_FINAL_BODY_WORK* body, int32_t row, int32_t foot);
void gmBossFinalCrashDust(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalHandEffect12(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalHandEffect13(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalShockWave(GM_BOSS_FINAL_BODY_WORK* body);
// The stomp's reticle at the player's trail while the body aims.
void gmBossFinalStompReticle(GM_BOSS_FINAL_BODY_WORK* body);
// Row 9 at a foot after a delay (the change of halves' stamp).
void gmBossFinalDelayedFootDust(GM_BOSS_FINAL_BODY_WORK* body, int32_t foot, int32_t delay);
// The second half's cockpit effects: steam (row 7, while the body's effect-7
// bit is set), smoke, sparks (renewed while the body lives), flame bursts.
void gmBossFinalSteam(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalCockpitSmoke(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalCockpitSparks(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalFlameBursts(GM_BOSS_FINAL_BODY_WORK* body);
// The last crash's hidden hit box (row 29).
void gmBossFinalCrashBox(GM_BOSS_FINAL_BODY_WORK* body);
// The last attack's sweeping reticle, ending at the drop point x.
void gmBossFinalSweepReticle(GM_BOSS_FINAL_BODY_WORK* body, FX32 dropX);
// The alarm overlay of the second half (one per fight).
void gmBossFinalAlarmStart(GM_BOSS_FINAL_SPAWNER_WORK* spawner);
// The alarm's pulse lengths (fade in, hold, fade out, hold) by level.
int32_t gmBossFinalAlarmPulse(int32_t level, int32_t phase);
