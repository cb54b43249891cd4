#include "game/system/gs_game.h"

#include "game/include/gs_game_status.h"

#include "game/system/gs_seq.h"
#include "game/system/gs_sound.h"
#include "game/system/gs_task.h"

GS_GAME_STATUS gsGameStatus;

// Stands for setting up the game side for now: starts the pause-level task
// and the scene sequencer, whose first run starts the boot scene, and sets
// the sound control up.
void gsGameInit() {
    gsTaskMtCreate();
    gsSeqCreate();
    gsSound.fadeFlags = 0;
    gsSound.fadeFactor = 0.0f;
    gsSoundClearAllBgm();
    gsSoundCreateSePlayers();
    gsGameStatus.seVolume = gsGameStatus.bgmVolume = 1.0f;
    gsSound.seMaster = gsSound.bgmMaster = 1.0f;
}

// Stands for the game side's shutdown for now: the sound control's part.
void gsGameExit() {
    gsSoundOff();
    gsSound.fadeFlags = 0;
    gsSound.fadeFactor = 0.0f;
}

// Stands for the boot scene for now: leaves by exit 0 to the logos.
void gsSysInitCreate(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
