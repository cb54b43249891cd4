// The game's online layer over the local service: start-up, the stats object
// and the two unlocks.
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "game/online/gs_steam.h"
#include "game/online/gs_steam_testhooks.h"
#include "platform/win32/win32_testhooks.h"
#include "tests/platform/steam/steam_fixture.h"

namespace {

// Runs the game's Steam calls against a local service whose failures are chosen by switches. A
// boot starts the service, makes gsSteamStats and requests the stats, which callbacks then copy
// into that object; an unlock needs the object and valid stats. The tests judge the result by the
// console output, the service's call log and the object's fields. The layer keeps global state, so
// it is reset before and after each test.
class GsSteam : public SteamStoreTest {
protected:
    void SetUp() override {
        SteamStoreTest::SetUp();
        gsSteamTestReset();
    }
    // Undoes SetUp in reverse, so the layer lets go before the service fixture beneath it is torn
    // down.
    void TearDown() override {
        gsSteamTestReset();
        SteamStoreTest::TearDown();
    }
    // Starts as the boot does, with the console output of the start kept.
    std::string boot() {
        testing::internal::CaptureStdout();
        gsSteamInit();
        return testing::internal::GetCapturedStdout();
    }
    // Counts log lines equal to the whole text, not lines that merely contain it.
    int logged(const std::string& line) {
        const auto& log = steamTestCallLog();
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
};

TEST_F(GsSteam, AFailedStartPrintsOnceAndLeavesTheGamePlayableAndARetryStarts) {
    switches().failInit = true;
    EXPECT_EQ(boot(), "SteamAPI_Init() failed\n");
    EXPECT_FALSE(gsSteamIsReady());
    EXPECT_EQ(gsSteamStats, nullptr);

    testing::internal::CaptureStdout();
    gsSteamUnlockAchievement(0);  // returns at once
    EXPECT_FALSE(gsSteamUnlockAchievementQuiet(0));
    EXPECT_FALSE(gsSteamEnsureInit());
    // Three calls but one line: neither unlock adds a message to that of the failed start.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SteamAPI_Init() failed\n");

    // The ranking screen's start: the service runs, but no stats object is made.
    switches().failInit = false;
    EXPECT_TRUE(gsSteamEnsureInit());
    EXPECT_TRUE(gsSteamIsReady());
    EXPECT_EQ(gsSteamStats, nullptr);
    switches().callLog = true;
    testing::internal::CaptureStdout();
    gsSteamUnlockAchievement(0);  // does nothing at all
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(steamTestCallLog().empty());

    // A boot after a failed one starts too.
    EXPECT_EQ(boot(), "");
    // The service was already running without a stats object, and the boot still has to make one.
    ASSERT_NE(gsSteamStats, nullptr);
    EXPECT_TRUE(gsSteamStats->statsValid);
}

TEST_F(GsSteam, BootMakesTheStatsObjectAndTheStatsFillIt) {
    EXPECT_EQ(boot(), "");
    ASSERT_TRUE(gsSteamIsReady());
    ASSERT_NE(gsSteamStats, nullptr);
    EXPECT_EQ(gsSteamStats->gameId, SteamUtils()->GetAppID());
    EXPECT_TRUE(gsSteamStats->statsValid);
    // The last record is the one examined, because a fill that stopped early would leave it empty.
    const GS_STEAM_ACH_REC& last = gsSteamStats->achievements[11];
    EXPECT_EQ(last.index, 11);
    EXPECT_STREQ(last.id, "ACH_STAGEF_CLEAR_NO_DAMAGE");
    EXPECT_STREQ(last.name, SteamUserStats()->GetAchievementDisplayAttribute(last.id, "name"));
    EXPECT_STREQ(last.desc, SteamUserStats()->GetAchievementDisplayAttribute(last.id, "desc"));
    EXPECT_FALSE(last.achieved);
}

TEST_F(GsSteam, UnlockSetsOnceAndPersistsAcrossRuns) {
    // Each run is a child process that boots and reports achievement 3.
    auto run = [] {
        // Each child starts with fresh globals while the store outlives it, so the second run can
        // learn of the unlock only from the store.
        const pid_t child = fork();
        if (child == 0) {
            steamTestSwitches()->callLog = true;
            testing::internal::CaptureStdout();
            gsSteamInit();
            gsSteamUnlockAchievement(3);
            const std::string out = testing::internal::GetCapturedStdout();
            const auto& log = steamTestCallLog();
            const int sets = static_cast<int>(
                std::count(log.begin(), log.end(), "SetAchievement ACH_1000_ENE_KILL"));
            const bool printed = out == "ACH_UNLOCK(ACH_1000_ENE_KILL)\n";
            SteamAPI_Shutdown();
            // The exit status carries the number of set calls, or 100 when the output or the
            // achieved mark is wrong. _exit keeps the child from running the exit handlers it
            // shares with the test program.
            _exit(printed && gsSteamStats->achievements[3].achieved ? sets : 100);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child that did not exit normally gives -1, which matches neither expected count.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(), 1);  // the first run sets it
    EXPECT_EQ(run(), 0);  // the second finds it achieved
}

TEST_F(GsSteam, AchievedOnesAreNotSetAgainByEitherUnlock) {
    boot();
    switches().callLog = true;
    testing::internal::CaptureStdout();
    gsSteamUnlockAchievement(5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ACH_UNLOCK(ACH_REACH_END)\n");
    EXPECT_TRUE(gsSteamStats->achievements[5].achieved);  // refreshed by the second request
    EXPECT_EQ(logged("SetAchievement ACH_REACH_END"), 1);
    EXPECT_EQ(logged("StoreStats"), 1);

    testing::internal::CaptureStdout();
    gsSteamUnlockAchievement(5);
    // The quiet unlock answers true for one that is already achieved, though it sets and stores
    // nothing.
    EXPECT_EQ(gsSteamUnlockAchievementQuiet(5), true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged("SetAchievement ACH_REACH_END"), 1);
    EXPECT_EQ(logged("StoreStats"), 1);
}

TEST_F(GsSteam, QuietUnlockReturnsTheStoresResultWithoutRequestOrCallbacks) {
    boot();
    switches().callLog = true;
    EXPECT_TRUE(gsSteamUnlockAchievementQuiet(8));
    // The whole log is compared, so an added stats request would fail here too.
    EXPECT_EQ(steamTestCallLog(),
              (std::vector<std::string>{"SetAchievement ACH_99_CHALLENGE", "StoreStats"}));
    EXPECT_FALSE(gsSteamStats->achievements[8].achieved);  // until stats arrive again

    switches().failIo = true;
    testing::internal::CaptureStderr();
    // Another index than before, so that a store has to be attempted and its failure becomes the
    // result.
    EXPECT_FALSE(gsSteamUnlockAchievementQuiet(9));
    testing::internal::GetCapturedStderr();
}

TEST_F(GsSteam, FailedOrMissingStatsDropTheReport) {
    // An unlock requests the stats twice, before and after its attempt. When requests fail, the
    // boot prints one failure line and the unlock two more; with no user logged on no answer
    // arrives, and just the unlock's own line is printed.
    const struct {
        const char* what;
        bool notLoggedOn;
        EResult result;
        const char* printed;
    } cases[] = {
        {"no user logged on", true, k_EResultOK, "ACH_UNLOCK(ACH_DEFEAT_BOSS)\n"},
        {"stats request failed", false, k_EResultFail,
         "RequestStats - failed, 2\nACH_UNLOCK(ACH_DEFEAT_BOSS)\nRequestStats - failed, 2\n"
         "RequestStats - failed, 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both layers are reset for each case, or the stats object and switches of the first would
        // carry over into the second.
        gsSteamTestReset();
        steamTestReset();
        switches().notLoggedOn = c.notLoggedOn;
        switches().statsResult = c.result;
        testing::internal::CaptureStdout();
        gsSteamInit();
        switches().callLog = true;
        gsSteamUnlockAchievement(1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_FALSE(gsSteamStats->statsValid);
        // Without valid stats the unlock must stop before it reaches the service.
        EXPECT_EQ(logged("SetAchievement ACH_DEFEAT_BOSS"), 0);
    }
}

TEST_F(GsSteam, AFailedStoreAnswerIsPrinted) {
    boot();
    // Failing only after a good boot leaves statsValid true, so the unlock does try to set and
    // store. The store's failure is therefore printed between those of the two requests.
    switches().statsResult = k_EResultFail;
    testing::internal::CaptureStdout();
    gsSteamUnlockAchievement(2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ACH_UNLOCK(ACH_FIRST_TAVRI_EMERALD)\nRequestStats - failed, 2\n"
              "StatsStored - failed, 2\nRequestStats - failed, 2\n");
    EXPECT_TRUE(gsSteamStats->statsValid);  // keeps its value
}

TEST_F(GsSteam, StatsOfAnotherGameChangeNothing) {
    switches().notLoggedOn = true;  // so that no stats arrive by themselves
    boot();
    switches().notLoggedOn = false;
    UserStatsReceived_t other{};
    // The low 32 bits still match, so comparing only those would wrongly accept this answer.
    other.m_nGameID = gsSteamStats->gameId | (uint64_t{1} << 32);  // another high half
    other.m_eResult = k_EResultOK;
    ASSERT_TRUE(steamTestQueueCallback(UserStatsReceived_t::k_iCallback, &other, sizeof(other)));
    other.m_nGameID = gsSteamStats->gameId + 1;
    ASSERT_TRUE(steamTestQueueCallback(UserStatsReceived_t::k_iCallback, &other, sizeof(other)));
    SteamAPI_RunCallbacks();
    EXPECT_FALSE(gsSteamStats->statsValid);
    EXPECT_STREQ(gsSteamStats->achievements[0].name, "");

    // The same object takes the stats of its own game, so the two answers above were refused for
    // their id.
    gsSteamRequestStatsAndRun();
    EXPECT_TRUE(gsSteamStats->statsValid);
}

TEST_F(GsSteam, LongDisplayTextsAreCutToTheirFields) {
    // These are the longest texts that survive, 31 and 99 characters. The cases try an exact fit,
    // one character too many and far too many, and all three must end up the same.
    const std::string name31(31, 'n'), desc99(99, 'd');
    const struct {
        std::string name, desc;
    } cases[] = {
        {name31, desc99},
        {name31 + "x", desc99 + "x"},
        {name31 + std::string(40, 'x'), desc99 + std::string(200, 'x')},
    };
    boot();
    for (const auto& c : cases) {
        steamTestSetDisplayAttribute("ACH_STAGE11_CLEAR", "name", c.name.c_str());
        steamTestSetDisplayAttribute("ACH_STAGE11_CLEAR", "desc", c.desc.c_str());
        gsSteamRequestStatsAndRun();
        EXPECT_EQ(std::string(gsSteamStats->achievements[0].name), name31);
        EXPECT_EQ(std::string(gsSteamStats->achievements[0].desc), desc99);
    }
}

TEST_F(GsSteam, NotRunningMessageBox) {
    // The answer is set beforehand, so the message box does not wait for a user.
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
    // The counter is compared with its earlier value, as other tests may already have raised it.
    const int before = win32TestMessageBoxCount();
    testing::internal::CaptureStderr();
    gsSteamShowNotRunning();
    testing::internal::GetCapturedStderr();
    unsetenv("QUARN_TEST_MESSAGEBOX_ANSWER");
    EXPECT_EQ(win32TestMessageBoxCount(), before + 1);
    EXPECT_STREQ(win32TestLastMessageBoxText(), "Steam must be running to see Leaderboards.\n");
    EXPECT_STREQ(win32TestLastMessageBoxCaption(), "Steam error");
}

}  // namespace
