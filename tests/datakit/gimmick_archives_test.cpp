// datakit's gimmick archives: what each family's files hold, and the
// sample act's gimmick records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_gimmick.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

namespace {

TEST(GimmickArchives, EachFamilysFilesHoldWhatItsReadersTake) {
    struct Case {
        const char* path;
        uint32_t count;
        const char* chunk;  // of every member
    };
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
        {"G_COM/GMK/GMK_NEEDLE_MDL.KYB", 1, "QZOB"},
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const DkBytes archive = dkStageFile(c.path);
        ASSERT_GE(archive.size(), 32u);
        ASSERT_EQ(word(archive, 16), c.count);
        for (uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(text(member(archive, i), 32, 4), c.chunk) << i;
    }
    // Motions differ in their length, so that each one ends on its own frame.
    const DkBytes motions = dkStageFile("G_COM/GMK/GMK_SPRING_MTN.KYB");
    EXPECT_NE(member(motions, 0), member(motions, 1));
    // The texture archives: the bundle, then the image.
    const DkBytes textures = dkStageFile("G_COM/GMK/GMK_ITEM_TEX.KYB");
    ASSERT_EQ(word(textures, 16), 2u);
    EXPECT_EQ(text(member(textures, 0), 0, 4), "#TXB");
    // Other families' files stay empty archives; other paths are none.
    EXPECT_EQ(word(dkStageFile("G_ZONE1/GMK/GMK_BRIDGE_MDL.KYB"), 16), 0u);
    EXPECT_FALSE(dkGimmickFile("G_COM/GMK/GMK_SPRING.KYB").has_value());
    EXPECT_FALSE(dkGimmickFile("G_COM/GMK/GMK_SPRING_XYZ.KYB").has_value());
}

TEST(GimmickArchives, TheSampleActHoldsTheGimmicks) {
    DkMapObjects objects;
    ASSERT_TRUE(dkParseMapObjects(dkSampleActObjects(), &objects));
    int springs = 0, panels = 0, checkpoints = 0, boxes = 0, starts = 0;
    bool waiting = false, hidden = false, floating = false;
    for (const DkMapEvent& e : objects.events) {
        springs += (e.type >= 70 && e.type <= 79) || e.type == 100 || e.type == 101;
        panels += e.type >= 107 && e.type <= 110;
        checkpoints += e.type == 129;
        boxes += e.type >= 63 && e.type <= 67 && !(e.flags & 0x2000);
        starts += e.type == 80;
        waiting |= e.type >= 70 && e.type <= 79 && (e.flags & 0x10);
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

}  // namespace
