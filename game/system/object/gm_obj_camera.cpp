// The object system's camera slots. The stage world's camera system fills
// them; the object pass and the draw records only read them.
#include "game/include/gm_obj_camera.h"
#include "game/system/object/gm_object.h"

GS_TASK_HEADER* objCameraTask = nullptr;
OBJ_CAMERA_TABLE* objCameraTable = nullptr;

OBJ_CAMERA_WORK* objCameraGet(int slot) {
    if (objCameraTable == nullptr || slot < 0 || slot >= OBJ_CAMERA_SLOTS)
        return nullptr;
    return objCameraTable->slots[slot];
}
