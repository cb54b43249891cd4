// Leaderboards: find by name, keep-best upload and downloads, each answered by
// a call result. A board's handle is its number plus 1, so 0 is never a board.
#include <cstdio>
#include <map>

#include "platform/steam/steam_config.h"
#include "platform/steam/steam_internal.h"

namespace {

std::map<SteamLeaderboardEntries_t, std::vector<STEAM_STORED_ENTRY>> downloads;
SteamLeaderboardEntries_t lastEntries = 0;

// "000".."143"; -1 for any other name.
int boardFromName(const char* name) {
    int board = 0;
    for (int i = 0; i < 3; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        board = board * 10 + (name[i] - '0');
    }
    return name[3] == '\0' && board < STEAM_BOARD_COUNT ? board : -1;
}

int boardFromHandle(SteamLeaderboard_t handle) {
    return handle >= 1 && handle <= STEAM_BOARD_COUNT ? static_cast<int>(handle - 1) : -1;
}

// The service refuses a request (handle 0) when no one is logged on, and the
// test switch makes it refuse every board request.
bool mayRequest() { return steamLoggedOn() && !steamTestSwitches()->zeroCallHandle; }

}  // namespace

SteamAPICall_t steamFindLeaderboard(const char* name) {
    steamLogCall("FindLeaderboard %s", steamNameOrNull(name));
    if (!mayRequest() || name == nullptr)
        return 0;
    const STEAM_TEST_SWITCHES* switches = steamTestSwitches();
    const int board = switches->boardNotFound ? -1 : boardFromName(name);
    LeaderboardFindResult_t result{};
    if (board >= 0 && !switches->failIo) {
        result.m_hSteamLeaderboard = static_cast<SteamLeaderboard_t>(board) + 1;
        result.m_bLeaderboardFound = 1;
    }
    return steamQueueCallResult(LeaderboardFindResult_t::k_iCallback, &result, sizeof(result),
                                switches->failIo, 0);
}

SteamAPICall_t steamUploadScore(SteamLeaderboard_t handle, ELeaderboardUploadScoreMethod method,
                                int32_t score, const int32_t* details, int detailCount) {
    const int32_t detail = detailCount > 0 && details != nullptr ? details[0] : 0;
    steamLogCall("UploadLeaderboardScore %llu %d %d %d", static_cast<unsigned long long>(handle),
                 score, detailCount, detail);
    if (!mayRequest())
        return 0;
    const int board = boardFromHandle(handle);
    if (board < 0 || method != k_ELeaderboardUploadScoreMethodKeepBest || detailCount < 0 ||
        detailCount > 1 || (detailCount == 1 && details == nullptr)) {
        std::fprintf(stderr, "steam: UploadLeaderboardScore refused (board %llu, %d details)\n",
                     static_cast<unsigned long long>(handle), detailCount);
        return 0;
    }
    STEAM_UPLOAD_RESULT stored{};
    const bool ok =
        steamStoreUpload(board, STEAM_LOCAL_USER_ID, score, detailCount, detail, &stored);
    LeaderboardScoreUploaded_t result{};
    result.m_bSuccess = ok ? 1 : 0;
    result.m_hSteamLeaderboard = handle;
    result.m_nScore = score;
    if (ok) {
        result.m_bScoreChanged = stored.changed ? 1 : 0;
        result.m_nGlobalRankNew = stored.rankNew;
        result.m_nGlobalRankPrevious = stored.rankPrevious;
    }
    return steamQueueCallResult(LeaderboardScoreUploaded_t::k_iCallback, &result, sizeof(result),
                                !ok, 0);
}

SteamAPICall_t steamDownloadEntries(SteamLeaderboard_t handle, ELeaderboardDataRequest request,
                                    int rangeStart, int rangeEnd) {
    steamLogCall("DownloadLeaderboardEntries %llu %d %d %d",
                 static_cast<unsigned long long>(handle), static_cast<int>(request), rangeStart,
                 rangeEnd);
    if (!mayRequest())
        return 0;
    const int board = boardFromHandle(handle);
    if (board < 0 || request < k_ELeaderboardDataRequestGlobal ||
        request > k_ELeaderboardDataRequestFriends) {
        std::fprintf(stderr, "steam: DownloadLeaderboardEntries refused (board %llu, request %d)\n",
                     static_cast<unsigned long long>(handle), static_cast<int>(request));
        return 0;
    }
    std::vector<STEAM_STORED_ENTRY> rows;
    const bool ok =
        steamStoreDownload(board, request, rangeStart, rangeEnd, STEAM_LOCAL_USER_ID, &rows);
    LeaderboardScoresDownloaded_t result{};
    result.m_hSteamLeaderboard = handle;
    if (ok) {
        result.m_hSteamLeaderboardEntries = ++lastEntries;
        result.m_cEntryCount = static_cast<int>(rows.size());
        downloads[lastEntries] = std::move(rows);
    }
    return steamQueueCallResult(LeaderboardScoresDownloaded_t::k_iCallback, &result, sizeof(result),
                                !ok, result.m_hSteamLeaderboardEntries);
}

bool steamDownloadedEntry(SteamLeaderboardEntries_t entries, int index, LeaderboardEntry_t* entry,
                          int32_t* details, int detailsMax) {
    steamLogCall("GetDownloadedLeaderboardEntry %llu %d", static_cast<unsigned long long>(entries),
                 index);
    auto found = downloads.find(entries);
    if (found == downloads.end() || index < 0 || index >= static_cast<int>(found->second.size()) ||
        entry == nullptr)
        return false;
    const STEAM_STORED_ENTRY& row = found->second[static_cast<size_t>(index)];
    *entry = LeaderboardEntry_t{CSteamID(row.user), row.rank, row.score, row.detailCount, 0};
    if (details != nullptr && detailsMax > 0 && row.detailCount > 0)
        details[0] = row.detail;
    return true;
}

void steamReleaseEntries(SteamLeaderboardEntries_t entries) { downloads.erase(entries); }
void steamReleaseAllEntries() { downloads.clear(); }

bool steamTestUploadAs(uint64_t user, int board, int32_t score, int32_t detail) {
    STEAM_UPLOAD_RESULT ignored{};
    return steamRunning() && board >= 0 && board < STEAM_BOARD_COUNT &&
           steamStoreUpload(board, user, score, 1, detail, &ignored);
}
