// The piston pillars: the group wait, the speed from the record, the drive
// to terrain or to the travel limit, the impact effect, and the head's
// overshoot and return with the rod stretched between.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

class PPillar : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        fillFamily(&gmGmkPPillarFamily, 5);
        gmGmkPPillarClearGroups();
        gsGameStatus.stageId = 14;
    }
    void TearDown() override {
        gmGmkPPillarFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    GM_OBJ_WORK* make(uint16_t type, int32_t x, int32_t y, uint16_t flags, uint8_t speed,
                      uint8_t limit) {
        return gmGmkPPillarCreate(record(type, flags, 0, speed, 0, limit), x * kPx, y * kPx, 0);
    }
    // The pillar's head and rod, in the order made.
    std::vector<GM_OBJ_WORK*> parts(GM_OBJ_WORK* pillar) const {
        std::vector<GM_OBJ_WORK*> out;
        for (GM_OBJ_WORK* o : live(5))
            if (o->parent == pillar)
                out.push_back(o);
        return out;
    }
    // Open space: no terrain at all.
    void openSpace() {
        const std::string air = ". . . . . . . . . . . . . . . .\n";
        std::string grid;
        for (int i = 0; i < 12; ++i)
            grid += air;
        loadWorld(grid);
    }
};

TEST(PPillarSpeed, FromTheSignedByte) {
    EXPECT_EQ(gmGmkPPillarSpeed(8), 8192);
    EXPECT_EQ(gmGmkPPillarSpeed(static_cast<uint8_t>(-8)), 8192);
    EXPECT_EQ(gmGmkPPillarSpeed(0), 4096);
}

TEST_F(PPillar, ItWaitsForItsGroupAndAGroupStartsTogether) {
    GM_OBJ_WORK* a = make(285, 200, 100, 3, 8, 0);
    GM_OBJ_WORK* b = make(285, 400, 100, 3, 8, 0);
    GM_OBJ_WORK* other = make(285, 600, 100, 4, 8, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(other, nullptr);
    const GM_OBJ_COLL_BLOCK& block = reinterpret_cast<GM_ENE_COM_WORK*>(a)->collBlock;
    EXPECT_EQ(block.top, -272);
    EXPECT_EQ(block.height, 272);
    EXPECT_EQ(parts(a).size(), 2u);
    frames(30);
    EXPECT_EQ(a->pos.y, 100 * kPx);
    gmGmkPPillarSetGroup(3);
    frame();
    EXPECT_EQ(a->vel.y, 8192);
    EXPECT_EQ(b->vel.y, 8192);
    EXPECT_EQ(other->vel.y, 0);
    frames(5);
    EXPECT_EQ(a->pos.y, b->pos.y);
    EXPECT_EQ(other->pos.y, 100 * kPx);
}

TEST_F(PPillar, WithoutALimitItDrivesToTerrainWithALimitItStopsExactly) {
    GM_OBJ_WORK* toFloor = make(285, 200, 100, 1, 16, 0);
    GM_OBJ_WORK* limited = make(285, 600, 100, 1 | 0x20, 16, 21);
    ASSERT_NE(toFloor, nullptr);
    ASSERT_NE(limited, nullptr);
    gmGmkPPillarSetGroup(1);
    frames(60);
    EXPECT_TRUE(toFloor->userFlags & 1);
    // Stopped by the floor (top 256), within a few steps of 4 px.
    EXPECT_GE(toFloor->pos.y, 256 * kPx);
    EXPECT_LT(toFloor->pos.y, 272 * kPx);
    EXPECT_TRUE(called("zone effect 1 zone 3"));
    EXPECT_TRUE(limited->userFlags & 1);
    EXPECT_EQ(limited->pos.y, 121 * kPx);
    EXPECT_EQ(limited->vel.y, 0);
    int effects = 0;
    for (const std::string& c : gmkCalls.calls)
        effects += c == "zone effect 1 zone 3";
    EXPECT_EQ(effects, 1);  // none for the pillar with flag 0x20
}

TEST_F(PPillar, AnUpHeadOvershootsAtMostEightPixelsAndComesBackToRest) {
    openSpace();
    GM_OBJ_WORK* p = make(284, 300, 400, 2, 16, 40);
    ASSERT_NE(p, nullptr);
    const std::vector<GM_OBJ_WORK*> companions = parts(p);
    ASSERT_EQ(companions.size(), 2u);
    GM_OBJ_WORK* head = companions[0];
    GM_OBJ_WORK* rod = companions[1];
    gmGmkPPillarSetGroup(2);
    FX32 highest = head->pos.y;
    bool clamped = false;
    for (int i = 0; i < 120; ++i) {
        frame();
        if (p->userFlags & 1)
            highest = std::min(highest, head->pos.y);
        // Clamped to the limit with a speed of 32 back, which the step adds.
        clamped |= head->pos.y == p->pos.y + 24 * kPx + 32;
    }
    EXPECT_EQ(p->pos.y, 360 * kPx);
    // The limit 8 px past rest is taken back the frame after the step that
    // passed it (the step is under 2 px by then).
    EXPECT_TRUE(clamped);
    EXPECT_GE(highest, p->pos.y + 22 * kPx);
    EXPECT_LT(highest, p->pos.y + 32 * kPx);
    EXPECT_EQ(head->pos.y, p->pos.y + 32 * kPx);
    EXPECT_EQ(head->stateProc, nullptr);
    // The rod between the anchor (+24) and the head at rest (+32): 4 px from
    // the anchor, scale 1.0 for 4 px.
    EXPECT_EQ(rod->pos.y, p->pos.y + 28 * kPx);
    EXPECT_EQ(rod->scale.y, 4096);
}

TEST_F(PPillar, WithFlag0x10TheHeadAndRodStayWhereTheyStopped) {
    openSpace();
    GM_OBJ_WORK* p = make(284, 300, 400, 2 | 0x10, 16, 40);
    ASSERT_NE(p, nullptr);
    const std::vector<GM_OBJ_WORK*> companions = parts(p);
    ASSERT_EQ(companions.size(), 2u);
    gmGmkPPillarSetGroup(2);
    frames(60);
    EXPECT_EQ(companions[0]->stateProc, nullptr);
    EXPECT_EQ(companions[1]->stateProc, nullptr);
    EXPECT_EQ(companions[1]->scale.y, 4096);
    const FX32 headY = companions[0]->pos.y;
    frames(10);
    EXPECT_EQ(companions[0]->pos.y, headY);
}

}  // namespace
