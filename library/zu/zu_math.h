// Angles and table trigonometry.
//
// An ANGLE16 is an integer angle of 65536 units a turn, passed as a 32-bit
// signed value of which only the low 16 bits count. Sine and cosine come from
// a quarter-wave table with linear interpolation, so that one angle gives the
// same bits on every machine; no runtime trigonometry is used.
#pragma once

#include <cstdint>

typedef int32_t ANGLE16;

// Quarter and half turns.
constexpr ANGLE16 ZU_ANGLE_90 = 0x4000;
constexpr ANGLE16 ZU_ANGLE_180 = 0x8000;

// Radians per angle unit (the float nearest 2*pi/65536), used where a matrix
// is built through the extension library.
constexpr float ZU_RADIAN_PER_ANGLE = 0.0000958738f;
// Angle units per radian (the float nearest 65536/(2*pi)).
constexpr float ZU_ANGLE_PER_RADIAN = 10430.378f;
// Angle units per degree: 182.04443359375, slightly below 65536/360.
constexpr float ZU_ANGLE_PER_DEGREE = 182.04443f;

// Float to integer, truncating toward zero. Values outside the 32-bit range
// and NaN give INT32_MIN, as the 32-bit truncating conversion of the target
// processor does, instead of undefined behaviour.
int32_t zuFloatToInt(float x);
// The same from double precision.
int32_t zuDoubleToInt(double x);

// Float conversions to an ANGLE16, truncating toward zero.
inline ANGLE16 zuRadianToAngle(float radians) {
    return zuFloatToInt(radians * ZU_ANGLE_PER_RADIAN);
}
inline ANGLE16 zuDegreeToAngle(float degrees) {
    return zuFloatToInt(degrees * ZU_ANGLE_PER_DEGREE);
}
inline float zuAngleToRadian(ANGLE16 angle) {
    return static_cast<float>(angle) * ZU_RADIAN_PER_ANGLE;
}

// Sine of an angle.
float zuSin(ANGLE16 angle);
// zuSin of angle + 0x4000.
float zuCos(ANGLE16 angle);
// Both values in one table pass, bit for bit the results of zuSin and zuCos.
void zuSinCos(ANGLE16 angle, float* sine, float* cosine);

// sqrt(x) for x >= 0 and -sqrt(-x) for x < 0, computed in double and rounded
// to float.
float zuSqrtSigned(float x);
// 1 / sqrt(x), computed in double and rounded to float; no guard (0 gives
// infinity), callers test for zero first.
float zuInvSqrt(float x);
