// The stats interface: achievements (steam_stats.cpp) and leaderboards
// (steam_leaderboard.cpp).
#include "platform/steam/steam_internal.h"

namespace {

class LocalUserStats final : public ISteamUserStats {
public:
    bool RequestCurrentStats() override { return steamStatsRequestCurrent(); }
    bool SetAchievement(const char* name) override { return steamStatsSet(name); }
    bool StoreStats() override { return steamStatsStore(); }
    bool GetAchievementAndUnlockTime(const char* name, bool* achieved,
                                     uint32_t* unlockTime) override {
        return steamStatsGet(name, achieved, unlockTime);
    }
    const char* GetAchievementDisplayAttribute(const char* name, const char* key) override {
        return steamStatsDisplayAttribute(name, key);
    }
    int GetAchievementIcon(const char* name) override {
        steamLogCall("GetAchievementIcon %s", steamNameOrNull(name));
        return 0;
    }

    SteamAPICall_t FindLeaderboard(const char* name) override { return steamFindLeaderboard(name); }
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t board,
                                          ELeaderboardUploadScoreMethod method, int32_t score,
                                          const int32_t* details, int detailCount) override {
        return steamUploadScore(board, method, score, details, detailCount);
    }
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t board,
                                              ELeaderboardDataRequest request, int rangeStart,
                                              int rangeEnd) override {
        return steamDownloadEntries(board, request, rangeStart, rangeEnd);
    }
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index,
                                       LeaderboardEntry_t* entry, int32_t* details,
                                       int detailsMax) override {
        return steamDownloadedEntry(entries, index, entry, details, detailsMax);
    }
};

LocalUserStats userStats;

}  // namespace

ISteamUserStats* SteamUserStats() { return steamRunning() ? &userStats : nullptr; }
