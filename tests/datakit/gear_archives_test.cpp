// datakit's gear files: the gear archive's cell tables and texture bundle,
// the gear and belt model archives, and the fourth zone's second act.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_gear.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

namespace {

constexpr size_t kCellBytes = 22 * 22 * 8;

// The height/width byte i of cell (cx, cy) of a 22 x 22 cell table.
uint8_t cellByte(const DkBytes& table, int cx, int cy, int i) {
    return table[static_cast<size_t>((cy * 22 + cx) * 8 + i)];
}

TEST(GearArchives, TheGearArchiveHoldsTheCellTablesAndTheBundle) {
    const DkBytes a = dkStageFile("G_ZONE4/GMK/GMK_GEAR.KYB");
    ASSERT_EQ(word(a, 16), 19u);
    for (uint32_t i = 0; i < 16; i += 2)
        EXPECT_EQ(member(a, i).size(), kCellBytes) << i;
    EXPECT_EQ(member(a, 1).size(), 8u);
    const DkBytes disc = member(a, 16);
    ASSERT_EQ(disc.size(), kCellBytes);
    EXPECT_EQ(member(a, 17).size(), 22u * 22u);
    EXPECT_EQ(text(member(a, 18), 0, 4), "#TXB");
    // The disc: full at its centre, empty in its corners, a floor on top.
    EXPECT_EQ(cellByte(disc, 11, 11, 0), 0x88);
    EXPECT_EQ(cellByte(disc, 0, 0, 0), 0x00);
    const auto top = static_cast<int8_t>(member(a, 17)[1 * 22 + 11]);
    EXPECT_LE(std::abs(top), 3);
    // The teeth turn with the step: neighbouring steps differ, and step 0
    // is solid at its root everywhere.
    EXPECT_NE(member(a, 0), member(a, 2));
    EXPECT_NE(member(a, 2), member(a, 4));
    EXPECT_EQ(cellByte(member(a, 0), 11, 3, 0), 0x88);
    // The short archives of the refusal tests.
    EXPECT_EQ(word(dkGearArchive(18), 16), 18u);
    EXPECT_EQ(member(dkGearArchive(19, 100), 0).size(), 100u);
}

TEST(GearArchives, TheModelArchives) {
    const struct {
        const char* path;
        uint32_t count;
    } cases[] = {{"G_ZONE4/GMK/GMK_GEAR_MDL.KYB", 1},
                 {"G_ZONE4/GMK/GMK_GEAR2_MDL.KYB", 1},
                 {"G_ZONE4/GMK/GMK_GEAR2_OPT_MDL.KYB", 2},
                 {"G_ZONE4/GMK/GMK_BELT_CONV_MDL.KYB", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        expectMembersOfChunk(dkStageFile(c.path), c.count, "QZOB");
    }
    EXPECT_EQ(word(dkStageFile("G_ZONE4/GMK/GMK_GEAR_TEX.KYB"), 16), 2u);
    EXPECT_EQ(word(dkStageFile("G_ZONE4/GMK/GMK_BELT_CONV_TEX.KYB"), 16), 2u);
}

TEST(GearArchives, TheSecondActOfTheFourthZoneHoldsTheGearMachineAndBelts) {
    DkMapObjects act;
    ASSERT_TRUE(dkActObjects("zone42", &act));
    int turning = 0, rolling = 0, marks = 0, belts = 0, reversed = 0, walls = 0;
    int wheelsForGood = 0, wheelsUnwinding = 0;
    for (const DkMapEvent& e : act.events) {
        turning += e.type == 181;
        rolling += e.type == 182;
        marks += e.type == 183;
        walls += e.type == 248 && e.param[0] == 7;
        belts += e.type == 133;
        reversed += e.type == 133 && (e.param[0] & 0x80) != 0;
        if (e.type == 184) {
            wheelsForGood += e.param[3] == 0;
            wheelsUnwinding += e.param[2] == 7 && e.param[3] != 0;
        }
    }
    EXPECT_EQ(turning, 2);
    EXPECT_EQ(rolling, 2);
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(wheelsForGood, 1);
    EXPECT_EQ(wheelsUnwinding, 1);
    EXPECT_EQ(walls, 1);
    EXPECT_EQ(belts, 2);
    EXPECT_EQ(reversed, 1);
    EXPECT_GT(dkStageFile("G_ZONE4/MAP/ZONE42_MAP.KYB").size(), 64u);
    EXPECT_GT(word(dkStageFile("G_ZONE4/MAP/ZONE4_M.KYB"), 16), 0u);
}

}  // namespace
