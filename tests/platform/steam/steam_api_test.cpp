// Start-up and shutdown, registrations and when results are delivered.
#include <vector>

#include "platform/steam/steam_api.h"
#include "tests/platform/steam/steam_fixture.h"

namespace {

using SteamApi = SteamStoreTest;

// Records every callback and call result it gets.
struct Listener {
    std::vector<int> received;  // callback ids, in order
    std::vector<bool> ioFailures;
    LeaderboardFindResult_t lastFind{};
    CCallback<Listener, UserStatsReceived_t> stats;
    CCallback<Listener, UserStatsStored_t> stored;
    CCallResult<Listener, LeaderboardFindResult_t> find;
    // While this is set, each stats result makes the handler send a new request from inside the
    // running pass.
    ISteamUserStats* askAgainFrom = nullptr;  // a stats handler that asks again

    // Records first, then asks again, then tries a nested pass. If that nested pass delivered
    // anything, the new answer would add a second 1101 within the outer pass and the ordering test
    // would fail.
    void onStats(UserStatsReceived_t*) {
        received.push_back(UserStatsReceived_t::k_iCallback);
        if (askAgainFrom != nullptr)
            askAgainFrom->RequestCurrentStats();
        SteamAPI_RunCallbacks();  // a pass from inside a handler does nothing
    }
    void onStored(UserStatsStored_t*) { received.push_back(UserStatsStored_t::k_iCallback); }
    void onFind(LeaderboardFindResult_t* result, bool ioFailure) {
        received.push_back(LeaderboardFindResult_t::k_iCallback);
        ioFailures.push_back(ioFailure);
        // Copied so that the tests can look at the result after the handler has returned.
        lastFind = *result;
    }
    // The callbacks are default constructed and hear nothing until they are registered here. The
    // find result is bound separately, with Set, for each call.
    void listen() {
        stats.Register(this, &Listener::onStats);
        stored.Register(this, &Listener::onStored);
    }
};

TEST_F(SteamApi, FailedStartLeavesNothingRunningAndMayBeRetried) {
    // The switch is set before the start, so the first SteamAPI_Init fails and every interface
    // getter has to give null.
    switches().failInit = true;
    EXPECT_FALSE(SteamAPI_Init());
    EXPECT_EQ(SteamUser(), nullptr);
    EXPECT_EQ(SteamUserStats(), nullptr);
    EXPECT_EQ(SteamUtils(), nullptr);
    EXPECT_EQ(SteamFriends(), nullptr);
    SteamAPI_RunCallbacks();  // does nothing

    switches().failInit = false;
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_TRUE(SteamAPI_Init());  // already running
    ASSERT_NE(SteamUser(), nullptr);
    EXPECT_TRUE(SteamUser()->BLoggedOn());
    EXPECT_EQ(SteamUser()->GetSteamID(), CSteamID(STEAM_LOCAL_USER_ID));
    EXPECT_NE(SteamUtils()->GetAppID(), 0u);

    // After a shutdown the getters go back to null, as after the failed start.
    SteamAPI_Shutdown();
    EXPECT_EQ(SteamUserStats(), nullptr);
}

TEST_F(SteamApi, ResultsArriveOnlyInsideRunCallbacksAndWhatHandlersAskWaitsAPass) {
    ASSERT_TRUE(SteamAPI_Init());
    Listener listener;
    listener.listen();
    listener.askAgainFrom = SteamUserStats();

    // Two requests are now waiting: the stats callback (1101) and the leaderboard call result
    // (1104). Both kinds share one order of delivery.
    ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
    listener.find.Set(SteamUserStats()->FindLeaderboard("007"), &listener, &Listener::onFind);
    EXPECT_TRUE(listener.received.empty());  // never inside the request

    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.received, (std::vector<int>{1101, 1104}));  // in the order asked
    // A call result is used up by its delivery, while a callback registration stays and can fire
    // again.
    EXPECT_FALSE(listener.find.IsActive());
    EXPECT_EQ(listener.lastFind.m_bLeaderboardFound, 1);

    // The handler asked again: that answer comes with the next pass, once.
    listener.askAgainFrom = nullptr;
    // Clearing askAgainFrom ends the chain. Otherwise this pass would queue yet another request
    // and the last pass would bring a fourth entry.
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.received, (std::vector<int>{1101, 1104, 1101}));
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.received.size(), 3u);
}

TEST_F(SteamApi, CallbacksGoToEveryRegistrationOfTheirIdAndStopWhenUnregistered) {
    ASSERT_TRUE(SteamAPI_Init());
    Listener a, b;
    a.listen();
    // Only the stats callback is registered for b, so the stored result (1102) must not reach it.
    b.stats.Register(&b, &Listener::onStats);
    ASSERT_TRUE(SteamUserStats()->StoreStats());  // a stored callback: only a listens
    SteamUserStats()->RequestCurrentStats();
    SteamAPI_RunCallbacks();
    // StoreStats was asked before RequestCurrentStats, hence 1102 before 1101.
    EXPECT_EQ(a.received, (std::vector<int>{1102, 1101}));
    EXPECT_EQ(b.received, (std::vector<int>{1101}));

    // The registration of a stays, so its count goes from 2 to 3 while b keeps its single entry.
    b.stats.Unregister();
    SteamUserStats()->RequestCurrentStats();
    SteamAPI_RunCallbacks();
    EXPECT_EQ(a.received.size(), 3u);
    EXPECT_EQ(b.received.size(), 1u);
}

TEST_F(SteamApi, CallResultSetReplacesAPendingOneAndCancelDropsIt) {
    ASSERT_TRUE(SteamAPI_Init());
    Listener listener;
    ISteamUserStats* stats = SteamUserStats();

    const SteamAPICall_t first = stats->FindLeaderboard("001");
    listener.find.Set(first, &listener, &Listener::onFind);
    // The first call is still pending. Binding the same object to a new call lets go of the first,
    // whose result then reaches no handler.
    listener.find.Set(stats->FindLeaderboard("002"), &listener, &Listener::onFind);
    SteamAPI_RunCallbacks();
    ASSERT_EQ(listener.received.size(), 1u);  // only the second
    // A board's handle is its number plus one, so 3 means "002". The replaced call for "001" would
    // have given 2.
    EXPECT_EQ(listener.lastFind.m_hSteamLeaderboard, 3u);

    listener.find.Set(stats->FindLeaderboard("003"), &listener, &Listener::onFind);
    // The call itself was made, but with its binding gone the next pass delivers nothing and the
    // count stays at 1.
    listener.find.Cancel();
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.received.size(), 1u);

    // Registering by hand works the same way as the member's Set.
    const SteamAPICall_t call = stats->FindLeaderboard("004");
    // The object still holds the handler from its earlier Set. The binding is made and withdrawn
    // before the pass, so nothing arrives.
    SteamAPI_RegisterCallResult(&listener.find, call);
    SteamAPI_UnregisterCallResult(&listener.find, call);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.received.size(), 1u);
}

TEST_F(SteamApi, ZeroCallHandleBindsNothing) {
    ASSERT_TRUE(SteamAPI_Init());
    // Makes the request return handle 0, the value for "no call". Set must then leave the object
    // inactive.
    switches().zeroCallHandle = true;
    Listener listener;
    const SteamAPICall_t call = SteamUserStats()->FindLeaderboard("005");
    EXPECT_EQ(call, 0u);
    listener.find.Set(call, &listener, &Listener::onFind);
    EXPECT_FALSE(listener.find.IsActive());
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(listener.received.empty());
}

TEST_F(SteamApi, ShutdownDropsPendingResults) {
    ASSERT_TRUE(SteamAPI_Init());
    Listener listener;
    listener.listen();
    SteamUserStats()->RequestCurrentStats();
    listener.find.Set(SteamUserStats()->FindLeaderboard("006"), &listener, &Listener::onFind);
    // One callback and one call result are pending at this point. Neither may turn up in the pass
    // after the restart.
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(listener.received.empty());
}

TEST_F(SteamApi, NotLoggedOnRefusesRequests) {
    ASSERT_TRUE(SteamAPI_Init());
    // Switched after a successful start: the interfaces still exist, but requests are refused with
    // false, or with handle 0 where a call handle is returned.
    switches().notLoggedOn = true;
    EXPECT_FALSE(SteamUser()->BLoggedOn());
    EXPECT_FALSE(SteamUserStats()->RequestCurrentStats());
    EXPECT_FALSE(SteamUserStats()->StoreStats());
    EXPECT_EQ(SteamUserStats()->FindLeaderboard("000"), 0u);
}

TEST_F(SteamApi, CallLogRecordsCallsWithTheirArguments) {
    // Switched on before the start, so that SteamAPI_Init is itself the first entry. An argument
    // follows the call's name after a space.
    switches().callLog = true;
    ASSERT_TRUE(SteamAPI_Init());
    SteamUserStats()->SetAchievement("ACH_REACH_END");
    SteamUserStats()->FindLeaderboard("012");
    SteamAPI_RunCallbacks();
    EXPECT_EQ(steamTestCallLog(),
              (std::vector<std::string>{"SteamAPI_Init", "SetAchievement ACH_REACH_END",
                                        "FindLeaderboard 012", "SteamAPI_RunCallbacks"}));
    steamTestClearCallLog();
    // The log is emptied and switched off, so the next pass must leave no entry.
    switches().callLog = false;
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(steamTestCallLog().empty());
}

}  // namespace
