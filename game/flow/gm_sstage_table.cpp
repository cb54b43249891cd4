// The special stages' time limits and ring gates, by stage id - 21, and the
// gates' bounded reader.
#include "game/flow/gm_sstage.h"

// Ids 23 and 25 get a third of the frames that the others have.
constexpr int32_t gmSpecialTimeLimit[GM_SPECIAL_STAGE_COUNT] = {
    5400, 5400, 1800, 5400, 1800, 5400, 5400,
};

// Counts never fall within a row; equal ones open their gates together, as the four 99s of id 25
// do. Id 26 fills all nine places, so there the gate count ends the loop.
constexpr uint8_t gmSpecialGateTable[GM_SPECIAL_STAGE_COUNT][GM_SPECIAL_GATE_COUNT] = {
    {35, 67, 255, 255, 255, 255, 255, 255, 255},  {55, 255, 255, 255, 255, 255, 255, 255, 255},
    {80, 255, 255, 255, 255, 255, 255, 255, 255}, {25, 50, 52, 255, 255, 255, 255, 255, 255},
    {30, 99, 99, 99, 99, 255, 255, 255, 255},     {10, 28, 30, 45, 57, 70, 75, 93, 99},
    {99, 99, 99, 99, 255, 255, 255, 255, 255},
};

int32_t gmSpecialGateCount(int32_t stageId, int32_t index) {
    const int32_t stage = stageId - GM_SPECIAL_STAGE_FIRST;
    if (stage < 0 || stage >= GM_SPECIAL_STAGE_COUNT || index < 0 || index >= GM_SPECIAL_GATE_COUNT)
        return GM_SPECIAL_GATE_END;
    return gmSpecialGateTable[stage][index];
}
