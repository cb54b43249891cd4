// The stage-11 act's objects: the entrance area around the spawner, a chase
// route whose waypoints the body meets one after another, the stop inside
// the pillar arena, the arena's area centred on the controller's pillars,
// the capsule beyond the exit shutter; and the stage writer's map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss3.h"
#include "tools/datakit/dk_ending.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

namespace {

struct Box {
    int32_t left, right;
};
Box areaOf(const DkMapEvent& e) {
    const int32_t left = e.x + 2 * static_cast<int8_t>(e.param[0]);
    return Box{left, left + 2 * e.param[2]};
}

}  // namespace

TEST(Boss3Act, TheStageElevenActLeadsTheBodyFromTheEntranceIntoTheArena) {
    DkMapObjects objects;
    ASSERT_TRUE(dkActObjects("zone3boss", &objects));
    std::vector<DkMapEvent> route;
    const DkMapEvent* entrance = nullptr;
    const DkMapEvent* arenaArea = nullptr;
    const DkMapEvent* spawner = nullptr;
    const DkMapEvent* controller = nullptr;
    const DkMapEvent* capsule = nullptr;
    int starts = 0;
    for (const DkMapEvent& e : objects.events) {
        starts += e.type == 80;
        if (e.type == 278)
            route.push_back(e);
        entrance = e.type == 332 ? &e : entrance;
        arenaArea = e.type == 132 ? &e : arenaArea;
        spawner = e.type == 57 ? &e : spawner;
        controller = e.type == 279 ? &e : controller;
        capsule = e.type == 163 ? &e : capsule;
    }
    EXPECT_EQ(1, starts);
    ASSERT_NE(nullptr, entrance);
    ASSERT_NE(nullptr, arenaArea);
    ASSERT_NE(nullptr, spawner);
    ASSERT_NE(nullptr, controller);
    ASSERT_NE(nullptr, capsule);

    // The entrance locks left and right around the spawner.
    EXPECT_EQ(0x5, entrance->flags);
    const Box in = areaOf(*entrance);
    EXPECT_GT(spawner->x, in.left);
    EXPECT_LT(spawner->x, in.right);

    // The arena: its area's middle is the pillars' middle, between the
    // shutters the controller makes (16 px outside its 320-px pillar field).
    EXPECT_EQ(DK_BOSS3_ARENA_X, controller->x);
    EXPECT_EQ(DK_BOSS3_ARENA_Y, controller->y);
    const Box arena = areaOf(*arenaArea);
    EXPECT_EQ(DK_BOSS3_ARENA_LEFT, arena.left);
    EXPECT_EQ(DK_BOSS3_ARENA_RIGHT, arena.right);
    EXPECT_EQ(controller->x + 160, arena.left + (arena.right - arena.left) / 2);
    EXPECT_LT(arena.left, controller->x - 16);
    EXPECT_GT(arena.right, controller->x + 336);
    EXPECT_GT(arenaArea->x, controller->x - 16) << "closes once the player is past the shutter";
    EXPECT_GT(capsule->x, arena.right);

    // Fly the route as the waypoints steer: the body starts at the spawner
    // on the first waypoint, each meeting (64 px) aims it at the waypoint's
    // target, and it meets every waypoint in turn until the stop.
    ASSERT_GE(route.size(), 3u);
    std::sort(route.begin(), route.end(),
              [](const DkMapEvent& a, const DkMapEvent& b) { return a.x < b.x; });
    EXPECT_EQ(spawner->x, route.front().x);
    EXPECT_EQ(spawner->y, route.front().y);
    double x = spawner->x, y = spawner->y, vx = 0.0, vy = 0.0;
    size_t next = 0;
    for (int frame = 0; frame < 5000 && next < route.size(); ++frame) {
        const DkMapEvent& w = route[next];
        if (std::hypot(x - w.x, y - w.y) <= 64.0) {
            if (w.flags & 0x2)
                break;
            const double tx = w.x + static_cast<int8_t>(w.param[0]) * 64.0;
            const double ty = w.y + static_cast<int8_t>(w.param[1]) * 64.0;
            const double len = std::hypot(tx - x, ty - y);
            vx = (tx - x) / len * w.param[2] / 10.0;
            vy = (ty - y) / len * w.param[2] / 10.0;
            ++next;
            continue;
        }
        x += vx;
        y += vy;
    }
    ASSERT_LT(next, route.size()) << "the body met every waypoint";
    EXPECT_EQ(route.size() - 1, next);
    EXPECT_TRUE(route.back().flags & 0x2);
    for (size_t i = 1; i + 1 < route.size(); ++i)
        EXPECT_TRUE(route[i].flags & 0x1) << "it waits out of view for the player, " << i;
    // Every waypoint exists from the act's start on, wherever the player is:
    // one left unmade far ahead of a player who lags behind lets the body fly
    // on past it.
    for (const DkMapEvent& w : route)
        EXPECT_EQ(0x8800, w.flags & 0x8800) << "made at the start and kept, x " << w.x;
    // It stops inside the arena, clear of both shutters, above the floor.
    EXPECT_GT(x - 28, controller->x);
    EXPECT_LT(x + 28, controller->x + 320);
    EXPECT_LT(y + 24, 384);

    // The stage writer writes the act's map among stage 11's files.
    const std::vector<std::string> paths = dkStageFilePaths(11);
    EXPECT_NE(paths.end(), std::find(paths.begin(), paths.end(), "G_ZONE3/MAP/ZONE3BOSS_MAP.KYB"));
    const DkBytes map = dkStageFile("G_ZONE3/MAP/ZONE3BOSS_MAP.KYB");
    ASSERT_GT(map.size(), 64u);
    EXPECT_EQ("KYB", text(map, 1, 3));
}

// The archive shared with the ending: the figure's node-2 image and the
// carried quad's own image are two-halved (8 x 4), the others solid (4 x 4);
// the texture list names all four.
TEST(Boss3Act, TheSharedArchiveGivesNodeTwoAndThePartTwoHalvedImagesOfTheirOwn) {
    const DkBytes archive = dkStageFile("G_ZONE3/BOSS/BOSS03.KYB");
    const DkBytes textures = member(archive, 1);
    ASSERT_EQ(5u, word(textures, 16));
    EXPECT_EQ("#TXB", text(member(textures, 0), 0, 4));
    const uint32_t widths[4] = {4, 4, 8, 8};
    for (uint32_t i = 0; i < 4; ++i) {
        const DkBytes image = member(textures, 1 + i);
        EXPECT_EQ("GBIX", text(image, 0, 4)) << i;
        EXPECT_EQ(widths[i], word(image, 28) & 0xFFFF) << i;
    }
    EXPECT_NE(DK_ENDING_CARRIED_COLOURS[0], DK_ENDING_CARRIED_COLOURS[1]);
    EXPECT_NE(DK_ENDING_FIGURE_COLOURS[2][0], DK_ENDING_FIGURE_COLOURS[2][1]);
}
