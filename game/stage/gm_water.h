// Water surface: the water level, the task "GM WATER SURFACE" of the water
// zone that moves the level and draws the surface strips and the under-water
// distortion through a copy of the frame, and the holder of the
// water-surface model archive with the draw record built from it.
#pragma once

#include <cstdint>

struct GS_TASK_HEADER;
struct GM_OBJ_MODEL;
struct KY_MOTION_INST;
struct KY_RENDER_TARGET;
struct IDirect3DTexture9;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;

constexpr uint16_t GM_WATER_NONE = 0xFFFF;
// The build and release steps wait while this many draw requests are pending.
constexpr int GM_WATER_REQUEST_LIMIT = 64;

// The task's work record; the water zone's gimmicks write it directly
// (move frames = seconds x 60).
struct GM_WATER_WORK {
    float current;  // play-field y
    float target;
    uint16_t moveFrames;  // length of the running move, 0 none
    uint16_t framesDone;
    int32_t visible;    // 0: the water is gone and the level reads 0xFFFF
    int32_t backDrawn;  // 0: only the front strip
};

// The task and the frame copy the task's capture of this recorded frame
// fills (set while the frame is recorded, so it travels with that list).
struct GM_WATER_TASK_HOLDER {
    GS_TASK_HEADER* task;
    KY_RENDER_TARGET* frameCopy;
};
extern GM_WATER_TASK_HOLDER gmWaterTaskHolder;

// One strip: its model, material motion loop and current frame.
struct GM_WATER_ENTRY {
    KY_MOTION_INST* motion;  // the model's instance once ready
    float loopStart;
    float loopEnd;
    float frame;
    GM_OBJ_MODEL* model;
};

// The distortion parameters of one frame, handed to the draw thread in the
// command that draws it.
struct GM_WATER_DISTORT {
    float line;  // the water line, camera space (y up from the view centre)
    int32_t roll;
    float offsetU, offsetV;  // the offset map's scroll
    uint32_t colour;         // D3DCOLOR (ARGB)
    KY_RENDER_TARGET* frameCopy;
    IDirect3DTexture9* offsetTexture;
    IDirect3DTexture9* grayTexture;
    IDirect3DVertexShader9* vs;
    IDirect3DPixelShader9* ps;
    float viewH;  // the play view's height in pixels (the line's unit)
};

// The surface's draw record, allocated at stage build.
struct GM_WATER_DRAW {
    void* archive;
    int32_t request;            // the draw thread's build or release request, -1 none
    int32_t releasing;          // the release was queued
    int32_t phase;              // build: 0 requests out, 1 models loading, 2 done
    GM_WATER_ENTRY entries[2];  // front, back
    GM_OBJ_MODEL* models;       // the two records
    float stripU, stripV;
    float inverseScale;  // of camera 0's orthographic scale
    float scrollU, scrollV;
    float speedU, speedV;
    float repeatU, repeatV;
    float cameraX, cameraY;
    float line;
    int32_t roll;
    uint32_t colour;  // D3DCOLOR (ARGB)
    float tileWidth;  // model units
    GM_WATER_DISTORT distort;
    IDirect3DVertexShader9* vs;
    IDirect3DPixelShader9* ps;
    IDirect3DTexture9* offsetTexture;
    IDirect3DTexture9* grayTexture;
};
extern GM_WATER_DRAW* gmWaterDraw;

// The level: 0xFFFF none.
uint16_t gmWaterGetLevel();
void gmWaterSetLevel(uint16_t level);

// At the play's start: no water; in the water zone the task is created.
void gmWaterSurfaceInit();
void gmWaterSurfaceCreate();
void gmWaterSurfaceKill();
// The water surface stops moving (the time-attack menu): the task is killed.
void gmWaterSurfaceStop();
// The task's work, null without the task.
GM_WATER_WORK* gmWaterSurfaceGetWork();
void gmWaterSurfaceMain(GS_TASK_HEADER* header);

// Water zone only.
void gmWaterSurfaceMoveLevel(float delta);
void gmWaterSurfaceSetLevel(uint16_t moveFrames, uint16_t target);
void gmWaterSurfaceSetVisible(int32_t flag);
void gmWaterSurfaceSetBackDrawn(int32_t flag);

// The water-surface model archive as the stage loader stored it, and whether
// its models were built.
struct GM_WATER_MODEL_HOLDER {
    void* archive;  // relocated, members prepared
    uint32_t archiveSize;
    int32_t built;
};
// The current holder, null until gmWaterModelHolderInit.
extern GM_WATER_MODEL_HOLDER* gmWaterModelHolder;

// Clears the holder and makes it current.
void gmWaterModelHolderInit();
// The stage build's water model build (water zone only): start, then one step
// a frame until it returns 1. The release step likewise; both return 1 at
// once outside the water zone, and 0 without doing anything while 64 or more
// draw requests are pending.
void gmWaterBuildStart();
int gmWaterBuildStep();
int gmWaterReleaseStep();
// Frees the holder's archive and forgets the holder.
void gmWaterFreeModelArchive();

// An untextured rectangle at depth 320 in layer 9 (a water-zone gimmick).
void gmDrawFlatQuad(float x0, float y0, float x1, float y1);

// Draw thread: the distortion quad from the water line down; the frame
// drawn so far into the water's frame copy; the render states after the
// surface (counter-clockwise culling, depth test less-or-equal, writes on).
void gmWaterDistortionDraw(const GM_WATER_DISTORT& d);
void gmWaterCaptureFrame(void*);
void gmWaterRenderStateReset(void*);
// The water's frame copy (made on the draw thread at the current set's size
// on first use); the pointer stays the same for the program's life.
KY_RENDER_TARGET* gmWaterCopyTarget();
// With the device held (shutdown, tests): the frame copy's device objects, and
// every device object of the surface.
void gmWaterReleaseCopyNow();
// On the device's thread: the distortion's shader pair, each while null.
void gmWaterCreateShadersNow(IDirect3DVertexShader9** vs, IDirect3DPixelShader9** ps);
void gmWaterReleaseNow();
