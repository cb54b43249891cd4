#include "game/gimmick/gm_gimmick.h"

// The gimmicks come with their own subsystem; until then they have no lights
// and no tables.

void gmGmkBreakLandSetLights() {}
void gmGmkGearSetLight() {}
void gmGmkSpineSetLight() {}

void gmGmkTpTurnReset() {}
void gmGmkSwitchClearTable() {}
void gmGmkPPillarClearGroups() {}
void gmGmkDynamiteClearTable() {}
