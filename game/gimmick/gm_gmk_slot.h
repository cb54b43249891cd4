// The slot machine: a cabinet with three reels that a slot stopper starts by
// claiming the machine's number. The outcome is chosen first; the reels then
// stop on its symbols, and a win pays rings and a score bonus, one row a
// ring-draining shake. One game runs at a time in the stage.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

constexpr int GM_SLOT_REELS = 3;
constexpr int GM_SLOT_SYMBOLS = 16;
constexpr int GM_SLOT_WEIGHTS = 5;

extern const uint8_t gmSlotStrips[GM_SLOT_REELS][GM_SLOT_SYMBOLS];
// Rings and score bonus of outcomes 0-6 (1 is the penalty: none).
struct GM_SLOT_PAYOUT {
    int32_t rings;
    int32_t score;
};
extern const GM_SLOT_PAYOUT gmSlotPayouts[7];
extern const int16_t gmSlotWeights[GM_SLOT_WEIGHTS];

struct GM_SLOT_REEL {
    uint16_t pos;  // top 4 bits: the index 0-15
    int32_t speed;
    int32_t accel;
    int32_t delay;  // frames before the acceleration acts
    int32_t stopIndex;
    int32_t target;  // symbol
    int32_t bounce;
    int32_t lastIndex;  // boundary of the last tick cue
    int32_t crossed;    // the last motion step entered a new index
};

struct GM_SLOT_WORK {
    GM_GMK_WORK gmk;
    GM_SLOT_REEL reels[GM_SLOT_REELS];
    int32_t curReel;
    int32_t phase;
    int32_t wait;
    int32_t stopWait;  // always 0
    int32_t number;
    int16_t weights[GM_SLOT_WEIGHTS];
    int16_t outcome;  // -1 lose, 0-6, 8
    int32_t stopEnabled;
    FX32 savedX;
    FX32 savedY;
};

// A reel companion: its index in the machine.
struct GM_SLOT_REEL_WORK {
    GM_GMK_WORK gmk;
    int32_t index;
};

struct GM_SLOT_STATE {
    int32_t claim;        // -1 free, else the claimed machine's number
    GM_OBJ_WORK* player;  // of the game; forgotten once dead
    uint32_t r2;          // the slot's own random word (R1 is the game's seed)
};
extern GM_SLOT_STATE gmGmkSlotState;
// The machine whose payout the ring emitter centres on, or null.
extern GM_OBJ_WORK* gmGmkSlotRunning;
extern GM_GMK_FAMILY gmGmkSlotFamily;

// The symbol reel r shows at index i.
int32_t gmGmkSlotSymbolAt(int32_t reel, int32_t index);
// The texture offsets that show a reel position.
void gmGmkSlotReelOffsets(uint16_t pos, float* u, float* v);

int gmGmkSlotClaim(GM_OBJ_WORK* player, int32_t number);
int gmGmkSlotIsFree();
uint32_t gmGmkSlotNextRandom();

GM_OBJ_WORK* gmGmkSlotCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// The outcome, the reels' targets and stop indices; then the spin.
void gmGmkSlotStart(GM_OBJ_WORK* machine);
void gmGmkSlotBuild();
void gmGmkSlotRelease();
// The stage build clears the claim word beside the set.
void gmGmkSlotClearClaim();
