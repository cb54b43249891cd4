// The bridge: its size by the record's flag, the sag under the player and
// its release, and the planks' offsets.
#include "game/gimmick/gm_gmk_solid.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Checks a bridge in two ways: two tests create one through the harness and read its collision
// block and work fields, the second of them stepping it frame by frame with a scripted rider,
// while the last calls the sag and plank functions directly with chosen positions and amounts.
// Lengths come in segments of five planks, and x is measured from the bridge's own position, with
// the left end at -96 px.
class Bridge : public GimmickHarness {
protected:
    GM_GMK_WORK* make(uint16_t flags) {
        return reinterpret_cast<GM_GMK_WORK*>(
            gmGmkBridgeCreate(record(176, flags), 400 * kPixel, 200 * kPixel, 0));
    }
};

TEST_F(Bridge, SizeByTheRecordsFlag) {
    struct Case {
        uint16_t flags;
        int32_t segments;
        uint16_t width;
    };
    // The block gets 64 px a segment: 2 x 64 = 128 and 3 x 64 = 192. The left edge stays at -96,
    // so the longer bridge grows to the right only.
    for (const Case& c : {Case{0, 2, 128}, Case{1, 3, 192}}) {
        GM_GMK_WORK* g = make(c.flags);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->com.obj.work0, c.segments) << "planks: " << c.segments * 5;
        const GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, 16);
        EXPECT_EQ(b.left, -96);
        EXPECT_EQ(b.top, 0);
        EXPECT_EQ(b.attribute, 1);
        EXPECT_TRUE(b.flags & GM_BLOCK_SHARED_CELLS);
        EXPECT_EQ(b.cells, gmGmkSolidCells());
        EXPECT_EQ(b.owner, &g->com.obj);
    }
    // Both bridges from the loop are still live here, so two objects mean one for each bridge.
    const std::vector<GM_OBJ_WORK*> posts = live(5);
    ASSERT_EQ(posts.size(), 2u) << "each bridge has its posts";
    EXPECT_EQ(posts[0]->pos.z, -32 * kPixel);
}

TEST_F(Bridge, SagsUnderThePlayerAndRisesWhenHeLeaves) {
    GM_GMK_WORK* g = make(1);
    ASSERT_NE(g, nullptr);
    // The middle of the planks' span: 3 x 65 / 2 px from the left end.
    GM_PLY_WORK* p = makeTestPlayer(400 - 96, 190);
    // Set directly because the middle falls on a half pixel, 97.5 px, which the whole-pixel
    // arguments above can't give.
    p->obj.pos.x = 400 * kPixel - 96 * kPixel + 195 * kPixel / 2;
    bool on = true;
    // The lambda holds the flag by reference, so clearing it later takes the rider away without a
    // new script.
    script([&](int) { g->com.collBlock.rider = on ? &p->obj : nullptr; });
    std::vector<int> tops;
    for (int i = 0; i < 16; ++i) {
        frame();
        tops.push_back(g->com.collBlock.top);
    }
    EXPECT_EQ(g->com.obj.work1, 16);
    EXPECT_EQ(tops.back(), 8) << "16 frames at the middle lower the top by 8 px";
    // The top is 8 x amount / 16 in whole pixels: amount 1 gives 0, amount 2 gives 1.
    EXPECT_EQ(tops[0], 0);
    EXPECT_EQ(tops[1], 1);
    on = false;
    std::vector<int> amounts;
    for (int i = 0; i < 16; ++i) {
        frame();
        amounts.push_back(g->com.obj.work1);
        EXPECT_EQ(g->com.collBlock.top, g->com.obj.work1 / 2) << "a sixteenth of the sag a frame";
    }
    EXPECT_EQ(amounts.front(), 15);
    EXPECT_EQ(amounts.back(), 0);
    // One more frame at amount 0 must leave the top at 0, not carry it above its rest.
    frame();
    EXPECT_EQ(g->com.collBlock.top, 0);
}

TEST_F(Bridge, TheSagFollowsThePlayerAndTheFirstPlankNeverMoves) {
    // Top by the sag x (relative to the bridge) with a full sag.
    EXPECT_EQ(gmGmkBridgeSagTop(3, -96 * kPixel + 195 * kPixel / 2, 16), 8);
    EXPECT_EQ(gmGmkBridgeSagTop(3, -96 * kPixel, 16), 0) << "at the left end";
    EXPECT_EQ(gmGmkBridgeSagTop(3, 200 * kPixel, 16), 0) << "beyond the right end, clamped";
    // Two segments span 130 px, so their middle is 65 px in.
    EXPECT_EQ(gmGmkBridgeSagTop(2, -96 * kPixel + 65 * kPixel, 16), 8);
    EXPECT_EQ(gmGmkBridgeSagTop(3, 0, 0), 0);
    const FX32 rest = 6 * kPixel + kPixel / 2;
    for (FX32 dx : {-90 * kPixel, 0, 90 * kPixel}) {
        const int32_t top = gmGmkBridgeSagTop(3, dx, 16);
        EXPECT_EQ(gmGmkBridgePlankY(3, 0, dx, 16, top), rest) << dx;
    }
    // The plank under the player takes the whole sag, its neighbours less.
    const FX32 under = -96 * kPixel + 91 * kPixel;  // plank 7 starts 91 px in
    EXPECT_EQ(gmGmkBridgePlankY(3, 7, under, 16, 8), rest + 8 * kPixel);
    EXPECT_LT(gmGmkBridgePlankY(3, 6, under, 16, 8), rest + 8 * kPixel);
    // The top passed is still 8, so the zero amount alone must cancel the offset.
    EXPECT_EQ(gmGmkBridgePlankY(3, 7, under, 0, 8), rest) << "no sag, no offset";
}

}  // namespace
