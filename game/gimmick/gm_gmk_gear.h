// The gears of the fourth zone: turning gears (type 181) that turn for ever
// and carry whoever stands on their teeth, rolling gears (182) that the
// player runs along a rail, stop marks (183) that set a rolling gear's limit
// and remember its finish, and wheels (184) that a rolling gear cranks at its
// limit, writing their progress into a switch entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

// The gear archive: eight tooth tables (members 0, 2, ..., 14), the disc's
// cells and cell angles (16, 17), the wheel's texture bundle (18).
constexpr int32_t GM_GMK_GEAR_MEMBERS = 19;
constexpr int32_t GM_GMK_GEAR_BLOCK_PX = 176;
constexpr int32_t GM_GMK_GEAR_CELLS = (GM_GMK_GEAR_BLOCK_PX / 8) * (GM_GMK_GEAR_BLOCK_PX / 8);
constexpr size_t GM_GMK_GEAR_CELL_BYTES = GM_GMK_GEAR_CELLS * 8;
constexpr size_t GM_GMK_GEAR_ANGLE_BYTES = GM_GMK_GEAR_CELLS;

// What the family keeps while its sets are built: the archive's members as
// native pointers with their sizes (the archive keeps its own fields).
struct GM_GMK_GEAR_DATA {
    uint8_t* member[GM_GMK_GEAR_MEMBERS];
    uint32_t size[GM_GMK_GEAR_MEMBERS];
    bool built;  // the archive passed the checks
};
extern GM_GMK_GEAR_DATA gmGmkGearData;

// The four model sets.
extern GM_GMK_FAMILY gmGmkGearFamilyA;  // turning gear
extern GM_GMK_FAMILY gmGmkGearFamilyB;  // rolling gear
extern GM_GMK_FAMILY gmGmkGearFamilyC;  // wheel, with the archive's texture bundle
extern GM_GMK_FAMILY gmGmkGearFamilyD;  // the back layers

// The rolling gear's user word, read by the player's gear ride.
enum : uint32_t {
    GM_GMK_GEAR_CRANKING = 0x1,
    GM_GMK_GEAR_WOUND = 0x2,
    GM_GMK_GEAR_SLOW = 0x4,
    GM_GMK_GEAR_VERTICAL = 0x8,
};

// Spawn types of the family.
enum : uint16_t {
    GM_GMK_GEAR_TURNING = 181,
    GM_GMK_GEAR_ROLLING = 182,
    GM_GMK_GEAR_STOP = 183,
    GM_GMK_GEAR_WHEEL = 184,
};

struct GM_GMK_GEAR_WORK {
    GM_GMK_WORK gmk;      // the gear's own model
    GM_OBJ_MODEL second;  // back layer at z + 192 px
    GM_OBJ_MODEL third;   // back layer at z + 128 px
    // turning gear
    int32_t toothStep;  // d, 0-7
    float turnSpeed;    // t, angle units a frame
    float turnAcc;      // u
    uint16_t prevBodyAngle;
    // rolling gear (the wheel uses the turn and tilt fields too)
    uint16_t turnAngle;
    uint16_t prevTurnAngle;
    int16_t turnStep;
    int16_t tilt;
    int16_t savedTilt;
    int16_t woundCounter;
    int16_t woundSub;
    int32_t rockSpeed;
    FX32 limitX;
    FX32 limitY;
    FX32 rideTimer;    // FX32 frames
    FX32 sensorTimer;  // FX32 frames; while it runs the boxes stay disabled
    int32_t maxReturnSpeed;
    int32_t rumbleGiven;
    GM_OBJ_WORK* stopMark;
    GM_OBJ_WORK* wheel;
    // stop mark and wheel: the rolling gear they keep
    GM_OBJ_WORK* gear;
    int32_t progress;    // wheel: 0..0x10000
    int32_t unwindRate;  // wheel: a frame
    int32_t atRest;      // wheel
    GS_SE_PLAYER* se;
};

// ---- the family (turning gears and what every gear shares) ----

GM_OBJ_WORK* gmGmkGearCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkGearStopCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// Checks and keeps the archive's members, then queues sets A, B, C and D;
// a short or broken archive is refused with one line and nothing is kept.
void gmGmkGearBuild();
void gmGmkGearRelease();
void gmGmkGearSetLight();

void gmGmkGearForgetLinks(GM_OBJ_WORK* gear);
// The gear's sound record stopped and given back, when its release starts
// (the task's release stays the map objects').
int gmGmkGearFree(GM_OBJ_WORK* gear);
// Last routines: the turning gear's volume; the rolling gear's and the
// wheel's "Speed" and volume.
void gmGmkGearVolume(GM_OBJ_WORK* gear);
void gmGmkGearSound(GM_OBJ_WORK* gear);
void gmGmkGearSetTurn(GM_OBJ_WORK* gear);
void gmGmkGearSetCells(GM_OBJ_WORK* gear);
void gmGmkGearTurn(GM_OBJ_WORK* gear);
// The volume by the squared distance to the current camera, pixels.
float gmGmkGearTurningVolume(float d2);
float gmGmkGearRollingVolume(float d2);
// "Speed" from the turn of a frame, angle units.
float gmGmkGearSpeedControl(int32_t a);
// The body angle of a turn accumulator: the step of 1024 at or below u for a
// positive speed, at or above it for a negative one.
uint16_t gmGmkGearBodyAngle(float u, float t);

// ---- rolling gears ----

// Set-up of a type-182 object after the common steps (extra: made finished).
void gmGmkGearRollSetup(GM_OBJ_WORK* gear, int32_t extra);
void gmGmkGearDraw(GM_OBJ_WORK* gear);
int gmGmkGearAtLimit(GM_OBJ_WORK* obj);
void gmGmkGearEngage(GM_OBJ_WORK* gear, int32_t dx, int32_t dy);
void gmGmkGearStep(FX32 step, GM_OBJ_WORK* gear);
void gmGmkGearCarry(GM_OBJ_WORK* player, GM_OBJ_WORK* gear, int32_t angle);
void gmGmkGearOnHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkGearOnRide(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkGearSetIdle(GM_OBJ_WORK* gear);
void gmGmkGearStartRide(GM_OBJ_WORK* gear);
void gmGmkGearSetWound(GM_OBJ_WORK* gear);
void gmGmkGearSetUnwind(GM_OBJ_WORK* gear);
void gmGmkGearIdle(GM_OBJ_WORK* gear);
void gmGmkGearRide(GM_OBJ_WORK* gear);
void gmGmkGearCoast(GM_OBJ_WORK* gear);
void gmGmkGearStartHome(GM_OBJ_WORK* gear);
void gmGmkGearHome(GM_OBJ_WORK* gear);
void gmGmkGearCrank(GM_OBJ_WORK* gear);
void gmGmkGearWound(GM_OBJ_WORK* gear);
void gmGmkGearWait(GM_OBJ_WORK* gear);
void gmGmkGearUnwind(GM_OBJ_WORK* gear);
void gmGmkGearDone(GM_OBJ_WORK* gear);

// ---- stop marks and wheels ----

void gmGmkGearWheelSetup(GM_OBJ_WORK* wheel);
void gmGmkGearStopOnHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkGearStopWatch(GM_OBJ_WORK* mark);
void gmGmkGearWheelOnHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkGearWheelEngage(GM_OBJ_WORK* gear, GM_OBJ_WORK* wheel);
void gmGmkGearWheelIdle(GM_OBJ_WORK* wheel);
void gmGmkGearWheelAlign(GM_OBJ_WORK* wheel);
void gmGmkGearWheelMesh(GM_OBJ_WORK* wheel);

// ---- shared helpers of the three files ----

inline GM_GMK_GEAR_WORK* gmGmkGearWork(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_GEAR_WORK*>(obj);
}
// The record's last byte (the high byte of its spare word): finished.
uint8_t gmGmkGearFinished(const GM_GMK_GEAR_WORK* w);
void gmGmkGearSetFinished(GM_GMK_GEAR_WORK* w);
// The record's spawn type and flags, 0 without a record.
uint16_t gmGmkGearType(GM_OBJ_WORK* obj);
uint16_t gmGmkGearFlags(const GM_GMK_GEAR_WORK* w);
uint8_t gmGmkGearParam(const GM_GMK_GEAR_WORK* w, int i);
// A rolling gear's rail: flags bit 0 vertical, bit 1 the limit toward
// smaller coordinates.
inline bool gmGmkGearVertical(const GM_GMK_GEAR_WORK* w) { return (gmGmkGearFlags(w) & 0x1) != 0; }
inline bool gmGmkGearLimitLow(const GM_GMK_GEAR_WORK* w) { return (gmGmkGearFlags(w) & 0x2) != 0; }
// The object as a live rolling gear, or null.
GM_GMK_GEAR_WORK* gmGmkGearRolling(GM_OBJ_WORK* obj);
