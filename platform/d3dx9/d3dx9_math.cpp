/*
 * Builds and combines 4x4 float matrices for row vectors, so a translation sits in the last row.
 * The simple builders start from setIdentity and overwrite the entries that differ, while inverse,
 * multiply and transpose fill a local matrix first and copy it out at the end, which lets the
 * output be one of the inputs. Angles are in radians. The functions return their output pointer so
 * calls can be nested; the inverse returns null for a singular matrix, so its result needs a check
 * before such use.
 */
#include "platform/d3dx9/d3dx9_math.h"

#include <cmath>

namespace {

void setIdentity(D3DXMATRIX* out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out->m[r][c] = r == c ? 1.0f : 0.0f;
        }
    }
}

// Identity but for the plane of rows i and j, turned by angle: row i
// becomes (c on i, s on j), row j becomes (-s on i, c on j).
D3DXMATRIX* setAxisRotation(D3DXMATRIX* out, float angle, int i, int j) {
    // With i = 0, j = 1 and a quarter turn, s = 1 and c = 0: row 0 becomes (0, 1, 0, 0) and row 1
    // (-1, 0, 0, 0), so the x axis turns onto y.
    const float s = std::sin(angle), c = std::cos(angle);
    setIdentity(out);
    out->m[i][i] = c;
    out->m[i][j] = s;
    out->m[j][i] = -s;
    out->m[j][j] = c;
    return out;
}

}  // namespace

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    // The quaternion is read before out is written, since both may share storage. It is not
    // normalised here: the formulas give a pure rotation for unit length. For z = w = 0.7071,
    // m[0][0] is 0 and m[0][1] is 1, the quarter turn of D3DXMatrixRotationZ.
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    setIdentity(out);
    out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    out->m[0][1] = 2.0f * (x * y + z * w);
    out->m[0][2] = 2.0f * (x * z - y * w);
    out->m[1][0] = 2.0f * (x * y - z * w);
    out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    out->m[1][2] = 2.0f * (y * z + x * w);
    out->m[2][0] = 2.0f * (x * z + y * w);
    out->m[2][1] = 2.0f * (y * z - x * w);
    out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    return setAxisRotation(out, angle, 1, 2);
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    // The order 2, 0 sets the sign: z turns towards x, so the minus lands on m[0][2]. Swapping the
    // two would turn the other way.
    return setAxisRotation(out, angle, 2, 0);
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    return setAxisRotation(out, angle, 0, 1);
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    setIdentity(out);
    out->m[0][0] = sx;
    out->m[1][1] = sy;
    out->m[2][2] = sz;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    setIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf) {
    // fovy is the full vertical angle, hence the half. At 90 degrees yScale is 1, and an aspect of
    // 2 makes xScale 0.5.
    const float yScale = 1.0f / std::tan(fovy * 0.5f);
    const float xScale = yScale / aspect;
    // Cleared to zero instead of identity because m[3][3] must be 0 here.
    for (auto& row : out->m) {
        for (float& v : row) {
            v = 0.0f;
        }
    }
    out->m[0][0] = xScale;
    out->m[1][1] = yScale;
    // View space looks down -z; depth maps to 0 at zn and 1 at zf.
    out->m[2][2] = zf / (zn - zf);
    // Makes the output w equal to -z, so points in front of the viewer have a positive w.
    out->m[2][3] = -1.0f;
    // With zn = 1 and zf = 3 both depth terms are -1.5: z = -1 gives 0 / 1 = 0 and z = -3 gives 3
    // / 3 = 1.
    out->m[3][2] = zn * zf / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf) {
    setIdentity(out);
    // Opposite edges, and zn and zf, must differ or the divisions have a zero divisor. For l = 0
    // and r = 800 the scale is 0.0025 and the offset in m[3][0] is -1, so x = 800 lands on 1.
    out->m[0][0] = 2.0f / (r - l);
    out->m[1][1] = 2.0f / (t - b);
    out->m[2][2] = 1.0f / (zn - zf);
    out->m[3][0] = (l + r) / (l - r);
    out->m[3][1] = (t + b) / (b - t);
    out->m[3][2] = zn / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* det, const D3DXMATRIX* m) {
    const float(*a)[4] = m->m;
    // 2x2 minors of the lower two rows and of the upper two rows.
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // The determinant, summed from upper minors times their complementary lower ones. A diagonal
    // of 2, 3, 4, 5 has s0 = 6 and c5 = 20 with the rest 0, giving 120.
    const float d = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det != nullptr) {
        *det = d;
    }
    // An exact test: a nearly singular matrix still goes on and gives very large entries. det has
    // been written by now, so the caller sees the 0.
    if (d == 0.0f) {
        return nullptr;
    }
    const float inv = 1.0f / d;
    // a still points into m, which may be out, so nothing is stored there until all sixteen
    // entries are done.
    D3DXMATRIX r;
    r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
    r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
    r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
    r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
    r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
    r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
    r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
    r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
    r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
    r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
    r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
    r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
    r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
    r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
    r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
    r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    // Collected locally because out may be m1 or m2, whose entries are needed until the last sum.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] +
                        m1->m[i][2] * m2->m[2][j] + m1->m[i][3] * m2->m[3][j];
        }
    }
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m->m[j][i];
        }
    }
    *out = r;
    return out;
}
