#include "game/stage/gm_deco.h"

// The decorations come with the stage world; until then a stage has none.

void gmDecoInitHolder() {}
void gmDecoPostRelease() {}
void gmDecoSetupLight() {}
