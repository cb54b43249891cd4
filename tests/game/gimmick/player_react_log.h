// The log of the player's reactions for the gimmick program, which builds
// the gimmicks without the player: its doubles of the reactions
// (player_react_doubles.cpp, ride_doubles.cpp) record each call here.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;

struct GM_PLY_REACT_CALL {
    const char* name;  // the reaction's name
    GM_OBJ_WORK* player;
    int32_t args[6];  // in the call's order, the player left out
};
constexpr int GM_PLY_REACT_LOG_MAX = 32;
struct GM_PLY_REACT_LOG {
    int32_t count;  // calls recorded; those past the last entry are only counted
    GM_PLY_REACT_CALL calls[GM_PLY_REACT_LOG_MAX];
};
extern GM_PLY_REACT_LOG gmPlyReactLog;
void gmPlyReactRecord(const char* name, GM_OBJ_WORK* player, int32_t a0 = 0, int32_t a1 = 0,
                      int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0, int32_t a5 = 0);
