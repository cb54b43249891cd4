#include "library/morwell/source/library/ky_txb.h"

// Stands in for the texture-bundle preparation until textures are built: prepares nothing.
int kyTxbRelocate(void* /*bundle*/) { return 0; }
