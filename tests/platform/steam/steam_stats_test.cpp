// Achievements: setting, storing, what the store answers, and persistence.
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/steam/steam_api.h"
#include "tests/platform/steam/steam_fixture.h"

namespace {

using SteamStats = SteamStoreTest;

// Unlike a listener that registers on demand, this one is registered by its member initializers as
// soon as it is built. The callbacks hold `this`, so it must not be copied. They are declared
// after the vectors and are therefore destroyed before them.
struct StatsListener {
    std::vector<EResult> stored;
    std::vector<std::string> unlocked;
    std::vector<EResult> received;
    CCallback<StatsListener, UserStatsStored_t> storedCallback{this, &StatsListener::onStored};
    CCallback<StatsListener, UserAchievementStored_t> unlockedCallback{this,
                                                                       &StatsListener::onUnlocked};
    CCallback<StatsListener, UserStatsReceived_t> receivedCallback{this,
                                                                   &StatsListener::onReceived};

    void onStored(UserStatsStored_t* p) { stored.push_back(p->m_eResult); }
    void onUnlocked(UserAchievementStored_t* p) { unlocked.emplace_back(p->m_rgchAchievementName); }
    void onReceived(UserStatsReceived_t* p) { received.push_back(p->m_eResult); }
};

// Also checks on every call that an unlock time is present exactly when the achievement is
// achieved.
bool achieved(const char* name) {
    bool a = false;
    uint32_t time = 0;
    EXPECT_TRUE(SteamUserStats()->GetAchievementAndUnlockTime(name, &a, &time));
    EXPECT_EQ(time != 0, a);
    return a;
}

// Runs `body` in a child process, as a separate run of the program would.
template <class Body>
int inChild(Body body) {
    // The body's return value travels as the exit status, which carries only 8 bits, so bodies
    // return small codes. _exit skips the exit handlers and the flushing of buffers inherited from
    // the parent. A child that dies from a signal gives -1. A failed expectation inside the child
    // would not be seen by the parent.
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SteamStats, StoreStatsAnswersStoredThenOneUnlockPerNewAchievement) {
    ASSERT_TRUE(SteamAPI_Init());
    ISteamUserStats* stats = SteamUserStats();
    StatsListener listener;
    EXPECT_FALSE(stats->SetAchievement("ACH_NOT_THERE"));
    EXPECT_FALSE(achieved("ACH_REACH_END"));

    ASSERT_TRUE(stats->SetAchievement("ACH_REACH_END"));
    ASSERT_TRUE(stats->SetAchievement("ACH_DEFEAT_BOSS"));
    EXPECT_TRUE(achieved("ACH_REACH_END"));  // at once, before the store
    ASSERT_TRUE(stats->StoreStats());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.stored, (std::vector<EResult>{k_EResultOK}));
    // The unlocks do not come in the order of the SetAchievement calls: ACH_REACH_END was set
    // first but arrives second.
    EXPECT_EQ(listener.unlocked, (std::vector<std::string>{"ACH_DEFEAT_BOSS", "ACH_REACH_END"}));

    // Setting an achieved one again unlocks nothing new.
    ASSERT_TRUE(stats->SetAchievement("ACH_REACH_END"));
    ASSERT_TRUE(stats->StoreStats());
    SteamAPI_RunCallbacks();
    // Each store is answered, so this count grows to 2, while the unlock count stays at the 2 from
    // the first round.
    EXPECT_EQ(listener.stored.size(), 2u);
    EXPECT_EQ(listener.unlocked.size(), 2u);
}

TEST_F(SteamStats, DisplayAttributesByKey) {
    ASSERT_TRUE(SteamAPI_Init());
    ISteamUserStats* stats = SteamUserStats();
    EXPECT_STRNE(stats->GetAchievementDisplayAttribute("ACH_99_CHALLENGE", "name"), "");
    EXPECT_STRNE(stats->GetAchievementDisplayAttribute("ACH_99_CHALLENGE", "desc"), "");
    // An unknown key and an unknown achievement both give an empty string, not null.
    EXPECT_STREQ(stats->GetAchievementDisplayAttribute("ACH_99_CHALLENGE", "colour"), "");
    EXPECT_STREQ(stats->GetAchievementDisplayAttribute("ACH_NOT_THERE", "name"), "");
    EXPECT_EQ(stats->GetAchievementIcon("ACH_99_CHALLENGE"), 0);
}

TEST_F(SteamStats, AFailingAnswerStoresNothingAndTheNextStoreWrites) {
    ASSERT_TRUE(SteamAPI_Init());
    StatsListener listener;
    // The requests themselves still return true. The failure shows only in the result that the
    // pass delivers.
    switches().statsResult = k_EResultFail;
    ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
    SteamUserStats()->SetAchievement("ACH_REACH_END");
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.received, (std::vector<EResult>{k_EResultFail}));
    EXPECT_EQ(listener.stored, (std::vector<EResult>{k_EResultFail}));
    EXPECT_TRUE(listener.unlocked.empty());

    switches().statsResult = k_EResultOK;
    // The achievement is not set again: it was still waiting after the failed store, so this store
    // writes it and announces the unlock.
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.unlocked, (std::vector<std::string>{"ACH_REACH_END"}));
}

TEST_F(SteamStats, StoredAchievementsOutliveTheProcessAndUnstoredOnesDoNot) {
    // The parent never starts the layer itself. Both children inherit the store path that SetUp
    // put in the environment, so the second reads the file the first wrote. Exit code 1 means that
    // the start failed, 2 that a later step did.
    const int wrote = inChild([] {
        if (!SteamAPI_Init())
            return 1;
        SteamUserStats()->SetAchievement("ACH_1000_ENE_KILL");
        if (!SteamUserStats()->StoreStats())
            return 2;
        // Set after the store and followed by a shutdown, which must not write it.
        SteamUserStats()->SetAchievement("ACH_REACH_END");  // never stored
        SteamAPI_Shutdown();
        return 0;
    });
    ASSERT_EQ(wrote, 0);
    const int read = inChild([] {
        if (!SteamAPI_Init())
            return 1;
        // Both flags start at the wrong answer, so a lookup that leaves them untouched makes the
        // test fail.
        bool kills = false, end = true;
        uint32_t time = 0, unused = 0;
        SteamUserStats()->GetAchievementAndUnlockTime("ACH_1000_ENE_KILL", &kills, &time);
        SteamUserStats()->GetAchievementAndUnlockTime("ACH_REACH_END", &end, &unused);
        // The conditional applies to the whole && chain: 0 only if the stored achievement has its
        // time and the other one is not achieved.
        return kills && time != 0 && !end ? 0 : 2;
    });
    EXPECT_EQ(read, 0);
}

}  // namespace
