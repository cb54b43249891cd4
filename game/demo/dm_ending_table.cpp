// Where the ending's bursts appear and where their sparks go.
#include "game/demo/dm_ending_local.h"

const DM_ENDING_POINT dmEndingBurstBases[DM_ENDING_BURST_BASES] = {
    {-128, 4},  {20, 26}, {-48, -18},  {8, -62}, {-48, -40}, {-108, 4}, {-40, 26},
    {-18, -18}, {0, -62}, {-128, -40}, {-60, 4}, {8, 26},    {20, -18},
};

// Fifteen rows, so that spark set 12 still reads rows 12 to 14.
const DM_ENDING_POINT dmEndingSparkOffsets[DM_ENDING_SPARK_OFFSETS] = {
    {0, 0},   {16, 16}, {-16, 16}, {0, 0},  {24, -16}, {8, 24},  {0, 0},   {6, -18},
    {17, 14}, {0, 0},   {24, -16}, {8, 24}, {0, 0},    {6, -18}, {17, 14},
};
