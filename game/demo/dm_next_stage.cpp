#include "game/demo/dm_next_stage.h"

#include "game/system/core/gs_seq.h"

// Stands in for the act-clear screen until it exists: leaves by exit 0.
void dmNextStageCreate(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
