// The draw thread's current render state: material and texture overrides,
// fog and depth, handed to the graphics library at every change; its stack
// of eight; the setting commands the game thread records; the projection.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_draw.h"
#include "library/zu/zu_matrix.h"

// Override bits of the low flag word (the graphics library's draw-flag bits).
constexpr uint32_t KY_RS_COLOR1 = 0x100000;
constexpr uint32_t KY_RS_COLOR2 = 0x200000;
constexpr uint32_t KY_RS_COLOR3 = 0x400000;
constexpr uint32_t KY_RS_ALPHA = 0x800000;
constexpr uint32_t KY_RS_TEXMATRIX = 0x1000000;
constexpr uint32_t KY_RS_BLEND = 0x2000000;
constexpr uint32_t KY_RS_TEXOFFSET = 0x10000000;

constexpr int KY_RENDER_STATE_STACK = 8;

struct KY_COLOR_OVERRIDE {
    int32_t mode;  // 1 replace, 2 add, 3 multiply
    float r, g, b;
};

struct KY_TEXOFFSET_OVERRIDE {
    int32_t mode;
    float u, v;
};

struct KY_RENDER_STATE {
    uint32_t flags[2];         // low, high; only the low word is used
    KY_COLOR_OVERRIDE color1;  // material diffuse colour
    KY_COLOR_OVERRIDE color2;  // material ambient colour
    KY_COLOR_OVERRIDE color3;  // material specular colour
    int32_t texMatrixMode;
    ZUS_MATRIX texMatrix;
    int32_t alphaMode;  // alpha of the material diffuse colour
    float alpha;
    int32_t blendPreset;                 // 0 alpha blend, 1 additive, 2 subtractive, -1 none
    KY_TEXOFFSET_OVERRIDE texOffset[4];  // texture stages 0-3
    int32_t fogEnable;                   // bit 0
    float fogR, fogG, fogB;
    float fogStart, fogEnd;
    uint16_t depthTest;
    uint16_t depthWrite;
    int32_t depthCompare;  // the graphics library's compare codes
};

// Draw thread.
void kyRenderStateReset();
void kyRenderStateApply(const KY_RENDER_STATE* state);
const KY_RENDER_STATE* kyRenderStateGet(KY_RENDER_STATE* buffer);
// A push at the full depth and a pop of an empty stack are skipped with a log line.
void kyRenderStatePush();
void kyRenderStatePop();
int kyRenderStateGetDepth();

void kyRenderStateSetColor1(int mode, float r, float g, float b);
void kyRenderStateSetColor2(int mode, float r, float g, float b);
void kyRenderStateSetAlpha(int mode, float value);
void kyRenderStateSetColor3(int mode, float r, float g, float b);
void kyRenderStateSetTexMatrix(int mode, const ZUS_MATRIX* matrix);
void kyRenderStateSetBlendPreset(int preset);
// slot 0-3, or -1 for all four.
void kyRenderStateSetTexOffset(int slot, int mode, float u, float v);
void kyRenderStateSetFogEnable(int flag);
void kyRenderStateSetFogColor(float r, float g, float b);
void kyRenderStateSetFogRange(float start, float end);
void kyRenderStateSetDepth(int test, int compare, int write);

// The projection: kind 0 perspective, 1 orthographic.
void kySetProjection(const ZUS_MATRIX* matrix, int kind);
const ZUS_MATRIX* kyGetProjection();
int kyGetProjectionKind();

// Setting commands (game thread), recorded with the caller's layer key.
void kyDrawPushColorOverride(uint32_t key, int mode, float r, float g, float b);
void kyDrawPushColorOverride2(uint32_t key, int mode, float r, float g, float b);
void kyDrawPushAlphaOverride(uint32_t key, int mode, float value);
void kyDrawPushColorOverride3(uint32_t key, int mode, float r, float g, float b);
void kyDrawPushTexMatrixOverride(uint32_t key, int mode, const ZUS_MATRIX* matrix);
void kyDrawPushBlendPreset(uint32_t key, int preset);
void kyDrawPushTexOffsetOverride(uint32_t key, int slot, int mode, float u, float v);
void kyDrawPushFogEnable(uint32_t key, int flag);
void kyDrawPushFogColor(uint32_t key, float r, float g, float b);
void kyDrawPushFogRange(uint32_t key, float start, float end);

// Payloads of the setting commands.
struct KY_RS_COLOR_PARAM {
    int32_t mode;
    float r, g, b;
};
struct KY_RS_ALPHA_PARAM {
    int32_t mode;
    float value;
};
struct KY_RS_TEXMATRIX_PARAM {
    int32_t mode;
    ZUS_MATRIX matrix;
};
struct KY_RS_TEXOFFSET_PARAM {
    int32_t slot;
    int32_t mode;
    float u, v;
};
struct KY_RS_DEPTH_PARAM {
    uint16_t test;
    uint16_t write;
    int32_t compare;
};

// Built-in handlers 16 to 26.
void kyDrawCmdColorOverride1(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdColorOverride2(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdAlphaOverride(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdColorOverride3(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdTexMatrixOverride(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdBlendPreset(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdTexOffsetOverride(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdFogEnable(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdFogColor(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdFogRange(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdDepthState(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
