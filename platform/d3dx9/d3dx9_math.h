// D3DX matrix and quaternion functions: the right-handed definitions of the
// extension library, row-vector layout (p' = p x M), clip depth 0..1.
#pragma once

// 16 floats row by row; m[row][column] and _RC name the same storage.
struct D3DXMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DXVECTOR3 {
    float x, y, z;
};

struct D3DXQUATERNION {
    float x, y, z, w;
};

// One shader constant register.
struct D3DXVECTOR4 {
    float x, y, z, w;
};

static_assert(sizeof(D3DXMATRIX) == 64, "D3DXMATRIX is 16 floats");
static_assert(sizeof(D3DXVECTOR3) == 12, "D3DXVECTOR3 is 3 floats");
static_assert(sizeof(D3DXQUATERNION) == 16, "D3DXQUATERNION is 4 floats");
static_assert(sizeof(D3DXVECTOR4) == 16, "D3DXVECTOR4 is 4 floats");

// Every output may be the same record as an input.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf);
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf);
// Null (and out untouched) when m is singular; det may be null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* det, const D3DXMATRIX* m);
// out = m1 x m2: a point goes through m1 first.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
