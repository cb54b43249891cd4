/*
 * Keeps one flag per achievement, so that gsAchieveUnlockOnce passes each to the online layer a
 * single time until gsAchieveFlagsClear wipes them, while gsAchieveUnlockAlways neither reads nor
 * sets them.
 */
#include "game/online/gs_achieve_flags.h"

#include <cstdio>
#include <cstring>

#include "game/online/gs_steam.h"

GS_ACHIEVE_FLAGS gsAchieveFlags;

namespace {

bool validIndex(int index, const char* what) {
    if (index >= 0 && index < GS_ACHIEVE_COUNT)
        return true;
    std::fprintf(stderr, "%s: no achievement %d\n", what, index);
    return false;
}

}  // namespace

void gsAchieveFlagsClear() { std::memset(&gsAchieveFlags, 0, sizeof gsAchieveFlags); }

int gsAchieveIsFlagged(int index) {
    if (!validIndex(index, "gsAchieveIsFlagged"))
        return 0;
    return gsAchieveFlags.unlocked[index] != 0 ? 1 : 0;
}

void gsAchieveUnlockOnce(int index) {
    if (!validIndex(index, "gsAchieveUnlockOnce") || gsAchieveFlags.unlocked[index] != 0)
        return;
    // The flag goes up before the report and does not depend on its outcome.
    gsAchieveFlags.unlocked[index] = 1;
    gsSteamUnlockAchievement(index);
}

void gsAchieveUnlockAlways(int index) {
    if (validIndex(index, "gsAchieveUnlockAlways"))
        gsSteamUnlockAchievement(index);
}
