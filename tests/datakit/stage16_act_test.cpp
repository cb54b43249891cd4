// datakit's final-stage act: one start, the five boss-data triggers in row
// order each past the arena before it, every arena's boss behind its
// trigger, the zone-4 run's window kept plain with its terrain repeating
// with the run's loop, the final arena as the final
// zone's act objects, and the map's size.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss_final.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"
#include "tools/datakit/dk_stage16.h"

namespace {

constexpr const char* kMapPath = "G_ZONEF/MAP/ZONEFB_MAP.KYB";
// The spawner types of rows 0-4.
constexpr uint16_t kSpawners[5] = {59, 58, 57, 56, 55};

DkMapObjects actObjects() {
    DkMapObjects objects;
    EXPECT_TRUE(dkActObjects("zonefb", &objects));
    return objects;
}

std::vector<const DkMapEvent*> ofType(const DkMapObjects& objects, uint16_t type) {
    std::vector<const DkMapEvent*> found;
    for (const DkMapEvent& e : objects.events)
        if (e.type == type)
            found.push_back(&e);
    return found;
}

TEST(Stage16Act, TheRowsTriggersComeInTurnEachPastTheArenaBefore) {
    const DkMapObjects objects = actObjects();
    // Two starts: stage 16's on the low floor, and one for the stages that
    // fight only the final boss (17-20) on the high floor before its arena.
    const std::vector<const DkMapEvent*> starts = ofType(objects, 80);
    ASSERT_EQ(2u, starts.size());
    const DkMapEvent& start = *starts[0];
    EXPECT_TRUE(start.flags & 0x8000);
    EXPECT_EQ(DK_STAGE16_ZONE1_FLOOR_Y - 16, start.y);
    EXPECT_EQ(16, start.param[0]);
    EXPECT_EQ(16, start.param[1]);
    const DkMapEvent& finalStart = *starts[1];
    EXPECT_TRUE(finalStart.flags & 0x8000);
    EXPECT_EQ(DK_STAGE16_HIGH_FLOOR_Y - 16, finalStart.y);
    EXPECT_EQ(17, finalStart.param[0]);
    EXPECT_EQ(20, finalStart.param[1]);
    EXPECT_GT(finalStart.x, dkStage16Arenas()[4].triggerX - 1280);
    EXPECT_LT(finalStart.x, dkStage16Arenas()[4].left);
    EXPECT_TRUE(ofType(objects, 163).empty()) << "no capsule in the final stage";

    const std::vector<const DkMapEvent*> triggers = ofType(objects, 283);
    const std::vector<DkStage16Arena> arenas = dkStage16Arenas();
    ASSERT_EQ(5u, triggers.size());
    ASSERT_EQ(5u, arenas.size());
    int32_t previousRight = start.x;
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const DkMapEvent& t = *triggers[row];
        // The row is the record's flags; its box spans the floor's height.
        EXPECT_EQ(row, t.flags);
        EXPECT_EQ(arenas[row].triggerX, t.x);
        // The floor the player passes the trigger on.
        const int32_t floors[5] = {DK_STAGE16_ZONE1_FLOOR_Y, DK_STAGE16_FLOOR_Y, DK_STAGE16_FLOOR_Y,
                                   DK_STAGE16_FLOOR_Y, DK_STAGE16_HIGH_FLOOR_Y};
        const int32_t floor = floors[row];
        const int32_t top = t.y + static_cast<int8_t>(t.param[1]);
        EXPECT_LE(top, floor - 128);
        EXPECT_GE(top + t.param[3], floor);
        // Past the previous arena's right side (its boss has released its
        // row by the time the player can pass it), before its own arena.
        EXPECT_GT(t.x, previousRight);
        EXPECT_LT(t.x, arenas[row].left);
        const std::vector<const DkMapEvent*> spawner = ofType(objects, kSpawners[row]);
        ASSERT_EQ(1u, spawner.size());
        EXPECT_GE(spawner[0]->x, arenas[row].left);
        EXPECT_LE(spawner[0]->x, arenas[row].right);
        EXPECT_LT(spawner[0]->y, floor);
        previousRight = arenas[row].right;
    }
    // The zone-4 run's window: the camera loops over 11000-12536 and the
    // player runs a screen ahead of it; no trigger or object on the way
    // (the other stages' start makes none).
    EXPECT_EQ(12536, arenas[3].right);
    for (const DkMapEvent& e : objects.events) {
        if (e.x > 11000 && e.type != 283 && e.type != 80) {
            EXPECT_GT(e.x, 12536 + 1280) << e.type;
        }
    }
    EXPECT_GT(arenas[4].triggerX, 12536 + 1280);
}

TEST(Stage16Act, EachArenaHoldsWhatItsBossNeeds) {
    const DkMapObjects objects = actObjects();
    const std::vector<DkStage16Arena> arenas = dkStage16Arenas();
    // A set area closing each of the first three arenas (all four sides),
    // its span the arena's, its bottom below the arena's floor: the zone-1
    // boss's shockwave stands at 3770, the zone-2 and -3 floors at 3840.
    // None in the zone-4 arena: its body starts in the run, beyond it, and
    // nothing would open it. The final arena's closes its left side, keeps
    // the map's top and its bottom under the high floor; one before it (out
    // of the spawn window's reach of it, so that it has ended when the next
    // comes) closes its right side short of the map's right wall, with floor
    // beyond it.
    const std::vector<const DkMapEvent*> areas = ofType(objects, 332);
    ASSERT_EQ(5u, areas.size());
    for (const DkMapEvent* a : areas) {
        EXPECT_FALSE(a->x >= arenas[3].left - 256 && a->x <= arenas[3].right) << a->x;
    }
    const DkMapEvent& right = *areas[3];
    const DkMapEvent& last = *areas[4];
    EXPECT_EQ(0xB, last.flags);
    EXPECT_EQ(arenas[4].left, last.x + 2 * static_cast<int8_t>(last.param[0]));
    EXPECT_EQ(0, last.y + 2 * static_cast<int8_t>(last.param[1]));
    EXPECT_GT(last.y + 2 * static_cast<int8_t>(last.param[1]) + 2 * last.param[3],
              DK_STAGE16_HIGH_FLOOR_Y);
    EXPECT_EQ(0x4, right.flags);
    EXPECT_LE(right.x, last.x - 128);
    EXPECT_EQ(arenas[4].right,
              right.x + 2 * (static_cast<int8_t>(right.param[0]) + right.param[2]));
    EXPECT_LE(arenas[4].right + 640, DK_STAGE16_WIDTH_BLOCKS * 64 - 64);
    const int32_t spans[3][2] = {{arenas[0].left, arenas[0].right},
                                 {arenas[1].left, arenas[1].right},
                                 {arenas[2].left, arenas[2].right}};
    const int32_t floors[3] = {3770, DK_STAGE16_FLOOR_Y, DK_STAGE16_FLOOR_Y};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DkMapEvent& a = *areas[i];
        EXPECT_EQ(0xF, a.flags);
        EXPECT_EQ(spans[i][0], a.x + 2 * static_cast<int8_t>(a.param[0]));
        EXPECT_EQ(spans[i][1], a.x + 2 * static_cast<int8_t>(a.param[0]) + 2 * a.param[2]);
        EXPECT_GE(a.y + 2 * static_cast<int8_t>(a.param[1]) + 2 * a.param[3], floors[i]);
    }
    // Zone 2: the shutters at its sides, three needle bases in the floor,
    // two bumper blocks.
    ASSERT_EQ(1u, ofType(objects, 261).size());
    ASSERT_EQ(1u, ofType(objects, 262).size());
    EXPECT_EQ(arenas[1].left, ofType(objects, 261)[0]->x);
    EXPECT_EQ(arenas[1].right, ofType(objects, 262)[0]->x);
    const std::vector<const DkMapEvent*> needles = ofType(objects, 263);
    ASSERT_EQ(3u, needles.size());
    for (const DkMapEvent* n : needles) {
        EXPECT_EQ(DK_STAGE16_FLOOR_Y, n->y);
        EXPECT_GT(n->x, arenas[1].left);
        EXPECT_LT(n->x, arenas[1].right);
    }
    EXPECT_EQ(2u, ofType(objects, 146).size() + ofType(objects, 147).size());
    // Zone 3: one controller; its shutters (-16 and +336 px, 224 px down)
    // stand on the floor at the arena's sides.
    ASSERT_EQ(1u, ofType(objects, 279).size());
    const DkMapEvent& ctrl = *ofType(objects, 279)[0];
    EXPECT_EQ(arenas[2].left, ctrl.x - 16);
    EXPECT_EQ(arenas[2].right, ctrl.x + 336);
    EXPECT_EQ(DK_STAGE16_FLOOR_Y, ctrl.y + 224);
    // The final arena: the final zone's act objects but its start, moved
    // to the end of the run at their own height (the boss's beam aims at
    // a height of the map, not of the arena).
    DkMapObjects own;
    ASSERT_TRUE(dkActObjects("bossfinal", &own));
    int shifted = 0;
    for (const DkMapEvent& o : own.events) {
        if (o.type == 80)
            continue;
        const std::vector<const DkMapEvent*> here = ofType(objects, o.type);
        ASSERT_EQ(1u, here.size()) << o.type;
        EXPECT_EQ(o.y, here[0]->y) << o.type;
        EXPECT_GT(here[0]->x, arenas[4].triggerX) << o.type;
        EXPECT_EQ(o.x - own.events[1].x, here[0]->x - ofType(objects, 281)[0]->x) << o.type;
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(o.param[p], here[0]->param[p]) << o.type;
        ++shifted;
    }
    EXPECT_EQ(3, shifted);
}

TEST(Stage16Act, TheZoneFourRunsStretchRepeatsWithItsLoopWindowOverALevelFloor) {
    // The run's camera jumps back 1536 px (24 blocks) from 12536 to 11000:
    // the columns a view sees around the window's ends, with the draw walk's
    // span (8 blocks) either side, must be the same 24 blocks apart in the
    // zone-4 band of rows (the zone-4 act's 8 rows, 1600 px down), or the
    // jump shows a seam in the floor's surroundings.
    const DkBytes archive = dkStageFile(kMapPath);
    ASSERT_GT(archive.size(), 64u);
    constexpr int kRepeat = (12536 - 11000) / 64;
    const int from = (11000 - 8 * 64 - 191 - 48) / 64;
    const int to = (12536 + 8 * 64 + 191) / 64 - kRepeat;
    const int top = DK_STAGE16_ZONE4_DROP / 64;
    const int floorRow = DK_STAGE16_MIDDLE_FLOOR_Y / 64;
    for (uint32_t m : {0u, 1u, 4u, 5u}) {
        SCOPED_TRACE(m);
        const DkBytes map = member(archive, m);
        int differ = 0, features = 0;
        for (int col = from; col <= to; ++col)
            for (int row = top; row < top + 8; ++row) {
                differ += mapCell(map, col, row) != mapCell(map, col + kRepeat, row);
                features += row < floorRow && mapCell(map, col, row) != 0;
            }
        EXPECT_EQ(0, differ);
        EXPECT_GT(features, 0) << "blocks a seam would show";
        // The floor solid along the run and, in both collision layers, the
        // row over it open: the run's floor is level, as in the zone-4 act
        // (its hills are drawn only).
        for (int col = from; col <= to + kRepeat; ++col) {
            EXPECT_NE(0, mapCell(map, col, floorRow)) << col;
            if (m >= 4) {
                EXPECT_EQ(0, mapCell(map, col, floorRow - 1)) << col;
            }
        }
    }
}

TEST(Stage16Act, ShiftingAListMovesEveryRecordAndLeavesOutTheNamedTypes) {
    const std::string list =
        "event 10 20 80 0x8000\nevent 30 40 283 2 -16 -128 32 255 7\n"
        "deco 5 6 20\nring 7 8\n";
    DkMapObjects moved;
    ASSERT_TRUE(dkParseMapObjects(dkShiftActObjects(list, 100, 1000, {80}), &moved));
    ASSERT_EQ(1u, moved.events.size());
    const DkMapEvent& e = moved.events[0];
    EXPECT_EQ(130, e.x);
    EXPECT_EQ(1040, e.y);
    EXPECT_EQ(283, e.type);
    EXPECT_EQ(2, e.flags);
    EXPECT_EQ(0xF0, e.param[0]);
    EXPECT_EQ(0x80, e.param[1]);
    EXPECT_EQ(255, e.param[3]);
    EXPECT_EQ(7, e.extra);
    ASSERT_EQ(1u, moved.decos.size());
    EXPECT_EQ(105, moved.decos[0].x);
    ASSERT_EQ(1u, moved.rings.size());
    EXPECT_EQ(1008, moved.rings[0].y);
    // A list it cannot read gives nothing rather than part of it.
    EXPECT_TRUE(dkShiftActObjects("event x\n", 1, 1).empty());
}

TEST(Stage16Act, TheStagesShareOneMapOfTheRunsSize) {
    const DkBytes map = dkStageFile(kMapPath);
    ASSERT_GT(map.size(), 64u);
    ASSERT_TRUE(dkActFile(kMapPath).has_value());
    EXPECT_EQ(*dkActFile(kMapPath), map);
    // The collision layer 0: width and height in blocks.
    const DkBytes layer = member(map, 4);
    ASSERT_GE(layer.size(), 4u);
    EXPECT_EQ(DK_STAGE16_WIDTH_BLOCKS, layer[0] | layer[1] << 8);
    EXPECT_EQ(DK_STAGE16_HEIGHT_BLOCKS, layer[2] | layer[3] << 8);
    // Every object inside the map.
    for (const DkMapEvent& e : actObjects().events) {
        EXPECT_GT(e.x, 0);
        EXPECT_LT(e.x, DK_STAGE16_WIDTH_BLOCKS * 64);
        EXPECT_GT(e.y, 0);
        EXPECT_LE(e.y, DK_STAGE16_FLOOR_Y);
    }
    for (int stage : {16, 17, 18, 20}) {
        const std::vector<std::string> paths = dkStageFilePaths(stage);
        EXPECT_NE(std::find(paths.begin(), paths.end(), kMapPath), paths.end()) << stage;
    }
}

}  // namespace
