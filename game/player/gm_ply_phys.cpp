// The player's physics copy: the kind's row, the speed thresholds, the
// under-water and speed-up changes.
#include <algorithm>
#include <initializer_list>

#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_local.h"
#include "library/zu/zu_math.h"

namespace {

// Times are kept in 1/4096 frame, so whole frame counts from the table are multiplied by this
// before they are stored.
constexpr int32_t kFrame = 4096;
constexpr int32_t kSpeedCap = 61440;  // 15 pixels a frame
constexpr uint16_t kSlopeThresholdNormal = 192;
constexpr uint16_t kSlopeThresholdCart = 512;
constexpr uint16_t kSlopeThresholdSpecial = 1;

// The share is taken in double and turned back to an integer: a top speed of 24576 with a share of
// 0.5 gives 12288.
int32_t threshold(int32_t topSpeed, double share) {
    return zuDoubleToInt(static_cast<double>(topSpeed) * share);
}

// Bounds the upper side alone: 40960 doubled is 81920 and comes back as 61440.
int32_t capped(int32_t doubled) { return std::min(doubled, kSpeedCap); }

}  // namespace

// Copies the row afresh on each call, so the water and speed-up changes below start from table
// values and do not pile up. They must stay after the copies, which would overwrite them.
void gmPlySetPhysics(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    const GM_PLY_PHYS_PARAM& row = gmPlyPhysTable[gmPlyKindRow(p->kind)];

    p->accel = row.accel;
    p->topSpeed = row.topSpeed;
    // The thresholds come from the row's own top speed and are left out of the doubling below, so
    // a speed-up does not move them.
    p->speed15 = threshold(p->topSpeed, 0.15);
    p->speed30 = threshold(p->topSpeed, 0.3);
    p->speed40 = threshold(p->topSpeed, 0.4);
    p->speed45 = threshold(p->topSpeed, 0.45);
    p->speed50 = threshold(p->topSpeed, 0.5);

    p->decel = row.decel;
    p->spinStart = row.spinStart;
    p->spinStep = row.spinStep;
    p->spinMax = row.spinMax;
    p->rollDecel = row.rollDecel;
    p->slopeGain = row.slopeGain;
    p->jumpSpeed = row.jumpSpeed;
    // The cast reads the low 16 bits as signed before scaling.
    p->airTimeMax = static_cast<int16_t>(row.airTime) * kFrame;
    p->hurtBlinkTime = static_cast<int16_t>(row.blinkTime) * kFrame;
    p->fallOffDelay = static_cast<int32_t>(row.fallOffDelay) * kFrame;

    p->airAccel = row.airAccel;
    p->airTopSpeed = row.airTopSpeed;
    p->airDecel = row.airDecel;

    // The special stage is tested first and so wins over the cart flag.
    if (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE)
        player->groundMode = kSlopeThresholdSpecial;
    else if (p->plyFlags & GM_PLY_FLAG_IN_CART)
        player->groundMode = kSlopeThresholdCart;
    else
        player->groundMode = kSlopeThresholdNormal;

    player->slopeFactor = row.slopeFactor;
    player->speedLimit = row.slopeCap;
    player->gravity = row.gravity;
    player->fallLimit = row.fallLimit;
    player->pushLimit = row.moveClamp;

    if (p->plyFlags & GM_PLY_FLAG_UNDER_WATER) {
        // Three quarters by shifts: 20480 becomes 5120 + 10240 = 15360.
        p->jumpSpeed = (p->jumpSpeed >> 2) + (p->jumpSpeed >> 1);
        player->gravity >>= 1;
    }

    // Jump speed and gravity are not in the doubled list. Four of the doubled speeds are then held
    // to the cap.
    if (p->speedUpTimer != 0) {
        for (int32_t* v :
             {&p->accel, &p->topSpeed, &p->decel, &p->spinStart, &p->spinStep, &p->spinMax,
              &p->rollDecel, &p->slopeGain, &p->airAccel, &p->airTopSpeed, &p->airDecel})
            *v *= 2;
        p->accel = capped(p->accel);
        p->topSpeed = capped(p->topSpeed);
        p->spinMax = capped(p->spinMax);
        p->airTopSpeed = capped(p->airTopSpeed);
    }
}
