// Operations on the achievement-unlocked flags (game/include/gs_achieve_flags.h).
// Indices outside 0-11 are refused with one line and change nothing.
#pragma once

#include "game/include/gs_achieve_flags.h"

void gsAchieveFlagsClear();
// 1 when the flag is set.
int gsAchieveIsFlagged(int index);
// Unlocks through the online layer when the flag is clear, and sets it.
void gsAchieveUnlockOnce(int index);
// Unlocks through the online layer without looking at the flag.
void gsAchieveUnlockAlways(int index);
