// The switch table's operations and the floor switches: pressing, holding,
// the timed release, shared ids and presses by other objects.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Works on the table alone, without the harness world. The table is a global, so the test clears
// it at the start and checks at the end that clearing resets every field.
TEST(SwitchTable, Operations) {
    gmGmkSwitchClearTable();
    // The second argument goes to the timer and the third to the weight. An entry is on from timer
    // 16 upwards, and the weight has the same limit between light and heavy: 3 + 13 = 16 is heavy,
    // 15 is light again.
    gmGmkSwitchAddWeight(1, 15, 3);
    EXPECT_EQ(gmGmkSwitchIsOn(1), 0);  // timer 15: still off
    gmGmkSwitchAddWeight(1, 1, 13);
    EXPECT_EQ(gmGmkSwitchIsOn(1), 1);  // 16: on
    EXPECT_EQ(gmGmkSwitchIsHeavy(1), 1);
    EXPECT_EQ(gmGmkSwitchIsLight(1), 0);
    gmGmkSwitchRemoveWeight(1, 1, 1);
    EXPECT_EQ(gmGmkSwitchIsOn(1), 0);  // 15: off again
    EXPECT_EQ(gmGmkSwitchIsLight(1), 1);
    // Removing more than is there stops at zero and does not go negative.
    gmGmkSwitchRemoveWeight(1, 100, 100);
    EXPECT_EQ(gmGmkSwitchTable[1].timer, 0);
    EXPECT_EQ(gmGmkSwitchTable[1].weight, 0);

    gmGmkSwitchLatchOn(2, 0x800);
    EXPECT_EQ(gmGmkSwitchIsOn(2), 1);
    EXPECT_EQ(gmGmkSwitchIsLatched(2), 1);
    EXPECT_EQ(gmGmkSwitchGetValue(2), 0x800);
    // Latching without "on" turns the entry off but keeps it latched with the new value, so on and
    // latched are separate facts.
    gmGmkSwitchLatch(2, 0x400);
    EXPECT_EQ(gmGmkSwitchIsOn(2), 0);
    EXPECT_EQ(gmGmkSwitchIsLatched(2), 1);
    EXPECT_EQ(gmGmkSwitchGetValue(2), 0x400);

    gmGmkSwitchSetMark(3);
    EXPECT_EQ(gmGmkSwitchGetMark(3), 1);
    gmGmkSwitchClearMark(3);
    EXPECT_EQ(gmGmkSwitchGetMark(3), 0);

    // Ids outside 0..63 act on the nearest end.
    gmGmkSwitchLatchOn(1000, 7);
    EXPECT_EQ(gmGmkSwitchTable[63].value, 7);
    // Id 64 is the first one past the end and reads entry 63, which the line above just turned on.
    EXPECT_EQ(gmGmkSwitchIsOn(64), 1);
    gmGmkSwitchSetMark(-5);
    EXPECT_EQ(gmGmkSwitchTable[0].mark, 1);

    gmGmkSwitchClearTable();
    for (const GM_SWITCH_ENTRY& e : gmGmkSwitchTable)
        EXPECT_EQ(e.on | e.timer | e.latched | e.value | e.weight | e.mark, 0);
}

// Creates floor switches and fakes the player standing on them, without relying on real collision.
// The entry in the global table holds timer and on state by id, while each switch keeps its own
// depth.
class Switch : public GimmickHarness {
protected:
    GM_GMK_SWITCH_WORK* make(GM_MAP_EVENT_REC* r, int32_t x = 100) {
        return reinterpret_cast<GM_GMK_SWITCH_WORK*>(
            gmGmkSwitchCreate(r, x * kPixel, 256 * kPixel, 0));
    }
    // The player stands on the switch while `on` says so.
    void ride(GM_PLY_WORK* player, GM_GMK_SWITCH_WORK* w, const bool* on) {
        GM_OBJ_WORK* obj = &w->gmk.com.obj;
        script([player, obj, on](int) {
            player->obj.rideObj = *on ? obj : nullptr;
            reinterpret_cast<GM_GMK_SWITCH_WORK*>(obj)->gmk.com.collBlock.rider =
                *on ? &player->obj : nullptr;
        });
    }
    // Gives depth, timer in whole frames and on state: "-10 3 1" is pressed, three frames left,
    // on.
    static std::string state(const GM_GMK_SWITCH_WORK* w) {
        const GM_SWITCH_ENTRY& e = gmGmkSwitchTable[w->id];
        return std::to_string(w->depth) + " " + std::to_string(e.timer >> 12) + " " +
               std::to_string(e.on);
    }
};

TEST_F(Switch, HoldTimeAndIdFromTheRecord) {
    struct Case {
        uint8_t p0, p1, p2;
        int32_t id;
        int32_t frames;
    };
    // The hold time fits p1 as a signed byte plus 60 * p2: 30 + 60 = 90, and 0xFF is -1, giving
    // 59. Results of 1 and 2 are raised to 3, but 0 stays 0. The id is signed too and held to 0 to
    // 63: 100 becomes 63, and 0xC8 is negative and becomes 0.
    const Case cases[] = {
        {5, 0, 0, 5, 0},     {5, 1, 0, 5, 3},      {5, 2, 0, 5, 3},    {5, 3, 0, 5, 3},
        {5, 0xFF, 1, 5, 59}, {100, 30, 1, 63, 90}, {0xC8, 4, 0, 0, 4},
    };
    for (const Case& c : cases) {
        GM_GMK_SWITCH_WORK* w = make(record(247, 0, c.p0, c.p1, c.p2));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->id, c.id) << int(c.p0);
        EXPECT_EQ(w->holdTime, c.frames * kPixel) << int(c.p1) << "," << int(c.p2);
    }
}

TEST_F(Switch, ATimedSwitchCountsDownOnlyAfterThePlayerStepsOff) {
    GM_GMK_SWITCH_WORK* w = make(record(247, 0, 4, 3, 0));
    ASSERT_NE(w, nullptr);
    const GM_OBJ_WORK& o = w->gmk.com.obj;
    EXPECT_EQ(state(w), "-14 0 0");
    EXPECT_EQ(w->gmk.com.collBlock.top, -14);
    EXPECT_EQ(w->gmk.com.collBlock.width, 32);
    EXPECT_EQ(w->gmk.com.collBlock.height, 24);
    EXPECT_EQ(w->gmk.com.collBlock.left, -16);
    EXPECT_FALSE(o.objFlags & GM_OBJ_NO_RANGE_CHECK);
    GM_PLY_WORK* player = makeTestPlayer(100, 240);
    bool on = true;
    ride(player, w, &on);
    std::vector<std::string> trace;
    for (int i = 0; i < 4; ++i) {
        frame();
        trace.push_back(state(w));
    }
    // The trace holds four ridden frames, in which the timer is kept at 3. Stepping off then gives
    // 2, 1 and 0, and the switch rises from -10 to -14 in the frame that reaches 0.
    on = false;
    for (int i = 0; i < 5; ++i) {
        frame();
        trace.push_back(state(w));
    }
    const std::vector<std::string> expected = {
        "-10 3 1", "-10 3 1", "-10 3 1", "-10 3 1",  // held
        "-10 2 1", "-10 1 1", "-14 0 0", "-14 0 0", "-14 0 0",
    };
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(w->gmk.com.collBlock.top, -14);
    // The range check is off only while the switch is down, so it can't be removed from the world
    // in the middle of its countdown. Once it is up the check is back.
    EXPECT_FALSE(o.objFlags & GM_OBJ_NO_RANGE_CHECK);
    EXPECT_TRUE(called("cue Switch"));
    EXPECT_TRUE(called("contact effect 0,-8,20"));
}

TEST_F(Switch, TwoSwitchesOfOneIdReleaseTogether) {
    GM_GMK_SWITCH_WORK* a = make(record(247, 0, 7, 10, 0), 100);
    GM_GMK_SWITCH_WORK* b = make(record(247, 0, 7, 10, 0), 300);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    GM_PLY_WORK* player = makeTestPlayer(100, 240);
    bool onA = true;
    bool onB = false;
    ride(player, a, &onA);
    ride(player, b, &onB);
    frame();
    EXPECT_EQ(gmGmkSwitchIsOn(7), 1);
    EXPECT_EQ(b->depth, -14);  // the entry alone does not move the other one
    // The player changes from one switch to the other within a frame, so the shared entry stays
    // held.
    onA = false;
    onB = true;
    frame();
    EXPECT_EQ(b->depth, -10);
    onB = false;
    // Twelve frames cover the hold time of ten with two to spare.
    frames(12);
    EXPECT_EQ(gmGmkSwitchIsOn(7), 0);
    EXPECT_EQ(a->depth, -14);
    EXPECT_EQ(b->depth, -14);
    // Both are up again: a new press works.
    onA = true;
    frame();
    EXPECT_EQ(gmGmkSwitchIsOn(7), 1);
}

TEST_F(Switch, HoldTimeZeroStaysDownForGood) {
    GM_GMK_SWITCH_WORK* w = make(record(247, 0, 2));
    ASSERT_NE(w, nullptr);
    GM_PLY_WORK* player = makeTestPlayer(100, 240);
    bool on = true;
    ride(player, w, &on);
    frame();
    on = false;
    // Zero means no countdown at all, not one that is already over: the entry stays on with its
    // timer at 0.
    frames(300);
    EXPECT_EQ(state(w), "-10 0 1");
}

TEST_F(Switch, AnObjectMarkingItPressesIt) {
    GM_GMK_SWITCH_WORK* w = make(record(247, 0, 9, 2, 0));
    ASSERT_NE(w, nullptr);
    script([w](int) { w->gmk.com.eneFlag |= GM_GMK_SWITCH_PRESSED_BY_OBJECT; });
    frame();
    EXPECT_EQ(state(w), "-10 3 1");
    // The switch clears the mark each frame it uses it, so an object must set it again every frame
    // to keep the switch down. The script does that until it is removed.
    EXPECT_FALSE(w->gmk.com.eneFlag & GM_GMK_SWITCH_PRESSED_BY_OBJECT);
    scripts_.clear();
    frames(3);
    EXPECT_EQ(state(w), "-14 0 0");
}

TEST_F(Switch, ASwitchMadeWhileItsEntryIsOnStartsDown) {
    // Set before the switch is created, since it is creation that reads the entry. The new switch
    // starts pressed and loads the full hold time of 60 frames into the timer.
    gmGmkSwitchTable[4].on = 1;
    GM_GMK_SWITCH_WORK* w = make(record(247, 0, 4, 60, 0));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(state(w), "-10 60 1");
    EXPECT_TRUE(w->gmk.com.obj.objFlags & GM_OBJ_NO_RANGE_CHECK);
    EXPECT_EQ(w->base.layerKey, 1u);  // model 0 as the base
    EXPECT_EQ(w->gmk.model.layerKey, 2u);
}

}  // namespace
