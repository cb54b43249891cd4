// Command lists: slot choice at the swap and the acquire, payload allocation,
// playing by layer key, and the sink that takes what no longer fits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_draw.h"

namespace {

std::vector<std::pair<uint32_t, int32_t>> played;

void recordPlayed(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    played.emplace_back(cmd->key, cmd->handler);
}

class DrawList : public ::testing::Test {
protected:
    void SetUp() override { start(0x20000, 0x100000); }
    void TearDown() override { stop(); }

    void start(uint32_t commands, uint32_t payload) {
        kyDrawInit(commands, payload, 0x1000);
        kyDrawListInit(0);
        kyDrawSetAppProcs(recordPlayed, nullptr);
        played.clear();
    }
    void stop() {
        kyDrawSetAppProcs(nullptr, nullptr);
        kyDrawListTerm();
        kyDrawTerm();
    }
    static std::vector<int> ages() {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(kyDrawGetList(i)->age);
        return out;
    }
};

TEST_F(DrawList, BeforeTheFirstSwapNothingIsDrawn) {
    EXPECT_EQ(kyDrawListAcquire(), -1);
    EXPECT_EQ(kyDrawGetDrawingSlot(), -1);
    kyDrawPushCommand(0x10, 1, nullptr);
    kyDrawRunLayer(0x10, 0, 0);  // the recording list is never played
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(ages(), (std::vector<int>{0, -1, -1, -1}));
}

// Each step: an action ('s' swap, 'a' acquire), then the expected recording
// slot, drawing slot, acquire result (for 'a') and the four ages.
struct Step {
    char action;
    int recording;
    int drawing;
    int acquired;
    std::vector<int> ages;
};

TEST_F(DrawList, SwapAndAcquireFollowTheAges) {
    const std::vector<Step> steps = {
        {'s', 1, -1, 0, {1, 0, -1, -1}},
        {'a', 1, 0, 0, {1, 0, -1, -1}},
        {'a', 1, 0, 0, {1, 0, -1, -1}},  // nothing new: the same list again
        {'s', 2, 0, 0, {2, 1, 0, -1}},
        {'a', 2, 1, 1, {2, 1, 0, -1}},
        // The draw thread holds slot 1: the swaps open 2, 3, 0 and skip 1.
        {'s', 3, 1, 0, {3, 2, 1, 0}},
        {'s', 0, 1, 0, {0, 3, 2, 1}},
        {'s', 2, 1, 0, {1, 4, 0, 2}},
        // Drawn last at age 4; waiting: slot 3 (age 2) and slot 0 (age 1):
        // the oldest newer one, age 2, is taken.
        {'a', 2, 3, 3, {1, 4, 0, 2}},
        {'a', 2, 0, 0, {1, 4, 0, 2}},
        // Slot 1 (age 4) is older than the one drawn last and never taken again.
        {'a', 2, 0, 0, {1, 4, 0, 2}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        if (s.action == 's') {
            kyDrawListSwap();
        } else {
            EXPECT_EQ(kyDrawListAcquire(), s.acquired);
        }
        EXPECT_EQ(kyDrawGetRecordingSlot(), s.recording);
        EXPECT_EQ(kyDrawGetDrawingSlot(), s.drawing);
        EXPECT_EQ(ages(), s.ages);
    }
}

TEST_F(DrawList, PayloadIsAlignedAndCountsTheSizes) {
    auto* first = static_cast<unsigned char*>(kyDrawAlloc(4));
    auto* second = static_cast<unsigned char*>(kyDrawAlloc(20));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(second - first, 16);
    EXPECT_EQ(kyDrawGetList(0)->payloadBytes, 24);

    // Reserve and the cursor pair: the writer learns its size while writing.
    EXPECT_EQ(kyDrawAllocReserve(8), 48 + 8);
    EXPECT_EQ(kyDrawGetList(0)->payloadBytes, 48 + 8);
    auto* cursor = static_cast<unsigned char*>(kyDrawPayloadCursor());
    EXPECT_EQ(cursor - first, 64);
    EXPECT_EQ(kyDrawPayloadSetCursor(cursor + 5), 64 + 5);
    EXPECT_EQ(static_cast<unsigned char*>(kyDrawAlloc(1)) - first, 80);

    // The swap reopens a slot empty.
    kyDrawListSwap();
    EXPECT_EQ(kyDrawGetList(1)->payloadBytes, 0);
    EXPECT_EQ(kyDrawGetList(1)->commandBytes, 48);
}

TEST_F(DrawList, LayersPlayInRecordingOrderByExactKey) {
    kyDrawPushCommand(0x10, 1, nullptr);
    kyDrawPushCommand(0x1E, 2, nullptr);
    kyDrawPushCommand(0x10, 3, nullptr);
    kyDrawPushCommand(0x10000010, 4, nullptr);  // differs above the low bits
    kyDrawPushCommand(0x10, 5, nullptr);
    kyDrawListSwap();
    ASSERT_EQ(kyDrawListAcquire(), 0);
    kyDrawRunLayer(0x10, 0, 0);
    EXPECT_EQ(played, (std::vector<std::pair<uint32_t, int32_t>>{{0x10, 1}, {0x10, 3}, {0x10, 5}}));
    EXPECT_EQ(kyDrawHasCommand(0x1E, 2), 1);
    EXPECT_EQ(kyDrawHasCommand(0x1E, 1), 0);
}

TEST_F(DrawList, AReservedAreaIsKeptInWholeCommandSteps) {
    stop();
    kyDrawInit(0x1000, 0x1000, 0x1000);
    kyDrawListInit(4);  // rounded to 16 so that commands stay aligned
    kyDrawSetAppProcs(recordPlayed, nullptr);
    EXPECT_EQ(kyDrawGetList(0)->commandBytes, 48 + 16);
    kyDrawPushCommand(0x10, 9, nullptr);
    kyDrawListSwap();
    kyDrawListAcquire();
    EXPECT_EQ(kyDrawGetDrawingHeader()->reservedSize, 16u);
    kyDrawRunLayer(0x10, 0, 0);
    EXPECT_EQ(played, (std::vector<std::pair<uint32_t, int32_t>>{{0x10, 9}}));
}

TEST_F(DrawList, FlagsPassFromTheRecordingToTheDrawingList) {
    kyDrawSetFlag(0, 1);
    kyDrawSetFlag(37, 1);
    kyDrawSetFlag(127, 1);
    kyDrawSetFlag(37, 0);
    kyDrawSetFlag(128, 1);  // outside the 128 bits: ignored
    kyDrawListSwap();
    kyDrawListAcquire();
    EXPECT_EQ(kyDrawTestFlag(0), 1);
    EXPECT_EQ(kyDrawTestFlag(37), 0);
    EXPECT_EQ(kyDrawTestFlag(127), 1);
    EXPECT_EQ(kyDrawGetDrawingHeader()->flags[3], 0x80000000u);
}

TEST_F(DrawList, AFullPayloadBufferHandsOutTheSinkAndDropsItsCommands) {
    stop();
    start(0x20000, 64);
    void* fits = kyDrawAlloc(48);
    void* sink = kyDrawAlloc(32);  // 48 + 32 > 64
    ASSERT_NE(sink, nullptr);
    std::memset(sink, 0xAB, 32);  // callers write at once: stays in bounds
    void* fitsAgain = kyDrawAlloc(16);
    EXPECT_EQ(static_cast<unsigned char*>(fitsAgain) - static_cast<unsigned char*>(fits), 48);
    kyDrawPushCommand(0x10, 1, fits);
    kyDrawPushCommand(0x10, 2, sink);
    kyDrawPushCommand(0x10, 3, fitsAgain);
    kyDrawListSwap();
    ASSERT_EQ(kyDrawListAcquire(), 0);
    kyDrawRunLayer(0x10, 0, 0);
    EXPECT_EQ(played, (std::vector<std::pair<uint32_t, int32_t>>{{0x10, 1}, {0x10, 3}}));

    // An in-place writer that runs past the end loses what it wrote.
    played.clear();
    auto* cursor = static_cast<unsigned char*>(kyDrawPayloadCursor());
    std::memset(cursor, 0xCD, 100);
    kyDrawPayloadSetCursor(cursor + 100);
    kyDrawPushCommand(0x20, 4, cursor);
    kyDrawPushCommand(0x20, 5, nullptr);
    kyDrawListSwap();
    ASSERT_EQ(kyDrawListAcquire(), 1);
    kyDrawRunLayer(0x20, 0, 0);
    EXPECT_EQ(played, (std::vector<std::pair<uint32_t, int32_t>>{{0x20, 5}}));
}

TEST_F(DrawList, AFullCommandBufferDropsFurtherCommands) {
    stop();
    start(48 + 3 * 16, 0x1000);
    for (int i = 0; i < 5; ++i)
        kyDrawPushCommand(0x10, i, nullptr);
    EXPECT_EQ(kyDrawGetList(0)->commandBytes, 48 + 3 * 16);
    kyDrawListSwap();
    kyDrawListAcquire();
    kyDrawRunLayer(0x10, 0, 0);
    EXPECT_EQ(played.size(), 3u);
}

}  // namespace

namespace {
std::vector<int> freed;
void recordFree(void* block) { freed.push_back(*static_cast<int*>(block)); }
}  // namespace

// A block let go while a list is recorded is freed only after the draw thread
// has finished a list recorded later: not while that list or an older
// finished one can still be drawn, and not when the same list is drawn again.
TEST_F(DrawList, DeferredFreesWaitForALaterListToBeDrawn) {
    freed.clear();
    int first = 1, second = 2;
    kyDrawListSwap();                     // list 1 closes; list 2 records
    kyDrawFreeLater(&first, recordFree);  // let go during list 2
    const int slotOf1 = kyDrawListAcquire();
    kyDrawListMarkDrawn(slotOf1);
    kyDrawListSwap();  // list 2 closes; list 3 records
    EXPECT_TRUE(freed.empty());
    kyDrawFreeLater(&second, recordFree);  // let go during list 3
    const int slotOf2 = kyDrawListAcquire();
    kyDrawListMarkDrawn(slotOf2);
    kyDrawListSwap();  // list 2 was drawn: still the list `first` was let go in
    EXPECT_TRUE(freed.empty());
    kyDrawListMarkDrawn(kyDrawListAcquire());  // list 3
    kyDrawListMarkDrawn(kyDrawListAcquire());  // drawn again: nothing newer
    kyDrawListSwap();
    EXPECT_EQ(freed, (std::vector<int>{1}));
    EXPECT_EQ(kyDrawPendingFreeCount(), 1);
    kyDrawFreeAllNow();
    EXPECT_EQ(freed, (std::vector<int>{1, 2}));
}
