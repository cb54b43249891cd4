// The service's configuration of the game: its application id, the
// achievements it knows and the leaderboards with their sort order. On the
// real service these are set up outside the program.
#pragma once

#include <cstdint>

#include "platform/steam/steam_api.h"

constexpr AppId_t STEAM_APP_ID = 1208601;

struct STEAM_ACHIEVEMENT_DEF {
    const char* name;  // the id the game passes
    const char* displayName;
    const char* description;
};

constexpr int STEAM_ACHIEVEMENT_COUNT = 12;
inline constexpr STEAM_ACHIEVEMENT_DEF steamAchievementDefs[STEAM_ACHIEVEMENT_COUNT] = {
    {"ACH_STAGE11_CLEAR", "First Steps", "Clear the first act."},
    {"ACH_DEFEAT_BOSS", "Boss Breaker", "Defeat a zone boss."},
    {"ACH_FIRST_TAVRI_EMERALD", "First Gem", "Win a gem in a special stage."},
    {"ACH_1000_ENE_KILL", "Thousand Down", "Defeat 1000 enemies."},
    {"ACH_SVELKO_IN_ALL_ACT", "Super Everywhere", "Clear every act in the super form."},
    {"ACH_REACH_END", "The End", "See the ending."},
    {"ACH_UPLOAD_ALL_RECORDS", "On Every Board", "Send a score and a time for every stage."},
    {"ACH_STAGES1_ALL_RINGS", "Ring Keeper", "Collect every ring of the first special stage."},
    {"ACH_99_CHALLENGE", "Lives to Spare", "Hold 100 lives."},
    {"ACH_ALL_TAVRI_EMERALDS", "All Seven", "Win a special stage holding all seven gems."},
    {"ACH_STAGE11_CLEAR_IN_1MIN", "One Minute", "Clear the first act within one minute."},
    {"ACH_STAGEF_CLEAR_NO_DAMAGE", "Untouched", "Clear the final stage without taking damage."},
};

// Leaderboards "000".."143": board = rank stage x 6 + kind x 3 + variant.
constexpr int STEAM_BOARD_COUNT = 144;

// Score boards (kind 1) rank higher first. Time boards (kind 0) rank lower
// first, except those of the special stages (rank stages 17-23), which hold
// the time left.
constexpr bool steamBoardHigherIsBetter(int board) {
    const int rankStage = board / 6;
    const int kind = board % 6 / 3;
    return kind == 1 || (rankStage >= 17 && rankStage <= 23);
}
