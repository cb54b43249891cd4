// Game object system: the object list, creation and release of objects, the
// per-frame run of every object, the manager task "object", and the hit
// rectangles with their collision pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/include/gm_hit_rect.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_obj_work.h"

struct GS_TASK_HEADER;
struct GM_RES_SLOT;
struct OBJ_CAMERA_TABLE;
struct OBJ_CAMERA_WORK;

// Beside GM_OBJ_SYS, outside the record objSystemInit zeroes.
extern GS_TASK_HEADER* gmObjManagerHeader;  // the task "object", null when none
extern GM_RES_SLOT* gmObjKeptResTable;      // a resource table kept across a restart
extern int32_t gmObjKeptResCount;

// Start and wind-down.
// Zeroes and sets up GM_OBJ_SYS and creates the manager task when none exists
// (a manager that exists is told to wind down first).
void objSystemInit(int16_t viewH, int16_t viewW, float screenH0, float screenH);
// Marks every object dead and lets the manager wind down.
void objKillAll();
void objManagerMain(GS_TASK_HEADER* header);
void objManagerWindDown(GS_TASK_HEADER* header);
void objManagerRelease(GS_TASK_HEADER* header);

// Objects. objCreate returns a zeroed work of workSize bytes (at least
// sizeof(GM_OBJ_WORK)) at the tail of the list, or null when no task or
// memory can be had. A group index above 14 counts as 14.
GM_OBJ_WORK* objCreate(uint8_t groupIndex, uint16_t priority, uint8_t createArg, size_t workSize);
// The release routine of every object task: gives up what the object owns
// and unlinks it. The work and the records go to the graveyard: freed a full
// manager frame later, once the draw thread has drawn a list recorded after.
void objRelease(GS_TASK_HEADER* header);
// The two-step release of a dead object.
void objBeginRelease(GS_TASK_HEADER* header);
void objReleaseWait(GS_TASK_HEADER* header);

// The list.
// The first object after start (from the head when null) of the category;
// 0xFFFF matches any object.
GM_OBJ_WORK* objFindByCategory(GM_OBJ_WORK* start, uint16_t category);
int objListIsEmpty();
void objMarkAllDead();
void objListUnlink(GM_OBJ_WORK* obj);
void objListAppend(GM_OBJ_WORK* obj);

// Freeze and state queries.
void objFreezeRequest();
void objFreezeClear();
// 1 when the world is frozen and the flags lack GM_OBJ_RUN_FROZEN.
int objIsFrozen(uint32_t objFlags);
int objIsWindingDown();

// View and camera.
void objSetCameraPos(FX32 x, FX32 y);
void objSetCameraWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
// The stage's range window: 383 x 215 pixels.
void objSetRangeWindow();
// The camera task and its eight slots, null while the task does not exist.
// The stage world's camera system (game/stage/gm_camera.h) fills them.
extern GS_TASK_HEADER* objCameraTask;
extern OBJ_CAMERA_TABLE* objCameraTable;
// The record in a slot, or null.
OBJ_CAMERA_WORK* objCameraGet(int slot);
// Kills the camera task when it exists; no camera for the object pass.
void objCameraKill();

// What the stage world lends the object system: its terrain response and the
// lists of object collision blocks its probes test. The game main registers
// them when a play starts (the object system calls nothing above it but
// hooks); without them objects move through an empty world.
struct GM_OBJ_TERRAIN_HOOKS {
    GM_OBJ_PROC collide;            // one terrain response step at the object's position
    void (*commitCollisionList)();  // this frame's registered blocks become the probes' list
    void (*forgetCollision)();      // the stage's collision record is gone with the manager
};
void objSetTerrainHooks(const GM_OBJ_TERRAIN_HOOKS& hooks);
// The registered hooks, each null when none is registered.
const GM_OBJ_TERRAIN_HOOKS& objTerrainHooks();
// The terrain step through the registered hook (clears collResult without one).
void objTerrainCollide(GM_OBJ_WORK* obj);
// Sets the terrain-probe box and turns the object's terrain collision on.
void objSetProbeBox(GM_OBJ_WORK* obj, int16_t left, int16_t top, int16_t right, int16_t bottom);

// One frame of an object.
void objRun(GS_TASK_HEADER* header);
// 1 when the object died with its parent.
int objFollowParent(GM_OBJ_WORK* obj);
void objApplyPushes(GM_OBJ_WORK* obj);
// Terrain collision over the frame's movement in steps of at most 4 pixels.
void objCollideStep(GM_OBJ_WORK* obj);
// The standard movement step.
void objMoveStep(GM_OBJ_WORK* obj);
// The same step with another slope acceleration (run instead of the standard
// one where the standard would run; null: the standard) and the angle that
// turns the movement while the object is off the ground (the standard uses
// the ground mode's angle in the air too).
void objMoveStepWith(GM_OBJ_WORK* obj, GM_OBJ_PROC slopeAccel, uint16_t airAngle);
// 1 when (x, y) lies outside the range window widened by the margins; 0
// while range checks are off.
int objIsOutOfView(FX32 x, FX32 y, int16_t margin, int16_t left, int16_t top, int16_t right,
                   int16_t bottom);
int objDefaultRangeCheck(GM_OBJ_WORK* obj);
// Frame-step timers: down to 0 at the least; up, 0 when the sum is negative.
FX32 objTimerDown(FX32 t);
FX32 objTimerUp(FX32 t);
FX32 objFrameStepFx();
void objDrawPass(GM_OBJ_WORK* obj);

// Hit rectangles.
// A rectangle as the collision pass places it: its lower corner and its
// extents in pixels, in x and y.
struct GM_HIT_BOX {
    int32_t x, y;
    int32_t w, h;
};
GM_HIT_BOX objHitRectPlace(const GM_HIT_RECT* rect);
void objHitRectRegister(GM_HIT_RECT* rect);
void objHitRectListSwap();
void objHitRectReset();
void objCollisionPass();
// From inside a hit routine: both rectangles of the pair under test get back
// the flags they had when it began, and the pair ends with no further effect.
void objHitRectCancel(GM_HIT_RECT* attacker, GM_HIT_RECT* defender);
void objHitRectSet3D(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t z0, int16_t x1, int16_t y1,
                     int16_t z1);
void objHitRectSet3DActive(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t z0, int16_t x1,
                           int16_t y1, int16_t z1);
void objHitRectSet2D(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void objHitRectSet2DActive(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void objHitRectSetAttack(GM_HIT_RECT* rect, uint16_t atkBits, int16_t power);
void objHitRectSetDefence(GM_HIT_RECT* rect, uint16_t immuneBits, int16_t power);
void objHitRectSetGroup(GM_HIT_RECT* rect, uint8_t group, uint8_t targets);
void objHitRectClearMarks(GM_HIT_RECT* rect);
// 1 when the unowned boxes of a and b overlap in x and y (touching counts).
int objHitRectOverlap2D(const GM_HIT_RECT* a, const GM_HIT_RECT* b);
// Gives the object count (1-32) rectangles: the array given, or a zeroed one
// it owns.
void objSetHitRectArray(GM_OBJ_WORK* obj, GM_HIT_RECT* array, int count);
void objFreeHitRectArray(GM_OBJ_WORK* obj);
// Registers one of a live object's rectangles as its own for this frame.
void objHitRectRegisterOwned(GM_HIT_RECT* rect, GM_OBJ_WORK* obj);
// 1 when the angle lies strictly between 0x6000 and 0xA000.
int objIsUpsideDown(int32_t angle);
int objHitPowerPasses(int16_t attack, int16_t defence);

// Inside the object system.
// Takes the list entries of rectangles owned by obj or lying in the array
// out of both rectangle lists.
void objHitRectForget(const GM_OBJ_WORK* owner, const GM_HIT_RECT* array, uint32_t count);
// Deferred frees of object works and of the records they own.
void objGraveyardBury(void* block);
void objGraveyardStep();
void objGraveyardFlush();
