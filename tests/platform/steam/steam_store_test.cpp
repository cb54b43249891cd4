// Where the store lives, and what happens when it cannot be read or written.
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/steam/steam_api.h"
#include "tests/platform/steam/steam_fixture.h"

namespace {

using SteamStore = SteamStoreTest;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A second connection to the store, as another process would hold it.
struct OtherConnection {
    sqlite3* db = nullptr;
    explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~OtherConnection() { sqlite3_close(db); }
    bool exec(const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    int64_t integer(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        const int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return value;
    }
};

TEST_F(SteamStore, PathFollowsTheSettingThenTheDataFolder) {
    const std::string home = dir + "/home";
    const struct {
        const char* store;
        const char* dataHome;
        std::string expected;
    } cases[] = {
        {"/elsewhere/test.db", "/data", "/elsewhere/test.db"},
        {nullptr, "/data", "/data/quarn/online.db"},
        {nullptr, "relative/data", home + "/.local/share/quarn/online.db"},
        {nullptr, nullptr, home + "/.local/share/quarn/online.db"},
    };
    const char* savedHome = getenv("HOME");
    const std::string keptHome = savedHome != nullptr ? savedHome : "";
    setenv("HOME", home.c_str(), 1);
    for (const auto& c : cases) {
        if (c.store != nullptr)
            setenv("QUARN_STEAM_STORE", c.store, 1);
        else
            unsetenv("QUARN_STEAM_STORE");
        if (c.dataHome != nullptr)
            setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(steamStorePath(), c.expected);
    }

    // A missing store is created, with its folders.
    unsetenv("QUARN_STEAM_STORE");
    unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(SteamAPI_Init());
    SteamAPI_Shutdown();
    const std::string made = home + "/.local/share/quarn/online.db";
    EXPECT_EQ(access(made.c_str(), F_OK), 0);
    std::remove(made.c_str());
    for (const char* folder : {"/.local/share/quarn", "/.local/share", "/.local", ""})
        rmdir((home + folder).c_str());
    if (savedHome != nullptr)
        setenv("HOME", keptHome.c_str(), 1);
}

TEST_F(SteamStore, UnusableStoresAreRefusedOnceAndLeftAsTheyWere) {
    const struct {
        const char* what;
        const char* sql;    // made with this, when not null
        const char* bytes;  // otherwise these bytes
    } cases[] = {
        {"not a database", nullptr, "these bytes are not a database file, not at all......"},
        {"another program's", "CREATE TABLE notes(text TEXT);", nullptr},
        {"another version", "PRAGMA user_version = 7;", nullptr},
        {"damaged tables", "CREATE TABLE scores(x);PRAGMA user_version = 1;", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(path.c_str());
        if (c.sql != nullptr)
            OtherConnection(path).exec(c.sql);
        else
            std::ofstream(path, std::ios::binary) << c.bytes;
        const std::string before = readFile(path);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(SteamAPI_Init());
        EXPECT_FALSE(SteamAPI_Init());
        EXPECT_EQ(count(testing::internal::GetCapturedStderr(), "cannot be used"), 1);
        EXPECT_EQ(SteamUserStats(), nullptr);
        EXPECT_EQ(readFile(path), before);

        // Made usable again, the next start works (and a later failure is reported anew).
        std::remove(path.c_str());
        ASSERT_TRUE(SteamAPI_Init());
        SteamAPI_Shutdown();
    }
}

TEST_F(SteamStore, ALockedStoreFailsTheStartUntilTheLockIsGone) {
    ASSERT_TRUE(SteamAPI_Init());  // creates it
    SteamAPI_Shutdown();
    OtherConnection other(path);
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SteamAPI_Init());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("locked"), std::string::npos);
    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_TRUE(SteamAPI_Init());
}

TEST_F(SteamStore, AFailedWriteLosesNothingIsReportedOnceAndIsRetriedAtTheNextStore) {
    ASSERT_TRUE(SteamAPI_Init());
    ISteamUserStats* stats = SteamUserStats();
    OtherConnection other(path);
    ASSERT_TRUE(stats->SetAchievement("ACH_DEFEAT_BOSS"));
    ASSERT_TRUE(stats->StoreStats());

    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    testing::internal::CaptureStderr();
    stats->SetAchievement("ACH_REACH_END");
    EXPECT_FALSE(stats->StoreStats());
    stats->SetAchievement("ACH_99_CHALLENGE");
    EXPECT_FALSE(stats->StoreStats());
    EXPECT_EQ(count(testing::internal::GetCapturedStderr(), "failed"), 1);
    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_EQ(other.integer("SELECT COUNT(*) FROM achievements"), 1);  // the first store stands

    EXPECT_TRUE(stats->StoreStats());
    EXPECT_EQ(other.integer("SELECT COUNT(*) FROM achievements"), 3);
}

TEST_F(SteamStore, ShutdownWritesWhatAFailedStoreLeft) {
    ASSERT_TRUE(SteamAPI_Init());
    switches().failIo = true;
    SteamUserStats()->SetAchievement("ACH_REACH_END");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SteamUserStats()->StoreStats());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("test switch"), std::string::npos);
    switches().failIo = false;
    SteamAPI_Shutdown();

    ASSERT_TRUE(SteamAPI_Init());
    bool achieved = false;
    SteamUserStats()->GetAchievementAndUnlockTime("ACH_REACH_END", &achieved, nullptr);
    EXPECT_TRUE(achieved);
}

}  // namespace
