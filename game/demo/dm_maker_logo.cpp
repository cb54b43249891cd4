#include "game/demo/dm_maker_logo.h"

#include "game/system/core/gs_seq.h"

// Stands in for the maker logo until the screen exists: leaves by exit 0.
void dmMakerLogoStart(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
