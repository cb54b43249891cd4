// Draw-thread requests: publication at the swap, the run after the frame,
// completion, the overflow list and the backlog.
#include <gtest/gtest.h>

#include <vector>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "platform/d3d9/d3d9.h"

namespace {

std::vector<int> released;

// A device object whose release is recorded: requests of type 12 release it.
struct Probe : IUnknown {
    int id = 0;
    DWORD AddRef() override { return 1; }
    DWORD Release() override {
        released.push_back(id);
        return 0;
    }
};

class DrawReq : public ::testing::Test {
protected:
    void SetUp() override {
        kyDrawInit(0x1000, 0x1000, 0x1000);
        kyDrawListInit(0);
        released.clear();
    }
    void TearDown() override {
        kyDrawListTerm();
        kyDrawTerm();
    }
    static int release(Probe& probe) {
        const uintptr_t words[KY_DRAW_REQ_WORDS] = {
            reinterpret_cast<uintptr_t>(static_cast<IUnknown*>(&probe))};
        return kyDrawRequest(KY_REQ_RELEASE_ONE, words);
    }
    // One drawn frame of the draw thread, as far as requests go.
    static void drawFrame() {
        kyDrawListAcquire();
        kyDrawReqRunAll();
    }
};

TEST_F(DrawReq, ARequestRunsAfterTheListOfItsFrameIsDrawn) {
    Probe probe;
    probe.id = 7;
    const int index = release(probe);
    EXPECT_EQ(kyDrawReqIsDone(index), 0);
    EXPECT_EQ(kyDrawReqBacklog(), 1);

    drawFrame();  // not yet published
    EXPECT_EQ(kyDrawReqIsDone(index), 0);
    EXPECT_TRUE(released.empty());

    kyDrawListSwap();
    EXPECT_EQ(kyDrawReqBacklog(), 1);
    EXPECT_EQ(kyDrawReqIsDone(index), 0);
    drawFrame();
    EXPECT_EQ(kyDrawReqIsDone(index), 1);
    EXPECT_EQ(released, std::vector<int>{7});
    EXPECT_EQ(kyDrawReqBacklog(), 0);

    drawFrame();  // a list drawn again does not run its requests again
    EXPECT_EQ(released, std::vector<int>{7});
}

TEST_F(DrawReq, ATypeZeroRequestIsDoneAtOnceButCountsUntilRun) {
    const int index = kyDrawRequest(KY_REQ_NONE, nullptr);
    EXPECT_EQ(kyDrawReqIsDone(index), 1);
    EXPECT_EQ(kyDrawReqBacklog(), 1);
    kyDrawListSwap();
    drawFrame();
    EXPECT_EQ(kyDrawReqBacklog(), 0);
}

TEST_F(DrawReq, AFullRingNeverOverwritesAndKeepsTheOrder) {
    std::vector<Probe> probes(131);
    std::vector<int> indices;
    for (int i = 0; i < 129; ++i) {
        probes[i].id = i;
        indices.push_back(release(probes[i]));
    }
    EXPECT_GE(indices[128], KY_DRAW_REQ_COUNT);  // the 129th waits in the overflow list
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(indices[i], i);
        ASSERT_EQ(kyDrawReqIsDone(indices[i]), 0);
    }
    EXPECT_EQ(kyDrawReqBacklog(), 129);
    kyDrawListSwap();

    // The ring is still full (nothing ran yet): the next frame's requests
    // queue behind the waiting one.
    for (int i = 129; i < 131; ++i) {
        probes[i].id = i;
        indices.push_back(release(probes[i]));
        EXPECT_GE(indices.back(), KY_DRAW_REQ_COUNT);
    }
    EXPECT_EQ(kyDrawReqBacklog(), 131);

    drawFrame();  // runs what the first swap published
    std::vector<int> expected;
    for (int i = 0; i < 129; ++i)
        expected.push_back(i);
    EXPECT_EQ(released, expected);
    EXPECT_EQ(kyDrawReqIsDone(indices[128]), 1);
    EXPECT_EQ(kyDrawReqIsDone(indices[129]), 0);
    EXPECT_EQ(kyDrawReqBacklog(), 2);

    kyDrawListSwap();
    drawFrame();
    expected.push_back(129);
    expected.push_back(130);
    EXPECT_EQ(released, expected);
    EXPECT_EQ(kyDrawReqBacklog(), 0);

    // With the overflow list drained, requests use the ring again.
    Probe next;
    EXPECT_LT(release(next), KY_DRAW_REQ_COUNT);
}

TEST_F(DrawReq, AFailedRequestLeavesNullOutputsAndIsDone) {
    // No device exists in this program: the creation requests fail.
    auto* texture = reinterpret_cast<IDirect3DTexture9*>(uintptr_t(1));
    const unsigned char image[4] = {};
    const uintptr_t textureWords[KY_DRAW_REQ_WORDS] = {
        reinterpret_cast<uintptr_t>(&texture), reinterpret_cast<uintptr_t>(image), sizeof(image)};
    const int a = kyDrawRequest(KY_REQ_CREATE_TEXTURE_FROM_FILE, textureWords);

    auto* vertex = reinterpret_cast<IDirect3DVertexShader9*>(uintptr_t(1));
    auto* pixel = reinterpret_cast<IDirect3DPixelShader9*>(uintptr_t(1));
    const DWORD code[4] = {};
    const uintptr_t shaderWords[KY_DRAW_REQ_WORDS] = {
        reinterpret_cast<uintptr_t>(code), reinterpret_cast<uintptr_t>(code),
        reinterpret_cast<uintptr_t>(&vertex), reinterpret_cast<uintptr_t>(&pixel)};
    const int b = kyDrawRequest(KY_REQ_CREATE_SHADER, shaderWords);
    const int c = kyDrawRequest(99, nullptr);  // an unknown type is dropped
    kyDrawListSwap();
    drawFrame();
    EXPECT_EQ(kyDrawReqIsDone(a), 1);
    EXPECT_EQ(kyDrawReqIsDone(b), 1);
    EXPECT_EQ(kyDrawReqIsDone(c), 1);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(vertex, nullptr);
    EXPECT_EQ(pixel, nullptr);
}

}  // namespace
