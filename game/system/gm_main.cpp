#include "game/system/gm_main.h"

#include "game/system/gs_seq.h"

// Stands in for the stage start until the game main exists: leaves by exit 0.
void gmMainStart() {
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
