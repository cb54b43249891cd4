#include "game/demo/dm_ending.h"

// The ending objects come with the front end; until then the ending stage
// builds no model set of its own.

void dmEndingBuild() {}
void dmEndingFlush() {}
