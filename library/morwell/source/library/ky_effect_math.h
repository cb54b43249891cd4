// Vector, quaternion and colour routines shared by particles, screen
// distortions and trails. Random numbers come from the runtime's rand,
// scaled by 1/32768; nothing here seeds it.
#pragma once

#include <cmath>
#include <cstdint>

#include "library/zu/zu_matrix.h"

// The corner arithmetic of the particle and trail draws.
struct KY_VEC3 {
    float x, y, z;
};

inline KY_VEC3 operator+(KY_VEC3 a, KY_VEC3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KY_VEC3 operator-(KY_VEC3 a, KY_VEC3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KY_VEC3 operator*(KY_VEC3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

inline float kyVec3Distance(KY_VEC3 a, KY_VEC3 b) {
    const KY_VEC3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// A followed position: three floats, or (fixed) three 20.12 integers of
// which x and y are read and y is turned upward, with z given apart.
ZUS_VECTOR kyFollowedPosition(const void* source, bool fixed, float fixedZ);

// rand() / 32768, in [0, 1).
float kyRandomFraction();

// A x 2^24 + R x 2^16 + G x 2^8 + B, each channel the low 8 bits of its
// float x 255 truncated (1.0 gives 255; values above 1.0 wrap).
uint32_t kyPackColor(float r, float g, float b, float a);
uint32_t kyPackColor4(float r, float g, float b, float a);

// out = v, then out.xyz scaled to `length` unless |v.xyz| is 0. Returns |v.xyz|.
float kyVecSetLength(ZUS_VECTOR4* out, const ZUS_VECTOR4* v, float length);
// out = v / |v| unless |v| is 0 (then a copy). Returns |v|.
float kyVecNormalizeCopy(ZUS_VECTOR* out, const ZUS_VECTOR* v);
// v.xyz / |v.xyz| in place unless 0; w untouched. Returns |v.xyz|.
float kyVecNormalize(ZUS_VECTOR4* v);

// The direction of a random point in a cube (w = 1).
void kyRandomUnitVector(ZUS_VECTOR4* out);
// A direction within the cone of the half-angle (degrees) around +Y (w = 1).
void kyRandomConeVector(ZUS_VECTOR4* out, float halfAngle);

// The rotation by angle (radians) about the axis, which is not normalised.
ZUS_QUATERNION* kyQuatFromAxisAngle(ZUS_QUATERNION* out, const ZUS_VECTOR* axis, float angle);
// out = q v q* (xyz plus the offset's when given; w as computed). out may be v.
void kyQuatRotateVector(ZUS_VECTOR4* out, const ZUS_VECTOR4* v, const ZUS_QUATERNION* q,
                        const ZUS_VECTOR4* offset);
// The rotation of q with the translation when given, into out or (null)
// into the calling thread's top matrix.
void kyQuatMatrix(ZUS_MATRIX* out, const ZUS_QUATERNION* q, const ZUS_VECTOR4* translation);
// The same matrix multiplied into the top so that it applies first.
void kyMatrixMulQuat(const ZUS_QUATERNION* q, const ZUS_VECTOR4* translation);
void kyMatrixMulQuat2(const ZUS_QUATERNION* q, const ZUS_VECTOR4* translation);
// Three angles (radians) of the normalised q.
void kyQuatToAngles(float* x, float* y, float* z, const ZUS_QUATERNION* q);
void kyQuatToAngles16(ANGLE16* x, ANGLE16* y, ANGLE16* z, const ZUS_QUATERNION* q);
// The rotation turning unit direction a onto unit direction b; all zero for
// opposite directions.
ZUS_QUATERNION* kyQuatFromTo(ZUS_QUATERNION* out, const ZUS_VECTOR* a, const ZUS_VECTOR* b);
