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

struct GM_OBJ_WORK;

// Applies one row of a two-object motion table: for each filled slot whose
// bit in `skipMask` is clear, a column whose keep byte is set only sets the
// loop flag, any other changes the motion (id, loop, blend); then the
// model's play speed and blend step are the column's.
void gmBossApplyMotionPair(GM_OBJ_WORK* const animObj[2], const GM_BOSS_MOTION_REC column[2],
                           uint32_t skipMask);
