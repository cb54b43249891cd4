// The card panels' timing values: cyclic, cyclic fast, triggered, triggered
// fast.
#include "game/gimmick/gm_gmk_trump_stage.h"

const GM_TRUMP_STAGE_TIMING gmTrumpStageTimings[GM_TRUMP_STAGE_VARIANTS] = {
    {60, 0.1f, 74, 64, 3.857143f, 0, 0, 30, 2, 20},
    {4, 1.5f, 10, 8, 9, 0, 0, 10, 6, 6},
    {60, 1.0f / 60.0f, 0, 64, 1, 0, 1, 0, 0, 0},
    {4, 0.25f, 0, 8, 2, 0.01f, 1, 0, 0, 0},
};
