// The camera system: the task "objCamera" with its eight camera slots.
#include "game/stage/gm_camera.h"

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/zu/zu_light.h"

namespace {

// Keeps cameras in the slots of one task's work area and turns them into matrices. Creation puts a
// heap block in a slot, and projection set-up fills in its lens values and sets the rebuild flag.
// From then on the frame routine runs the slot's own routine, adds the one-frame offset and
// remakes the matrices. Slots run in index order, so a routine that reads a lower slot sees that
// camera's position for this frame, offset included. The release routine frees the blocks and
// clears both global pointers, so a later creation makes a new task.
constexpr ANGLE16 kFieldOfView = 8191;  // a quarter turn less one
constexpr float kOrthoScale = 0.078125f;
constexpr uint32_t kDefaultPriority = 0xEFFE;

// The camera as the view makers read it: the eye, the target (the target
// object's position / 4096 when there is one) and the roll, up vector or
// up-target point by the view mode.
void buildView(OBJ_CAMERA_WORK* c) {
    auto pointOf = [](const GM_OBJ_WORK* obj, const ZUS_VECTOR& point) {
        if (obj == nullptr)
            return point;
        return ZUS_VECTOR{static_cast<float>(obj->pos.x) / 4096.0f,
                          static_cast<float>(obj->pos.y) / 4096.0f,
                          static_cast<float>(obj->pos.z) / 4096.0f};
    };
    ZUS_CAMERA view{};
    view.fov = c->fov;
    view.aspect = c->aspect;
    view.nearDistance = c->nearZ;
    view.farDistance = c->farZ;
    view.eye = c->pos;
    view.target = pointOf(c->target, c->targetPoint);
    switch (c->viewMode) {
        case 1:
            view.upTarget = pointOf(c->upTarget, c->upTargetPoint);
            zuMakeTargetUpTargetViewMatrix(&c->view, &view);
            break;
        case 2:
            view.up = c->up;
            zuMakeTargetUpVectorViewMatrix(&c->view, &view);
            break;
        // Mode 0 and unknown modes land here. The no-roll flag only hides the roll from the view;
        // c->roll keeps its value.
        default:
            view.roll = (c->flags & OBJ_CAMERA_NO_ROLL) ? 0 : c->roll;
            zuMakeTargetRollViewMatrix(&c->view, &view);
            break;
    }
}

// The bounds are symmetric, so the eye is at the centre: a half height of 100 at aspect 1.5 gives
// -150..150 by -100..100. nearZ and farZ must be set before the call.
void buildOrtho(OBJ_CAMERA_WORK* c, float halfHeight) {
    const float halfWidth = c->aspect * halfHeight;
    c->orthoLeft = -halfWidth;
    c->orthoRight = halfWidth;
    c->orthoBottom = -halfHeight;
    c->orthoTop = halfHeight;
    zuMakeOrthoMatrix(&c->ortho, c->orthoLeft, c->orthoRight, c->orthoBottom, c->orthoTop, c->nearZ,
                      c->farZ);
}

}  // namespace

int objCameraCreate(int group, ZUS_VECTOR point, int slot, uint32_t priority) {
    // The task is made before the slot is checked, so a call that fails on its slot can still
    // leave the task behind. The group and priority count only in the call that makes it.
    if (objCameraTask == nullptr) {
        GS_TASK_HEADER* header = gsTaskCreate("objCamera", group, objCameraMain, objCameraRelease,
                                              0, 0, priority, sizeof(OBJ_CAMERA_TABLE));
        if (header == nullptr)
            return -1;
        objCameraTask = header;
        objCameraTable = static_cast<OBJ_CAMERA_TABLE*>(gsTaskGetWork(header));
    }
    OBJ_CAMERA_TABLE* table = objCameraTable;
    if (table->count >= OBJ_CAMERA_SLOTS || slot >= OBJ_CAMERA_SLOTS)
        return -1;
    if (slot < 0) {
        for (slot = 0; slot < OBJ_CAMERA_SLOTS && table->slots[slot] != nullptr; ++slot) {
        }
        if (slot == OBJ_CAMERA_SLOTS)
            return -1;
    } else if (table->slots[slot] != nullptr) {
        return -1;
    }
    auto* c =
        static_cast<OBJ_CAMERA_WORK*>(kyHeapAlloc(sizeof(OBJ_CAMERA_WORK), KY_HEAP_MODE_HIGH));
    if (c == nullptr)
        return -1;
    *c = OBJ_CAMERA_WORK{};
    c->slot = slot;
    c->accel = ZUS_VECTOR{3.0f, 3.0f, 0.5f};
    c->speedLimit = ZUS_VECTOR{16.0f, 16.0f, 4.0f};
    c->drawPass = 0;
    // Current and previous points start equal, so the first frame shows no jump from the origin.
    c->pos = c->prevPos = c->follow = c->prevFollow = point;
    table->slots[slot] = c;
    table->count += 1;
    return slot;
}

void objCameraSetupProjection(int slot) {
    // A missing camera is made first (and with it the task).
    if (objCameraGet(slot) == nullptr &&
        objCameraCreate(0, ZUS_VECTOR{0.0f, 0.0f, 0.0f}, slot, kDefaultPriority) < 0)
        return;
    OBJ_CAMERA_WORK* c = objCameraGet(slot);
    // The flag stays set, so a caller may change fov, nearZ, farZ or orthoScale later and the next
    // frame's matrices pick it up.
    c->flags |= OBJ_CAMERA_REBUILD;
    if (gsGameStatus.stageId == 5) {
        c->nearZ = 224.0f;
        c->farZ = 1600.0f;
    } else {
        c->nearZ = 1.0f;
        c->farZ = 60000.0f;
    }
    c->aspect = kyCanvas.aspect;
    c->fov = kFieldOfView;
    zuMakePerspectiveMatrix(&c->perspective, c->fov, c->aspect, c->nearZ, c->farZ);
    c->orthoScale = kOrthoScale;
    buildOrtho(c, gmObjSys.screenH * kOrthoScale * 0.5f);
    buildView(c);
}

void objCameraSetRoutine(int slot, OBJ_CAMERA_PROC proc) {
    if (OBJ_CAMERA_WORK* c = objCameraGet(slot))
        c->proc = proc;
}

void objCameraGetPosition(ZUS_VECTOR* out, int slot) {
    if (const OBJ_CAMERA_WORK* c = objCameraGet(slot))
        *out = c->pos;
}

void objCameraMain(GS_TASK_HEADER* header) {
    // Frozen play skips the whole pass, so a pending frameOffset waits until the first pass after
    // it.
    if (gmObjSys.flags & GM_SYS_FROZEN)
        return;
    auto* table = static_cast<OBJ_CAMERA_TABLE*>(gsTaskGetWork(header));
    for (OBJ_CAMERA_WORK* c : table->slots) {
        if (c == nullptr)
            continue;
        c->prevPos = c->pos;
        if (c->proc != nullptr)
            c->proc(c);
        // The offset is added after the routine and then zeroed, so it counts once. It stays in
        // pos unless the routine sets pos afresh, and targetPoint does not move with it.
        c->pos.x += c->frameOffset.x;
        c->pos.y += c->frameOffset.y;
        c->pos.z += c->frameOffset.z;
        c->frameOffset = ZUS_VECTOR{0.0f, 0.0f, 0.0f};
        if (!(c->flags & OBJ_CAMERA_REBUILD))
            continue;
        zuMakePerspectiveMatrix(&c->perspective, c->fov, c->aspect, c->nearZ, c->farZ);
        buildOrtho(c, c->orthoScale * gmObjSys.screenH * 0.5f);
        buildView(c);
    }
}

void objCameraRelease(GS_TASK_HEADER* header) {
    // The table comes from the header because the globals are cleared before the blocks are freed.
    auto* table = static_cast<OBJ_CAMERA_TABLE*>(gsTaskGetWork(header));
    objCameraTask = nullptr;
    objCameraTable = nullptr;
    for (OBJ_CAMERA_WORK*& c : table->slots) {
        kyHeapFree(c);
        c = nullptr;
    }
}
