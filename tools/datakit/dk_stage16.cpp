// datakit: where the final stage's arenas lie (the act file zonefb.act lays
// them out).
#include "tools/datakit/dk_stage16.h"

std::vector<DkStage16Arena> dkStage16Arenas() {
    // The zone-1, zone-2 and zone-4 arenas are their acts' (x 1000-1384
    // there), moved right by 0, 1792 and 8512 px (the zone-4 run then loops
    // over x 11000-12536); the final arena ends at the map's right wall.
    return {
        {0, 640, 1000, 1384},
        {1, 2000, 2792, 3176},
        {2, 3800, 4384, 4736},
        {3, 6000, 9512, 12536},
        {4, 14200, 14464, DK_STAGE16_WIDTH_BLOCKS * 64},
    };
}
