/*
 * Splits numbers into digits and frame counts into clock parts, and derives direction vectors,
 * scale matrices and matrices without scale. The functions share no state and write through the
 * caller's pointers. The two matrix routines read the columns through one helper: one keeps the
 * column lengths, the other divides by them.
 */
#include "game/system/core/dm_disp.h"

#include "library/zu/zu_matrix.h"

namespace {

ZUS_VECTOR column(const ZUS_MATRIX* m, int c) { return {m->m[0][c], m->m[1][c], m->m[2][c]}; }

}  // namespace

int32_t dmSplitDigits(int32_t value, int32_t* digits, int32_t count) {
    // 64-bit steps: ten digits and more must not overflow the power of ten.
    // Past the last power that fits, an s32 has no digits left: they are 0.
    int64_t rest = value;
    // The weight of the digit being taken. 1234 with a count of 2 stores 4, then 3, and returns
    // 1200. A negative value gives negative digits.
    int64_t b = 1;
    for (int32_t i = 0; i < count; ++i) {
        if (b == 0) {
            digits[i] = 0;
            continue;
        }
        const int64_t part = rest % (b * 10);
        digits[i] = static_cast<int32_t>(part / b);
        rest -= part;
        b = b > INT64_MAX / 100 ? 0 : b * 10;
    }
    return static_cast<int32_t>(rest);
}

uint16_t dmFrameToTime(uint32_t frames, uint16_t* minutes, uint16_t* seconds,
                       uint16_t* hundredths) {
    if (frames > 215999)
        frames = 215999;
    const uint32_t m = frames / 3600;
    const uint32_t s = (frames - m * 3600) / 60;
    const uint32_t f = frames - m * 3600 - s * 60;
    // 433/256 approximates 100/60: 30 frames give 12990 >> 8 = 50, 59 frames give 99.
    uint32_t h = (f * 433) >> 8;
    if (h > 99)
        h = 99;
    if (minutes != nullptr)
        *minutes = static_cast<uint16_t>(m);
    if (seconds != nullptr)
        *seconds = static_cast<uint16_t>(s);
    if (hundredths != nullptr)
        *hundredths = static_cast<uint16_t>(h);
    return static_cast<uint16_t>(h);
}

void dmVecFromAzimuth(float* out, ANGLE16 angle, float z) {
    const float r = zuSqrtSigned(1.0f - z * z);
    out[0] = zuCos(angle) * r;
    out[1] = zuSin(angle) * r;
    out[2] = z;
}

void dmMatrixGetScale(ZUS_MATRIX* out, const ZUS_MATRIX* in) {
    ZUS_VECTOR c0 = column(in, 0), c1 = column(in, 1), c2 = column(in, 2);
    zuMakeScaleMatrix(out, zuVectorLength(&c0), zuVectorLength(&c1), zuVectorLength(&c2));
}

void dmMatrixRemoveScale(ZUS_MATRIX* out, const ZUS_MATRIX* in) {
    // The columns are copied before out is written, so in and out may be the same matrix.
    ZUS_VECTOR columns[3] = {column(in, 0), column(in, 1), column(in, 2)};
    zuMakeUnitMatrix(out);
    for (int c = 0; c < 3; ++c) {
        const float length = zuVectorLength(&columns[c]);
        if (length == 0.0f)
            continue;
        out->m[0][c] = columns[c].x / length;
        out->m[1][c] = columns[c].y / length;
        out->m[2][c] = columns[c].z / length;
    }
}
