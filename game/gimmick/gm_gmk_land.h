// Platforms (types 81, 82, 83, 128): collision blocks that stand still,
// swing along a line, run round a rectangle, start when first ridden or fall
// after it, all in step with the stage's frame counter; and the two pieces
// drawn from the same set (a spinning one, 273, and one with a texture
// animation, 274 and 275).
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// Record flags.
enum : uint16_t {
    GM_GMK_LAND_SPEED = 0x3,      // phase step index
    GM_GMK_LAND_TRIGGERED = 0x4,  // still until first ridden
    GM_GMK_LAND_REVERSE = 0x8,    // x against y, or the rectangle counter-clockwise
    GM_GMK_LAND_PHASE = 0x30,     // phase offset in quarter turns
    GM_GMK_LAND_FALLS = 0x40,     // falls 30 frames after the first ride
    GM_GMK_LAND_SOLID = 0x80,     // solid on every side (else one-way)
};

// Enemy-flags bit: ridden once (never cleared).
constexpr uint32_t GM_GMK_LAND_RIDDEN = 0x1;
// The trigger counter's started bit.
constexpr int32_t GM_GMK_LAND_STARTED = 0x10000;
constexpr int32_t GM_GMK_LAND_FALL_AFTER = 30;

// A platform kind: the model by zone kind 0-4 and the block.
struct GM_GMK_LAND_KIND {
    uint16_t type;
    int8_t model[5];
    int16_t left, top;
    uint16_t width, height;
    bool oneWay;  // one-way strip without flag bit 7
};
extern const GM_GMK_LAND_KIND gmGmkLandKinds[4];
// The large platform's block in the third zone.
extern const GM_GMK_LAND_KIND gmGmkLandKind83Water;
// Phase steps by speed index.
extern const int32_t gmGmkLandPhaseStep[4];

struct GM_GMK_LAND_WORK {
    GM_GMK_WORK gmk;
    int32_t phase;    // low 16 bits: 1024 a turn (lines), 4096 a lap (rectangle)
    int32_t trigger;  // GM_GMK_LAND_STARTED, then frames since (wrapping at 1024)
    int32_t ridden;   // frames since the first ride of a falling platform
    int32_t centreX;  // the line's centre, whole pixels
    int32_t centreY;
    int32_t turn;  // the spinning piece's turn a frame
};

// The kind row of a type and zone kind (the third zone's large block
// apart); null for any other type.
const GM_GMK_LAND_KIND* gmGmkLandKindOf(uint16_t type, int32_t zone);

void gmGmkLandInitMotion(GM_OBJ_WORK* obj);
void gmGmkLandMove(GM_OBJ_WORK* obj);
void gmGmkLandMain(GM_OBJ_WORK* obj);
void gmGmkLandLanded(GM_OBJ_WORK* obj);
void gmGmkLandSpin(GM_OBJ_WORK* obj);

GM_OBJ_WORK* gmGmkLandCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkLandSpinCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkLandAnimCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkLandBuild();
void gmGmkLandRelease();

// The current zone's platform set.
extern GM_GMK_FAMILY gmGmkLandFamily;
// The stage's zone kind, or -1 outside the zones 0-4 that have platforms.
int32_t gmGmkLandZone();

// The texture-animated piece's start frame: in step with the frame counter,
// length x frac(frame / (length / speed)); 0 for an empty or missing motion
// or no speed.
float gmGmkLandAnimStartFrame(const GM_OBJ_MODEL* model);
float gmGmkLandStepFrame(float length, float speed, uint32_t frame);
