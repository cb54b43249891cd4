// The leaderboard client and manager against the local service in a store
// of its own: the upload stack and its walk, the downloads and their
// ranges, failures and refusals, and the neutral answers without a manager.
#include <algorithm>
#include <string>
#include <vector>

#include "game/online/gs_lb.h"
#include "game/system/core/gs_lang.h"
#include "tests/platform/steam/steam_fixture.h"

namespace {

class Leaderboards : public SteamStoreTest {
protected:
    void SetUp() override {
        SteamStoreTest::SetUp();
        ASSERT_TRUE(SteamAPI_Init());
        gsRegion = GS_REGION_EUROPE;
        gsLbManagerCreate();
        ASSERT_NE(gsLbManager, nullptr);
        switches().callLog = true;
    }
    void TearDown() override {
        gsLbManagerDelete();
        gsRegion = GS_REGION_OTHER;
        SteamStoreTest::TearDown();
    }

    // Runs a pump until it answers 1; the steps it took (-1 when it never did).
    static int pump(int32_t (*step)(), int limit = 50) {
        for (int i = 1; i <= limit; ++i)
            if (step() == 1)
                return i;
        return -1;
    }
    static std::vector<std::string> logged(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& line : steamTestCallLog())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    // What a board holds, in rank order: (user, score, detail).
    static std::vector<std::vector<int64_t>> board(int boardNo) {
        gsLbRequestDownload(0, boardNo);
        EXPECT_GT(pump(gsLbDownloadStep), 0);
        std::vector<std::vector<int64_t>> out;
        for (int32_t i = 0; i < gsLbGetRowCount(); ++i) {
            const GS_LB_CLIENT_ROW& r = gsLbManager->client->rows[i];
            out.push_back({r.own, r.score, r.superForm + 2 * r.region});
        }
        gsLbAckList();
        return out;
    }
    static void queue(int32_t boardNo, int32_t score, int32_t superForm) {
        const GS_LB_SCORE s{score, superForm};
        gsLbQueueUpload(&s, boardNo);
    }
};

TEST_F(Leaderboards, UploadsGoFromTheTopOfTheStackEachWithItsOwnFind) {
    queue(1, 4200, 1);
    queue(3, 777, 0);
    gsLbStartUpload();
    int ones = 0, steps = 0;
    while (steps < 50 && gsLbManager->state != GS_LB_UPLOADS_DONE) {
        ones += gsLbUploadStep();
        ++steps;
    }
    EXPECT_EQ(ones, 1) << "the pump answers 1 once, at the end";
    EXPECT_EQ(gsLbManager->state, GS_LB_UPLOADS_DONE);
    EXPECT_EQ(gsLbManager->queueCount, 0);
    EXPECT_EQ(logged("FindLeaderboard"),
              (std::vector<std::string>{"FindLeaderboard 003", "FindLeaderboard 001"}));
    // Keep best, one detail word: the super flag plus twice the region.
    EXPECT_EQ(logged("UploadLeaderboardScore"),
              (std::vector<std::string>{"UploadLeaderboardScore 4 777 1 4",
                                        "UploadLeaderboardScore 2 4200 1 5"}));
    EXPECT_EQ(gsLbAckUpload(), 1);
    EXPECT_EQ(gsLbManager->state, GS_LB_IDLE);
    EXPECT_EQ(board(1), (std::vector<std::vector<int64_t>>{{1, 4200, 5}}));
    EXPECT_EQ(board(3), (std::vector<std::vector<int64_t>>{{1, 777, 4}}));
}

TEST_F(Leaderboards, AFailedUploadIsDroppedAndTheWalkGoesOn) {
    // The top entry's upload meets a failing store: dropped, the next goes.
    queue(1, 100, 0);
    queue(3, 300, 0);
    gsLbStartUpload();
    switches().failIo = true;  // the find is answered; the upload it starts fails
    EXPECT_EQ(gsLbUploadStep(), 0);
    EXPECT_EQ(gsLbManager->state, GS_LB_UPLOADING);
    switches().failIo = false;
    EXPECT_EQ(gsLbUploadStep(), 0);
    EXPECT_EQ(gsLbManager->state, GS_LB_FINDING) << "board 1 is found next";
    EXPECT_GT(pump(gsLbUploadStep), 0);
    EXPECT_EQ(gsLbManager->state, GS_LB_UPLOADS_DONE);
    EXPECT_EQ(gsLbWasUploaded(1), 1) << "the walk says which boards took their score";
    EXPECT_EQ(gsLbWasUploaded(3), 0);
    gsLbAckUpload();
    EXPECT_TRUE(board(3).empty());
    EXPECT_EQ(board(1).size(), 1u);

    // A failure of the last entry stops the manager instead.
    queue(5, 500, 0);
    gsLbStartUpload();
    EXPECT_EQ(gsLbWasUploaded(1), 0) << "a new walk forgets the last";
    switches().failIo = true;
    EXPECT_GT(pump(gsLbUploadStep), 0);
    EXPECT_EQ(gsLbManager->state, GS_LB_STOPPED);
    EXPECT_EQ(gsLbManager->queueCount, 0);
}

TEST_F(Leaderboards, AFindThatFailsDropsItsEntryAndADownloadStops) {
    switches().boardNotFound = true;
    queue(1, 100, 0);
    gsLbStartUpload();
    EXPECT_GT(pump(gsLbUploadStep), 0);
    EXPECT_EQ(gsLbManager->state, GS_LB_STOPPED);
    gsLbRequestDownload(0, 1);
    EXPECT_GT(pump(gsLbDownloadStep), 0);
    EXPECT_EQ(gsLbManager->state, GS_LB_STOPPED);
    EXPECT_EQ(gsLbAckList(), 0);
}

// The service refuses requests with call handle 0: each is a failure at
// once, never a pump that waits for a result that cannot come.
TEST_F(Leaderboards, RefusedRequestsEndInAGiveUpNotAHang) {
    for (bool notLoggedOn : {true, false}) {
        SCOPED_TRACE(notLoggedOn ? "notLoggedOn" : "zeroCallHandle");
        switches().notLoggedOn = notLoggedOn;
        switches().zeroCallHandle = !notLoggedOn;
        queue(1, 100, 0);
        queue(2, 200, 0);
        gsLbStartUpload();
        EXPECT_EQ(pump(gsLbUploadStep), 2) << "one step per entry";
        EXPECT_EQ(gsLbManager->state, GS_LB_STOPPED);
        gsLbRequestDownload(GS_LB_START_FRIENDS, 1);
        EXPECT_EQ(pump(gsLbDownloadStep), 1);
        EXPECT_EQ(gsLbManager->state, GS_LB_STOPPED);
    }
}

TEST_F(Leaderboards, ADownloadForTheBoardFoundLastWhileIdleMakesNoFind) {
    ASSERT_TRUE(steamTestUploadAs(20, 7, 50, 0));
    gsLbRequestDownload(0, 7);
    EXPECT_EQ(gsLbManager->state, GS_LB_FINDING);
    EXPECT_GT(pump(gsLbDownloadStep), 0);
    EXPECT_EQ(gsLbManager->state, GS_LB_LIST_READY);
    EXPECT_EQ(gsLbAckList(), 1);
    steamTestClearCallLog();
    gsLbRequestDownload(GS_LB_START_AROUND, 7);
    EXPECT_EQ(gsLbManager->state, GS_LB_DOWNLOADING);
    EXPECT_GT(pump(gsLbDownloadStep), 0);
    EXPECT_TRUE(logged("FindLeaderboard").empty());
    // Another board, or a manager that is not idle, finds first.
    gsLbAckList();
    gsLbRequestDownload(0, 8);
    EXPECT_EQ(gsLbManager->state, GS_LB_FINDING);
    EXPECT_GT(pump(gsLbDownloadStep), 0);
    gsLbRequestDownload(0, 8);  // list ready, not acknowledged
    EXPECT_EQ(gsLbManager->state, GS_LB_FINDING);
    EXPECT_EQ(logged("FindLeaderboard"),
              (std::vector<std::string>{"FindLeaderboard 008", "FindLeaderboard 008"}));
}

TEST_F(Leaderboards, EachDownloadTypeAsksItsRange) {
    struct Case {
        int32_t start;
        const char* request;  // handle of board 9 is 10
    };
    const Case cases[] = {
        {0, "DownloadLeaderboardEntries 10 0 1 10"},
        {20, "DownloadLeaderboardEntries 10 0 21 30"},
        {GS_LB_START_AROUND, "DownloadLeaderboardEntries 10 1 -4 5"},
        {GS_LB_START_FRIENDS, "DownloadLeaderboardEntries 10 2 1 101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        steamTestClearCallLog();
        gsLbRequestDownload(c.start, 9);
        EXPECT_GT(pump(gsLbDownloadStep), 0);
        EXPECT_EQ(logged("DownloadLeaderboardEntries"), std::vector<std::string>{c.request});
        EXPECT_EQ(gsLbManager->startRank, c.start >= 0 ? c.start : 0);
        gsLbAckList();
    }
    // The client refuses an unknown type and a download without a board.
    GS_LB_CLIENT* c = gsLbManager->client;
    EXPECT_FALSE(gsLbDownload(c, 0, 3));
    EXPECT_EQ(c->downloadState, GS_LB_REQ_FAILED);
    c->board = 0;
    EXPECT_FALSE(gsLbDownload(c, 0, GS_LB_GLOBAL));
    EXPECT_FALSE(gsLbUpload(c, 1, 0));
    EXPECT_EQ(c->uploadState, GS_LB_REQ_FAILED);
}

// More than 101 friends keep the first 101; names are cut (19 bytes in the
// client, 16 in the manager) and the detail word is taken apart.
TEST_F(Leaderboards, AFriendsListKeepsTheFirst101RowsWithTheirDetails) {
    for (int i = 0; i < 120; ++i) {
        const std::string name = "friend_number_" + std::to_string(1000 + i) + "_long";
        ASSERT_TRUE(steamTestAddUser(100 + i, name.c_str(), true));
        ASSERT_TRUE(steamTestUploadAs(100 + i, 15, 10000 - 10 * i, i % 2 + 2 * (i % 4)));
    }
    ASSERT_TRUE(steamTestAddUser(999, "stranger", false));
    ASSERT_TRUE(steamTestUploadAs(999, 15, 99999, 0));
    queue(15, 9945, 1);  // the player: after friends 0-5, global rank 8 behind the stranger
    gsLbStartUpload();
    EXPECT_GT(pump(gsLbUploadStep), 0);
    gsLbAckUpload();

    gsLbRequestDownload(GS_LB_START_FRIENDS, 15);  // a score board: higher first
    EXPECT_GT(pump(gsLbDownloadStep), 0);
    ASSERT_EQ(gsLbGetRowCount(), 101);
    const GS_LB_CLIENT_ROW& first = gsLbManager->client->rows[0];
    EXPECT_STREQ(first.name, "friend_number_1000_");
    EXPECT_EQ(first.rank, 1) << "the stranger holds rank 1";
    EXPECT_EQ(first.score, 10000);
    const GS_LB_ROW* own = gsLbGetRow(6);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(gsLbRowIsOwn(own), 1);
    EXPECT_EQ(gsLbRowIsSuper(own), 1);
    EXPECT_EQ(own->region, GS_REGION_EUROPE);
    EXPECT_EQ(own->score, 9945);
    EXPECT_EQ(own->rank, 7);
    EXPECT_EQ(own->displayRank, 7);
    const GS_LB_ROW* friend3 = gsLbGetRow(3);  // detail 1 + 2 x 3
    EXPECT_STREQ(friend3->name, "friend_number_10");
    EXPECT_EQ(gsLbRowIsOwn(friend3), 0);
    EXPECT_EQ(gsLbRowIsSuper(friend3), 1);
    EXPECT_EQ(friend3->region, 3);
    EXPECT_EQ(gsLbGetRow(101), nullptr);
    EXPECT_EQ(gsLbGetRow(-1), nullptr);
}

TEST_F(Leaderboards, TheSeventeenthQueuedUploadIsDropped) {
    for (int i = 0; i < 17; ++i)
        queue(i, 10 * i, 0);
    EXPECT_EQ(gsLbManager->queueCount, GS_LB_QUEUE_SIZE);
    EXPECT_EQ(gsLbManager->queue[15].boardNo, 15) << "the top is the sixteenth";
    char name[GS_LB_BOARD_NAME_SIZE];
    gsLbBoardName(7, name);
    EXPECT_STREQ(name, "007");
    gsLbBoardName(143, name);
    EXPECT_STREQ(name, "143");
}

// Deleting the manager (and so the client) with requests pending leaves
// nothing registered: their results find nobody when they arrive.
TEST_F(Leaderboards, ADeletedClientLeavesNoResultBehind) {
    queue(1, 100, 0);
    gsLbStartUpload();
    gsLbRequestDownload(0, 2);
    gsLbManagerDelete();
    SteamAPI_RunCallbacks();
    SteamAPI_RunCallbacks();
    EXPECT_EQ(gsLbManager, nullptr);
}

TEST_F(Leaderboards, WithoutAManagerEveryCallIsNeutral) {
    gsLbManagerDelete();
    queue(1, 100, 0);
    gsLbStartUpload();
    gsLbRequestDownload(0, 1);
    EXPECT_EQ(gsLbUploadStep(), 1);
    EXPECT_EQ(gsLbDownloadStep(), 1);
    EXPECT_EQ(gsLbAckList(), 1);
    EXPECT_EQ(gsLbAckUpload(), 0);
    EXPECT_EQ(gsLbGetRowCount(), 0);
    EXPECT_EQ(gsLbGetRow(0), nullptr);
    EXPECT_EQ(gsLbWasUploaded(1), 0);
    EXPECT_TRUE(logged("FindLeaderboard").empty());
    gsLbManagerCreate();
    gsLbManagerCreate();  // one manager
    EXPECT_EQ(gsLbManager->state, GS_LB_NEW);
}

}  // namespace
