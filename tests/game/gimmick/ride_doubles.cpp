// Doubles of what the rides call outside the gimmick sources: the player's
// stick and motion change, its air routines, the effects' added offsets and
// turns, the spawn of what a view covers, and the ring manager's pointer.
#include <string>

#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_ring.h"
#include "tests/game/gimmick/gimmick_harness.h"
#include "tests/game/gimmick/player_react_log.h"

GM_RING_MGR_WORK* gmRingManager = nullptr;

int32_t gmPlyGetStickX(GM_OBJ_WORK* player) {
    return reinterpret_cast<GM_PLY_WORK*>(player)->analogX[0];
}
void gmPlyChangeMotion(GM_OBJ_WORK* player, int32_t motion) {
    reinterpret_cast<GM_PLY_WORK*>(player)->motionId = motion;
    gmPlyReactRecord("gmPlyChangeMotion", player, motion);
}
void gmPlyAirMain(GM_PLY_WORK*) {}
void gmPlyCartAirMain(GM_PLY_WORK*) {}
void gmEffAddOffsetRaw(GM_OBJ_WORK*, float x, float y, float z) {
    gmkCalls.calls.push_back("effect offset+ " + std::to_string(static_cast<int>(x)) + "," +
                             std::to_string(static_cast<int>(y)) + "," +
                             std::to_string(static_cast<int>(z)));
}
void gmEffAddRotationFacing(GM_OBJ_WORK*, uint16_t angle) {
    gmkCalls.calls.push_back("effect turn+ " + std::to_string(angle));
}
void gmEvtSpawnInView(int32_t mode) {
    gmkCalls.calls.push_back("spawn in view " + std::to_string(mode));
}
