#include "game/demo/dm_staff_roll.h"

#include "game/system/core/gs_seq.h"

// Stands in for the staff roll until it exists: as its own scene it leaves
// by exit 0; started over another scene it does nothing.
void dmStaffRollStart() {
    if (gsSeqGetState()->currentId != GS_SCENE_STAFF_ROLL)
        return;
    gsSeqSelectExit(0);
    gsSeqRequestNext();
}
