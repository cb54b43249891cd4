// The groups of the achievement conditions, by the game event at which each
// is tested: the numbers the game code hands to the condition test of the
// online layer (game/online/gs_achieve).
#pragma once

#include <cstdint>

enum : int32_t {
    GS_ACHIEVE_GROUP_RESULT = 0,      // the act result, when its tally starts
    GS_ACHIEVE_GROUP_GOAL = 1,        // the goal panel
    GS_ACHIEVE_GROUP_BOSS = 2,        // a zone boss defeated
    GS_ACHIEVE_GROUP_KILLS = 3,       // every counted enemy defeat
    GS_ACHIEVE_GROUP_STAFF_ROLL = 4,  // the staff roll after the ending
    GS_ACHIEVE_GROUP_RANKING = 5,     // the ranking screen after its uploads
    GS_ACHIEVE_GROUP_LIFE = 6,        // every life gained
    GS_ACHIEVE_GROUP_RINGS = 7,       // the ending's rings stored
};
