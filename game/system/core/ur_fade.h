// The screen fade: one full-screen coloured quad whose colour blends from a
// start colour to an end colour over a number of frames. At most one screen
// fade runs, the game task "UR_FADE_SYS", drawn late in the frame above the
// screen content. The record and its three operations also serve on their
// own (the objects' colour fades, the stage-start screen).
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/zu/zu_matrix.h"

// 12-byte 2D vertex: position and a colour word (red in bits 24-31, alpha in 0-7).
struct UR_FADE_VERTEX {
    float x, y;
    uint32_t color;
};
static_assert(sizeof(UR_FADE_VERTEX) == 12);

// UR_FADE_WORK::flags
constexpr uint32_t UR_FADE_VISIBLE = 0x1;  // the quad is drawn
constexpr uint32_t UR_FADE_HOLD = 0x2;     // the next step does not advance

struct UR_FADE_WORK {
    KY_DRAW_PRIM prim;
    UR_FADE_VERTEX quad[2][4];  // two copies, written in turn (the draw thread reads the other)
    ZUS_MATRIX matrix;          // identity
    float from[4];              // R, G, B, A, each 0-255
    float to[4];
    float cur[4];  // colour of the last step
    float length;  // frames from start to end colour
    float elapsed;
    float step;  // always 1.0
    uint32_t flags;
    int32_t layer;      // layer key of the quad's command
    uint16_t priority;  // priority of the callback that draws the layer
    uint16_t buf;       // the quad copy written by the last step
};

// Colour arguments are bytes (only the low 8 bits count). With restart 0 the
// record is cleared first; with restart and keep-current 1 the start colour
// is the record's present colour.
void urFadeInitWork(UR_FADE_WORK* work, uint16_t priority, int32_t layer, int32_t keepCurrent,
                    int r0, int g0, int b0, int a0, int r1, int g1, int b1, int a1, float frames,
                    int32_t visible, int32_t restart);
void urFadeStep(UR_FADE_WORK* work);
void urFadeQueueDraw(UR_FADE_WORK* work);
void urFadeRestoreRenderStates();

// Starts the screen fade, or re-targets the running one (which keeps its
// pause level). Returns its record.
UR_FADE_WORK* urFadeStart(uint16_t pauseLevel, int32_t keepCurrent, int r0, int g0, int b0, int a0,
                          int r1, int g1, int b1, int a1, float frames);
// Code bit 0: 0 opaque to clear, 1 clear to opaque; bit 1: 0 black, 1 white.
// Pause level 0: the fade stops while the game is paused.
void urFadeStartPreset(int code, int32_t keepCurrent, float frames);
// The same at pause level 0x7FFF: the fade goes on while the game is paused.
void urFadeStartPresetAlways(int code, int32_t keepCurrent, float frames);
// Between two opaque colours, pause level 0.
void urFadeStartColours(int32_t keepCurrent, int r0, int g0, int b0, int r1, int g1, int b1,
                        float frames);
// 1 when no fade runs or it has reached its end colour.
int urFadeIsDone();
int urFadeIsActive();
void urFadeHold();
// Detaches the running fade: it lingers two runs without drawing and ends.
void urFadeEnd();
// Draw-callback body shared by the screens that draw 2D layers: the 2D
// camera, the layer named by the callback's first data word, the sorted pass.
struct KY_TCB;
void urDrawLayerSorted(KY_TCB* task);

// The running fade's record, or null.
UR_FADE_WORK* urFadeGetWork();
