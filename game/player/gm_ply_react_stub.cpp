// The log the test programs without the player fill through their own
// doubles of the player's reactions.
#include "game/player/gm_player.h"

GM_PLY_REACT_LOG gmPlyReactLog = {};

void gmPlyReactRecord(const char* name, GM_OBJ_WORK* player, int32_t a0, int32_t a1, int32_t a2,
                      int32_t a3, int32_t a4, int32_t a5) {
    if (gmPlyReactLog.count >= 0 && gmPlyReactLog.count < GM_PLY_REACT_LOG_MAX)
        gmPlyReactLog.calls[gmPlyReactLog.count] =
            GM_PLY_REACT_CALL{name, player, {a0, a1, a2, a3, a4, a5}};
    ++gmPlyReactLog.count;
}
