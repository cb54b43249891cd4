// Small operations on the game status record (game/include/gs_game_status.h)
// that the stage flow and the screens share.
#pragma once

// The screen hand-over flag the front-end screens set and test; the game
// main's start clears it.
void gsScreenHandOverClear();
void gsScreenHandOverSet();
int gsScreenHandOverIsSet();

// The play's progress in the game status: flags act cleared, checkpoint
// restart, time out, stage loaded and checkpoint time over, and the last
// result's rings, score and time.
void gsClearPlayProgress();
