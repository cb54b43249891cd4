// The piston pillars' group flags.
#include "game/gimmick/gm_gmk_ppillar.h"

uint8_t gmGmkPPillarGroups[GM_GMK_PPILLAR_GROUPS] = {};

void gmGmkPPillarSetGroup(int32_t group) {
    if (group >= 0 && group < GM_GMK_PPILLAR_GROUPS)
        gmGmkPPillarGroups[group] = 1;
}

void gmGmkPPillarClearGroups() {
    for (uint8_t& g : gmGmkPPillarGroups)
        g = 0;
}
