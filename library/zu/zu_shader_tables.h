// Tables of the standard shader: the key's field widths, the option define
// names in their order, and the texture maps in sampler order.
#pragma once

#include <cstdint>

// Field width in the key and bias of each option.
struct ZuShaderOptionField {
    uint8_t bits;
    int8_t bias;
};
constexpr ZuShaderOptionField kZuShaderOptionFields[46] = {
    {1, 0},  {1, 0},  {1, 0},  {1, 0},  {1, 0}, {2, 0}, {1, 0},  {1, 0},  {1, 0},  {2, 0},
    {2, 0},  {2, 0},  {1, 0},  {2, 0},  {1, 0}, {1, 0}, {1, 0},  {1, 0},  {1, 0},  {1, 0},
    {1, 0},  {1, 0},  {1, 0},  {1, 0},  {1, 0}, {1, 0}, {1, 0},  {1, 0},  {1, 0},  {2, 0},
    {1, 0},  {1, 0},  {1, 0},  {1, 0},  {1, 0}, {1, 0}, {3, -3}, {3, -3}, {3, -3}, {3, -3},
    {3, -3}, {3, -3}, {3, -3}, {3, -3}, {6, 0}, {8, 0},
};

// The 96 defines in order.
constexpr const char* kZuShaderDefineNames[96] = {
    "ZUD_PROF_NORMALIZE_VTX_NORMAL",
    "ZUD_PROF_RESCALE_NORMAL",
    "ZUD_PROF_VTX_SPECULAR",
    "ZUD_PROF_MAX_PARALLEL_LIGHT",
    "ZUD_PROF_MAX_POINT_LIGHT",
    "ZUD_PROF_MAX_SPOT_LIGHT",
    "ZUD_PROF_LIGHT_AMBIENT",
    "ZUD_PROF_POINTLIGHT_DISTATTEN",
    "ZUD_PROF_SPOTLIGHT_DISTATTEN",
    "ZUD_PROF_CALC_VTX_BINORMAL",
    "ZUD_PROF_FOG_MODEL",
    "ZUD_PROF_DISTANCE_FOG",
    "ZUD_PROF_FRAG_FOG",
    "ZUD_PROF_MAX_USER_UNIFORM",
    "ZUD_PROF_NO_SCALE_ENVELOPE",
    "ZUD_OPT_VTX_COLOR",
    "ZUD_OPT_VTX_COLOR_SPECULAR",
    "ZUD_OPT_VTX_NORMAL",
    "ZUD_OPT_VTX_OBJECT_SPACE_NORMAL",
    "ZUD_OPT_VTX_REVERSE_TANGENT",
    "ZUD_OPT_VTX_TFM_MODE",
    "ZUD_OPT_LIGHTING",
    "ZUD_OPT_SPECULAR",
    "ZUD_OPT_TWOSIDED_LIGHTING",
    "ZUD_OPT_TANGENT_SPACE",
    "ZUD_OPT_FRAG_LIGHTING",
    "ZUD_OPT_NUM_FRAG_PARALLEL_LIGHT",
    "ZUD_OPT_NUM_FRAG_POINT_LIGHT",
    "ZUD_OPT_TEX_NORMAL",
    "ZUD_OPT_NORMALMAP_AXLY",
    "ZUD_OPT_TEXCOORD_NORMAL",
    "ZUD_OPT_TEX_BASE",
    "ZUD_OPT_TEXCOORD_BASE",
    "ZUD_OPT_TEX_DECAL",
    "ZUD_OPT_TEXCOORD_DECAL",
    "ZUD_OPT_TEX_DECAL2",
    "ZUD_OPT_TEXCOORD_DECAL2",
    "ZUD_OPT_TEX_DECAL3",
    "ZUD_OPT_TEXCOORD_DECAL3",
    "ZUD_OPT_TEX_SPECULAR",
    "ZUD_OPT_TEXCOORD_SPECULAR",
    "ZUD_OPT_TEX_SHININESS",
    "ZUD_OPT_TEXCOORD_SHININESS",
    "ZUD_OPT_TEX_DUALPARABOLOID",
    "ZUD_OPT_TEX_ENVMASK",
    "ZUD_OPT_TEXCOORD_ENVMASK",
    "ZUD_OPT_TEX_MODULATE",
    "ZUD_OPT_TEXCOORD_MODULATE",
    "ZUD_OPT_TEX_ADD",
    "ZUD_OPT_TEXCOORD_ADD",
    "ZUD_OPT_TEX_OPACITY",
    "ZUD_OPT_TEXCOORD_OPACITY",
    "ZUD_OPT_TEX_USER1",
    "ZUD_OPT_TEXCOORD_USER1",
    "ZUD_OPT_TEX_USER2",
    "ZUD_OPT_TEXCOORD_USER2",
    "ZUD_OPT_TEX_USER3",
    "ZUD_OPT_TEXCOORD_USER3",
    "ZUD_OPT_TEX_USER4",
    "ZUD_OPT_TEXCOORD_USER4",
    "ZUD_OPT_TEX_USER5",
    "ZUD_OPT_TEXCOORD_USER5",
    "ZUD_OPT_TEX_USER6",
    "ZUD_OPT_TEXCOORD_USER6",
    "ZUD_OPT_TEX_USER7",
    "ZUD_OPT_TEXCOORD_USER7",
    "ZUD_OPT_TEX_USER8",
    "ZUD_OPT_TEXCOORD_USER8",
    "ZUD_OPT_TEX_SHADOW",
    "ZUD_OPT_TEX_SHADOW2",
    "ZUD_OPT_TEX_SAMPLER2D1",
    "ZUD_OPT_TEX_SAMPLER2D2",
    "ZUD_OPT_TEX_SAMPLER3D1",
    "ZUD_OPT_TEX_SAMPLER3D2",
    "ZUD_OPT_TEX_SAMPLERCUBE1",
    "ZUD_OPT_TEX_SAMPLERCUBE2",
    "ZUD_OPT_MAX_TEXCOORD",
    "ZUD_OPT_MAX_TEXMAP",
    "ZUD_USER_PROFILE",
    "ZUD_USER_PROFILE_DRAWOBJ",
    "ZUD_USER_PROFILE_01",
    "ZUD_USER_PROFILE_02",
    "ZUD_USER_PROFILE_04",
    "ZUD_USER_PROFILE_08",
    "ZUD_USER_PROFILE_10",
    "ZUD_USER_PROFILE_20",
    "ZUD_USER_PROFILE_40",
    "ZUD_USER_PROFILE_80",
    "ZUD_USER_PROFILE_DRAWOBJ_01",
    "ZUD_USER_PROFILE_DRAWOBJ_02",
    "ZUD_USER_PROFILE_DRAWOBJ_04",
    "ZUD_USER_PROFILE_DRAWOBJ_08",
    "ZUD_USER_PROFILE_DRAWOBJ_10",
    "ZUD_USER_PROFILE_DRAWOBJ_20",
    "ZUD_USER_PROFILE_DRAWOBJ_40",
    "ZUD_USER_PROFILE_DRAWOBJ_80",
};

// The texture maps in sampler order: the profile option that says the map
// is present (for the decals: the count that must be reached) and whether
// it reads a coordinate set. Their TEX / TEXCOORD defines follow in this
// order from define 28 on (the normal map's second axis layout flag sits
// between its two).
struct ZuShaderMapSlot {
    uint8_t option;
    uint8_t atLeast;
    bool coordinate;
};
constexpr ZuShaderMapSlot kZuShaderMapSlots[20] = {
    {11, 1, true},   // normal
    {12, 1, true},   // base
    {13, 1, true},   // decal
    {13, 2, true},   // decal 2
    {13, 3, true},   // decal 3
    {14, 1, true},   // specular
    {15, 1, true},   // shininess
    {16, 1, false},  // dual paraboloid
    {17, 1, true},   // environment mask
    {18, 1, true},   // modulate
    {19, 1, true},   // add
    {20, 1, true},   // opacity
    {21, 1, true},  {22, 1, true}, {23, 1, true}, {24, 1, true},
    {25, 1, true},  {26, 1, true}, {27, 1, true}, {28, 1, true},  // user 1 .. 8
};

// Map kinds of a texture map's flag word and the profile option each sets.
struct ZuShaderMapKind {
    uint32_t kind;
    uint8_t option;
    uint8_t value;  // decal counts; 0 for the others (value 1, or 2 for a normal map of layout 2)
};
constexpr ZuShaderMapKind kZuShaderMapKinds[20] = {
    {0x1, 11, 0},    {0x2, 12, 0},     {0x4, 13, 1},     {0x80, 13, 2},    {0x100, 13, 3},
    {0x8, 14, 0},    {0x200, 15, 0},   {0x400, 16, 0},   {0x800, 17, 0},   {0x10, 18, 0},
    {0x20, 19, 0},   {0x40, 20, 0},    {0x1000, 21, 0},  {0x2000, 22, 0},  {0x4000, 23, 0},
    {0x8000, 24, 0}, {0x10000, 25, 0}, {0x20000, 26, 0}, {0x40000, 27, 0}, {0x80000, 28, 0},
};

// Second draw-word bits that switch map kinds off.
struct ZuShaderKindSwitch {
    uint32_t drawBit;
    uint32_t kind;
};
constexpr ZuShaderKindSwitch kZuShaderKindSwitches[16] = {
    {0x400, 0x1},        {0x800, 0x8},        {0x1000, 0x200},      {0x2000, 0x400},
    {0x4000, 0x800},     {0x8000, 0x10},      {0x10000, 0x20},      {0x20000, 0x40},
    {0x40000, 0x1000},   {0x80000, 0x2000},   {0x100000, 0x4000},   {0x200000, 0x8000},
    {0x400000, 0x10000}, {0x800000, 0x20000}, {0x1000000, 0x40000}, {0x2000000, 0x80000},
};
