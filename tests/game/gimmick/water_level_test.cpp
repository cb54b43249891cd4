// Water-level triggers: the record's level, time and box; the crossing
// table for the four directions; contacts ignored while a change runs; the
// start-level point near the restart position only.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Drives the water-level triggers through the gimmick harness: a test builds a trigger or start
// point from a map record, moves the player across it for a few frames and reads the outcome from
// gmkCalls.water. SetUp selects a water stage and reports the water task as present, since a
// change is dropped when either is lacking. The target is preset to 65535, which no record here
// yields, so finding it unchanged proves that nothing fired.
class WaterLevel : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        gsGameStatus.stageId = 9;  // a stage of the water zone
        gmkCalls.waterTask = true;
        gmkCalls.water = GM_WATER_WORK{};
        gmkCalls.water.target = 65535.0f;
        // A trigger that fires must also leave this value in water.current.
        gmMainWork.waterLevel = 500;
    }
    // Level 3 x 100 + 20 over 1 + 3 seconds, a 40 x 40 box.
    GM_OBJ_WORK* make(uint16_t type, int32_t x, int32_t y) {
        return gmGmkWaterLevelCreate(record(type, 0x5, 3, 20, 40, 40), x * kPixel, y * kPixel, 0);
    }
};

TEST_F(WaterLevel, RecordParameters) {
    GM_GMK_WATER_LEVEL_PARAMS p = gmGmkWaterLevelParams(record(102, 0x3FF, 0xFE, 0x05, 10, 200));
    EXPECT_EQ(p.level, static_cast<uint16_t>(-195));  // -2 x 100 + 5: no water
    // Bit n of the time word is worth n + 1 seconds, so the ten bits of 0x3FF give 1 + 2 + ... +
    // 10 = 55.
    EXPECT_EQ(p.seconds, 55);
    // A side shorter than 34 is raised to 34, so 10 becomes 34 while 200 stays.
    EXPECT_EQ(p.width, 34);
    EXPECT_EQ(p.height, 200);
    p = gmGmkWaterLevelParams(record(102, 0xFC00, 1, 0, 34, 0));
    EXPECT_EQ(p.level, 100);
    EXPECT_EQ(p.seconds, 0);  // bits above 9 are the spawner's
    EXPECT_EQ(p.height, 34);
    auto* w = reinterpret_cast<GM_ENE_COM_WORK*>(
        gmGmkWaterLevelCreate(record(103, 0, 0, 0, 10, 11), 0, 0, 0));
    ASSERT_NE(w, nullptr);
    // The box is centred on the trigger: width 10 is raised to 34, with 17 on each side.
    EXPECT_EQ(w->rectTouch.x0, -17);
    EXPECT_EQ(w->rectTouch.x1, 17);
    EXPECT_TRUE(w->obj.dispFlags & GM_DISP_HIDDEN);
    EXPECT_TRUE(w->rectTouch.flags & GM_RECT_CONTACT);
}

TEST_F(WaterLevel, CrossingTableForTheFourDirections) {
    struct Row {
        uint16_t type;
        int32_t fromX, fromY, toX, toY;
        bool fires;
    };
    // The trigger sits at (300, 200); the player steps in, then out.
    const Row rows[] = {
        {102, 290, 200, 340, 200, true},  {102, 310, 200, 340, 200, false},
        {102, 290, 200, 260, 200, false}, {103, 310, 200, 260, 200, true},
        {103, 290, 200, 260, 200, false}, {104, 300, 190, 300, 240, true},
        {104, 300, 190, 300, 150, false}, {105, 300, 210, 300, 150, true},
        {105, 300, 190, 300, 150, false},
    };
    // Type 102 fires towards larger x, 103 towards smaller x, 104 towards larger y and 105 towards
    // smaller y. A player who leaves by the side he came from changes nothing.
    for (const Row& r : rows) {
        gmkCalls.water.moveFrames = 0;
        gmkCalls.water.target = 65535.0f;
        GM_PLY_WORK* player = makeTestPlayer(0, 0);
        GM_OBJ_WORK* trigger = make(r.type, 300, 200);
        ASSERT_NE(trigger, nullptr);
        player->obj.pos = GM_OBJ_VEC{r.fromX * kPixel, r.fromY * kPixel, 0};
        frames(2);
        player->obj.pos = GM_OBJ_VEC{r.toX * kPixel, r.toY * kPixel, 0};
        frames(2);
        EXPECT_EQ(gmkCalls.water.target == 320.0f, r.fires) << r.type << " " << r.fromX;
        if (r.fires) {
            EXPECT_EQ(gmkCalls.water.moveFrames, 240);
            EXPECT_EQ(gmkCalls.water.current, 500.0f);
        }
        // Both objects need these frames to go away, or the next row would run with this row's
        // trigger and player still in place.
        trigger->objFlags |= GM_OBJ_DEAD;
        player->obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(WaterLevel, ARunningChangeIgnoresContactsThenIdles) {
    GM_PLY_WORK* player = makeTestPlayer(290, 200);
    GM_OBJ_WORK* trigger = make(102, 300, 200);
    ASSERT_NE(trigger, nullptr);
    frames(2);
    player->obj.pos.x = 340 * kPixel;
    frames(2);
    ASSERT_EQ(gmkCalls.water.target, 320.0f);
    EXPECT_TRUE(trigger->objFlags & GM_OBJ_NO_RANGE_CHECK);
    // Back through it while the change runs: nothing new.
    gmkCalls.water.target = 0.0f;
    player->obj.pos.x = 290 * kPixel;
    frames(2);
    player->obj.pos.x = 340 * kPixel;
    frames(2);
    // A second firing would have put 320 back over the zero planted above.
    EXPECT_EQ(gmkCalls.water.target, 0.0f);
    // 4 s x 60 + 1 frames after the change started the trigger is idle.
    frames(240 - 4 + 1);
    EXPECT_EQ(trigger->stateProc, nullptr);
    EXPECT_FALSE(trigger->objFlags & GM_OBJ_NO_RANGE_CHECK);
}

TEST_F(WaterLevel, NoTimeMovesAtOnceOutsideTheZoneNothing) {
    gmGmkWaterLevelApply(700, 0);
    EXPECT_EQ(gmkCalls.water.target, 700.0f);
    EXPECT_EQ(gmkCalls.water.moveFrames, 0);
    // The two refusals differ in cause, first the stage and then the missing task; both must leave
    // the 700 from the first call.
    gsGameStatus.stageId = 0;
    gmGmkWaterLevelApply(100, 3);
    EXPECT_EQ(gmkCalls.water.target, 700.0f);
    gsGameStatus.stageId = 9;
    gmkCalls.waterTask = false;
    gmGmkWaterLevelApply(100, 3);
    EXPECT_EQ(gmkCalls.water.target, 700.0f);
}

TEST_F(WaterLevel, TheStartPointAppliesOnlyNearTheRestartPosition) {
    gmMainWork.checkpointX = 1000 * kPixel;
    gmMainWork.checkpointY = 400 * kPixel;
    GM_MAP_EVENT_REC* far = record(106, 0x2, 2, 0);
    // The limit is 128 pixels on each axis, inclusive: 1129 is 129 away and is refused, while 1128
    // and 272 are both exactly 128 away and pass.
    EXPECT_EQ(gmGmkWaterLevelCreate(far, 1129 * kPixel, 400 * kPixel, 0), nullptr);
    EXPECT_EQ(far->x, 0xFF);
    EXPECT_EQ(gmkCalls.water.target, 65535.0f);
    GM_MAP_EVENT_REC* near = record(106, 0x2, 2, 0);
    // The start point applies its level during creation and returns null even then, so null does
    // not mean that it was refused.
    EXPECT_EQ(gmGmkWaterLevelCreate(near, 1128 * kPixel, 272 * kPixel, 0), nullptr);
    EXPECT_EQ(gmkCalls.water.target, 200.0f);
    EXPECT_EQ(gmkCalls.water.moveFrames, 120);
    EXPECT_TRUE(live(3).empty());
}

}  // namespace
