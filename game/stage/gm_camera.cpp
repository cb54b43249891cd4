#include "game/stage/gm_camera.h"

// The cameras are made by the camera system of the stage world; until it
// lands no camera task exists.

void gmCamInitStageCameras() {}

GM_CAM_QUAKE gmCamQuake = {0.0f, 0.0f, 0.0f};

// Without the stage's view limits the warp places the camera unclamped.
void gmCamWarpTo(FX32 x, FX32 y, FX32 z) {
    OBJ_CAMERA_WORK* camera = objCameraGet(0);
    if (camera == nullptr)
        return;
    const ZUS_VECTOR at = {static_cast<float>(x) / 4096.0f, -static_cast<float>(y) / 4096.0f,
                           static_cast<float>(z) / 4096.0f + 50.0f};
    camera->pos = at;
    camera->follow = at;
}

void gmCamSetOffsets(float x, float y, float z) {
    OBJ_CAMERA_WORK* camera = objCameraGet(0);
    if (camera == nullptr)
        return;
    camera->deadZone = ZUS_VECTOR{0.0f, 0.0f, 0.0f};
    camera->deadZoneExtent = ZUS_VECTOR{x, y, z};
}

void gmCamSetQuake(FX32 x, FX32 y, FX32 z) {
    gmCamQuake = {static_cast<float>(x) / 4096.0f, static_cast<float>(y) / 4096.0f,
                  static_cast<float>(z) / 4096.0f};
}
