// Game initialisation and shutdown.
#pragma once

void gsGameInit();
void gsGameExit();

// Start routine of the boot scene.
void gsSysInitCreate(void* param);

// The play's progress in the game status: flags act cleared, checkpoint
// restart, time out, stage loaded and checkpoint time over, and the last
// result's rings, score and time.
void gsClearPlayProgress();

// The screen hand-over flag the front-end screens set and test; the game
// main's start clears it.
void gsScreenHandOverClear();
void gsScreenHandOverSet();
int gsScreenHandOverIsSet();
