// Switch walls: the move at 4 px a frame with the delay rules, following a
// latched value, the block extent by direction and the gate's cog.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

class SwWall : public GimmickHarness {
protected:
    GM_GMK_SW_WALL_WORK* make(GM_MAP_EVENT_REC* r) {
        return reinterpret_cast<GM_GMK_SW_WALL_WORK*>(
            gmGmkSwWallCreate(r, 300 * kPixel, 200 * kPixel, 0));
    }
    // Frames until the extension reaches `target` pixels (at most 200).
    int framesUntil(GM_GMK_SW_WALL_WORK* w, int32_t target) {
        for (int n = 1; n <= 200; ++n) {
            frame();
            if (w->extension == target * kPixel)
                return n;
        }
        return -1;
    }
};

TEST_F(SwWall, MovesAtFourPixelsAFrameWithTheDelayRules) {
    struct Case {
        const char* what;
        uint16_t flags;
        int32_t startE;
        int32_t pressFrames;    // after the entry turns on
        int32_t releaseFrames;  // after it turns off again
    };
    // 128 px at 4 px a frame: 32 steps after the frame that starts the move;
    // a delay of 10 frames comes before the start.
    const Case cases[] = {
        {"plain", 0x0, 128, 33, 33},
        {"delayed retraction", 0x2, 128, 43, 33},
        {"inverted", 0x1, 0, 33, 33},
        {"inverted, delayed extension", 0x3, 0, 43, 33},
    };
    uint8_t id = 10;
    for (const Case& c : cases) {
        ++id;  // each wall its own entry: the earlier ones stay in the world
        GM_GMK_SW_WALL_WORK* w = make(record(248, c.flags, id, 10, 0));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->extension, c.startE * kPixel) << c.what;
        const int32_t other = 128 - c.startE;
        gmGmkSwitchTable[id].on = 1;
        EXPECT_EQ(framesUntil(w, other), c.pressFrames) << c.what;
        frame();
        EXPECT_FALSE(w->gmk.com.obj.objFlags & GM_OBJ_NO_RANGE_CHECK) << c.what;
        gmGmkSwitchTable[id].on = 0;
        EXPECT_EQ(framesUntil(w, c.startE), c.releaseFrames) << c.what;
    }
    EXPECT_TRUE(called("own cue Boss3_01"));
}

TEST_F(SwWall, ALatchedValueIsFollowed) {
    gmGmkSwitchLatchOn(6, 0x800);
    GM_GMK_SW_WALL_WORK* w = make(record(252, 0, 6));  // 256 px
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->extension, 128 * kPixel);
    EXPECT_TRUE(w->gmk.com.obj.objFlags & GM_OBJ_NO_RANGE_CHECK);
    frame();
    EXPECT_EQ(w->extension, 128 * kPixel);
    gmGmkSwitchLatchOn(6, 0x400);
    frame();
    EXPECT_EQ(w->extension, 64 * kPixel);
    gmGmkSwitchLatchOn(6, 0x500);
    frame();
    EXPECT_EQ(w->extension, 80 * kPixel);
    EXPECT_EQ(w->gmk.com.collBlock.width, 80);
    gmGmkSwitchLatchOn(6, 0);
    frame();
    EXPECT_EQ(w->extension, 0);
    EXPECT_FALSE(w->gmk.com.obj.objFlags & GM_OBJ_NO_RANGE_CHECK);  // stopped
}

TEST_F(SwWall, BlockExtentByDirection) {
    struct Case {
        int32_t direction;
        int32_t e;
        int32_t corner, size;
    };
    // L = 128: the span is -64..64.
    const Case cases[] = {
        {0, 0, -64, 0}, {0, 7, -65, 8}, {0, 8, -64, 8}, {0, 128, -64, 128},
        {1, 0, 64, 0},  {1, 7, 57, 8},  {1, 8, 56, 8},  {1, 128, -64, 128},
        {2, 0, -64, 0}, {2, 7, -65, 8}, {2, 8, -64, 8}, {2, 128, -64, 128},
        {3, 0, 64, 0},  {3, 7, 57, 8},  {3, 8, 56, 8},  {3, 128, -64, 128},
    };
    for (const Case& c : cases) {
        int32_t corner = 0;
        int32_t size = 0;
        gmGmkSwWallBlockExtent(128, c.direction, c.e * kPixel, &corner, &size);
        EXPECT_EQ(corner, c.corner) << c.direction << " " << c.e;
        EXPECT_EQ(size, c.size) << c.direction << " " << c.e;
    }
    // A made wall: along its direction, thickness across, shared solid cells.
    GM_GMK_SW_WALL_WORK* down = make(record(250));
    ASSERT_NE(down, nullptr);
    const GM_OBJ_COLL_BLOCK& b = down->gmk.com.collBlock;
    EXPECT_EQ(b.left, -16);
    EXPECT_EQ(b.width, 32);
    EXPECT_EQ(b.top, -64);
    EXPECT_EQ(b.height, 128);
    EXPECT_EQ(b.flags & 0x18000020u, 0x18000020u);
    EXPECT_EQ(b.cellAngles, down->cellAngles);
    ASSERT_NE(b.cells, nullptr);
    EXPECT_EQ(b.cells[0], 0x88);
}

TEST_F(SwWall, TheGatesCogTurnsWithTheExtension) {
    struct Case {
        uint16_t type;
        int16_t turn;  // one frame into the retraction (E = 92 px)
        uint16_t base;
        FX32 cogX, cogY;
        uint16_t angleZ;
    };
    const Case cases[] = {
        {256, 0x7000, 0xF556, static_cast<FX32>((300 - 35.2f) * 4096.0f),
         static_cast<FX32>((200 + 16.8f) * 4096.0f), 0},
        {257, -0x7000, 0x0AAA, static_cast<FX32>((300 + 35.2f) * 4096.0f),
         static_cast<FX32>((200 + 16.8f) * 4096.0f), 0},
        {258, -0x7000, 0x2000, static_cast<FX32>((300 + 16.8f) * 4096.0f),
         static_cast<FX32>((200 - 35.2f) * 4096.0f), 0xC000},
        {259, 0x7000, 0x0AAA, static_cast<FX32>((300 + 16.8f) * 4096.0f),
         static_cast<FX32>((200 + 35.2f) * 4096.0f), 0xC000},
    };
    uint8_t id = 20;
    for (const Case& c : cases) {
        ++id;
        GM_GMK_SW_WALL_WORK* w = make(record(c.type, 0, id));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->gmk.com.eneFlag & GM_GMK_SW_WALL_GATE) << c.type;
        EXPECT_EQ(w->extension, 96 * kPixel) << c.type;
        EXPECT_EQ(static_cast<uint16_t>(w->cogBase), c.base) << c.type;
        EXPECT_EQ(w->cogPos.x, c.cogX) << c.type;
        EXPECT_EQ(w->cogPos.y, c.cogY) << c.type;
        EXPECT_EQ(w->gmk.com.obj.angle.z, c.angleZ) << c.type;
        EXPECT_EQ(w->gmk.com.collBlock.height, w->direction < 2 ? 24 : 96) << c.type;
        gmGmkSwitchTable[id].on = 1;
        frames(2);  // the start, then one step
        EXPECT_EQ(w->extension, 92 * kPixel) << c.type;
        EXPECT_EQ(w->cogTurn, c.turn) << c.type;
    }
    EXPECT_FALSE(called("sound record"));  // gates keep no sound
}

}  // namespace
