// The service's names of the game's achievements, by achievement index.
#pragma once

#include "game/online/gs_steam.h"

inline constexpr char gsSteamAchievementIds[GS_STEAM_ACHIEVEMENT_COUNT][32] = {
    "ACH_STAGE11_CLEAR",      "ACH_DEFEAT_BOSS",           "ACH_FIRST_TAVRI_EMERALD",
    "ACH_1000_ENE_KILL",      "ACH_SVELKO_IN_ALL_ACT",     "ACH_REACH_END",
    "ACH_UPLOAD_ALL_RECORDS", "ACH_STAGES1_ALL_RINGS",     "ACH_99_CHALLENGE",
    "ACH_ALL_TAVRI_EMERALDS", "ACH_STAGE11_CLEAR_IN_1MIN", "ACH_STAGEF_CLEAR_NO_DAMAGE",
};
