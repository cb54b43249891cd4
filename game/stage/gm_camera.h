// Camera system: the task "objCamera" and its eight camera slots.
#pragma once

#include "game/include/gm_obj_camera.h"

struct GS_TASK_HEADER;

// The camera task and its slots, null while the task does not exist.
extern GS_TASK_HEADER* objCameraTask;
extern OBJ_CAMERA_TABLE* objCameraTable;

// The record in a slot, or null.
OBJ_CAMERA_WORK* objCameraGet(int slot);

// Creates the stage's cameras when its play starts.
void gmCamInitStageCameras();
