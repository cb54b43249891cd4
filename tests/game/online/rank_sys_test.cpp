// The leaderboard system on save fixtures and a seeded local service: which
// records go to which boards in which order, the marking and the save that
// follow, the page and friends views, and the failures.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/online/rank_fixture.h"

namespace {

class RankSys : public RankTest {
protected:
    void SetUp() override {
        RankTest::SetUp();
        bootOnline();
        dmRankSysCreate();
        ASSERT_NE(dmRankSysInstance, nullptr);
        frame();
        ASSERT_EQ(sys()->state, DM_RANK_SYS_IDLE) << "Start -> Idle on its first step";
    }
    static dmRankSys* sys() { return dmRankSysInstance; }

    // Frames until the system is idle again (or gone).
    bool settle(int limit = 3000) {
        return runUntil([] { return sys() == nullptr || sys()->state == DM_RANK_SYS_IDLE; }, limit);
    }
    static std::vector<std::string> uploads() {
        std::vector<std::string> out;
        for (const std::string& line : steamTestCallLog())
            if (line.rfind("UploadLeaderboardScore", 0) == 0)
                out.push_back(line);
        return out;
    }
    // Other players on a board: user 100 + i scores score(i).
    static void seed(int boardNo, int count, int32_t (*score)(int), bool friends = false) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "player" + std::to_string(i);
            ASSERT_TRUE(steamTestAddUser(100 + i, name.c_str(), friends));
            ASSERT_TRUE(steamTestUploadAs(100 + i, boardNo, score(i), 0));
        }
    }
    static int32_t descending(int i) { return 100000 - 100 * i; }
};

// A new time in entry B only, the better one: boards +2 and +0, sent in the
// reverse of their queueing, both with the super flag; then marked and saved.
TEST_F(RankSys, AnActsNewTimeInEntryBGoesToItsBoardsAndIsMarkedAndSaved) {
    GS_STAGE_RECORD* record = dmRankSysActRecord(5);
    gsSaveSetActTime(record, 1800, 1);
    ASSERT_EQ(dmRankSysBestIsB(5, DM_RANK_KIND_TIME), 1);
    savePresent();
    switches().callLog = true;
    EXPECT_EQ(dmRankSysHasUploads(5), 1);
    dmRankSysOpen(5, DM_RANK_KIND_TIME, 0, 0, 1);
    EXPECT_EQ(sys()->state, DM_RANK_SYS_UPLOADING);
    bool windowSeen = false;
    ASSERT_TRUE(runUntil([&] {
        windowSeen = windowSeen || (sys()->state == DM_RANK_SYS_SAVING && !dmSaveTaskIsDone());
        return sys()->state == DM_RANK_SYS_IDLE;
    }));
    // Board 30's handle is 31; detail = super 1 + 2 x Americas.
    EXPECT_EQ(uploads(), (std::vector<std::string>{"UploadLeaderboardScore 31 1800 1 3",
                                                   "UploadLeaderboardScore 33 1800 1 3"}));
    EXPECT_EQ(gsSaveIsEntryTimeSent(record, 1), 1);
    EXPECT_NE(record->flags & GS_ACT_FLAG_TIME_POSTED, 0u);
    EXPECT_EQ(record->flags & GS_ACT_FLAG_SCORE_POSTED, 0u) << "no score stored";
    EXPECT_TRUE(windowSeen) << "the save window follows the uploads";
    EXPECT_TRUE(std::filesystem::exists(savePath()));
    EXPECT_EQ(dmRankSysHasUploads(5), 0);

    steamTestClearCallLog();
    dmRankSysOpen(5, DM_RANK_KIND_TIME, 0, 0, 1);
    EXPECT_EQ(sys()->state, DM_RANK_SYS_IDLE) << "nothing left to send";
    EXPECT_EQ(sys()->upload, 0);
    frame();
    EXPECT_TRUE(uploads().empty());
}

TEST_F(RankSys, ASpecialStageSendsOnlyToItsVariantOneBoards) {
    GS_SPECIAL_RECORD* record = dmRankSysSpecialRecord(19);
    ASSERT_EQ(record, &gsGameStatus.save.special[2]);
    gsSaveSetSpecialTime(record, 1200);
    gsSaveSetSpecialScore(record, 5000);
    savePresent();
    switches().callLog = true;
    dmRankSysOpen(19, DM_RANK_KIND_SCORE, 1, 0, 1);
    ASSERT_TRUE(settle());
    // Boards 118 (score) and 115 (time), the last queued first.
    EXPECT_EQ(uploads(), (std::vector<std::string>{"UploadLeaderboardScore 119 5000 1 2",
                                                   "UploadLeaderboardScore 116 1200 1 2"}));
    EXPECT_EQ(record->flags & 0xC3u, 0xC3u) << "sent bits 0, 1, 6 and 7";
    EXPECT_EQ(dmRankSysIsUnsent(19, 1, DM_RANK_KIND_TIME), 0);
}

// A record whose upload failed stays unsent and goes at the next open; the
// save follows the walk all the same.
TEST_F(RankSys, AFailedUploadLeavesItsRecordUnsentAndWithoutSaveDataNothingIsSent) {
    GS_STAGE_RECORD* record = dmRankSysActRecord(0);
    gsSaveSetActScore(record, 12340, 0);
    switches().callLog = true;
    dmRankSysOpen(0, DM_RANK_KIND_SCORE, 0, 0, 1);
    EXPECT_EQ(sys()->upload, 0) << "no save data";
    EXPECT_EQ(sys()->state, DM_RANK_SYS_IDLE);
    frame();
    EXPECT_TRUE(uploads().empty());
    EXPECT_EQ(dmRankSysHasUploads(0), 1);

    savePresent();
    switches().zeroCallHandle = true;
    dmRankSysOpen(0, DM_RANK_KIND_SCORE, 0, 0, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(gsSaveIsEntryScoreSent(record, 0), 0);
    EXPECT_EQ(record->flags & GS_ACT_FLAG_SCORE_POSTED, 0u);
    EXPECT_EQ(dmRankSysHasUploads(0), 1);

    // Entry A's score goes to boards 3 (the best, sent first) and 4, its time
    // to 0 and 1. Board 3's upload fails: the score stays unsent (its best
    // board lacks it), the time is marked.
    switches().zeroCallHandle = false;
    gsSaveSetActTime(record, 4000, 0);
    steamTestClearCallLog();
    dmRankSysOpen(0, DM_RANK_KIND_TIME, 0, 0, 1);
    frame();                   // queued; board 3 is being found
    switches().failIo = true;  // its find is answered, the upload it starts fails
    frame();
    switches().failIo = false;
    ASSERT_TRUE(settle());
    EXPECT_EQ(uploads(),
              (std::vector<std::string>{
                  "UploadLeaderboardScore 4 12340 1 2", "UploadLeaderboardScore 5 12340 1 2",
                  "UploadLeaderboardScore 1 4000 1 2", "UploadLeaderboardScore 2 4000 1 2"}));
    EXPECT_EQ(gsSaveIsEntryScoreSent(record, 0), 0) << "board 3 failed";
    EXPECT_EQ(gsSaveIsEntryTimeSent(record, 0), 1);
    EXPECT_NE(record->flags & GS_ACT_FLAG_TIME_POSTED, 0u);
    EXPECT_EQ(dmRankSysIsUnsent(0, 0, DM_RANK_KIND_SCORE), 1);

    dmRankSysOpen(0, DM_RANK_KIND_TIME, 0, 0, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(gsSaveIsEntryScoreSent(record, 0), 1) << "sent at the next open";
    EXPECT_EQ(dmRankSysHasUploads(0), 0);
}

// A page past the last rank leaves the last page shown and valid.
TEST_F(RankSys, PagesOfABoardAndAPagePastItsEnd) {
    const int boardNo = dmRankBoardNo(2, DM_RANK_KIND_SCORE, 0);
    seed(boardNo, 40, descending);
    dmRankSysOpen(2, DM_RANK_KIND_SCORE, 0, 0, 0);
    struct Case {
        int32_t request;
        int32_t firstRank;  // of the page shown after it
    };
    const Case cases[] = {{0, 0}, {30, 30}, {40, 30}, {1000, 30}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        dmRankSysRequest(c.request);
        EXPECT_EQ(dmRankSysVisibleRows(), 0) << "nothing while it downloads";
        ASSERT_TRUE(settle());
        EXPECT_EQ(sys()->pageValid, 1);
        EXPECT_EQ(dmRankSysVisibleRows(), 10);
        EXPECT_EQ(dmRankSysFirstRank(), c.firstRank);
        EXPECT_EQ(dmRankSysRowRank(0), c.firstRank);
        EXPECT_EQ(dmRankSysRowScore(9), descending(c.firstRank + 9));
        EXPECT_STREQ(dmRankSysRowName(0), ("player" + std::to_string(c.firstRank)).c_str());
    }
    // The page shown already: no download.
    dmRankSysRequest(10);
    EXPECT_EQ(sys()->state, DM_RANK_SYS_IDLE);
}

TEST_F(RankSys, AFriendsListOfFifteenOpenedAtThirtyShowsItsLastRow) {
    const int boardNo = dmRankBoardNo(2, DM_RANK_KIND_SCORE, 0);
    seed(boardNo, 14, descending, true);
    const GS_LB_SCORE own{50, 0};  // last of the fifteen
    gsLbQueueUpload(&own, boardNo);
    gsLbStartUpload();
    while (gsLbUploadStep() == 0) {
    }
    gsLbAckUpload();
    dmRankSysOpen(2, DM_RANK_KIND_SCORE, 0, 1, 0);
    dmRankSysRequest(29);
    ASSERT_TRUE(settle());
    EXPECT_EQ(sys()->listCount, 15);
    EXPECT_EQ(sys()->listCursor, 14);
    EXPECT_EQ(dmRankSysVisibleRows(), 1);
    EXPECT_EQ(dmRankSysFirstRank(), 14);
    EXPECT_EQ(dmRankSysRowOwn(0), 1);
    // Within the list held: the cursor moves, nothing is downloaded.
    dmRankSysRequest(3);
    EXPECT_EQ(sys()->state, DM_RANK_SYS_IDLE);
    EXPECT_EQ(dmRankSysVisibleRows(), 10);
    EXPECT_EQ(dmRankSysRowRank(0), 3);
}

TEST_F(RankSys, AnOpenOrARequestWhileItDownloadsIsIgnored) {
    dmRankSysOpen(2, DM_RANK_KIND_SCORE, 0, 0, 0);
    dmRankSysRequest(-1);
    ASSERT_EQ(sys()->state, DM_RANK_SYS_DOWNLOADING);
    dmRankSysOpen(3, DM_RANK_KIND_TIME, 1, 1, 0);
    dmRankSysRequest(20);
    EXPECT_EQ(sys()->reqStage, 2);
    EXPECT_EQ(sys()->reqKind, DM_RANK_KIND_SCORE);
    EXPECT_EQ(sys()->listMode, 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(sys()->pageAround, 1);
    EXPECT_EQ(sys()->pageStage, 2) << "an empty page around the player is still this board's";
    EXPECT_EQ(sys()->pageValid, 1);
}

// The rows take the view's variant as their super flag; regions above 2 are "other".
TEST_F(RankSys, RowsOfTheVariantBoardsCarryTheirSuperFlag) {
    for (int32_t variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        const int boardNo = dmRankBoardNo(6, DM_RANK_KIND_TIME, variant);
        ASSERT_TRUE(steamTestAddUser(300, "ninja", false));
        ASSERT_TRUE(steamTestUploadAs(300, boardNo, 2000, 1 + 2 * 5));  // super, region 5
        ASSERT_TRUE(steamTestUploadAs(301, boardNo, 2100, 0 + 2 * 1));
        dmRankSysOpen(6, DM_RANK_KIND_TIME, variant, 0, 0);
        dmRankSysRequest(0);
        ASSERT_TRUE(settle());
        ASSERT_EQ(dmRankSysVisibleRows(), 2);
        const int32_t forced = variant == 1 ? 0 : variant == 2 ? 1 : -1;
        EXPECT_EQ(dmRankSysRowSuper(0), forced < 0 ? 1 : forced);
        EXPECT_EQ(dmRankSysRowSuper(1), forced < 0 ? 0 : forced);
        EXPECT_EQ(dmRankSysRowRegion(0), 3);
        EXPECT_EQ(dmRankSysRowRegion(1), 1);
        EXPECT_EQ(dmRankSysRowScore(0), 2000) << "time boards: lower first";
        EXPECT_STREQ(dmRankSysRowName(1), "") << "a user the service does not name";
    }
}

TEST_F(RankSys, AFailedDownloadEndsTheSystemAndEveryQueryIsNeutral) {
    switches().boardNotFound = true;
    dmRankSysOpen(1, DM_RANK_KIND_TIME, 0, 0, 0);
    dmRankSysRequest(0);
    EXPECT_EQ(dmRankSysIsDownloading(), 1);
    ASSERT_TRUE(runUntil([] { return sys() == nullptr; }, 20));
    EXPECT_EQ(gsLbManager, nullptr) << "the manager goes with it";
    EXPECT_EQ(dmRankSysIsDownloading(), 0);
    EXPECT_EQ(dmRankSysIsUploading(), 0);
    EXPECT_EQ(dmRankSysHasStarted(), 1);
    EXPECT_EQ(dmRankSysVisibleRows(), 0);
    EXPECT_EQ(dmRankSysFirstRank(), 0);
    EXPECT_EQ(dmRankSysRowOwn(0), 0);
    EXPECT_EQ(dmRankSysRowSuper(0), 0);
    EXPECT_EQ(dmRankSysRowRegion(0), 3);
    EXPECT_EQ(dmRankSysRowScore(0), 0);
    EXPECT_EQ(dmRankSysRowName(0), nullptr);
    EXPECT_EQ(dmRankSysRowRank(4), 4);
    dmRankSysOpen(1, DM_RANK_KIND_TIME, 0, 0, 0);
    dmRankSysRequest(0);
    dmRankSysStop();
}

TEST_F(RankSys, AStoppedSystemIsGoneTwoStepsLaterAndTheShutdownTakesItAtOnce) {
    dmRankSysStop();
    frame();
    EXPECT_EQ(sys()->state, DM_RANK_SYS_STOPPING);
    frame();
    ASSERT_NE(sys(), nullptr);
    frame();
    EXPECT_EQ(sys(), nullptr);
    EXPECT_EQ(gsLbManager, nullptr);

    dmRankSysCreate();
    ASSERT_NE(sys(), nullptr);
    EXPECT_NE(gsLbManager, nullptr);
    dmRankSysDelete();
    EXPECT_EQ(sys(), nullptr);
    EXPECT_EQ(gsLbManager, nullptr);
    frame();  // its task is gone with it
}

// The record queries by stage, kind, entry and variant.
TEST_F(RankSys, RecordQueriesReadTheActAndSpecialRecords) {
    GS_STAGE_RECORD* act = dmRankSysActRecord(9);
    gsSaveSetActTime(act, 2000, 0);
    gsSaveSetActTime(act, 1500, 1);  // B is the better time
    gsSaveSetActScore(act, 30000, 0);
    gsSaveSetActScore(act, 20000, 1);  // A is the better score
    gsSaveSetEntryTimeSent(act, 1, 1);
    GS_SPECIAL_RECORD* special = dmRankSysSpecialRecord(23);
    gsSaveSetSpecialTime(special, 900);

    EXPECT_EQ(dmRankSysRecordValue(9, DM_RANK_KIND_TIME, 0), 2000);
    EXPECT_EQ(dmRankSysRecordValue(9, DM_RANK_KIND_TIME, 1), 1500);
    EXPECT_EQ(dmRankSysRecordValue(9, DM_RANK_KIND_SCORE, 1), 20000);
    EXPECT_EQ(dmRankSysRecordValue(23, DM_RANK_KIND_TIME, 1), 900);
    EXPECT_EQ(dmRankSysBestIsB(9, DM_RANK_KIND_TIME), 1);
    EXPECT_EQ(dmRankSysBestIsB(9, DM_RANK_KIND_SCORE), 0);
    EXPECT_EQ(dmRankSysBestIsB(23, DM_RANK_KIND_TIME), 0);
    struct Case {
        int32_t stage, variant, kind, unsent;
    };
    const Case cases[] = {
        {9, 0, DM_RANK_KIND_TIME, 0},  // the best is B, sent
        {9, 1, DM_RANK_KIND_TIME, 1},   {9, 2, DM_RANK_KIND_TIME, 0},
        {9, 0, DM_RANK_KIND_SCORE, 1},  {9, 2, DM_RANK_KIND_SCORE, 1},
        {23, 1, DM_RANK_KIND_TIME, 1},  {23, 0, DM_RANK_KIND_TIME, 0},
        {23, 1, DM_RANK_KIND_SCORE, 0}, {8, 1, DM_RANK_KIND_TIME, 0},
        {24, 1, DM_RANK_KIND_TIME, 0},  {-1, 1, DM_RANK_KIND_TIME, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dmRankSysIsUnsent(c.stage, c.variant, c.kind), c.unsent)
            << "stage " << c.stage << " variant " << c.variant << " kind " << c.kind;
    EXPECT_EQ(dmRankSysHasUploads(24), 0);
    EXPECT_EQ(dmRankSysRecordValue(24, DM_RANK_KIND_TIME, 0), 0);
    dmRankSysMarkSent(9);
    EXPECT_EQ(dmRankSysHasUploads(9), 0);
    EXPECT_EQ(act->flags & (GS_ACT_FLAG_SCORE_POSTED | GS_ACT_FLAG_TIME_POSTED),
              GS_ACT_FLAG_SCORE_POSTED | GS_ACT_FLAG_TIME_POSTED);
}

}  // namespace
