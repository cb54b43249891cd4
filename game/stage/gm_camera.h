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

// ---- the stage's cameras ----
//
// Slot 0 follows the player; slot 7 copies it with its roll for draw pass 13;
// slot 1 looks at the far background (zone kinds 0, 1, 2, 4, 5); slots 2-5
// follow the drawn layers 0, 2, 3 and 4 (when the map has them); slot 6
// copies slot 0 for draw pass 9. Camera space: x = play-field x, y = minus
// play-field y, in pixels; the eye sits 50 units in front of what it looks at.

// The view of a play is this share of the screen.
constexpr float GM_CAM_ORTHO_SCALE = 0.29972595f;

// The state the stage routines share, reset when a play starts. The quake
// (pixels, 0 still) is written by whatever shakes the screen; the zoom (1 the
// normal view, larger comes closer) moves by its speed toward its target; the
// look pan (mode 0 none, 1 up, 2 down) follows the player's look up and
// crouch.
struct GM_CAM_QUAKE {
    float x, y, z;
};
extern GM_CAM_QUAKE gmCamQuake;
struct GM_CAM_ZOOM {
    float current, target, speed;
};
extern GM_CAM_ZOOM gmCamZoom;
struct GM_CAM_LOOK {
    int32_t mode;
    int32_t hold;  // frames of the same request
    int32_t pan;   // pixels
};
extern GM_CAM_LOOK gmCamLook;
// The dead-zone extents last given to gmCamSetOffsets.
extern ZUS_VECTOR gmCamLastOffsets;

// Creates the stage's cameras when its play starts and resets the shared
// state; the object pass then looks through camera 0 (orthographic).
void gmCamInitStageCameras();

// Places the main camera (its position and its follow point) at (x, -y, z +
// 50) pixels, kept at least half a view from the stage's left, top and
// bottom.
void gmCamWarpTo(FX32 x, FX32 y, FX32 z);
// The object system's screen origin from the camera's position, kept 191 and
// 107 pixels inside the stage limits; the camera itself does not move.
void gmCamClampToStage(OBJ_CAMERA_WORK* camera);
// The main camera's maximum lag (50, 50, 0), none in a special stage.
void gmCamSetDefaultSpeeds();
// The main camera's dead zone 0 and its extents (15, 50, 0), none in a
// special stage.
void gmCamResetOffsets();
// The main camera's dead-zone extents (remembered as given); its current
// dead zone becomes 0.
void gmCamSetOffsets(float x, float y, float z);
void gmCamSetDeadZone(const ZUS_VECTOR* extents);
void gmCamSetMaxLag(const ZUS_VECTOR* lag);
void gmCamSetZoom(float target, float speed);
// The quake in FX32 pixels.
void gmCamSetQuake(FX32 x, FX32 y, FX32 z);

// The steps of the main camera's follow and the routines of the others.
void gmCamStepZoom(OBJ_CAMERA_WORK* camera);
void gmCamStepLook(OBJ_CAMERA_WORK* camera);
void gmCamFollowPlayer(OBJ_CAMERA_WORK* camera);
void gmCamCopyMainRoll(OBJ_CAMERA_WORK* camera);
void gmCamCopyMain(OBJ_CAMERA_WORK* camera);
void gmCamFollowLayer(OBJ_CAMERA_WORK* camera);
void gmCamFollowFar(OBJ_CAMERA_WORK* camera);
