#include "game/demo/ur_fade.h"

// The screen fade comes with the front-end screens; until then a fade ends as
// it starts.

void urFadeStartPreset(int, int, float) {}
int urFadeIsDone() { return 1; }
