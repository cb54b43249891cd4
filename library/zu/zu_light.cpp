#include "library/zu/zu_light.h"

// Stands for resetting the eight light slots for now: no light is kept yet.
void zuResetLights() {}
