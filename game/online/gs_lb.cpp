/*
 * Uploads scores to Steam leaderboards and reads lists back without blocking, as a state machine
 * that the caller polls. A request first finds the board by name, then uploads or downloads; the
 * step functions run the Steam callbacks, which record each outcome in the client, and then move
 * the manager on. The caller repeats a step until it returns 1 and then acknowledges a success.
 * Uploads and downloads share one state, board number and board handle, so one must end before the
 * other starts.
 */
#include "game/online/gs_lb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/system/core/gs_lang.h"

GS_LB_MANAGER* gsLbManager = nullptr;

namespace {

// A request the service could not make gives call handle 0, and no result
// ever follows: it counts as failed at once, so the pumps give up on it.
int32_t issued(SteamAPICall_t call) { return call != 0 ? GS_LB_REQ_BUSY : GS_LB_REQ_FAILED; }

// The top entry's board is found next.
void findTop(GS_LB_MANAGER* m) {
    m->boardNo = m->queue[m->queueCount - 1].boardNo;
    char name[GS_LB_BOARD_NAME_SIZE];
    gsLbBoardName(m->boardNo, name);
    gsLbFind(m->client, name);
    m->state = GS_LB_FINDING;
}

// The top entry leaves; the walk goes on with the next, or ends in `last`.
int32_t dropTop(GS_LB_MANAGER* m, int32_t last) {
    // Entries leave from the end: with three queued, index 2 goes first and 0 last. The state in
    // `last` is stored only when the queue runs empty, so it tells of the last entry handled;
    // gsLbWasUploaded answers for single boards.
    --m->queueCount;
    if (m->queueCount > 0) {
        findTop(m);
        return 0;
    }
    m->state = last;
    return 1;
}

void copyRows(GS_LB_MANAGER* m) {
    const GS_LB_CLIENT* c = m->client;
    // Rows past the client's count keep what an earlier list left in them, so readers must stop at
    // gsLbGetRowCount.
    for (int32_t i = 0; i < c->count; ++i) {
        const GS_LB_CLIENT_ROW& from = c->rows[i];
        GS_LB_ROW& to = m->rows[i];
        std::snprintf(to.name, sizeof to.name, "%s", from.name);
        to.flags = static_cast<uint8_t>((from.own ? GS_LB_ROW_OWN : 0) |
                                        (from.superForm ? GS_LB_ROW_SUPER : 0));
        to.region = static_cast<uint8_t>(from.region);
        to.rank = to.displayRank = from.rank;
        to.score = from.score;
    }
}

}  // namespace

// ---- client ----

GS_LB_CLIENT::GS_LB_CLIENT() = default;

// On failure the board stays 0, as gsLbFind left it, and uploads and downloads are then refused.
void GS_LB_CLIENT::OnFind(LeaderboardFindResult_t* result, bool ioFailure) {
    if (result->m_bLeaderboardFound && !ioFailure) {
        board = result->m_hSteamLeaderboard;
        findState = GS_LB_REQ_DONE;
    } else {
        findState = GS_LB_REQ_FAILED;
    }
}

void GS_LB_CLIENT::OnUpload(LeaderboardScoreUploaded_t* result, bool ioFailure) {
    uploadState = result->m_bSuccess && !ioFailure ? GS_LB_REQ_DONE : GS_LB_REQ_FAILED;
}

void GS_LB_CLIENT::OnDownload(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
    if (ioFailure) {
        downloadState = GS_LB_REQ_FAILED;
        return;
    }
    ISteamUserStats* stats = SteamUserStats();
    ISteamFriends* friends = SteamFriends();
    ISteamUser* user = SteamUser();
    // A list longer than the row array is cut to fit.
    const int32_t total = std::clamp(result->m_cEntryCount, 0, GS_LB_MAX_ROWS);
    count = 0;
    for (int32_t i = 0; i < total && stats != nullptr; ++i) {
        int32_t detail = 0;
        entry = LeaderboardEntry_t{};
        // An entry the service cannot give ends the list there.
        if (!stats->GetDownloadedLeaderboardEntry(result->m_hSteamLeaderboardEntries, i, &entry,
                                                  &detail, 1))
            break;
        GS_LB_CLIENT_ROW& row = rows[i];
        const char* name =
            friends != nullptr ? friends->GetFriendPersonaName(entry.m_steamIDUser) : nullptr;
        std::snprintf(row.name, sizeof row.name, "%s", name != nullptr ? name : "");
        row.score = entry.m_nScore;
        row.rank = entry.m_nGlobalRank - 1;
        row.own = user != nullptr && entry.m_steamIDUser == user->GetSteamID() ? 1 : 0;
        // Bit 0 is the super form and the bits above it the region: a detail of 5 gives super form
        // 1, region 2.
        row.superForm = static_cast<uint8_t>(detail & 1);
        row.region = detail >> 1;
        // Raised only once the row is complete, so a list broken off early has no half-filled row
        // in its count.
        count = i + 1;
    }
    downloadState = GS_LB_REQ_DONE;
}

void gsLbFind(GS_LB_CLIENT* client, const char* name) {
    // Clearing the old handle keeps a failed search from sending scores to the board found before.
    client->board = 0;
    ISteamUserStats* stats = SteamUserStats();
    const SteamAPICall_t call = stats != nullptr ? stats->FindLeaderboard(name) : 0;
    // Set drops the call it was waiting for, so a late answer to an earlier search cannot reach
    // OnFind.
    client->findResult.Set(call, client, &GS_LB_CLIENT::OnFind);
    client->findState = issued(call);
}

// True means only that the call was attempted; a call handle of 0 still leaves GS_LB_REQ_FAILED,
// so gsLbUploadStep goes by uploadState.
bool gsLbUpload(GS_LB_CLIENT* client, int32_t score, int32_t detail) {
    ISteamUserStats* stats = SteamUserStats();
    if (client->board == 0 || stats == nullptr) {
        client->uploadState = GS_LB_REQ_FAILED;
        return false;
    }
    const SteamAPICall_t call = stats->UploadLeaderboardScore(
        client->board, k_ELeaderboardUploadScoreMethodKeepBest, score, &detail, 1);
    client->uploadResult.Set(call, client, &GS_LB_CLIENT::OnUpload);
    client->uploadState = issued(call);
    return true;
}

bool gsLbDownload(GS_LB_CLIENT* client, int32_t start, int32_t type) {
    ISteamUserStats* stats = SteamUserStats();
    if (client->board == 0 || stats == nullptr) {
        client->downloadState = GS_LB_REQ_FAILED;
        return false;
    }
    ELeaderboardDataRequest request;
    int32_t first, last;
    switch (type) {
        case GS_LB_GLOBAL:
            request = k_ELeaderboardDataRequestGlobal;
            // The start is counted from 0 and Steam's ranks from 1: start 10 asks for ranks 11 to
            // 20.
            first = start + 1;
            last = start + 10;
            break;
        case GS_LB_AROUND_USER:
            request = k_ELeaderboardDataRequestGlobalAroundUser;
            // Four places above the player to five below: ten rows with the player's own.
            first = -4;
            last = 5;
            break;
        case GS_LB_FRIENDS:
            request = k_ELeaderboardDataRequestFriends;
            first = 1;
            last = GS_LB_MAX_ROWS;
            break;
        default: client->downloadState = GS_LB_REQ_FAILED; return false;
    }
    const SteamAPICall_t call =
        stats->DownloadLeaderboardEntries(client->board, request, first, last);
    client->downloadResult.Set(call, client, &GS_LB_CLIENT::OnDownload);
    client->downloadState = issued(call);
    return true;
}

// ---- manager ----

GS_LB_MANAGER::GS_LB_MANAGER() : client(new (std::nothrow) GS_LB_CLIENT) {
    if (client == nullptr)
        std::fprintf(stderr, "leaderboards: no memory for the client; every request fails\n");
}

// Destroying the client also cancels its pending call results, so no callback arrives for freed
// memory.
GS_LB_MANAGER::~GS_LB_MANAGER() { delete client; }

void gsLbBoardName(int32_t boardNo, char (&name)[GS_LB_BOARD_NAME_SIZE]) {
    // Pads to three digits: board 7 is looked up as 007.
    std::snprintf(name, sizeof name, "%03d", boardNo);
}

void gsLbManagerCreate() {
    if (gsLbManager != nullptr)
        return;
    gsLbManager = new (std::nothrow) GS_LB_MANAGER;
    // A manager without a client is not kept, so the other functions need to test only the manager
    // pointer.
    if (gsLbManager != nullptr && gsLbManager->client == nullptr) {
        delete gsLbManager;
        gsLbManager = nullptr;
    }
}

void gsLbManagerDelete() {
    delete gsLbManager;
    gsLbManager = nullptr;
}

void gsLbQueueUpload(const GS_LB_SCORE* score, int32_t boardNo) {
    GS_LB_MANAGER* m = gsLbManager;
    // A full queue drops the score. The region is taken when the score is queued, not when it is
    // sent.
    if (m == nullptr || m->queueCount >= GS_LB_QUEUE_SIZE)
        return;
    m->queue[m->queueCount++] =
        GS_LB_UPLOAD{boardNo, score->score, gsLbDetail(score->superForm, gsGetRegion())};
}

void gsLbStartUpload() {
    GS_LB_MANAGER* m = gsLbManager;
    if (m == nullptr)
        return;
    m->uploadedCount = 0;
    if (m->queueCount > 0)
        findTop(m);
}

int gsLbWasUploaded(int32_t boardNo) {
    const GS_LB_MANAGER* m = gsLbManager;
    if (m == nullptr)
        return 0;
    for (int32_t i = 0; i < m->uploadedCount; ++i)
        if (m->uploadedBoards[i] == boardNo)
            return 1;
    return 0;
}

int32_t gsLbUploadStep() {
    GS_LB_MANAGER* m = gsLbManager;
    if (m == nullptr)
        return 1;
    SteamAPI_RunCallbacks();
    GS_LB_CLIENT* c = m->client;
    // Also reached by a further call after the last upload, where it overwrites
    // GS_LB_UPLOADS_DONE; gsLbAckUpload has to come before that.
    if (m->queueCount <= 0) {
        m->state = GS_LB_STOPPED;
        return 1;
    }
    const GS_LB_UPLOAD& top = m->queue[m->queueCount - 1];
    if (m->state == GS_LB_FINDING) {
        if (c->findState == GS_LB_REQ_BUSY)
            return 0;
        if (c->findState == GS_LB_REQ_DONE) {
            gsLbUpload(c, top.score, top.detail);
            m->state = GS_LB_UPLOADING;
            return 0;
        }
    } else if (m->state == GS_LB_UPLOADING) {
        if (c->uploadState == GS_LB_REQ_BUSY)
            return 0;
        if (c->uploadState == GS_LB_REQ_DONE) {
            if (m->uploadedCount < GS_LB_QUEUE_SIZE)
                m->uploadedBoards[m->uploadedCount++] = top.boardNo;
            return dropTop(m, GS_LB_UPLOADS_DONE);
        }
    }
    // A failed search or upload ends here: the entry is given up, not tried again, and the next
    // one starts.
    return dropTop(m, GS_LB_STOPPED);
}

void gsLbRequestDownload(int32_t start, int32_t boardNo) {
    GS_LB_MANAGER* m = gsLbManager;
    if (m == nullptr)
        return;
    m->startRank = 0;
    if (start == GS_LB_START_AROUND) {
        m->requestType = GS_LB_AROUND_USER;
    } else if (start == GS_LB_START_FRIENDS) {
        m->requestType = GS_LB_FRIENDS;
    } else {
        m->requestType = GS_LB_GLOBAL;
        m->startRank = start;
    }
    // After an acknowledged success the client still holds this board's handle, so the same board
    // needs no new search.
    if (m->state == GS_LB_IDLE && boardNo == m->boardNo) {
        gsLbDownload(m->client, m->startRank, m->requestType);
        m->state = GS_LB_DOWNLOADING;
        return;
    }
    m->boardNo = boardNo;
    char name[GS_LB_BOARD_NAME_SIZE];
    gsLbBoardName(boardNo, name);
    gsLbFind(m->client, name);
    m->state = GS_LB_FINDING;
}

int32_t gsLbDownloadStep() {
    GS_LB_MANAGER* m = gsLbManager;
    if (m == nullptr)
        return 1;
    SteamAPI_RunCallbacks();
    GS_LB_CLIENT* c = m->client;
    if (m->state == GS_LB_FINDING) {
        if (c->findState == GS_LB_REQ_BUSY)
            return 0;
        if (c->findState == GS_LB_REQ_DONE) {
            gsLbDownload(c, m->startRank, m->requestType);
            m->state = GS_LB_DOWNLOADING;
            return 0;
        }
    } else if (m->state == GS_LB_DOWNLOADING) {
        if (c->downloadState == GS_LB_REQ_BUSY)
            return 0;
        if (c->downloadState == GS_LB_REQ_DONE) {
            copyRows(m);
            m->state = GS_LB_LIST_READY;
            return 1;
        }
    }
    // Failures end here, and so does another step after the list is ready: it would replace
    // GS_LB_LIST_READY, and gsLbAckList would then return 0.
    m->state = GS_LB_STOPPED;
    return 1;
}

int32_t gsLbAckList() {
    GS_LB_MANAGER* m = gsLbManager;
    if (m == nullptr)
        return 1;
    if (m->state != GS_LB_LIST_READY)
        return 0;
    m->state = GS_LB_IDLE;
    return 1;
}

// Without a manager this returns 0, while gsLbAckList returns 1.
int32_t gsLbAckUpload() {
    GS_LB_MANAGER* m = gsLbManager;
    if (m == nullptr || m->state != GS_LB_UPLOADS_DONE)
        return 0;
    m->state = GS_LB_IDLE;
    return 1;
}

int32_t gsLbGetRowCount() { return gsLbManager != nullptr ? gsLbManager->client->count : 0; }

GS_LB_ROW* gsLbGetRow(int32_t n) {
    // The limit is the array's size, not the number of rows read; a row past gsLbGetRowCount may
    // be unfilled or old.
    if (gsLbManager == nullptr || n < 0 || n >= GS_LB_MAX_ROWS)
        return nullptr;
    return &gsLbManager->rows[n];
}

int gsLbRowIsOwn(const GS_LB_ROW* row) { return (row->flags & GS_LB_ROW_OWN) != 0 ? 1 : 0; }

int gsLbRowIsSuper(const GS_LB_ROW* row) { return (row->flags & GS_LB_ROW_SUPER) != 0 ? 1 : 0; }
