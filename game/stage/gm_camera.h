// Camera system: the task "objCamera" and its eight camera slots.
#pragma once

#include "game/include/gm_obj_camera.h"
#include "game/system/gs_fx.h"

struct GS_TASK_HEADER;

// The camera task and its slots, null while the task does not exist.
extern GS_TASK_HEADER* objCameraTask;
extern OBJ_CAMERA_TABLE* objCameraTable;

// The record in a slot, or null.
OBJ_CAMERA_WORK* objCameraGet(int slot);

// Creates the stage's cameras when its play starts.
void gmCamInitStageCameras();

// Places the main camera (its position and its follow point) at (x, -y, z +
// 50) pixels, clamped to the stage's view limits.
void gmCamWarpTo(FX32 x, FX32 y, FX32 z);
// The main camera's dead-zone extents (remembered as given); its current
// dead zone becomes 0.
void gmCamSetOffsets(float x, float y, float z);

// The shake the main camera's follow applies and lets die out, in pixels.
struct GM_CAM_QUAKE {
    float x, y, z;
};
extern GM_CAM_QUAKE gmCamQuake;
// The quake in FX32 pixels.
void gmCamSetQuake(FX32 x, FX32 y, FX32 z);
