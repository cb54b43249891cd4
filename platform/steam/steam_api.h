// The online-service calls the game makes: start-up and shutdown, callbacks
// and call results, the user, stats and achievements, leaderboards, the
// application id and persona names. The service is local: everything is kept
// in a SQLite store (steam_layer.h says where, and offers the test switches).
//
// Conventions kept from the service:
// - SteamAPI_Init may be retried after a failure; before a successful start
//   the interface getters return null and SteamAPI_RunCallbacks does nothing.
// - Asynchronous answers arrive only inside SteamAPI_RunCallbacks, on the
//   thread that calls it, never inside the request. Callbacks go to every
//   object registered for their id; a call result goes to the one object
//   registered for its call handle, once.
// - A call handle of 0 means the request could not be made: no result follows.
// - Everything runs on one thread (the game's main thread); nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint64_t SteamAPICall_t;
typedef uint64_t SteamLeaderboard_t;
typedef uint64_t SteamLeaderboardEntries_t;
typedef uint64_t UGCHandle_t;
typedef uint32_t AppId_t;

// Result codes of callbacks.
enum EResult : int {
    k_EResultOK = 1,
    k_EResultFail = 2,
};

class CSteamID {
public:
    CSteamID() = default;
    explicit CSteamID(uint64_t id) : m_steamid(id) {}
    uint64_t ConvertToUint64() const { return m_steamid; }
    bool operator==(const CSteamID& other) const { return m_steamid == other.m_steamid; }
    bool operator!=(const CSteamID& other) const { return m_steamid != other.m_steamid; }

private:
    uint64_t m_steamid = 0;
};

enum ELeaderboardUploadScoreMethod : int {
    k_ELeaderboardUploadScoreMethodKeepBest = 1,  // a better stored score stays
};

enum ELeaderboardDataRequest : int {
    k_ELeaderboardDataRequestGlobal = 0,            // ranks start..end (1-based, inclusive)
    k_ELeaderboardDataRequestGlobalAroundUser = 1,  // user's rank + start .. user's rank + end
    k_ELeaderboardDataRequestFriends = 2,           // the user and friends; the range is unused
};

// Callbacks (delivered to every registration of their id).
struct UserStatsReceived_t {
    enum { k_iCallback = 1101 };
    uint64_t m_nGameID;  // low 32 bits the application id
    EResult m_eResult;
    CSteamID m_steamIDUser;
};

struct UserStatsStored_t {
    enum { k_iCallback = 1102 };
    uint64_t m_nGameID;
    EResult m_eResult;
};

// One per achievement that a StoreStats made newly achieved.
struct UserAchievementStored_t {
    enum { k_iCallback = 1103 };
    uint64_t m_nGameID;
    bool m_bGroupAchievement;
    char m_rgchAchievementName[128];
    uint32_t m_nCurProgress;  // 0 and 0: unlocked, not a progress report
    uint32_t m_nMaxProgress;
};

// Call results (delivered to the registration of their call handle).
struct LeaderboardFindResult_t {
    enum { k_iCallback = 1104 };
    SteamLeaderboard_t m_hSteamLeaderboard;  // 0 when not found
    uint8_t m_bLeaderboardFound;
};

struct LeaderboardScoresDownloaded_t {
    enum { k_iCallback = 1105 };
    SteamLeaderboard_t m_hSteamLeaderboard;
    // Read with GetDownloadedLeaderboardEntry inside the result handler: the
    // entries are released when the handler returns.
    SteamLeaderboardEntries_t m_hSteamLeaderboardEntries;
    int m_cEntryCount;
};

struct LeaderboardScoreUploaded_t {
    enum { k_iCallback = 1106 };
    uint8_t m_bSuccess;  // also 1 when a better stored score was kept
    SteamLeaderboard_t m_hSteamLeaderboard;
    int32_t m_nScore;           // the score uploaded
    uint8_t m_bScoreChanged;    // 1 when it replaced the stored one (or was the first)
    int m_nGlobalRankNew;       // 1-based rank of the user's entry after the upload
    int m_nGlobalRankPrevious;  // 0 when the user had no entry
};

struct LeaderboardEntry_t {
    CSteamID m_steamIDUser;
    int32_t m_nGlobalRank;  // 1-based
    int32_t m_nScore;
    int32_t m_cDetails;  // detail words stored with the score (0 or 1)
    UGCHandle_t m_hUGC;  // always 0: no attachments
};

// What a registration is called with: for a callback, ioFailure is false and
// call is 0; for a call result, its handle and whether the request failed.
class CCallbackBase {
public:
    CCallbackBase() = default;
    CCallbackBase(const CCallbackBase&) = delete;
    CCallbackBase& operator=(const CCallbackBase&) = delete;
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;

protected:
    ~CCallbackBase() = default;
};

// Registration by id (a callback) or by call handle (a call result). An
// object registered for a call result is forgotten once its result ran.
void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

// A callback member: object->func(param) for every callback of P's id.
template <class T, class P>
class CCallback final : public CCallbackBase {
public:
    typedef void (T::*Func)(P* param);

    CCallback() = default;
    CCallback(T* object, Func func) { Register(object, func); }
    ~CCallback() { Unregister(); }

    void Register(T* object, Func func) {
        Unregister();
        m_object = object;
        m_func = func;
        SteamAPI_RegisterCallback(this, P::k_iCallback);
    }
    void Unregister() {
        if (m_object == nullptr)
            return;
        SteamAPI_UnregisterCallback(this);
        m_object = nullptr;
    }
    void Run(void* param, bool, SteamAPICall_t) override {
        (m_object->*m_func)(static_cast<P*>(param));
    }

private:
    T* m_object = nullptr;
    Func m_func = nullptr;
};

// A call-result member: Set binds the result of one request (a result still
// pending is unbound first; handle 0 binds nothing), Cancel unbinds it.
template <class T, class P>
class CCallResult final : public CCallbackBase {
public:
    typedef void (T::*Func)(P* param, bool ioFailure);

    CCallResult() = default;
    ~CCallResult() { Cancel(); }

    void Set(SteamAPICall_t call, T* object, Func func) {
        Cancel();
        m_call = call;
        m_object = object;
        m_func = func;
        if (call != 0)
            SteamAPI_RegisterCallResult(this, call);
    }
    void Cancel() {
        if (m_call == 0)
            return;
        SteamAPI_UnregisterCallResult(this, m_call);
        m_call = 0;
    }
    bool IsActive() const { return m_call != 0; }
    void Run(void* param, bool ioFailure, SteamAPICall_t) override {
        m_call = 0;  // the layer has forgotten the registration already
        (m_object->*m_func)(static_cast<P*>(param), ioFailure);
    }

private:
    SteamAPICall_t m_call = 0;
    T* m_object = nullptr;
    Func m_func = nullptr;
};

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual CSteamID GetSteamID() = 0;  // the one local user, a fixed id

protected:
    ~ISteamUser() = default;
};

class ISteamUserStats {
public:
    // Answers with UserStatsReceived_t; false when no user is logged on.
    virtual bool RequestCurrentStats() = 0;
    // Marks an achievement achieved (now) until the next StoreStats keeps it;
    // false for an id the service does not know.
    virtual bool SetAchievement(const char* name) = 0;
    // Writes the stats, then answers with UserStatsStored_t and one
    // UserAchievementStored_t per newly achieved achievement. False when the
    // write failed: what was set stays set and is written by the next store.
    virtual bool StoreStats() = 0;
    virtual bool GetAchievementAndUnlockTime(const char* name, bool* achieved,
                                             uint32_t* unlockTime) = 0;
    // "name" or "desc"; "" for an unknown id or key.
    virtual const char* GetAchievementDisplayAttribute(const char* name, const char* key) = 0;
    // An image handle; 0 (none): the local service keeps no icons.
    virtual int GetAchievementIcon(const char* name) = 0;

    // Call result LeaderboardFindResult_t.
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    // Call result LeaderboardScoreUploaded_t. At most one detail word is kept.
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t board,
                                                  ELeaderboardUploadScoreMethod method,
                                                  int32_t score, const int32_t* details,
                                                  int detailCount) = 0;
    // Call result LeaderboardScoresDownloaded_t.
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t board,
                                                      ELeaderboardDataRequest request,
                                                      int rangeStart, int rangeEnd) = 0;
    // Entry `index` of a download; copies up to detailsMax detail words.
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index,
                                               LeaderboardEntry_t* entry, int32_t* details,
                                               int detailsMax) = 0;

protected:
    ~ISteamUserStats() = default;
};

class ISteamUtils {
public:
    virtual AppId_t GetAppID() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamFriends {
public:
    // "" for a user the service does not know.
    virtual const char* GetFriendPersonaName(CSteamID user) = 0;

protected:
    ~ISteamFriends() = default;
};

// True when the service could start (the store opened); may be retried.
bool SteamAPI_Init();
// Delivers what is pending (see steam_api.cpp for what a pass takes).
void SteamAPI_RunCallbacks();
// Writes what a failed store left, drops pending results and closes the store.
void SteamAPI_Shutdown();

// Null unless the service is running.
ISteamUser* SteamUser();
ISteamUserStats* SteamUserStats();
ISteamUtils* SteamUtils();
ISteamFriends* SteamFriends();
