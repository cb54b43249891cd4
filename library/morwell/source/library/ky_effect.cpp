#include "library/morwell/source/library/ky_effect.h"

// Stands in for the effect-data resolver until effects are built: resolves nothing.
int kyEffectDataRelocate(void* /*data*/) { return 0; }
