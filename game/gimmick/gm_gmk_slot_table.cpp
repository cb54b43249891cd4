// The slot machine's reel strips, payouts and outcome weights.
#include "game/gimmick/gm_gmk_slot.h"

// Holds the data that the draw and payout read: the symbols in order around each reel, the rings
// and score for each outcome, and the weights of the triples.
const uint8_t gmSlotStrips[GM_SLOT_REELS][GM_SLOT_SYMBOLS] = {
    {2, 3, 4, 2, 1, 4, 0, 3, 2, 4, 3, 2, 1, 0, 4, 3},
    {2, 1, 4, 2, 3, 4, 2, 3, 0, 3, 2, 4, 3, 1, 0, 4},
    {2, 4, 2, 3, 4, 0, 1, 2, 3, 4, 0, 3, 2, 4, 3, 1},
};

const GM_SLOT_PAYOUT gmSlotPayouts[7] = {
    {150, 50000}, {0, 0}, {30, 30000}, {10, 10000}, {20, 20000}, {2, 2000}, {4, 4000},
};

// They add up to 70 on a 0-98 scale; the rest goes to rows with one or two 4s.
const int16_t gmSlotWeights[GM_SLOT_WEIGHTS] = {10, 10, 15, 15, 20};
