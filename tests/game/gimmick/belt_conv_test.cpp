// The conveyor belt: speed, turn step and scroll rules, the solid block and
// the companions, the push of the rider and the speed kept by a player who
// walks off against the belt.
#include <cstdint>

#include "game/gimmick/gm_gmk_belt_conv.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

class Belt : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        fillFamily(&gmGmkBeltConvFamily, 4);
        gsGameStatus.stageId = 13;
    }
    void TearDown() override {
        gmGmkBeltConvFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    GM_GMK_BELT_CONV_WORK* make(uint16_t flags, uint8_t p0, uint8_t n, int32_t x = 300) {
        return reinterpret_cast<GM_GMK_BELT_CONV_WORK*>(
            gmGmkBeltConvCreate(record(133, flags, p0, 0, n), x * kPx, 250 * kPx, 0));
    }
};

TEST(BeltRules, SpeedTurnStepAndScroll) {
    EXPECT_EQ(gmGmkBeltConvSpeed(0), 2 * kPx);
    EXPECT_EQ(gmGmkBeltConvSpeed(4), 4 * kPx);
    EXPECT_EQ(gmGmkBeltConvSpeed(14), 9 * kPx);
    EXPECT_EQ(gmGmkBeltConvSpeed(15), 6144);
    EXPECT_EQ(gmGmkBeltConvSpeed(0x34), 4 * kPx);  // only the low four bits
    // From 8 px a frame v x 65536 passes 32 bits: the step is the 64-bit value.
    for (uint16_t s : {12, 13, 14}) {
        const FX32 v = gmGmkBeltConvSpeed(s);
        const int64_t want = (static_cast<int64_t>(v) * 65536 / 6) / 16;
        EXPECT_EQ(gmGmkBeltConvTurnStep(v), want) << s;
        EXPECT_EQ(gmGmkBeltConvTurnStep(-v), -want) << s;
    }
    EXPECT_EQ(gmGmkBeltConvTurnStep(4 * kPx), 11184810);
    for (uint16_t s = 0; s < 16; ++s)
        for (FX32 v : {gmGmkBeltConvSpeed(s), -gmGmkBeltConvSpeed(s)}) {
            float u = 0.0f;
            for (int k = 0; k < 10000; ++k) {
                u = gmGmkBeltConvScroll(u, v);
                ASSERT_GT(u, -1.0f);
                ASSERT_LT(u, 1.0f);
            }
        }
    EXPECT_FLOAT_EQ(gmGmkBeltConvScroll(0.0f, 4 * kPx), -0.25f);
    EXPECT_FLOAT_EQ(gmGmkBeltConvScroll(0.0f, -4 * kPx), 0.25f);
}

TEST_F(Belt, TheBlockAndCompanions) {
    const struct {
        uint16_t flags;
        uint8_t p0;
        int16_t left;
        uint16_t width;
    } cases[] = {{0, 0, 0, 128},
                 {0, 0x80, -128, 128},
                 {0x10, 0, -16, 144},
                 {0x20, 0, 0, 144},
                 {0x30, 0x80, -144, 160}};
    for (const auto& c : cases) {
        GM_GMK_BELT_CONV_WORK* w = make(c.flags, c.p0, 64);
        ASSERT_NE(w, nullptr);
        const GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
        EXPECT_EQ(b.left, c.left) << c.flags;
        EXPECT_EQ(b.width, c.width) << c.flags;
        EXPECT_EQ(b.height, 8);
        EXPECT_EQ(b.top, -16);
        EXPECT_EQ(b.attribute, 1);
        EXPECT_EQ(w->lengthOffset, c.p0 ? -128 * kPx : 128 * kPx);
        EXPECT_EQ(w->gmk.com.obj.pos.z, -17 * kPx);
    }
    // Two strands and a cap each: children of their belt, not following it.
    int strands = 0, caps = 0;
    for (GM_OBJ_WORK* o : live(5)) {
        if (o->parent == nullptr)
            continue;
        EXPECT_EQ(o->objFlags & GM_OBJ_FOLLOW_PARENT, 0u);
        if (o->drawProc == gmGmkBeltConvStrandDraw) {
            ++strands;
            EXPECT_EQ(o->dispFlags & 0x8400100u, 0x8400100u);
            EXPECT_EQ(
                o->pos.y,
                o->parent->pos.y +
                    (reinterpret_cast<GM_GMK_BELT_CONV_AUX_WORK*>(o)->index == 0 ? -16 : 16) * kPx);
        } else if (o->drawProc == gmGmkBeltConvCapDraw) {
            ++caps;
        }
    }
    EXPECT_EQ(strands, 10);
    EXPECT_EQ(caps, 5);
}

TEST_F(Belt, TheRiderIsPushedAtTheBeltsSpeed) {
    const struct {
        uint16_t flags;
        uint8_t p0;
        FX32 push;
    } cases[] = {{4, 0, 4 * kPx}, {15, 0, 6144}, {4, 0x80, -4 * kPx}};
    for (const auto& c : cases) {
        GM_GMK_BELT_CONV_WORK* w = make(c.flags, c.p0, 64);
        GM_PLY_WORK* p = makeTestPlayer(340, 226);
        // The ride link as the terrain would set it, before the belt runs.
        script([&](int) { p->obj.rideObj = &w->gmk.com.obj; });
        frame();
        EXPECT_EQ(w->playerOn, 1);
        // The push the player's next movement step adds.
        EXPECT_EQ(p->obj.push.x, c.push) << c.flags;
        scripts_.clear();
        w->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(Belt, WalkingOffAgainstTheBeltKeepsItsSpeed) {
    GM_GMK_BELT_CONV_WORK* w = make(8, 0, 64);  // 6 px a frame to the right
    GM_OBJ_WORK* belt = &w->gmk.com.obj;
    GM_PLY_WORK* p = makeTestPlayer(420, 226);
    p->stateId = GM_PLY_ST_WALK;
    w->playerOn = 1;
    p->obj.groundSpeed = -2 * kPx;
    p->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    gmGmkBeltConvMain(belt);
    EXPECT_EQ(p->obj.groundSpeed, 6 * kPx);
    EXPECT_EQ(w->playerOn, 0);
    // Left of the belt's x, walking with it, or on the ground: unchanged.
    const struct {
        int32_t x;
        FX32 gs;
        bool ground;
    } keep[] = {{200, -2 * kPx, false}, {420, 2 * kPx, false}, {420, -2 * kPx, true}};
    for (const auto& k : keep) {
        w->playerOn = 1;
        p->obj.pos.x = k.x * kPx;
        p->obj.groundSpeed = k.gs;
        p->obj.moveFlags =
            (p->obj.moveFlags & ~GM_MOVE_ON_GROUND) | (k.ground ? GM_MOVE_ON_GROUND : 0u);
        gmGmkBeltConvMain(belt);
        EXPECT_EQ(p->obj.groundSpeed, k.gs) << k.x;
    }
}

TEST_F(Belt, TheDrumsTurnByTheWrappingTotal) {
    GM_GMK_BELT_CONV_WORK* w = make(14, 0, 64);
    w->turnTotal = 0xFFFFFFF0u;
    gmGmkBeltConvMain(&w->gmk.com.obj);
    const uint32_t total = 0xFFFFFFF0u + static_cast<uint32_t>(w->turnStep);
    EXPECT_EQ(w->turnTotal, total);
    EXPECT_EQ(w->gmk.com.obj.angle.z, static_cast<uint16_t>(total >> 12));
}

}  // namespace
