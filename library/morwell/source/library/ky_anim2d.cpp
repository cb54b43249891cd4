#include "library/morwell/source/library/ky_anim2d.h"

// The least form of the 2D layer: the draw list stays empty.

void kyAnim2DSortDrawList() {}

void kyAnim2DFlush() {}

void kyAnim2DClearDrawList() {}

void kyAnim2DSetCamera() {}
