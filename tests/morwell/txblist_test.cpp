// The texture-list loader of 2D archives through its states, on the null
// device: find the bundle, load, ready, release, released.
#include <gtest/gtest.h>

#include <cstring>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_txblist.h"
#include "library/zu/zu_texture.h"
#include "tests/morwell/exact_block.h"
#include "tests/zu/device_null/device_null_fixture.h"
#include "tools/datakit/dk_texture.h"

namespace {

// Takes a texture list through loading and releasing, over an archive built in memory and on the
// null device. The archive holds an unrelated member, a list naming two textures, and those two
// 4x4 textures. Load and Release leave their texture work as a draw request; frame() stands for
// one game frame and runs it, and kyTxbListIsLoaded and kyTxbListIsReleased then report how far
// the list has come. A step therefore needs its call, a frame and a poll, in that order. The
// fixture brings up device, heap, draw layer and archive for each test, and at the end checks that
// the heap is empty.
DkBytes textureArchive() {
    DkBytes texels(4 * 4 * 4, 0x80);
    DkTexEntry a, b;
    a.name = "a.dds";
    b.name = "b.dds";
    return dkWriteKyb({{"skip.dat", dkBytesOf("not a bundle")},
                       {"list.txb", dkWriteTxb({a, b})},
                       {"a.dds", dkWriteDds32(4, 4, texels)},
                       {"b.dds", dkWriteDds32(4, 4, texels)}});
}

class TxbList : public ZuNullDevice {
protected:
    // The heap comes up before the draw layer and goes down after it, so memory that the draw
    // layer still holds for a later free has a heap to go back to.
    void SetUp() override {
        ZuNullDevice::SetUp();
        ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
        kyHeapInit(4 << 20);
        kyDrawInit(0x1000, 0x1000, 0x1000);
        kyDrawListInit(0);
        ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
    }
    void TearDown() override {
        kyDrawListTerm();
        kyDrawTerm();
        // The count is read after the draw layer has ended and before the heap goes. Earlier it
        // could be wrong: the first test ends with one free still pending, which has to be carried
        // out by then.
        EXPECT_EQ(0, kyHeapGetAllocCount()) << "the list's memory went back";
        kyHeapDestroy();
        zuReleaseDeviceObjects();
        ZuNullDevice::TearDown();
    }
    // One game frame's swap and one drawn frame with its requests.
    static void frame() {
        // The slot from the acquire goes back through kyDrawListMarkDrawn, so a frame is complete
        // as far as the draw lists are concerned, and the requests run in between as on a drawing
        // thread's turn.
        kyDrawListSwap();
        const int slot = kyDrawListAcquire();
        kyDrawReqRunAll();
        kyDrawListMarkDrawn(slot);
    }
    // Google Test makes a new fixture object for each test, so the setup in SetUp works on fresh
    // bytes.
    ExactBlock archive{textureArchive()};
};

TEST_F(TxbList, LoadsAndReleasesThroughItsStates) {
    const int live = d3d9LiveObjectCount();
    KY_TXB_LIST loader;
    // The fill pattern makes a write to the struct visible: with a null archive the init must
    // leave all its bytes as they were.
    std::memset(&loader, 0xAB, sizeof loader);
    const KY_TXB_LIST untouched = loader;
    kyTxbListInit(&loader, nullptr);
    EXPECT_EQ(0, std::memcmp(&untouched, &loader, sizeof loader));

    kyTxbListInit(&loader, archive.data());
    // The member is stored as list.txb, so the lookup ignores case, and the loader has passed over
    // skip.dat.
    EXPECT_EQ(kyArcGetByName(archive.data(), "LIST.TXB", nullptr), loader.bundle);
    EXPECT_EQ(-1, loader.request);
    EXPECT_EQ(0, kyTxbListIsLoaded(&loader));
    EXPECT_EQ(nullptr, kyTxbListGet(&loader));
    EXPECT_EQ(1, kyTxbListIsReleased(&loader)) << "nothing was loaded";

    kyTxbListLoad(&loader);
    // The list pointer is set as soon as the load is asked for, so it is no sign of readiness;
    // kyTxbListGet holds the list back until the load is done.
    ASSERT_NE(nullptr, loader.list);
    EXPECT_EQ(2, loader.list->count);
    const int loading = loader.request;
    EXPECT_GE(loading, 0);
    EXPECT_EQ(0, kyTxbListIsLoaded(&loader));
    EXPECT_EQ(nullptr, kyTxbListGet(&loader));
    kyTxbListRelease(&loader);  // ignored while the load is pending
    EXPECT_EQ(loading, loader.request);

    frame();
    EXPECT_EQ(1, kyTxbListIsLoaded(&loader));
    EXPECT_EQ(-1, loader.request);
    ZUS_TEXLIST* list = kyTxbListGet(&loader);
    ASSERT_EQ(loader.list, list);
    EXPECT_NE(nullptr, zuGetTexInfoTexture(&list->entries.get()[1]));
    kyTxbListLoad(&loader);  // loaded already: nothing new
    EXPECT_EQ(-1, loader.request);

    kyTxbListRelease(&loader);
    // The list is gone at once, while the textures wait for the request that the next frame runs.
    EXPECT_EQ(nullptr, loader.list);
    EXPECT_GE(loader.request, 0);
    EXPECT_EQ(0, kyTxbListIsReleased(&loader));
    frame();
    EXPECT_EQ(1, kyTxbListIsReleased(&loader));
    EXPECT_EQ(nullptr, loader.memory);
    EXPECT_EQ(nullptr, loader.archive);
    EXPECT_EQ(live, d3d9LiveObjectCount());
    EXPECT_EQ(1, kyDrawPendingFreeCount()) << "the memory waits for the lists that may name it";
}

// A release asked for while the load was pending is not lost: the textures
// go back before the memory does.
TEST_F(TxbList, ReleaseDuringTheLoadIsCarriedOut) {
    const int live = d3d9LiveObjectCount();
    KY_TXB_LIST loader;
    kyTxbListInit(&loader, archive.data());
    kyTxbListLoad(&loader);
    // Two frames are needed from here: after the first the textures have been made and the poll
    // still answers 0, and the second gives them back.
    kyTxbListRelease(&loader);
    EXPECT_EQ(0, kyTxbListIsReleased(&loader));
    frame();
    EXPECT_EQ(0, kyTxbListIsReleased(&loader)) << "the textures exist now: released first";
    EXPECT_EQ(nullptr, loader.list);
    frame();
    EXPECT_EQ(1, kyTxbListIsReleased(&loader));
    EXPECT_EQ(live, d3d9LiveObjectCount());
}

// An archive relocated without its members, as the stage loader keeps its
// files, still gives its textures: the loader prepares the bundle.
TEST_F(TxbList, TheBundleOfAnArchiveRelocatedAloneIsPrepared) {
    // The fixture's archive was set up together with its members, so this case needs a block of
    // its own.
    ExactBlock alone(textureArchive());
    ASSERT_EQ(1, kyArcRelocateInBlock(alone.data(), alone.size()));
    KY_TXB_LIST loader;
    kyTxbListInit(&loader, alone.data());
    kyTxbListLoad(&loader);
    ASSERT_NE(nullptr, loader.list);
    EXPECT_EQ(2, loader.list->count);
    frame();
    ASSERT_EQ(1, kyTxbListIsLoaded(&loader));
    EXPECT_NE(nullptr, zuGetTexInfoTexture(&kyTxbListGet(&loader)->entries.get()[1]));
    kyTxbListRelease(&loader);
    frame();
    EXPECT_EQ(1, kyTxbListIsReleased(&loader));
}

}  // namespace
