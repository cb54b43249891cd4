#include "game/online/gs_steam.h"

#include <cstdio>

// Stands in for the Steam start-up until the Steam layer exists: reports a
// failed start, and the game goes on without Steam.
void gsSteamInit() { std::fputs("SteamAPI_Init() failed\n", stdout); }
