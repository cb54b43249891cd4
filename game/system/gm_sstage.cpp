#include "game/system/gm_sstage.h"

#include "game/system/gs_seq.h"

// Stands in for the special-stage entry until it exists: leaves by exit 0.
void gmSpecialStageStart() {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}

// The control comes with the special stages; until then a special stage plays
// like an act.
void gmSpecialCtrlCreate() {}
void gmSpecialCtrlKill() {}
