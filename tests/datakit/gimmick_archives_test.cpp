// datakit's gimmick archives: what each family's files hold, and the
// sample act's gimmick records.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "game/stage/gm_stage_zone.h"
#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_gimmick.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

namespace {

// Takes each archive as dkStageFile returns it and checks its shape only: the member count, then
// the four-letter tag at byte 32 of each member. Nothing inside a model or motion is examined. The
// lines after the table spot-check what a count and a tag can't show, such as motions that differ
// and the layout of texture archives.
TEST(GimmickArchives, EachFamilysFilesHoldWhatItsReadersTake) {
    struct Case {
        const char* path;
        uint32_t count;
        const char* chunk;  // of every member
    };
    // Counts are exact, so a model, motion or material added to one of these archives needs its
    // row changed as well. The row for GMK_DYNAMITE_MAT.KYB, with 20 members, is the one material
    // row above 16; the next test leaves that path out by name.
    const Case cases[] = {
        {"G_COM/GMK/GMK_SPRING_MDL.KYB", 3, "QZOB"},
        {"G_COM/GMK/GMK_SPRING_MTN.KYB", 4, "QZMO"},
        {"G_COM/GMK/GMK_DASH_P_MDL.KYB", 1, "QZOB"},
        {"G_COM/GMK/GMK_DASH_P_MTN.KYB", 1, "QZMO"},
        {"G_COM/GMK/GMK_DASH_P_MAT.KYB", 1, "QZMA"},
        {"G_COM/GMK/GMK_P_MARKER_MDL.KYB", 1, "QZOB"},
        {"G_COM/GMK/GMK_P_MARKER_MTN.KYB", 2, "QZMO"},
        {"G_COM/GMK/GMK_P_MARKER_MAT.KYB", 1, "QZMA"},
        {"G_COM/GMK/GMK_ITEM_MDL.KYB", 3, "QZOB"},
        {"G_COM/GMK/GMK_GOAL_PNL_MDL.KYB", 1, "QZOB"},
        {"G_COM/GMK/GMK_SS_RING_MDL.KYB", 1, "QZOB"},
        {"G_COM/GMK/GMK_NEEDLE_MDL.KYB", 3, "QZOB"},
        {"G_COM/GMK/GMK_ANIMAL_MDL.KYB", 5, "QZOB"},
        {"G_COM/GMK/GMK_ANIMAL_MTN.KYB", 15, "QZMO"},
        {"G_ZONE3/GMK/GMK_DSIGN_MDL.KYB", 1, "QZOB"},
        {"G_COM/GMK/GMK_CAPSULE_MDL.KYB", 3, "QZOB"},
        {"G_COM/GMK/GMK_CAPSULE_MTN.KYB", 2, "QZMO"},
        {"G_ZONE3/GMK/GMK_SWITCH3_MDL.KYB", 2, "QZOB"},
        {"G_ZONE3/GMK/GMK_SWITCH3_MAT.KYB", 1, "QZMA"},
        {"G_ZONE4/GMK/GMK_SWITCH4_MDL.KYB", 2, "QZOB"},
        {"G_ZONE3/GMK/GMK_SW_WALL3_MDL.KYB", 3, "QZOB"},
        {"G_ZONE3/GMK/GMK_SW_WALL3_MAT.KYB", 1, "QZMA"},
        {"G_ZONE4/GMK/GMK_SW_WALL4_MDL.KYB", 3, "QZOB"},
        {"G_ZONE3/GMK/GMK_SPEAR_MDL.KYB", 3, "QZOB"},
        {"G_ZONE3/GMK/GMK_ROCK_MDL.KYB", 2, "QZOB"},
        {"G_ZONE3/GMK/GMK_ROCK_MTN.KYB", 2, "QZMO"},
        {"G_ZONE3/GMK/GMK_WATER_SLIDER_MDL.KYB", 13, "QZOB"},
        {"G_ZONE3/GMK/GMK_WATER_SLIDER_MTN.KYB", 3, "QZMO"},
        {"G_ZONE3/GMK/GMK_WATER_SLIDER_MAT.KYB", 13, "QZMA"},
        {"G_ZONE3/GMK/GMK_TRUCK_MDL.KYB", 2, "QZOB"},
        {"G_ZONE3/GMK/GMK_TRUCK_MTN.KYB", 5, "QZMO"},
        {"G_ZONE3/GMK/GMK_RAILEND_MDL.KYB", 2, "QZOB"},
        {"G_ZONE3/GMK/GMK_TORCH_MDL.KYB", 1, "QZOB"},
        {"G_ZONE2/GMK/GMK_TP_TURN_MDL.KYB", 12, "QZOB"},
        {"G_ZONE2/GMK/GMK_FLIPPER_MDL.KYB", 4, "QZOB"},
        {"G_ZONE2/GMK/GMK_FLIPPER_MAT.KYB", 2, "QZMA"},
        {"G_ZONE2/GMK/GMK_BUMPER_MDL.KYB", 7, "QZOB"},
        {"G_ZONE2/GMK/GMK_BUMPER_MTN.KYB", 2, "QZMO"},
        {"G_ZONE2/GMK/GMK_BUMPER_MAT.KYB", 6, "QZMA"},
        {"G_ZONE2/GMK/GMK_CANNON_MDL.KYB", 2, "QZOB"},
        {"G_ZONE2/GMK/GMK_BOBBIN_MDL.KYB", 1, "QZOB"},
        {"G_ZONE2/GMK/GMK_BOBBIN_MTN.KYB", 2, "QZMO"},
        {"G_ZONE2/GMK/GMK_BOBBIN_MAT.KYB", 1, "QZMA"},
        {"G_ZONE2/GMK/GMK_SP_CTPLT_MDL.KYB", 1, "QZOB"},
        {"G_ZONE2/GMK/GMK_SP_CTPLT_MTN.KYB", 3, "QZMO"},
        {"G_ZONE2/GMK/GMK_SP_CTPLT_MAT.KYB", 2, "QZMA"},
        {"G_ZONE2/GMK/GMK_TP_TURN_MAT.KYB", 12, "QZMA"},
        {"G_ZONE2/GMK/GMK_TP_TURN_8_MAT.KYB", 6, "QZMA"},
        {"G_ZONE2/GMK/GMK_TRUMPSTAGE_S_MDL.KYB", 1, "QZOB"},
        {"G_ZONE2/GMK/GMK_TRUMPSTAGE_C9_MDL.KYB", 1, "QZOB"},
        {"G_ZONE2/GMK/GMK_TRUMPSTAGE_MTN.KYB", 3, "QZMO"},
        {"G_ZONE2/GMK/GMK_TRUMPSTAGE_MAT.KYB", 3, "QZMA"},
        {"G_ZONE2/GMK/GMK_TRUMPROAD_MDL.KYB", 1, "QZOB"},
        {"G_ZONE2/GMK/GMK_TRUMPROAD_MTN.KYB", 10, "QZMO"},
        {"G_ZONE2/GMK/GMK_STOPPER_MDL.KYB", 2, "QZOB"},
        {"G_ZONE2/GMK/GMK_STOPPER_MAT.KYB", 2, "QZMA"},
        {"G_ZONE2/GMK/GMK_SLOT_MDL.KYB", 4, "QZOB"},
        {"G_ZONE2/GMK/GMK_SLOT_MAT.KYB", 1, "QZMA"},
        {"G_ZONE1/GMK/GMK_LAND_1_MDL.KYB", 4, "QZOB"},
        {"G_ZONE2/GMK/GMK_LAND_2_MDL.KYB", 4, "QZOB"},
        {"G_ZONE2/GMK/GMK_LAND_2_MTN.KYB", 4, "QZMO"},
        {"G_ZONE2/GMK/GMK_LAND_2_MAT.KYB", 4, "QZMA"},
        {"G_ZONE3/GMK/GMK_LAND_3_MDL.KYB", 4, "QZOB"},
        {"G_ZONE3/GMK/GMK_LAND_3_MAT.KYB", 1, "QZMA"},
        {"G_ZONE4/GMK/GMK_LAND_4_MDL.KYB", 4, "QZOB"},
        {"G_ZONEF/GMK/GMK_LAND_F_MDL.KYB", 4, "QZOB"},
        {"G_ZONEF/GMK/GMK_LAND_F_MAT.KYB", 4, "QZMA"},
        {"G_ZONE1/GMK/GMK_B_WALL1_MDL.KYB", 10, "QZOB"},
        {"G_ZONE2/GMK/GMK_B_WALL2_MDL.KYB", 10, "QZOB"},
        {"G_ZONE3/GMK/GMK_B_WALL3_MDL.KYB", 10, "QZOB"},
        {"G_ZONE4/GMK/GMK_B_WALL4_MDL.KYB", 10, "QZOB"},
        {"G_ZONE1/GMK/GMK_B_OBJ_1_MDL.KYB", 4, "QZOB"},
        {"G_ZONE2/GMK/GMK_B_OBJ_2_MDL.KYB", 4, "QZOB"},
        {"G_ZONE3/GMK/GMK_B_OBJ_3_MDL.KYB", 4, "QZOB"},
        {"G_ZONE1/GMK/GMK_B_LAND1_MDL.KYB", 4, "QZOB"},
        {"G_ZONE1/GMK/GMK_B_LAND1_MTN.KYB", 2, "QZMO"},
        {"G_ZONE2/GMK/GMK_SHUTTER_MDL.KYB", 1, "QZOB"},
        {"G_ZONEF/GMK/GMK_SHUTTER_F_MDL.KYB", 3, "QZOB"},
        {"G_ZONEF/GMK/GMK_SHUTTER_F_MAT.KYB", 2, "QZMA"},
        {"G_ZONE4/GMK/GMK_UP_BMPR_MDL.KYB", 1, "QZOB"},
        {"G_ZONE4/GMK/GMK_STEAMPIPE_MDL.KYB", 14, "QZOB"},
        {"G_ZONEF/GMK/GMK_STEAMPIPE_F_MDL.KYB", 10, "QZOB"},
        {"G_ZONE3/GMK/GMK_PRESSWALL_MDL.KYB", 3, "QZOB"},
        {"G_ZONE4/GMK/GMK_PRESSWALL4_MDL.KYB", 5, "QZOB"},
        {"G_ZONE4/GMK/GMK_PRESSWALL4_MTN.KYB", 1, "QZMO"},
        {"G_ZONE4/GMK/GMK_PRESSWALL4_MAT.KYB", 1, "QZMA"},
        {"G_ZONE4/GMK/GMK_P_PILLAR_MDL.KYB", 5, "QZOB"},
        {"G_ZONE4/GMK/GMK_P_PILLAR_MAT.KYB", 2, "QZMA"},
        {"G_ZONE4/GMK/GMK_P_STEAM_MDL.KYB", 13, "QZOB"},
        {"G_ZONE4/GMK/GMK_PISTON_MDL.KYB", 2, "QZOB"},
        {"G_ZONE4/GMK/GMK_SEESAW_MDL.KYB", 2, "QZOB"},
        {"G_ZONE1/GMK/GMK_BRIDGE_MDL.KYB", 3, "QZOB"},
        {"G_ZONE1/GMK/GMK_T_ROPE_MDL.KYB", 3, "QZOB"},
        {"G_ZONE1/GMK/GMK_T_ROPE_MTN.KYB", 1, "QZMO"},
        {"G_ZONE1/GMK/GMK_PULLEY_MDL.KYB", 6, "QZOB"},
        {"G_ZONE1/GMK/GMK_PULLEY_MTN.KYB", 6, "QZMO"},
        {"G_ZONE3/GMK/GMK_DYNAMITE_MDL.KYB", 27, "QZOB"},
        {"G_ZONE3/GMK/GMK_DYNAMITE_MAT.KYB", 20, "QZMA"},
        {"G_ZONE3/GMK/GMK_D_TANK_MDL.KYB", 3, "QZOB"},
        {"G_ZONE3/GMK/GMK_D_TANK_MAT.KYB", 1, "QZMA"},
        {"G_ZONE3/GMK/GMK_CANDLE_MDL.KYB", 1, "QZOB"},
        {"G_ZONE3/GMK/GMK_B3_PILLAR_MDL.KYB", 8, "QZOB"},
        {"G_ZONEF/GMK/GMK_B3_PILLAR_F_MDL.KYB", 8, "QZOB"},
        {"G_ZONEF/GMK/GMK_B3_PILLAR_F_MAT.KYB", 4, "QZMA"},
    };
    // An ASSERT that fails inside expectMembersOfChunk returns from that helper alone, so the loop
    // goes on and one run reports every bad path. The helper's own messages carry at most a member
    // index, hence the trace with the path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        expectMembersOfChunk(dkStageFile(c.path), c.count, c.chunk);
    }
    // Motions differ in their length, so that each one ends on its own frame.
    const DkBytes motions = dkStageFile("G_COM/GMK/GMK_SPRING_MTN.KYB");
    // Compares the first two of the four members byte for byte. It proves that they differ, not
    // that the length is what differs.
    EXPECT_NE(member(motions, 0), member(motions, 1));
    // The texture archives: the bundle, then the image.
    const DkBytes textures = dkStageFile("G_COM/GMK/GMK_ITEM_TEX.KYB");
    // Has to be fatal: member() reads the entry table without checking the index, so the next
    // check may only run once the entries are known to exist.
    ASSERT_EQ(word(textures, 16), 2u);
    // The bundle's tag stands at byte 0 of its member, unlike the tags in the table above, which
    // stand at byte 32.
    EXPECT_EQ(text(member(textures, 0), 0, 4), "#TXB");
    // The card panels share one texture archive.
    EXPECT_EQ(word(dkStageFile("G_ZONE2/GMK/GMK_TRUMPSTAGE_TEX.KYB"), 16), 2u);
    // Other families' files stay empty archives; other paths are none.
    EXPECT_EQ(word(dkStageFile("G_ZONE1/GMK/GMK_UNKNOWN_MDL.KYB"), 16), 0u);
    // The result is an optional. A path with no kind suffix, or with one that isn't known such as
    // _XYZ, gives no value at all, while the unknown family above, whose _MDL suffix is known,
    // still gives an archive with a count of 0.
    EXPECT_FALSE(dkGimmickFile("G_COM/GMK/GMK_SPRING.KYB").has_value());
    EXPECT_FALSE(dkGimmickFile("G_COM/GMK/GMK_SPRING_XYZ.KYB").has_value());
}

// A model binds a material-motion archive into a table of 16 (one member a
// motion); no material archive a stage loads holds more, which would be
// left out with a line at every load. The fuse pieces bind one member each
// (a member per piece kind), so their archive may hold more.
TEST(GimmickArchives, NoMaterialArchiveOutgrowsTheMaterialTable) {
    // Left out by its full path, so a renamed archive would fall under the limit of 16 again and
    // fail with its 20 members.
    const std::string byMember = "G_ZONE3/GMK/GMK_DYNAMITE_MAT.KYB";
    int archives = 0;
    // Goes by the paths the stages list rather than by a table here, so a material archive newly
    // listed for a stage is checked without a change to this test. A path that several stages list
    // is checked and counted once for each of them.
    for (int stage = 0; stage < GM_STAGE_COUNT; ++stage)
        for (const std::string& path : dkStageFilePaths(stage)) {
            // The length test must come first. The size is unsigned, so for a path shorter than
            // the 8 characters of the suffix the subtraction would wrap round and compare would
            // throw.
            if (path.size() < 8 || path.compare(path.size() - 8, 8, "_MAT.KYB") != 0 ||
                path == byMember)
                continue;
            ++archives;
            EXPECT_LE(word(dkStageFile(path), 16), 16u) << path;
        }
    // Without this the test would pass having checked nothing, for instance if the path lists came
    // back empty or the suffix changed.
    EXPECT_GT(archives, 10);
}

// Tallies the act's events by type in one pass, before the records are packed into a map file. The
// totals are exact, so placing or removing one of these objects in zone11 means updating them.
TEST(GimmickArchives, TheSampleActHoldsTheGimmicks) {
    DkMapObjects objects;
    ASSERT_TRUE(dkActObjects("zone11", &objects));
    int springs = 0, panels = 0, checkpoints = 0, boxes = 0, starts = 0;
    bool waiting = false, hidden = false, floating = false;
    for (const DkMapEvent& e : objects.events) {
        // Each condition adds 0 or 1. Types 100 and 101 count as springs here, but the two flag
        // checks on springs below look at 70 to 79 only.
        springs += (e.type >= 70 && e.type <= 79) || e.type == 100 || e.type == 101;
        panels += e.type >= 107 && e.type <= 110;
        checkpoints += e.type == 129;
        // Records with bit 0x2000 are kept out of the total but can still set floating below: type
        // 64 with flags 0x2001 adds no box and yet counts as floating.
        boxes += e.type >= 63 && e.type <= 67 && !(e.flags & 0x2000);
        starts += e.type == 80;
        waiting |= e.type >= 70 && e.type <= 79 && (e.flags & 0x10);
        // Bit 0x1 is read by type: on types 70 to 79 it marks a hidden spring, on types 63 to 67 a
        // floating box. A flag test therefore needs its type range beside it.
        hidden |= e.type >= 70 && e.type <= 79 && (e.flags & 0x1);
        floating |= e.type >= 63 && e.type <= 67 && (e.flags & 0x1);
    }
    EXPECT_EQ(springs, 12);
    EXPECT_EQ(panels, 4);
    EXPECT_EQ(checkpoints, 3);
    EXPECT_EQ(boxes, 6);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(floating);
}

TEST(GimmickArchives, TheSampleActHoldsPlatformsSpikesAndBreakables) {
    DkMapObjects objects;
    ASSERT_TRUE(dkActObjects("zone11", &objects));
    // Indexing a type that never occurred inserts a zero, so a missing object shows up below as a
    // count of 0 against 1 instead of an error.
    std::map<uint16_t, int> count;
    std::set<int> speeds;
    bool diagonal = false, triggered = false, falling = false;
    for (const DkMapEvent& e : objects.events) {
        ++count[e.type];
        if (e.type == 81 || e.type == 82) {
            // The low two bits hold the speed, so only the values 0 to 3 are possible, and a set
            // of size 4 means that each of them occurs. Types 81 and 82 feed the same set.
            speeds.insert(e.flags & 3);
            // The flag alone isn't enough: both parameters must be nonzero on the same record, so
            // a platform that moves along one axis doesn't pass as diagonal.
            diagonal |= (e.flags & 0x8) && e.param[2] != 0 && e.param[3] != 0;
            triggered |= (e.flags & 0x4) != 0;
            falling |= (e.flags & 0x40) != 0;
        }
    }
    for (uint16_t type : {82, 83, 128, 91, 92, 93, 94, 97, 134, 272, 130, 124, 125})
        EXPECT_EQ(count[type], 1) << type;
    // With the single record of type 82 this makes seven platforms, which between them must supply
    // all four speeds and the three behaviours checked below.
    EXPECT_EQ(count[81], 6);
    EXPECT_EQ(speeds.size(), 4u);
    EXPECT_TRUE(diagonal);
    EXPECT_TRUE(triggered);
    EXPECT_TRUE(falling);
}

}  // namespace

namespace {

// Runs one tally over both acts and then asserts only the counters that belong to the act at hand.
// The other counters are not checked, so a stray object of the other act's kinds would go
// unnoticed.
TEST(GimmickArchives, TheSecondZonesActsHoldTheirGimmicks) {
    for (const int stage : {5, 6}) {
        SCOPED_TRACE(stage);
        DkMapObjects objects;
        ASSERT_TRUE(dkActObjects(stage == 5 ? "zone22" : "zone23", &objects));
        int frames = 0, panels = 0, blocks = 0, stoppers = 0, machines = 0, starts = 0;
        int flippers = 0, bumpers = 0, bumperBlocks = 0, cannons = 0, bobbins = 0, catapults = 0;
        for (const DkMapEvent& e : objects.events) {
            frames += e.type >= 302 && e.type <= 304;
            // The two ranges leave out 312 and 313 on purpose: the third zone's test counts those
            // types as an area and a trigger.
            panels += (e.type >= 308 && e.type <= 311) || (e.type >= 314 && e.type <= 317);
            blocks += e.type == 295;
            stoppers += e.type == 141 || e.type == 142;
            machines += e.type == 172;
            starts += e.type == 80;
            flippers += e.type >= 169 && e.type <= 171;
            // Only records whose second parameter is 1 are counted, so a bumper of these types
            // with another value there doesn't add to the three expected.
            bumpers += e.type >= 164 && e.type <= 167 && e.param[1] == 1;
            bumperBlocks += e.type >= 146 && e.type <= 155;
            cannons += e.type == 161;
            // A hero caught in the cannon sinks to the barrel's middle (4.5 px
            // above the record) before he aims: the middle must lie no lower
            // than where he stands on the ledge under it (192 - 13 px).
            if (e.type == 161) {
                // Worked in units of 1/4096 px, which keeps the half pixel exact: 0x4800 is 18432,
                // or 4.5 x 4096. The limit is 179 x 4096 = 733184. A record at y 183 gives 731136
                // and passes; one at y 184 gives 735232 and fails, as y grows downward.
                EXPECT_LE(e.y * 4096 - 0x4800, (192 - 13) * 4096)
                    << "the cannon's barrel is too low";
            }
            bobbins += e.type == 168;
            catapults += e.type >= 178 && e.type <= 180;
        }
        EXPECT_EQ(starts, 1);
        if (stage == 5) {
            EXPECT_EQ(frames, 4);
            EXPECT_EQ(panels, 8);
            EXPECT_EQ(blocks, 1);
        } else {
            EXPECT_EQ(stoppers, 2);
            EXPECT_EQ(machines, 1);
            EXPECT_EQ(flippers, 3);
            EXPECT_EQ(bumpers, 3);
            EXPECT_EQ(bumperBlocks, 10);
            EXPECT_EQ(cannons, 1);
            EXPECT_EQ(bobbins, 2);
            EXPECT_EQ(catapults, 3);
        }
    }
    // Being longer than 64 bytes, the file holds more than the 32-byte header and two 16-byte
    // entries. The records in it are not read back here; the counts above come from the act's
    // objects.
    EXPECT_GT(dkStageFile("G_ZONE2/MAP/ZONE22_MAP.KYB").size(), 64u);
    EXPECT_GT(dkStageFile("G_ZONE2/MAP/ZONE23_MAP.KYB").size(), 64u);
    EXPECT_GT(word(dkStageFile("G_ZONE2/MAP/ZONE2_M.KYB"), 16), 0u);
}

}  // namespace

namespace {

TEST(GimmickArchives, TheThirdZonesActsHoldTheirGimmicks) {
    DkMapObjects act2;
    ASSERT_TRUE(dkActObjects("zone32", &act2));
    int pieces = 0, dynamite = 0, walls = 0, candles = 0, areas = 0, triggers = 0;
    for (const DkMapEvent& e : act2.events) {
        pieces += e.type == 305;
        dynamite += e.type == 306;
        walls += e.type == 307;
        candles += e.type == 297;
        areas += e.type == 312;
        // Three types share one total, so swapping one trigger type for another would still give
        // 4.
        triggers += e.type == 300 || e.type == 301 || e.type == 313;
    }
    EXPECT_EQ(pieces, 5);
    EXPECT_EQ(dynamite, 1);
    EXPECT_EQ(walls, 1);
    EXPECT_EQ(candles, 2);
    EXPECT_EQ(areas, 1);
    EXPECT_EQ(triggers, 4);
    DkMapObjects act3;
    ASSERT_TRUE(dkActObjects("zone33", &act3));
    // The tank's water is the act's one level: while its sequence runs (the
    // hero within 300 px of it in y) the surface stands 48 px above the
    // tank everywhere. The hero on the floor (y 370) is out of that reach
    // and above that surface.
    int tanks = 0, gates = 0;
    for (const DkMapEvent& e : act3.events) {
        tanks += e.type == 217;
        gates += e.type == 216;
        if (e.type == 217) {
            // The distance must exceed 300, so y 671 is the first that passes; y 670 gives exactly
            // 300 and fails.
            EXPECT_GT(e.y - 370, 300) << "the floor is within the tank's reach";
            // Asks for the surface to lie more than 10 px below the floor, so y must be above 428.
            // The reach check already demands more than that, but this one would still matter if
            // the reach were made smaller.
            EXPECT_GT(e.y - 48, 370 + 10) << "the tank's water would cover the floor";
        }
    }
    // Also makes sure that the two position checks ran, since they sit inside the loop and are
    // skipped when no record has type 217.
    EXPECT_EQ(tanks, 1);
    EXPECT_EQ(gates, 1);
    EXPECT_GT(dkStageFile("G_ZONE3/MAP/ZONE32_MAP.KYB").size(), 64u);
    EXPECT_GT(dkStageFile("G_ZONE3/MAP/ZONE33_MAP.KYB").size(), 64u);
    EXPECT_GT(word(dkStageFile("G_ZONE3/MAP/ZONE3_M.KYB"), 16), 0u);
}

}  // namespace
