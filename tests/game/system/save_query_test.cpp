// The boot's queries over the live save block.
#include <gtest/gtest.h>

#include "game/flow/gs_game.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_save.h"

namespace {

// Checks the queries that take a stage id and look up the matching record of the live save block.
// The fixture resets that block before each test and fetches records by stage id too, so a test
// changes a record directly and then asks by id. The block is shared global data, so no test may
// rely on what another left in it.
class SaveQuery : public ::testing::Test {
protected:
    void SetUp() override { gsSaveInitBlock(gsSaveGetBlock()); }
    static GS_STAGE_RECORD* act(int id) { return gsSaveFindActRecord(gsSaveGetBlock(), id); }
    static GS_SPECIAL_RECORD* special(int id) {
        return gsSaveFindSpecialRecord(gsSaveGetBlock(), id);
    }
};

TEST_F(SaveQuery, ARecordHoldsAResultOnceATimeOrAScoreIsSet) {
    EXPECT_EQ(gsSaveHasStageRecord(4), 0) << "freshly reset";
    gsSaveSetActTime(act(4), 1234, 0);
    EXPECT_EQ(gsSaveHasStageRecord(4), 1);
    gsSaveSetActScore(act(16), 5000, 1);
    EXPECT_EQ(gsSaveHasStageRecord(20), 1) << "ids above 16 read record 16";
    // A special record's score counts only together with its act number.
    gsSaveSetSpecialScore(special(23), 900);
    EXPECT_EQ(gsSaveHasStageRecord(23), 0);
    gsSaveSetSpecialAct(special(23), 5);
    EXPECT_EQ(gsSaveHasStageRecord(23), 1);
    gsSaveSetSpecialTime(special(24), 100);
    EXPECT_EQ(gsSaveHasStageRecord(24), 1);
    for (int id : {-1, 28, 29, 1000})
        EXPECT_EQ(gsSaveHasStageRecord(id), 0) << id;
}

TEST_F(SaveQuery, PostedAndSuperFlagsByTheStageKind) {
    act(2)->flags |= GS_ACT_FLAG_SCORE_POSTED | GS_ACT_FLAG_SUPER;
    special(21)->flags |= GS_SPECIAL_FLAG_TIME_POSTED;
    EXPECT_EQ(gsSaveIsScorePosted(2), 1);
    EXPECT_EQ(gsSaveIsTimePosted(2), 0);
    EXPECT_EQ(gsSaveIsActSuperCleared(2), 1);
    EXPECT_EQ(gsSaveIsTimePosted(21), 1);
    EXPECT_EQ(gsSaveIsScorePosted(21), 0);
    EXPECT_EQ(gsSaveIsActSuperCleared(21), 0);
    // Ids 17-20 share record 16, so a flag set there shows under id 20.
    act(16)->flags |= GS_ACT_FLAG_TIME_POSTED;
    EXPECT_EQ(gsSaveIsTimePosted(20), 1);
    for (int id : {-5, 28, 40}) {
        EXPECT_EQ(gsSaveIsScorePosted(id), 0) << id;
        EXPECT_EQ(gsSaveIsActSuperCleared(id), 0) << id;
    }
}

TEST_F(SaveQuery, ASpecialEntryNamesTheActThatLedToIt) {
    gsSaveSetSpecialAct(special(22), 5);  // act 5 is stage 5
    EXPECT_EQ(gsSaveIsSpecialEntryUsed(5), 1);
    EXPECT_EQ(gsSaveIsSpecialEntryUsed(4), 0);
    // Act numbers above 12 read as none.
    special(23)->flags |= 13u << GS_SPECIAL_ACT_SHIFT;
    // Stage 3 has act number 0, and untouched special records hold 0 as well. Comparing the two
    // numbers alone would report an entry, so 0 has to count as none.
    for (int id : {-1, 3, 15, 16, 27, 28})
        EXPECT_EQ(gsSaveIsSpecialEntryUsed(id), 0) << id;
}

}  // namespace
