/*
 * Math helpers for effects: random fractions and directions, colour packing, vector lengths and
 * quaternion conversions. The random directions draw on kyRandomFraction, so each call advances
 * the rand() sequence, and they finish in kyVecNormalize. The length helpers copy their input
 * before writing, so output and input may be the same object, and they leave a zero vector as it
 * is. The matrix helpers share rotationMatrix and write to the caller's matrix or to the one
 * kyMatrixGetTop returns.
 */
#include "library/morwell/source/library/ky_effect_math.h"

#include <cmath>

#include "library/morwell/source/library/ky_motion.h"
#include "platform/crt/crt.h"

namespace {

constexpr float kRandomScale = 1.0f / 32768.0f;
constexpr float kTwoPi = 6.2831855f;

uint32_t channel(float value) { return static_cast<uint32_t>(zuFloatToInt(value * 255.0f)) & 0xFF; }

float length3(float x, float y, float z) { return zuSqrtSigned(x * x + y * y + z * z); }

void rotationMatrix(ZUS_MATRIX* m, const ZUS_QUATERNION* q, const ZUS_VECTOR4* translation) {
    zuMakeQuaternionMatrix(m, q);
    if (translation != nullptr) {
        const ZUS_VECTOR t = {translation->x, translation->y, translation->z};
        zuSetMatrixTranslation(m, &t);
    }
}

}  // namespace

// Stays below 1 as long as rand() returns at most 32767.
float kyRandomFraction() { return static_cast<float>(rand()) * kRandomScale; }

uint32_t kyPackColor(float r, float g, float b, float a) {
    // Alpha lands in the top byte, then red, green, blue: opaque red is 0xFFFF0000.
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

uint32_t kyPackColor4(float r, float g, float b, float a) { return kyPackColor(r, g, b, a); }

ZUS_VECTOR kyFollowedPosition(const void* source, bool fixed, float fixedZ) {
    if (fixed) {
        // Fixed-point input counts 4096 as 1.0 and has Y reversed: {8192, 4096} becomes x = 2, y =
        // -1. Z comes from fixedZ in the same units, and a third integer is not read.
        const int32_t* v = static_cast<const int32_t*>(source);
        return {static_cast<float>(v[0]) / 4096.0f, -static_cast<float>(v[1]) / 4096.0f,
                fixedZ / 4096.0f};
    }
    const float* v = static_cast<const float*>(source);
    return {v[0], v[1], v[2]};
}

// Returns the length before scaling and carries w over: (3, 4, 0) set to length 10 becomes (6, 8,
// 0) and returns 5.
float kyVecSetLength(ZUS_VECTOR4* out, const ZUS_VECTOR4* v, float length) {
    const ZUS_VECTOR4 in = *v;
    const float norm = length3(in.x, in.y, in.z);
    *out = in;
    if (norm != 0.0f) {
        const float s = length / norm;
        out->x = in.x * s;
        out->y = in.y * s;
        out->z = in.z * s;
    }
    return norm;
}

float kyVecNormalizeCopy(ZUS_VECTOR* out, const ZUS_VECTOR* v) {
    const ZUS_VECTOR in = *v;
    const float norm = length3(in.x, in.y, in.z);
    *out = in;
    if (norm != 0.0f) {
        const float s = 1.0f / norm;
        out->x = in.x * s;
        out->y = in.y * s;
        out->z = in.z * s;
    }
    return norm;
}

float kyVecNormalize(ZUS_VECTOR4* v) {
    ZUS_VECTOR xyz = {v->x, v->y, v->z};
    const float norm = kyVecNormalizeCopy(&xyz, &xyz);
    v->x = xyz.x;
    v->y = xyz.y;
    v->z = xyz.z;
    return norm;
}

// The point is picked in a cube, so directions towards its corners come up more often. Three draws
// of exactly 0.5 leave x, y and z at zero.
void kyRandomUnitVector(ZUS_VECTOR4* out) {
    const float x = kyRandomFraction() - 0.5f;
    const float y = kyRandomFraction() - 0.5f;
    const float z = kyRandomFraction() - 0.5f;
    *out = {x, y, z, 1.0f};
    kyVecNormalize(out);
}

void kyRandomConeVector(ZUS_VECTOR4* out, float halfAngle) {
    const float c = zuCos(zuDegreeToAngle(halfAngle));
    // The cone opens along +Y. Picking y evenly between cos(halfAngle) and 1 spreads directions
    // evenly over the cap; 60 degrees gives y from 0.5 to 1.
    const float y = c + kyRandomFraction() * (1.0f - c);
    const float s = std::sqrt(1.0f - y * y);
    const float phi = kyRandomFraction() * kTwoPi;
    float sine = 0.0f;
    float cosine = 0.0f;
    zuSinCos(zuRadianToAngle(phi), &sine, &cosine);
    *out = {s * cosine, y, s * sine, 1.0f};
    kyVecNormalize(out);
}

// The axis must have unit length for the result to be a unit quaternion.
ZUS_QUATERNION* kyQuatFromAxisAngle(ZUS_QUATERNION* out, const ZUS_VECTOR* axis, float angle) {
    float sine = 0.0f;
    float cosine = 0.0f;
    zuSinCos(zuRadianToAngle(angle * 0.5f), &sine, &cosine);
    out->x = axis->x * sine;
    out->y = axis->y * sine;
    out->z = axis->z * sine;
    out->w = cosine;
    return out;
}

// Computes q * v * conjugate(q), a pure rotation only for a unit q, since the conjugate is its
// inverse only then. The offset is read after out is written, so the two must not be the same
// object.
void kyQuatRotateVector(ZUS_VECTOR4* out, const ZUS_VECTOR4* v, const ZUS_QUATERNION* q,
                        const ZUS_VECTOR4* offset) {
    ZUS_QUATERNION p;
    p.x = v->x;
    p.y = v->y;
    p.z = v->z;
    p.w = v->w;
    ZUS_QUATERNION conjugate;
    conjugate.x = -q->x;
    conjugate.y = -q->y;
    conjugate.z = -q->z;
    conjugate.w = q->w;
    ZUS_QUATERNION t;
    zuMultiplyQuaternion(&t, q, &p);
    zuMultiplyQuaternion(&t, &t, &conjugate);
    *out = {t.x, t.y, t.z, t.w};
    if (offset != nullptr) {
        out->x += offset->x;
        out->y += offset->y;
        out->z += offset->z;
    }
}

void kyQuatMatrix(ZUS_MATRIX* out, const ZUS_QUATERNION* q, const ZUS_VECTOR4* translation) {
    // A null out overwrites the top matrix, whereas kyMatrixMulQuat multiplies into it.
    rotationMatrix(out != nullptr ? out : kyMatrixGetTop(), q, translation);
}

void kyMatrixMulQuat(const ZUS_QUATERNION* q, const ZUS_VECTOR4* translation) {
    ZUS_MATRIX m;
    rotationMatrix(&m, q, translation);
    ZUS_MATRIX* top = kyMatrixGetTop();
    zuMultiplyMatrix(top, top, &m);
}

void kyMatrixMulQuat2(const ZUS_QUATERNION* q, const ZUS_VECTOR4* translation) {
    kyMatrixMulQuat(q, translation);
}

void kyQuatToAngles(float* x, float* y, float* z, const ZUS_QUATERNION* q) {
    ZUS_QUATERNION n;
    zuNormalizeQuaternion(&n, q);
    const float a = n.x, b = n.y, c = n.z, d = n.w;
    const float e = 2.0f * (a * c - b * d);
    // Rounding can push e slightly past 1, so a negative rest is taken as 0 to keep the square
    // root from giving NaN.
    const float rest = 1.0f - e * e;
    *y = std::atan2(-e, rest > 0.0f ? std::sqrt(rest) : 0.0f);
    const float m0 = 1.0f - 2.0f * (b * b + c * c);
    const float m1 = 2.0f * (c * d + a * b);
    const float h = std::sqrt(m0 * m0 + m1 * m1);
    // When h is 0, at a Y angle of 90 degrees either way, Z is fixed at 0 and X takes up the
    // remaining turn.
    const float sz = h != 0.0f ? m1 / h : 0.0f;
    const float cz = h != 0.0f ? m0 / h : 1.0f;
    *z = std::atan2(sz, cz);
    const float p = 2.0f * (b * d + a * c) * sz - 2.0f * (b * c - a * d) * cz;
    const float m = cz * (1.0f - 2.0f * (c * c + a * a)) - sz * 2.0f * (a * b - c * d);
    *x = std::atan2(p, m);
}

void kyQuatToAngles16(ANGLE16* x, ANGLE16* y, ANGLE16* z, const ZUS_QUATERNION* q) {
    float rx = 0.0f, ry = 0.0f, rz = 0.0f;
    kyQuatToAngles(&rx, &ry, &rz, q);
    *x = zuRadianToAngle(rx);
    *y = zuRadianToAngle(ry);
    *z = zuRadianToAngle(rz);
}

// Expects unit vectors. The normalized sum lies halfway between them, so the cross and dot
// products with it give the sine and cosine of half the angle: X to Y yields z = w = 0.707, a 90
// degree turn. Exactly opposite vectors sum to zero and yield all zeros.
ZUS_QUATERNION* kyQuatFromTo(ZUS_QUATERNION* out, const ZUS_VECTOR* a, const ZUS_VECTOR* b) {
    ZUS_VECTOR h = {a->x + b->x, a->y + b->y, a->z + b->z};
    kyVecNormalizeCopy(&h, &h);
    ZUS_VECTOR axis;
    zuCrossVector(&axis, a, &h);
    out->x = axis.x;
    out->y = axis.y;
    out->z = axis.z;
    out->w = zuDotVector(a, &h);
    return out;
}
