#include "game/stage/gm_map.h"

#include "game/include/gm_main_work.h"
#include "game/stage/gm_map_coll.h"

// The map task and its set-up come with the stage world; until then a stage
// has no map: the collision record of the play is made current and stays as
// the play left it.

void gmMapMainCreate() { gmMapCollInfo = &gmMainWork.mapColl; }
void gmMapKill() {}
void gmMapSetupBlockData() {}
void gmMapSetupLight() {}
void gmMapAllocBlockModels() {}
int gmMapStepBlockModelBuild() { return 1; }
void gmMapBeginBlockModelRelease() {}
int gmMapStepBlockModelRelease() { return 1; }
GM_MAP_MAIN_WORK* gmMapMainGetWork() { return nullptr; }
