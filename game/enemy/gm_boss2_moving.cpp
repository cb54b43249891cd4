// The second zone boss's dash look-up, on its own so that the bumper blocks
// (and their tests) need nothing else of the boss: the body marks a route
// dash in bit 0 of its user word.
#include "game/enemy/gm_boss.h"
#include "game/include/gm_ene_com_work.h"

int gmBoss2IsBodyMoving(GM_OBJ_WORK* body) {
    if (body == nullptr || body->category != GM_ENE_CLASS_ENEMY)
        return 0;
    const auto* com = reinterpret_cast<const GM_ENE_COM_WORK*>(body);
    // Map type 346 is the body; bit 0 is GM_BOSS2_USER_DASHING (gm_boss2.h).
    return com->mapRec != nullptr && com->mapRec->type == 346 && (body->userFlags & 0x1) ? 1 : 0;
}
