// Settings and services of the online layer beyond the service's calls: where
// the store lives, the failure switches for tests, the call log and a few
// ways for tests to put other users and answers into the service.
//
// The store is one SQLite file: $QUARN_STEAM_STORE when set, otherwise
// "quarn/online.db" under $XDG_DATA_HOME (default ~/.local/share). A missing
// store is created; one that is corrupt, of another program or locked is
// reported once on stderr, and the service then behaves as if it were not
// running (SteamAPI_Init fails, and may be retried).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/steam/steam_api.h"

// The file the next SteamAPI_Init opens.
std::string steamStorePath();

// The local user's id (GetSteamID) and the id the service's callbacks carry.
constexpr uint64_t STEAM_LOCAL_USER_ID = 1;

// Failure switches, read at each call. Defaults: everything works.
struct STEAM_TEST_SWITCHES {
    bool failInit = false;              // SteamAPI_Init returns false
    bool notLoggedOn = false;           // BLoggedOn false; stats and board requests refused
    EResult statsResult = k_EResultOK;  // the result of stats received and stored
    bool boardNotFound = false;         // FindLeaderboard finds no board
    bool failIo = false;                // every read or write of the store fails
    bool zeroCallHandle = false;        // board requests give call handle 0
    bool callLog = false;               // record every call in the call log
};
STEAM_TEST_SWITCHES* steamTestSwitches();

// The calls made while the log switch was on, one line each: the call's name
// and its arguments ("SetAchievement ACH_X", "FindLeaderboard 007").
const std::vector<std::string>& steamTestCallLog();
void steamTestClearCallLog();

// Shuts the service down and forgets every registration, switch and log line.
void steamTestReset();

// Queues a callback as if the service had sent it (while running).
bool steamTestQueueCallback(int callbackId, const void* data, size_t size);

// Another user of the service: a persona name, and whether the local user
// counts them as a friend (while running; written to the store).
bool steamTestAddUser(uint64_t user, const char* name, bool isFriend);
// A keep-best upload made by another user (while running).
bool steamTestUploadAs(uint64_t user, int board, int32_t score, int32_t detail);

// Replaces a display attribute of an achievement until the next reset.
void steamTestSetDisplayAttribute(const char* name, const char* key, const char* value);
