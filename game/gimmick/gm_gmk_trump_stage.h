// The card panels: standing card platforms that flip away and back on one
// stage-wide cycle, or flip away once after the player stood on them. While
// a panel faces the player it is solid ground.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

constexpr int GM_TRUMP_STAGE_SETS = 8;
constexpr int GM_TRUMP_STAGE_VARIANTS = 4;  // cyclic, cyclic fast, triggered, triggered fast

// The timing values of one variant (frames; the rates are motion frames a
// frame).
struct GM_TRUMP_STAGE_TIMING {
    float outRun;    // E
    float rate1;     // R1
    float flipOut;   // B
    float solidTil;  // F
    float rate2;     // R2
    float accel;
    float minSpeed;
    float flipIn;      // D
    float rate3;       // R3
    float solidAfter;  // G
};
extern const GM_TRUMP_STAGE_TIMING gmTrumpStageTimings[GM_TRUMP_STAGE_VARIANTS];

enum : uint32_t {
    GM_TRUMP_STAGE_ACCELERATING = 0x1,
};

struct GM_TRUMP_STAGE_WORK {
    GM_GMK_WORK gmk;
    uint32_t flags;      // GM_TRUMP_STAGE_*
    int32_t slot;        // phase slot 0..31
    int32_t speed;       // level 0..3
    int32_t restTime;    // A
    int32_t hiddenTime;  // C
    int32_t period;      // P
    int32_t phase;
    int32_t t;  // position in the cycle, or frames of the triggered flip
    GM_TRUMP_STAGE_TIMING timing;
    int32_t state;  // -1 none, 0-4
    int32_t delay;  // frames left before a triggered flip
    int32_t triggerFrame;
};

// A, C, P and the phase of a speed level, slot and variant.
void gmGmkTrumpStageDerive(int32_t speed, int32_t slot, const GM_TRUMP_STAGE_TIMING& timing,
                           int32_t* restTime, int32_t* hiddenTime, int32_t* period, int32_t* phase);
// The position in the stage-wide cycle at a frame count (read unsigned).
int32_t gmGmkTrumpStageCycleTime(int32_t frameCount, int32_t period, int32_t phase);

GM_OBJ_WORK* gmGmkTrumpStageCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkTrumpStageBuild();
void gmGmkTrumpStageRelease();
extern GM_GMK_FAMILY gmGmkTrumpStageFamilies[GM_TRUMP_STAGE_SETS];
