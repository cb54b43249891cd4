// The final boss's constant tables for its attacks, hands, turret, phase
// change and defeat, and the small pure rules built on them (the beep pace,
// the backward hop, the hover and volley picks, the sweeping reticle's path,
// the emitters' sound pace).
#pragma once

#include <cstdint>

#include "game/enemy/gm_boss_final.h"

// ---- the recoil pose of the arms ----

struct GM_BOSS_FINAL_POSE_ANGLES {
    int16_t x, y, z;  // 65536 = 360 degrees
};
struct GM_BOSS_FINAL_POSE_JOINT {
    GM_BOSS_FINAL_POSE_ANGLES from, to;
};
// A key holds for `hold` frames, or moves from `from` to `to` at `perFrame`.
struct GM_BOSS_FINAL_POSE_KEY {
    int32_t hold;
    float perFrame;
    GM_BOSS_FINAL_POSE_JOINT joint[3];
};
constexpr int32_t GM_BOSS_FINAL_POSE_KEYS = 9;
extern const GM_BOSS_FINAL_POSE_KEY gmBossFinalPoseTable[GM_BOSS_FINAL_POSE_KEYS];
// The other arm takes the same rotations mirrored in y and z.
constexpr GM_BOSS_FINAL_POSE_ANGLES gmBossFinalPoseMirror(GM_BOSS_FINAL_POSE_ANGLES a) {
    return GM_BOSS_FINAL_POSE_ANGLES{a.x, static_cast<int16_t>(-a.y), static_cast<int16_t>(-a.z)};
}

// ---- the walk's footsteps ----

struct GM_BOSS_FINAL_WALK_MARK {
    float frame;    // the walk motion's frame where the segment starts
    int32_t which;  // planted leg's capture item, or the foot (0 foot A, 1 foot B)
};
constexpr int32_t GM_BOSS_FINAL_PLANT_SEGMENTS = 4;
constexpr int32_t GM_BOSS_FINAL_STEP_SEGMENTS = 5;
extern const GM_BOSS_FINAL_WALK_MARK gmBossFinalPlantTable[GM_BOSS_FINAL_PLANT_SEGMENTS];
extern const GM_BOSS_FINAL_WALK_MARK gmBossFinalStepTable[GM_BOSS_FINAL_STEP_SEGMENTS];
// The segment of a table that the frame lies in (the last whose start is at
// or before it); -1 before the first.
int32_t gmBossFinalWalkSegment(const GM_BOSS_FINAL_WALK_MARK* table, int32_t count, float frame);

// ---- beeps ----

// One frame of the beep pace: the interval drops by 0.125 (alarm level 1)
// or 0.25, not below 0; when the count-down runs out it restarts at the
// interval but never below 10 frames. 1 on a frame where the beep plays.
int gmBossFinalBeepStep(float* interval, int32_t* countDown, int32_t alarmLevel);
const char* gmBossFinalBeepCue(int32_t alarmLevel);

// ---- the hop ----

// A backward hop's x speed (FX32): the forward one times -0.75, rounded to
// the nearest unit.
int32_t gmBossFinalBackHopSpeed(int32_t forward);

// ---- the hands' hover ----

struct GM_BOSS_FINAL_HOVER_PICK {
    int32_t weight;  // out of 4096
    int32_t frames;
};
struct GM_BOSS_FINAL_HOVER_ROW {
    int32_t lifeMax;
    GM_BOSS_FINAL_HOVER_PICK pick[3];
};
constexpr int32_t GM_BOSS_FINAL_HOVER_ROWS = 3;
extern const GM_BOSS_FINAL_HOVER_ROW gmBossFinalHoverTable[GM_BOSS_FINAL_HOVER_ROWS];
// Frames of hover for the boss's life and a 12-bit random value; 0 above 17.
int32_t gmBossFinalHoverFrames(int32_t bossLife, int32_t r);

// ---- the turret's volleys ----

struct GM_BOSS_FINAL_VOLLEY {
    int32_t lifeMax;
    int32_t wait;   // frames between volleys
    int32_t shots;  // per volley
};
constexpr int32_t GM_BOSS_FINAL_VOLLEY_ROWS = 5;
extern const GM_BOSS_FINAL_VOLLEY gmBossFinalVolleyTable[GM_BOSS_FINAL_VOLLEY_ROWS];
// The first row whose limit is at least the life (the last for any life above).
const GM_BOSS_FINAL_VOLLEY* gmBossFinalVolleyFor(int32_t bossLife);

// ---- shakes and the break-up ----

constexpr int32_t GM_BOSS_FINAL_SHAKE_STEPS = 40;
// (x, y) in units of 4096.
extern const int32_t gmBossFinalShakeTable[GM_BOSS_FINAL_SHAKE_STEPS][2];
constexpr int32_t GM_BOSS_FINAL_CAM_SHAKES = 6;
// (x, y, z) pixels.
extern const int32_t gmBossFinalCamShake[GM_BOSS_FINAL_CAM_SHAKES][3];

struct GM_BOSS_FINAL_BREAK_ENTRY {
    int32_t node;
    int32_t mode;  // GM_NODE_XFORM_*
    uint32_t xflag;
};
constexpr int32_t GM_BOSS_FINAL_BREAK_ENTRIES = 22;
extern const GM_BOSS_FINAL_BREAK_ENTRY gmBossFinalBreakTable[GM_BOSS_FINAL_BREAK_ENTRIES];
struct GM_BOSS_FINAL_PIECE {
    int32_t node;     // node of the piece's override entry
    int32_t capItem;  // capture item it starts from
    int32_t delay;    // frames
};
constexpr int32_t GM_BOSS_FINAL_PIECES = 6;
extern const GM_BOSS_FINAL_PIECE gmBossFinalPieceTable[GM_BOSS_FINAL_PIECES];

// ---- the sweeping reticle of the last attack ----

// The eased progress for `framesLeft` of 240.
float gmBossFinalSweepProgress(int32_t framesLeft);
// x (pixels) between left and right (= left + 512) for the progress, the
// target and the starting direction; exactly `target` at progress 1.
float gmBossFinalSweepX(float left, float right, float target, float progress, int32_t dir);

// ---- explosion emitters ----

// The sound pace: 1 when this explosion plays the kind's sound.
int gmBossFinalEmitterSoundDue(float* accumulator, float rate);
