/*
 * Starts the Steam API and keeps one stats object that mirrors the service's achievement records.
 * Start-up creates the object; its constructor registers the callbacks and then requests the
 * stats. The answer comes back through SteamAPI_RunCallbacks, fills the records and sets
 * statsValid, which both unlock calls need before they set and store an achievement. gsSteamReady
 * and gsSteamStats are the shared state: while the service has not started, the object stays null
 * and the unlock calls return early.
 */
#include "game/online/gs_steam.h"

#include <cstdio>
#include <cstring>

#include "game/online/gs_steam_ids.h"
#include "game/online/gs_steam_testhooks.h"
#include "platform/win32/windows.h"

bool gsSteamReady = false;
GS_STEAM_STATS* gsSteamStats = nullptr;

namespace {

bool validIndex(int32_t index) { return index >= 0 && index < GS_STEAM_ACHIEVEMENT_COUNT; }

}  // namespace

GS_STEAM_STATS::GS_STEAM_STATS() : gameId(0), statsValid(false), achievements{} {
    // The handlers are registered before the request at the end of the constructor, so that its
    // answer finds them in place.
    statsReceived.Register(this, &GS_STEAM_STATS::onStatsReceived);
    statsStored.Register(this, &GS_STEAM_STATS::onStatsStored);
    achievementStored.Register(this, &GS_STEAM_STATS::onAchievementStored);
    ISteamUtils* utils = SteamUtils();
    gameId = utils != nullptr ? utils->GetAppID() : 0;
    for (int32_t i = 0; i < GS_STEAM_ACHIEVEMENT_COUNT; ++i) {
        achievements[i].index = i;
        // Copies all 32 bytes of a table row, terminator included; the record's id and the table's
        // rows must keep the same size.
        std::memcpy(achievements[i].id, gsSteamAchievementIds[i], sizeof(achievements[i].id));
    }
    gsSteamRequestStats();
}

void GS_STEAM_STATS::onStatsReceived(UserStatsReceived_t* received) {
    if (received->m_nGameID != gameId)
        return;
    if (received->m_eResult != k_EResultOK) {
        std::printf("RequestStats - failed, %d\n", static_cast<int>(received->m_eResult));
        return;
    }
    // Stays true once set: a later failed answer returns above and leaves the flag and the records
    // as they were.
    statsValid = true;
    ISteamUserStats* stats = SteamUserStats();
    if (stats == nullptr)
        return;
    for (GS_STEAM_ACH_REC& rec : achievements) {
        stats->GetAchievementAndUnlockTime(rec.id, &rec.achieved, &rec.unlockTime);
        std::snprintf(rec.name, sizeof(rec.name), "%s",
                      stats->GetAchievementDisplayAttribute(rec.id, "name"));
        std::snprintf(rec.desc, sizeof(rec.desc), "%s",
                      stats->GetAchievementDisplayAttribute(rec.id, "desc"));
        rec.icon = stats->GetAchievementIcon(rec.id);
    }
}

void GS_STEAM_STATS::onStatsStored(UserStatsStored_t* stored) {
    if (stored->m_nGameID != gameId)
        return;
    if (stored->m_eResult != k_EResultOK)
        std::printf("StatsStored - failed, %d\n", static_cast<int>(stored->m_eResult));
}

// The achieved flags come back with the next stats received.
void GS_STEAM_STATS::onAchievementStored(UserAchievementStored_t*) {}

// A failed start is not remembered, so the next call tries again. Every successful call also runs
// the callbacks once, even when the service was already up.
bool gsSteamEnsureInit() {
    if (!gsSteamReady) {
        gsSteamReady = SteamAPI_Init();
        if (!gsSteamReady) {
            std::fputs("SteamAPI_Init() failed\n", stdout);
            return false;
        }
    }
    SteamAPI_RunCallbacks();
    return true;
}

void gsSteamInit() {
    if (!gsSteamEnsureInit())
        return;
    if (gsSteamStats == nullptr)
        gsSteamStats = new GS_STEAM_STATS;
    SteamAPI_RunCallbacks();
}

bool gsSteamIsReady() { return gsSteamReady; }

void gsSteamShowNotRunning() {
    MessageBoxA(nullptr, "Steam must be running to see Leaderboards.\n", "Steam error", MB_OK);
}

bool gsSteamRequestStats() {
    ISteamUserStats* stats = SteamUserStats();
    ISteamUser* user = SteamUser();
    if (stats == nullptr || user == nullptr || !user->BLoggedOn())
        return false;
    return stats->RequestCurrentStats();
}

void gsSteamRequestStatsAndRun() {
    gsSteamRequestStats();
    SteamAPI_RunCallbacks();
}

void gsSteamUnlockAchievement(int32_t index) {
    if (gsSteamStats == nullptr || !validIndex(index))
        return;
    GS_STEAM_ACH_REC& rec = gsSteamStats->achievements[index];
    std::printf("ACH_UNLOCK(%s)\n", rec.id);
    // Asks for fresh stats and runs the callbacks before the test below, since rec.achieved
    // changes only when stats are received.
    gsSteamRequestStatsAndRun();
    ISteamUserStats* stats = SteamUserStats();
    if (stats != nullptr && gsSteamStats->statsValid && !rec.achieved) {
        stats->SetAchievement(rec.id);
        stats->StoreStats();
    }
    gsSteamRequestStatsAndRun();
}

bool gsSteamUnlockAchievementQuiet(int32_t index) {
    if (gsSteamStats == nullptr || !validIndex(index) || !gsSteamStats->statsValid)
        return false;
    GS_STEAM_ACH_REC& rec = gsSteamStats->achievements[index];
    // Already achieved counts as success, and nothing is sent.
    if (rec.achieved)
        return true;
    ISteamUserStats* stats = SteamUserStats();
    if (stats == nullptr)
        return false;
    stats->SetAchievement(rec.id);
    return stats->StoreStats();
}

void gsSteamTestReset() {
    delete gsSteamStats;
    gsSteamStats = nullptr;
    gsSteamReady = false;
}
