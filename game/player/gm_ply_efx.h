// The player's effects: the starters of the effect objects that show the
// player's actions and the rules by which each follows the player and ends,
// the trails, the screen-effect presets, and the two tasks that run and draw
// the screen effects and trails. What the decorations read of them: the
// per-frame trail mark, the trail block count, the post effect's light level.
// The starters gm_player.h declares (spin, jump, brake, top speed, walk and
// run dusts, the screen effect, the tasks) live here too.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;
struct GS_SE_PLAYER;
struct KY_EFFOBJ_PARAM;
struct KY_TRAIL;

// 1 once trail group 2 was drawn this frame; the draw sets it.
int32_t gmPlyEfTrailDrawnThisFrame();
void gmPlyEfSetTrailDrawn();
// Trail blocks in use (the refracting decorations draw the trails only at 0).
int32_t gmPlyEfTrailBlockCount();
// The post effect's light level (stage 9); above 255 no glow.
int32_t gmPlyPostEfGlowLevel();
// What the stage-9 light hands its draw callbacks: the stage light's colour
// with the light level (at most 255) / 255 as its alpha, and its direction.
struct GM_PLY_POST_LIGHT {
    float colour[4];
    float dir[3];
};
GM_PLY_POST_LIGHT gmPlyPostEfLightValues();
// The light level the stage's lights ask for (256: none), and the darkness
// the level gives (level / 255 x 59).
extern int32_t gmPlyPostEfLightTarget;
extern float gmPlyPostEfDarkness;
// Draw requests of this frame: set, the post task leaves the effect objects
// and trail group 2 undrawn this frame.
extern uint32_t gmPlyPostEfRequests[2];

// The parameters of a screen effect request of the decorations.
struct GM_PLY_SCREEN_EFFECT_PARAM {
    float x, y, z;  // pixels, y up
    float size;
    float strength;
};
// Preset n placed at the request's point with its size and strength.
void gmPlyRequestScreenEffect(int32_t preset, const GM_PLY_SCREEN_EFFECT_PARAM& param);
// Preset 0-5 into a record the caller cleared; none in special stages.
void gmPlyRequestScreenEffect(int32_t preset, KY_EFFOBJ_PARAM* record);

// ---- starters (the player first) ----
void gmPlySpinEffectOn(GM_OBJ_WORK* player);
void gmPlyRollEffectOn(GM_OBJ_WORK* player, int32_t flag);
void gmPlyRollSubEffectOn(GM_OBJ_WORK* player);
void gmPlyChargeEffectOn(GM_OBJ_WORK* player);
void gmPlyJumpEffect(GM_OBJ_WORK* player);
void gmPlyBrakeDustEffect(GM_OBJ_WORK* player);
void gmPlyBrakeSmokeEffect(GM_OBJ_WORK* player);
void gmPlyRollDustEffect(GM_OBJ_WORK* player);
void gmPlyRollStartEffect(GM_OBJ_WORK* player);
void gmPlySpinDashDustEffect(GM_OBJ_WORK* player);
void gmPlyTopSpeedEffect(GM_OBJ_WORK* player);
void gmPlyTopSpeedDustEffect(GM_OBJ_WORK* player);
void gmPlyRunDustEffect(GM_OBJ_WORK* player);
void gmPlyWalkDustEffect(GM_OBJ_WORK* player);
void gmPlyTopSpeedTrailEffect(GM_OBJ_WORK* player);
void gmPlyTeeterEffect(GM_OBJ_WORK* player);
void gmPlyWaterRunEffect(GM_OBJ_WORK* player);
void gmPlyBubbleEffect(GM_OBJ_WORK* player);
void gmPlyMouthBubbleEffect(GM_OBJ_WORK* player, int32_t n);
void gmPlySplashEffect(GM_OBJ_WORK* player);
void gmPlyLandEffect(GM_OBJ_WORK* player);
void gmPlyEffect34(GM_OBJ_WORK* player);
void gmPlySpeedLineEffect(GM_OBJ_WORK* player);
void gmPlyLockOnMarker(GM_OBJ_WORK* player);
void gmPlyHomingEffect(GM_OBJ_WORK* player);
void gmPlyPipeEffect(GM_OBJ_WORK* player);
void gmPlyShieldEffects(GM_OBJ_WORK* player);
void gmPlyShieldBreakEffect(GM_OBJ_WORK* player);
void gmPlyStartInvincibleEffects(GM_OBJ_WORK* player);
void gmPlyStarRingEffect(GM_OBJ_WORK* player);
void gmPlyStarEffect(GM_OBJ_WORK* player);
void gmPlySuperBodyEffect(GM_OBJ_WORK* player);
void gmPlySuperAuraEffect(GM_OBJ_WORK* player);
void gmPlySuperRunEffect(GM_OBJ_WORK* player);
void gmPlySuperFacingEffect(GM_OBJ_WORK* player);
void gmPlySuperDashBurst(GM_OBJ_WORK* player);
void gmPlyCartEffect(GM_OBJ_WORK* player);
void gmPlySideEffect(GM_OBJ_WORK* player);
// A trail of kind 0-2 following the player.
KY_TRAIL* gmPlyTrailStart(GM_OBJ_WORK* player, int32_t kind);

// ---- tasks ----
void gmPlyEfTrailCreate();
void gmPlyEfTrailKill();
void gmPlyPostEfCreate();
void gmPlyPostEfKill();
void gmPlyPostEfMain(struct GS_TASK_HEADER* header);
void gmPlyEfTrailMain(struct GS_TASK_HEADER* header);

// Where the effects' cues go (the sound control; tests listen here).
extern void (*gmPlyEfPlayCue)(GS_SE_PLAYER* player, const char* cue);
