// Game initialisation and shutdown.
#pragma once

void gsGameInit();
void gsGameExit();

// Start routine of the boot scene.
void gsSysInitCreate(void* param);
