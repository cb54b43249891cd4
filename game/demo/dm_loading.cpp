#include "game/demo/dm_loading.h"

// The loading screen comes with the front-end screens; until then nothing is
// shown and it has always ended.

void dmLoadingStart() {}
void dmLoadingSetDone() {}
int dmLoadingIsEnded() { return 1; }
