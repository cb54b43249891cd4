/*
 * Does the arithmetic behind movement, timers, turning and terrain probes. FX32 values carry 12
 * fraction bits, so 4096 is 1.0, and products and quotients pass through 64 bits and are rounded.
 * The decay, acceleration and frame functions read gmObjSys.frameStep, which objSystemInit must
 * have set, or they leave their value in place. The angle approach, the float chase and the map
 * helpers do not read it and move by the amounts given.
 */
#include "game/system/object/gs_fx.h"

#include <cassert>
#include <cmath>

#include "game/system/object/gm_object.h"

namespace {

// The frame step as a float factor (1.0 at normal speed).
float frameFactor() { return static_cast<float>(gmObjSys.frameStep) / 4096.0f; }

}  // namespace

// Adding half a unit before the shift rounds to nearest, with exact halves going up. 1.5 x 0.5 is
// 6144 x 2048 = 12582912, which gives 3072, or 0.75.
FX32 gsFxMul(FX32 a, FX32 b) {
    const int64_t p = static_cast<int64_t>(a) * b;
    return static_cast<FX32>((p + 2048) >> 12);
}

FX32 gsFxDiv(FX32 a, FX32 b) {
    // These two have no 64-bit quotient; saturate instead.
    if (b == 0) {
        assert(!"gsFxDiv: division by zero");
        return a >= 0 ? INT32_MAX : INT32_MIN;
    }
    if (a == INT32_MIN && b == -1) {
        assert(!"gsFxDiv: INT32_MIN / -1");
        return INT32_MAX;
    }
    // The quotient is formed with 32 fraction bits and rounded down to 12. a times 2^32 fits 64
    // bits even for INT32_MIN. 1.0 / 3.0 is 4096 / 12288 and gives 1365.
    const int64_t q = static_cast<int64_t>(a) * (INT64_C(1) << 32) / b;
    return static_cast<FX32>((q + (INT64_C(1) << 19)) >> 20);
}

FX32 gsFxSqrt(FX32 a) {
    return zuFloatToInt(zuSqrtSigned(static_cast<float>(a) / 4096.0f) * 4096.0f);
}

FX32 gsFxSin(ANGLE16 angle) { return zuFloatToInt(zuSin(angle) * 4096.0f); }

FX32 gsFxCos(ANGLE16 angle) { return zuFloatToInt(zuCos(angle) * 4096.0f); }

// x and y come by value, so the outputs may be the very variables they were read from.
void objRotateFx(ANGLE16 angle, FX32 x, FX32 y, FX32* outX, FX32* outY) {
    const FX32 c = gsFxCos(angle);
    const FX32 s = gsFxSin(angle);
    *outX = gsFxMul(c, x) - gsFxMul(s, y);
    *outY = gsFxMul(c, y) + gsFxMul(s, x);
}

void objRotateVector(ANGLE16 angle, int32_t* x, int32_t* y) {
    const float fx = x != nullptr ? static_cast<float>(*x) : 0.0f;
    const float fy = y != nullptr ? static_cast<float>(*y) : 0.0f;
    const float s = zuSin(angle);
    const float c = zuCos(angle);
    // Both results are computed before either is stored, because each needs both old values.
    const float rx = fx * c - fy * s;
    const float ry = fx * s + fy * c;
    if (x != nullptr) {
        *x = zuFloatToInt(rx);
    }
    if (y != nullptr) {
        *y = zuFloatToInt(ry);
    }
}

// A v of 0 takes the lower branch and is held at 0 for a positive rate. At half speed (step 2048)
// a rate of 3000 takes 1500 off, so 5000 becomes 3500.
FX32 objDecayFx(FX32 v, FX32 rate) {
    const FX32 d = gsFxMul(rate, gmObjSys.frameStep);
    if (v > 0) {
        const FX32 r = v - d;
        return r < 0 ? 0 : r;
    }
    const FX32 r = v + d;
    return r > 0 ? 0 : r;
}

FX32 objAccelFx(FX32 v, FX32 delta, FX32 limit) {
    const FX32 r = v + gsFxMul(delta, gmObjSys.frameStep);
    if (limit == 0) {
        return r;
    }
    if (delta >= 0) {
        return r > limit ? limit : r;
    }
    // The limit is a magnitude: from -4000 with delta -512 and limit 4096 at full step, -4512 is
    // held at -4096.
    const FX32 low = -limit;
    return r < low ? low : r;
}

float objDecayFloat(float v, float rate) {
    const float t = frameFactor();
    if (v > 0.0f) {
        const float r = v - t * rate;
        return r < 0.0f ? 0.0f : r;
    }
    const float r = v + t * rate;
    return r > 0.0f ? 0.0f : r;
}

float objAccelFloat(float v, float accel, float limit) {
    const float r = v + frameFactor() * accel;
    if (limit == 0.0f) {
        return r;
    }
    if (accel >= 0.0f) {
        return r > limit ? limit : r;
    }
    return r < -limit ? -limit : r;
}

float objStepFrameFloat(float frame) {
    const float r = frame + frameFactor();
    return r < 0.0f ? 0.0f : r;
}

// With shift 2 and the default minStep, going from 0 to 10 first moves 2.5. At 9.5 the quarter
// distance 0.125 is raised to 1, which would pass the target, so 10 is returned and the chase
// ends.
float objChaseFloat(int32_t shift, float current, float target, float maxStep, float minStep) {
    if (current == target) {
        return target;
    }
    if (minStep == 0.0f) {
        minStep = 1.0f;
    }
    // Scaling by 2^-shift is the exact division by 2^shift.
    float h = std::ldexp(target - current, -shift);
    if (maxStep != 0.0f) {
        if (h > maxStep) {
            h = maxStep;
        } else if (h < -maxStep) {
            h = -maxStep;
        }
    }
    if (h > 0.0f) {
        if (h < minStep) {
            h = minStep;
        }
    } else if (h < 0.0f) {
        if (h > -minStep) {
            h = -minStep;
        }
    } else {
        // The scaled distance can underflow to 0 although the values differ; the minimum step then
        // takes its sign from the target's side.
        h = target > current ? minStep : -minStep;
    }
    const float r = current + h;
    if ((h > 0.0f && r > target) || (h < 0.0f && r < target)) {
        return target;
    }
    return r;
}

ANGLE16 objApproachAngle(ANGLE16 current, ANGLE16 target, int32_t step) {
    const int32_t c = current & 0xFFFF;
    const int32_t t = target & 0xFFFF;
    if (c == t) {
        return t;
    }
    const int32_t s = static_cast<int16_t>(step);
    const int32_t d = c > t ? c - t : t - c;
    int32_t r;
    // Compares the direct distance with the way through the wrap. From 0xF000 to 0x1000 the direct
    // way is 0xE000 and the wrap 0x2000, so the angle increases; a step of 0x1800 gives 0x10800,
    // masked to 0x0800.
    if (d <= 0x10000 - d) {
        // The direct way, within 0..65535.
        if (c > t) {
            r = c - s;
            if (r <= t) {
                r = t;
            }
        } else {
            r = c + s;
            if (r >= t) {
                r = t;
            }
        }
    } else if (c > t) {
        // Increasing through 65535: the target lies at t + 65536.
        r = c + s;
        if (r >= t + 0x10000) {
            r = t;
        }
    } else {
        // Decreasing through 0: the current angle lies at c + 65536.
        r = c - s + 0x10000;
        if (r <= t) {
            r = t;
        }
    }
    return r & 0xFFFF;
}

void gmMapProbeStep(int32_t* x, int32_t* y, int8_t distance, uint16_t direction) {
    switch (direction) {
        case 0: *x += distance; break;
        case 1: *x -= distance; break;
        case 3: *y -= distance; break;
        default: *y += distance; break;
    }
}

// For h above 0 and a positive direction, offset h - 1 gives 0: with h 5, offset 2 gives 2 and
// offset 4 gives 0. An h of 0 takes the second pair of formulas.
int32_t gmMapCellHeightDistance(int32_t a, int32_t d, int32_t h) {
    if (h > 0) {
        return d > 0 ? h - a - 1 : 8 - a;
    }
    return d > 0 ? -1 - a : h + a;
}

// The negative result leads back to the pixel just outside the cell: offset 2 gives -3 to reach
// -1, or -6 in the other direction to reach 8.
int32_t gmMapCellFullDistance(int32_t a, int32_t d) { return d > 0 ? -1 - a : a - 8; }

int32_t gmMapCellEmptyDistance(int32_t a, int32_t d) { return d > 0 ? 7 - a : a; }
