// Our shader "byte code": a small header, the stage, the preprocessed GLSL
// text and the constant table. D3DXCompileShader writes it; the device's
// Create*Shader and D3DXGetShaderConstantTable read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum D3D9ShaderStage : uint32_t { D3D9_STAGE_VERTEX = 0, D3D9_STAGE_PIXEL = 1 };

// Register sets, parameter classes and types by the D3DX numbering.
enum : uint16_t { D3D9REG_BOOL = 0, D3D9REG_INT4 = 1, D3D9REG_FLOAT4 = 2, D3D9REG_SAMPLER = 3 };
enum : uint16_t {
    D3D9PC_SCALAR = 0,
    D3D9PC_VECTOR = 1,
    D3D9PC_MATRIX_ROWS = 2,
    D3D9PC_MATRIX_COLUMNS = 3,
    D3D9PC_OBJECT = 4,
    D3D9PC_STRUCT = 5
};
enum : uint16_t {
    D3D9PT_VOID = 0,
    D3D9PT_BOOL = 1,
    D3D9PT_INT = 2,
    D3D9PT_FLOAT = 3,
    D3D9PT_SAMPLER = 10,
    D3D9PT_SAMPLER1D = 11,
    D3D9PT_SAMPLER2D = 12,
    D3D9PT_SAMPLER3D = 13,
    D3D9PT_SAMPLERCUBE = 14
};

struct D3D9ShaderMember;

// The type of a constant or struct member: one element of it takes
// regsPerElement registers; a struct lists its members.
struct D3D9ShaderType {
    uint16_t cls = D3D9PC_SCALAR;
    uint16_t type = D3D9PT_FLOAT;
    uint16_t rows = 1;
    uint16_t cols = 1;
    uint16_t elements = 1;  // 1 for a non-array
    uint16_t regsPerElement = 1;
    std::vector<D3D9ShaderMember> members;
};

struct D3D9ShaderMember {
    std::string name;
    D3D9ShaderType type;
    uint16_t regOffset = 0;  // within one element of the struct
    bool used = false;       // an unused member reports register count 0
};

struct D3D9ShaderConstant {
    std::string name;
    uint16_t regSet = D3D9REG_FLOAT4;
    uint16_t regIndex = 0;
    uint16_t regCount = 0;  // 0: the code never uses it
    D3D9ShaderType type;
};

struct D3D9ShaderInfo {
    D3D9ShaderStage stage = D3D9_STAGE_VERTEX;
    std::string glsl;
    std::vector<D3D9ShaderConstant> constants;
};

constexpr uint32_t kD3D9ShaderBlobMagic = 0x42485351;  // "QSHB"

std::vector<uint8_t> d3d9EncodeShaderBlob(const D3D9ShaderInfo& info);
// Reads a blob; its header carries its size, so a pointer alone suffices.
// Returns false for anything that is not a well-formed blob.
bool d3d9DecodeShaderBlob(const void* data, D3D9ShaderInfo* out);
// Total byte size of a blob from its header (0 when not a blob).
size_t d3d9ShaderBlobSize(const void* data);
