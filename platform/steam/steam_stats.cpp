// Achievements: a mirror of the store that SetAchievement changes at once and
// StoreStats writes, in one transaction.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

#include "platform/steam/steam_config.h"
#include "platform/steam/steam_internal.h"

namespace {

struct Achievement {
    bool achieved;
    bool stored;  // achieved and in the store
    uint32_t unlockTime;
};

Achievement achievements[STEAM_ACHIEVEMENT_COUNT];
// A store failed: its unlocks are written by the next store or the shutdown.
bool writePending = false;
std::map<std::pair<std::string, std::string>, std::string> testAttributes;

int indexOf(const char* name) {
    if (name == nullptr)
        return -1;
    for (int i = 0; i < STEAM_ACHIEVEMENT_COUNT; ++i)
        if (std::strcmp(steamAchievementDefs[i].name, name) == 0)
            return i;
    return -1;
}

std::vector<STEAM_STORED_ACHIEVEMENT> unstored() {
    std::vector<STEAM_STORED_ACHIEVEMENT> list;
    for (int i = 0; i < STEAM_ACHIEVEMENT_COUNT; ++i)
        if (achievements[i].achieved && !achievements[i].stored)
            list.push_back({steamAchievementDefs[i].name, achievements[i].unlockTime});
    return list;
}

// Writes every unstored unlock; `added` gets those the store did not hold yet.
bool writeUnstored(std::vector<std::string>* added) {
    if (!steamStoreWriteAchievements(unstored(), added)) {
        writePending = true;
        return false;
    }
    for (Achievement& a : achievements)
        if (a.achieved)
            a.stored = true;
    writePending = false;
    return true;
}

void clearMirror() {
    for (Achievement& a : achievements)
        a = Achievement{};
    writePending = false;
}

}  // namespace

bool steamStatsLoad() {
    std::vector<STEAM_STORED_ACHIEVEMENT> stored;
    if (!steamStoreReadAchievements(&stored))
        return false;
    for (Achievement& a : achievements)
        if (a.stored)
            a = Achievement{};
    for (const STEAM_STORED_ACHIEVEMENT& s : stored) {
        const int i = indexOf(s.name.c_str());
        if (i >= 0)
            achievements[i] = Achievement{true, true, s.unlockTime};
    }
    return true;
}

bool steamStatsRequestCurrent() {
    steamLogCall("RequestCurrentStats");
    if (!steamLoggedOn())
        return false;
    UserStatsReceived_t received{};
    received.m_nGameID = STEAM_APP_ID;
    received.m_eResult = steamStatsLoad() ? steamTestSwitches()->statsResult : k_EResultFail;
    received.m_steamIDUser = CSteamID(STEAM_LOCAL_USER_ID);
    steamQueueCallback(UserStatsReceived_t::k_iCallback, &received, sizeof(received));
    return true;
}

bool steamStatsSet(const char* name) {
    steamLogCall("SetAchievement %s", steamNameOrNull(name));
    const int i = indexOf(name);
    if (!steamRunning() || i < 0)
        return false;
    if (!achievements[i].achieved)
        achievements[i] = Achievement{true, false, static_cast<uint32_t>(std::time(nullptr))};
    return true;
}

bool steamStatsStore() {
    steamLogCall("StoreStats");
    if (!steamLoggedOn())
        return false;
    UserStatsStored_t stored{};
    stored.m_nGameID = STEAM_APP_ID;
    stored.m_eResult = steamTestSwitches()->statsResult;
    // An answer other than OK stores nothing; what was set waits for the next store.
    std::vector<std::string> added;
    if (stored.m_eResult == k_EResultOK && !writeUnstored(&added))
        return false;
    steamQueueCallback(UserStatsStored_t::k_iCallback, &stored, sizeof(stored));
    for (const std::string& name : added) {
        UserAchievementStored_t unlocked{};
        unlocked.m_nGameID = STEAM_APP_ID;
        std::snprintf(unlocked.m_rgchAchievementName, sizeof(unlocked.m_rgchAchievementName), "%s",
                      name.c_str());
        steamQueueCallback(UserAchievementStored_t::k_iCallback, &unlocked, sizeof(unlocked));
    }
    return true;
}

bool steamStatsGet(const char* name, bool* achieved, uint32_t* unlockTime) {
    steamLogCall("GetAchievementAndUnlockTime %s", steamNameOrNull(name));
    const int i = indexOf(name);
    if (!steamRunning() || i < 0)
        return false;
    if (achieved != nullptr)
        *achieved = achievements[i].achieved;
    if (unlockTime != nullptr)
        *unlockTime = achievements[i].achieved ? achievements[i].unlockTime : 0;
    return true;
}

const char* steamStatsDisplayAttribute(const char* name, const char* key) {
    steamLogCall("GetAchievementDisplayAttribute %s %s", steamNameOrNull(name),
                 steamNameOrNull(key));
    const int i = indexOf(name);
    if (!steamRunning() || i < 0 || key == nullptr)
        return "";
    auto replaced = testAttributes.find({name, key});
    if (replaced != testAttributes.end())
        return replaced->second.c_str();
    if (std::strcmp(key, "name") == 0)
        return steamAchievementDefs[i].displayName;
    if (std::strcmp(key, "desc") == 0)
        return steamAchievementDefs[i].description;
    return "";
}

void steamStatsClose() {
    if (writePending)
        writeUnstored(nullptr);
    clearMirror();
}

void steamStatsForget() {
    clearMirror();
    testAttributes.clear();
}

void steamTestSetDisplayAttribute(const char* name, const char* key, const char* value) {
    testAttributes[{name, key}] = value;
}
