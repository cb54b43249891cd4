#include "game/system/gs_game.h"

#include "game/include/gs_game_status.h"

#include "game/system/gs_seq.h"
#include "game/system/gs_task.h"

GS_GAME_STATUS gsGameStatus;

// Stands for setting up the game side for now: starts the pause-level task
// and the scene sequencer, whose first run starts the boot scene.
void gsGameInit() {
    gsTaskMtCreate();
    gsSeqCreate();
}

// Stands for the game side's shutdown for now.
void gsGameExit() {}

// Stands for the boot scene for now: leaves by exit 0 to the logos.
void gsSysInitCreate(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
