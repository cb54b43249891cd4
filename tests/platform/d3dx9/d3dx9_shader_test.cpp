// The shader compiler shim without GL: preprocessing, the entry point, the
// constant table and the register writes of its Set operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d9/d3d9_layer.h"
#include "platform/d3d9/d3d9_shader_blob.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

// Holds what one compile returned and owns the table, so a test that leaves early through ASSERT
// still releases it. A copy would release the table twice, so compile() fills an existing object
// through a pointer.
struct Compiled {
    HRESULT hr = E_FAIL;
    D3D9ShaderInfo info;
    std::string errors;
    ID3DXConstantTable* table = nullptr;
    ~Compiled() {
        if (table)
            table->Release();
    }
};

void compile(Compiled* out, const char* source, const char* entry, const char* profile,
             const D3DXMACRO* defines = nullptr) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    out->hr = D3DXCompileShader(source, UINT(std::strlen(source)), defines, nullptr, entry, profile,
                                0, &code, &errors, &out->table);
    // The text is copied into the string before its buffer is released.
    if (errors) {
        out->errors = static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    // Decoding happens when there is code to decode; after a failed compile, info keeps its
    // defaults and the tests look at hr and errors.
    if (code) {
        EXPECT_TRUE(d3d9DecodeShaderBlob(code->GetBufferPointer(), &out->info));
        code->Release();
    }
}

D3DXCONSTANT_DESC describe(ID3DXConstantTable* table, D3DXHANDLE h) {
    D3DXCONSTANT_DESC desc{};
    // The count goes in as the room available in desc, here one entry, and comes back as the
    // number of descriptions.
    UINT n = 1;
    EXPECT_EQ(table->GetConstantDesc(h, &desc, &n), D3D_OK);
    return desc;
}

// LEVEL and USE_FOG together select one of u_High, u_Low and u_None, and SIZE makes u_High three
// elements long. OptVS reaches the samplers through helper() alone, and u_Unused is read by
// OtherVS alone, so compiling OptVS tests both preprocessing and reachability.
const char* const kOptions = R"(#version 450 core
#define SIZE (2 + 1)
uniform mat4 u_Matrix;
#ifdef USE_FOG
uniform vec4 u_Fog;
#endif
#if LEVEL >= 2 && defined(USE_FOG)
uniform vec4 u_High[SIZE];
#elif LEVEL == 1
uniform vec4 u_Low;
#else
uniform vec4 u_None;
#endif
uniform vec4 u_Unused;
layout(binding = 3) uniform sampler2D s_Fixed;
uniform sampler2D s_Tex;
layout(location = 0) in vec4 a_Position;
vec4 helper() {
#if LEVEL >= 2 && defined(USE_FOG)
    return u_High[2] + u_Fog + texture(s_Tex, vec2(0.0)) + texture(s_Fixed, vec2(0.0));
#else
    return vec4(0.0);
#endif
}
void OptVS() { gl_Position = a_Position * u_Matrix + helper(); }
void OtherVS() { gl_Position = u_Unused; }
)";

}  // namespace

TEST(D3dxCompileShader, DefinesChooseTheUniformsAndReachDecidesTheRegisters) {
    // The pair of null pointers ends the list, as no length is passed.
    const D3DXMACRO high[] = {{"USE_FOG", "1"}, {"LEVEL", "2"}, {nullptr, nullptr}};
    Compiled c;
    compile(&c, kOptions, "OptVS", "vs_3_0", high);
    ASSERT_EQ(c.hr, D3D_OK) << c.errors;
    EXPECT_EQ(c.info.stage, D3D9_STAGE_VERTEX);
    // Float registers follow declaration order: u_Matrix takes c0-c3, u_Fog c4 and the three
    // u_High elements c5-c7. u_Unused is declared but not reached from OptVS, so it stays in the
    // table with a count of 0. Samplers are numbered apart from these: s_Fixed keeps its binding 3
    // and s_Tex gets 0.
    struct Want {
        const char* name;
        D3DXREGISTER_SET set;
        UINT index, count, elements;
    } wants[] = {{"u_Matrix", D3DXRS_FLOAT4, 0, 4, 1}, {"u_Fog", D3DXRS_FLOAT4, 4, 1, 1},
                 {"u_High", D3DXRS_FLOAT4, 5, 3, 3},   {"u_Unused", D3DXRS_FLOAT4, 0, 0, 1},
                 {"s_Fixed", D3DXRS_SAMPLER, 3, 1, 1}, {"s_Tex", D3DXRS_SAMPLER, 0, 1, 1}};
    for (const Want& w : wants) {
        D3DXHANDLE h = c.table->GetConstantByName(nullptr, w.name);
        ASSERT_NE(h, nullptr) << w.name;
        D3DXCONSTANT_DESC d = describe(c.table, h);
        EXPECT_EQ(d.RegisterSet, w.set) << w.name;
        EXPECT_EQ(d.RegisterIndex, w.index) << w.name;
        EXPECT_EQ(d.RegisterCount, w.count) << w.name;
        EXPECT_EQ(d.Elements, w.elements) << w.name;
    }
    // A uniform removed by the preprocessor is missing from the table altogether, unlike the
    // unreached u_Unused, which is listed with no registers.
    EXPECT_EQ(c.table->GetConstantByName(nullptr, "u_Low"), nullptr);
    EXPECT_EQ(c.table->GetSamplerIndex(c.table->GetConstantByName(nullptr, "s_Tex")), 0u);
    // The entry becomes main; the other entry, unreachable, is left out.
    EXPECT_NE(c.info.glsl.find("void main()"), std::string::npos);
    // The name must be gone as well as the body, because the entry was renamed to main.
    EXPECT_EQ(c.info.glsl.find("OptVS"), std::string::npos);
    EXPECT_EQ(c.info.glsl.find("OtherVS"), std::string::npos);
    EXPECT_NE(c.info.glsl.find("helper()"), std::string::npos);
    EXPECT_NE(c.info.glsl.find("#define LEVEL 2"), std::string::npos);
    // GLSL wants #version ahead of other directives, so the defines passed in have to be placed
    // after it.
    EXPECT_EQ(c.info.glsl.rfind("#version", 0), 0u);

    // Without USE_FOG the first condition fails and LEVEL == 1 picks u_Low.
    const D3DXMACRO low[] = {{"LEVEL", "1"}, {nullptr, nullptr}};
    Compiled l;
    compile(&l, kOptions, "OptVS", "vs_3_0", low);
    ASSERT_EQ(l.hr, D3D_OK) << l.errors;
    EXPECT_NE(l.table->GetConstantByName(nullptr, "u_Low"), nullptr);
    EXPECT_EQ(l.table->GetConstantByName(nullptr, "u_Fog"), nullptr);
    // In this variant helper() returns a constant, so s_Tex is declared but not sampled and takes
    // no register.
    EXPECT_EQ(describe(l.table, l.table->GetConstantByName(nullptr, "s_Tex")).RegisterCount, 0u);
}

TEST(D3dxCompileShader, FailuresGiveAnErrorText) {
    // The cases differ in what stops them: the profile, the entry lookup, an open conditional, an
    // #error line and a uniform type. The message is searched as a substring, so text around it
    // may vary.
    struct Case {
        const char* source;
        const char* entry;
        const char* profile;
        const char* message;
    } cases[] = {
        {"void PS() {}\n", "PS", "fx_2_0", "unknown profile"},
        {"void PS() {}\n", "Missing", "ps_3_0", "entry point Missing not found"},
        {"#if 1\nvoid PS() {}\n", "PS", "ps_3_0", "missing #endif"},
        {"#error no way\nvoid PS() {}\n", "PS", "ps_3_0", "no way"},
        {"uniform sampler9 s;\nvoid PS() {}\n", "PS", "ps_3_0", "unsupported uniform type"},
    };
    for (const Case& k : cases) {
        Compiled c;
        compile(&c, k.source, k.entry, k.profile);
        EXPECT_TRUE(FAILED(c.hr)) << k.message;
        EXPECT_NE(c.errors.find(k.message), std::string::npos) << c.errors;
        // A failed compile must leave the table pointer null, which also keeps the destructor from
        // releasing anything.
        EXPECT_EQ(c.table, nullptr);
    }
}

TEST(D3dxConstantTable, SetOperationsWriteTheRegisterFile) {
    // MatPS reads at least part of each uniform but leaves unusedMember alone, which gives one
    // struct member without registers among used ones.
    const char* source = R"(#version 450 core
struct Material { vec4 diffuse; float shininess; vec3 unusedMember; };
uniform vec4 u_First;
uniform mat4 u_Bones[2];
uniform float u_Weights[3];
uniform Material u_FrontMaterial;
uniform int u_Count;
layout(location = 0) out vec4 o_Color;
void MatPS() {
    o_Color = u_First + u_Bones[1][0] + vec4(u_Weights[2]) + u_FrontMaterial.diffuse *
              u_FrontMaterial.shininess + vec4(float(u_Count));
}
)";
    Compiled c;
    compile(&c, source, "MatPS", "ps_3_0");
    ASSERT_EQ(c.hr, D3D_OK) << c.errors;
    // The backend is chosen before the device is created; the null one lets the register file be
    // written and read back without GL.
    d3d9SetBackend(D3D9_BACKEND_NULL);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device), D3D_OK);
    ID3DXConstantTable* t = c.table;

    // Registers: u_First c0, u_Bones c1-c8, u_Weights c9-c11, u_FrontMaterial c12-c14, u_Count c15.
    D3DXMATRIX bones[2];
    float* b = reinterpret_cast<float*>(bones);
    // Element (row r, column c) of bone k gets the value 16k + 4r + c, so a value read back tells
    // where it came from.
    for (int i = 0; i < 32; ++i)
        b[i] = float(i);
    ASSERT_EQ(t->SetMatrixArray(device, t->GetConstantByName(nullptr, "u_Bones"), bones, 2),
              D3D_OK);
    float weights[3] = {0.25f, 0.5f, 0.75f};
    t->SetFloatArray(device, t->GetConstantByName(nullptr, "u_Weights"), weights, 3);
    // The struct's handle serves as the parent for the next lookups, so "shininess" is searched
    // inside u_FrontMaterial and not among the top-level names.
    D3DXHANDLE material = t->GetConstantByName(nullptr, "u_FrontMaterial");
    t->SetFloat(device, t->GetConstantByName(material, "shininess"), 8.0f);
    // The member has no registers of its own in use, though the struct still spans c12-c14 and
    // u_Count follows at c15.
    EXPECT_EQ(describe(t, t->GetConstantByName(material, "unusedMember")).RegisterCount, 0u);
    t->SetInt(device, "u_Count", 7);  // a name in place of a handle
    // Sixteen registers of four floats cover c0 to c15, so register n, component i is regs[n * 4 +
    // i].
    float regs[16 * 4];
    device->GetPixelShaderConstantF(0, regs, 16);
    // Register 1 + c holds column c of bone 0 (row-major 0..15): (c, 4 + c, 8 + c, 12 + c).
    EXPECT_EQ(regs[(1 + 2) * 4 + 0], 2.0f);
    EXPECT_EQ(regs[(1 + 2) * 4 + 1], 6.0f);
    EXPECT_EQ(regs[(1 + 2) * 4 + 3], 14.0f);
    // Bone 0 fills c1-c4, so bone 1 starts at c5, and its value there is 16 + 4 * 2 + 0 = 24.
    EXPECT_EQ(regs[(5 + 0) * 4 + 2], 24.0f);  // bone 1, column 0, row 2
    EXPECT_EQ(regs[10 * 4 + 0], 0.5f);        // one register per float element
    EXPECT_EQ(regs[10 * 4 + 1], 0.0f);
    // diffuse occupies c12, which puts shininess in c13.
    EXPECT_EQ(regs[13 * 4 + 0], 8.0f);
    // The integer 7 arrives as the float 7.0, since u_Count lives in a float register.
    EXPECT_EQ(regs[15 * 4 + 0], 7.0f);

    // The table read back from the compiled blob is the same.
    ID3DXBuffer* code = nullptr;
    // This compile asks for no table, so the one below has to come out of the blob.
    ASSERT_EQ(D3DXCompileShader(source, UINT(std::strlen(source)), nullptr, nullptr, "MatPS",
                                "ps_3_0", 0, &code, nullptr, nullptr),
              D3D_OK);
    ID3DXConstantTable* again = nullptr;
    ASSERT_EQ(
        D3DXGetShaderConstantTable(static_cast<const DWORD*>(code->GetBufferPointer()), &again),
        D3D_OK);
    EXPECT_EQ(describe(again, again->GetConstantByName(nullptr, "u_Count")).RegisterIndex, 15u);
    again->Release();
    code->Release();
    device->Release();
    d3d->Release();
    // The backend setting outlives this test, so GL is put back for those that run after it in the
    // same process.
    d3d9SetBackend(D3D9_BACKEND_GL);
}
