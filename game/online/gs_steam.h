// The game's online layer: start-up of the online service, the stats object
// that mirrors the twelve achievements, and the unlock reports.
#pragma once

#include <cstdint>

#include "platform/steam/steam_api.h"

constexpr int GS_STEAM_ACHIEVEMENT_COUNT = 12;

struct GS_STEAM_ACH_REC {
    int32_t index;  // 0..11
    char id[32];    // the service's name of the achievement
    char name[32];  // display name, empty until stats arrive
    char desc[100];
    bool achieved;
    int32_t icon;         // image handle, 0 when none
    uint32_t unlockTime;  // seconds since 1970
};

// One instance, created by gsSteamInit and never destroyed.
class GS_STEAM_STATS {
public:
    GS_STEAM_STATS();

    uint64_t gameId;  // low 32 bits the application id
    bool statsValid;  // true from the first stats received with result OK
    GS_STEAM_ACH_REC achievements[GS_STEAM_ACHIEVEMENT_COUNT];

private:
    void onStatsReceived(UserStatsReceived_t* received);
    void onStatsStored(UserStatsStored_t* stored);
    void onAchievementStored(UserAchievementStored_t* stored);

    CCallback<GS_STEAM_STATS, UserStatsReceived_t> statsReceived;
    CCallback<GS_STEAM_STATS, UserStatsStored_t> statsStored;
    CCallback<GS_STEAM_STATS, UserAchievementStored_t> achievementStored;
};

extern bool gsSteamReady;  // true once the service started; never false again
extern GS_STEAM_STATS* gsSteamStats;

// Boot step: starts the service once and creates the stats object; without
// the service a console line, and the game goes on.
void gsSteamInit();
// Starts the service when it is not running (no stats object); false when it
// cannot start.
bool gsSteamEnsureInit();
bool gsSteamIsReady();
// "Steam must be running to see Leaderboards." in a message box.
void gsSteamShowNotRunning();
// Asks for the current stats when a user is logged on; the request's result.
bool gsSteamRequestStats();
// The same, then runs the callbacks.
void gsSteamRequestStatsAndRun();
// Reports achievement 0..11 as earned, unless the service already has it.
void gsSteamUnlockAchievement(int32_t index);
// The same without console line, stats request or callback run: false while
// no stats arrived, true when already achieved, otherwise the store's result.
bool gsSteamUnlockAchievementQuiet(int32_t index);
