// Fixed-point, angle and easing arithmetic of the game, and the small helpers
// of the terrain probes. Every per-frame amount is scaled by the object
// system's frame step (4096 at normal speed), so motion stays frame-for-frame
// the same at any game speed.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"
#include "library/zu/zu_math.h"

// (a * b + 2048) >> 12 with a 64-bit product.
FX32 gsFxMul(FX32 a, FX32 b);
// a * 4096 / b, rounded. Division by 0 gives INT32_MAX for a >= 0 and
// INT32_MIN for a < 0, INT32_MIN / -1 gives INT32_MAX; both assert in debug
// builds.
FX32 gsFxDiv(FX32 a, FX32 b);
// Square root; a negative value gives the negated root of its magnitude.
FX32 gsFxSqrt(FX32 a);
FX32 gsFxSin(ANGLE16 angle);
FX32 gsFxCos(ANGLE16 angle);

// Rotates (x, y) by angle in fixed point.
void objRotateFx(ANGLE16 angle, FX32 x, FX32 y, FX32* outX, FX32* outY);
// Rotates the values in x and y in single precision; a null place reads as 0
// and is not written.
void objRotateVector(ANGLE16 angle, int32_t* x, int32_t* y);

// Moves v toward 0 by rate x step, never past it.
FX32 objDecayFx(FX32 v, FX32 rate);
// v + delta x step; a non-zero limit bounds the result on delta's side.
FX32 objAccelFx(FX32 v, FX32 delta, FX32 limit);

// The float forms, with t = step / 4096.
float objDecayFloat(float v, float rate);
float objAccelFloat(float v, float accel, float limit);
// frame + t, 0 when the sum is negative.
float objStepFrameFloat(float frame);

// Next value of a float easing toward target: the distance over 2^shift,
// bounded by maxStep (when non-zero) and at least minStep (0 counts as 1),
// never passing the target.
float objChaseFloat(int32_t shift, float current, float target, float maxStep, float minStep);
// Next angle turning toward target by at most step (a signed 16-bit value)
// the shorter way round (a half turn goes the direct way); 16-bit result.
ANGLE16 objApproachAngle(ANGLE16 current, ANGLE16 target, int32_t step);

// Terrain probes over 8-pixel cells: a is the pixel offset inside a cell
// (0-7), d the probe direction (positive or not).
// Direction 0 adds distance to x, 1 subtracts it from x, 3 subtracts it from
// y, any other value adds it to y.
void gmMapProbeStep(int32_t* x, int32_t* y, int8_t distance, uint16_t direction);
// Distance inside a cell of height h.
int32_t gmMapCellHeightDistance(int32_t a, int32_t d, int32_t h);
// Distance inside a full cell.
int32_t gmMapCellFullDistance(int32_t a, int32_t d);
// Distance inside an empty cell.
int32_t gmMapCellEmptyDistance(int32_t a, int32_t d);
