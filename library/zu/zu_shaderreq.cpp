#include "library/zu/zu_shaderreq.h"

// Stands for requesting a model's shader programs for now: nothing is requested.
int zuRequestObjectShaders(ZUS_OBJECT*, uint32_t, uint32_t) { return 0; }
