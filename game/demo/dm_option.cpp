#include "game/demo/dm_option.h"

#include "game/system/core/gs_seq.h"

// Stands in for the options screen until it exists: as its own scene it
// leaves by exit 0; opened over another scene it does nothing.
void dmOptStart() {
    if (gsSeqGetState()->currentId != GS_SCENE_OPTIONS)
        return;
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
