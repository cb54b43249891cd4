#include "game/gimmick/gm_gmk_build.h"

// The families come with their own issues; until then no family builds or
// releases a model set, and the state words do not exist yet.

void gmGmkBeltConvBuild() {}
void gmGmkBeltConvRelease() {}
void gmGmkGearBuild() {}
void gmGmkGearRelease() {}
