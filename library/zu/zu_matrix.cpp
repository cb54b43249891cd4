/*
 * Builds and combines 4x4 matrices, vectors and quaternions in records the caller owns; the code
 * here keeps no state of its own. Whole-matrix work such as products and inverses goes to the D3DX
 * library, while the local rotate, scale and translate functions edit rows directly and assume an
 * affine matrix. Angles arrive as ANGLE16 and become radians for D3DX, or a sine and cosine pair
 * through zuSinCos. The quaternion functions stack up: squad blends three slerps, and its control
 * points come from inverse, product, logarithm and exponential. Where output may be an input,
 * values still needed are read before they are overwritten, an order that edits must keep.
 */
#include "library/zu/zu_matrix.h"

#include <cmath>

namespace {

// Column 3 of an affine matrix.
void resetColumn3(ZUS_MATRIX* m) {
    // Zeros in rows 0-2 and 1 in row 3 keep w at 1 for a transformed point. Needed after copyRow3,
    // which leaves this column unwritten.
    m->m[0][3] = 0.0f;
    m->m[1][3] = 0.0f;
    m->m[2][3] = 0.0f;
    m->m[3][3] = 1.0f;
}

// Copies x, y and z only; the caller decides what column 3 of the row holds.
void copyRow3(ZUS_MATRIX* dst, const ZUS_MATRIX* src, int row) {
    dst->m[row][0] = src->m[row][0];
    dst->m[row][1] = src->m[row][1];
    dst->m[row][2] = src->m[row][2];
}

// Rows r and s (x, y, z) of out become cos*r + sin*s and cos*s - sin*r: the
// common shape of the three local rotations, whose direction the caller sets
// by the order of r and s. The untouched row u and the translation row are
// copied when out is not m.
ZUS_MATRIX* rotateRows(ZUS_MATRIX* out, const ZUS_MATRIX* m, ANGLE16 angle, int r, int s, int u) {
    // A zero angle gives an exact copy, column 3 included, with no rounding from a multiply.
    if (angle == 0) {
        return out == m ? out : zuCopyMatrix(out, m);
    }
    float sn, cs;
    zuSinCos(angle, &sn, &cs);
    // Both rows are saved before either is written, because each new row needs both old ones and
    // out may be m. For a quarter turn (sn 1, cs 0) row r becomes the old row s, and row s becomes
    // the old row r negated.
    const float r0 = m->m[r][0], r1 = m->m[r][1], r2 = m->m[r][2];
    const float s0 = m->m[s][0], s1 = m->m[s][1], s2 = m->m[s][2];
    out->m[r][0] = cs * r0 + sn * s0;
    out->m[r][1] = cs * r1 + sn * s1;
    out->m[r][2] = cs * r2 + sn * s2;
    out->m[s][0] = cs * s0 - sn * r0;
    out->m[s][1] = cs * s1 - sn * r1;
    out->m[s][2] = cs * s2 - sn * r2;
    // In place, row u, the translation and column 3 are already where they belong and stay
    // untouched.
    if (out != m) {
        copyRow3(out, m, u);
        copyRow3(out, m, 3);
        resetColumn3(out);
    }
    return out;
}

// For unit quaternions this is the cosine of half the angle between the two rotations. A negative
// value means the signs are opposed and one of them must be negated to blend along the shorter
// arc.
float dotQuaternion(const ZUS_QUATERNION* a, const ZUS_QUATERNION* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// The components come by value, so a caller may compute them from q itself: they are all evaluated
// before the first store.
void setQuaternion(ZUS_QUATERNION* q, float x, float y, float z, float w) {
    q->x = x;
    q->y = y;
    q->z = z;
    q->w = w;
}

// The half-angle sine and cosine of a single-axis quaternion; no table read
// for a zero angle.
void halfSinCos(ANGLE16 angle, float* s, float* c) {
    if (angle == 0) {
        *s = 0.0f;
        *c = 1.0f;
    } else {
        // The shift drops the lowest bit, so angles 4 and 5 both give a half angle of 2.
        zuSinCos(angle >> 1, s, c);
    }
}

// The single-axis quaternions (sx, 0, 0, cx), (0, sy, 0, cy), (0, 0, sz, cz)
// of three angles.
struct HalfAngles {
    // The three quaternion builders unpack this struct by position with structured bindings, so
    // reordering the fields would silently swap sines and cosines there.
    float sx, cx, sy, cy, sz, cz;
};

HalfAngles halfAngles(ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    HalfAngles h;
    halfSinCos(x, &h.sx, &h.cx);
    halfSinCos(y, &h.sy, &h.cy);
    halfSinCos(z, &h.sz, &h.cz);
    return h;
}

}  // namespace

// ---- builders ----

ZUS_MATRIX* zuMakeUnitMatrix(ZUS_MATRIX* m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m->m[r][c] = r == c ? 1.0f : 0.0f;
        }
    }
    return m;
}

// q should be a unit quaternion; D3DX does not normalise it, so another length would give a matrix
// that is not a pure rotation.
ZUS_MATRIX* zuMakeQuaternionMatrix(ZUS_MATRIX* m, const ZUS_QUATERNION* q) {
    D3DXMatrixRotationQuaternion(m, q);
    return m;
}

ZUS_MATRIX* zuMakeRotateXMatrix(ZUS_MATRIX* m, ANGLE16 angle) {
    D3DXMatrixRotationX(m, zuAngleToRadian(angle));
    return m;
}

ZUS_MATRIX* zuMakeRotateYMatrix(ZUS_MATRIX* m, ANGLE16 angle) {
    D3DXMatrixRotationY(m, zuAngleToRadian(angle));
    return m;
}

ZUS_MATRIX* zuMakeRotateZMatrix(ZUS_MATRIX* m, ANGLE16 angle) {
    D3DXMatrixRotationZ(m, zuAngleToRadian(angle));
    return m;
}

// The last-applied axis comes from the extension library, the other two from
// the table rotations, middle axis first.
ZUS_MATRIX* zuMakeRotateXYZMatrix(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    zuMakeRotateZMatrix(m, z);
    zuRotateMatrixY(m, m, y);
    return zuRotateMatrixX(m, m, x);
}

// Each local rotation multiplies on the left, so the axis a point meets last is built first: Ry,
// then Rz x Ry, then Rx x Rz x Ry. The other two orders are built the same way.
ZUS_MATRIX* zuMakeRotateXZYMatrix(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    zuMakeRotateYMatrix(m, y);
    zuRotateMatrixZ(m, m, z);
    return zuRotateMatrixX(m, m, x);
}

ZUS_MATRIX* zuMakeRotateZXYMatrix(ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    zuMakeRotateYMatrix(m, y);
    zuRotateMatrixX(m, m, x);
    return zuRotateMatrixZ(m, m, z);
}

ZUS_MATRIX* zuMakeScaleMatrix(ZUS_MATRIX* m, float x, float y, float z) {
    D3DXMatrixScaling(m, x, y, z);
    return m;
}

ZUS_MATRIX* zuMakeTranslateMatrix(ZUS_MATRIX* m, float x, float y, float z) {
    D3DXMatrixTranslation(m, x, y, z);
    return m;
}

// D3DX maps view depth to 0..1: a point at z = -zNear lands on 0 and one at z = -zFar on 1. The
// aspect is width over height.
ZUS_MATRIX* zuMakePerspectiveMatrix(ZUS_MATRIX* m, ANGLE16 fovy, float aspect, float zNear,
                                    float zFar) {
    D3DXMatrixPerspectiveFovRH(m, zuAngleToRadian(fovy), aspect, zNear, zFar);
    return m;
}

// The depth range is 0..1 as in the perspective builder, but w stays 1, so size does not change
// with distance.
ZUS_MATRIX* zuMakeOrthoMatrix(ZUS_MATRIX* m, float left, float right, float bottom, float top,
                              float zNear, float zFar) {
    D3DXMatrixOrthoOffCenterRH(m, left, right, bottom, top, zNear, zFar);
    return m;
}

// ---- matrix operations ----

ZUS_MATRIX* zuCopyMatrix(ZUS_MATRIX* dst, const ZUS_MATRIX* src) {
    if (dst != src) {
        *dst = *src;
    }
    return dst;
}

ZUS_MATRIX* zuCopyMatrix3x3(ZUS_MATRIX* dst, const ZUS_MATRIX* src) {
    for (int r = 0; r < 3; ++r) {
        copyRow3(dst, src, r);
    }
    return dst;
}

int zuInvertMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* m) {
    D3DXMatrixInverse(out, nullptr, m);
    return 1;
}

// The operands are swapped on purpose: D3DX applies its first operand first to a row vector, so
// passing b, then a, gives b x a. Swapping them back would reverse each parent and local pair.
ZUS_MATRIX* zuMultiplyMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* a, const ZUS_MATRIX* b) {
    D3DXMatrixMultiply(out, b, a);
    return out;
}

ZUS_MATRIX* zuTransposeMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* m) {
    D3DXMatrixTranspose(out, m);
    return out;
}

void zuSetMatrixTranslation(ZUS_MATRIX* m, const ZUS_VECTOR* v) {
    m->m[3][0] = v->x;
    m->m[3][1] = v->y;
    m->m[3][2] = v->z;
}

void zuSetMatrixTranslation4(ZUS_MATRIX* m, const ZUS_VECTOR4* v) {
    m->m[3][0] = v->x;
    m->m[3][1] = v->y;
    m->m[3][2] = v->z;
    m->m[3][3] = v->w;
}

ZUS_VECTOR* zuGetMatrixTranslation(ZUS_VECTOR* out, const ZUS_MATRIX* m) {
    out->x = m->m[3][0];
    out->y = m->m[3][1];
    out->z = m->m[3][2];
    return out;
}

ZUS_VECTOR4* zuGetMatrixTranslation4(ZUS_VECTOR4* out, const ZUS_MATRIX* m) {
    out->x = m->m[3][0];
    out->y = m->m[3][1];
    out->z = m->m[3][2];
    out->w = 1.0f;
    return out;
}

// ---- local transforms ----

ZUS_MATRIX* zuRotateMatrixX(ZUS_MATRIX* out, const ZUS_MATRIX* m, ANGLE16 angle) {
    // row1' = c*row1 + s*row2, row2' = c*row2 - s*row1
    return rotateRows(out, m, angle, 1, 2, 0);
}

ZUS_MATRIX* zuRotateMatrixY(ZUS_MATRIX* out, const ZUS_MATRIX* m, ANGLE16 angle) {
    // row2' = c*row2 + s*row0, row0' = c*row0 - s*row2
    return rotateRows(out, m, angle, 2, 0, 1);
}

ZUS_MATRIX* zuRotateMatrixZ(ZUS_MATRIX* out, const ZUS_MATRIX* m, ANGLE16 angle) {
    // row0' = c*row0 + s*row1, row1' = c*row1 - s*row0
    return rotateRows(out, m, angle, 0, 1, 2);
}

// Turns are applied in the reverse of the order a point meets them, since each one goes in on the
// left of the last: Z, then Y, then X gives Rx x Ry x Rz x m.
ZUS_MATRIX* zuRotateMatrixXYZ(ZUS_MATRIX* out, const ZUS_MATRIX* m, ANGLE16 x, ANGLE16 y,
                              ANGLE16 z) {
    // Z is applied (or m copied) whenever out is not m, so out holds m's
    // frame before the other two axes turn it in place.
    if (z != 0 || out != m) {
        zuRotateMatrixZ(out, m, z);
    }
    // From here only out is read. Skipping a zero angle changes nothing, as an in-place turn by 0
    // returns at once.
    if (y != 0) {
        zuRotateMatrixY(out, out, y);
    }
    if (x != 0) {
        zuRotateMatrixX(out, out, x);
    }
    return out;
}

// Goes through a full matrix product, so column 3 is computed from m instead of being reset as in
// the row-based rotations.
ZUS_MATRIX* zuRotateMatrixQuaternion(ZUS_MATRIX* out, const ZUS_MATRIX* m,
                                     const ZUS_QUATERNION* q) {
    ZUS_MATRIX qm;
    zuMakeQuaternionMatrix(&qm, q);
    return zuMultiplyMatrix(out, m, &qm);
}

// Scales the three axis rows and leaves the translation unscaled, since the scale acts before m.
// With unit axes, translation (5, 0, 0) and x = 2, the point (1, 0, 0) goes to (7, 0, 0), not (12,
// 0, 0). Column 3 of rows 0-2 is cleared even in place.
ZUS_MATRIX* zuScaleMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* m, float x, float y, float z) {
    const float scale[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        out->m[r][0] = m->m[r][0] * scale[r];
        out->m[r][1] = m->m[r][1] * scale[r];
        out->m[r][2] = m->m[r][2] * scale[r];
        out->m[r][3] = 0.0f;
    }
    if (out != m) {
        copyRow3(out, m, 3);
        out->m[3][3] = 1.0f;
    }
    return out;
}

// The offset is carried through m to give the new row 3. If m doubles X and has translation 5 on
// X, an offset of x = 3 gives 3 * 2 + 5 = 11. The sums are finished in t before out is written, as
// out may be m and each reads the old translation.
ZUS_MATRIX* zuTranslateMatrix(ZUS_MATRIX* out, const ZUS_MATRIX* m, float x, float y, float z) {
    float t[3];
    for (int c = 0; c < 3; ++c) {
        t[c] = x * m->m[0][c] + y * m->m[1][c] + z * m->m[2][c] + m->m[3][c];
    }
    if (out != m) {
        zuCopyMatrix3x3(out, m);
        resetColumn3(out);
    }
    out->m[3][0] = t[0];
    out->m[3][1] = t[1];
    out->m[3][2] = t[2];
    out->m[3][3] = 1.0f;
    return out;
}

// ---- vectors ----

ZUS_VECTOR* zuAddVector(ZUS_VECTOR* out, const ZUS_VECTOR* a, const ZUS_VECTOR* b) {
    // Each component depends only on the same component of the inputs, so writing straight into
    // out works when it is a or b. The cross product below mixes components and needs temporaries.
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
    return out;
}

ZUS_VECTOR* zuSubtractVector(ZUS_VECTOR* out, const ZUS_VECTOR* a, const ZUS_VECTOR* b) {
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
    return out;
}

ZUS_VECTOR* zuScaleVector(ZUS_VECTOR* out, const ZUS_VECTOR* v, float s) {
    out->x = v->x * s;
    out->y = v->y * s;
    out->z = v->z * s;
    return out;
}

// Right-handed order: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping a and b negates the
// result.
ZUS_VECTOR* zuCrossVector(ZUS_VECTOR* out, const ZUS_VECTOR* a, const ZUS_VECTOR* b) {
    const float x = a->y * b->z - a->z * b->y;
    const float y = a->z * b->x - a->x * b->z;
    const float z = a->x * b->y - a->y * b->x;
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

ZUS_VECTOR* zuCopyVector(ZUS_VECTOR* dst, const ZUS_VECTOR* src) {
    *dst = *src;
    return dst;
}

float zuDotVector(const ZUS_VECTOR* a, const ZUS_VECTOR* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

float zuVectorLengthSquared(const ZUS_VECTOR* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float zuVectorLength(const ZUS_VECTOR* v) { return zuSqrtSigned(zuVectorLengthSquared(v)); }

// The direction of the subtraction does not matter, since the length squares each difference.
float zuVectorDistance(const ZUS_VECTOR* a, const ZUS_VECTOR* b) {
    ZUS_VECTOR d;
    zuSubtractVector(&d, b, a);
    return zuVectorLength(&d);
}

// The zero test comes first so that zuInvSqrt is not asked for the inverse root of 0. Components
// so small that their squares underflow to 0 take the same branch. For (0, 3, 4) the squared
// length is 25, the factor 0.2 and the result (0, 0.6, 0.8).
int zuNormalizeVector(ZUS_VECTOR* out, const ZUS_VECTOR* v) {
    const float n = zuVectorLengthSquared(v);
    if (n == 0.0f) {
        out->x = out->y = out->z = 0.0f;
        return 0;
    }
    zuScaleVector(out, v, zuInvSqrt(n));
    return 1;
}

// Column 3 is ignored and nothing is divided by w, so this suits affine matrices and does not
// perform a perspective projection. v is read into locals first because out may be v.
ZUS_VECTOR* zuTransformPoint(ZUS_VECTOR* out, const ZUS_MATRIX* m, const ZUS_VECTOR* v) {
    const float x = v->x, y = v->y, z = v->z;
    out->x = x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0] + m->m[3][0];
    out->y = x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1] + m->m[3][1];
    out->z = x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2] + m->m[3][2];
    return out;
}

// Leaving out row 3 keeps the translation from moving a direction. Any scale in m changes the
// length, so normalise afterwards where a unit vector is needed.
ZUS_VECTOR* zuTransformDirection(ZUS_VECTOR* out, const ZUS_MATRIX* m, const ZUS_VECTOR* v) {
    const float x = v->x, y = v->y, z = v->z;
    out->x = x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0];
    out->y = x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1];
    out->z = x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2];
    return out;
}

ZUS_VECTOR4* zuMakePoint4(ZUS_VECTOR4* out, float x, float y, float z) {
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = 1.0f;
    return out;
}

// The w of both inputs is ignored; a plain four-component sum of two points would give 2 there.
ZUS_VECTOR4* zuAddPoint4(ZUS_VECTOR4* out, const ZUS_VECTOR4* a, const ZUS_VECTOR4* b) {
    return zuMakePoint4(out, a->x + b->x, a->y + b->y, a->z + b->z);
}

ZUS_VECTOR4* zuScalePoint4(ZUS_VECTOR4* out, const ZUS_VECTOR4* v, float s) {
    return zuMakePoint4(out, v->x * s, v->y * s, v->z * s);
}

ZUS_VECTOR4* zuTransformPoint4(ZUS_VECTOR4* out, const ZUS_MATRIX* m, const ZUS_VECTOR4* v) {
    const float x = v->x, y = v->y, z = v->z;
    return zuMakePoint4(out, x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0] + m->m[3][0],
                        x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1] + m->m[3][1],
                        x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2] + m->m[3][2]);
}

// ---- quaternions ----

ZUS_QUATERNION* zuMakeUnitQuaternion(ZUS_QUATERNION* q) {
    setQuaternion(q, 0.0f, 0.0f, 0.0f, 1.0f);
    return q;
}

// The order of a and b matters: (1, 0, 0, 0) times (0, 1, 0, 0) gives z = 1, and swapped it gives
// z = -1. All four sums are finished before the store, since out may be either input.
ZUS_QUATERNION* zuMultiplyQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* a,
                                     const ZUS_QUATERNION* b) {
    const float x = a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y;
    const float y = a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x;
    const float z = a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w;
    const float w = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
    setQuaternion(out, x, y, z, w);
    return out;
}

// A zero input gives all zeros, not the identity, so check the result before using the output as a
// rotation.
int zuNormalizeQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* q) {
    const float n = dotQuaternion(q, q);
    if (n == 0.0f) {
        setQuaternion(out, 0.0f, 0.0f, 0.0f, 0.0f);
        return 0;
    }
    const float s = zuInvSqrt(n);
    setQuaternion(out, q->x * s, q->y * s, q->z * s, q->w * s);
    return 1;
}

// For a unit quaternion n is 1 and this is just the conjugate. Dividing by n makes it hold for
// other lengths too: (0, 0, 0, 2) has n = 4 and inverts to w = 0.5.
int zuInvertQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* q) {
    const float n = dotQuaternion(q, q);
    if (n == 0.0f) {
        setQuaternion(out, 0.0f, 0.0f, 0.0f, 0.0f);
        return 0;
    }
    setQuaternion(out, -q->x / n, -q->y / n, -q->z / n, q->w / n);
    return 1;
}

ZUS_QUATERNION* zuQuaternionLog(ZUS_QUATERNION* out, const ZUS_QUATERNION* q) {
    // Rounding can carry |w| of a unit quaternion past 1, where acos has no
    // value; clamp it so the angle stays defined.
    float w = q->w;
    // The test is written negated so that a NaN also ends up at -1 and acos still gets a valid
    // argument.
    if (!(w >= -1.0f)) {
        w = -1.0f;
    } else if (w > 1.0f) {
        w = 1.0f;
    }
    // A unit quaternion is (axis * sin(theta), cos(theta)), so scaling x, y, z by theta /
    // sin(theta) leaves axis * theta. For (0, 0, 0.7071, 0.7071) theta is 0.785 radians and the
    // result is (0, 0, 0.785, 0).
    const ANGLE16 theta = zuRadianToAngle(std::acos(w));
    const float s = zuSin(theta);
    if (s > 0.0f) {
        // Converted back from the rounded ANGLE16 instead of reusing the acos value, so the angle
        // and its sine describe the same theta.
        const float radians = zuAngleToRadian(theta);
        setQuaternion(out, q->x * radians / s, q->y * radians / s, q->z * radians / s, 0.0f);
    } else {
        // No axis can be recovered when the sine is 0, as for the identity, whose logarithm is
        // zero anyway.
        setQuaternion(out, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    return out;
}

// Undoes the logarithm: the length of x, y, z is theta and their direction the axis, so (0, 0,
// 0.785) gives (0, 0, 0.7071, 0.7071). The input w is ignored.
ZUS_QUATERNION* zuQuaternionExp(ZUS_QUATERNION* out, const ZUS_QUATERNION* q) {
    const float len = zuSqrtSigned(q->x * q->x + q->y * q->y + q->z * q->z);
    float s, c;
    zuSinCos(zuRadianToAngle(len), &s, &c);
    if (len > 0.0f) {
        setQuaternion(out, q->x * s / len, q->y * s / len, q->z * s / len, c);
    } else {
        // A zero length would divide by 0; here c is the cosine of 0, so the result is the
        // identity.
        setQuaternion(out, 0.0f, 0.0f, 0.0f, c);
    }
    return out;
}

int zuLerpQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* a, const ZUS_QUATERNION* b,
                     float t) {
    const float u = 1.0f - t;
    // q and -q are the same rotation, so b is negated when the dot product is not positive. With
    // unit inputs and t in 0..1 the blend then keeps a squared length of at least 0.5, so the
    // normalisation cannot meet zero. At t = 1 the result may be -b, still the same rotation.
    if (dotQuaternion(a, b) > 0.0f) {
        setQuaternion(out, a->x * u + b->x * t, a->y * u + b->y * t, a->z * u + b->z * t,
                      a->w * u + b->w * t);
    } else {
        setQuaternion(out, a->x * u - b->x * t, a->y * u - b->y * t, a->z * u - b->z * t,
                      a->w * u - b->w * t);
    }
    return zuNormalizeQuaternion(out, out);
}

// Both inputs must be unit quaternions, since the weights are derived from the dot product alone.
ZUS_QUATERNION* zuSlerpQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* a,
                                  const ZUS_QUATERNION* b, float t) {
    float d = dotQuaternion(a, b);
    float sign = 1.0f;
    // Making d non-negative keeps d + 1 at 1 or more for the inverse root below. The sign is put
    // back on b's weight only.
    if (d < 0.0f) {
        d = -d;
        sign = -1.0f;
    }
    float w0, w1;
    if (d < 0.99999f) {
        // Weights of the linear blend corrected toward the spherical one,
        // then normalised so the result stays a unit quaternion.
        const float u = t * (2.0f - 2.828427f * zuInvSqrt(d + 1.0f));
        // At t = 0 the weights are 1 and 0, at t = 1 they are 0 and 1. For d = 0 and t = 0.5, u is
        // about -0.414 and both weights come to 0.7071, the exact spherical values.
        const float v0 = (1.0f - u) * (1.0f - t);
        const float v1 = t - u * (1.0f - t);
        // The root's argument is the squared length of v0 * a + v1 * b for unit inputs, with b
        // already sign-corrected through d.
        const float n = zuInvSqrt(v0 * v0 + v1 * v1 + 2.0f * v0 * v1 * d);
        w0 = n * v0;
        w1 = n * v1 * sign;
    } else {
        // Nearly equal rotations: plain linear weights.
        w0 = 1.0f - t;
        // Not normalised: with d at least 0.99999 the squared length falls short of 1 by at most
        // about 0.000005, at t = 0.5.
        w1 = t * sign;
    }
    setQuaternion(out, w0 * a->x + w1 * b->x, w0 * a->y + w1 * b->y, w0 * a->z + w1 * b->z,
                  w0 * a->w + w1 * b->w);
    return out;
}

// Computes current . exp(-(log(current^-1 . previous) + log(current^-1 . next)) / 4). When the
// neighbours lie evenly on either side, the two logarithms cancel and the result is current
// itself. Signs are used as given, so the neighbours should have a non-negative dot product with
// current; a negated neighbour has a different logarithm.
ZUS_QUATERNION* zuMakeSquadControlQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* previous,
                                             const ZUS_QUATERNION* current,
                                             const ZUS_QUATERNION* next) {
    ZUS_QUATERNION inv, toPrev, toNext, e;
    zuInvertQuaternion(&inv, current);
    zuMultiplyQuaternion(&toPrev, &inv, previous);
    zuMultiplyQuaternion(&toNext, &inv, next);
    zuQuaternionLog(&toPrev, &toPrev);
    zuQuaternionLog(&toNext, &toNext);
    setQuaternion(&e, -(toPrev.x + toNext.x) / 4.0f, -(toPrev.y + toNext.y) / 4.0f,
                  -(toPrev.z + toNext.z) / 4.0f, -(toPrev.w + toNext.w) / 4.0f);
    zuQuaternionExp(&e, &e);
    return zuMultiplyQuaternion(out, current, &e);
}

// a and b are the control points belonging to q1 and q2. The last weight is 0 at t = 0 and t = 1,
// so the curve passes through q1 and q2 (up to sign), and it peaks at 0.5 for t = 0.5, where the
// control points pull hardest.
ZUS_QUATERNION* zuSquadQuaternion(ZUS_QUATERNION* out, const ZUS_QUATERNION* q1,
                                  const ZUS_QUATERNION* a, const ZUS_QUATERNION* b,
                                  const ZUS_QUATERNION* q2, float t) {
    ZUS_QUATERNION outer, inner;
    zuSlerpQuaternion(&outer, q1, q2, t);
    zuSlerpQuaternion(&inner, a, b, t);
    return zuSlerpQuaternion(out, &outer, &inner, 2.0f * t * (1.0f - t));
}

// The half angle is used because a quaternion acts on a vector twice, once from each side. With a
// zero axis only w is set, to the cosine of the half angle.
ZUS_QUATERNION* zuMakeAxisRotateQuaternion(ZUS_QUATERNION* out, float axisX, float axisY,
                                           float axisZ, ANGLE16 angle) {
    ZUS_VECTOR axis = {axisX, axisY, axisZ};
    zuNormalizeVector(&axis, &axis);
    float s, c;
    zuSinCos(angle >> 1, &s, &c);
    setQuaternion(out, axis.x * s, axis.y * s, axis.z * s, c);
    return out;
}

ZUS_QUATERNION* zuMakeQuaternionFromMatrix(ZUS_QUATERNION* out, const ZUS_MATRIX* m) {
    const float(*a)[4] = m->m;
    const float trace = a[0][0] + a[1][1] + a[2][2];
    // The trace of a rotation is 4w^2 - 1, so r is 2w and f is 1 / (4w), which turns each
    // off-diagonal difference, such as 4xw, into its component. The identity has trace 3, r = 2
    // and w = 1. The matrix must carry no scale, or these identities fail.
    if (trace > 0.0f) {
        const float r = zuSqrtSigned(trace + 1.0f);
        const float f = 0.5f / r;
        setQuaternion(out, (a[1][2] - a[2][1]) * f, (a[2][0] - a[0][2]) * f,
                      (a[0][1] - a[1][0]) * f, r / 2.0f);
        return out;
    }
    // Build from the largest diagonal element for accuracy.
    int i = 0;
    if (a[0][0] < a[1][1]) {
        i = 1;
    }
    if (a[2][2] > a[i][i]) {
        i = 2;
    }
    // The cyclic order X, Y, Z, X makes a[j][k] - a[k][j] come out with the right sign for w,
    // whichever axis is largest.
    static constexpr int kNext[3] = {1, 2, 0};
    const int j = kNext[i];
    const int k = kNext[j];
    // r is twice component i. A half turn about Z has diagonal (-1, -1, 1), so i = 2, r = 2 and
    // the result is (0, 0, 1, 0).
    const float r = zuSqrtSigned(a[i][i] - (a[j][j] + a[k][k]) + 1.0f);
    // For a true rotation this branch has w^2 of at most 1/4, so the largest component is at least
    // 0.5 and r at least 1. The zero test only matters for other matrices.
    const float f = r == 0.0f ? 0.0f : 0.5f / r;
    float v[3];
    v[i] = r / 2.0f;
    v[j] = (a[i][j] + a[j][i]) * f;
    v[k] = (a[i][k] + a[k][i]) * f;
    setQuaternion(out, v[0], v[1], v[2], (a[j][k] - a[k][j]) * f);
    return out;
}

// Closed forms of the products of the single-axis quaternions.

ZUS_QUATERNION* zuMakeRotateXYZQuaternion(ZUS_QUATERNION* out, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    // Bound by position to the fields of HalfAngles. For x and y of 90 degrees and z = 0 the
    // result is (0.5, 0.5, -0.5, 0.5).
    const auto [sx, cx, sy, cy, sz, cz] = halfAngles(x, y, z);
    // qz . qy . qx
    setQuaternion(out, cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx,
                  sz * cy * cx - cz * sy * sx, cz * cy * cx + sz * sy * sx);
    return out;
}

ZUS_QUATERNION* zuMakeRotateXZYQuaternion(ZUS_QUATERNION* out, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    const auto [sx, cx, sy, cy, sz, cz] = halfAngles(x, y, z);
    // qy . qz . qx
    setQuaternion(out, cy * cz * sx + sy * sz * cx, sy * cz * cx + cy * sz * sx,
                  cy * sz * cx - sy * cz * sx, cy * cz * cx - sy * sz * sx);
    return out;
}

ZUS_QUATERNION* zuMakeRotateZXYQuaternion(ZUS_QUATERNION* out, ANGLE16 x, ANGLE16 y, ANGLE16 z) {
    // With z = 0 this reduces to X then Y, the same rotation as the XYZ order, which makes a handy
    // check after a change.
    const auto [sx, cx, sy, cy, sz, cz] = halfAngles(x, y, z);
    // qy . qx . qz
    setQuaternion(out, cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz,
                  cy * cx * sz - sy * sx * cz, cy * cx * cz + sy * sx * sz);
    return out;
}

// ---- scalar helpers ----

float zuTruncate(float x) {
    // Rounding the magnitude down and restoring the sign gives -2 for -2.7, where floor alone
    // would give -3. The result stays a float, so large values do not overflow an integer.
    const float f = std::floor(std::fabs(x));
    return x < 0.0f ? -f : f;
}

// count is in words, not bytes: 3 fills 12 bytes. It is signed, so a negative count ends the loop
// at once instead of wrapping to a huge one.
void zuFillWords(uint32_t* words, int32_t count, uint32_t value) {
    for (int32_t i = 0; i < count; ++i) {
        words[i] = value;
    }
}
