#include "game/stage/gm_pad_vib.h"

// The vibration patterns come with the stage world; until then none runs.

void gmPadVibCreate() {}
void gmPadVibKill() {}
