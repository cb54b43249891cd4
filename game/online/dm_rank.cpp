#include "game/online/dm_rank.h"

#include "game/system/core/gs_seq.h"

// Stands in for the ranking screen until it exists: as its own scene it
// leaves by exit 0; opened over another scene it does nothing.
void dmRankStart(void*) {
    if (gsSeqGetState()->currentId != GS_SCENE_RANKING)
        return;
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
