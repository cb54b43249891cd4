#include "game/demo/dm_title.h"

#include "game/system/core/gs_seq.h"

// Both stand in for the title until the menu exists: leave by exit 0.
void dmTitleStartReset(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}

void dmTitleStartReturn(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
