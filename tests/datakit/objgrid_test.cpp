// The object-grid writer against bytes written out by hand from the format
// table, its text lists, and the sample act's grids read back as the stage
// reads them.
#include <gtest/gtest.h>

#include <cstring>

#include "game/stage/gm_evt.h"
#include "game/stage/gm_stage_load.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/game/stage/sample_act_grids.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_objgrid.h"

namespace {

TEST(ObjGrids, BytesMatchTheFormatTable) {
    DkMapObjects o;
    ASSERT_TRUE(
        dkParseMapObjects("# a comment line\n"
                          "event 300 10 0x102 0x8000 1 -2 3 255 0x506\n"
                          "event 5 6 7\n"
                          "deco 511 255 199\n"
                          "ring 0 1   # trailing comment\n",
                          &o));
    DkObjGrids g;
    ASSERT_TRUE(dkWriteObjGrids(2, 1, o, &g));
    // Width 2, height 1; block 0's list right after the two offsets, block
    // 1's after it.
    // clang-format off
    const DkBytes events = {
        2,    0,    1, 0,                            // 2 x 1 blocks
        12,   0,    0, 0,    26, 0,   0, 0,          // offsets of blocks 0 and 1
        1,    0,                                     // block 0: one record
        5,    6,    7, 0,    0,  0,   0, 0, 0, 0, 0, 0,
        1,    0,                                     // block 1: one record
        44,   10,   2, 1,    0,  0x80, 1, 0xFE, 3, 0xFF, 6, 5,
        0,    0,                                     // the shared empty list
    };
    // clang-format on
    EXPECT_EQ(g.events, events);
    const DkBytes decos = {2, 0, 1, 0, 18, 0, 0, 0, 12, 0, 0, 0, 1, 0, 255, 255, 199, 0, 0, 0};
    EXPECT_EQ(g.decos, decos) << "block 0 empty: the shared list after the records";
    const DkBytes rings = {2, 0, 1, 0, 12, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 1, 0, 0};
    EXPECT_EQ(g.rings, rings);
}

TEST(ObjGrids, LinesArcsAndRefusals) {
    DkMapObjects o;
    ASSERT_TRUE(dkParseMapObjects("rings 10 20 5 -1 3\narc 100 100 10 0 180 3\n", &o));
    ASSERT_EQ(o.rings.size(), 6u);
    EXPECT_EQ(o.rings[2].x, 20);
    EXPECT_EQ(o.rings[2].y, 18);
    EXPECT_EQ(o.rings[3].x, 110);
    EXPECT_EQ(o.rings[4].y, 110) << "90 degrees points down";
    EXPECT_EQ(o.rings[5].x, 90);
    for (const char* bad : {"event 1 2\n", "event 1 2 3 0 1\n", "ring 1 x\n", "wall 1 2\n",
                            "event 1 2 3 0 1 2 3 256\n", "arc 0 0 1 0 90 1\n"}) {
        SCOPED_TRACE(bad);
        DkMapObjects none;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(dkParseMapObjects(bad, &none));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("line 1"), std::string::npos);
    }
    DkMapObjects outside;
    outside.rings = {{512, 0}};
    DkObjGrids g;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dkWriteObjGrids(2, 1, outside, &g));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("outside"), std::string::npos);
}

// The sample act's map archive as the stage loader stores it, its grids
// copied by the spawner: the 30 rings, the start position made at load.
TEST(ObjGrids, TheSampleActReadsBack) {
    ExactBlock archive(dkSampleActMapArchive());
    kyHeapInit(1 << 20);
    gmStageFiles = GM_STAGE_FILES{};
    storeSampleActGrids(archive);
    testing::internal::CaptureStderr();
    gmEvtLoadMapLists();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gmEvtCountMapRings(), 30);
    const GM_MAP_OBJ_GRID* events = gmEvtGrids[GM_EVT_LIST_EVENTS];
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->width, 8);
    EXPECT_EQ(events->height, 2);
    const auto* bytes = reinterpret_cast<const uint8_t*>(events);
    const uint32_t block = 1 * 8 + 0;  // (64, 368) lies in block (0, 1)
    uint32_t at = 0;
    std::memcpy(&at, bytes + 4 + 4 * block, 4);
    const auto* start = reinterpret_cast<const GM_MAP_EVENT_REC*>(bytes + at + 2);
    EXPECT_EQ(start->x, 64);
    EXPECT_EQ(start->y, 368 - 256);
    EXPECT_EQ(start->type, 80);
    EXPECT_EQ(start->flags, GM_EVT_AT_LOAD);
    gmEvtReleaseMapLists();
    kyHeapDestroy();
}

}  // namespace
