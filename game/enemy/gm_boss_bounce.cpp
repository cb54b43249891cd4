// The bounce a boss body gives the player whose attack met its defence box.
#include "game/enemy/gm_boss_bounce.h"

#include "game/include/gm_obj_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"

// Runs the common player rebound first, then overwrites speeds, flags and air routine, so the
// boss's own numbers decide how the player leaves the body.
void gmBossBouncePlayer(GM_OBJ_WORK* po, const GM_OBJ_WORK* body, const GM_BOSS_BOUNCE& bounce) {
    GM_PLY_WORK* p = reinterpret_cast<GM_PLY_WORK*>(po);
    gmPlyReboundFromHit(po);
    po->work2 = 0;
    if (p->ctrlLockTimer == 0)
        p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
    p->plyFlags = (p->plyFlags & ~0xEu) | 0x81u;
    p->stateProc = (p->plyFlags & GM_PLY_FLAG_IN_CART) ? gmPlyCartAirMain : gmPlyAirMain;
    po->groundSpeed = 0;
    // Read only after the rebound call, since that call can leave the player in the homing
    // rebound.
    const bool homing = p->stateId == GM_PLY_ST_HOMING_REBOUND;
    const FX32 sx = homing ? bounce.homingSx : bounce.sx;
    const FX32 sy = homing ? bounce.homingSy : bounce.sy;
    // No sideways movement counts as moving right and gives -sx.
    po->vel.x = po->frameMove.x < 0 ? sx : -sx;
    po->vel.y = body->pos.y < po->pos.y ? sy : -sy;
    p->plyFlags |= bounce.lockFlags;
    p->ctrlLockTimer = 0x19000;
}
