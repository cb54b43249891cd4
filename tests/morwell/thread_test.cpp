/*
 * Checks frame pacing, timers, events, threads and locks, with the frame tests running on scripted
 * time so that a 16 ms wait costs no real time. The fixture installs functions that work on the
 * shared clock_: each clock read moves time by one tick and signals the fixture's timer for the
 * presents that have come due. A test therefore fills clock_ after set-up, calls a wait and
 * compares the tick it ended on. The tests that need a second thread use real sleeps and pass
 * results through atomics or a join. The clock source, speed factor and draw thread id outlive a
 * test, so those that change them put them back.
 */
#include "library/morwell/source/library/ky_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A clock that moves one tick (1 us) per read and signals a timer at scripted times.
struct ScriptedClock {
    int64_t now = 0;
    int rate = 60;
    KY_TIMER* timer = nullptr;
    std::vector<int64_t> presents;  // ascending
    size_t next = 0;
};
ScriptedClock clock_;

// Time moves only through reads or a jump made by scriptedWait, so the upper bounds in the tests
// leave a few ticks for the reads a wait makes. A present is delivered by the first read that
// reaches its time: with a present at 14000, the read returning 14000 signals the timer.
int64_t scriptedRead() {
    int64_t t = ++clock_.now;
    // After a jump one read can pass several presents. The index moves on with each signal, so a
    // present is never delivered twice.
    while (clock_.next < clock_.presents.size() && clock_.presents[clock_.next] <= t) {
        kyTimerSignal(clock_.timer);
        clock_.next++;
    }
    return t;
}
// Gives the rate the test has put in clock_, so a case can change the display without installing
// another source.
int scriptedRate() { return clock_.rate; }
// A wait lets the scripted time pass at once to the next present or to its point.
int scriptedWait(HANDLE event, int64_t until) {
    for (;;) {
        const int64_t t = scriptedRead();
        // The event is tested before the time, so a present falling exactly on the end point
        // counts as a signal and gives 1, not 0. A null event leaves a plain wait for the time.
        if (event != nullptr && WaitForSingleObject(event, 0) == WAIT_OBJECT_0)
            return 1;
        if (t >= until)
            return 0;
        // The read above has delivered the presents up to t, so the next one lies after t and each
        // pass moves time forward. Waiting until 16666 with a present at 14000 stops first at
        // 14000.
        int64_t next = until;
        if (clock_.next < clock_.presents.size() && clock_.presents[clock_.next] < next)
            next = clock_.presents[clock_.next];
        clock_.now = std::max(clock_.now, next - 1);  // the next read reaches it
    }
}
// At 1000000 ticks per second a tick is one microsecond, so periods and deadlines in the tests can
// be read directly as ticks.
const KY_CLOCK_SOURCE scriptedSource = {scriptedRead, 1000000, scriptedRate, scriptedWait};

// Holds a timer with a 16666 tick period on the scripted clock. The order of set-up matters: the
// clock goes back to zero before the period is set, because the deadline counts from the time read
// at that moment.
struct FrameWaitTest : ::testing::Test {
    KY_TIMER timer;
    void SetUp() override {
        clock_ = ScriptedClock{};
        kyThreadSetClockSource(&scriptedSource);
        kyFrameSetSpeedFactor(1.0f);
        kyTimerCreate(&timer);
        // From here on, reads can deliver presents. They go to this timer, not to any other timer
        // a test creates.
        clock_.timer = &timer;
        kyTimerSetPeriod(&timer, 16666);  // deadline 16666, three quarters at 12500
    }
    void TearDown() override {
        kyTimerDestroy(&timer);
        kyThreadSetClockSource(nullptr);
    }
    // Gives each table case a fresh clock and timer within one test. The framework's own final
    // TearDown then matches the last SetUp made here.
    void restart() {
        TearDown();
        SetUp();
    }
    int64_t wait() {
        kyFrameWait(&timer);
        // Taken from the field and not by a read, since a read would add a tick to the result.
        return clock_.now;
    }
};

TEST_F(FrameWaitTest, PresentsReleaseTheFrameOnlyInItsLastQuarter) {
    const struct {
        std::vector<int64_t> presents;
        int64_t earliest, latest;
    } cases[] = {
        {{}, 16666, 16668},              // no present: the deadline
        {{5000}, 16666, 16668},          // early present is discarded
        {{12000, 14000}, 14000, 14002},  // the late one releases the wait
        {{16000}, 16000, 16002},
    };
    for (const auto& c : cases) {
        restart();
        // Filled after restart, because SetUp replaces clock_ and would drop the list.
        clock_.presents = c.presents;
        int64_t t = wait();
        EXPECT_GE(t, c.earliest);
        EXPECT_LE(t, c.latest);
    }
}

TEST_F(FrameWaitTest, APresentReleasesOneFrameOnly) {
    clock_.presents = {14000};
    EXPECT_LE(wait(), 14002);
    // The signal is used up: the next frame runs to the deadline.
    int64_t t = wait();
    EXPECT_GE(t, 16666);
    EXPECT_LE(t, 16668);
}

TEST_F(FrameWaitTest, StaleSignalBeforeTheWaitIsDiscarded) {
    // Sent long before the last quarter begins at 12500. If it were kept, the wait would end early
    // and the bound below would fail.
    kyTimerSignal(&timer);
    int64_t t = wait();
    EXPECT_GE(t, 16666);
}

TEST_F(FrameWaitTest, LateFrameSkipsToTheNextBoundary) {
    // Kept because the wait moves the deadline.
    int64_t first = timer.deadline;
    clock_.now = 40000;  // two deadlines have passed
    int64_t t = wait();
    // The new deadline stays on the grid of the old one: 16666 and 33332 have passed at 40000, so
    // the next is 49998, not 40000 + 16666.
    EXPECT_EQ(timer.deadline, first + 2 * 16666);
    EXPECT_GE(t, first + 2 * 16666);
    EXPECT_LE(t, first + 2 * 16666 + 2);
}

// A present at 14000 tells the two kinds of pacing apart: a present-paced frame ends there, a
// timer-paced one runs to 16666. The speed factor counts with the rate: 75 Hz at 0.8 gives 60 and
// follows presents, while 60 Hz at 0.8 gives 48 and does not.
TEST_F(FrameWaitTest, DisplayRateChoosesPresentOrTimerPacing) {
    const struct {
        int rate;
        float speed;
        bool presentPaced;
    } cases[] = {
        {60, 1.0f, true},  {0, 1.0f, true},   {120, 1.0f, true},  {30, 1.0f, true},
        {59, 1.0f, false}, {75, 1.0f, false}, {144, 1.0f, false}, {90, 1.0f, false},
        {60, 0.8f, false}, {75, 0.8f, true},
    };
    for (const auto& c : cases) {
        restart();
        clock_.rate = c.rate;
        kyFrameSetSpeedFactor(c.speed);
        clock_.presents = {14000};
        int64_t t = wait();
        if (c.presentPaced) {
            EXPECT_LE(t, 14002) << c.rate << " Hz, speed " << c.speed;
        } else {
            EXPECT_GE(t, 16666) << c.rate << " Hz, speed " << c.speed;
        }
    }
    // The last case leaves 0.8 behind, and TearDown does not reset it. FactorsStartAtOne reads the
    // factor without setting it first.
    kyFrameSetSpeedFactor(1.0f);
}

TEST_F(FrameWaitTest, TimerWaitSkipsMissedPeriods) {
    int64_t first = timer.deadline;
    kyTimerWait(&timer);
    EXPECT_GE(clock_.now, first);
    EXPECT_LT(clock_.now, first + 10);
    clock_.now = 50000;  // the third boundary has passed as well
    kyTimerWait(&timer);
    // Boundaries near 16666, 33332 and 49998 lie behind 50000, so the wait ends at the fourth,
    // three periods after the first.
    EXPECT_EQ(timer.deadline, first + 3 * 16666);
    EXPECT_GE(clock_.now, first + 3 * 16666);

    KY_TIMER idle;
    kyTimerCreate(&idle);
    int64_t before = clock_.now;
    kyTimerWait(&idle);  // no deadline yet: returns at once
    // One tick allows for a single clock read.
    EXPECT_LE(clock_.now - before, 1);
    kyTimerDestroy(&idle);
}

TEST_F(FrameWaitTest, WithoutADeadlineTheFrameWaitsForAPresent) {
    KY_TIMER idle;
    kyTimerCreate(&idle);
    kyTimerSignal(&idle);  // stale: consumed before the wait
    std::atomic<bool> presented{false};
    std::thread present([&] {
        kySleep(20);
        // Set before the signal, so a wait ended by this signal must find it true. A wait ended by
        // the stale signal would return about 20 ms earlier and find it false.
        presented = true;
        kyTimerSignal(&idle);
    });
    kyFrameWait(&idle);
    EXPECT_TRUE(presented.load());
    // Joined before the timer is destroyed, as the thread may still be inside kyTimerSignal when
    // the wait returns.
    present.join();
    kyTimerDestroy(&idle);
}

// On the performance counter: the span to three quarters of the period is
// slept holding the lock (a present's period change waits for it), and a
// present after it ends the wait at once, before the deadline.
TEST(FrameWaitOnTheCounter, ThePresentWaitsForTheLockThenEndsTheFrame) {
    // Replaces the display rate alone; 60 Hz at speed 1 makes the frame follow presents.
    static const KY_CLOCK_SOURCE sixtyHertz = {nullptr, 0, [] { return 60; }, nullptr};
    kyThreadSetClockSource(&sixtyHertz);
    kyFrameSetSpeedFactor(1.0f);
    KY_TIMER timer;
    kyTimerCreate(&timer);
    using Clock = std::chrono::steady_clock;
    // Taken before the period is set, so the timer's own 300 ms cannot end before 300 ms on this
    // clock.
    const auto start = Clock::now();
    kyTimerSetPeriod(&timer, 400000);  // three quarters at 300 ms
    std::atomic<int64_t> periodSetAt{0}, signalledAt{0};
    std::thread present([&] {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(100));
        kyTimerSetPeriod(&timer, 200000);  // waits for the lock held to 300 ms
        periodSetAt = (Clock::now() - start) / std::chrono::microseconds(1);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(350));
        signalledAt = (Clock::now() - start) / std::chrono::microseconds(1);
        kyTimerSignal(&timer);
    });
    kyFrameWait(&timer);
    const int64_t returnedAt = (Clock::now() - start) / std::chrono::microseconds(1);
    present.join();
    EXPECT_GE(periodSetAt.load(), 300000);
    EXPECT_GE(returnedAt, signalledAt.load());
    // The period change gets through at about 300 ms and would put the deadline near 500 ms. The
    // signal at 350 ms has to end the wait well before that.
    EXPECT_LT(returnedAt, periodSetAt.load() + 200000);  // the signal, not the new deadline
    kyTimerDestroy(&timer);
    kyThreadSetClockSource(nullptr);
}

// Ticks are frequency times microseconds over a million, rounded to nearest: 3579545 * 16666 /
// 1000000 is 59656.7 and gives 59657, while one microsecond at 1000 Hz is 0.001 and gives 0.
TEST(Timer, PeriodInCounterTicks) {
    const struct {
        int64_t frequency;
        uint32_t microseconds;
        int64_t ticks;
    } cases[] = {
        {10000000, 16666, 166660},
        {10000000, 16667, 166670},
        {3579545, 16666, 59657},
        {1000000, 1, 1},
        {1000, 1, 0},
    };
    // Static so that the lambda below can read it without a capture and still convert to a plain
    // function pointer.
    static int64_t fixedNow = 0;
    for (const auto& c : cases) {
        KY_CLOCK_SOURCE source = {[] { return fixedNow; }, c.frequency, nullptr, nullptr};
        kyThreadSetClockSource(&source);
        fixedNow = 1000;
        KY_TIMER timer;
        kyTimerCreate(&timer);
        kyTimerSetPeriod(&timer, c.microseconds);
        EXPECT_EQ(timer.period, c.ticks) << c.frequency << " " << c.microseconds;
        EXPECT_EQ(timer.last, 1000);
        EXPECT_EQ(timer.deadline, 1000 + c.ticks);
        kyTimerDestroy(&timer);
        // The source is a local of this pass, so it is taken out before its lifetime ends.
        kyThreadSetClockSource(nullptr);
    }
}

TEST(Timer, CallerRecordIsZeroedAndAllocatedOneFreed) {
    KY_TIMER record;
    // A non-zero fill makes any field that creation fails to clear show up.
    std::memset(static_cast<void*>(&record), 0x5A, sizeof(record));
    ASSERT_EQ(kyTimerCreate(&record), &record);
    EXPECT_EQ(record.allocated, 0);
    EXPECT_NE(record.event, nullptr);
    EXPECT_EQ(record.deadline, 0);
    EXPECT_GT(record.frequency, 0.0f);
    kyTimerDestroy(&record);
    // Compared byte by byte, so every field and any padding must be zero after the destroy.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t i = 0; i < sizeof(record); ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    KY_TIMER* made = kyTimerCreate(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->allocated, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % 64, 0u);
    kyTimerDestroy(made);  // freed: the sanitizer reports a leak otherwise
}

TEST(Timer, EventsCountSerialsAndPollConsumes) {
    KY_EVENT* a = kyEventCreate(nullptr);
    KY_EVENT b;
    kyEventCreate(&b);
    KY_TIMER t;
    kyTimerCreate(&t);
    // Serials are compared with each other, not with fixed numbers, as earlier tests advance the
    // same counter. With a at n, b is n + 1, and both t and c are n + 2.
    EXPECT_EQ(b.serial, a->serial + 1);
    EXPECT_EQ(t.serial, b.serial + 1) << "a timer takes the counter without advancing it";
    KY_EVENT c;
    kyEventCreate(&c);
    EXPECT_EQ(c.serial, t.serial);

    EXPECT_EQ(kyTimerPoll(&t), 0);
    kyTimerSignal(&t);
    EXPECT_EQ(kyTimerPoll(&t), 1);
    EXPECT_EQ(kyTimerPoll(&t), 0);
    kyTimerDestroy(a);
    kyTimerDestroy(&b);
    kyTimerDestroy(&c);
    kyTimerDestroy(&t);
}

// Carries results from the probe thread to the test. The name is a plain array: it is written
// before drawCheck is stored, so a test that has seen drawCheck change may read it.
struct ThreadProbe {
    std::atomic<DWORD> seenId{0};
    std::atomic<DWORD> storedId{0};
    // -1 means not yet written; with no draw thread the probe stores the 7 it passed in.
    std::atomic<int> drawCheck{-1};
    std::atomic<int> stopsSeen{0};
    char systemName[16] = {};
};
ThreadProbe probe;

DWORD probeMain(KY_THREAD* thread) {
    kyThreadNop(thread);
    probe.seenId = GetCurrentThreadId();
    probe.storedId = thread->id;
    pthread_getname_np(pthread_self(), probe.systemName, sizeof probe.systemName);
    probe.drawCheck = kyIsDrawThread(7);
    // The check that ends the loop also uses up the request, so one request gives one count in
    // stopsSeen.
    while (!kyThreadIsStopRequested(thread))
        kySleep(1);
    probe.stopsSeen++;
    kyThreadExit();
    return 0;
}

TEST(Thread, NewThreadSeesItsIdentifierAndOneStopRequest) {
    probe.seenId = 0;
    probe.drawCheck = -1;
    KY_THREAD thread;
    std::memset(static_cast<void*>(&thread), 0, sizeof(thread));
    DWORD id =
        kyThreadCreate(&thread, probeMain, 5, 0, THREAD_PRIORITY_NORMAL, 0x10000, "TEST_THREAD");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(thread.userValue, 5);
    // The probe writes the draw check last: wait for it, not for the first write.
    while (probe.drawCheck == -1)
        kySleep(1);
    EXPECT_EQ(probe.seenId.load(), id);
    EXPECT_EQ(probe.storedId.load(), id);
    EXPECT_EQ(probe.drawCheck.load(), 7) << "no draw thread yet";
    EXPECT_STREQ(probe.systemName, "TEST_THREAD") << "named before it runs, for profilers";
    // Certain at this point, because the probe loops until the stop request on the next line.
    EXPECT_EQ(kyThreadIsFinished(&thread), 0);
    EXPECT_EQ(kyThreadRequestStop(&thread), 1);
    kyThreadJoin(&thread);
    EXPECT_EQ(kyThreadIsFinished(&thread), 1);
    EXPECT_EQ(probe.stopsSeen.load(), 1);
    kyThreadRelease(&thread);
}

// A zeroed record has no stop event: asking reports nothing, and a request still returns 1. Once
// the event exists, two requests made before a check merge into one.
TEST(Thread, StopRequestIsSeenOnce) {
    KY_THREAD thread;
    std::memset(static_cast<void*>(&thread), 0, sizeof(thread));
    EXPECT_EQ(kyThreadIsStopRequested(&thread), 0) << "no event";
    EXPECT_EQ(kyThreadRequestStop(&thread), 1);
    kyEventCreate(&thread.stopEvent);
    kyThreadRequestStop(&thread);
    kyThreadRequestStop(&thread);
    EXPECT_EQ(kyThreadIsStopRequested(&thread), 1);
    EXPECT_EQ(kyThreadIsStopRequested(&thread), 0);
    kyTimerDestroy(&thread.stopEvent);
}

// While the draw thread id is 0 the function returns its argument. Once an id is set the argument
// no longer counts, and the result is 1 on that thread and 0 elsewhere.
TEST(Thread, IsDrawThreadComparesWithTheDrawThread) {
    EXPECT_EQ(kyIsDrawThread(7), 7);
    DWORD other = 0;
    int onOther = -1;
    std::thread draw([&] {
        other = GetCurrentThreadId();
        kyDrawThreadId = other;
        onOther = kyIsDrawThread(0);
    });
    draw.join();
    EXPECT_EQ(onOther, 1);
    EXPECT_EQ(kyIsDrawThread(7), 0);
    // Put back because the probe test expects its 7 to be returned, which needs the id to be 0.
    kyDrawThreadId = 0;
    EXPECT_EQ(kyIsDrawThread(0), 0);
}

TEST(Lock, TryEnterFailsWhileAnotherThreadHoldsIt) {
    CRITICAL_SECTION lock;
    kyLockInit(&lock);
    kyLockEnter(&lock);
    int other = -1;
    std::thread([&] { other = kyLockTryEnter(&lock); }).join();
    EXPECT_EQ(other, 0);
    // The owner may enter a critical section again. That makes two entries, hence the two leaves
    // before the delete.
    EXPECT_NE(kyLockTryEnter(&lock), 0);
    kyLockLeave(&lock);
    kyLockLeave(&lock);
    EXPECT_EQ(kyLockDelete(&lock), 1);
}

TEST(Frame, FactorsStartAtOne) {
    EXPECT_EQ(kyFrameGetSpeedFactor(), 1.0f);
    EXPECT_EQ(kyFrameGetDrawFactor(), 1.0f);
    kyFrameSetDrawFactor(0.8f);
    EXPECT_EQ(kyFrameGetDrawFactor(), 0.8f);
    kyFrameSetDrawFactor(1.0f);
    kySystemSetReady(1);
}

}  // namespace
