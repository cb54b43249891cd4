// The game object record: the common head of every object's work. Every
// player, enemy, gimmick, boss part, effect object and scripted actor is a
// game task whose work begins with it; the kinds append their own fields and
// allocate their work by the sizeof of their own struct.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"
#include "game/include/gm_obj_flags.h"

struct GS_TASK_HEADER;
struct GM_OBJ_WORK;
struct GM_OBJ_MODEL;
struct GM_OBJ_EFFECT;
struct GM_OBJ_SPRITE;
struct GM_OBJ_COLL_BLOCK;
struct GM_HIT_RECT;

// Three fixed-point values: positions, speeds, scales in pixels (4096 = 1).
struct GM_OBJ_VEC {
    FX32 x, y, z;
};

// Three 16-bit angles (65536 a turn): rotation about x, y and z.
struct GM_OBJ_ANGLE {
    uint16_t x, y, z;
};

using GM_OBJ_PROC = void (*)(GM_OBJ_WORK* obj);
// Range check, release and release wait: non-zero kills the object or
// reports it still busy.
using GM_OBJ_TEST_PROC = int (*)(GM_OBJ_WORK* obj);

struct GM_OBJ_WORK {
    GM_OBJ_WORK* prev;  // neighbours in the object list, null at the ends
    GM_OBJ_WORK* next;
    // Not used by the object system. A kind's common creation writes its mark
    // here (GM_ENE_COM_MARK: made by gmEneCreate), so that the kind is known
    // whatever routines its family installs later.
    uint32_t kindMark;
    uint32_t kindWordA;
    GS_TASK_HEADER* taskHeader;
    uint32_t createArg;  // the byte given to objCreate
    uint16_t category;   // kind class (1 player, 2 enemy, 3 gimmick, 5 effect, 7 fade)
    FX32 shakeTimer;     // while non-zero the draw offset jitters
    FX32 stopTimer;      // while non-zero the object moves only by its pushes
    FX32 userTimer;      // free countdown for the kind's routines
    int16_t viewMargin;  // widening of the range-check window, pixels
    int16_t viewLeft;
    int16_t viewTop;
    int16_t viewRight;
    int16_t viewBottom;
    uint32_t objFlags;
    uint32_t moveFlags;
    uint32_t dispFlags;
    uint32_t userFlags;   // the kind's user word
    uint32_t noLandMask;  // terrain: bits q and q + 4 forbid standing in foot quadrant q
    int32_t work0;        // free for the kinds; 32-bit arithmetic wraps
    int32_t work1;
    int32_t work2;
    GM_OBJ_ANGLE angle;  // z is the body angle
    GM_OBJ_VEC scale;    // 4096 each at creation
    GM_OBJ_VEC pos;
    GM_OBJ_VEC drawOffset;      // added to pos when drawing, this frame only
    GM_OBJ_VEC prevDrawOffset;  // last frame's draw offset
    GM_OBJ_VEC parentOffset;    // offset from the parent when following it
    uint32_t kindWordsB[3];     // not used by the object system
    GM_OBJ_VEC prevPos;         // position before this frame's movement
    GM_OBJ_VEC vel;             // per frame
    GM_OBJ_VEC accel;           // added to vel after every movement step
    GM_OBJ_VEC push;            // one-frame pushes, cleared after every movement step
    GM_OBJ_VEC frameMove;       // movement of the last movement step
    FX32 groundSpeed;
    uint16_t groundMode;  // the kinds' mode word
    uint16_t moveAngle;   // ground angle: turns the movement frame and the drawn z rotation
    FX32 slopeFactor;
    FX32 speedLimit;  // limit of groundSpeed
    FX32 gravity;
    FX32 fallLimit;           // upper limit of vel.y
    FX32 pushLimit;           // limit of a side push taken from another object
    uint32_t collResult;      // this frame's terrain collision result bits
    uint32_t prevCollResult;  // the previous frame's (the terrain's one-way rule reads it)
    int16_t probeBox[4];      // terrain-probe box: left, top, right, bottom
    int8_t probeExt[16];      // terrain-probe extents: eight wall bytes, eight foot bytes
    GM_OBJ_PROC stateProc;
    GM_OBJ_PROC moveProc;  // usually objMoveStep
    GM_OBJ_PROC drawProc;
    GM_OBJ_PROC drawProc2;
    GM_OBJ_PROC postProc;   // after the state routine
    GM_OBJ_PROC spareProc;  // set by some kinds, never called by the object system
    GM_OBJ_PROC hitCheckProc;
    GM_OBJ_PROC lastProc;
    GM_OBJ_PROC collideProc;  // terrain collision; null runs GM_OBJ_SYS::hookCollide
    GM_OBJ_TEST_PROC rangeProc;
    GM_OBJ_TEST_PROC releaseProc;      // once when release starts
    GM_OBJ_TEST_PROC releaseWaitProc;  // polled while releasing
    GM_OBJ_WORK* rideObj;              // object this one rides on
    GM_OBJ_WORK* sideObj;              // object pushing this one sideways
    GM_OBJ_WORK* parent;
    uint32_t kindWordsC[2];  // not used by the object system
    void* extra;             // extra block of the kind
    GM_OBJ_MODEL* model;
    GM_OBJ_EFFECT* effect;
    GM_OBJ_SPRITE* sprite;
    GM_OBJ_COLL_BLOCK* collBlock;  // this object as solid ground for others
    uint8_t landFlags;             // terrain: bit 0x1 a flat landing
    GM_OBJ_VEC addMove;            // added after the collision, taken back the next frame
    GM_OBJ_VEC lastAddMove;        // the addMove applied last frame
    uint32_t rectCount;            // 1 to 32
    GM_HIT_RECT* rects;
};
