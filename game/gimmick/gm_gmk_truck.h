// The mine cart of the third zone (type 222) with its invisible rail markers
// (slopes 223-238, quarter circles 239-246, rail switches 264-267, gravity
// turns 268-271) and the rail ends (buffer stop 298, invisible end 299).
// The player runs the ride as its own cart kind; the cart follows it, spins
// its wheels, throws sparks and plays the rolling cue, and crashes at a
// rail end.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"
#include "library/zu/zu_matrix.h"

struct GS_SE_PLAYER;

struct GM_GMK_TRUCK_WORK {
    GM_GMK_WORK gmk;     // the body; work0: the wobble counter
    GM_OBJ_WORK* rider;  // forgotten once dead
    GM_OBJ_MODEL wheel;
    FX32 wheelSpeed;
    uint16_t wheelAngle;
    float offset[3];  // of the draw matrix
    int16_t roll;
    uint16_t roll1;          // roll / 4
    uint16_t roll2;          // |roll| / 4
    int32_t motion;          // the body motion last set, -1 none
    GM_OBJ_WORK* sparks[2];  // one on each axle
    GM_OBJ_WORK* glow;
    GS_SE_PLAYER* se;
    // World matrices of nodes 2 and 3 (the axles) and 6 (the glow) at the
    // last draw.
    ZUS_MATRIX nodes[3];
    FX32 timer;  // frames of the crash's skid and wobble
};

struct GM_GMK_RAIL_END_WORK {
    GM_GMK_WORK gmk;  // work1: the restore timer
    GM_OBJ_MODEL second;
    GM_OBJ_VEC secondOffset;
    GM_OBJ_WORK* held;  // the cart pressed against the buffer, forgotten once dead
};

// The cart's body motion for the rider's: -1 keeps the current one.
// cartEnded: the cart's motion 2 has ended.
int32_t gmGmkTruckMotionFor(int32_t riderMotion, bool riderOnGround, bool riderWasOnGround,
                            bool riderMoving, int32_t cartMotion, bool cartEnded);
// The "Speed" control of the rolling cue for a ground speed.
float gmGmkTruckSpeedControl(FX32 groundSpeed, bool onGround);
// The cue's volume at a distance (pixels, signed) from the camera.
float gmGmkTruckDistanceVolume(float dx, float dy);
// The slope markers' tilt by type (223-238).
uint16_t gmGmkTruckSlopeTilt(uint16_t type);
// The tilt a quarter-circle marker (239-246) at (mx, my) gives a player at
// (px, py), all FX32; false when the player is not on the box's side of the
// circle's centre.
bool gmGmkTruckCurveTilt(uint16_t type, FX32 mx, FX32 my, FX32 px, FX32 py, uint16_t* tilt);
// Whether an object is a mine cart.
bool gmGmkTruckIsCart(const GM_OBJ_WORK* obj);
// The wheel angle step for a wheel speed.
uint16_t gmGmkTruckWheelStep(FX32 wheelSpeed);

GM_OBJ_WORK* gmGmkTruckCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkTruckMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkRailEndCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkTruckBuild();
void gmGmkTruckRelease();
void gmGmkRailEndBuild();
void gmGmkRailEndRelease();
extern GM_GMK_FAMILY gmGmkTruckFamily;
extern GM_GMK_FAMILY gmGmkRailEndFamily;
