#include "game/system/gs_game.h"

#include "game/include/gs_game_status.h"

#include "game/system/gs_seq.h"
#include "game/system/gs_sound.h"
#include "game/system/gs_task.h"

GS_GAME_STATUS gsGameStatus;

namespace {
int screenHandOver = 0;
}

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

void gsClearPlayProgress() {
    gsGameStatus.statusFlag &=
        ~(GS_STATUS_ACT_CLEARED | GS_STATUS_CHECKPOINT_RESTART | GS_STATUS_TIME_OUT |
          GS_STATUS_STAGE_LOADED | GS_STATUS_CHECKPOINT_TIME_OVER);
    gsGameStatus.lastRings = 0;
    gsGameStatus.lastScore = 0;
    gsGameStatus.lastClearTime = 0;
}

void gsScreenHandOverClear() { screenHandOver = 0; }
void gsScreenHandOverSet() { screenHandOver = 1; }
int gsScreenHandOverIsSet() { return screenHandOver; }
