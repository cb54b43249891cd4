#include "library/zu/zu_objbuf.h"

// Stands for building a model object's device buffers for now: nothing is built.
int zuBuildObject(ZUS_OBJECT*, ZUS_OBJECT*, uint32_t) { return 0; }
// Stands for releasing a model object's device buffers for now.
void zuReleaseObjectBuffers(ZUS_OBJECT*) {}
