// Save data: the access layer of the save block (its words and records), the
// stage-to-record look-ups and the operations that keep the live block, its
// snapshot and the save-present flag in step with the save storage.
//
// Entry arguments count any non-zero value as entry 1. Values read from a file
// are bounded here: act numbers above 12 count as none, and stage ids without a
// record give null.
#pragma once

#include <cstdint>

#include "game/include/gs_save_data.h"

// The live block inside the game status.
GS_SAVE_DATA* gsSaveGetBlock();
GS_STAGE_RECORD* gsSaveGetActRecords();
GS_SPECIAL_RECORD* gsSaveGetSpecialRecords();
uint32_t* gsSaveGetOptionWord();

// A fresh block: progress word 3, option bits 0-9 = 0x155 (bits 10-31 kept),
// every record reset.
void gsSaveInitBlock(GS_SAVE_DATA* block);

// Progress word. Counts are compared unsigned, so a negative one stores the cap.
void gsSaveInitFlagWord(uint32_t* word);
void gsSaveSetLives(uint32_t* word, int32_t n);       // bits 0-9, at most 1000
void gsSaveSetKillCount(uint32_t* word, int32_t n);   // bits 10-19, at most 1000
void gsSaveSetFinalCount(uint32_t* word, int32_t n);  // bits 20-21, at most 2
int32_t gsSaveGetLives(uint32_t word);
int32_t gsSaveGetKillCount(uint32_t word);
int32_t gsSaveGetFinalCount(uint32_t word);
// Message-seen flags 0-9 (bit 22 + n); other numbers set nothing and read 0.
void gsSaveSetMsgSeen(uint32_t* word, int n);
int gsSaveIsMsgSeen(uint32_t word, int n);

// Option word. Volumes are kept as levels 0-10: percent / 10, percent limited to 0-100.
void gsSaveInitOptionWord(uint32_t* option);                 // bits 0-9 = 0x155
void gsSaveSetBgmVolume(uint32_t* option, int32_t percent);  // bits 1-4
void gsSaveSetSeVolume(uint32_t* option, int32_t percent);   // bits 5-8
int32_t gsSaveGetBgmLevel(uint32_t option);                  // as stored: 0-15
int32_t gsSaveGetSeLevel(uint32_t option);
void gsSaveSetOptionFlag(uint32_t* option, int on);  // bit 9
int gsSaveGetOptionFlag(uint32_t option);

// Act records.
void gsSaveResetActRecord(GS_STAGE_RECORD* record);
void gsSaveResetStageRecords(GS_SAVE_DATA* block);
// Stores min(value, 1000000000) / 10 and its set bit; the best-score flag
// moves to this entry when the other has no score or a lower one.
void gsSaveSetActScore(GS_STAGE_RECORD* record, int32_t value, int entry);
// Stores min(frames, 36000) and its set bit; the best-time flag moves to this
// entry when the other has no time or a higher one.
void gsSaveSetActTime(GS_STAGE_RECORD* record, int32_t frames, int entry);
int32_t gsSaveGetEntryScore(const GS_STAGE_RECORD* record, int entry);  // stored score x 10
int32_t gsSaveGetEntryTime(const GS_STAGE_RECORD* record, int entry);
int gsSaveHasEntryScore(const GS_STAGE_RECORD* record, int entry);
int gsSaveHasEntryTime(const GS_STAGE_RECORD* record, int entry);
int gsSaveIsEntryScoreSent(const GS_STAGE_RECORD* record, int entry);
int gsSaveIsEntryTimeSent(const GS_STAGE_RECORD* record, int entry);
void gsSaveSetEntryScoreSent(GS_STAGE_RECORD* record, int entry, int on);
void gsSaveSetEntryTimeSent(GS_STAGE_RECORD* record, int entry, int on);
void gsSaveMarkActSuper(GS_STAGE_RECORD* record);
void gsSaveMarkActScoreSent(GS_STAGE_RECORD* record);
void gsSaveMarkActTimeSent(GS_STAGE_RECORD* record);
// Either entry has a score or a time.
int gsSaveActRecordHasResult(const GS_STAGE_RECORD* record);

// Special-stage records.
void gsSaveResetSpecialRecord(GS_SPECIAL_RECORD* record);
void gsSaveResetSpecialRecords(GS_SAVE_DATA* block);
void gsSaveSetSpecialScore(GS_SPECIAL_RECORD* record, int32_t value);
void gsSaveSetSpecialTime(GS_SPECIAL_RECORD* record, int32_t frames);
int32_t gsSaveGetSpecialScore(const GS_SPECIAL_RECORD* record);  // stored score x 10
int32_t gsSaveGetSpecialTime(const GS_SPECIAL_RECORD* record);
// The act number that gave the stage: min(n, 13) is stored; 1-12 read back,
// anything else reads as 0 (none).
void gsSaveSetSpecialAct(GS_SPECIAL_RECORD* record, int32_t n);
int32_t gsSaveGetSpecialAct(const GS_SPECIAL_RECORD* record);
void gsSaveSetSpecialScoreSent(GS_SPECIAL_RECORD* record, int on);
void gsSaveSetSpecialTimeSent(GS_SPECIAL_RECORD* record, int on);
void gsSaveMarkSpecialScoreSent(GS_SPECIAL_RECORD* record);
void gsSaveMarkSpecialTimeSent(GS_SPECIAL_RECORD* record);
// A score together with an act number, or a time.
int gsSaveSpecialRecordHasResult(const GS_SPECIAL_RECORD* record);

// Act numbers: stage ids 0-2, 4-6, 8-10, 12-14 are acts 1-12; other ids give 0.
// The reverse gives the stage id of acts 1-12 and -1 for any other number.
int32_t gsSaveStageToAct(int32_t stageId);
int32_t gsSaveActToStage(int32_t act);
// The record of a stage: act records for ids 0-20 (ids above 16 share record
// 16), special records for 21-27; null for every other id.
GS_STAGE_RECORD* gsSaveFindActRecord(GS_SAVE_DATA* block, int32_t stageId);
GS_SPECIAL_RECORD* gsSaveFindSpecialRecord(GS_SAVE_DATA* block, int32_t stageId);

// Synchronisation with the save storage.
// Clears the storage status and starts reading the save file into the live block.
void gsSaveLoadStart();
// 0 while a load runs; else save-present = the load succeeded, the snapshot
// = the live block, and 1.
int gsSaveLoadFinish();
// 0 while a save runs; else save-present = the save succeeded, and 1.
int gsSaveIsDone();
// 1 when no save data is present or the live block equals the snapshot.
int gsSaveIsUnchanged();
// Saves the live block and takes the snapshot at once, when a force argument
// is non-zero or save data is present. Nothing at all during the plays (scenes
// 6, 9, 11 and 17); otherwise the storage status is cleared first.
void gsSaveWrite(int forceA, int forceB);

// Queries over the live save block: act records for stage ids 0-20 (ids
// above 16 share record 16), special records for 21-27; every other id
// gives 0.
int gsSaveIsSpecialEntryUsed(int32_t stageId);
int gsSaveIsScorePosted(int32_t stageId);
int gsSaveIsTimePosted(int32_t stageId);
int gsSaveIsActSuperCleared(int32_t stageId);
int gsSaveHasStageRecord(int32_t stageId);
