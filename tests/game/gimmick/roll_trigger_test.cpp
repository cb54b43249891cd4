// Forced-roll rectangles and timing markers.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Checks the rectangles that start and end a forced roll, and the markers that count frames into a
// timing slot. The rectangle tests call the inside test or the trigger's own routine directly and
// run no frames, so a result comes from one trigger, one player and the global flags set just
// before. The reaction log is shared by these calls and has to be cleared before a count is taken.
// The marker test does run frames, and follows the count both in the timing slot and in the last
// byte of the map record.
class RollTrigger : public GimmickHarness {
protected:
    // A rectangle of 40 x 20 px from (300, 180) with its object at (300, 200).
    GM_OBJ_WORK* make(uint16_t type, uint16_t flags = 0) {
        // 0xEC is -20 as a signed byte, which puts the top edge at 200 - 20 = 180 px.
        GM_MAP_EVENT_REC* r = record(type, flags, 0, 0xEC, 40, 20);
        return type == 185 ? gmGmkRollTriggerCreateStart(r, 300 * kPixel, 200 * kPixel, 0)
                           : gmGmkRollTriggerCreateEnd(r, 300 * kPixel, 200 * kPixel, 0);
    }
    GM_PLY_WORK* playerAt(int32_t x, int32_t y, uint32_t state, bool onGround) {
        GM_PLY_WORK* p = makeTestPlayer(x, y);
        p->stateId = state;
        // The flag is set but not cleared here, so an airborne case relies on a new test player
        // not having it.
        if (onGround)
            p->obj.moveFlags |= GM_MOVE_ON_GROUND;
        return p;
    }
};

TEST_F(RollTrigger, InsideIncludesTheBounds) {
    GM_OBJ_WORK* t = make(185);
    ASSERT_NE(t, nullptr);
    GM_PLY_WORK* p = makeTestPlayer(300, 180);
    // The far edges are 300 + 40 = 340 and 180 + 20 = 200 px. Both still count as inside, and one
    // pixel further in either direction is out.
    const struct {
        int32_t x, y;
        bool inside;
    } cases[] = {{300, 180, true},  {340, 200, true},  {341, 200, false},
                 {299, 190, false}, {320, 179, false}, {320, 201, false}};
    for (const auto& c : cases) {
        p->obj.pos = GM_OBJ_VEC{c.x * kPixel, c.y * kPixel, 0};
        EXPECT_EQ(gmGmkRollTriggerIsInside(t, &p->obj) != 0, c.inside) << c.x << "," << c.y;
    }
}

TEST_F(RollTrigger, StartAndEndReactions) {
    struct Case {
        const char* what;
        // Bit 0x1 of the flags depends on the type: at a start it selects the braking roll, at an
        // end on the ground it keeps the player rolling instead of standing up.
        uint16_t type, flags;
        uint32_t state;
        bool onGround;
        const char* reaction;  // or null
    };
    const Case cases[] = {
        {"start", 185, 0, GM_PLY_ST_WALK, true, "gmPlyForceRoll"},
        {"start, braking", 185, 1, GM_PLY_ST_JUMP, false, "gmPlyForceRollBrake"},
        {"start while rolling already", 185, 0, GM_PLY_ST_FORCE_ROLL_BRAKE, true, nullptr},
        {"end, not rolling", 186, 0, GM_PLY_ST_WALK, true, nullptr},
        {"end on the ground", 186, 0, GM_PLY_ST_FORCE_ROLL, true, "gmPlyStandEntry"},
        {"end on the ground, rolling on", 186, 1, GM_PLY_ST_FORCE_ROLL, true,
         "gmPlyChangeStateAndEnter"},
        {"end in the air", 186, 1, GM_PLY_ST_FORCE_ROLL_AIR, false, "gmPlyForceLaunch"},
    };
    for (const Case& c : cases) {
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        GM_OBJ_WORK* t = make(c.type, c.flags);
        ASSERT_NE(t, nullptr);
        GM_PLY_WORK* p = playerAt(320, 190, c.state, c.onGround);
        // Distinct values on the two axes show in the launch case that the velocity is handed on
        // unchanged and in order.
        p->obj.vel = GM_OBJ_VEC{5 * kPixel, -3 * kPixel, 0};
        // Starts above zero so that the check for 0 below proves that the trigger cleared it.
        p->noDragTimer = 30 * kPixel;
        t->stateProc(t);
        if (c.reaction == nullptr) {
            EXPECT_EQ(gmPlyReactLog.count, 0) << c.what;
        } else {
            ASSERT_EQ(gmPlyReactLog.count, 1) << c.what;
            EXPECT_STREQ(gmPlyReactLog.calls[0].name, c.reaction) << c.what;
        }
        // A std::string must not be built from a null pointer, and the cases without a reaction
        // have one.
        const std::string reaction = c.reaction != nullptr ? c.reaction : "";
        // Both ways of ending a roll on the ground clear the timer; an end that finds no forced
        // roll is left out by its null reaction.
        if (c.type == 186 && c.onGround && c.reaction != nullptr) {
            EXPECT_EQ(p->noDragTimer, 0) << c.what;
        }
        if (reaction == "gmPlyForceLaunch") {
            EXPECT_EQ(gmPlyReactLog.calls[0].args[0], 5 * kPixel);
            EXPECT_EQ(gmPlyReactLog.calls[0].args[1], -3 * kPixel);
        }
        if (reaction == "gmPlyChangeStateAndEnter") {
            EXPECT_EQ(gmPlyReactLog.calls[0].args[0], GM_PLY_ST_ROLL);
        }
    }
    // The guards: dead, no rectangles, time over.
    GM_OBJ_WORK* t = make(185);
    // The same player as in the first case, which does start a roll, so the guard alone can be
    // what holds the trigger back.
    GM_PLY_WORK* p = playerAt(320, 190, GM_PLY_ST_WALK, true);
    gmPlyReactLog = GM_PLY_REACT_LOG{};
    gmMainWork.flags |= GM_MAIN_TIME_OVER;
    t->stateProc(t);
    // Each of the first two guards is lifted before the next is set, so every call is blocked for
    // one reason; the single count at the end covers all three.
    gmMainWork.flags &= ~GM_MAIN_TIME_OVER;
    p->plyFlags |= GM_PLY_FLAG_DEAD;
    t->stateProc(t);
    p->plyFlags &= ~GM_PLY_FLAG_DEAD;
    p->obj.objFlags |= GM_OBJ_NO_HIT_RECTS;
    t->stateProc(t);
    EXPECT_EQ(gmPlyReactLog.count, 0);
}

TEST_F(RollTrigger, AMarkerCountsOncePerPlay) {
    GM_MAP_EVENT_REC* r = record(294);
    GM_OBJ_WORK* m = gmGmkOnceMarkerCreate(r, 100 * kPixel, 100 * kPixel, 0);
    ASSERT_NE(m, nullptr);
    frames(3);
    EXPECT_EQ(gmkCalls.timing[0], 3);
    // The record keeps half the count in its byte, so 3 frames are stored as 1.
    EXPECT_EQ(gmEvtRecLastByte(r), 1);
    // Released early and made again: it has run, nothing is made.
    EXPECT_EQ(gmGmkOnceMarkerCreate(r, 100 * kPixel, 100 * kPixel, 0), nullptr);
    // A marker taking over a count goes on from twice the byte, up to 510.
    frames(600);
    // 600 more frames would pass 600, but the count stops at 510, twice the 255 that the byte can
    // hold, and the marker then goes away.
    EXPECT_EQ(gmkCalls.timing[0], 510);
    EXPECT_TRUE(live(GM_ENE_CLASS_GIMMICK).empty());
    EXPECT_EQ(gmEvtRecLastByte(r), 255);

    GM_MAP_EVENT_REC* spent = record(293, 0x1);
    // A value other than 0 shows that the create call itself resets the slot, as no frame runs
    // after it. Type 293 uses slot 1 where 294 uses slot 0.
    gmkCalls.timing[1] = 77;
    EXPECT_EQ(gmGmkOnceMarkerCreate(spent, 0, 0, 0), nullptr);
    EXPECT_EQ(gmkCalls.timing[1], 0);
    // With flag 0x1 the record is used up at once: no object is made, and its byte is 1 as after a
    // marker that has run.
    EXPECT_EQ(spent->x, 0xFF);
    EXPECT_EQ(gmEvtRecLastByte(spent), 1);
}

}  // namespace
