#include "game/system/gm_cutscene.h"

#include "game/system/gs_seq.h"

// Stands in for the cut-scene stage until it exists: leaves by exit 0.
void gmCutsceneStart(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}

// The control comes with the cut-scene stage; until then it plays like an act.
void gmCutsceneCreate() {}
void gmCutsceneKill() {}
