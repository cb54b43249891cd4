/*
 * Packs and unpacks the saved game: counters and volumes as bit fields in two words, scores and
 * times in records per stage. Setters cap or scale a value before storing it, and the result
 * setters also mark it as set. Most functions work on a word or record the caller passes in; the
 * two find functions turn a stage id into a record, or null when it has none. The queries by stage
 * id at the end read the block inside gsGameStatus.
 */
#include "game/system/core/gs_save.h"

#include "game/include/gs_game_status.h"

namespace {

// Layout of the progress word: lives in bits 0-9, kills in 10-19, the final count in 20-21, one
// bit per seen message from 22 up. Changing a shift would make words already saved read
// differently.
constexpr int LIVES_SHIFT = 0;
constexpr int KILLS_SHIFT = 10;
constexpr int FINAL_SHIFT = 20;
constexpr int MSG_SHIFT = 22;
constexpr uint32_t COUNT_MASK = 0x3FF;
constexpr uint32_t FINAL_MASK = 0x3;

// The music level takes bits 1-4 of the option word, the effect level bits 5-8. Levels run from 0
// to 10, so four bits are enough.
constexpr int BGM_SHIFT = 1;
constexpr int SE_SHIFT = 5;
constexpr uint32_t LEVEL_MASK = 0xF;

constexpr int32_t ACT_NONE_STAGE = -1;
constexpr uint32_t SPECIAL_ACT_STORED_MAX = 13;

// Replaces one field and leaves the other bits alone. A value wider than the mask loses its upper
// bits, which is why the count setters cap first.
void setField(uint32_t* word, int shift, uint32_t mask, uint32_t value) {
    *word = (*word & ~(mask << shift)) | ((value & mask) << shift);
}

uint32_t getField(uint32_t word, int shift, uint32_t mask) { return (word >> shift) & mask; }

void setBit(uint32_t* word, uint32_t bit, int on) {
    if (on)
        *word |= bit;
    else
        *word &= ~bit;
}

// Counts arrive as signed words and are capped as unsigned values.
uint32_t capUnsigned(int32_t n, uint32_t cap) {
    // A negative count turns into a huge unsigned one: -1 is 0xFFFFFFFF and ends at the cap, not
    // at 0.
    const uint32_t u = static_cast<uint32_t>(n);
    return u < cap ? u : cap;
}

int32_t storedScore(int32_t value) {
    // Scores are kept in tens, so below the cap 12345 is stored as 1234 and reads back as 12340.
    // Only the upper end is limited here.
    return (value < GS_SAVE_SCORE_MAX ? value : GS_SAVE_SCORE_MAX) / 10;
}

// A negative frame count reads as no time rather than wrapping into the u16 field.
uint16_t storedTime(int32_t frames) {
    return static_cast<uint16_t>(capUnsigned(frames, GS_SAVE_TIME_NONE));
}

// Any nonzero entry number selects entry 1, so an index outside the two-entry array cannot arise.
int entryIndex(int entry) { return entry != 0 ? 1 : 0; }

// Stored score x 10 in 32-bit wrap-around: a word read from a file may hold anything.
int32_t readScore(int32_t stored) {
    return static_cast<int32_t>(static_cast<uint32_t>(stored) * 10u);
}

void setLevel(uint32_t* option, int shift, int32_t percent) {
    // 75 percent is stored as level 7; values below 0 or above 100 end at level 0 or 10.
    const int32_t limited = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    setField(option, shift, LEVEL_MASK, static_cast<uint32_t>(limited / 10));
}

// After a result went into entry i: the best-entry flag moves to i when the
// other entry is worse (a tie leaves it), and entry 1 marks the super form.
void markBestEntry(GS_STAGE_RECORD* record, int i, bool otherWorse, uint32_t bestFlag) {
    // The index doubles as the new flag value: entry 0 clears the bit, entry 1 sets it.
    if (otherWorse)
        setBit(&record->flags, bestFlag, i);
    if (i == 1)
        record->flags |= GS_ACT_FLAG_SUPER;
}

}  // namespace

// The pointer leads into the live game status, so writes through it take effect at once without a
// separate store step.
GS_SAVE_DATA* gsSaveGetBlock() { return &gsGameStatus.save; }

GS_STAGE_RECORD* gsSaveGetActRecords() { return gsGameStatus.save.act; }

GS_SPECIAL_RECORD* gsSaveGetSpecialRecords() { return gsGameStatus.save.special; }

uint32_t* gsSaveGetOptionWord() { return &gsGameStatus.save.option; }

// Does not zero the block. The progress word is overwritten whole, but the option word and the
// records keep the bits outside their reset masks, so the block must already hold defined data.
void gsSaveInitBlock(GS_SAVE_DATA* block) {
    gsSaveInitFlagWord(&block->progress);
    gsSaveInitOptionWord(&block->option);
    gsSaveResetStageRecords(block);
    gsSaveResetSpecialRecords(block);
}

// Progress word.

void gsSaveInitFlagWord(uint32_t* word) { *word = GS_SAVE_PROGRESS_FRESH; }

void gsSaveSetLives(uint32_t* word, int32_t n) {
    setField(word, LIVES_SHIFT, COUNT_MASK, capUnsigned(n, GS_SAVE_COUNT_MAX));
}

void gsSaveSetKillCount(uint32_t* word, int32_t n) {
    setField(word, KILLS_SHIFT, COUNT_MASK, capUnsigned(n, GS_SAVE_COUNT_MAX));
}

void gsSaveSetFinalCount(uint32_t* word, int32_t n) {
    setField(word, FINAL_SHIFT, FINAL_MASK, capUnsigned(n, GS_SAVE_FINAL_MAX));
}

int32_t gsSaveGetLives(uint32_t word) {
    return static_cast<int32_t>(getField(word, LIVES_SHIFT, COUNT_MASK));
}

int32_t gsSaveGetKillCount(uint32_t word) {
    return static_cast<int32_t>(getField(word, KILLS_SHIFT, COUNT_MASK));
}

int32_t gsSaveGetFinalCount(uint32_t word) {
    return static_cast<int32_t>(getField(word, FINAL_SHIFT, FINAL_MASK));
}

void gsSaveSetMsgSeen(uint32_t* word, int n) {
    // The range test keeps the shift inside the message bits; other numbers are ignored. Seen bits
    // are not cleared one by one, gsSaveInitFlagWord resets them with the whole word.
    if (n >= 0 && n < GS_SAVE_MSG_COUNT)
        *word |= 1u << (MSG_SHIFT + n);
}

int gsSaveIsMsgSeen(uint32_t word, int n) {
    // An unknown message counts as not seen.
    if (n < 0 || n >= GS_SAVE_MSG_COUNT)
        return 0;
    return (word >> (MSG_SHIFT + n)) & 1;
}

// Option word.

void gsSaveInitOptionWord(uint32_t* option) {
    *option = (*option & ~GS_SAVE_OPTION_RESET_MASK) | GS_SAVE_OPTION_FRESH;
}

void gsSaveSetBgmVolume(uint32_t* option, int32_t percent) { setLevel(option, BGM_SHIFT, percent); }

void gsSaveSetSeVolume(uint32_t* option, int32_t percent) { setLevel(option, SE_SHIFT, percent); }

// Returns the stored level, not the percentage the setter took: 75 goes in, 7 comes out.
int32_t gsSaveGetBgmLevel(uint32_t option) {
    return static_cast<int32_t>(getField(option, BGM_SHIFT, LEVEL_MASK));
}

int32_t gsSaveGetSeLevel(uint32_t option) {
    return static_cast<int32_t>(getField(option, SE_SHIFT, LEVEL_MASK));
}

void gsSaveSetOptionFlag(uint32_t* option, int on) { setBit(option, GS_SAVE_OPTION_FLAG, on); }

int gsSaveGetOptionFlag(uint32_t option) { return (option & GS_SAVE_OPTION_FLAG) != 0 ? 1 : 0; }

// Act records.

void gsSaveResetActRecord(GS_STAGE_RECORD* record) {
    // The markers and the set bits are reset together because both are read:
    // gsSaveActRecordHasResult looks at the markers, gsSaveHasEntryScore and gsSaveHasEntryTime at
    // the bits.
    for (GS_SAVE_ENTRY& entry : record->entry) {
        entry.score = GS_SAVE_SCORE_NONE;
        entry.time = GS_SAVE_TIME_NONE;
        entry.setBits &= static_cast<uint16_t>(~(GS_SAVE_SET_SCORE | GS_SAVE_SET_TIME));
        entry.sentBits &= ~(GS_SAVE_SENT_SCORE | GS_SAVE_SENT_TIME);
    }
    record->flags &= ~(GS_ACT_FLAG_BEST_SCORE_SUPER | GS_ACT_FLAG_BEST_TIME_SUPER |
                       GS_ACT_FLAG_SCORE_POSTED | GS_ACT_FLAG_TIME_POSTED | GS_ACT_FLAG_SUPER);
    record->flags |= GS_ACT_FLAG_RESET;
}

void gsSaveResetStageRecords(GS_SAVE_DATA* block) {
    for (GS_STAGE_RECORD& record : block->act)
        gsSaveResetActRecord(&record);
}

// Overwrites the entry even with a lower score; whether the old result should stay is the caller's
// decision.
void gsSaveSetActScore(GS_STAGE_RECORD* record, int32_t value, int entry) {
    const int i = entryIndex(entry);
    GS_SAVE_ENTRY& mine = record->entry[i];
    const int32_t other = record->entry[1 - i].score;
    mine.score = storedScore(value);
    mine.setBits |= GS_SAVE_SET_SCORE;
    // Compared in stored tens, so 12345 and 12340 are a tie and leave the flag alone. An empty
    // other entry always counts as worse.
    markBestEntry(record, i, other == GS_SAVE_SCORE_NONE || other < mine.score,
                  GS_ACT_FLAG_BEST_SCORE_SUPER);
}

void gsSaveSetActTime(GS_STAGE_RECORD* record, int32_t frames, int entry) {
    const int i = entryIndex(entry);
    GS_SAVE_ENTRY& mine = record->entry[i];
    const uint16_t other = record->entry[1 - i].time;
    mine.time = storedTime(frames);
    mine.setBits |= GS_SAVE_SET_TIME;
    // For times the larger value is the worse one, the reverse of the score test.
    markBestEntry(record, i, other == GS_SAVE_TIME_NONE || other > mine.time,
                  GS_ACT_FLAG_BEST_TIME_SUPER);
}

// An empty entry returns its marker times ten, not a score, so ask gsSaveHasEntryScore first.
int32_t gsSaveGetEntryScore(const GS_STAGE_RECORD* record, int entry) {
    return readScore(record->entry[entryIndex(entry)].score);
}

// Times are not scaled, so an empty entry returns GS_SAVE_TIME_NONE itself.
int32_t gsSaveGetEntryTime(const GS_STAGE_RECORD* record, int entry) {
    return record->entry[entryIndex(entry)].time;
}

int gsSaveHasEntryScore(const GS_STAGE_RECORD* record, int entry) {
    return (record->entry[entryIndex(entry)].setBits & GS_SAVE_SET_SCORE) != 0 ? 1 : 0;
}

int gsSaveHasEntryTime(const GS_STAGE_RECORD* record, int entry) {
    return (record->entry[entryIndex(entry)].setBits & GS_SAVE_SET_TIME) != 0 ? 1 : 0;
}

int gsSaveIsEntryScoreSent(const GS_STAGE_RECORD* record, int entry) {
    return (record->entry[entryIndex(entry)].sentBits & GS_SAVE_SENT_SCORE) != 0 ? 1 : 0;
}

int gsSaveIsEntryTimeSent(const GS_STAGE_RECORD* record, int entry) {
    return (record->entry[entryIndex(entry)].sentBits & GS_SAVE_SENT_TIME) != 0 ? 1 : 0;
}

// Sent bits belong to one entry and can be switched both ways. The posted flags below belong to
// the whole record and are only ever set here, until gsSaveResetActRecord clears them.
void gsSaveSetEntryScoreSent(GS_STAGE_RECORD* record, int entry, int on) {
    setBit(&record->entry[entryIndex(entry)].sentBits, GS_SAVE_SENT_SCORE, on);
}

void gsSaveSetEntryTimeSent(GS_STAGE_RECORD* record, int entry, int on) {
    setBit(&record->entry[entryIndex(entry)].sentBits, GS_SAVE_SENT_TIME, on);
}

void gsSaveMarkActSuper(GS_STAGE_RECORD* record) { record->flags |= GS_ACT_FLAG_SUPER; }

void gsSaveMarkActScoreSent(GS_STAGE_RECORD* record) { record->flags |= GS_ACT_FLAG_SCORE_POSTED; }

void gsSaveMarkActTimeSent(GS_STAGE_RECORD* record) { record->flags |= GS_ACT_FLAG_TIME_POSTED; }

int gsSaveActRecordHasResult(const GS_STAGE_RECORD* record) {
    for (const GS_SAVE_ENTRY& entry : record->entry) {
        // Either result is enough, in either entry.
        if (entry.score != GS_SAVE_SCORE_NONE || entry.time != GS_SAVE_TIME_NONE)
            return 1;
    }
    return 0;
}

// Special-stage records.

void gsSaveResetSpecialRecord(GS_SPECIAL_RECORD* record) {
    record->score = GS_SAVE_SCORE_NONE;
    record->time = GS_SAVE_TIME_NONE;
    record->setBits &= static_cast<uint16_t>(~(GS_SAVE_SET_SCORE | GS_SAVE_SET_TIME));
    // Clears the low eight flag bits and keeps those above them.
    record->flags &= ~0xFFu;
}

void gsSaveResetSpecialRecords(GS_SAVE_DATA* block) {
    for (GS_SPECIAL_RECORD& record : block->special)
        gsSaveResetSpecialRecord(&record);
}

// A special record holds a single result, so no best-entry flag needs updating as in
// gsSaveSetActScore.
void gsSaveSetSpecialScore(GS_SPECIAL_RECORD* record, int32_t value) {
    record->score = storedScore(value);
    record->setBits |= GS_SAVE_SET_SCORE;
}

void gsSaveSetSpecialTime(GS_SPECIAL_RECORD* record, int32_t frames) {
    record->time = storedTime(frames);
    record->setBits |= GS_SAVE_SET_TIME;
}

int32_t gsSaveGetSpecialScore(const GS_SPECIAL_RECORD* record) { return readScore(record->score); }

int32_t gsSaveGetSpecialTime(const GS_SPECIAL_RECORD* record) { return record->time; }

void gsSaveSetSpecialAct(GS_SPECIAL_RECORD* record, int32_t n) {
    // Limits the upper end to 13 so that a larger number is not cut down by the mask into a
    // different, valid-looking act.
    const int32_t limited = n < static_cast<int32_t>(SPECIAL_ACT_STORED_MAX)
                                ? n
                                : static_cast<int32_t>(SPECIAL_ACT_STORED_MAX);
    setField(&record->flags, GS_SPECIAL_ACT_SHIFT, GS_SPECIAL_FLAG_ACT_MASK >> GS_SPECIAL_ACT_SHIFT,
             static_cast<uint32_t>(limited));
}

int32_t gsSaveGetSpecialAct(const GS_SPECIAL_RECORD* record) {
    const uint32_t act = (record->flags & GS_SPECIAL_FLAG_ACT_MASK) >> GS_SPECIAL_ACT_SHIFT;
    // A stored number above GS_SAVE_ACT_COUNT reads as 0, no act, so callers can pass any other
    // result to gsSaveActToStage.
    return act <= GS_SAVE_ACT_COUNT ? static_cast<int32_t>(act) : 0;
}

void gsSaveSetSpecialScoreSent(GS_SPECIAL_RECORD* record, int on) {
    setBit(&record->flags, GS_SPECIAL_FLAG_SCORE_SENT, on);
}

void gsSaveSetSpecialTimeSent(GS_SPECIAL_RECORD* record, int on) {
    setBit(&record->flags, GS_SPECIAL_FLAG_TIME_SENT, on);
}

void gsSaveMarkSpecialScoreSent(GS_SPECIAL_RECORD* record) {
    record->flags |= GS_SPECIAL_FLAG_SCORE_POSTED;
}

void gsSaveMarkSpecialTimeSent(GS_SPECIAL_RECORD* record) {
    record->flags |= GS_SPECIAL_FLAG_TIME_POSTED;
}

int gsSaveSpecialRecordHasResult(const GS_SPECIAL_RECORD* record) {
    // A score counts only when the record also names an act; a time counts on its own.
    if (record->score != GS_SAVE_SCORE_NONE && gsSaveGetSpecialAct(record) != 0)
        return 1;
    return record->time != GS_SAVE_TIME_NONE ? 1 : 0;
}

// Act numbers and record look-ups. Each zone has three acts and a boss stage.

int32_t gsSaveStageToAct(int32_t stageId) {
    // Boss stages, the last of each group of four, have no act number and give 0, as do ids
    // outside 0-15. Stage 9 gives 9 / 4 * 3 + 9 % 4 + 1 = 8.
    if (stageId < 0 || stageId >= 16 || stageId % 4 == 3)
        return 0;
    return stageId / 4 * 3 + stageId % 4 + 1;
}

int32_t gsSaveActToStage(int32_t act) {
    if (act < 1 || act > GS_SAVE_ACT_COUNT)
        return ACT_NONE_STAGE;
    // The inverse of gsSaveStageToAct: act 8 gives 7 / 3 * 4 + 7 % 3 = 9. The step of 4 skips the
    // boss stages.
    return (act - 1) / 3 * 4 + (act - 1) % 3;
}

GS_STAGE_RECORD* gsSaveFindActRecord(GS_SAVE_DATA* block, int32_t stageId) {
    if (stageId < 0 || stageId >= GS_SAVE_FIRST_SPECIAL_STAGE)
        return nullptr;
    // Stages from the last act record up to the first special stage share that last record, so a
    // result set for one of them shows for the others too.
    const int32_t last = GS_SAVE_ACT_RECORD_COUNT - 1;
    return &block->act[stageId < last ? stageId : last];
}

GS_SPECIAL_RECORD* gsSaveFindSpecialRecord(GS_SAVE_DATA* block, int32_t stageId) {
    // An id below the first special stage makes k negative and yields null.
    const int32_t k = stageId - GS_SAVE_FIRST_SPECIAL_STAGE;
    if (k < 0 || k >= GS_SAVE_SPECIAL_RECORD_COUNT)
        return nullptr;
    return &block->special[k];
}

namespace {

GS_STAGE_RECORD* actRecord(int32_t stageId) {
    return gsSaveFindActRecord(gsSaveGetBlock(), stageId);
}

GS_SPECIAL_RECORD* specialRecord(int32_t stageId) {
    return gsSaveFindSpecialRecord(gsSaveGetBlock(), stageId);
}

// Act record flag bit or special record flag bit by the stage's kind.
int savedFlag(int32_t stageId, uint32_t actBit, uint32_t specialBit) {
    // The two look-ups cover separate id ranges, so at most one finds a record; an id in neither
    // gives 0.
    if (const GS_STAGE_RECORD* act = actRecord(stageId))
        return (act->flags & actBit) != 0 ? 1 : 0;
    if (const GS_SPECIAL_RECORD* special = specialRecord(stageId))
        return (special->flags & specialBit) != 0 ? 1 : 0;
    return 0;
}

}  // namespace

int gsSaveIsSpecialEntryUsed(int32_t stageId) {
    for (int i = 0; i < GS_SAVE_SPECIAL_RECORD_COUNT; ++i) {
        const int32_t act = gsSaveGetSpecialAct(&gsSaveGetSpecialRecords()[i]);
        // Searches by the act number stored in the special records, not by the record's own
        // position. Boss stages never match, because no act number maps to them.
        if (act != 0 && gsSaveActToStage(act) == stageId)
            return 1;
    }
    return 0;
}

int gsSaveIsScorePosted(int32_t stageId) {
    return savedFlag(stageId, GS_ACT_FLAG_SCORE_POSTED, GS_SPECIAL_FLAG_SCORE_POSTED);
}

int gsSaveIsTimePosted(int32_t stageId) {
    return savedFlag(stageId, GS_ACT_FLAG_TIME_POSTED, GS_SPECIAL_FLAG_TIME_POSTED);
}

int gsSaveIsActSuperCleared(int32_t stageId) {
    // Special stages have no act record and therefore always give 0.
    const GS_STAGE_RECORD* act = actRecord(stageId);
    return act != nullptr && (act->flags & GS_ACT_FLAG_SUPER) != 0 ? 1 : 0;
}

int gsSaveHasStageRecord(int32_t stageId) {
    // The act record decides alone when there is one; the special record is asked only for ids
    // without it.
    if (const GS_STAGE_RECORD* act = actRecord(stageId))
        return gsSaveActRecordHasResult(act);
    if (const GS_SPECIAL_RECORD* special = specialRecord(stageId))
        return gsSaveSpecialRecordHasResult(special);
    return 0;
}
