#include "game/gimmick/gm_gmk_build.h"

// The families come with their own issues; until then no family builds or
// releases a model set, and the state words do not exist yet.

void gmGmkSsArrowBuild() {}
void gmGmkSsArrowRelease() {}
void gmGmkSsSquareBuild() {}
void gmGmkSsSquareRelease() {}
void gmGmkSsCircleBuild() {}
void gmGmkSsCircleRelease() {}
void gmGmkSsEnduranceBuild() {}
void gmGmkSsEnduranceRelease() {}
void gmGmkSsGoalBuild() {}
void gmGmkSsGoalRelease() {}
void gmGmkSsEmeraldBuild() {}
void gmGmkSsEmeraldRelease() {}
void gmGmkSsTimeBuild() {}
void gmGmkSsTimeRelease() {}
void gmGmkSsRingGateBuild() {}
void gmGmkSsRingGateRelease() {}
void gmGmkSsOblongBuild() {}
void gmGmkSsOblongRelease() {}
