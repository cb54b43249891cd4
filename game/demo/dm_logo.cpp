#include "game/demo/dm_logo.h"

#include "game/system/core/gs_seq.h"

// Each stands in for its screen until the screen exists: leaves by exit 0.
void dmLVeltStart(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}

void dmRatingLogoStart(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}

void dmControlsStart(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}

void dmNoticeStart(void*) {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
