// Scripted cut-scene stage (scene 17): stage 29 played in play mode 3. The
// task "CUTSCENE_MAIN" runs a fixed chain of timed steps: it fades in, runs
// and brakes the player, manoeuvres a ship through a series of moves, lets
// the player board a rocket that lifts off, moves the camera along prepared
// paths and ends the play with a fade to black. Start on any pad skips to the
// closing fade.
#pragma once

#include <cstdint>

#include "game/enemy/gm_snm.h"
#include "game/include/gm_obj_work.h"

struct GM_CUTSCENE_WORK;
struct GM_CAM_MOVE;
struct GM_CUTSCENE_PLY_STEP;

using GM_CUTSCENE_STEP = void (*)(GM_CUTSCENE_WORK* work);
using GM_CAM_MOVE_PROC = void (*)(GM_CAM_MOVE* move);
using GM_CUTSCENE_PLY_PROC = void (*)(GM_CUTSCENE_PLY_STEP* step);

// A camera path: the main camera's position and the far background's view
// offset, each moving with a constant acceleration.
struct GM_CAM_MOVE {
    uint32_t flags;  // 0x1 active
    GM_CAM_MOVE_PROC proc;
    int32_t frames;
    GM_OBJ_VEC pos;
    GM_OBJ_VEC vel;
    GM_OBJ_VEC acc;
    GM_OBJ_VEC offset;
    GM_OBJ_VEC offsetVel;
    FX32 offsetAcc[2];
    int32_t shake;  // the shake amplitude of the lift-off
};

struct GM_CUTSCENE_WORK {
    GM_CUTSCENE_STEP step;    // null once the chain is done
    GM_CUTSCENE_STEP finish;  // the closing routine, null until the skip or the last step
    int32_t count;            // frames left in the current step
    GM_OBJ_WORK* ship;
    GM_CAM_MOVE camMove;
};

// What the player does in the current step, run every frame while the player
// is in the cut-scene state.
struct GM_CUTSCENE_PLY_STEP {
    uint32_t flags;  // 0x1 active
    GM_CUTSCENE_PLY_PROC proc;
    int32_t word;  // frames of the step's countdown (100 when set by the script)
    GM_OBJ_WORK* rocket;
    const int16_t* chain;  // motions played one after another; the last loops
    int32_t chainIndex;
    FX32 speed;  // ground speed while the countdown runs
};

extern GM_CUTSCENE_PLY_STEP gmCutscenePlyStep;

// The ship and its upper part: the node capture places the part and the
// ship's effect on nodes of the ship's model.
struct GM_CUTSCENE_SHIP {
    GM_OBJ_WORK obj;
    GM_SNM_WORK snm;
    GM_OBJ_WORK* part;
    GM_OBJ_WORK* effect;
    int32_t bob;        // step 5's bobbing runs
    int32_t endMotion;  // blend both to motion 0 when the move ends
};

// Ship work bits (`work0`).
enum : int32_t {
    GM_CUTSCENE_SHIP_MOVING = 0x1,
    GM_CUTSCENE_SHIP_EMIT = 0x2,  // its effect emits
};

// Start routine of scene 17.
void gmCutsceneStart(void* param);
// From the stage start in play mode 3.
void gmCutsceneCreate();
void gmCutsceneKill();
GM_CUTSCENE_WORK* gmCutsceneWork();

// The stage build and release of stage 29: the ship's model set and its two
// motion slots (804, 805), and the rocket's model set.
void gmCutsceneLoadModels();
void gmCutsceneFreeModels();
void gmCutsceneLoadRocketModels();
void gmCutsceneFreeRocketModels();

// Camera paths.
void gmCamMoveInit(GM_CAM_MOVE* move);
// Reaches (x, y) and the offset (offset x, offset y) after exactly `frames`
// frames while accelerating constantly.
void gmCamMoveTo(FX32 accX, GM_CAM_MOVE* move, FX32 x, FX32 y, FX32 accY, FX32 offsetX,
                 FX32 offsetY, FX32 offsetAccY, int32_t frames);
void gmCamMoveStep(GM_CAM_MOVE* move);
void gmCamOffsetStep(GM_CAM_MOVE* move);
void gmCamOffsetDrift(GM_CAM_MOVE* move);

// The scene's objects.
GM_OBJ_WORK* gmCutsceneRocketCreate();
GM_OBJ_WORK* gmCutsceneShipCreate(FX32 x, FX32 y);
GM_OBJ_WORK* gmCutsceneShipPartCreate(GM_OBJ_WORK* ship);
// The ship moves to (x, y) in `frames` frames, turning by `turn` a frame.
void gmCutsceneShipMove(GM_OBJ_WORK* ship, FX32 x, FX32 y, int32_t frames, int32_t turn);
// The ship is placed at (x0, y0) and flies to (x, y) in g frames with a
// constant acceleration (it ends acc x g short of the target).
void gmCutsceneShipPath(GM_OBJ_WORK* ship, FX32 x0, FX32 y0, FX32 x, FX32 y, FX32 accX, FX32 accY,
                        int32_t frames);
void gmCutsceneShipEffect(GM_OBJ_WORK* ship, int32_t count);
// A flame on the rocket: it dies when its motion ends and turns with the rocket.
GM_OBJ_WORK* gmCutsceneRocketFlame(GM_OBJ_WORK* rocket, int32_t kind, GM_OBJ_VEC offset);
// Blends the object's node motion to the id (blend step 0.04); nothing
// without a model.
void gmCutsceneObjMotion(GM_OBJ_WORK* obj, int32_t id, bool loop);

// The closing fade, and its wait.
void gmCutsceneFinish(GM_CUTSCENE_WORK* work);
void gmCutsceneWaitFade(GM_CUTSCENE_WORK* work);
