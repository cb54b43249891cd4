// Camera records of the camera task "objCamera": eight numbered slots, each
// rebuilt every frame into a perspective and an orthographic projection and a
// view matrix, which the object system and the map drawing push as commands.
// Positions are in play-field pixels with y pointing up.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

struct GM_OBJ_WORK;
struct OBJ_CAMERA_WORK;

using OBJ_CAMERA_PROC = void (*)(OBJ_CAMERA_WORK* camera);

constexpr int OBJ_CAMERA_SLOTS = 8;

struct OBJ_CAMERA_WORK {
    int32_t slot;        // 0-7
    ZUS_VECTOR pos;      // the eye
    ZUS_VECTOR prevPos;  // at the start of the frame
    ZUS_VECTOR follow;   // the point the stage routines move
    ZUS_VECTOR prevFollow;
    ZUS_VECTOR lookOffset;   // added to the follow point by the stage routines
    ZUS_VECTOR frameOffset;  // added to the position after the routine, then cleared
    ZUS_VECTOR maxLag;
    ZUS_VECTOR deadZone;
    ZUS_VECTOR deadZoneExtent;
    GM_OBJ_WORK* target;  // or null: then targetPoint
    ZUS_VECTOR targetPoint;
    GM_OBJ_WORK* upTarget;  // view mode 1
    ZUS_VECTOR upTargetPoint;
    ZUS_VECTOR speed;
    ZUS_VECTOR accel;
    ZUS_VECTOR speedLimit;
    int32_t roll;      // angle, view mode 0
    int32_t drawPass;  // the draw layer key of the passes that use this camera
    OBJ_CAMERA_PROC proc;
    uint32_t flags;    // OBJ_CAMERA_*
    int32_t viewMode;  // 0 eye, target and roll; 1 eye and up-target; 2 eye, target and up
    ZUS_MATRIX perspective;
    ZUS_MATRIX ortho;
    ZUS_MATRIX view;
    int32_t fov;       // angle
    ZUS_VECTOR up;     // view mode 2
    float orthoScale;  // play-field pixels per screen pixel
    float orthoLeft;
    float orthoRight;
    float orthoBottom;
    float orthoTop;
    float nearZ;
    float farZ;
    float aspect;
};

// Camera flags (`OBJ_CAMERA_WORK::flags`).
enum : uint32_t {
    OBJ_CAMERA_REBUILD = 0x10,  // projections and view rebuilt every frame
    OBJ_CAMERA_HOLD = 0x40,     // the stage follow keeps its follow point
    OBJ_CAMERA_NO_ROLL = 0x40000000,
    OBJ_CAMERA_PLAYER_ROLL = 0x80000000,
};

// The work of the camera task: the slots and the number of cameras.
struct OBJ_CAMERA_TABLE {
    OBJ_CAMERA_WORK* slots[OBJ_CAMERA_SLOTS];
    int32_t count;
};
