// Ring manager: the task "GM RING MAIN", which keeps every ring of a stage in
// a pool of its own and moves, draws and collects the rings itself (rings are
// not objects); the ring model; the alternating pickup sound.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"

struct GM_OBJ_WORK;
struct GM_OBJ_MODEL;
struct GM_HIT_RECT;
struct GS_SE_PLAYER;
struct GS_TASK_HEADER;

// Ring flags (`GM_RING_WORK::flags`).
enum : uint16_t {
    GM_RING_LAYER1 = 0x2,     // probes the terrain on collision layer 1
    GM_RING_SCATTERED = 0x8,  // flew out of a player
    GM_RING_PLAYER1 = 0x10,   // scattered from player number 1
};

struct GM_RING_WORK {
    FX32 x, y, z;
    FX32 scaleX, scaleY, scaleZ;
    FX32 vx, vy;    // per frame
    uint16_t life;  // frames left (scattered rings)
    uint16_t flags;
    uint8_t* recordX;  // the x byte of a placed ring's map record, or null
    GM_RING_WORK* older;
    GM_RING_WORK* newer;
    int32_t spare;
};

// A list of rings from the oldest to the newest.
struct GM_RING_LIST {
    GM_RING_WORK* first;
    GM_RING_WORK* last;
};

// Manager flags (`GM_RING_MGR_WORK::flags`).
enum : uint32_t {
    GM_RING_MGR_DRAW_ONLY = 0x1,    // no movement and no pickups
    GM_RING_MGR_SOUND_RIGHT = 0x8,  // the next pickup sound is the right one
    GM_RING_MGR_SCATTER_BIT = 24,   // bit 24 + n: a scatter of player n is in the air
};

constexpr int GM_RING_SLOTS = 96;

struct GM_RING_MGR_WORK {
    uint32_t flags;  // GM_RING_MGR_*
    void (*drawRing)(GM_RING_WORK* ring);
    int (*boxTest)(const GM_HIT_RECT* a, const GM_HIT_RECT* b);
    void (*bounce)(GM_RING_WORK* ring);
    int16_t spinAngle;
    uint8_t scatterCount;  // player 0's
    uint8_t playerCount;
    GM_RING_LIST placed;
    GM_RING_LIST scattered;
    GM_RING_LIST emitted;
    int32_t freeDepth;
    GM_RING_WORK* freeSlots[GM_RING_SLOTS];
    GM_RING_WORK slots[GM_RING_SLOTS];
    // The emitter: rings still to send toward its centre object.
    int32_t emitLeft;
    int16_t emitAngle;
    GM_OBJ_WORK* emitCentre;
    int32_t emitTimer;
    GS_SE_PLAYER* soundLeft;
    GS_SE_PLAYER* soundRight;
    int32_t pickupsThisFrame;
};

// The manager's work, null while no manager runs.
extern GM_RING_MGR_WORK* gmRingManager;

// Stage values.
extern FX32 gmRingScale;  // of placed rings
extern int16_t gmRingCartGravityX;
extern int16_t gmRingCartGravityY;
// How far (pixels) around the view the map's ring records become rings, and
// how far a placed ring may leave it before it goes back to its record.
extern int16_t gmRingSpawnMargin;
extern int16_t gmRingKeepMargin;
// The ring model, null until built.
extern GM_OBJ_MODEL* gmRingModel;

void gmRingManagerCreate();
void gmRingKill();
// Sets up the ring model from resource slots 2 and 3; 1 once it is ready.
void gmRingBuildModel();
int gmRingModelIsReady();
// Queues the release of the ring model's draw data; the step frees the record
// once released (1 when done).
void gmRingReleaseModelData();
int gmRingModelReleaseStep();
// At shutdown with the device held: the ring model's device objects at once.
void gmRingReleaseNow();
// Sets the ring manager's stop bit: the rings stand still and are not taken.
void gmRingManagerStop();

// A placed ring from the ring record whose x byte is given, at (x, y): the
// byte reads 0xFF while the ring lives. Null when no slot is free.
GM_RING_WORK* gmRingSpawnPlaced(uint8_t* recordX, FX32 x, FX32 y);
// The player loses n rings (at most those it holds); at most 32 fly out.
void gmRingScatter(GM_OBJ_WORK* player, int32_t n);
GM_RING_WORK* gmRingSpawnScattered(FX32 x, FX32 y, FX32 vx, FX32 vy, uint16_t flags);
// A ring 256 pixels from the centre at angle a, flying toward it.
GM_RING_WORK* gmRingSpawnEmitted(GM_OBJ_WORK* centre, int32_t angle);
// Where the pickup cues go (the sound control; tests listen here).
extern void (*gmRingPlayCue)(GS_SE_PLAYER* player, const char* cue);
// The pickup sound, alternating left and right, at most two a frame.
void gmRingPlayPickupSound();
void gmRingEmitterStart(int32_t n);
// 1 while the emitter has rings to send or emitted rings fly.
int gmRingEmitterBusy();

// The task's routines and the manager's three ring routines.
void gmRingManagerMain(GS_TASK_HEADER* header);
void gmRingManagerRelease(GS_TASK_HEADER* header);
void gmRingDraw(GM_RING_WORK* ring);
void gmRingBounce(GM_RING_WORK* ring);
