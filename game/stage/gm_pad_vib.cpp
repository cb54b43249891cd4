#include "game/stage/gm_pad_vib.h"

// The vibration patterns come with the stage world; until then none runs.

void gmPadVibCreate() {}
void gmPadVibKill() {}
GM_PAD_VIB_WORK* gmPadVibGetWork() { return nullptr; }
void gmPadVibStart(uint32_t, uint32_t, uint16_t, uint16_t, float, float, float, float) {}
