// Steam start-up and the game's Steam layer.
#pragma once

void gsSteamInit();
