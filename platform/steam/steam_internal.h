// What the files of the online layer share: the delivery queue, the call log,
// the achievement mirror, the leaderboard calls and the SQLite store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/steam/steam_api.h"
#include "platform/steam/steam_layer.h"

// steam_api.cpp
bool steamRunning();
bool steamLoggedOn();
void steamLogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A name argument as the call log shows it ("(null)" for none).
inline const char* steamNameOrNull(const char* name) { return name != nullptr ? name : "(null)"; }
// Queues a callback for the next pass.
void steamQueueCallback(int callbackId, const void* data, size_t size);
// Queues a call result for the next pass and returns its handle; the
// downloaded entries named are released once it was delivered or dropped.
SteamAPICall_t steamQueueCallResult(int callbackId, const void* data, size_t size, bool ioFailure,
                                    SteamLeaderboardEntries_t entries);

// steam_stats.cpp: the achievements as the service holds them.
bool steamStatsLoad();  // takes what the store holds, keeps what is set and not yet stored
bool steamStatsRequestCurrent();
bool steamStatsSet(const char* name);
bool steamStatsStore();
bool steamStatsGet(const char* name, bool* achieved, uint32_t* unlockTime);
const char* steamStatsDisplayAttribute(const char* name, const char* key);
// Writes what a failed store left and drops the mirror (set and not stored
// is dropped, as the service does at shutdown).
void steamStatsClose();
void steamStatsForget();  // also drops the test's display attributes

// steam_leaderboard.cpp
SteamAPICall_t steamFindLeaderboard(const char* name);
SteamAPICall_t steamUploadScore(SteamLeaderboard_t board, ELeaderboardUploadScoreMethod method,
                                int32_t score, const int32_t* details, int detailCount);
SteamAPICall_t steamDownloadEntries(SteamLeaderboard_t board, ELeaderboardDataRequest request,
                                    int rangeStart, int rangeEnd);
bool steamDownloadedEntry(SteamLeaderboardEntries_t entries, int index, LeaderboardEntry_t* entry,
                          int32_t* details, int detailsMax);
void steamReleaseEntries(SteamLeaderboardEntries_t entries);
void steamReleaseAllEntries();

// steam_store.cpp: every write is one transaction; a failed read or write is
// reported on stderr once until the store works again.
bool steamStoreOpen();  // false (reported once) when the store cannot be used
void steamStoreClose();

struct STEAM_STORED_ACHIEVEMENT {
    std::string name;
    uint32_t unlockTime;
};
bool steamStoreReadAchievements(std::vector<STEAM_STORED_ACHIEVEMENT>* out);
// Writes the unlocks that are not stored yet; `added` gets those that were new.
bool steamStoreWriteAchievements(const std::vector<STEAM_STORED_ACHIEVEMENT>& unlocks,
                                 std::vector<std::string>* added);

struct STEAM_UPLOAD_RESULT {
    bool changed;
    int rankNew;
    int rankPrevious;  // 0 when there was no entry
};
// Keep-best upload; ties rank in the order their scores were first reached.
bool steamStoreUpload(int board, uint64_t user, int32_t score, int detailCount, int32_t detail,
                      STEAM_UPLOAD_RESULT* result);

struct STEAM_STORED_ENTRY {
    uint64_t user;
    int32_t rank;  // 1-based
    int32_t score;
    int32_t detailCount;
    int32_t detail;
};
bool steamStoreDownload(int board, ELeaderboardDataRequest request, int rangeStart, int rangeEnd,
                        uint64_t user, std::vector<STEAM_STORED_ENTRY>* out);

bool steamStoreSetUser(uint64_t user, const char* name, bool isFriend);
// Null for a user the store does not know.
const char* steamStoreUserName(uint64_t user);
