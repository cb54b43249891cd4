// Leaderboards, the transport: a client that wraps the online service's three
// asynchronous board calls (find a board by name, upload one score, download a
// range of entries) as small polled state machines, and a manager above it
// with a stack of pending uploads that walks one board at a time. One manager
// (gsLbManager), which owns the one client. Results arrive only inside
// SteamAPI_RunCallbacks, which the manager's pumps call first in every step.
#pragma once

#include <cstdint>

#include "platform/steam/steam_api.h"

constexpr int GS_LB_MAX_ROWS = 101;
constexpr int GS_LB_QUEUE_SIZE = 16;
constexpr int GS_LB_BOARD_NAME_SIZE = 12;  // "%03d" of any int and its terminator

// Request states of the client, one per kind of call.
enum : int32_t {
    GS_LB_REQ_IDLE = 0,
    GS_LB_REQ_BUSY = 1,
    GS_LB_REQ_DONE = 2,
    GS_LB_REQ_FAILED = 3,
};

// Download types.
enum : int32_t {
    GS_LB_GLOBAL = 0,       // ten ranks from a start rank
    GS_LB_AROUND_USER = 1,  // the user's rank - 4 .. + 5
    GS_LB_FRIENDS = 2,      // the user and the friends, at most 101
};

// The start argument of gsLbRequestDownload besides a 0-based rank.
constexpr int32_t GS_LB_START_AROUND = -1;
constexpr int32_t GS_LB_START_FRIENDS = -2;

// Manager states.
enum : int32_t {
    GS_LB_NEW = 0,
    GS_LB_STOPPED = 1,  // a request failed, or the queue ran out after a failure
    GS_LB_FINDING = 2,
    GS_LB_IDLE = 3,  // a board found and its result acknowledged
    GS_LB_DOWNLOADING = 4,
    GS_LB_UPLOADING = 5,
    GS_LB_LIST_READY = 6,    // rows copied, waiting for gsLbAckList
    GS_LB_UPLOADS_DONE = 7,  // waiting for gsLbAckUpload
};

// The detail word sent with every score: bit 0 the super form, bits 1 and up
// the uploader's region.
constexpr int32_t gsLbDetail(int32_t superForm, int32_t region) {
    return (superForm != 0 ? 1 : 0) + 2 * region;
}

// One downloaded entry as the client keeps it.
struct GS_LB_CLIENT_ROW {
    char name[20];  // persona name, at most 19 bytes and a terminator
    int32_t score;
    int32_t rank;  // global rank - 1
    uint8_t own;   // the local user's entry
    uint8_t superForm;
    int32_t region;  // detail >> 1
};

class GS_LB_CLIENT {
public:
    GS_LB_CLIENT();
    GS_LB_CLIENT(const GS_LB_CLIENT&) = delete;
    GS_LB_CLIENT& operator=(const GS_LB_CLIENT&) = delete;
    // The members' destructors unbind every pending result.
    ~GS_LB_CLIENT() = default;

    SteamLeaderboard_t board = 0;  // the last found board; 0 none
    LeaderboardEntry_t entry{};    // scratch for one downloaded entry
    int32_t count = 0;             // rows held, 0..101
    GS_LB_CLIENT_ROW rows[GS_LB_MAX_ROWS]{};
    int32_t findState = GS_LB_REQ_IDLE;
    int32_t uploadState = GS_LB_REQ_IDLE;
    int32_t downloadState = GS_LB_REQ_IDLE;

    void OnFind(LeaderboardFindResult_t* result, bool ioFailure);
    void OnUpload(LeaderboardScoreUploaded_t* result, bool ioFailure);
    void OnDownload(LeaderboardScoresDownloaded_t* result, bool ioFailure);

    CCallResult<GS_LB_CLIENT, LeaderboardFindResult_t> findResult;
    CCallResult<GS_LB_CLIENT, LeaderboardScoreUploaded_t> uploadResult;
    CCallResult<GS_LB_CLIENT, LeaderboardScoresDownloaded_t> downloadResult;
};

// Finds a board by name: board 0, findState busy.
void gsLbFind(GS_LB_CLIENT* client, const char* name);
// A keep-best upload of a score with one detail word to the found board;
// false (uploadState failed) without a board.
bool gsLbUpload(GS_LB_CLIENT* client, int32_t score, int32_t detail);
// A download of a type (GS_LB_GLOBAL from the 0-based start rank); false
// (downloadState failed) without a board or for an unknown type.
bool gsLbDownload(GS_LB_CLIENT* client, int32_t start, int32_t type);

// A row as the game uses it.
constexpr uint8_t GS_LB_ROW_OWN = 0x1;
constexpr uint8_t GS_LB_ROW_SUPER = 0x2;

struct GS_LB_ROW {
    char name[17];  // at most 16 bytes of the persona name and a terminator
    uint8_t flags;  // GS_LB_ROW_OWN, GS_LB_ROW_SUPER
    uint8_t region;
    int32_t rank;  // 0-based global rank
    int32_t displayRank;
    int32_t score;
};

struct GS_LB_UPLOAD {
    int32_t boardNo;
    int32_t score;
    int32_t detail;
};

// What a caller queues.
struct GS_LB_SCORE {
    int32_t score;
    int32_t superForm;
};

class GS_LB_MANAGER {
public:
    GS_LB_MANAGER();
    GS_LB_MANAGER(const GS_LB_MANAGER&) = delete;
    GS_LB_MANAGER& operator=(const GS_LB_MANAGER&) = delete;
    virtual ~GS_LB_MANAGER();

    GS_LB_ROW rows[GS_LB_MAX_ROWS]{};  // the last downloaded list
    int32_t requestType = GS_LB_GLOBAL;
    int32_t state = GS_LB_NEW;
    int32_t boardNo = 0;                     // the board the client's handle belongs to
    int32_t startRank = 0;                   // 0-based first rank of a global request
    GS_LB_UPLOAD queue[GS_LB_QUEUE_SIZE]{};  // a stack: the top entry goes first
    int32_t queueCount = 0;
    // The boards whose upload the service confirmed since the walk started,
    // so an owner can keep a failed record unsent.
    int32_t uploadedBoards[GS_LB_QUEUE_SIZE]{};
    int32_t uploadedCount = 0;
    GS_LB_CLIENT* client = nullptr;  // null only when it could not be made
};

// The game's one manager; null until created.
extern GS_LB_MANAGER* gsLbManager;

// The board's name: its number printed with "%03d".
void gsLbBoardName(int32_t boardNo, char (&name)[GS_LB_BOARD_NAME_SIZE]);

// Every call below does nothing, or answers the neutral value given, when
// there is no manager.
void gsLbManagerCreate();
void gsLbManagerDelete();
// Pushes {board, score, detail from the super flag and the region}; dropped
// when 16 are queued.
void gsLbQueueUpload(const GS_LB_SCORE* score, int32_t boardNo);
// Starts finding the top entry's board (nothing with an empty queue); the
// confirmed boards are forgotten.
void gsLbStartUpload();
// 1 when the walk since gsLbStartUpload uploaded to the board (0 without a manager).
int gsLbWasUploaded(int32_t boardNo);
// 0 while working, 1 when the queue is done (state 7) or given up (state 1).
// 1 without a manager.
int32_t gsLbUploadStep();
// start: a 0-based rank, GS_LB_START_AROUND or GS_LB_START_FRIENDS.
void gsLbRequestDownload(int32_t start, int32_t boardNo);
// 0 while working, 1 when the list is ready (state 6) or failed (state 1).
// 1 without a manager.
int32_t gsLbDownloadStep();
// State 6 -> 3 and 1; otherwise 0 (1 without a manager).
int32_t gsLbAckList();
// State 7 -> 3 and 1; otherwise 0.
int32_t gsLbAckUpload();
// The client's row count (0 without a manager) and entry n of the manager's
// rows (null without a manager or outside 0..100).
int32_t gsLbGetRowCount();
GS_LB_ROW* gsLbGetRow(int32_t n);
int gsLbRowIsOwn(const GS_LB_ROW* row);
int gsLbRowIsSuper(const GS_LB_ROW* row);
