#include "game/demo/dm_save.h"

#include "game/system/core/gs_seq.h"

// Stands in for the save event until it exists: leaves by exit 0.
void dmSaveEventStart(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
