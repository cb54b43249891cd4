// The stage-15 act: its objects (the start, the arena closed by its set area
// with the body's walls inside, the zone-4 boss's spawner over it, the
// capsule beyond the run's loop window), the run stretch's blocks repeating
// with the window in every map of the archive, and the stage writer giving
// every file of the stage's map list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/stage/gm_stage_asset.h"
#include "tests/datakit/kyb_read.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss4.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"

namespace {

constexpr const char* kMapPath = "G_ZONE4/MAP/ZONE4BOSS_MAP.KYB";

TEST(Boss4Act, TheStageFifteenActHoldsTheArenaTheSpawnerAndTheCapsule) {
    DkMapObjects objects;
    ASSERT_TRUE(dkActObjects("zone4boss", &objects));
    int starts = 0, areas = 0, spawners = 0, capsules = 0;
    int32_t left = 0, right = 0, bottom = 0, spawnerX = 0, capsuleX = 0;
    for (const DkMapEvent& e : objects.events) {
        starts += e.type == 80;
        if (e.type == 332) {
            ++areas;
            EXPECT_EQ(0xF, e.flags) << "all four sides";
            left = e.x + 2 * static_cast<int8_t>(e.param[0]);
            right = left + 2 * e.param[2];
            bottom = e.y + 2 * (static_cast<int8_t>(e.param[1]) + e.param[3]);
        }
        if (e.type == 56) {
            ++spawners;
            spawnerX = e.x;
        }
        if (e.type == 163) {
            ++capsules;
            capsuleX = e.x;
            EXPECT_EQ(DK_BOSS4_ACT_FLOOR_Y, e.y) << "on the floor";
        }
    }
    EXPECT_EQ(1, starts);
    EXPECT_EQ(1, areas);
    EXPECT_EQ(1, spawners);
    EXPECT_EQ(1, capsules);
    // The one-screen arena of the fixture's fights: the body's walls at
    // left + 74 and + 310 inside it, the spawner between them, the floor
    // (the body's rest 280 px and its boxes' 40 px) above the bottom limit.
    EXPECT_EQ(1000, left);
    EXPECT_EQ(1384, right);
    EXPECT_GT(spawnerX, left + 74);
    EXPECT_LT(spawnerX, left + 310);
    EXPECT_EQ(280 + 40, DK_BOSS4_ACT_FLOOR_Y);
    EXPECT_GT(bottom, DK_BOSS4_ACT_FLOOR_Y);
    // The body's station (3500) inside the map, the capsule beyond the
    // window's end and the view there.
    EXPECT_GT(capsuleX, 3972 + 191);
    EXPECT_LT(capsuleX, DK_BOSS4_ACT_BLOCKS * 64);
}

TEST(Boss4Act, TheRunStretchRepeatsWithTheLoopWindow) {
    const DkBytes archive = dkStageFile(kMapPath);
    ASSERT_GT(archive.size(), 64u);
    EXPECT_EQ(1472, DK_BOSS4_REPEAT_BLOCKS * 64);
    // The drawn front and back maps (members 0, 1) and the collision layers
    // (4, 5): the columns a view sees around the window's ends, with the
    // draw walk's span (8 blocks) either side, are the same 1472 px apart.
    const int from = (2500 - 8 * 64 - 191 - 48) / 64;
    const int to = (3972 + 8 * 64 + 191) / 64 - DK_BOSS4_REPEAT_BLOCKS;
    ASSERT_GE(from, DK_BOSS4_REPEAT_FROM);
    ASSERT_LT(to + DK_BOSS4_REPEAT_BLOCKS, DK_BOSS4_ACT_BLOCKS);
    for (uint32_t m : {0u, 1u, 4u, 5u}) {
        SCOPED_TRACE(m);
        const DkBytes map = member(archive, m);
        uint16_t size[2];
        std::memcpy(size, map.data(), 4);
        EXPECT_EQ(DK_BOSS4_ACT_BLOCKS, size[0]);
        EXPECT_EQ(8, size[1]);
        int differ = 0, features = 0;
        for (int col = from; col <= to; ++col)
            for (int row = 0; row < 8; ++row) {
                differ += mapCell(map, col, row) != mapCell(map, col + DK_BOSS4_REPEAT_BLOCKS, row);
                features += row < 5 && mapCell(map, col, row) != 0;
            }
        EXPECT_EQ(0, differ);
        EXPECT_GT(features, 0) << "blocks a seam would show";
        // The floor's top at y 320 over the whole act; the run's rows above
        // it open in the play field's layer.
        for (int col = 0; col < DK_BOSS4_ACT_BLOCKS; ++col) {
            EXPECT_NE(0, mapCell(map, col, 5)) << col;
            if (m == 4) {
                for (int row = 2; row < 5; ++row)
                    EXPECT_EQ(0, mapCell(map, col, row)) << col << ", " << row;
            }
        }
    }
}

TEST(Boss4Act, TheStageWriterGivesEveryFileOfTheMapList) {
    const std::vector<std::string> paths = dkStageFilePaths(15);
    const GM_STAGE_ASSET_LIST& list = gmStageAssetMap[15];
    ASSERT_GT(list.count, 6);
    EXPECT_EQ(std::string(kMapPath), list.records[0].path);
    for (int32_t i = 0; i < list.count; ++i) {
        std::string path = list.records[i].path;
        path.erase(0, path.find_first_not_of('/'));
        SCOPED_TRACE(path);
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end());
        const DkBytes file = dkStageFile(path);
        ASSERT_GE(file.size(), 32u);
        EXPECT_GT(word(file, 16), 0u) << "not an empty archive";
    }
    EXPECT_NE(std::find(paths.begin(), paths.end(), "G_ZONE4/BOSS/BOSS04.KYB"), paths.end());
}

}  // namespace
