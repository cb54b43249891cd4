#include "game/system/gm_ending.h"

// The ending control comes with the act screens; until then the ending stage
// plays like an act.

void gmEndingCtrlCreate() {}
void gmEndingCtrlKill() {}
