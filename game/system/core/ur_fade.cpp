/*
 * Blends a screen-covering quad between two colours and has the draw thread draw it. A game task
 * runs fadeMain: the step advances the blend and colours one of two quad copies, then the queue
 * call records that quad on a layer, with a callback that plays the layer later. The fadeTask
 * pointer decides whether a start creates a task or re-targets the present one. A record must be
 * initialised, then stepped, then queued, because only the step writes vertex colours.
 */
#include "game/system/core/ur_fade.h"

#include <cmath>
#include <cstring>

#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_prim.h"

namespace {

constexpr uint16_t kFadePriority = 0xEFFF;
constexpr int32_t kFadeLayer = 15;

// Null as soon as urFadeEnd detaches the fade, though the old task still runs, so a new fade can
// start beside it.
GS_TASK_HEADER* fadeTask = nullptr;

UR_FADE_WORK* workOf(GS_TASK_HEADER* header) {
    return static_cast<UR_FADE_WORK*>(gsTaskGetWork(header));
}

// Rounds each component to the nearest whole number and shifts the first one into the top byte:
// {255, 0, 0, 127.5} gives 0xFF000080.
uint32_t packColor(const float* c) {
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i)
        packed = packed << 8 | (static_cast<uint32_t>(std::floor(c[i] + 0.5f)) & 0xFF);
    return packed;
}

void setColor(float* out, int r, int g, int b, int a) {
    out[0] = static_cast<float>(r & 0xFF);
    out[1] = static_cast<float>(g & 0xFF);
    out[2] = static_cast<float>(b & 0xFF);
    out[3] = static_cast<float>(a & 0xFF);
}

// Draw thread: the quad lies in the sorted list once its layer has run.
void fadeDrawCallback(KY_TCB* task) {
    urDrawLayerSorted(task);
    urFadeRestoreRenderStates();
}

void fadeMain(GS_TASK_HEADER* header) {
    UR_FADE_WORK* work = workOf(header);
    urFadeStep(work);
    urFadeQueueDraw(work);
}

// A detached fade: gone on its second run.
void fadeLinger(GS_TASK_HEADER* header) {
    UR_FADE_WORK* work = workOf(header);
    work->elapsed += 1.0f;
    if (work->elapsed > 1.0f)
        kyTaskKill(header->task);
}

// An old fade may be released after a new one has started; the comparison keeps it from clearing
// the new fade's pointer.
void fadeRelease(GS_TASK_HEADER* header) {
    if (fadeTask == header)
        fadeTask = nullptr;
}

}  // namespace

// Runs the layer before the flush, since running it is what fills the sorted list. The data words
// must start with the layer, as urFadeQueueDraw packs them.
void urDrawLayerSorted(KY_TCB* task) {
    const auto* words = static_cast<const uintptr_t*>(kyTaskGetWork(task));
    kyAnim2DSetCamera();
    kyDrawRunLayer(static_cast<uint32_t>(words[0]), 0, 0);
    kyDrawFlushSorted();
}

void urFadeInitWork(UR_FADE_WORK* work, uint16_t priority, int32_t layer, int32_t keepCurrent,
                    int r0, int g0, int b0, int a0, int r1, int g1, int b1, int a1, float frames,
                    int32_t visible, int32_t restart) {
    if (restart == 0)
        std::memset(work, 0, sizeof *work);
    // Only a restart has a present colour to keep; a fresh record was just zeroed, so it takes the
    // given start colour even when keepCurrent is 1.
    if (restart != 0 && keepCurrent == 1) {
        std::memcpy(work->from, work->cur, sizeof work->from);
    } else {
        setColor(work->from, r0, g0, b0, a0);
        work->buf = 1;
    }
    work->elapsed = 0.0f;
    setColor(work->to, r1, g1, b1, a1);
    std::memcpy(work->cur, work->from, sizeof work->cur);
    work->length = frames;
    work->step = 1.0f;
    work->priority = priority;
    work->layer = layer;
    zuMakeUnitMatrix(&work->matrix);
    // Only the visible bit is replaced: a hold set before a restart still delays the first step
    // after it.
    work->flags = (work->flags & ~UR_FADE_VISIBLE) | (visible != 0 ? UR_FADE_VISIBLE : 0);

    const float w = kyCanvas.canvasWidth > 0.0f ? kyCanvas.canvasWidth : 1280.0f;
    const float h = kyCanvas.canvasHeight > 0.0f ? kyCanvas.canvasHeight : 720.0f;
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, h}, {w, 0.0f}, {w, h}};
    // Positions go into both copies here, as the step writes colours alone; a later change of
    // canvas size shows only after the next init.
    for (auto& copy : work->quad) {
        for (int i = 0; i < 4; ++i) {
            copy[i].x = corners[i][0];
            copy[i].y = corners[i][1];
        }
    }

    KY_DRAW_PRIM& prim = work->prim;
    prim.matrix = &work->matrix;
    prim.vertices = work->quad[work->buf];
    prim.vertexType = 1;
    prim.kind = 1;
    prim.vertexCount = 4;
    prim.texList = nullptr;
    prim.texIndex = -1;
    prim.blend = 1;
    kyDrawSetBlendPreset(0, &prim);
    prim.depth = -1.0f;
    prim.alphaTest = 0;
    prim.depthWriteOff = 1;
    prim.depthTest = 0;
}

void urFadeStep(UR_FADE_WORK* work) {
    // A hold lasts one step: elapsed stays put, the flag goes, and the colour is worked out again
    // from the same time.
    if (work->flags & UR_FADE_HOLD) {
        work->flags &= ~UR_FADE_HOLD;
    } else {
        work->elapsed += work->step;
        // Clamped so that the blend stops exactly on the end colour and urFadeIsDone turns 1.
        // Alpha 0 to 255 over 4 frames gives 63.75, 127.5, 191.25 and 255, packed as 64, 128, 191
        // and 255.
        if (work->elapsed > work->length)
            work->elapsed = work->length;
    }
    const float t = work->elapsed / work->length;
    for (int i = 0; i < 4; ++i)
        work->cur[i] = work->to[i] * t + work->from[i] * (1.0f - t);
    const uint32_t color = packColor(work->cur);
    work->buf = work->buf + 1 >= 2 ? 0 : work->buf + 1;
    for (UR_FADE_VERTEX& v : work->quad[work->buf])
        v.color = color;
}

void urFadeQueueDraw(UR_FADE_WORK* work) {
    work->prim.vertices = work->quad[work->buf];
    // The draw thread may still draw an older list while the next step
    // writes this copy again: the recorded primitive takes its own.
    KY_DRAW_PRIM prim = work->prim;
    if (void* quad = kyDrawAlloc(sizeof work->quad[0])) {
        std::memcpy(quad, work->quad[work->buf], sizeof work->quad[0]);
        prim.vertices = quad;
    }
    kyDrawPushPrim2D(static_cast<uint32_t>(work->layer), &prim);
    if (work->flags & UR_FADE_VISIBLE) {
        const uintptr_t words[2] = {static_cast<uint32_t>(work->layer), 0};
        kyDrawPushCallback(fadeDrawCallback, work->priority, words);
    }
}

void urFadeRestoreRenderStates() {
    zuSetPrim2DAlphaTest(0);
    zuSetPrim2DDepthWrite(1);
    zuSetPrim2DDepthTest(1);
    zuSetPrim2DDepthFunc(515);
    zuSetPrim2DBlendFunc(770, 771, 32774);
}

UR_FADE_WORK* urFadeStart(uint16_t pauseLevel, int32_t keepCurrent, int r0, int g0, int b0, int a0,
                          int r1, int g1, int b1, int a1, float frames) {
    if (fadeTask != nullptr) {
        UR_FADE_WORK* work = workOf(fadeTask);
        urFadeInitWork(work, kFadePriority, kFadeLayer, keepCurrent, r0, g0, b0, a0, r1, g1, b1, a1,
                       frames, 1, 1);
        return work;
    }
    GS_TASK_HEADER* header = gsTaskCreate("UR_FADE_SYS", 0, fadeMain, fadeRelease, 0, pauseLevel,
                                          0x1000, sizeof(UR_FADE_WORK));
    // fadeTask is still null here, so urFadeIsDone reports 1 and a caller waiting for the fade
    // does not hang.
    if (header == nullptr)
        return nullptr;
    fadeTask = header;
    UR_FADE_WORK* work = workOf(header);
    urFadeInitWork(work, kFadePriority, kFadeLayer, keepCurrent, r0, g0, b0, a0, r1, g1, b1, a1,
                   frames, 1, 0);
    return work;
}

namespace {

void startPreset(uint16_t pauseLevel, int code, int32_t keepCurrent, float frames) {
    const int c = (code & 2) ? 255 : 0;
    // Alpha runs between complements over one colour: code 3 is white from 0 to 255, code 0 black
    // from 255 to 0.
    const int fromAlpha = (code & 1) ? 0 : 255;
    urFadeStart(pauseLevel, keepCurrent, c, c, c, fromAlpha, c, c, c, 255 - fromAlpha, frames);
}

}  // namespace

void urFadeStartPreset(int code, int32_t keepCurrent, float frames) {
    startPreset(0, code, keepCurrent, frames);
}

void urFadeStartPresetAlways(int code, int32_t keepCurrent, float frames) {
    startPreset(0x7FFF, code, keepCurrent, frames);
}

void urFadeStartColours(int32_t keepCurrent, int r0, int g0, int b0, int r1, int g1, int b1,
                        float frames) {
    urFadeStart(0, keepCurrent, r0, g0, b0, 255, r1, g1, b1, 255, frames);
}

int urFadeIsDone() {
    if (fadeTask == nullptr)
        return 1;
    const UR_FADE_WORK* work = workOf(fadeTask);
    return work->elapsed >= work->length ? 1 : 0;
}

int urFadeIsActive() { return fadeTask != nullptr ? 1 : 0; }

// Stalls one step only, so a longer stall needs a call before each step.
void urFadeHold() {
    if (fadeTask != nullptr)
        workOf(fadeTask)->flags |= UR_FADE_HOLD;
}

void urFadeEnd() {
    if (fadeTask == nullptr)
        return;
    // fadeLinger counts its runs in elapsed, hence the reset; the pointer is cleared last because
    // both calls still need it.
    gsTaskSetMain(fadeLinger, fadeTask);
    workOf(fadeTask)->elapsed = 0.0f;
    fadeTask = nullptr;
}

UR_FADE_WORK* urFadeGetWork() { return fadeTask != nullptr ? workOf(fadeTask) : nullptr; }
