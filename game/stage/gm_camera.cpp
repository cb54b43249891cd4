#include "game/stage/gm_camera.h"

// The cameras are made by the camera system of the stage world; until it
// lands no camera task exists.

GS_TASK_HEADER* objCameraTask = nullptr;
OBJ_CAMERA_TABLE* objCameraTable = nullptr;

OBJ_CAMERA_WORK* objCameraGet(int slot) {
    if (objCameraTable == nullptr || slot < 0 || slot >= OBJ_CAMERA_SLOTS)
        return nullptr;
    return objCameraTable->slots[slot];
}

void gmCamInitStageCameras() {}
