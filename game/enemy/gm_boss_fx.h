// Boss effects and tests every boss shares: the white fog flash of a hit
// model and the model fog it sets, the full-screen white flash through
// colour-fade objects, the tests of a motion about to end, and whether two
// hit rectangles meet along one axis.
#pragma once

#include <cstdint>

struct GM_HIT_RECT;
struct GM_OBJ_WORK;

struct GM_BOSS_FOG_FLASH {
    int32_t active;
    int32_t cycles;  // flashes still to run
    int32_t delay;   // frames before the phase moves on
    int32_t phase;   // angle of the current flash
    float param;     // kept from the start; the step does not read it
};

// GM_BOSS_FLASH::phaseFlag
enum : uint32_t {
    GM_BOSS_FLASH_IN = 0x1,   // fading in or holding
    GM_BOSS_FLASH_OUT = 0x2,  // fading out
};

struct GM_BOSS_FLASH {
    GM_OBJ_WORK* fadeObj;  // the fade of the current phase, or null
    uint32_t phaseFlag;
    float outTime;  // frames of the fade back
    float hold;     // frames to hold full white
};

// ---- model fog (the model's own draw state) ----

// Fog of the colour on the object's model, from `start` and thinning toward
// `depth` beyond the object; `amount` 1 turns the model wholly into the
// colour at its own depth (as seen from the current camera).
void gmBossSetFog(const float colour[3], GM_OBJ_WORK* obj, float amount, float start, float depth);
// Clears the record and gives the model back the default fog.
void gmBossFogReset(GM_BOSS_FOG_FLASH* flash, GM_OBJ_WORK* obj);
// Five white flashes from the default fog on.
void gmBossFogFlashStart(GM_BOSS_FOG_FLASH* flash, GM_OBJ_WORK* obj, float param);
// Once a frame: 0 while the flash runs, 1 when none runs or it has ended.
int gmBossFogFlashStep(GM_BOSS_FOG_FLASH* flash, GM_OBJ_WORK* obj);

// ---- screen flash ----

// A colour-fade object from one colour (bytes r, g, b, a) to the other over
// the frames, drawn above the screen content.
GM_OBJ_WORK* gmBossFadeObjCreate(const uint8_t from[4], const uint8_t to[4], float frames);
// Fades in to white over `in` frames, holds `hold` frames, fades back over `out`.
void gmBossFlashStart(GM_BOSS_FLASH* flash, float in, float hold, float out);
// Once a frame: 1 when no flash runs, else 0. A fade object that died of
// something else ends the flash.
int gmBossFlashStep(GM_BOSS_FLASH* flash);

// ---- motion tests (channel 0 of the object's model) ----

// 1 when the next frame step passes the motion's last frame, the excess in
// `excess` (when given); else 0 and 0.
int gmBossMotionOverrun(GM_OBJ_WORK* obj, float* excess);
// 1 when the motion has ended or the next step passes its last frame.
int gmBossMotionWillEnd(GM_OBJ_WORK* obj);
// 1 when the motion has ended, or when the next step passes its last frame
// by more than `factor` steps.
int gmBossMotionFinishedDir(GM_OBJ_WORK* obj, float factor);

// ---- rectangle tests ----

// 1 when the rectangles, placed as the collision pass places them, meet
// along x (or y); `offset` (when given) gets B's centre less A's, FX32.
int gmBossRectOverlapX(const GM_HIT_RECT* a, const GM_HIT_RECT* b, int32_t* offset);
int gmBossRectOverlapY(const GM_HIT_RECT* a, const GM_HIT_RECT* b, int32_t* offset);
