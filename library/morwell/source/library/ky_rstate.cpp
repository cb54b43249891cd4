/*
 * Keeps a copy of the render state beside the settings of the zu library, so that the state can be
 * read back, saved and restored. The setters record a value in the current state and forward it to
 * the library; a push saves the current state on a fixed stack, and a pop applies the saved copy
 * in full. The kyDrawPush functions pack the same settings into draw command payloads, and the
 * kyDrawCmd handlers unpack them and call the setters, so queued and direct changes end in the
 * same code. The projection is held apart and is not saved by a push.
 */
#include "library/morwell/source/library/ky_rstate.h"

#include <cstdio>

#include "library/zu/zu_device.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_prim.h"

namespace {

KY_RENDER_STATE current = {};
KY_RENDER_STATE stack[KY_RENDER_STATE_STACK];
// Number of saved states, and so also the index of the next free entry.
int depth = 0;

ZUS_MATRIX projection = {};
int projectionKind = 0;

// Sets or clears an override bit of the low flag word.
void markOverride(uint32_t bit, bool on) {
    if (on) {
        current.flags[0] |= bit;
    } else {
        current.flags[0] &= ~bit;
    }
}

using ColorSetter = void (*)(int mode, float r, float g, float b);

// Mode -1 means no override: the library is not called and the bit is cleared, but the slot still
// records -1 and the colour. Any other mode is sent and sets the bit.
void setColor(KY_COLOR_OVERRIDE& slot, uint32_t bit, ColorSetter setter, int mode, float r, float g,
              float b) {
    if (mode != -1) {
        setter(mode, r, g, b);
    }
    markOverride(bit, mode != -1);
    slot = KY_COLOR_OVERRIDE{mode, r, g, b};
}

// Sends the depth fields of the current state to the 2D primitives, the 3D primitives and the
// device, so that all three agree. Callers must store the new values first.
void applyDepth() {
    const int test = current.depthTest;
    const int write = current.depthWrite;
    const uint32_t compare = static_cast<uint32_t>(current.depthCompare);
    zuSetPrim2DDepthTest(test);
    zuSetPrim2DDepthFunc(compare);
    zuSetPrim2DDepthWrite(write);
    zuSetPrim3DDepthTest(test);
    zuSetPrim3DDepthFunc(compare);
    zuSetPrim3DDepthWrite(write);
    // A code outside the library's compare codes (the reset's 4) leaves the function as it was.
    zuApplyDepthState(static_cast<DWORD>(test), compare, static_cast<DWORD>(write));
}

// Runs no constructor, so T must be plain data that the caller fills in. Callers test for null and
// then push no command.
template <typename T>
T* allocPayload() {
    return static_cast<T*>(kyDrawAlloc(sizeof(T)));
}

}  // namespace

void kyRenderStateApply(const KY_RENDER_STATE* state) {
    if (state == nullptr) {
        return;
    }
    // The copy comes first because the calls below read from current. The texture matrix is then
    // passed from static storage, not from the caller's state, which may be a local as in
    // kyRenderStateReset.
    current = *state;
    zuSetDiffuseOverride(current.color1.mode, current.color1.r, current.color1.g, current.color1.b);
    zuSetAmbientOverride(current.color2.mode, current.color2.r, current.color2.g, current.color2.b);
    zuSetDiffuseAlphaOverride(current.alphaMode, current.alpha);
    zuSetSpecularOverride(current.color3.mode, current.color3.r, current.color3.g,
                          current.color3.b);
    zuSetBlendOverride(current.blendPreset);
    zuSetTextureMatrixOverride(current.texMatrixMode, &current.texMatrix);
    for (int slot = 0; slot < 4; ++slot) {
        const KY_TEXOFFSET_OVERRIDE& o = current.texOffset[slot];
        zuSetTexOffsetOverride(slot, o.mode, o.u, o.v);
    }
    // Only bit 0 switches the fog; current keeps the whole value.
    zuSetFogEnable(current.fogEnable & 1);
    zuSetFogColor(current.fogR, current.fogG, current.fogB);
    zuSetFogRange(current.fogStart, current.fogEnd);
    applyDepth();
}

// Builds the defaults in a local copy and applies them in one pass. The stack is left alone, so a
// later pop still restores what was pushed before the reset.
void kyRenderStateReset() {
    KY_RENDER_STATE state = current;  // the fog is kept
    state.flags[0] = 0;
    state.flags[1] = 0;
    state.color1 = KY_COLOR_OVERRIDE{3, 1.0f, 1.0f, 1.0f};
    state.color2 = KY_COLOR_OVERRIDE{3, 1.0f, 1.0f, 1.0f};
    state.color3 = KY_COLOR_OVERRIDE{3, 1.0f, 1.0f, 1.0f};
    state.alphaMode = 3;
    state.alpha = 1.0f;
    // Maps texture coordinates (x, y) to (0.5x + 0.5, 0.5y + 0.5).
    state.texMatrixMode = 1;
    zuMakeUnitMatrix(&state.texMatrix);
    // The order matters: scaling before translating would give 0.5x + 0.25. As written, -1 maps to
    // 0 and 1 maps to 1.
    zuTranslateMatrix(&state.texMatrix, &state.texMatrix, 0.5f, 0.5f, 0.0f);
    zuScaleMatrix(&state.texMatrix, &state.texMatrix, 0.5f, 0.5f, 0.0f);
    state.blendPreset = 0;
    for (KY_TEXOFFSET_OVERRIDE& o : state.texOffset) {
        o = KY_TEXOFFSET_OVERRIDE{2, 0.0f, 0.0f};
    }
    state.depthTest = 1;
    state.depthWrite = 1;
    state.depthCompare = 4;
    kyRenderStateApply(&state);
}

// The result points to the live state even when a buffer is given, so it follows later changes;
// the buffer holds a snapshot.
const KY_RENDER_STATE* kyRenderStateGet(KY_RENDER_STATE* buffer) {
    if (buffer != nullptr) {
        *buffer = current;
    }
    return &current;
}

void kyRenderStatePush() {
    // A skipped push does not raise depth, so a pop paired with it takes the entry of an outer
    // push.
    if (depth >= KY_RENDER_STATE_STACK) {
        std::fprintf(stderr,
                     "kyRenderStatePush: the render state stack is full; the push is skipped\n");
        return;
    }
    stack[depth++] = current;
}

void kyRenderStatePop() {
    if (depth <= 0) {
        std::fprintf(stderr,
                     "kyRenderStatePop: the render state stack is empty; the pop is skipped\n");
        return;
    }
    // Lowered first because depth indexes the next free entry: with two states saved, the pop
    // applies stack[1].
    --depth;
    kyRenderStateApply(&stack[depth]);
}

int kyRenderStateGetDepth() { return depth; }

void kyRenderStateSetColor1(int mode, float r, float g, float b) {
    setColor(current.color1, KY_RS_COLOR1, zuSetDiffuseOverride, mode, r, g, b);
}

void kyRenderStateSetColor2(int mode, float r, float g, float b) {
    setColor(current.color2, KY_RS_COLOR2, zuSetAmbientOverride, mode, r, g, b);
}

void kyRenderStateSetColor3(int mode, float r, float g, float b) {
    setColor(current.color3, KY_RS_COLOR3, zuSetSpecularOverride, mode, r, g, b);
}

// Follows the -1 rule of setColor; the value is recorded either way.
void kyRenderStateSetAlpha(int mode, float value) {
    if (mode != -1) {
        zuSetDiffuseAlphaOverride(mode, value);
    }
    markOverride(KY_RS_ALPHA, mode != -1);
    current.alphaMode = mode;
    current.alpha = value;
}

void kyRenderStateSetTexMatrix(int mode, const ZUS_MATRIX* matrix) {
    if (matrix == nullptr) {
        std::fprintf(stderr, "kyRenderStateSetTexMatrix: no matrix\n");
        return;
    }
    // Copied before the library call, so the address handed over is that of current and not of the
    // caller's matrix, which may lie in a command payload.
    current.texMatrix = *matrix;
    current.texMatrixMode = mode;
    if (mode != -1) {
        zuSetTextureMatrixOverride(mode, &current.texMatrix);
    }
    markOverride(KY_RS_TEXMATRIX, mode != -1);
}

// Preset 0 counts as an override and sets the bit; only -1 clears it.
void kyRenderStateSetBlendPreset(int preset) {
    if (preset != -1) {
        zuSetBlendOverride(preset);
    }
    markOverride(KY_RS_BLEND, preset != -1);
    current.blendPreset = preset;
}

void kyRenderStateSetTexOffset(int slot, int mode, float u, float v) {
    // Guards the index into texOffset; a rejected slot changes nothing.
    if (slot < -1 || slot > 3) {
        std::fprintf(stderr, "kyRenderStateSetTexOffset: slot %d is not 0-3 or -1\n", slot);
        return;
    }
    // -1 sets all four slots.
    const int first = slot == -1 ? 0 : slot;
    const int last = slot == -1 ? 3 : slot;
    for (int i = first; i <= last; ++i) {
        if (mode != -1) {
            zuSetTexOffsetOverride(i, mode, u, v);
        }
        current.texOffset[i] = KY_TEXOFFSET_OVERRIDE{mode, u, v};
    }
    // The bit follows the latest call, whichever slot it named; the mode of each slot is in
    // current.texOffset.
    markOverride(KY_RS_TEXOFFSET, mode != -1);  // one bit for all four slots
}

// Fog settings have no mode and no override bit, so each call takes effect at once.
void kyRenderStateSetFogEnable(int flag) {
    current.fogEnable = flag;
    zuSetFogEnable(flag & 1);
}

void kyRenderStateSetFogColor(float r, float g, float b) {
    current.fogR = r;
    current.fogG = g;
    current.fogB = b;
    zuSetFogColor(r, g, b);
}

void kyRenderStateSetFogRange(float start, float end) {
    current.fogStart = start;
    current.fogEnd = end;
    zuSetFogRange(start, end);
}

void kyRenderStateSetDepth(int test, int compare, int write) {
    // Test and write are kept in 16 bits, so a value such as 0x10000 would be stored as 0.
    current.depthTest = static_cast<uint16_t>(test);
    current.depthWrite = static_cast<uint16_t>(write);
    current.depthCompare = compare;
    applyDepth();
}

// Matrix and kind are stored together; a null matrix leaves both as they were.
void kySetProjection(const ZUS_MATRIX* matrix, int kind) {
    if (matrix == nullptr) {
        std::fprintf(stderr, "kySetProjection: no matrix\n");
        return;
    }
    projection = *matrix;
    projectionKind = kind;
    zuSetProjection(&projection, kind);
}

// Points to the stored matrix itself, so its contents change with the next kySetProjection. Copy
// it to keep a projection.
const ZUS_MATRIX* kyGetProjection() { return &projection; }
int kyGetProjectionKind() { return projectionKind; }

// Setting commands.

namespace {
// The payload is filled before the command is pushed. If the allocation fails, the change is
// dropped without a message.
void pushColor(uint32_t key, int32_t handler, int mode, float r, float g, float b) {
    if (auto* p = allocPayload<KY_RS_COLOR_PARAM>()) {
        *p = KY_RS_COLOR_PARAM{mode, r, g, b};
        kyDrawPushCommand(key, handler, p);
    }
}
}  // namespace

void kyDrawPushColorOverride(uint32_t key, int mode, float r, float g, float b) {
    pushColor(key, -16, mode, r, g, b);
}
void kyDrawPushColorOverride2(uint32_t key, int mode, float r, float g, float b) {
    pushColor(key, -17, mode, r, g, b);
}
// The colour commands use -16, -17 and -19; -18 between them is the alpha command.
void kyDrawPushColorOverride3(uint32_t key, int mode, float r, float g, float b) {
    pushColor(key, -19, mode, r, g, b);
}

void kyDrawPushAlphaOverride(uint32_t key, int mode, float value) {
    if (auto* p = allocPayload<KY_RS_ALPHA_PARAM>()) {
        *p = KY_RS_ALPHA_PARAM{mode, value};
        kyDrawPushCommand(key, -18, p);
    }
}

void kyDrawPushTexMatrixOverride(uint32_t key, int mode, const ZUS_MATRIX* matrix) {
    // Checked before allocating, so a refused call uses no payload memory.
    if (matrix == nullptr) {
        std::fprintf(stderr, "kyDrawPushTexMatrixOverride: no matrix\n");
        return;
    }
    if (auto* p = allocPayload<KY_RS_TEXMATRIX_PARAM>()) {
        p->mode = mode;
        // The payload holds a copy, so the caller may change its matrix after the call.
        p->matrix = *matrix;
        kyDrawPushCommand(key, -20, p);
    }
}

void kyDrawPushBlendPreset(uint32_t key, int preset) {
    if (auto* p = allocPayload<int32_t>()) {
        *p = preset;
        kyDrawPushCommand(key, -21, p);
    }
}

// The slot is not checked here; kyRenderStateSetTexOffset checks it when the command is handled.
void kyDrawPushTexOffsetOverride(uint32_t key, int slot, int mode, float u, float v) {
    if (auto* p = allocPayload<KY_RS_TEXOFFSET_PARAM>()) {
        *p = KY_RS_TEXOFFSET_PARAM{slot, mode, u, v};
        kyDrawPushCommand(key, -22, p);
    }
}

void kyDrawPushFogEnable(uint32_t key, int flag) {
    if (auto* p = allocPayload<uint32_t>()) {
        *p = static_cast<uint32_t>(flag);
        kyDrawPushCommand(key, -23, p);
    }
}

void kyDrawPushFogColor(uint32_t key, float r, float g, float b) {
    // The payload is a bare array of three floats, which the handler reads back in the same order.
    if (auto* p = allocPayload<float[3]>()) {
        (*p)[0] = r;
        (*p)[1] = g;
        (*p)[2] = b;
        kyDrawPushCommand(key, -24, p);
    }
}

void kyDrawPushFogRange(uint32_t key, float start, float end) {
    if (auto* p = allocPayload<float[2]>()) {
        (*p)[0] = start;
        (*p)[1] = end;
        kyDrawPushCommand(key, -25, p);
    }
}

// Their handlers.

void kyDrawCmdColorOverride1(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    // Nothing in a payload tells its type, so each handler must read the type that its push
    // function wrote. A null payload leaves the state unchanged.
    if (auto* p = kyDrawPayloadOf<const KY_RS_COLOR_PARAM>(cmd))
        kyRenderStateSetColor1(p->mode, p->r, p->g, p->b);
}

void kyDrawCmdColorOverride2(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    if (auto* p = kyDrawPayloadOf<const KY_RS_COLOR_PARAM>(cmd))
        kyRenderStateSetColor2(p->mode, p->r, p->g, p->b);
}

void kyDrawCmdAlphaOverride(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    if (auto* p = kyDrawPayloadOf<const KY_RS_ALPHA_PARAM>(cmd))
        kyRenderStateSetAlpha(p->mode, p->value);
}

void kyDrawCmdColorOverride3(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    if (auto* p = kyDrawPayloadOf<const KY_RS_COLOR_PARAM>(cmd))
        kyRenderStateSetColor3(p->mode, p->r, p->g, p->b);
}

void kyDrawCmdTexMatrixOverride(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    // The setter copies the matrix, so the pointer into the payload is not kept.
    if (auto* p = kyDrawPayloadOf<const KY_RS_TEXMATRIX_PARAM>(cmd))
        kyRenderStateSetTexMatrix(p->mode, &p->matrix);
}

void kyDrawCmdBlendPreset(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    if (auto* p = kyDrawPayloadOf<const int32_t>(cmd))
        kyRenderStateSetBlendPreset(*p);
}

void kyDrawCmdTexOffsetOverride(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    if (auto* p = kyDrawPayloadOf<const KY_RS_TEXOFFSET_PARAM>(cmd))
        kyRenderStateSetTexOffset(p->slot, p->mode, p->u, p->v);
}

// Records 0 or 1 in current, while a direct kyRenderStateSetFogEnable call records the whole flag.
void kyDrawCmdFogEnable(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    // The flag is bit 0 of the payload's low byte.
    if (auto* p = kyDrawPayloadOf<const uint8_t>(cmd))
        kyRenderStateSetFogEnable(*p & 1);
}

void kyDrawCmdFogColor(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    if (auto* p = kyDrawPayloadOf<const float>(cmd))
        kyRenderStateSetFogColor(p[0], p[1], p[2]);
}

void kyDrawCmdFogRange(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    // Start comes first, as kyDrawPushFogRange stores it.
    if (auto* p = kyDrawPayloadOf<const float>(cmd))
        kyRenderStateSetFogRange(p[0], p[1]);
}

// Replaces all three depth settings at once; no value means "leave unchanged".
void kyDrawCmdDepthState(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    if (auto* p = kyDrawPayloadOf<const KY_RS_DEPTH_PARAM>(cmd))
        kyRenderStateSetDepth(p->test, p->compare, p->write);
}
