// The collision writer against records written out by hand from the format
// table, and the sample act's files read back as the stage reads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/include/gm_map_coll_info.h"
#include "game/stage/gm_map_coll.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_map.h"

namespace {

// The 45-degree "up" tile's cell in the top right corner: column i solid
// from row 7 - i down (row 7 - i is 7 - i into the cell: height 7 - i, the
// last column full, 0x8), row i solid from column 7 - i right (width 7 - i,
// the last row full); the surface rises 45 degrees to the right: 32/256.
const uint8_t kUpCorner[8] = {0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x88};
constexpr uint8_t kUpAngle = 0x20;

TEST(CollTiles, TheUpTileMatchesTheFormatTable) {
    const std::vector<DkCollTile> tiles = dkCollSampleTiles();
    ASSERT_EQ(tiles[3].name, "up");
    const DkCollTables t = dkWriteCollTables(tiles);
    ASSERT_EQ(t.heights.size(), 4 + 7 * 512u);
    ASSERT_EQ(t.angles.size(), 4 + 7 * 64u);
    ASSERT_EQ(t.attributes.size(), 4 + 7 * 64u);
    for (const DkBytes* table : {&t.heights, &t.angles, &t.attributes})
        EXPECT_EQ(DkBytes(table->begin(), table->begin() + 4), (DkBytes{7, 0, 0, 0}));
    auto cell = [&](int tile, int cx, int cy) {
        const size_t at = 4 + size_t(tile) * 512 + size_t(cy * 8 + cx) * 8;
        return DkBytes(t.heights.begin() + long(at), t.heights.begin() + long(at + 8));
    };
    auto angle = [&](int tile, int cx, int cy) { return t.angles[4 + tile * 64 + cy * 8 + cx]; };
    EXPECT_EQ(cell(3, 7, 0), DkBytes(std::begin(kUpCorner), std::end(kUpCorner)));
    EXPECT_EQ(angle(3, 7, 0), kUpAngle);
    EXPECT_EQ(cell(3, 0, 0), DkBytes(8, 0x00)) << "above the slope";
    EXPECT_EQ(cell(3, 7, 7), DkBytes(8, 0x88)) << "under it";
    EXPECT_EQ(angle(3, 0, 7), kUpAngle) << "every diagonal cell";
    // The one-way tile: the top row of cells full and one way, the rest empty.
    for (int c = 0; c < 64; ++c) {
        EXPECT_EQ(cell(6, c % 8, c / 8), DkBytes(8, c < 8 ? 0x88 : 0x00)) << c;
        EXPECT_EQ(t.attributes[4 + 6 * 64 + c], c < 8 ? 1 : 0) << c;
        EXPECT_EQ(angle(6, c % 8, c / 8), 0) << c;
    }
    // A ceiling: the lowest full cell of the slab faces down.
    EXPECT_EQ(angle(5, 3, 2), 0x80);
    EXPECT_EQ(angle(5, 3, 0), 0x00);
    // Runs from the top and the left edge: row 0, columns 0-2 solid. Columns
    // 0-2 are solid 1 pixel from the top (-1, 0xF), row 0 three from the left
    // (-3, 0xD).
    DkCollTile nub;
    nub.rows[0] = 0x07;
    DkCollCell c;
    ASSERT_TRUE(dkCollCell(nub, 0, 0, &c));
    EXPECT_EQ(DkBytes(c.bytes, c.bytes + 8), (DkBytes{0xFD, 0xF0, 0xF0, 0, 0, 0, 0, 0}));
}

TEST(CollTiles, ALineThatIsNotOneRunIsRefused) {
    DkCollTile hole;
    hole.name = "hole";
    for (int y = 0; y < 64; ++y)
        hole.rows[size_t(y)] = ~uint64_t(0);
    hole.rows[3] &= ~uint64_t(0x10);  // pixel (4, 3) empty inside the solid
    DkCollCell cell;
    EXPECT_FALSE(dkCollCell(hole, 0, 0, &cell));
    EXPECT_TRUE(dkCollCell(hole, 1, 0, &cell));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(dkWriteCollTables({hole}).heights.empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("hole"), std::string::npos);
}

TEST(CollTiles, BlockMapsFromTextGrids) {
    const std::vector<DkCollTile> tiles = dkCollSampleTiles();
    const DkBlockMap map = dkParseBlockMap("full up:r1 .\nhalf:fx:fy down:r3:fx oneway\n", tiles);
    ASSERT_EQ(map.width, 3);
    ASSERT_EQ(map.height, 2);
    EXPECT_EQ(map.cells, (std::vector<uint16_t>{1, 0x1003, 0, 0xC002, 0x7004, 6}));
    EXPECT_EQ(dkWriteBlockMap(map),
              (DkBytes{3, 0, 2, 0, 1, 0, 3, 0x10, 0, 0, 2, 0xC0, 4, 0x70, 6, 0}));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(dkParseBlockMap("full nothing\n", tiles).cells.empty());
    EXPECT_TRUE(dkParseBlockMap("full full\nfull\n", tiles).cells.empty());
    EXPECT_TRUE(dkParseBlockMap("full:r4\n", tiles).cells.empty());
    testing::internal::GetCapturedStderr();
}

TEST(CollTiles, AnEmptyObjectGrid) {
    // 2 x 1 blocks: two offsets to the one empty list behind them.
    EXPECT_EQ(dkWriteEmptyObjGrid(2, 1), (DkBytes{2, 0, 1, 0, 12, 0, 0, 0, 12, 0, 0, 0, 0, 0}));
}

// An archive file relocated in a block of its own, as the stage loader keeps it.
struct LoadedArchive {
    explicit LoadedArchive(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        ok = !bytes.empty() && kyArcRelocateInBlock(bytes.data(), bytes.size()) == 1;
    }
    GM_MAP_MEMBER member(int i) {
        KY_ARC_ENTRY* entry = nullptr;
        void* data = kyArcGetByIndex(bytes.data(), i, &entry);
        return GM_MAP_MEMBER{data, entry != nullptr ? entry->size : 0};
    }
    std::vector<uint8_t> bytes;
    bool ok = false;
};

TEST(CollTiles, TheSampleActLoadsAsAStage) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("coll_sample_" + std::to_string(::getpid()));
    ASSERT_TRUE(dkWriteSampleAct(dir.string() + "/"));
    LoadedArchive map(dir / "G_ZONE1/MAP/ZONE11_MAP.KYB");
    LoadedArchive attr(dir / "G_ZONE1/MAP/ZONE1_ATTR.KYB");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(map.ok);
    ASSERT_TRUE(attr.ok);
    GM_MAP_COLL_INFO info{};
    ASSERT_EQ(gmMapSetupCollision(&info, GM_MAP_COLL_SOURCE{attr.member(0),
                                                            attr.member(1),
                                                            attr.member(2),
                                                            {map.member(4), map.member(5)}}),
              1);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 8);
    // The grids are 8 x 2 blocks of 256 pixels, as wide and high as the map.
    for (int m : {6, 7, 8}) {
        const GM_MAP_MEMBER grid = map.member(m);
        ASSERT_GE(grid.size, 4u);
        uint16_t wh[2];
        std::memcpy(wh, grid.data, 4);
        EXPECT_EQ(wh[0], 8) << m;
        EXPECT_EQ(wh[1], 2) << m;
    }
    gmMapCollInfo = &info;
    GM_COLL_PROBE floor{100, 370, nullptr, nullptr, 0, GM_PROBE_DOWN};
    EXPECT_EQ(gmMapProbeTerrain(&floor), 384 - 370 - 1);
    GM_COLL_PROBE wall{1400, 300, nullptr, nullptr, 0, GM_PROBE_RIGHT};
    EXPECT_EQ(gmMapProbeTerrain(&wall), 1408 - 1400 - 1);
    // Layer 1 has no wall.
    wall.flags = GM_PROBE_LAYER1;
    EXPECT_GT(gmMapProbeTerrain(&wall), 15);
    gmMapCollInfo = nullptr;
}

}  // namespace
