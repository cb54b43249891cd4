// datakit: where the final stage's arenas lie (the act file zonefb.act lays
// them out).
#include "tools/datakit/dk_stage16.h"

std::vector<DkStage16Arena> dkStage16Arenas() {
    // The zone-1, zone-2 and zone-4 arenas are their acts' (x 1000-1384
    // there), moved right by 0, 1792 and 8512 px (the zone-4 run then loops
    // over x 11000-12536); the zone-3 arena is its act's pillar arena (its
    // controller at x 2880) moved right by 1520 px, without the chase; the
    // final arena is where the final boss's own act (stage 20, on this map)
    // has it, its right limit short of the map's right wall.
    return {
        {0, 640, 1000, 1384, 0, DK_STAGE16_DROP},
        {1, 2000, 2792, 3176, 1792, DK_STAGE16_DROP},
        {2, 3800, 4384, 4736, 1520, DK_STAGE16_DROP},
        {3, 6000, 9512, 12536, 8512, DK_STAGE16_ZONE4_DROP},
        {4, 14200, 14464, DK_STAGE16_FINAL_RIGHT, 0, 0},
    };
}
