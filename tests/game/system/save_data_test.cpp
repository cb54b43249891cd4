// The save block's layout and its access layer.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_save.h"

namespace {

// Checks the save block byte by byte and through its access functions. The layout tests build a
// block over a known fill and compare raw bytes at fixed offsets; the others drive setters and
// getters on a word or record and compare the exact bits left behind. Starting words full of ones
// show which bits a setter leaves alone, and zero words show which it writes. The tests change
// local data only, so they can run in any order.
std::vector<uint8_t> bytesAt(const GS_SAVE_DATA& block, size_t offset, size_t count) {
    const auto* p = reinterpret_cast<const uint8_t*>(&block);
    return std::vector<uint8_t>(p + offset, p + offset + count);
}

// Fills the block before gsSaveInitBlock runs, so a bit the reset does not write still shows the
// fill: zero for 0x00, a visible pattern for 0xEE.
GS_SAVE_DATA freshBlock(uint8_t fill) {
    GS_SAVE_DATA block;
    std::memset(&block, fill, sizeof(block));
    gsSaveInitBlock(&block);
    return block;
}

// Written by hand from the format tables: a fresh block over a zeroed one.
TEST(SaveData, FreshBlockBytes) {
    const GS_SAVE_DATA block = freshBlock(0x00);
    using B = std::vector<uint8_t>;
    // Both words are little-endian. The option word 0x155 is bit 0, level 10 in bits 1-4 (0x14)
    // and level 10 in bits 5-8 (0x140).
    EXPECT_EQ(bytesAt(block, 0x000, 8), (B{0x03, 0, 0, 0, 0x55, 0x01, 0, 0}));
    // An empty entry is not zero. Bytes 0-3 hold 0x05F5E100, which is 100000000, and bytes 4-5
    // hold 0x8CA0, which is 36000: the values for no score and no time.
    const B entry = {0x00, 0xE1, 0xF5, 0x05, 0xA0, 0x8C, 0, 0, 0, 0, 0, 0};
    const B flags = {0x01, 0, 0, 0};
    // An act record takes 28 bytes, two 12-byte entries and a 4-byte flag word. The offsets are
    // the first, second and seventeenth record: 0x008 + 16 * 28 = 0x1C8.
    for (size_t act : {0x008, 0x024, 0x1C8}) {
        SCOPED_TRACE(act);
        EXPECT_EQ(bytesAt(block, act, 12), entry);
        EXPECT_EQ(bytesAt(block, act + 12, 12), entry);
        EXPECT_EQ(bytesAt(block, act + 24, 4), flags);
    }
    // Special records start at 0x008 + 17 * 28 = 0x1E4 and take 12 bytes each. The seventh is at
    // 0x1E4 + 6 * 12 = 0x22C and ends the block at 568 bytes.
    for (size_t special : {0x1E4, 0x1F0, 0x22C}) {
        SCOPED_TRACE(special);
        EXPECT_EQ(bytesAt(block, special, 12),
                  (B{0x00, 0xE1, 0xF5, 0x05, 0xA0, 0x8C, 0, 0, 0, 0, 0, 0}));
    }

    for (const GS_STAGE_RECORD& record : block.act) {
        EXPECT_EQ(record.flags, 1u);
        EXPECT_EQ(gsSaveActRecordHasResult(&record), 0);
    }
    for (const GS_SPECIAL_RECORD& record : block.special) {
        EXPECT_EQ(record.flags, 0u);
        EXPECT_EQ(gsSaveSpecialRecordHasResult(&record), 0);
    }
}

// A reset keeps the bits it does not own: option bits 10-31, the unused set
// and posted bits of the entries, act flag bits 6-31, special flag bits 8-31.
TEST(SaveData, ResetKeepsTheBitsItDoesNotOwn) {
    const GS_SAVE_DATA block = freshBlock(0xEE);
    using B = std::vector<uint8_t>;
    // The flag word is reset whole, so no fill survives in it. In the option word bits 8 and 9
    // change and bits 10-15 stay, which turns 0xEE into 0xED.
    EXPECT_EQ(bytesAt(block, 0x000, 8), (B{0x03, 0, 0, 0, 0x55, 0xED, 0xEE, 0xEE}));
    const B entry = {0x00, 0xE1, 0xF5, 0x05, 0xA0, 0x8C, 0xEC, 0xEE, 0xEC, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(bytesAt(block, 0x008, 12), entry);
    EXPECT_EQ(bytesAt(block, 0x014, 12), entry);
    // Bits 0-5 are cleared and bit 0 is set again: 0xEE keeps its top two bits as 0xC0, which
    // gives 0xC1.
    EXPECT_EQ(bytesAt(block, 0x020, 4), (B{0xC1, 0xEE, 0xEE, 0xEE}));
    // A special record has its flag word where an entry has its posted bits, and there the reset
    // clears the whole low byte, hence 0x00 and not 0xEC.
    EXPECT_EQ(bytesAt(block, 0x22C, 12),
              (B{0x00, 0xE1, 0xF5, 0x05, 0xA0, 0x8C, 0xEC, 0xEE, 0x00, 0xEE, 0xEE, 0xEE}));
}

// Compares addresses, not contents: a pointer to a copy would hold the same values, but writes
// through it would miss the live block.
TEST(SaveData, LiveBlockAccessorsPointIntoTheGameStatus) {
    EXPECT_EQ(gsSaveGetBlock(), &gsGameStatus.save);
    EXPECT_EQ(gsSaveGetActRecords(), &gsGameStatus.save.act[0]);
    EXPECT_EQ(gsSaveGetSpecialRecords(), &gsGameStatus.save.special[0]);
    EXPECT_EQ(gsSaveGetOptionWord(), &gsGameStatus.save.option);
}

// Every setter of the two words, from a start word to the expected word.
TEST(SaveData, WordSetters) {
    using Op = std::function<void(uint32_t*)>;
    struct Case {
        const char* what;
        Op op;
        uint32_t start, expected;
    };
    // The first word holds lives in bits 0-9, kills in bits 10-19, the final count in bits 20-21
    // and ten message flags in bits 22-31. Negative lives end at the cap of 1000, not at 0. In the
    // option word a percentage is divided by ten, rounded down and held to 0-10, so 55 gives level
    // 5 and -20 gives 0.
    const Case cases[] = {
        {"init flag word", gsSaveInitFlagWord, 0xFFFFFFFF, 3},
        {"lives", [](uint32_t* w) { gsSaveSetLives(w, 5); }, 3, 5},
        {"lives capped", [](uint32_t* w) { gsSaveSetLives(w, 1001); }, 0, 1000},
        {"lives negative", [](uint32_t* w) { gsSaveSetLives(w, -1); }, 0, 1000},
        {"lives keep others", [](uint32_t* w) { gsSaveSetLives(w, 0); }, 0xFFFFFFFF, 0xFFFFFC00},
        {"kills", [](uint32_t* w) { gsSaveSetKillCount(w, 999); }, 0, 999u << 10},
        {"kills capped", [](uint32_t* w) { gsSaveSetKillCount(w, 5000); }, 0xFFFFFFFF,
         0xFFF00000 | (1000u << 10) | 0x3FF},
        {"final", [](uint32_t* w) { gsSaveSetFinalCount(w, 1); }, 0, 1u << 20},
        {"final capped", [](uint32_t* w) { gsSaveSetFinalCount(w, 3); }, 0, 2u << 20},
        {"message 0", [](uint32_t* w) { gsSaveSetMsgSeen(w, 0); }, 0, 1u << 22},
        {"message 9", [](uint32_t* w) { gsSaveSetMsgSeen(w, 9); }, 0, 1u << 31},
        {"message 10", [](uint32_t* w) { gsSaveSetMsgSeen(w, 10); }, 0, 0},
        {"message -1", [](uint32_t* w) { gsSaveSetMsgSeen(w, -1); }, 0, 0},
        {"init option", gsSaveInitOptionWord, 0xFFFFFFFF, 0xFFFFFD55},
        {"music 55%", [](uint32_t* w) { gsSaveSetBgmVolume(w, 55); }, 0, 5u << 1},
        {"music 150%", [](uint32_t* w) { gsSaveSetBgmVolume(w, 150); }, 0, 10u << 1},
        {"music -20%", [](uint32_t* w) { gsSaveSetBgmVolume(w, -20); }, 0xFFFFFFFF, 0xFFFFFFE1},
        {"effects 55%", [](uint32_t* w) { gsSaveSetSeVolume(w, 55); }, 0, 5u << 5},
        {"effects 0% keeps others", [](uint32_t* w) { gsSaveSetSeVolume(w, 0); }, 0xFFFFFFFF,
         0xFFFFFE1F},
        {"option flag on", [](uint32_t* w) { gsSaveSetOptionFlag(w, 1); }, 0, 0x200},
        {"option flag off", [](uint32_t* w) { gsSaveSetOptionFlag(w, 0); }, 0xFFFFFFFF, 0xFFFFFDFF},
    };
    for (const Case& c : cases) {
        uint32_t word = c.start;
        c.op(&word);
        EXPECT_EQ(word, c.expected) << c.what;
    }
}

TEST(SaveData, WordGetters) {
    const uint32_t progress = 7u | (1000u << 10) | (2u << 20) | (1u << 25) | (1u << 31);
    EXPECT_EQ(gsSaveGetLives(progress), 7);
    EXPECT_EQ(gsSaveGetKillCount(progress), 1000);
    EXPECT_EQ(gsSaveGetFinalCount(progress), 2);
    // Message n is bit 22 + n. Number -1 would land on bit 21, which the final count 2 sets, so
    // without a range check it would read as seen.
    const int seen[][2] = {{0, 0}, {3, 1}, {8, 0}, {9, 1}, {10, 0}, {31, 0}, {-1, 0}};
    for (const auto& s : seen)
        EXPECT_EQ(gsSaveIsMsgSeen(progress, s[0]), s[1]) << "message " << s[0];
    // With all bits set, a shift that wrapped round the word would still find a one, so the 0 has
    // to come from the range check.
    EXPECT_EQ(gsSaveIsMsgSeen(0xFFFFFFFF, 10), 0);

    uint32_t option = 0;
    gsSaveSetBgmVolume(&option, 55);
    gsSaveSetSeVolume(&option, 100);
    gsSaveSetOptionFlag(&option, 1);
    EXPECT_EQ(gsSaveGetBgmLevel(option) * 10, 50);
    EXPECT_EQ(gsSaveGetSeLevel(option), 10);
    EXPECT_EQ(gsSaveGetOptionFlag(option), 1);
    // A level above 10 read from a file comes back as stored.
    EXPECT_EQ(gsSaveGetBgmLevel(15u << 1), 15);
}

// One act record through a sequence of results: stored values and the
// best-entry flags after each step.
TEST(SaveData, ActResultsAndTheBestEntryFlags) {
    GS_STAGE_RECORD record{};
    gsSaveResetActRecord(&record);

    struct Step {
        bool time;
        int32_t value;
        int entry;
        int32_t stored0, stored1;  // score / 10 or frames
        uint32_t flags;
    };
    constexpr int32_t S = GS_SAVE_SCORE_NONE;
    constexpr int32_t T = GS_SAVE_TIME_NONE;
    // Each step builds on the record the previous one left, so their order matters. Flag bit 1 is
    // set while entry 1 has the best score, bit 2 while it has the best time. Bit 5 comes with a
    // score in entry 1 and stays when the best moves back. Scores are stored divided by ten:
    // 123456 becomes 12345, and 1000000001 becomes 100000000, the none value itself.
    const Step steps[] = {
        {false, 123456, 0, 12345, S, 0x01},      // other has none: best in entry 0
        {false, 200000, 1, 12345, 20000, 0x23},  // other lower: best moves to 1, super
        {false, 200000, 0, 20000, 20000, 0x23},  // a tie leaves it
        {false, 300000, 0, 30000, 20000, 0x21},  // other lower: back to 0
        // Stored as none, whose value is above every score, so the other is lower.
        {false, 1000000001, 1, 30000, S, 0x23},
        {true, 5000, 0, 5000, T, 0x23},
        {true, 4000, 1, 5000, 4000, 0x27},  // other higher: best time in 1
        {true, 4000, 0, 4000, 4000, 0x27},  // tie
        {true, 36001, 0, T, 4000, 0x27},    // stored as none
        {true, -5, 1, T, T, 0x27},          // a negative count is none
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << (step.time ? "time " : "score ") << step.value << " entry " << step.entry);
        if (step.time) {
            gsSaveSetActTime(&record, step.value, step.entry);
            EXPECT_EQ(record.entry[0].time, step.stored0);
            EXPECT_EQ(record.entry[1].time, step.stored1);
            // Holds even after a value was stored as none: the set bit tells that a result was
            // written, not that it was in range.
            EXPECT_TRUE(gsSaveHasEntryTime(&record, step.entry));
        } else {
            gsSaveSetActScore(&record, step.value, step.entry);
            EXPECT_EQ(record.entry[0].score, step.stored0);
            EXPECT_EQ(record.entry[1].score, step.stored1);
            EXPECT_TRUE(gsSaveHasEntryScore(&record, step.entry));
        }
        EXPECT_EQ(record.flags, step.flags);
    }
    EXPECT_EQ(gsSaveGetEntryScore(&record, 0), 300000);
    EXPECT_EQ(gsSaveGetEntryScore(&record, 1), 1000000000);  // the none value times 10
    EXPECT_EQ(gsSaveGetEntryTime(&record, 0), 36000);
}

TEST(SaveData, ActPostedBitsMarksAndReset) {
    GS_STAGE_RECORD record{};
    record.flags = 0xFFFFFFC0;
    gsSaveResetActRecord(&record);
    EXPECT_EQ(record.flags, 0xFFFFFFC1u);

    // Posted marks are kept in two places: per entry in sentBits, and per record in the flag word,
    // which the mark functions below set.
    gsSaveSetEntryScoreSent(&record, 1, 1);
    gsSaveSetEntryTimeSent(&record, 0, 1);
    EXPECT_EQ(record.entry[0].sentBits, GS_SAVE_SENT_TIME);
    EXPECT_EQ(record.entry[1].sentBits, GS_SAVE_SENT_SCORE);
    EXPECT_EQ(gsSaveIsEntryScoreSent(&record, 1), 1);
    EXPECT_EQ(gsSaveIsEntryScoreSent(&record, 0), 0);
    EXPECT_EQ(gsSaveIsEntryTimeSent(&record, 0), 1);
    gsSaveSetEntryTimeSent(&record, 0, 0);
    EXPECT_EQ(record.entry[0].sentBits, 0u);

    gsSaveMarkActSuper(&record);
    gsSaveMarkActScoreSent(&record);
    gsSaveMarkActTimeSent(&record);
    // Bits 3, 4 and 5 join bit 0. Bits 1 and 2 are still clear, since no result has been set yet.
    EXPECT_EQ(record.flags, 0xFFFFFFF9u);

    // Gives both entries a result, so the second reset has set bits, a posted bit and the
    // best-time flag to clear.
    gsSaveSetActScore(&record, 5000, 0);
    gsSaveSetActTime(&record, 600, 1);
    gsSaveResetActRecord(&record);
    EXPECT_EQ(record.flags, 0xFFFFFFC1u);
    for (const GS_SAVE_ENTRY& entry : record.entry) {
        EXPECT_EQ(entry.score, GS_SAVE_SCORE_NONE);
        EXPECT_EQ(entry.time, GS_SAVE_TIME_NONE);
        EXPECT_EQ(entry.setBits, 0);
        EXPECT_EQ(entry.sentBits, 0u);
    }
}

TEST(SaveData, SpecialRecordFields) {
    GS_SPECIAL_RECORD record{};
    record.flags = 0xFFFFFF00;
    gsSaveResetSpecialRecord(&record);
    EXPECT_EQ(record.flags, 0xFFFFFF00u);

    gsSaveSetSpecialScore(&record, 123456);
    gsSaveSetSpecialTime(&record, 40000);
    EXPECT_EQ(gsSaveGetSpecialScore(&record), 123450);
    EXPECT_EQ(gsSaveGetSpecialTime(&record), 36000);
    EXPECT_EQ(record.setBits, GS_SAVE_SET_SCORE | GS_SAVE_SET_TIME);

    gsSaveSetSpecialScoreSent(&record, 1);
    gsSaveSetSpecialTimeSent(&record, 1);
    gsSaveMarkSpecialScoreSent(&record);
    gsSaveMarkSpecialTimeSent(&record);
    // Bits 0 and 1 are the posted bits and bits 6 and 7 the separate marks, together 0xC3.
    // Clearing a posted bit afterwards leaves its mark set.
    EXPECT_EQ(record.flags, 0xFFFFFFC3u);
    gsSaveSetSpecialScoreSent(&record, 0);
    EXPECT_EQ(record.flags, 0xFFFFFFC2u);

    // The act number: what is stored, and what reads back.
    const int32_t acts[][3] = {
        // written, stored in bits 2-5, read
        {0, 0, 0}, {1, 1, 1}, {12, 12, 12}, {13, 13, 0}, {20, 13, 0}, {-1, 15, 0},
    };
    // 20 is cut to 13, and -1 keeps its low four bits, 15. Both read back as 0, as does anything
    // above 12. The bits outside 2-5 must keep the value the steps above left.
    for (const auto& a : acts) {
        gsSaveSetSpecialAct(&record, a[0]);
        EXPECT_EQ((record.flags >> 2) & 0xF, static_cast<uint32_t>(a[1])) << a[0];
        EXPECT_EQ(record.flags & ~0x3Cu, 0xFFFFFFC2u) << a[0];
        EXPECT_EQ(gsSaveGetSpecialAct(&record), a[2]) << a[0];
    }
    record.flags = 14u << 2;  // as a file may hold it
    EXPECT_EQ(gsSaveGetSpecialAct(&record), 0);
}

TEST(SaveData, RecordsHoldingAResult) {
    GS_STAGE_RECORD act;
    gsSaveResetActRecord(&act);
    EXPECT_EQ(gsSaveActRecordHasResult(&act), 0);
    gsSaveSetActTime(&act, 3000, 1);
    EXPECT_EQ(gsSaveActRecordHasResult(&act), 1);
    gsSaveResetActRecord(&act);
    gsSaveSetActScore(&act, 10, 0);
    EXPECT_EQ(gsSaveActRecordHasResult(&act), 1);

    struct Case {
        int32_t score, time, act;
        int expected;
    };
    const Case cases[] = {
        {-1, -1, 0, 0},     // fresh
        {5000, -1, 0, 0},   // a score without the act that gave the stage
        {5000, -1, 3, 1},   // with it
        {5000, -1, 13, 0},  // an act number that reads as none
        {-1, 1200, 0, 1},   // a time alone
    };
    for (const Case& c : cases) {
        GS_SPECIAL_RECORD record{};
        gsSaveResetSpecialRecord(&record);
        if (c.score >= 0)
            gsSaveSetSpecialScore(&record, c.score);
        if (c.time >= 0)
            gsSaveSetSpecialTime(&record, c.time);
        gsSaveSetSpecialAct(&record, c.act);
        EXPECT_EQ(gsSaveSpecialRecordHasResult(&record), c.expected)
            << c.score << " " << c.time << " " << c.act;
    }
}

// The act table as the format lists it, both ways.
TEST(SaveData, ActNumbersOfStages) {
    // Ids run in groups of four with three acts in each, so 3, 7 and 11, like those from 15 up,
    // give 0 for no act.
    const int32_t actOf[30] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12,
                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0};
    for (int32_t id = 0; id < 30; ++id)
        EXPECT_EQ(gsSaveStageToAct(id), actOf[id]) << "stage " << id;
    EXPECT_EQ(gsSaveStageToAct(-1), 0);
    EXPECT_EQ(gsSaveStageToAct(INT_MAX), 0);

    // The way back needs -1 for none, because 0 is a real stage id: act 1 is stage 0.
    const int32_t stageOf[13] = {-1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (int32_t act = 0; act < 13; ++act)
        EXPECT_EQ(gsSaveActToStage(act), stageOf[act]) << "act " << act;
    for (int32_t act : {13, 14, 15, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(gsSaveActToStage(act), -1) << "act " << act;
}

TEST(SaveData, RecordsOfStageIds) {
    GS_SAVE_DATA block{};
    struct Case {
        int32_t id;
        int act;      // record index, -1 none
        int special;  // record index, -1 none
    };
    // Ids 0-16 have act records of their own, 17-20 share record 16, and 21-27 lead to special
    // records 0-6, so id 27 gives 27 - 21 = 6.
    const Case cases[] = {
        {INT_MIN, -1, -1}, {-1, -1, -1}, {0, 0, -1},        {15, 15, -1}, {16, 16, -1},
        {17, 16, -1},      {20, 16, -1}, {21, -1, 0},       {27, -1, 6},  {28, -1, -1},
        {29, -1, -1},      {30, -1, -1}, {INT_MAX, -1, -1},
    };
    for (const Case& c : cases) {
        GS_STAGE_RECORD* act = gsSaveFindActRecord(&block, c.id);
        GS_SPECIAL_RECORD* special = gsSaveFindSpecialRecord(&block, c.id);
        EXPECT_EQ(act, c.act < 0 ? nullptr : &block.act[c.act]) << "stage " << c.id;
        EXPECT_EQ(special, c.special < 0 ? nullptr : &block.special[c.special]) << "stage " << c.id;
    }
}

}  // namespace
