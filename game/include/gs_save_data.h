// The 568-byte save block: all progress that outlives the program. The save
// file holds exactly these bytes as they lie in memory, little-endian, with no
// header, so every byte belongs to one of the fields below.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the save file is little-endian");

constexpr int GS_SAVE_ACT_RECORD_COUNT = 17;     // stage ids 0-16
constexpr int GS_SAVE_SPECIAL_RECORD_COUNT = 7;  // stage ids 21-27
constexpr int GS_SAVE_FIRST_SPECIAL_STAGE = 21;
constexpr int GS_SAVE_MSG_COUNT = 10;
constexpr int GS_SAVE_ACT_COUNT = 12;  // act numbers 1-12; 0 is none

constexpr int32_t GS_SAVE_SCORE_NONE = 100000000;  // a stored score (score / 10)
constexpr int32_t GS_SAVE_SCORE_MAX = 1000000000;  // largest score before the division
constexpr uint16_t GS_SAVE_TIME_NONE = 36000;      // frames

// Progress word: lives bits 0-9, enemies defeated 10-19, final results shown
// 20-21, message-seen flags 22-31.
constexpr uint32_t GS_SAVE_PROGRESS_FRESH = 3;  // 3 lives, nothing else
constexpr uint32_t GS_SAVE_COUNT_MAX = 1000;    // lives and enemies defeated
constexpr uint32_t GS_SAVE_FINAL_MAX = 2;

// Option word: bit 0 set by a reset, music level bits 1-4, effects level 5-8,
// bit 9 the options screen's third setting switched off; 10-31 unused.
constexpr uint32_t GS_SAVE_OPTION_FRESH = 0x155;  // bit 0, both levels 10, bit 9 clear
constexpr uint32_t GS_SAVE_OPTION_RESET_MASK = 0x3FF;
constexpr uint32_t GS_SAVE_OPTION_FLAG = 0x200;

// Set bits of a result entry and of a special record.
constexpr uint16_t GS_SAVE_SET_SCORE = 0x1;
constexpr uint16_t GS_SAVE_SET_TIME = 0x2;
// Posted bits of a result entry.
constexpr uint32_t GS_SAVE_SENT_SCORE = 0x1;
constexpr uint32_t GS_SAVE_SENT_TIME = 0x2;

// Act record flags.
enum : uint32_t {
    GS_ACT_FLAG_RESET = 0x1,
    GS_ACT_FLAG_BEST_SCORE_SUPER = 0x2,  // the best score is in entry 1
    GS_ACT_FLAG_BEST_TIME_SUPER = 0x4,   // the best time is in entry 1
    GS_ACT_FLAG_SCORE_POSTED = 0x8,
    GS_ACT_FLAG_TIME_POSTED = 0x10,
    GS_ACT_FLAG_SUPER = 0x20,  // the super form was used, or entry 1 was written
};

// Special record flags; bits 2-5 hold the act number that gave the stage.
enum : uint32_t {
    GS_SPECIAL_FLAG_SCORE_SENT = 0x1,
    GS_SPECIAL_FLAG_TIME_SENT = 0x2,
    GS_SPECIAL_FLAG_ACT_MASK = 0x3C,
    GS_SPECIAL_FLAG_SCORE_POSTED = 0x40,
    GS_SPECIAL_FLAG_TIME_POSTED = 0x80,
};
constexpr int GS_SPECIAL_ACT_SHIFT = 2;

// One result of an act: entry 0 in the normal form, entry 1 in the super form.
struct GS_SAVE_ENTRY {
    int32_t score;      // score / 10; GS_SAVE_SCORE_NONE: none
    uint16_t time;      // frames; GS_SAVE_TIME_NONE: none
    uint16_t setBits;   // GS_SAVE_SET_*
    uint32_t sentBits;  // GS_SAVE_SENT_*: posted to the leaderboard
};

struct GS_STAGE_RECORD {
    GS_SAVE_ENTRY entry[2];
    uint32_t flags;  // GS_ACT_FLAG_*
};

struct GS_SPECIAL_RECORD {
    int32_t score;     // score / 10; GS_SAVE_SCORE_NONE: none
    uint16_t time;     // frames left at the clear; GS_SAVE_TIME_NONE: none
    uint16_t setBits;  // GS_SAVE_SET_*
    uint32_t flags;    // GS_SPECIAL_FLAG_*
};

struct GS_SAVE_DATA {
    uint32_t progress;
    uint32_t option;
    GS_STAGE_RECORD act[GS_SAVE_ACT_RECORD_COUNT];            // index: stage id
    GS_SPECIAL_RECORD special[GS_SAVE_SPECIAL_RECORD_COUNT];  // index: stage id - 21
};

static_assert(sizeof(GS_SAVE_ENTRY) == 12);
static_assert(offsetof(GS_SAVE_ENTRY, score) == 0);
static_assert(offsetof(GS_SAVE_ENTRY, time) == 4);
static_assert(offsetof(GS_SAVE_ENTRY, setBits) == 6);
static_assert(offsetof(GS_SAVE_ENTRY, sentBits) == 8);
static_assert(sizeof(GS_STAGE_RECORD) == 28);
static_assert(offsetof(GS_STAGE_RECORD, entry) == 0);
static_assert(offsetof(GS_STAGE_RECORD, flags) == 24);
static_assert(sizeof(GS_SPECIAL_RECORD) == 12);
static_assert(offsetof(GS_SPECIAL_RECORD, score) == 0);
static_assert(offsetof(GS_SPECIAL_RECORD, time) == 4);
static_assert(offsetof(GS_SPECIAL_RECORD, setBits) == 6);
static_assert(offsetof(GS_SPECIAL_RECORD, flags) == 8);
static_assert(offsetof(GS_SAVE_DATA, progress) == 0x000);
static_assert(offsetof(GS_SAVE_DATA, option) == 0x004);
static_assert(offsetof(GS_SAVE_DATA, act) == 0x008);
static_assert(offsetof(GS_SAVE_DATA, special) == 0x1E4);
static_assert(sizeof(GS_SAVE_DATA) == 0x238, "the save block is 568 bytes");
