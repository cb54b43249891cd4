// Leaderboards: finding boards, keep-best uploads in both orders, and the
// three kinds of download.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/steam/steam_api.h"
#include "tests/platform/steam/steam_fixture.h"

namespace {

// One downloaded entry in a form that tests can write out as {user, rank, score, detail}. The
// defaulted comparison lets a whole page be checked with a single EXPECT_EQ.
struct Row {
    uint64_t user;
    int rank;
    int score;
    int detail;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails, so it
// has to stay in the same namespace as Row.
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{user " << r.user << ", rank " << r.rank << ", score " << r.score << ", detail "
        << r.detail << "}";
}

// Drives one call at a time and keeps what its result said.
struct Boards {
    // Each helper below binds one of these, runs one pass and returns what the handler stored.
    // That turns the delayed results into plain function calls.
    CCallResult<Boards, LeaderboardFindResult_t> findResult;
    CCallResult<Boards, LeaderboardScoreUploaded_t> uploadResult;
    CCallResult<Boards, LeaderboardScoresDownloaded_t> downloadResult;
    LeaderboardFindResult_t found{};
    LeaderboardScoreUploaded_t uploaded{};
    std::vector<Row> rows;
    bool ioFailure = false;
    // Kept past the handler so that a test can try the handle once it has expired.
    SteamLeaderboardEntries_t entries = 0;

    void onFind(LeaderboardFindResult_t* p, bool io) {
        found = *p;
        ioFailure = io;
    }
    void onUpload(LeaderboardScoreUploaded_t* p, bool io) {
        uploaded = *p;
        ioFailure = io;
    }
    // The entries must be read inside this handler, because their handle stops working once it
    // returns.
    void onDownload(LeaderboardScoresDownloaded_t* p, bool io) {
        ioFailure = io;
        entries = p->m_hSteamLeaderboardEntries;
        // Drops the marker row that download() put in, so an empty vector means that a result came
        // and held no entries.
        rows.clear();
        for (int i = 0; i < p->m_cEntryCount; ++i) {
            LeaderboardEntry_t e{};
            // Stays -1 unless a detail is written. The row also gets -1 when the entry reports any
            // number of details other than one.
            int32_t detail = -1;
            EXPECT_TRUE(
                SteamUserStats()->GetDownloadedLeaderboardEntry(entries, i, &e, &detail, 1));
            rows.push_back({e.m_steamIDUser.ConvertToUint64(), e.m_nGlobalRank, e.m_nScore,
                            e.m_cDetails == 1 ? detail : -1});
        }
    }

    SteamLeaderboard_t find(const char* name) {
        // Without this reset, a call that brought no result would return the handle of the board
        // found before.
        found = {};
        findResult.Set(SteamUserStats()->FindLeaderboard(name), this, &Boards::onFind);
        SteamAPI_RunCallbacks();
        return found.m_bLeaderboardFound ? found.m_hSteamLeaderboard : 0;
    }
    LeaderboardScoreUploaded_t upload(SteamLeaderboard_t board, int32_t score, int32_t detail) {
        // Cleared so that a result that never arrives reads as m_bSuccess 0 and not as the
        // previous upload's answer.
        uploaded = {};
        uploadResult.Set(SteamUserStats()->UploadLeaderboardScore(
                             board, k_ELeaderboardUploadScoreMethodKeepBest, score, &detail, 1),
                         this, &Boards::onUpload);
        SteamAPI_RunCallbacks();
        return uploaded;
    }
    std::vector<Row> download(SteamLeaderboard_t board, ELeaderboardDataRequest request, int start,
                              int end) {
        rows = {{0, 0, 0, 0}};  // a marker that a missing result leaves
        downloadResult.Set(SteamUserStats()->DownloadLeaderboardEntries(board, request, start, end),
                           this, &Boards::onDownload);
        SteamAPI_RunCallbacks();
        return rows;
    }
};

// Users 2.. with scores `scores` (in that upload order) on one board.
void fill(int board, const std::vector<int32_t>& scores) {
    // `board` is the plain board number here, while the Steam calls take the handle, which is one
    // higher. The user ids follow the position: {50, 70, 70, 10} gives users 2, 3, 4 and 5. A
    // failed assertion leaves only this function, not the calling test.
    for (size_t i = 0; i < scores.size(); ++i) {
        const uint64_t user = 2 + i;
        ASSERT_TRUE(steamTestAddUser(user, ("user" + std::to_string(user)).c_str(), false));
        ASSERT_TRUE(steamTestUploadAs(user, board, scores[i], 0));
    }
}

std::vector<int> ranksOf(const std::vector<Row>& rows) {
    std::vector<int> ranks;
    for (const Row& r : rows)
        ranks.push_back(r.rank);
    return ranks;
}

class SteamBoards : public SteamStoreTest {
protected:
    void SetUp() override {
        // The base class has to go first: it points the layer at this test's own store file and
        // resets it before the start below.
        SteamStoreTest::SetUp();
        ASSERT_TRUE(SteamAPI_Init());
    }
    Boards boards;
};

TEST_F(SteamBoards, OnlyThreeDigitBoardNumbersAreFound) {
    EXPECT_EQ(boards.find("000"), 1u);
    // Handles are the board number plus one, which keeps 0 free for "not found".
    EXPECT_EQ(boards.find("143"), 144u);
    // 24 stage ranks of 6 boards each give numbers 0 to 143, so "144" is the first one past the
    // end. The other names have the wrong length or a character that is not a digit.
    for (const char* name : {"144", "7", "07", "0007", "abc", "", "1a3"}) {
        EXPECT_EQ(boards.find(name), 0u) << name;
        EXPECT_EQ(boards.found.m_hSteamLeaderboard, 0u);
    }
    switches().boardNotFound = true;
    EXPECT_EQ(boards.find("000"), 0u);
}

TEST_F(SteamBoards, KeepBestFollowsEachBoardsOrder) {
    // board = rank stage x 6 + kind x 3 + variant; kind 0 time, kind 1 score.
    const struct {
        // For example 2 * 6 + 4 = 16 is stage rank 2, and 4 = 3 + 1 makes it kind 1 (score),
        // variant 1. Time boards turn from lower-is-better to higher-is-better at rank 17, so
        // ranks 16, 17 and 23 are all tried.
        int board;
        int32_t first, worse, better;
    } cases[] = {
        {0 * 6 + 0, 3000, 3600, 2400},   // act time: lower is better
        {16 * 6 + 1, 9000, 9001, 8999},  // final stage time
        {2 * 6 + 4, 5000, 4000, 7000},   // act score: higher is better
        {17 * 6 + 0, 1200, 1100, 1300},  // special stage: the time left, higher is better
        {23 * 6 + 2, 600, 500, 700},     // last special stage
        {21 * 6 + 5, 100, 50, 200},      // special stage score
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        // Three digits and the terminator: board 16 becomes "016".
        char name[4];
        std::snprintf(name, sizeof(name), "%03d", c.board);
        const SteamLeaderboard_t board = boards.find(name);
        ASSERT_NE(board, 0u);

        LeaderboardScoreUploaded_t r = boards.upload(board, c.first, 3);
        EXPECT_EQ(r.m_bSuccess, 1);
        EXPECT_EQ(r.m_bScoreChanged, 1);
        // A previous rank of 0 means that the user had no entry on this board before.
        EXPECT_EQ(r.m_nGlobalRankPrevious, 0);
        EXPECT_EQ(r.m_nGlobalRankNew, 1);

        // Sent with detail 5, yet the download below still shows detail 3: a score that is not
        // better leaves the whole entry alone, not just its number.
        r = boards.upload(board, c.worse, 5);  // kept: still a success
        EXPECT_EQ(r.m_bSuccess, 1);
        EXPECT_EQ(r.m_bScoreChanged, 0);
        EXPECT_EQ(boards.download(board, k_ELeaderboardDataRequestGlobal, 1, 10),
                  (std::vector<Row>{{STEAM_LOCAL_USER_ID, 1, c.first, 3}}));

        r = boards.upload(board, c.better, 5);
        EXPECT_EQ(r.m_bScoreChanged, 1);
        EXPECT_EQ(boards.download(board, k_ELeaderboardDataRequestGlobal, 1, 10),
                  (std::vector<Row>{{STEAM_LOCAL_USER_ID, 1, c.better, 5}}));
    }
}

TEST_F(SteamBoards, GlobalRanksInBothOrdersWithTiesInOrderOfFirstUpload) {
    // Board 4 is 3 + 1, a score board, and board 1 is a time board, both at stage rank 0. Nearly
    // the same numbers go to both to show the opposite orders.
    const int scoreBoard = 4, timeBoard = 1;
    fill(scoreBoard, {50, 70, 70, 10});  // users 2, 3, 4, 5
    fill(timeBoard, {50, 70, 50, 10});
    // User 2 reaches 70 last: after users 3 and 4, who had it first.
    ASSERT_TRUE(steamTestUploadAs(2, scoreBoard, 70, 0));

    // Equal scores do not share a rank. Users 3, 4 and 2 all have 70 and get ranks 1, 2 and 3 in
    // the order in which they reached it.
    EXPECT_EQ(boards.download(scoreBoard + 1, k_ELeaderboardDataRequestGlobal, 1, 10),
              (std::vector<Row>{{3, 1, 70, 0}, {4, 2, 70, 0}, {2, 3, 70, 0}, {5, 4, 10, 0}}));
    // The lowest time leads here. Users 2 and 4 tie at 50, and user 2 uploaded first.
    EXPECT_EQ(boards.download(timeBoard + 1, k_ELeaderboardDataRequestGlobal, 1, 10),
              (std::vector<Row>{{5, 1, 10, 0}, {2, 2, 50, 0}, {4, 3, 50, 0}, {3, 4, 70, 0}}));
    // A page past the start, one past the end, and one beyond.
    EXPECT_EQ(ranksOf(boards.download(scoreBoard + 1, k_ELeaderboardDataRequestGlobal, 2, 3)),
              (std::vector<int>{2, 3}));
    // Only four entries exist, so the range 3..12 is cut to ranks 3 and 4.
    EXPECT_EQ(ranksOf(boards.download(scoreBoard + 1, k_ELeaderboardDataRequestGlobal, 3, 12)),
              (std::vector<int>{3, 4}));
    EXPECT_TRUE(boards.download(scoreBoard + 1, k_ELeaderboardDataRequestGlobal, 11, 20).empty());
}

TEST_F(SteamBoards, AroundTheUserKeepsItsSizeAtBothEnds) {
    const int board = 10;  // a score board
    const SteamLeaderboard_t handle = board + 1;
    std::vector<int32_t> scores;
    for (int i = 0; i < 20; ++i)
        scores.push_back(1000 - i * 10);  // ranks 1..20 for users 2..21
    // The scores run from 1000 down to 810 in steps of 10, so user 2 has rank 1 and user 21 has
    // rank 20.
    fill(board, scores);
    // Without an entry of the user's own there is nothing around it.
    EXPECT_TRUE(boards.download(handle, k_ELeaderboardDataRequestGlobalAroundUser, -4, 5).empty());
    const struct {
        // The range -4..5 asks for ten rows. With 935, seven scores (1000 to 940) are higher, so
        // the user is at rank 8 and sees 4..13. Rank 1 would give -3..6, which moves to 1..10, and
        // rank 21 would give 17..26, which moves to 12..21.
        int32_t own;  // the local user's score
        int ownRank;
        int first, last;
    } cases[] = {
        {5000, 1, 1, 10},  // at the top: the window moves down
        {935, 8, 4, 13},   // in the middle: 4 above, 5 below
        {0, 21, 12, 21},   // at the bottom: the window moves up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ownRank);
        // Each case needs an empty store. This board keeps the best score, so without the reset
        // and the removed file the 5000 of the first case would beat the later 935 and 0. The
        // reset also stops the layer, hence the new start.
        steamTestReset();
        std::remove(path.c_str());
        ASSERT_TRUE(SteamAPI_Init());
        fill(board, scores);
        boards.upload(handle, c.own, 0);
        const std::vector<Row> rows =
            boards.download(handle, k_ELeaderboardDataRequestGlobalAroundUser, -4, 5);
        std::vector<int> expected;
        for (int r = c.first; r <= c.last; ++r)
            expected.push_back(r);
        EXPECT_EQ(ranksOf(rows), expected);
        ASSERT_EQ(rows.size(), 10u);
        // The user's row is found from the ranks: index 8 - 4 = 4 in the middle case, 0 at the top
        // and 21 - 12 = 9 at the bottom.
        EXPECT_EQ(rows[static_cast<size_t>(c.ownRank - c.first)].user, STEAM_LOCAL_USER_ID);
    }
}

TEST_F(SteamBoards, AroundTheUserOnASmallBoardGivesTheWholeBoard) {
    const SteamLeaderboard_t handle = 4 + 1;
    fill(4, {10, 20});
    // With 15 between 20 and 10 the board has three entries, fewer than the ten asked for, so
    // there is no room to move the window and all three come back.
    boards.upload(handle, 15, 0);
    EXPECT_EQ(ranksOf(boards.download(handle, k_ELeaderboardDataRequestGlobalAroundUser, -4, 5)),
              (std::vector<int>{1, 2, 3}));
}

TEST_F(SteamBoards, FriendsAreTheUserAndFriendsWithTheirGlobalRanks) {
    const int board = 9;  // a score board
    const SteamLeaderboard_t handle = board + 1;
    fill(board, {900, 800, 700, 600});  // users 2..5, none a friend yet
    // Adding an id that exists changes its name and friend flag and keeps its scores, as the rows
    // expected below show.
    ASSERT_TRUE(steamTestAddUser(3, "Fern", true));
    ASSERT_TRUE(steamTestAddUser(5, "Quill", true));
    boards.upload(handle, 750, 8);

    // The global order is 900, 800, 750, 700, 600. Users 2 and 4 are no friends and are left out,
    // but the others keep their global ranks, so the list reads 2, 3, 5 with gaps.
    EXPECT_EQ(boards.download(handle, k_ELeaderboardDataRequestFriends, 1, 101),
              (std::vector<Row>{{3, 2, 800, 0}, {STEAM_LOCAL_USER_ID, 3, 750, 8}, {5, 5, 600, 0}}));
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(CSteamID(3)), "Fern");
    // An unknown user gives an empty string, not null.
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(CSteamID(99)), "");
    EXPECT_STRNE(SteamFriends()->GetFriendPersonaName(CSteamID(STEAM_LOCAL_USER_ID)), "");
}

TEST_F(SteamBoards, EntriesLastOnlyAsLongAsTheirResultHandler) {
    boards.upload(1, 100, 0);
    boards.download(1, k_ELeaderboardDataRequestGlobal, 1, 10);
    ASSERT_NE(boards.entries, 0u);
    LeaderboardEntry_t e{};
    // The same handle worked inside onDownload. The pass is over now, so the read is refused.
    EXPECT_FALSE(
        SteamUserStats()->GetDownloadedLeaderboardEntry(boards.entries, 0, &e, nullptr, 0));
}

TEST_F(SteamBoards, IoFailureReachesEveryBoardCallAndWritesNothing) {
    // Looked up before the failure is switched on, so that the upload and download below have a
    // real board handle.
    const SteamLeaderboard_t handle = boards.find("002");
    switches().failIo = true;
    testing::internal::CaptureStderr();
    boards.find("002");
    EXPECT_TRUE(boards.ioFailure);
    EXPECT_EQ(boards.found.m_bLeaderboardFound, 0);
    boards.upload(handle, 100, 0);
    EXPECT_TRUE(boards.ioFailure);
    EXPECT_EQ(boards.uploaded.m_bSuccess, 0);
    boards.download(handle, k_ELeaderboardDataRequestGlobal, 1, 10);
    EXPECT_TRUE(boards.ioFailure);
    testing::internal::GetCapturedStderr();

    switches().failIo = false;
    // The upload of 100 must have left no trace. An empty result also shows that the call was
    // answered, since the marker row is gone.
    EXPECT_TRUE(boards.download(handle, k_ELeaderboardDataRequestGlobal, 1, 10).empty());
    EXPECT_FALSE(boards.ioFailure);
}

TEST_F(SteamBoards, RequestsThatCannotBeMadeGiveHandleZero) {
    ISteamUserStats* stats = SteamUserStats();
    const int32_t details[2] = {1, 2};
    testing::internal::CaptureStderr();
    // The refused cases in turn: handle 0 (no board), handle 145 (the last is 144, for board 143),
    // two details where one is the limit, and a request kind cast from 3.
    EXPECT_EQ(
        stats->UploadLeaderboardScore(0, k_ELeaderboardUploadScoreMethodKeepBest, 1, details, 1),
        0u);
    EXPECT_EQ(
        stats->UploadLeaderboardScore(145, k_ELeaderboardUploadScoreMethodKeepBest, 1, details, 1),
        0u);
    EXPECT_EQ(
        stats->UploadLeaderboardScore(1, k_ELeaderboardUploadScoreMethodKeepBest, 1, details, 2),
        0u);
    EXPECT_EQ(stats->DownloadLeaderboardEntries(1, static_cast<ELeaderboardDataRequest>(3), 1, 10),
              0u);
    testing::internal::GetCapturedStderr();
    // The arguments are valid from here on, so the 0 comes from the switch alone.
    switches().zeroCallHandle = true;
    EXPECT_EQ(
        stats->UploadLeaderboardScore(1, k_ELeaderboardUploadScoreMethodKeepBest, 1, details, 1),
        0u);
    EXPECT_EQ(stats->DownloadLeaderboardEntries(1, k_ELeaderboardDataRequestGlobal, 1, 10), 0u);
}

}  // namespace
