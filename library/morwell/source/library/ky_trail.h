// Trails: the path of a moving point recorded once per frame into a history
// of at most 64 points, drawn as a ribbon that narrows and fades from the
// newest point to the oldest (optionally with a sprite at its head), or, for
// trails of group 2, as a strip that bends the picture on screen. Sixteen
// trails at once; everything runs on the game thread.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

struct ZUS_TEXLIST;
struct KY_TRAIL;

constexpr int KY_TRAIL_MAX = 16;
constexpr int KY_TRAIL_POINTS = 64;

enum : uint16_t {
    KY_TRAIL_FX32_SOURCE = 0x1,  // the source is three 20.12 integers (y negated)
    KY_TRAIL_HOLDING = 0x2,      // the remaining time does not run down
};
constexpr uint16_t KY_TRAIL_STOPPED = 0x8000;  // status: recording stopped
constexpr uint32_t KY_TRAIL_POINT_RECORDED = 0x1;

// Copied into the trail, which keeps its running state in it.
struct KY_TRAIL_PARAM {
    float color1[4];  // at the head, r g b a
    float color2[4];  // at the tail
    float color3[4];  // of the head sprite
    float headHalfWidth;
    float tailHalfWidth;
    const void* source;          // a float vector, or three 20.12 integers
    const ZUS_TEXLIST* texList;  // replaced at every draw
    int32_t texIndex;            // -1 untextured
    float recordTime;            // frames points are recorded
    float fadeTime;              // the last frames of the recording time it fades over
    float sourceZ;               // 20.12 units, for a fixed-point source
    float spriteSize;
    uint16_t maxPoints;
    int16_t spriteOn;
    int16_t spriteTexIndex;  // -1 none
    int16_t blendPreset;     // 0 alpha, 1 additive, 2 subtractive
    int16_t depthTest;
    int16_t depthWriteOff;
    // Running state.
    float remaining;
    float fade;
    int16_t slot;
    int16_t writeIndex;
    int16_t pointCount;
    int16_t status;
    // Group 2 (distortion strips).
    float displacement;
    int16_t segmentCounter;  // used while drawing
    int16_t keepDepth;
    int16_t displacementMode;  // 0: direction x amount; else unit direction x amount x fade
    int16_t hold;              // created holding until kyTrailStopHoldAll
};

typedef void (*KY_TRAIL_PROC)(KY_TRAIL* trail);

struct KY_TRAIL {
    KY_TRAIL* next;
    KY_TRAIL* previous;
    KY_TRAIL_PROC update;  // kyTrailDead marks a dead trail
    KY_TRAIL_PROC end;
    float elapsed;
    float life;  // -1.0 at creation: only a positive life ends a trail by time
    uint32_t drawKey;
    uint16_t group;
    uint16_t flags;
    KY_TRAIL_PARAM param;
};

struct KY_TRAIL_POINT {
    ZUS_VECTOR position;
    ZUS_VECTOR direction;  // from the point before; (1, 0, 0) when that is exactly zero
    float time;            // the recording time, not read again
    KY_TRAIL_POINT* next;
    KY_TRAIL_POINT* previous;
    uint32_t flags;
    int16_t index;
};

// The points of one trail; the list between head and tail runs from the
// oldest to the newest.
struct KY_TRAIL_HISTORY {
    KY_TRAIL_POINT points[KY_TRAIL_POINTS];
    KY_TRAIL_POINT head;
    KY_TRAIL_POINT tail;
};

struct KY_TRAIL_AREA {
    KY_TRAIL_HISTORY slots[KY_TRAIL_MAX];
    KY_TRAIL* owners[KY_TRAIL_MAX];
    int16_t nextSlot;
    int16_t liveCount;
    uint16_t status;  // the top bit is cleared when the live count drops to 0
};

void kyTrailInit();
// Starts a trail in the next history slot (ending the trail that owned it)
// and records its first point. Null, with one line, for a missing source or
// when no trail record is free.
KY_TRAIL* kyTrailCreate(const KY_TRAIL_PARAM* param, uint16_t group, uint16_t flags);
// Runs the live trails sharing a bit with the mask, ends those whose
// recording stopped or whose positive life is over, then returns every dead
// trail's record.
void kyTrailRunGroup(uint16_t mask);
void kyTrailKillGroup(uint16_t mask);
void kyTrailStopHoldAll();
void kyTrailShiftAll(const ZUS_VECTOR4* offset);
void kyTrailShift(KY_TRAIL* trail, const ZUS_VECTOR4* offset);
// Group exactly 2 draws as a distortion strip, others as ribbons.
void kyTrailDrawGroup(uint16_t mask, const ZUS_TEXLIST* texList, uint32_t drawKey);
// The default update and end procedures.
void kyTrailRecord(KY_TRAIL* trail);
void kyTrailRelease(KY_TRAIL* trail);
// Marks a live trail dead and calls its end procedure; nothing for a dead one.
void kyTrailEnd(KY_TRAIL* trail);
// The update procedure of a dead trail; does nothing.
void kyTrailDead(KY_TRAIL* trail);
int kyTrailIsDead(const KY_TRAIL* trail);

KY_TRAIL_AREA* kyTrailGetArea();
// The newest point of a trail (null without points).
KY_TRAIL_POINT* kyTrailNewest(KY_TRAIL* trail);
