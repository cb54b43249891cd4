/*
 * Runs the leaderboard side of the ranking screen as a single task object whose current state
 * method is called once per frame. Opening a stage may first upload its unsent records and save
 * the result; a request then downloads rows into a page or a friends list, which the row functions
 * read by visible index. Opening and requesting are accepted only in the idle state, and no rows
 * are visible in any other. A stop request is noticed in the idle state and in those that begin
 * work, while waits run to their end. Stopping clears the state method, and the next task call
 * deletes the object.
 */
#include "game/online/dm_rank_sys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/demo/dm_save.h"
#include "game/include/gs_game_status.h"
#include "game/online/gs_lb.h"
#include "game/system/core/gs_save.h"
#include "library/morwell/source/library/ky_task.h"

// Set by the constructor and cleared by the destructor. The entry points below accept null and
// then do nothing or return a default.
dmRankSys* dmRankSysInstance = nullptr;

namespace {

bool validStage(int32_t rankStage) { return rankStage >= 0 && rankStage < DM_RANK_STAGE_COUNT; }
// Checks the lower bound only, so a number past the last stage also passes; callers test
// validStage first.
bool isSpecial(int32_t rankStage) { return rankStage >= DM_RANK_FIRST_SPECIAL; }

// An upload slot: the board offset within the stage's six, the entry it
// reads (-1: the best entry by the record's flag), the kind, the super flag
// sent (-1: the record's flag).
struct UploadSlot {
    int32_t boardOffset;
    int32_t entry;
    int32_t kind;
};
// The order is fixed by the bit masks: bit i of queuedSlots and of the failed set means slot i.
// markSent relies on slots 0 and 3 being the entry 0 time and score, which are the two a special
// stage uses.
constexpr UploadSlot kSlots[6] = {
    {1, 0, DM_RANK_KIND_TIME},  {2, 1, DM_RANK_KIND_TIME},  {0, -1, DM_RANK_KIND_TIME},
    {4, 0, DM_RANK_KIND_SCORE}, {5, 1, DM_RANK_KIND_SCORE}, {3, -1, DM_RANK_KIND_SCORE},
};

// The flag is set when entry 1 holds the best value of the kind, and clear when entry 0 does.
uint32_t bestFlag(int32_t kind) {
    return kind == DM_RANK_KIND_TIME ? GS_ACT_FLAG_BEST_TIME_SUPER : GS_ACT_FLAG_BEST_SCORE_SUPER;
}

// Entry of an act record by variant (0 the best of the kind).
int entryOfVariant(const GS_STAGE_RECORD* record, int32_t variant, int32_t kind) {
    if (variant == DM_RANK_VARIANT_BEST)
        return (record->flags & bestFlag(kind)) != 0 ? 1 : 0;
    return variant == DM_RANK_VARIANT_B ? 1 : 0;
}

// Unsent means that a value is stored and not yet marked; an entry without a value has nothing to
// send.
int actHasUnsent(const GS_STAGE_RECORD* record, int entry, int32_t kind) {
    if (kind == DM_RANK_KIND_TIME)
        return gsSaveHasEntryTime(record, entry) && !gsSaveIsEntryTimeSent(record, entry);
    return gsSaveHasEntryScore(record, entry) && !gsSaveIsEntryScoreSent(record, entry);
}

int specialHasUnsent(const GS_SPECIAL_RECORD* record, int32_t kind) {
    if (kind == DM_RANK_KIND_TIME)
        return (record->setBits & GS_SAVE_SET_TIME) && !(record->flags & GS_SPECIAL_FLAG_TIME_SENT);
    return (record->setBits & GS_SAVE_SET_SCORE) && !(record->flags & GS_SPECIAL_FLAG_SCORE_SENT);
}

// Whether slot i is taken; what it would send.
bool slotTaken(int32_t rankStage, int i, GS_LB_SCORE* send) {
    const UploadSlot& slot = kSlots[i];
    if (GS_SPECIAL_RECORD* special = dmRankSysSpecialRecord(rankStage)) {
        // A special stage has one time and one score, so only the slots for entry 0 apply; the
        // slots for entry 1 and for the best are left out.
        if (slot.entry != 0 || !specialHasUnsent(special, slot.kind))
            return false;
        *send = GS_LB_SCORE{slot.kind == DM_RANK_KIND_TIME ? gsSaveGetSpecialTime(special)
                                                           : gsSaveGetSpecialScore(special),
                            0};
        return true;
    }
    GS_STAGE_RECORD* record = dmRankSysActRecord(rankStage);
    if (record == nullptr)
        return false;
    // The best slot resolves to entry 0 or 1, so one value can go to two boards. If entry 1 is an
    // unsent best time, slots 1 and 2 are both taken.
    const int entry = slot.entry >= 0 ? slot.entry : entryOfVariant(record, 0, slot.kind);
    if (!actHasUnsent(record, entry, slot.kind))
        return false;
    *send = GS_LB_SCORE{slot.kind == DM_RANK_KIND_TIME ? gsSaveGetEntryTime(record, entry)
                                                       : gsSaveGetEntryScore(record, entry),
                        entry};
    return true;
}

int32_t slotBoard(int32_t rankStage, int i) {
    // The first board of the stage plus the slot's offset: offsets 0 to 2 are the time boards, 3
    // to 5 the score boards. Slot 3 therefore goes to base + 4.
    return dmRankBoardNo(rankStage, 0, 0) + kSlots[i].boardOffset;
}

// Whether a failed slot sent this entry's value of the kind.
bool blocked(const GS_STAGE_RECORD* record, uint32_t failedSlots, int entry, int32_t kind) {
    for (int i = 0; i < 6; ++i) {
        const UploadSlot& slot = kSlots[i];
        if (!(failedSlots & (1u << i)) || slot.kind != kind)
            continue;
        // Since a best value travels in two slots, either failure holds it back. If entry 1 is the
        // best time and slot 2 failed, entry 1 stays unsent even though slot 1 got through.
        if ((slot.entry >= 0 ? slot.entry : entryOfVariant(record, 0, kind)) == entry)
            return true;
    }
    return false;
}

// Every stored value of the stage is marked sent, but for those a failed
// slot was to send.
void markSent(int32_t rankStage, uint32_t failedSlots) {
    if (GS_SPECIAL_RECORD* special = dmRankSysSpecialRecord(rankStage)) {
        // Mask 0x1 is slot 0, the time, and 0x8 is slot 3, the score.
        if ((special->setBits & GS_SAVE_SET_TIME) && !(failedSlots & 0x1u)) {
            gsSaveSetSpecialTimeSent(special, 1);
            gsSaveMarkSpecialTimeSent(special);
        }
        if ((special->setBits & GS_SAVE_SET_SCORE) && !(failedSlots & 0x8u)) {
            gsSaveSetSpecialScoreSent(special, 1);
            gsSaveMarkSpecialScoreSent(special);
        }
        return;
    }
    GS_STAGE_RECORD* record = dmRankSysActRecord(rankStage);
    if (record == nullptr)
        return;
    // Time and score of an entry are judged separately, so a failed score upload does not keep the
    // time from being marked.
    for (int entry = 0; entry < 2; ++entry) {
        if (gsSaveHasEntryTime(record, entry) &&
            !blocked(record, failedSlots, entry, DM_RANK_KIND_TIME)) {
            gsSaveSetEntryTimeSent(record, entry, 1);
            gsSaveMarkActTimeSent(record);
        }
        if (gsSaveHasEntryScore(record, entry) &&
            !blocked(record, failedSlots, entry, DM_RANK_KIND_SCORE)) {
            gsSaveSetEntryScoreSent(record, entry, 1);
            gsSaveMarkActScoreSent(record);
        }
    }
}

void convertRow(const GS_LB_ROW* from, int32_t variant, DM_RANK_ROW* to) {
    *to = DM_RANK_ROW{};
    // Both ranks arrive counted from 0 and are stored counted from 1; dmRankSysFirstRank and
    // dmRankSysRowRank take the one off again.
    to->rank = from->rank + 1;
    to->rankShown = from->displayRank + 1;
    // The row was zeroed above and one byte is left over, so the name is terminated even when it
    // is cut.
    std::strncpy(to->name, from->name, sizeof to->name - 1);
    to->score = from->score;
    to->superForm = gsLbRowIsSuper(from);
    to->own = gsLbRowIsOwn(from);
    // Region numbers above 2 are folded into 3, which dmRankSysRowRegion also returns when there
    // is no row.
    to->region = from->region > 2 ? 3 : from->region;
    // Variants A and B each fix the form for the whole board, overriding the row's own flag; only
    // the best board keeps what the row says.
    if (variant == DM_RANK_VARIANT_A)
        to->superForm = 0;
    else if (variant == DM_RANK_VARIANT_B)
        to->superForm = 1;
}

// Index 0 is the first row on screen: in list mode it is counted from the cursor, otherwise from
// the start of the page. The pointer leads into the object's own arrays, which the next download
// overwrites.
DM_RANK_ROW* visibleRow(int32_t i) {
    if (i < 0 || i >= dmRankSysVisibleRows())
        return nullptr;
    dmRankSys* s = dmRankSysInstance;
    return s->listMode ? &s->listRows[s->listCursor + i] : &s->pageRows[i];
}

}  // namespace

// ---- the object ----

dmRankSys::dmRankSys() {
    dmRankSysInstance = this;
    gsLbManagerCreate();
    // Set before the task exists, because Main takes an empty state method as the signal to delete
    // the object.
    stateMethod = &dmRankSys::Start;
    dmRankSysCreateTask(this);
    SetMethod<dmRankSys, &dmRankSys::Main>();
    if (task != nullptr)
        kyTaskNotifyCreated(task);
}

dmRankSys::~dmRankSys() {
    gsLbManagerDelete();
    // Clears the pointer only if it still names this object.
    if (dmRankSysInstance == this)
        dmRankSysInstance = nullptr;
    Release();
}

void dmRankSys::Main(KY_TCB*) {
    // The end of the object's life. After the delete no member may be touched, hence the immediate
    // return.
    if (stateMethod == nullptr) {
        Release();
        delete this;
        return;
    }
    // Holds the frames already spent in the current state, so it is 0 on a state's first call;
    // Save depends on that. The counter stops at its maximum instead of wrapping back to 0.
    framesBefore = frameCount;
    if (frameCount != UINT32_MAX)
        ++frameCount;
    (this->*stateMethod)();
}

// The new method runs from the next call of Main on, where it sees framesBefore as 0.
void dmRankSys::SetStateMethod(StateMethod next) {
    stateMethod = next;
    frameCount = 0;
}

// Ending takes two more task calls: the next runs Clear, and the one after that finds no method
// and deletes the object. The stopping state makes open and request calls turn away meanwhile.
void dmRankSys::Stop() {
    state = DM_RANK_SYS_STOPPING;
    SetStateMethod(&dmRankSys::Clear);
}

// Besides emptying the rows, this sets the board keys to values that match no board, so that the
// next request cannot mistake old rows for its own.
void dmRankSys::ResetViews() {
    reqFirst = 0;
    pageStage = listStage = DM_RANK_NO_STAGE;
    pageKind = listKind = DM_RANK_NO_KIND;
    pageVariant = listVariant = DM_RANK_NO_VARIANT;
    pageValid = pageAround = pageCount = 0;
    listValid = listCursor = listCount = 0;
    std::memset(pageRows, 0, sizeof pageRows);
    std::memset(listRows, 0, sizeof listRows);
}

int32_t dmRankSys::RequestedBoard() const { return dmRankBoardNo(reqStage, reqKind, reqVariant); }

void dmRankSys::Start() {
    if (stopRequest) {
        Stop();
        return;
    }
    // The state stays at created until the manager exists, and dmRankSysHasStarted reports 0 for
    // that time.
    if (gsLbManager == nullptr)
        return;
    state = DM_RANK_SYS_IDLE;
    SetStateMethod(&dmRankSys::Idle);
}

void dmRankSys::Idle() {
    if (stopRequest)
        Stop();
}

void dmRankSys::Upload() {
    if (stopRequest) {
        Stop();
        return;
    }
    queuedSlots = 0;
    for (int i = 0; i < 6; ++i) {
        // Slots are evaluated again here rather than handed over from dmRankSysOpen, so the values
        // are those stored at the moment of sending.
        GS_LB_SCORE send{};
        if (!slotTaken(reqStage, i, &send))
            continue;
        gsLbQueueUpload(&send, slotBoard(reqStage, i));
        // Remembers which slots were queued, since UploadWait may ask only about these.
        queuedSlots |= 1u << i;
    }
    if (queuedSlots != 0) {
        gsLbStartUpload();
        SetStateMethod(&dmRankSys::UploadWait);
        return;
    }
    // With nothing queued there is no result to wait for; the stage is marked and the save step is
    // left out.
    dmRankSysMarkSent(reqStage);
    state = DM_RANK_SYS_IDLE;
    SetStateMethod(&dmRankSys::Idle);
}

// A record whose upload failed stays unsent, so the next open sends it again.
void dmRankSys::UploadWait() {
    if (gsLbUploadStep() == 0)
        return;
    uint32_t failed = 0;
    // A slot that was never queued does not count as failed. If slots 1 and 2 were queued and only
    // slot 2 did not arrive, failed is 0x4.
    for (int i = 0; i < 6; ++i)
        if ((queuedSlots & (1u << i)) && !gsLbWasUploaded(slotBoard(reqStage, i)))
            failed |= 1u << i;
    markSent(reqStage, failed);
    // dmRankSysIsUploading counts the saving state too, so a caller waiting on it also waits for
    // the sent marks to be saved.
    state = DM_RANK_SYS_SAVING;
    SetStateMethod(&dmRankSys::Save);
}

void dmRankSys::Save() {
    // The save is started on the first call only; later calls just poll until it is done.
    if (framesBefore == 0)
        dmSaveTaskStartIfChanged(0);
    if (!dmSaveTaskIsDone())
        return;
    state = DM_RANK_SYS_IDLE;
    SetStateMethod(&dmRankSys::Idle);
}

// Shared start of the three downloads; they differ in the start value and in the state that
// receives the rows. The board is taken from the request fields, which the wait state reads again
// to label the result.
void dmRankSys::StartDownload(int32_t start, StateMethod wait) {
    if (stopRequest) {
        Stop();
        return;
    }
    gsLbRequestDownload(start, RequestedBoard());
    SetStateMethod(wait);
}

void dmRankSys::AroundStart() { StartDownload(GS_LB_START_AROUND, &dmRankSys::AroundWait); }

void dmRankSys::FriendsStart() { StartDownload(GS_LB_START_FRIENDS, &dmRankSys::FriendsWait); }

void dmRankSys::PageStart() {
    // reqFirst counts from 1 and the download from 0: a reqFirst of 11 starts at 10, and 0 starts
    // at 0.
    StartDownload(reqFirst > 0 ? reqFirst - 1 : 0, &dmRankSys::PageWait);
}

// False means either that the download is still running or that it failed. In the second case Stop
// has already chosen the next state, so callers simply return.
bool dmRankSys::DownloadArrived() {
    if (gsLbDownloadStep() == 0)
        return false;
    // A download that ends without a ready list shuts down the whole object, not just this
    // request.
    if (gsLbManager == nullptr || gsLbManager->state != GS_LB_LIST_READY) {
        Stop();
        return false;
    }
    gsLbAckList();
    return true;
}

void dmRankSys::FinishDownload(bool around) {
    const int32_t rows = std::min(gsLbGetRowCount(), DM_RANK_PAGE_ROWS);
    // The request cleared this flag, so it must be set again even when no rows came; otherwise the
    // kept page would stay hidden.
    pageValid = 1;
    // An empty result around the player is stored as a real, empty page, so asking for it again
    // does not start another download. An empty ordinary page is dropped.
    if (rows > 0 || around) {
        pageStage = reqStage;
        pageKind = reqKind;
        pageVariant = reqVariant;
        pageAround = around ? 1 : 0;
        pageCount = rows;
        // Runs over the full page so that rows left from a longer one are cleared.
        for (int32_t i = 0; i < DM_RANK_PAGE_ROWS; ++i) {
            if (i < rows)
                convertRow(gsLbGetRow(i), reqVariant, &pageRows[i]);
            else
                pageRows[i] = DM_RANK_ROW{};
        }
    }
    // A page past the last rank keeps the page shown before.
    state = DM_RANK_SYS_IDLE;
    SetStateMethod(&dmRankSys::Idle);
}

void dmRankSys::AroundWait() {
    if (DownloadArrived())
        FinishDownload(true);
}

void dmRankSys::PageWait() {
    if (DownloadArrived())
        FinishDownload(false);
}

void dmRankSys::FriendsWait() {
    if (!DownloadArrived())
        return;
    // The friends list is fetched whole, up to its limit, and later requests only move the cursor
    // inside it.
    const int32_t rows = std::min(gsLbGetRowCount(), DM_RANK_LIST_ROWS);
    listValid = 1;
    listCursor = 0;
    if (rows > 0) {
        // The cursor is held to the last row: a reqFirst of 8 with 5 rows gives min(7, 4) = 4.
        listCursor = std::min(reqFirst > 0 ? reqFirst - 1 : 0, rows - 1);
        listStage = reqStage;
        listKind = reqKind;
        listVariant = reqVariant;
        listCount = rows;
        for (int32_t i = 0; i < DM_RANK_LIST_ROWS; ++i) {
            if (i < rows)
                convertRow(gsLbGetRow(i), reqVariant, &listRows[i]);
            else
                listRows[i] = DM_RANK_ROW{};
        }
    }
    state = DM_RANK_SYS_IDLE;
    SetStateMethod(&dmRankSys::Idle);
}

void dmRankSys::Clear() { stateMethod = nullptr; }

// ---- entry points ----

void dmRankSysCreate() {
    // An object that is still stopping also counts, so a new one can be made only after the old
    // one has been deleted.
    if (dmRankSysInstance != nullptr)
        return;
    dmRankSys* made = new dmRankSys;
    if (made == nullptr) {
        std::fprintf(stderr, "dmRankSys: no memory; the leaderboards stay closed\n");
        return;
    }
    // Without its task it would never run nor end (the task list named it).
    if (made->task == nullptr)
        delete made;
}

// Chooses the board for later requests and drops the rows of the one before; it downloads nothing
// itself. While the object is busy the call has no effect.
void dmRankSysOpen(int32_t rankStage, int32_t kind, int32_t variant, int32_t listMode,
                   int32_t uploadWish) {
    dmRankSys* s = dmRankSysInstance;
    if (s == nullptr || s->state != DM_RANK_SYS_IDLE)
        return;
    if (!validStage(rankStage) || kind < 0 || kind > 1 || variant < 0 || variant > 2) {
        std::fprintf(stderr, "dmRankSys: no board for stage %d, kind %d, variant %d\n", rankStage,
                     kind, variant);
        return;
    }
    // Without a save, uploading is switched off whatever the caller wished.
    if (!gsGameStatus.savePresent)
        uploadWish = 0;
    s->ResetViews();
    s->reqStage = rankStage;
    s->reqKind = kind;
    s->reqVariant = variant;
    s->listMode = listMode ? 1 : 0;
    // The upload states are entered only if something is unsent, so a stage with nothing to send
    // is ready for requests at once.
    s->upload = uploadWish && dmRankSysHasUploads(rankStage) ? 1 : 0;
    if (s->upload) {
        s->state = DM_RANK_SYS_UPLOADING;
        s->SetStateMethod(&dmRankSys::Upload);
    } else {
        s->state = DM_RANK_SYS_IDLE;
        s->SetStateMethod(&dmRankSys::Idle);
    }
}

// Asks for rows starting at n, counted from 0, or with -1 for the rows around the player. Rows
// already held are reused, and otherwise a download begins. A board must have been opened first.
void dmRankSysRequest(int32_t n) {
    dmRankSys* s = dmRankSysInstance;
    if (s == nullptr || s->state != DM_RANK_SYS_IDLE || s->reqStage == DM_RANK_NO_STAGE)
        return;
    // The held page counts only if stage, kind and variant all match the request and it is marked
    // valid.
    const bool pageIsBoard = s->pageStage == s->reqStage && s->pageKind == s->reqKind &&
                             s->pageVariant == s->reqVariant && s->pageValid;
    if (n == -1) {
        if (pageIsBoard && s->pageAround)
            return;
        s->reqFirst = 0;
        s->pageValid = 0;
        s->state = DM_RANK_SYS_DOWNLOADING;
        s->SetStateMethod(&dmRankSys::AroundStart);
        return;
    }
    if (s->listMode) {
        const bool listIsBoard = s->listStage == s->reqStage && s->listKind == s->reqKind &&
                                 s->listVariant == s->reqVariant && s->listValid;
        // With the list loaded, moving through it only sets the cursor; a position outside the
        // list leaves the cursor where it is.
        if (listIsBoard) {
            if (n >= 0 && n < s->listCount)
                s->listCursor = n;
            return;
        }
        s->reqFirst = n + 1;
        s->listValid = 0;
        s->state = DM_RANK_SYS_DOWNLOADING;
        s->SetStateMethod(&dmRankSys::FriendsStart);
        return;
    }
    // The stored rank counts from 1, so a page that starts at rank 11 answers n = 10. A page
    // around the player is not accepted here, even if it starts at the same rank.
    if (pageIsBoard && !s->pageAround && s->pageCount > 0 && s->pageRows[0].rank == n + 1)
        return;
    s->reqFirst = n + 1;
    s->pageValid = 0;
    s->state = DM_RANK_SYS_DOWNLOADING;
    s->SetStateMethod(&dmRankSys::PageStart);
}

// Only raises a flag. The object goes away some frames later through its own task, after any
// running wait has finished.
void dmRankSysStop() {
    if (dmRankSysInstance != nullptr)
        dmRankSysInstance->stopRequest = 1;
}

// Deletes at once, without the stop states; the destructor then clears the instance pointer.
void dmRankSysDelete() { delete dmRankSysInstance; }

int dmRankSysIsDownloading() {
    return dmRankSysInstance != nullptr && dmRankSysInstance->state == DM_RANK_SYS_DOWNLOADING;
}

int dmRankSysIsUploading() {
    return dmRankSysInstance != nullptr && (dmRankSysInstance->state == DM_RANK_SYS_UPLOADING ||
                                            dmRankSysInstance->state == DM_RANK_SYS_SAVING);
}

// Without an instance the screen has nothing to wait for.
int dmRankSysHasStarted() {
    return dmRankSysInstance == nullptr || dmRankSysInstance->state != DM_RANK_SYS_CREATED;
}

// Zero outside the idle state, and since visibleRow checks against this count, the row functions
// return their defaults during a download.
int32_t dmRankSysVisibleRows() {
    const dmRankSys* s = dmRankSysInstance;
    if (s == nullptr || s->state != DM_RANK_SYS_IDLE)
        return 0;
    if (s->listMode) {
        if (!s->listValid || s->listCursor >= s->listCount)
            return 0;
        // In list mode this is what remains from the cursor to the end, at most one page: 25 rows
        // with the cursor at 22 leave 3.
        return std::min(s->listCount - s->listCursor, DM_RANK_PAGE_ROWS);
    }
    return s->pageValid ? s->pageCount : 0;
}

int32_t dmRankSysFirstRank() {
    if (dmRankSysVisibleRows() == 0)
        return 0;
    const dmRankSys* s = dmRankSysInstance;
    // Counted from 0. In list mode this is the position within the friends list, not a rank on the
    // board.
    return s->listMode ? s->listCursor : s->pageRows[0].rank - 1;
}

const DM_RANK_ROW* dmRankSysRow(int32_t i) { return visibleRow(i); }

int32_t dmRankSysRowOwn(int32_t i) {
    const DM_RANK_ROW* r = visibleRow(i);
    return r != nullptr ? r->own : 0;
}

int32_t dmRankSysRowSuper(int32_t i) {
    const DM_RANK_ROW* r = visibleRow(i);
    return r != nullptr ? r->superForm : 0;
}

int32_t dmRankSysRowRegion(int32_t i) {
    const DM_RANK_ROW* r = visibleRow(i);
    return r != nullptr ? r->region : 3;
}

int32_t dmRankSysRowScore(int32_t i) {
    const DM_RANK_ROW* r = visibleRow(i);
    return r != nullptr ? r->score : 0;
}

// The pointer is writable on purpose of use: dmRankDispFill replaces bytes in this very buffer.
char* dmRankSysRowName(int32_t i) {
    DM_RANK_ROW* r = visibleRow(i);
    return r != nullptr ? r->name : nullptr;
}

int32_t dmRankSysRowRank(int32_t i) {
    const DM_RANK_ROW* r = visibleRow(i);
    // Uses the rank meant for display, while paging compares the plain rank. Without a row it
    // falls back to the index itself.
    return r != nullptr ? r->rankShown - 1 : i;
}

// ---- records ----

GS_STAGE_RECORD* dmRankSysActRecord(int32_t rankStage) {
    // Gives null for special stages, as dmRankSysSpecialRecord does for acts; callers try one
    // after the other to learn which type a stage has.
    if (!validStage(rankStage) || isSpecial(rankStage))
        return nullptr;
    return &gsSaveGetActRecords()[rankStage];
}

GS_SPECIAL_RECORD* dmRankSysSpecialRecord(int32_t rankStage) {
    if (!validStage(rankStage) || !isSpecial(rankStage))
        return nullptr;
    return &gsSaveGetSpecialRecords()[rankStage - DM_RANK_FIRST_SPECIAL];
}

int dmRankSysHasUploads(int32_t rankStage) {
    for (int i = 0; i < 6; ++i) {
        GS_LB_SCORE ignored{};
        // Applies the same test as the upload itself, so a positive answer matches what Upload
        // would queue from the same records.
        if (slotTaken(rankStage, i, &ignored))
            return 1;
    }
    return 0;
}

int32_t dmRankSysRecordValue(int32_t rankStage, int32_t kind, int32_t entryB) {
    // A special stage has no second entry, so entryB is ignored there.
    if (const GS_SPECIAL_RECORD* special = dmRankSysSpecialRecord(rankStage))
        return kind == DM_RANK_KIND_TIME ? gsSaveGetSpecialTime(special)
                                         : gsSaveGetSpecialScore(special);
    const GS_STAGE_RECORD* record = dmRankSysActRecord(rankStage);
    if (record == nullptr)
        return 0;
    return kind == DM_RANK_KIND_TIME ? gsSaveGetEntryTime(record, entryB)
                                     : gsSaveGetEntryScore(record, entryB);
}

int dmRankSysBestIsB(int32_t rankStage, int32_t kind) {
    const GS_STAGE_RECORD* record = dmRankSysActRecord(rankStage);
    // Special stages have no act record and therefore give 0.
    return record != nullptr && (record->flags & bestFlag(kind)) != 0 ? 1 : 0;
}

int dmRankSysIsUnsent(int32_t rankStage, int32_t variant, int32_t kind) {
    // The single record of a special stage is reported under variant A only; the other variants
    // always give 0.
    if (const GS_SPECIAL_RECORD* special = dmRankSysSpecialRecord(rankStage))
        return variant == DM_RANK_VARIANT_A && specialHasUnsent(special, kind) ? 1 : 0;
    const GS_STAGE_RECORD* record = dmRankSysActRecord(rankStage);
    if (record == nullptr || variant < 0 || variant > 2)
        return 0;
    return actHasUnsent(record, entryOfVariant(record, variant, kind), kind) ? 1 : 0;
}

// With no failed slots, each stored value of the stage is marked, whether or not it was ever
// queued.
void dmRankSysMarkSent(int32_t rankStage) { markSent(rankStage, 0); }
