// Stage display names and the kill report "data.txt", in a folder of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_stage_name.h"

namespace {

class KillReport : public ::testing::Test {
protected:
    // The report is written under a relative name, so the test moves into a folder of its own. The
    // process id and the test name keep runs side by side from sharing one.
    void SetUp() override {
        previous = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() /
              ("quarn_kill_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        // The old folder is restored first, so that the process does not stand in the folder being
        // removed.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the game code reads it.
    static void writeReport(const std::string& text) { std::ofstream("data.txt") << text; }
    // A missing file and an empty one both read as an empty string.
    static std::string report() {
        std::ifstream in("data.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void leave(uint16_t stage, int32_t kills) {
        GS_GAME_STATUS status{};
        status.stageId = stage;
        status.enemyKills = kills;
        gsWriteKillReport(&status);
    }

    std::filesystem::path previous, dir;
};

// The names below 16 come four to a zone, three acts and then the boss: 10 is 2 * 4 + 2, the third
// act of the third zone. Ids outside the table, negative ones included, give "NA" as well.
TEST(StageNames, EveryIdHasItsName) {
    EXPECT_STREQ(gsStageDisplayName(0), "Tamberlo_Act_1");
    EXPECT_STREQ(gsStageDisplayName(7), "Quorrindel_BOSS");
    EXPECT_STREQ(gsStageDisplayName(10), "Vessamoor_Act_3");
    EXPECT_STREQ(gsStageDisplayName(15), "Krandel_BOSS");
    EXPECT_STREQ(gsStageDisplayName(16), "Ulvarin");
    EXPECT_STREQ(gsStageDisplayName(21), "Special_Stage_1");
    EXPECT_STREQ(gsStageDisplayName(27), "Special_Stage_7");
    for (int id : {17, 18, 19, 20, 28, 29, -1, 30, 1000})
        EXPECT_STREQ(gsStageDisplayName(id), "NA") << id;
}

TEST_F(KillReport, WithoutAReportOnlyTheCurrentStageAndTheTotal) {
    leave(5, 12);
    EXPECT_EQ(report(), "Quorrindel_Act_2 killed 12\n\nTotal killed 12\n");
    // Without the removal the next call would merge the 12 from the line just written.
    std::filesystem::remove("data.txt");
    leave(5, 0);
    EXPECT_EQ(report(), "\nTotal killed 0\n");
}

TEST_F(KillReport, OldLinesAreMergedAndZeroValuesDropped) {
    // The running counter is kept per stage, so the total counts defeats again.
    writeReport("Tamberlo_Act_1 killed 3\nTamberlo_Act_2 killed 7\n\nTotal killed 10\n");
    // The 9 replaces the old 7 instead of adding to it. The second call then sets stage 0 from 3
    // to 0, which drops its line, and the total is summed anew rather than taken from the old
    // total line.
    leave(1, 9);
    leave(0, 0);
    EXPECT_EQ(report(), "Tamberlo_Act_2 killed 9\n\nTotal killed 9\n");
}

// Lines are matched by name, and six ids share "NA": 17 to 20 before Special_Stage_1, and 28 and
// 29 after the last special stage. The total is 6 * 4 + 2 = 26.
TEST_F(KillReport, OneNaLineSetsEveryStageWithoutAName) {
    writeReport("NA killed 4\n");
    leave(21, 2);
    EXPECT_EQ(report(),
              "NA killed 4\nNA killed 4\nNA killed 4\nNA killed 4\nSpecial_Stage_1 killed 2\n"
              "NA killed 4\nNA killed 4\n\nTotal killed 26\n");
}

TEST_F(KillReport, NumbersAreReadAfterTheLastSpaceAndClamped) {
    writeReport(
        "Krandel_Act_1 killed 5abc\n"                  // the digits before the tail count
        "Krandel_Act_2 killed abc\n"                   // no digits: 0, so dropped
        "Krandel_Act_3 killed 99999999999999999999\n"  // clamped to the largest int
        "Krandel_BOSS\n"                               // no space: 0
        "Ulvarin killed -2147483649\n"                 // clamped to the smallest int
        "Vessamoor_Act_1 killed " +
        std::string(400, '7') + "\n");  // too long to be read: skipped
    // A stage left with 0 kills adds no line of its own. The total is 5 + 2147483647 - 2147483648
    // = 4, although the first two alone exceed a 32-bit int.
    leave(8, 0);
    EXPECT_EQ(report(),
              "Krandel_Act_1 killed 5\nKrandel_Act_3 killed 2147483647\n"
              "Ulvarin killed -2147483648\n\nTotal killed 4\n");
}

TEST_F(KillReport, TruncateEmptiesTheReport) {
    writeReport("Ulvarin killed 1\n");
    gsKillReportTruncate();
    EXPECT_EQ(report(), "");
}

}  // namespace
