// The record of a boss motion table: one per animated object in each row; a
// boss applies a whole row to its animated objects at once.
#pragma once

#include <cstdint>

struct GM_BOSS_MOTION_REC {
    uint16_t motion;
    uint8_t keep;  // non-zero: the running motion stays, only the loop flag is set
    uint8_t loop;
    float speed;
    uint32_t blend;  // non-zero: blends from the current pose
    float blendStep;
    uint32_t hold;  // read only by the zone-1 weapon part (its own blend-out)
};
