// D3DX shader compilation over our GLSL, and constant tables.
// D3DXCompileShader preprocesses the GLSL (defines, conditionals), maps the
// entry point to main, takes the stage from the profile ("vs_" / "ps_") and
// builds the constant table without a GL context; the result is our shader
// blob, which Create*Shader accepts. GLSL errors surface at Create*Shader.
//
// Our GLSL, as the layer reads it:
// - vertex inputs at fixed locations: 0 POSITION / POSITIONT, 1 BLENDWEIGHT,
//   2 BLENDINDICES, 3 NORMAL, 4-5 COLOR0-1, 6-13 TEXCOORD0-7, 14 TANGENT,
//   15 BINORMAL; D3DCOLOR arrives as RGBA, DEC3N as value / 511 with w = 1;
// - a pixel shader's colour is its first "out vec4";
// - matrices: register i of a matrix is its column i, so GLSL writes
//   "position * u_Matrix" where the design multiplies a row vector;
// - every number uniform lives in the float register file (ints and bools
//   as floats); samplers take "layout(binding = N)" or the next free unit;
// - VERTEX_SHADER or PIXEL_SHADER is defined for the stage; functions the
//   entry point cannot reach are left out of the stage's text;
// - each stage has its own registers: a uniform named alike in both stages
//   is two constants, one in each stage's table and register file;
// - the layer declares "uniform vec4 d3d9_Viewport" (x, y, width and height
//   of the current viewport in pixels) in every stage; names beginning with
//   "d3d9_" or "_q_" are the layer's.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9_math.h"

typedef const char* D3DXHANDLE;

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

enum D3DXREGISTER_SET : uint32_t {
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3
};
enum D3DXPARAMETER_CLASS : uint32_t {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5
};
enum D3DXPARAMETER_TYPE : uint32_t {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14
};

struct D3DXCONSTANT_DESC {
    const char* Name;
    D3DXREGISTER_SET RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT StructMembers;
    UINT Bytes;
    const void* DefaultValue;
};

struct D3DXCONSTANTTABLE_DESC {
    const char* Creator;
    DWORD Version;
    UINT Constants;
};

struct ID3DXBuffer : IUnknown {
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

enum D3DXINCLUDE_TYPE : uint32_t { D3DXINC_LOCAL = 0, D3DXINC_SYSTEM = 1 };

// The include handler interface (the program offers one; our compiler does
// not resolve #include).
struct ID3DXInclude {
    virtual HRESULT Open(D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData,
                         const void** data, UINT* bytes) = 0;
    virtual HRESULT Close(const void* data) = 0;

protected:
    virtual ~ID3DXInclude() = default;
};
typedef ID3DXInclude* LPD3DXINCLUDE;

struct ID3DXConstantTable : IUnknown {
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) = 0;
    virtual UINT GetSamplerIndex(D3DXHANDLE constant) = 0;
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) = 0;
    virtual D3DXHANDLE GetConstantElement(D3DXHANDLE constant, UINT index) = 0;
    virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
    virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) = 0;
    virtual HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) = 0;
    virtual HRESULT SetIntArray(IDirect3DDevice9* device, D3DXHANDLE constant, const INT* values,
                                UINT count) = 0;
    virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                  const FLOAT* values, UINT count) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant,
                              const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                   const D3DXVECTOR4* vectors, UINT count) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant,
                              const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                   const D3DXMATRIX* matrices, UINT count) = 0;
};
typedef ID3DXConstantTable* LPD3DXCONSTANTTABLE;

HRESULT D3DXCompileShader(const char* source, UINT sourceLength, const D3DXMACRO* defines,
                          ID3DXInclude* include, const char* entryPoint, const char* profile,
                          DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errorMessages,
                          ID3DXConstantTable** constantTable);
HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** constantTable);
HRESULT D3DXCreateBuffer(DWORD bytes, ID3DXBuffer** buffer);
