// Dash panels and signs: the boost only on the ground, once a stay, by the
// panel's direction; the signs' angles and depth.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Puts a player on panels and counts the boosts in the reaction log, then checks how type numbers
// turn into angles. A panel boosts once per stay, and an airborne touch does not use that boost
// up. Signs share the idea of an angle by type but take no part in hit tests.
class DashPanel : public GimmickHarness {};

TEST_F(DashPanel, AirTouchesDoNotBoostLandingDoesInTheSameStay) {
    GM_PLY_WORK* player = makeTestPlayer(100, 240);
    ASSERT_NE(gmGmkDashPCreate(record(107), 100 * kPixel, 250 * kPixel, 0), nullptr);
    frames(3);
    EXPECT_EQ(reactions("gmPlyDashPanelBoost"), 0);
    // The player has not moved, so the stay that began in the air goes on; setting the ground flag
    // is the only change.
    player->obj.moveFlags |= GM_MOVE_ON_GROUND;
    frame();
    EXPECT_EQ(reactions("gmPlyDashPanelBoost"), 1);
    EXPECT_TRUE(called("cue DashPanel"));
}

TEST_F(DashPanel, StandingOnItBoostsOnceUntilAFrameOutside) {
    GM_PLY_WORK* player = makeTestPlayer(100, 240);
    player->obj.moveFlags |= GM_MOVE_ON_GROUND;
    ASSERT_NE(gmGmkDashPCreate(record(108), 100 * kPixel, 250 * kPixel, 0), nullptr);
    frames(5);
    EXPECT_EQ(reactions("gmPlyDashPanelBoost"), 1);
    EXPECT_EQ(lastReaction()->args[0], 1);
    player->obj.pos.x = 400 * kPixel;
    // A single frame out of reach ends the stay, so coming back earns a second boost.
    frame();
    player->obj.pos.x = 100 * kPixel;
    frames(2);
    EXPECT_EQ(reactions("gmPlyDashPanelBoost"), 2);
}

TEST_F(DashPanel, AnglesByTypeAndTheWallPanelsDirection) {
    struct Row {
        uint16_t type;
        uint16_t y, z;
    };
    // Angles use 0x10000 for a full turn: 0x4000 is 90 degrees, 0x8000 is 180 and 0xC000 is 270.
    const Row rows[] = {{107, 0, 0}, {108, 0x8000, 0}, {109, 0, 0xC000}, {110, 0x8000, 0x4000}};
    for (const Row& row : rows) {
        auto* w = reinterpret_cast<GM_GMK_WORK*>(gmGmkDashPCreate(record(row.type), 0, 0, 0));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->com.obj.angle.y, row.y) << row.type;
        EXPECT_EQ(w->com.obj.angle.z, row.z) << row.type;
        EXPECT_EQ(w->com.obj.pos.z, -32 * kPixel);
        EXPECT_TRUE(w->com.obj.dispFlags & GM_DISP_LOOP);
        EXPECT_TRUE(w->com.rectTouch.flags & GM_RECT_CONTACT);
        EXPECT_FALSE(w->com.rectDef.flags & GM_RECT_ACTIVE);
    }
    // Placed 300 px away from the four panels made at the origin, so only the new wall panel can
    // boost.
    GM_PLY_WORK* player = makeTestPlayer(300, 240);
    player->obj.moveFlags |= GM_MOVE_ON_GROUND;
    ASSERT_NE(gmGmkDashPCreate(record(109), 300 * kPixel, 240 * kPixel, 0), nullptr);
    frames(2);
    ASSERT_EQ(reactions("gmPlyDashPanelBoost"), 1);
    // The direction matches the type's distance from 107: 108 gave 1 above and 109 gives 2.
    EXPECT_EQ(lastReaction()->args[0], 2);
}

TEST_F(DashPanel, SignsTurnByQuartersAndHaveNoContact) {
    for (uint16_t type = 287; type <= 290; ++type) {
        GM_OBJ_WORK* sign = gmGmkDSignCreate(record(type), 0, 0, 0);
        ASSERT_NE(sign, nullptr);
        // Type 289, for example, is two quarters on: 2 * 0x4000 = 0x8000.
        EXPECT_EQ(sign->angle.z, (type - 287) * 0x4000);
        EXPECT_EQ(sign->pos.z, -224 * kPixel);
        EXPECT_TRUE(sign->objFlags & GM_OBJ_NO_HIT_RECTS);
    }
    GM_MAP_EVENT_REC* wrong = record(291);
    EXPECT_EQ(gmGmkDSignCreate(wrong, 0, 0, 0), nullptr);
    // The first type past the signs is refused and its record marked, unlike the tank's refusal,
    // which leaves the record alone.
    EXPECT_EQ(wrong->x, 0xFF);
}

}  // namespace
