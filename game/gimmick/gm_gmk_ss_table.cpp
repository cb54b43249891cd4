// The special-stage gimmicks' constant tables: the endurance block's colours
// and scales, the oblong's colour cycle, the time item's bonus and its effect
// rows by language.
#include "game/gimmick/gm_gmk_ss.h"

constexpr int32_t gmGmkSsEnduranceColors[5] = {0, 3, 2, 4, 1};
constexpr FX32 gmGmkSsEnduranceScales[5] = {4096, 2867, 3276, 3686, 4096};
constexpr int32_t gmGmkSsOblongColors[4] = {68, 67, 66, 65};
constexpr int32_t gmGmkSsTimeBonus[3] = {300, 600, 900};
constexpr int32_t gmGmkSsTimeLanguageRows[6] = {16, 12, 14, 15, 10, 13};
