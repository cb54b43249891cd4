// The bounce a boss body gives the player whose attack met its defence box:
// the rebound, the air state routine, the speeds away from the body and the
// control lock every boss uses.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"

struct GM_OBJ_WORK;

// The speeds of a bounce: the second pair when the rebound leaves the player
// in its homing rebound.
struct GM_BOSS_BOUNCE {
    FX32 sx, sy;
    FX32 homingSx, homingSy;
    uint32_t lockFlags;  // player flags set with the control lock
};

// Pushes the player back from the body at sx (against its last movement) and
// sy (down when the body is above it, else up), with a control lock of 25
// frames.
void gmBossBouncePlayer(GM_OBJ_WORK* player, const GM_OBJ_WORK* body, const GM_BOSS_BOUNCE& bounce);
