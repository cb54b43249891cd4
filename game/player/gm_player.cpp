#include "game/player/gm_player.h"

// The player comes with its own subsystem; until then a play has no player.

GM_OBJ_WORK* gmPlyCreate(int32_t, int32_t, int32_t) { return nullptr; }
void gmPlySetWait(GM_OBJ_WORK*) {}

void gmPlyEfTrailCreate() {}
void gmPlyEfTrailKill() {}
void gmPlyPostEfCreate() {}
void gmPlyPostEfKill() {}

void gmPlyModelBuild() {}
int gmPlyModelReleaseStep() { return 1; }
