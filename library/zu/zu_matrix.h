// Matrices, vectors and quaternions.
//
// Matrices are 4x4 floats in the extension library's row-vector layout:
// points are row vectors (p' = p x M), rows 0-2 are the images of the X, Y
// and Z axes and row 3 is the translation. zuMultiplyMatrix(out, a, b)
// computes b x a, so a point goes through b first. Every function that writes
// an output record from input records accepts the output being an input.
#pragma once

#include <cstdint>

#include "library/zu/zu_math.h"
#include "platform/d3dx9/d3dx9_math.h"

// m[row][column]; the extension library's matrix, so it is passed to it as is.
struct ZUS_MATRIX : D3DXMATRIX {};

struct ZUS_VECTOR {
    float x, y, z;
};

struct ZUS_VECTOR4 {
    float x, y, z, w;
};

// x, y, z, w (w last); identity (0, 0, 0, 1).
struct ZUS_QUATERNION : D3DXQUATERNION {};

// Three angles; the rotation order (XYZ, XZY or ZXY) is kept elsewhere.
struct ZUS_ROTATION {
    ANGLE16 x, y, z;
};

static_assert(sizeof(ZUS_MATRIX) == 64, "ZUS_MATRIX is 16 floats");
static_assert(sizeof(ZUS_VECTOR) == 12, "ZUS_VECTOR is 3 floats");
static_assert(sizeof(ZUS_VECTOR4) == 16, "ZUS_VECTOR4 is 4 floats");
static_assert(sizeof(ZUS_QUATERNION) == 16, "ZUS_QUATERNION is 4 floats");
static_assert(sizeof(ZUS_ROTATION) == 12, "ZUS_ROTATION is 3 words");

// Matrix builders: each writes m and returns it.
ZUS_MATRIX* zuMakeUnitMatrix(ZUS_MATRIX* m);
ZUS_MATRIX* zuMakeQuaternionMatrix(ZUS_MATRIX* m, const ZUS_QUATERNION* q);
ZUS_MATRIX* zuMakeRotateXMatrix(ZUS_MATRIX* m, ANGLE16 angle);
ZUS_MATRIX* zuMakeRotateYMatrix(ZUS_MATRIX* m, ANGLE16 angle);
ZUS_MATRIX* zuMakeRotateZMatrix(ZUS_MATRIX* m, ANGLE16 angle);
// Turns about X first, then Y, then Z (Rx x Ry x Rz).
ZUS_MATRIX* zuMakeRotateXYZMatrix(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z);
// X first, then Z, then Y (Rx x Rz x Ry).
ZUS_MATRIX* zuMakeRotateXZYMatrix(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z);
// Z first, then X, then Y (Rz x Rx x Ry).
ZUS_MATRIX* zuMakeRotateZXYMatrix(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z);
ZUS_MATRIX* zuMakeScaleMatrix(ZUS_MATRIX* m, float x, float y, float z);
ZUS_MATRIX* zuMakeTranslateMatrix(ZUS_MATRIX* m, float x, float y, float z);
// Right-handed perspective with a vertical field of view given as an angle.
ZUS_MATRIX* zuMakePerspectiveMatrix(ZUS_MATRIX* m, ANGLE16 fovy, float aspect, float zNear,
                                    float zFar);
// Right-handed orthographic projection of a view box.
ZUS_MATRIX* zuMakeOrthoMatrix(ZUS_MATRIX* m, float left, float right, float bottom, float top,
                              float zNear, float zFar);

// Matrix operations.
ZUS_MATRIX* zuCopyMatrix(ZUS_MATRIX* dst, const ZUS_MATRIX* src);
// Rows 0-2, columns 0-2 only; dst's column 3 and row 3 stay as they were.
ZUS_MATRIX* zuCopyMatrix3x3(ZUS_MATRIX* dst, const ZUS_MATRIX* src);
// Always 1; a singular m leaves out as it was.
int zuInvertMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* m);
// out = b x a: b applies first, then a (zuMultiplyMatrix(out, parent, local)).
ZUS_MATRIX* zuMultiplyMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* a, const ZUS_MATRIX* b);
ZUS_MATRIX* zuTransposeMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* m);
// Row 3 x, y, z from v; w untouched.
void zuSetMatrixTranslation(ZUS_MATRIX* m, const ZUS_VECTOR* v);
// All four values of row 3.
void zuSetMatrixTranslation4(ZUS_MATRIX* m, const ZUS_VECTOR4* v);
ZUS_VECTOR* zuGetMatrixTranslation(ZUS_VECTOR* out, const ZUS_MATRIX* m);
// Row 3 x, y, z with w = 1.
ZUS_VECTOR4* zuGetMatrixTranslation4(ZUS_VECTOR4* out, const ZUS_MATRIX* m);

// Local transforms: out = T x m, so a point goes through T first, then m.
// The single-axis rotations with angle 0 only copy m (nothing when out is m);
// otherwise, when out is not m, the untouched row and the translation row are
// copied and column 3 is set to (0, 0, 0, 1).
ZUS_MATRIX* zuRotateMatrixX(ZUS_MATRIX* out, const ZUS_MATRIX* m, ANGLE16 angle);
ZUS_MATRIX* zuRotateMatrixY(ZUS_MATRIX* out, const ZUS_MATRIX* m, ANGLE16 angle);
ZUS_MATRIX* zuRotateMatrixZ(ZUS_MATRIX* out, const ZUS_MATRIX* m, ANGLE16 angle);
// A point turns about X, then Y, then Z, then goes through m.
ZUS_MATRIX* zuRotateMatrixXYZ(ZUS_MATRIX* out, const ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y,
                              ANGLE16 z);
// q turns first.
ZUS_MATRIX* zuRotateMatrixQuaternion(ZUS_MATRIX* out, const ZUS_MATRIX* m, const ZUS_QUATERNION* q);
ZUS_MATRIX* zuScaleMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* m, float x, float y, float z);
ZUS_MATRIX* zuTranslateMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* m, float x, float y, float z);

// Vectors.
ZUS_VECTOR* zuAddVector(ZUS_VECTOR* out, const ZUS_VECTOR* a, const ZUS_VECTOR* b);
ZUS_VECTOR* zuSubtractVector(ZUS_VECTOR* out, const ZUS_VECTOR* a, const ZUS_VECTOR* b);
ZUS_VECTOR* zuScaleVector(ZUS_VECTOR* out, const ZUS_VECTOR* v, float s);
ZUS_VECTOR* zuCrossVector(ZUS_VECTOR* out, const ZUS_VECTOR* a, const ZUS_VECTOR* b);
ZUS_VECTOR* zuCopyVector(ZUS_VECTOR* dst, const ZUS_VECTOR* src);
float zuDotVector(const ZUS_VECTOR* a, const ZUS_VECTOR* b);
float zuVectorLengthSquared(const ZUS_VECTOR* v);
float zuVectorLength(const ZUS_VECTOR* v);
float zuVectorDistance(const ZUS_VECTOR* a, const ZUS_VECTOR* b);
// 1 and the unit vector; a squared length of exactly 0 gives (0, 0, 0) and 0.
int zuNormalizeVector(ZUS_VECTOR* out, const ZUS_VECTOR* v);
// v x m with the translation row.
ZUS_VECTOR* zuTransformPoint(ZUS_VECTOR* out, const ZUS_MATRIX* m, const ZUS_VECTOR* v);
// v x the upper 3x3 of m.
ZUS_VECTOR* zuTransformDirection(ZUS_VECTOR* out, const ZUS_MATRIX* m, const ZUS_VECTOR* v);
// The four-component point functions always set w = 1.
ZUS_VECTOR4* zuMakePoint4(ZUS_VECTOR4* out, float x, float y, float z);
ZUS_VECTOR4* zuAddPoint4(ZUS_VECTOR4* out, const ZUS_VECTOR4* a, const ZUS_VECTOR4* b);
ZUS_VECTOR4* zuScalePoint4(ZUS_VECTOR4* out, const ZUS_VECTOR4* v, float s);
ZUS_VECTOR4* zuTransformPoint4(ZUS_VECTOR4* out, const ZUS_MATRIX* m, const ZUS_VECTOR4* v);

// Quaternions.
ZUS_QUATERNION* zuMakeUnitQuaternion(ZUS_QUATERNION* q);
// Hamilton product a.b: as rotations b first, then a.
ZUS_QUATERNION* zuMultiplyQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* a,
                                     const ZUS_QUATERNION* b);
// 1 and the unit quaternion; |q|^2 of exactly 0 gives all zeros and 0.
int zuNormalizeQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* q);
// 1 and the conjugate over |q|^2; |q|^2 of exactly 0 gives all zeros and 0.
int zuInvertQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* q);
// Logarithm of a unit quaternion (a pure quaternion, w = 0).
ZUS_QUATERNION* zuQuaternionLog(ZUS_QUATERNION* out, const ZUS_QUATERNION* q);
// Exponential of a pure quaternion.
ZUS_QUATERNION* zuQuaternionExp(ZUS_QUATERNION* out, const ZUS_QUATERNION* q);
// Normalised linear blend on the shorter arc; the normalisation's result.
int zuLerpQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* a, const ZUS_QUATERNION* b,
                     float t);
// Spherical blend on the shorter arc, approximated with corrected weights.
ZUS_QUATERNION* zuSlerpQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* a,
                                  const ZUS_QUATERNION* b, float t);
// Spline control point of current between its neighbours.
ZUS_QUATERNION* zuMakeSquadControlQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* previous,
                                             const ZUS_QUATERNION* current,
                                             const ZUS_QUATERNION* next);
ZUS_QUATERNION* zuSquadQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* q1,
                                  const ZUS_QUATERNION* a, const ZUS_QUATERNION* b,
                                  const ZUS_QUATERNION* q2, float t);
// Rotation by angle about an axis (normalised here; a zero axis stays zero).
ZUS_QUATERNION* zuMakeAxisRotateQuaternion(ZUS_QUATERNION* out, float axisX, float axisY,
                                           float axisZ, ANGLE16 angle);
// Quaternion of the rotation part of a row-vector matrix.
ZUS_QUATERNION* zuMakeQuaternionFromMatrix(ZUS_QUATERNION* out, const ZUS_MATRIX* m);
// The same rotations as the matrix builders of the same order.
ZUS_QUATERNION* zuMakeRotateXYZQuaternion(ZUS_QUATERNION* out, ANGLE16 x, ANGLE16 y, ANGLE16 z);
ZUS_QUATERNION* zuMakeRotateXZYQuaternion(ZUS_QUATERNION* out, ANGLE16 x, ANGLE16 y, ANGLE16 z);
ZUS_QUATERNION* zuMakeRotateZXYQuaternion(ZUS_QUATERNION* out, ANGLE16 x, ANGLE16 y, ANGLE16 z);

// Scalar helpers.
// x rounded toward zero.
float zuTruncate(float x);
// Stores value into count 32-bit words; nothing for count <= 0.
void zuFillWords(uint32_t* words, int32_t count, uint32_t value);
