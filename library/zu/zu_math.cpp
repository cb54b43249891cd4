/*
 * Converts floating-point values to integers with a defined result for every input, and reads sine
 * and cosine from a quarter-wave table. An angle splits into a quadrant (bits 14 and 15), a table
 * index (bits 4 to 13) and a weight in sixteenths (bits 0 to 3). The table must hold entries 0 to
 * 1024, since both the neighbour of index 1023 and the mirrored index 0 read entry 1024.
 */
#include "library/zu/zu_math.h"

#include <cmath>

#include "library/zu/zu_sin_table.h"

namespace {

// Interpolation weights k / 16 for the low four bits of an angle.
constexpr float kFraction[16] = {
    0.0f, 0.0625f, 0.125f, 0.1875f, 0.25f, 0.3125f, 0.375f, 0.4375f,
    0.5f, 0.5625f, 0.625f, 0.6875f, 0.75f, 0.8125f, 0.875f, 0.9375f,
};

}  // namespace

int32_t zuFloatToInt(float x) {
    // -2^31 and 2^31 are exact floats; the range test also rejects NaN.
    if (x >= -2147483648.0f && x < 2147483648.0f) {
        return static_cast<int32_t>(x);
    }
    return INT32_MIN;
}

int32_t zuDoubleToInt(double x) {
    // Everything above -2^31 - 1 truncates into the range.
    if (x > -2147483649.0 && x < 2147483648.0) {
        // For example, -2147483648.5 passes the test and truncates to -2147483648.
        return static_cast<int32_t>(x);
    }
    return INT32_MIN;
}

float zuSin(ANGLE16 angle) {
    // Angle 0x2008 gives quadrant 0, index 512 and step 8, so the result lies halfway between
    // entries 512 and 513.
    const uint32_t a = static_cast<uint32_t>(angle);
    const uint32_t step = a & 0xF;
    const uint32_t index = (a >> 4) & 0x3FF;
    const uint32_t quadrant = (a >> 14) & 3;
    float v;
    uint32_t next;
    if ((quadrant & 1) == 0) {
        v = zuSinTable[index];
        next = index + 1;
    } else {
        // Quadrants 1 and 3 read the table mirrored.
        v = zuSinTable[1024 - index];
        next = 1023 - index;
    }
    if (step != 0) {
        v = v + (zuSinTable[next] - v) * kFraction[step];
    }
    if ((quadrant & 2) != 0) {
        v = -v;
    }
    return v;
}

float zuCos(ANGLE16 angle) {
    // The unsigned addition wraps instead of overflowing, which does no harm as only the low 16
    // bits count.
    return zuSin(static_cast<ANGLE16>(static_cast<uint32_t>(angle) + 0x4000u));
}

void zuSinCos(ANGLE16 angle, float* sine, float* cosine) {
    const uint32_t a = static_cast<uint32_t>(angle);
    const uint32_t step = a & 0xF;
    const uint32_t index = (a >> 4) & 0x3FF;
    const uint32_t quadrant = (a >> 14) & 3;
    // Within the first quarter the cosine is the same table read backwards; the switch then swaps
    // and negates the pair for the other quadrants.
    float s0 = zuSinTable[index];
    float c0 = zuSinTable[1024 - index];
    if (step != 0) {
        s0 += (zuSinTable[index + 1] - s0) * kFraction[step];
        c0 += (zuSinTable[1023 - index] - c0) * kFraction[step];
    }
    switch (quadrant) {
        case 0:
            *sine = s0;
            *cosine = c0;
            break;
        case 1:
            *sine = c0;
            *cosine = -s0;
            break;
        case 2:
            *sine = -s0;
            *cosine = -c0;
            break;
        default:
            *sine = -c0;
            *cosine = s0;
            break;
    }
}

float zuSqrtSigned(float x) {
    if (x >= 0.0f) {
        return static_cast<float>(std::sqrt(static_cast<double>(x)));
    }
    // NaN also lands here, since it fails the comparison, and stays NaN.
    return -static_cast<float>(std::sqrt(-static_cast<double>(x)));
}

float zuInvSqrt(float x) { return static_cast<float>(1.0 / std::sqrt(static_cast<double>(x))); }
