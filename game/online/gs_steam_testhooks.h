// For tests of the online layer: back to the state at program start.
#pragma once

// Deletes the stats object and forgets that the service started.
void gsSteamTestReset();
