// The SQLite store: achievements, other users and leaderboard scores.
//
// Every write is one transaction, so a write that fails leaves the store as
// it was. The file is never replaced or repaired: one that is corrupt, of
// another program or of another version is refused, and left alone.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "platform/steam/steam_config.h"
#include "platform/steam/steam_internal.h"

namespace {

constexpr int storeVersion = 1;
// How long a statement waits for another process's lock before it fails.
constexpr int busyMilliseconds = 250;

constexpr const char* schema =
    "CREATE TABLE achievements(name TEXT PRIMARY KEY, unlock_time INTEGER NOT NULL);"
    "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT NOT NULL, friend INTEGER NOT NULL);"
    "CREATE TABLE scores(board INTEGER NOT NULL, user INTEGER NOT NULL, score INTEGER NOT NULL,"
    " details INTEGER NOT NULL, detail INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " PRIMARY KEY(board, user));"
    "PRAGMA user_version = 1;";

enum Statement {
    SELECT_ACHIEVEMENTS,
    INSERT_ACHIEVEMENT,
    SELECT_USERS,
    UPSERT_USER,
    SELECT_SCORE,
    PUT_SCORE,
    COUNT_SCORES,
    // Ranked statements, each in the lower-first form, then the higher-first form.
    RANK_OF_ASC,
    RANK_OF_DESC,
    RANGE_ASC,
    RANGE_DESC,
    FRIENDS_ASC,
    FRIENDS_DESC,
    STATEMENT_COUNT
};

constexpr const char* plainText[RANK_OF_ASC] = {
    "SELECT name, unlock_time FROM achievements",
    "INSERT OR IGNORE INTO achievements(name, unlock_time) VALUES(?1, ?2)",
    "SELECT id, name FROM users",
    "INSERT INTO users(id, name, friend) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(id) DO UPDATE SET name = excluded.name, friend = excluded.friend",
    "SELECT score FROM scores WHERE board = ?1 AND user = ?2",
    "INSERT OR REPLACE INTO scores(board, user, score, details, detail, seq)"
    " VALUES(?1, ?2, ?3, ?4, ?5, (SELECT COALESCE(MAX(seq), 0) + 1 FROM scores))",
    "SELECT COUNT(*) FROM scores WHERE board = ?1",
};

// What the ranked statements select from the board's entries with their ranks.
constexpr const char* rankedText[] = {
    "SELECT rank FROM %s WHERE user = ?2",
    "SELECT user, score, details, detail, rank FROM %s WHERE rank BETWEEN ?2 AND ?3 ORDER BY rank",
    "SELECT user, score, details, detail, rank FROM %s"
    " WHERE user = ?2 OR user IN (SELECT id FROM users WHERE friend <> 0) ORDER BY rank",
};

// A board's entries with their ranks; ties go to the score reached first.
constexpr const char* rankedEntries =
    "(SELECT user, score, details, detail, ROW_NUMBER() OVER (ORDER BY score %s, seq) AS rank"
    " FROM scores WHERE board = ?1)";

std::string statementText(int statement) {
    if (statement < RANK_OF_ASC)
        return plainText[statement];
    const int ranked = statement - RANK_OF_ASC;
    char entries[256];
    std::snprintf(entries, sizeof(entries), rankedEntries, ranked % 2 == 0 ? "ASC" : "DESC");
    char text[512];
    std::snprintf(text, sizeof(text), rankedText[ranked / 2], entries);
    return text;
}

sqlite3* db = nullptr;
sqlite3_stmt* statements[STATEMENT_COUNT];
std::map<uint64_t, std::string> userNames;
bool openFailureReported = false;
bool ioFailureReported = false;

// One use of a prepared statement; it is reset when the use ends.
class Query {
public:
    explicit Query(Statement s) : stmt(statements[s]) {}
    ~Query() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    Query& bind(int index, int64_t value) {
        sqlite3_bind_int64(stmt, index, value);
        return *this;
    }
    Query& bind(int index, const char* text) {
        sqlite3_bind_text(stmt, index, text, -1, SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return sqlite3_step(stmt); }
    int64_t integer(int column) { return sqlite3_column_int64(stmt, column); }
    const char* text(int column) {
        const unsigned char* t = sqlite3_column_text(stmt, column);
        return t != nullptr ? reinterpret_cast<const char*>(t) : "";
    }

private:
    sqlite3_stmt* stmt;
};

// Reports the first failure of a run of failures; the next success ends the run.
bool failed(const char* what) {
    if (!ioFailureReported) {
        const char* reason = db == nullptr                 ? "the store is not open"
                             : steamTestSwitches()->failIo ? "input/output failure (test switch)"
                                                           : sqlite3_errmsg(db);
        std::fprintf(stderr, "steam: %s failed: %s\n", what, reason);
        ioFailureReported = true;
    }
    return false;
}

bool succeeded() {
    ioFailureReported = false;
    return true;
}

bool usable() { return db != nullptr && !steamTestSwitches()->failIo; }

bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Ends a write: commits when every step went well, otherwise rolls back.
bool finish(bool ok, const char* what) {
    if (ok && exec("COMMIT"))
        return succeeded();
    exec("ROLLBACK");
    return failed(what);
}

bool refuseOpen(const std::string& path, const char* reason) {
    if (!openFailureReported) {
        std::fprintf(stderr, "steam: the store %s cannot be used (%s); running without it\n",
                     path.c_str(), reason);
        openFailureReported = true;
    }
    steamStoreClose();
    return false;
}

// The folders above the store file, made as needed (private to the user).
void makeParentFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

int64_t singleInteger(const char* sql, bool* ok) {
    sqlite3_stmt* stmt = nullptr;
    int64_t value = 0;
    *ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW;
    if (*ok)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

// Why the store cannot be read; null when it passes the quick check.
const char* integrityProblem() {
    sqlite3_stmt* stmt = nullptr;
    int r = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (r == SQLITE_OK)
        r = sqlite3_step(stmt);
    const unsigned char* answer = r == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
    const bool ok = answer != nullptr && std::string(reinterpret_cast<const char*>(answer)) == "ok";
    sqlite3_finalize(stmt);
    if (ok)
        return nullptr;
    return r == SQLITE_BUSY || r == SQLITE_LOCKED ? "locked" : "corrupt";
}

bool isBetter(int board, int64_t score, int64_t than) {
    return steamBoardHigherIsBetter(board) ? score > than : score < than;
}

Statement ordered(Statement ascending, int board) {
    return static_cast<Statement>(ascending + (steamBoardHigherIsBetter(board) ? 1 : 0));
}

// 1-based rank of the user's entry; 0 when there is none, -1 on failure.
int rankOf(int board, uint64_t user) {
    Query q(ordered(RANK_OF_ASC, board));
    q.bind(1, board).bind(2, static_cast<int64_t>(user));
    const int r = q.step();
    return r == SQLITE_ROW ? static_cast<int>(q.integer(0)) : r == SQLITE_DONE ? 0 : -1;
}

bool readRows(Query& q, std::vector<STEAM_STORED_ENTRY>* out) {
    int r;
    while ((r = q.step()) == SQLITE_ROW) {
        const int64_t details = q.integer(2);
        out->push_back({static_cast<uint64_t>(q.integer(0)), static_cast<int32_t>(q.integer(4)),
                        static_cast<int32_t>(q.integer(1)), details > 0 ? 1 : 0,
                        static_cast<int32_t>(q.integer(3))});
    }
    return r == SQLITE_DONE;
}

bool readRange(int board, int first, int last, std::vector<STEAM_STORED_ENTRY>* out) {
    if (first > last)
        return true;
    Query q(ordered(RANGE_ASC, board));
    q.bind(1, board).bind(2, first).bind(3, last);
    return readRows(q, out);
}

// The ranks around the user: rank + start .. rank + end, moved inside the
// board when it runs past either end, so that a user near the top or the
// bottom still sees as many entries as the board holds up to the range's size.
bool readAroundUser(int board, int start, int end, uint64_t user,
                    std::vector<STEAM_STORED_ENTRY>* out) {
    const int rank = rankOf(board, user);
    bool ok = rank >= 0;
    Query count(COUNT_SCORES);
    count.bind(1, board);
    ok = ok && count.step() == SQLITE_ROW;
    if (!ok)
        return false;
    if (rank == 0 || start > end)
        return true;
    const int64_t entries = count.integer(0);
    int64_t first = static_cast<int64_t>(rank) + start;
    int64_t last = static_cast<int64_t>(rank) + end;
    if (first < 1) {
        last += 1 - first;
        first = 1;
    }
    if (last > entries) {
        first -= last - entries;
        last = entries;
    }
    return readRange(board, static_cast<int>(first < 1 ? 1 : first), static_cast<int>(last), out);
}

bool loadUserNames() {
    userNames.clear();
    Query q(SELECT_USERS);
    int r;
    while ((r = q.step()) == SQLITE_ROW)
        userNames[static_cast<uint64_t>(q.integer(0))] = q.text(1);
    return r == SQLITE_DONE;
}

}  // namespace

std::string steamStorePath() {
    const char* file = std::getenv("QUARN_STEAM_STORE");
    if (file != nullptr && file[0] != '\0')
        return file;
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            const passwd* entry = getpwuid(getuid());
            home = entry != nullptr ? entry->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.local/share";
    }
    return base + "/quarn/online.db";
}

bool steamStoreOpen() {
    const std::string path = steamStorePath();
    if (steamTestSwitches()->failIo)
        return refuseOpen(path, "input/output failure (test switch)");
    makeParentFolders(path);
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return refuseOpen(path, db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_busy_timeout(db, busyMilliseconds);
    if (const char* problem = integrityProblem())
        return refuseOpen(path, problem);

    bool versionRead = false;
    bool tablesRead = false;
    const int64_t version = singleInteger("PRAGMA user_version", &versionRead);
    const int64_t tables = singleInteger("SELECT COUNT(*) FROM sqlite_master", &tablesRead);
    if (!versionRead || !tablesRead)
        return refuseOpen(path, sqlite3_errmsg(db));
    if (version == 0 && tables != 0)
        return refuseOpen(path, "not a store of this game");
    if (version != 0 && version != storeVersion)
        return refuseOpen(path, "written by another version");
    if (version == 0 && !exec("BEGIN IMMEDIATE"))
        return refuseOpen(path, "locked");
    if (version == 0 && !finish(exec(schema), "creating the store"))
        return refuseOpen(path, "cannot be created");

    for (int i = 0; i < STATEMENT_COUNT; ++i)
        if (sqlite3_prepare_v3(db, statementText(i).c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                               &statements[i], nullptr) != SQLITE_OK)
            return refuseOpen(path, "its tables are not this game's");
    if (!loadUserNames())
        return refuseOpen(path, sqlite3_errmsg(db));
    openFailureReported = false;
    return true;
}

void steamStoreClose() {
    for (sqlite3_stmt*& stmt : statements) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
    userNames.clear();
}

bool steamStoreReadAchievements(std::vector<STEAM_STORED_ACHIEVEMENT>* out) {
    if (!usable())
        return failed("reading the achievements");
    out->clear();
    Query q(SELECT_ACHIEVEMENTS);
    int r;
    while ((r = q.step()) == SQLITE_ROW)
        out->push_back({q.text(0), static_cast<uint32_t>(q.integer(1))});
    return r == SQLITE_DONE ? succeeded() : failed("reading the achievements");
}

bool steamStoreWriteAchievements(const std::vector<STEAM_STORED_ACHIEVEMENT>& unlocks,
                                 std::vector<std::string>* added) {
    if (!usable() || !exec("BEGIN IMMEDIATE"))
        return failed("storing the achievements");
    std::vector<std::string> inserted;
    bool ok = true;
    for (const STEAM_STORED_ACHIEVEMENT& a : unlocks) {
        Query q(INSERT_ACHIEVEMENT);
        q.bind(1, a.name.c_str()).bind(2, a.unlockTime);
        ok = ok && q.step() == SQLITE_DONE;
        if (ok && sqlite3_changes(db) == 1)
            inserted.push_back(a.name);
    }
    if (!finish(ok, "storing the achievements"))
        return false;
    if (added != nullptr)
        *added = std::move(inserted);
    return true;
}

bool steamStoreUpload(int board, uint64_t user, int32_t score, int detailCount, int32_t detail,
                      STEAM_UPLOAD_RESULT* result) {
    if (!usable() || !exec("BEGIN IMMEDIATE"))
        return failed("uploading a score");
    const int previous = rankOf(board, user);
    bool ok = previous >= 0;
    bool better = true;
    if (ok && previous > 0) {
        Query q(SELECT_SCORE);
        q.bind(1, board).bind(2, static_cast<int64_t>(user));
        ok = q.step() == SQLITE_ROW;
        better = ok && isBetter(board, score, q.integer(0));
    }
    if (ok && better) {
        Query q(PUT_SCORE);
        q.bind(1, board).bind(2, static_cast<int64_t>(user)).bind(3, score);
        q.bind(4, detailCount).bind(5, detailCount > 0 ? detail : 0);
        ok = q.step() == SQLITE_DONE;
    }
    const int now = ok ? rankOf(board, user) : -1;
    if (!finish(ok && now > 0, "uploading a score"))
        return false;
    *result = STEAM_UPLOAD_RESULT{better, now, previous};
    return true;
}

bool steamStoreDownload(int board, ELeaderboardDataRequest request, int rangeStart, int rangeEnd,
                        uint64_t user, std::vector<STEAM_STORED_ENTRY>* out) {
    if (!usable())
        return failed("downloading entries");
    out->clear();
    bool ok = false;
    if (request == k_ELeaderboardDataRequestGlobal) {
        ok = readRange(board, rangeStart < 1 ? 1 : rangeStart, rangeEnd, out);
    } else if (request == k_ELeaderboardDataRequestGlobalAroundUser) {
        ok = readAroundUser(board, rangeStart, rangeEnd, user, out);
    } else {
        Query q(ordered(FRIENDS_ASC, board));
        q.bind(1, board).bind(2, static_cast<int64_t>(user));
        ok = readRows(q, out);
    }
    return ok ? succeeded() : failed("downloading entries");
}

bool steamStoreSetUser(uint64_t user, const char* name, bool isFriend) {
    if (!usable() || !exec("BEGIN IMMEDIATE"))
        return failed("adding a user");
    bool ok;
    {
        Query q(UPSERT_USER);
        q.bind(1, static_cast<int64_t>(user)).bind(2, name).bind(3, isFriend ? 1 : 0);
        ok = q.step() == SQLITE_DONE;
    }
    if (!finish(ok, "adding a user"))
        return false;
    userNames[user] = name;
    return true;
}

const char* steamStoreUserName(uint64_t user) {
    auto found = userNames.find(user);
    return found != userNames.end() ? found->second.c_str() : nullptr;
}

bool steamTestAddUser(uint64_t user, const char* name, bool isFriend) {
    return steamRunning() && name != nullptr && user != STEAM_LOCAL_USER_ID &&
           steamStoreSetUser(user, name, isFriend);
}
