// Start-up, shutdown, registrations and the delivery of callbacks and call
// results.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "platform/steam/steam_internal.h"

namespace {

struct Registration {
    CCallbackBase* callback;
    int callbackId;
};

struct Pending {
    int callbackId;
    SteamAPICall_t call;  // 0 for a callback
    bool ioFailure;
    std::vector<uint64_t> data;  // the record, in words to keep it aligned
    SteamLeaderboardEntries_t entries;
};

bool running = false;
bool delivering = false;
std::vector<Registration> callbacks;
std::map<SteamAPICall_t, CCallbackBase*> callResults;
std::deque<Pending> pending;
SteamAPICall_t lastCall = 0;

STEAM_TEST_SWITCHES switches;
std::vector<std::string> callLog;

void queue(int callbackId, SteamAPICall_t call, const void* data, size_t size, bool ioFailure,
           SteamLeaderboardEntries_t entries) {
    Pending item{callbackId, call, ioFailure, std::vector<uint64_t>((size + 7) / 8), entries};
    std::memcpy(item.data.data(), data, size);
    pending.push_back(std::move(item));
}

bool isRegistered(const CCallbackBase* callback, int callbackId) {
    for (const Registration& r : callbacks)
        if (r.callback == callback && r.callbackId == callbackId)
            return true;
    return false;
}

void deliver(Pending& item) {
    if (item.call == 0) {
        // A handler may unregister itself or another: each one is asked
        // whether it is still registered just before it runs.
        std::vector<CCallbackBase*> targets;
        for (const Registration& r : callbacks)
            if (r.callbackId == item.callbackId)
                targets.push_back(r.callback);
        for (CCallbackBase* target : targets)
            if (isRegistered(target, item.callbackId))
                target->Run(item.data.data(), false, 0);
        return;
    }
    auto found = callResults.find(item.call);
    if (found == callResults.end())
        return;  // nobody waits for it any more
    CCallbackBase* target = found->second;
    callResults.erase(found);
    target->Run(item.data.data(), item.ioFailure, item.call);
}

void dropPending() {
    pending.clear();
    callResults.clear();
    steamReleaseAllEntries();
}

}  // namespace

bool steamRunning() { return running; }
bool steamLoggedOn() { return running && !switches.notLoggedOn; }

void steamLogCall(const char* format, ...) {
    if (!switches.callLog)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    callLog.emplace_back(line);
}

void steamQueueCallback(int callbackId, const void* data, size_t size) {
    queue(callbackId, 0, data, size, false, 0);
}

SteamAPICall_t steamQueueCallResult(int callbackId, const void* data, size_t size, bool ioFailure,
                                    SteamLeaderboardEntries_t entries) {
    queue(callbackId, ++lastCall, data, size, ioFailure, entries);
    return lastCall;
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId) {
    SteamAPI_UnregisterCallback(callback);
    callbacks.push_back({callback, callbackId});
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
    std::erase_if(callbacks, [callback](const Registration& r) { return r.callback == callback; });
}

void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    if (call != 0)
        callResults[call] = callback;
}

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    auto found = callResults.find(call);
    if (found != callResults.end() && found->second == callback)
        callResults.erase(found);
}

bool SteamAPI_Init() {
    steamLogCall("SteamAPI_Init");
    if (running)
        return true;
    if (switches.failInit || !steamStoreOpen())
        return false;
    if (!steamStatsLoad()) {
        steamStoreClose();
        return false;
    }
    running = true;
    return true;
}

// A pass delivers what was pending when it began, in the order it was queued.
// What its handlers ask for is delivered by the next pass, so a handler that
// asks again cannot keep one pass going for ever. A pass started from inside
// a handler does nothing.
void SteamAPI_RunCallbacks() {
    steamLogCall("SteamAPI_RunCallbacks");
    if (!running || delivering)
        return;
    delivering = true;
    for (size_t count = pending.size(); count > 0 && !pending.empty(); --count) {
        Pending item = std::move(pending.front());
        pending.pop_front();
        deliver(item);
        if (item.entries != 0)
            steamReleaseEntries(item.entries);
    }
    delivering = false;
}

void SteamAPI_Shutdown() {
    steamLogCall("SteamAPI_Shutdown");
    if (!running)
        return;
    steamStatsClose();
    dropPending();
    steamStoreClose();
    running = false;
}

STEAM_TEST_SWITCHES* steamTestSwitches() { return &switches; }
const std::vector<std::string>& steamTestCallLog() { return callLog; }
void steamTestClearCallLog() { callLog.clear(); }

void steamTestReset() {
    switches.callLog = false;
    SteamAPI_Shutdown();
    dropPending();
    callbacks.clear();
    steamStatsForget();
    switches = STEAM_TEST_SWITCHES{};
    callLog.clear();
}

bool steamTestQueueCallback(int callbackId, const void* data, size_t size) {
    if (!running)
        return false;
    steamQueueCallback(callbackId, data, size);
    return true;
}
