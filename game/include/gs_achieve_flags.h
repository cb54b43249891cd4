// The achievement-unlocked flags: one per achievement, so that each is handed
// to the online layer at most once while the program runs. Not saved.
#pragma once

#include <cstdint>

constexpr int GS_ACHIEVE_COUNT = 12;

struct GS_ACHIEVE_FLAGS {
    int32_t unlocked[GS_ACHIEVE_COUNT];  // index: the achievement 0-11; 1 once unlocked
};

extern GS_ACHIEVE_FLAGS gsAchieveFlags;
