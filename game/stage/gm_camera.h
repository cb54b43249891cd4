// Camera system: the task "objCamera" and its eight camera slots.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_camera.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

// The camera task and its slots are the object system's (objCameraTask,
// objCameraTable, objCameraGet and objCameraKill in gm_object.h); the camera
// system fills them. Each frame the task lets every camera's routine place it,
// in slot order, adds its one-frame offsets and rebuilds its projections and
// view.

// Makes a camera at point in slot (the first free one when negative), creating
// the task "objCamera" with the priority and group first when it does not
// exist. The slot, or -1 when the slot is taken, out of range or none is free,
// or nothing could be had.
int objCameraCreate(int group, ZUS_VECTOR point, int slot, uint32_t priority);
// Gives the camera in slot its projections and view and has them rebuilt
// every frame; an empty slot first gets a camera at the origin.
void objCameraSetupProjection(int slot);
void objCameraSetRoutine(int slot, OBJ_CAMERA_PROC proc);
// The camera's position (unchanged when the slot is empty).
void objCameraGetPosition(ZUS_VECTOR* out, int slot);
// The task's routines.
void objCameraMain(GS_TASK_HEADER* header);
void objCameraRelease(GS_TASK_HEADER* header);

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
