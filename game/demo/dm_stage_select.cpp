#include "game/demo/dm_stage_select.h"

#include "game/system/core/gs_seq.h"

// Stands in for the stage select until the screen exists: leaves by exit 0.
void dmStageSelectStart(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
