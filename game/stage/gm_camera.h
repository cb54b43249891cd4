// Camera system: the task "objCamera" and its eight camera slots.
#pragma once

#include "game/include/gm_obj_camera.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

// The camera task and its slots are the object system's (objCameraTask,
// objCameraTable, objCameraGet in gm_object.h); the camera system fills them.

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
