// datakit: where the final stage's arenas lie (the act file zonefb.act lays
// them out).
#include "tools/datakit/dk_stage16.h"

std::vector<DkStage16Arena> dkStage16Arenas() {
    // The zone-1 and zone-2 arenas are their acts' (x 1000-1384 there),
    // moved right by 0 and 1800 px.
    return {
        {0, 640, 1000, 1384},
        {1, 2000, 2800, 3184},
        {2, 3800, 4384, 4736},
        {3, 6000, 10800, 12536},
        {4, 13900, 14000, DK_STAGE16_WIDTH_BLOCKS * 64},
    };
}
