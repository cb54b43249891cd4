#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Started {
    std::atomic<bool> ran{false};
    std::atomic<DWORD> seenId{0};
    DWORD storedId = 0;  // written by CreateThread
    DWORD idAtStart = 0;
    HANDLE gate = nullptr;
};

DWORD WINAPI recordStart(LPVOID parameter) {
    auto* s = static_cast<Started*>(parameter);
    s->idAtStart = s->storedId;
    s->seenId = GetCurrentThreadId();
    if (s->gate != nullptr)
        WaitForSingleObject(s->gate, INFINITE);
    s->ran = true;
    ExitThread(3);
    return 0;
}

TEST(Win32Thread, SuspendedThreadSeesItsIdentifierWhenResumed) {
    Started s;
    HANDLE thread = CreateThread(nullptr, 0x10000, recordStart, &s, CREATE_SUSPENDED, &s.storedId);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(s.storedId, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(s.ran) << "a suspended thread does not run";
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(s.ran);
    EXPECT_EQ(s.idAtStart, s.storedId);
    EXPECT_EQ(s.seenId.load(), s.storedId);
    EXPECT_NE(s.storedId, GetCurrentThreadId());
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "stays signalled";
    CloseHandle(thread);
}

TEST(Win32Thread, IdentifiersAreNonZeroAndStable) {
    DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

TEST(Win32Thread, ClosingTheHandleOfARunningThreadLeavesItRunning) {
    Started s;
    s.gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, recordStart, &s, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    CloseHandle(thread);
    SetEvent(s.gate);
    for (int i = 0; i < 2000 && !s.ran; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(s.ran);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // let it leave the procedure
    CloseHandle(s.gate);
}

TEST(Win32Event, AutoResetIsConsumedByOneWait) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "7");
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    SetEvent(event);
    SetEvent(event);  // signals do not add up
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    SetEvent(event);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    CloseHandle(event);

    HANDLE initial = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(initial, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initial, 0), WAIT_TIMEOUT);
    CloseHandle(initial);
}

TEST(Win32Event, ManualResetStaysUntilReset) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Win32Event, WakesAWaitingThread) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{WAIT_FAILED};
    std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SetEvent(event);
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the woken wait consumed it";
    CloseHandle(event);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

TEST(Win32CriticalSection, RecursiveWithTryEnter) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section)) << "the owner enters again";
    BOOL other = TRUE;
    std::thread([&] { other = TryEnterCriticalSection(&section); }).join();
    EXPECT_FALSE(other);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    std::thread([&] {
        other = TryEnterCriticalSection(&section);
        if (other)
            LeaveCriticalSection(&section);
    }).join();
    EXPECT_TRUE(other);
    DeleteCriticalSection(&section);
}

TEST(Win32Clock, CounterIsMonotonicAtTenMegahertz) {
    LARGE_INTEGER frequency, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10000000);
    QueryPerformanceCounter(&a);
    Sleep(0);
    Sleep(20);
    QueryPerformanceCounter(&b);
    EXPECT_GE(b.QuadPart - a.QuadPart, 200000);
    EXPECT_LT(b.QuadPart - a.QuadPart, 10000000);
}

TEST(Win32Display, CurrentModeWithoutVideoHasNoRate) {
    DEVMODEA mode = {};
    EXPECT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmDisplayFrequency, 0u);
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0, &mode));
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, nullptr));
}

}  // namespace
