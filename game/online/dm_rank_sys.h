// The leaderboard system the ranking screen drives: it numbers the 144
// boards (rank stage x 6 + kind x 3 + variant), sends a stage's unsent
// records when its board is opened and saves afterwards so they stay marked
// sent, and downloads one board at a time, as a page of ten ranks, the ranks
// around the player or the friends list, into display rows. One instance, a
// class object in the framework heap run by its task "dmRankSys::Main"; it
// owns the leaderboard manager and deletes itself when asked to stop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/demo/dm_task_holder.h"

struct KY_TCB;
struct GS_STAGE_RECORD;
struct GS_SPECIAL_RECORD;

// Rank stages 0-15 are the acts of the four zones (act 3 the boss), 16 the
// final stage, 17-23 the special stages.
constexpr int32_t DM_RANK_STAGE_COUNT = 24;
constexpr int32_t DM_RANK_FINAL_STAGE = 16;
constexpr int32_t DM_RANK_FIRST_SPECIAL = 17;

// Kinds and variants of the boards.
enum : int32_t {
    DM_RANK_KIND_TIME = 0,
    DM_RANK_KIND_SCORE = 1,
    DM_RANK_VARIANT_BEST = 0,  // the better entry of the act record
    DM_RANK_VARIANT_A = 1,     // without the super form
    DM_RANK_VARIANT_B = 2,     // with the super form
};

// "None" of the three board words.
constexpr int32_t DM_RANK_NO_STAGE = 25;
constexpr int32_t DM_RANK_NO_KIND = 3;
constexpr int32_t DM_RANK_NO_VARIANT = 4;

constexpr int32_t DM_RANK_PAGE_ROWS = 10;
constexpr int32_t DM_RANK_LIST_ROWS = 101;

// Public states.
enum : int32_t {
    DM_RANK_SYS_CREATED = 0,
    DM_RANK_SYS_UPLOADING = 1,
    DM_RANK_SYS_SAVING = 2,
    DM_RANK_SYS_IDLE = 3,
    DM_RANK_SYS_DOWNLOADING = 4,
    DM_RANK_SYS_STOPPING = 5,
};

constexpr int32_t dmRankBoardNo(int32_t rankStage, int32_t kind, int32_t variant) {
    return rankStage * 6 + kind * 3 + variant;
}

// A display row.
struct DM_RANK_ROW {
    int32_t rank;       // 1-based global rank
    int32_t rankShown;  // the same, from the manager's second rank field
    char name[20];      // at most 16 characters, the rest zero
    int32_t score;      // frames on time boards, points on score boards
    int32_t superForm;  // forced to 0 on variant-1 boards, 1 on variant-2 boards
    int32_t own;
    int32_t region;  // 0 Japan, 1 Americas, 2 Europe, 3 other
};

class dmRankSys : public dmObject, public dmTaskHolder {
public:
    static void* operator new(size_t size) noexcept { return dmHeapNew(size); }
    static void operator delete(void* block) noexcept { dmHeapDelete(block); }

    dmRankSys();
    ~dmRankSys() override;
    // The task's method: one step of the state method.
    void Main(KY_TCB* task);

    using StateMethod = void (dmRankSys::*)();
    void SetStateMethod(StateMethod next);
    void Stop();

    // State methods.
    void Start();
    void Idle();
    void Upload();
    void UploadWait();
    void Save();
    void AroundStart();
    void FriendsStart();
    void PageStart();
    void AroundWait();
    void PageWait();
    void FriendsWait();
    void Clear();

    StateMethod stateMethod = nullptr;  // null: delete at the next step
    uint32_t framesBefore = 0;          // frameCount before this frame's step
    uint32_t frameCount = 0;            // frames in the state method, saturating
    int32_t state = DM_RANK_SYS_CREATED;
    int32_t stopRequest = 0;
    int32_t reqStage = DM_RANK_NO_STAGE, reqKind = DM_RANK_NO_KIND, reqVariant = DM_RANK_NO_VARIANT;
    int32_t listMode = 0;      // 0 page view, 1 friends list
    int32_t upload = 0;        // the board was opened with records to send
    int32_t reqFirst = 0;      // requested first rank + 1; 0 from the top or the player's place
    uint32_t queuedSlots = 0;  // bit i: upload slot i was queued by this open

    int32_t pageStage = DM_RANK_NO_STAGE, pageKind = DM_RANK_NO_KIND,
            pageVariant = DM_RANK_NO_VARIANT;
    int32_t pageValid = 0;
    int32_t pageAround = 0;  // the rows are around the player
    int32_t pageCount = 0;   // 0..10
    DM_RANK_ROW pageRows[DM_RANK_PAGE_ROWS]{};

    int32_t listStage = DM_RANK_NO_STAGE, listKind = DM_RANK_NO_KIND,
            listVariant = DM_RANK_NO_VARIANT;
    int32_t listValid = 0;
    int32_t listCursor = 0;  // the first row shown
    int32_t listCount = 0;   // 0..101
    DM_RANK_ROW listRows[DM_RANK_LIST_ROWS]{};

    void ResetViews();

private:
    int32_t RequestedBoard() const;
    void StartDownload(int32_t start, StateMethod wait);
    // False while the download runs, or when it failed (the system then stops).
    bool DownloadArrived();
    void FinishDownload(bool around);
};

// The one instance, null when there is none.
extern dmRankSys* dmRankSysInstance;

// Creates the instance unless there is one (nothing when the heap is full).
void dmRankSysCreate();
// Opens a board (ignored unless idle): the board, list mode, and whether to
// send the stage's unsent records first (never without save data).
void dmRankSysOpen(int32_t rankStage, int32_t kind, int32_t variant, int32_t listMode,
                   int32_t uploadWish);
// The rows from 0-based rank (or list index) n; -1 the page around the player.
// Ignored unless idle.
void dmRankSysRequest(int32_t n);
// Asks the instance to end; it is gone two steps later.
void dmRankSysStop();
// Deletes the instance at once.
void dmRankSysDelete();

// Queries; without an instance each gives the value in brackets.
int dmRankSysIsDownloading();    // [0]
int dmRankSysIsUploading();      // [0] uploading or saving
int dmRankSysHasStarted();       // [1] past the created state
int32_t dmRankSysVisibleRows();  // [0] rows of the current view, at most 10
int32_t dmRankSysFirstRank();    // [0] 0-based rank (or list index) of the first
// Row i of the current view, for i below the visible rows.
int32_t dmRankSysRowOwn(int32_t i);          // [0]
int32_t dmRankSysRowSuper(int32_t i);        // [0]
int32_t dmRankSysRowRegion(int32_t i);       // [3]
int32_t dmRankSysRowScore(int32_t i);        // [0]
char* dmRankSysRowName(int32_t i);           // [null]
int32_t dmRankSysRowRank(int32_t i);         // [i] 0-based
const DM_RANK_ROW* dmRankSysRow(int32_t i);  // [null]

// The save records of a rank stage (null outside 0-23, and for the other kind).
GS_STAGE_RECORD* dmRankSysActRecord(int32_t rankStage);
GS_SPECIAL_RECORD* dmRankSysSpecialRecord(int32_t rankStage);
// 1 when any of the stage's upload slots would be taken.
int dmRankSysHasUploads(int32_t rankStage);
// The stored time, or the stored score x 10, of entry A or B (special
// stages: the record).
int32_t dmRankSysRecordValue(int32_t rankStage, int32_t kind, int32_t entryB);
// The record's best-entry flag of the kind (0 for special stages).
int dmRankSysBestIsB(int32_t rankStage, int32_t kind);
// 1 when the variant's entry holds the value and has not sent it (special
// stages: variant 1 only).
int dmRankSysIsUnsent(int32_t rankStage, int32_t variant, int32_t kind);
// Marks every stored value of the stage sent.
void dmRankSysMarkSent(int32_t rankStage);
