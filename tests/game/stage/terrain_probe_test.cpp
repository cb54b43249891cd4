// Terrain collision: the collision record's set-up, the cell readers over
// turned and mirrored tiles, the map probes and the object-block probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "game/stage/gm_map_coll_local.h"
#include "tests/game/stage/stage_harness.h"

namespace {

DkCollTile tileWhere(const std::string& name, bool (*solid)(int x, int y)) {
    DkCollTile t;
    t.name = name;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (solid(x, y))
                t.rows[size_t(y)] |= uint64_t(1) << x;
    return t;
}

// The sample tiles and two more: "h5" (cells of the top row solid from pixel
// 5 down) and "corner" (solid right of column 3 and below row 3).
std::vector<DkCollTile> edgeTiles() {
    std::vector<DkCollTile> tiles = dkCollSampleTiles();
    tiles.push_back(tileWhere("h5", [](int, int y) { return y >= 5; }));
    tiles.push_back(tileWhere("corner", [](int x, int y) { return x >= 3 && y >= 3; }));
    return tiles;
}

// One block of each kind along the top row (x = 64 x column), an empty row
// below.
const char* const kEdgeGrid =
    "half ceil h5 corner:fy corner:r2 up . full\n"
    ". . . . . . . .\n";

// Object blocks for the list cases, owned by plain records.
struct Owned {
    GM_OBJ_WORK owner{};
    GM_OBJ_COLL_BLOCK block{};
    Owned() { block.owner = &owner; }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

void registerAndCommit(std::initializer_list<GM_OBJ_COLL_BLOCK*> blocks) {
    for (GM_OBJ_COLL_BLOCK* b : blocks)
        gmMapRegisterObjectCollision(b);
    gmMapCommitCollisionList();
}

// A solid box of w x h pixels with its top-left at (x, y).
void placeBox(Owned& o, int32_t x, int32_t y, uint16_t w, uint16_t h) {
    o.owner.pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
    o.block.width = w;
    o.block.height = h;
}

class TerrainProbe : public ::testing::Test {
protected:
    void SetUp() override { gmMapForgetCollInfo(); }
    void TearDown() override { gmMapForgetCollInfo(); }
};

struct EdgeCase {
    const char* what;
    std::function<int32_t()> actual;
    int32_t expected;
};

TEST_F(TerrainProbe, EdgeCases) {
    const std::vector<DkCollTile> tiles = edgeTiles();
    const EdgeCase cases[] = {
        {"down from row 3 of an empty cell above a full one", [] { return probeMap(5, 27, 2); }, 4},
        {"up from row 3 of an empty cell below a full one", [] { return probeMap(69, 27, 3); }, 3},
        {"down from row 2 of a full cell under an empty one", [] { return probeMap(5, 34, 2); },
         -3},
        {"down into height 5 from row 1", [] { return probeMap(133, 1, 2); }, 3},
        {"up through height 5 from row 1", [] { return probeMap(133, 1, 3); }, 7},
        {"height 3 under flip y", [] { return gmMapGetCellHeight(0, 60, 195); }, -5},
        {"height 3 under rotation 2", [] { return gmMapGetCellHeight(0, 60, 312); }, -5},
        {"width 3 under rotation 2", [] { return gmMapGetCellWidth(0, 56, 315); }, -5},
        {"angle byte 0x20 under rotation 0", [] { return int32_t(gmMapGetCellAngle(0, 3, 380)); },
         0xE100},
        {"a vertical read 20 rows below the bottom with limits solid",
         [] { return gmMapReadColumn(5, 128 + 20, GM_PROBE_LIMITS_SOLID, nullptr, nullptr); }, 8},
        {"the 144th registration counts, the 145th not",
         [] {
             static std::array<Owned, 145> many;
             for (Owned& o : many)
                 gmMapRegisterObjectCollision(&o.block);
             gmMapCommitCollisionList();
             return gmMapCollCommittedCount();
         },
         144},
        {"a block of a dead owner is not registered",
         [] {
             Owned o;
             o.owner.objFlags = GM_OBJ_DEAD;
             gmMapRegisterObjectCollision(&o.block);
             return gmMapCollRegisteredCount();
         },
         0},
        {"two blocks at one distance: the first registered takes the links",
         [] {
             Owned first, second;
             placeBox(first, 100, 110, 16, 16);
             placeBox(second, 90, 110, 16, 16);
             registerAndCommit({&first.block, &second.block});
             GM_OBJ_WORK prober{};
             GM_COLL_PROBE probe{103, 109, nullptr, nullptr, 0, GM_PROBE_DOWN};
             const int32_t d = gmMapProbeObjects(&prober, &probe);
             return d == 1 && prober.rideObj == &first.owner && first.block.rider == &prober &&
                            second.block.rider == nullptr
                        ? 1
                        : 0;
         },
         1},
        {"touching the side of a box that moves toward the prober",
         [] {
             Owned o;
             placeBox(o, 120, 90, 16, 32);
             o.owner.frameMove.x = -kPixel;
             registerAndCommit({&o.block});
             GM_OBJ_WORK prober{};
             GM_COLL_PROBE probe{120, 100, nullptr, nullptr, 0, GM_PROBE_RIGHT};
             return gmMapProbeObjects(&prober, &probe);
         },
         -1},
    };
    for (const EdgeCase& c : cases) {
        gmMapForgetCollInfo();
        CollWorld world(tiles, kEdgeGrid);
        EXPECT_EQ(c.actual(), c.expected) << c.what;
    }
    // Without collision data a probe measures to the stage limits, within 31.
    GM_MAP_COLL_INFO none{};
    none.right = 140;
    none.bottom = 300;
    gmMapCollInfo = &none;
    EXPECT_EQ(probeMap(100, 10, GM_PROBE_RIGHT), 31);
    EXPECT_EQ(probeMap(130, 10, GM_PROBE_RIGHT), 10);
    EXPECT_EQ(probeMap(150, 10, GM_PROBE_RIGHT), -10);
    EXPECT_EQ(probeMap(100, 10, GM_PROBE_UP), 10);
}

// The placed block's bitmap, worked out from the tile's bitmap alone.
bool placedSolid(const DkCollTile& t, int rotation, bool fx, bool fy, int x, int y) {
    int row = 0, col = 0;
    switch (rotation) {
        case 0: row = y, col = x; break;
        case 1: row = x, col = 63 - y; break;
        case 2: row = 63 - y, col = 63 - x; break;
        default: row = 63 - x, col = y; break;
    }
    if (fx)
        col = 63 - col;
    if (fy)
        row = 63 - row;
    return t.solid(col, row);
}

TEST_F(TerrainProbe, AngleNudgesOfTheDiagonal) {
    // The "up" tile's diagonal cells store 0x20; turned and mirrored they give
    // each exact diagonal, nudged to the floor or ceiling side. The half tile's
    // full cells store 0 (a floor) and turn with the block.
    const std::vector<DkCollTile> tiles = dkCollSampleTiles();
    struct Case {
        const char* block;
        int rotation;
        bool fx, fy;
        uint16_t expected;
    } cases[] = {
        {"up", 0, false, false, 0xE100},      {"up:r1", 1, false, false, 0x9F00},
        {"up:r2", 2, false, false, 0x6100},   {"up:r3", 3, false, false, 0x1F00},
        {"up:fx", 0, true, false, 0x1F00},    {"up:fy", 0, false, true, 0x9F00},
        {"up:fx:fy", 0, true, true, 0x6100},  {"half", 0, false, false, 0x0000},
        {"half:r1", 1, false, false, 0xC000}, {"half:r2:fx", 2, true, false, 0x8000},
    };
    for (const Case& c : cases) {
        CollWorld world(tiles, std::string(c.block) + "\n");
        const DkCollTile& tile = tiles[std::string(c.block).rfind("up", 0) == 0 ? 3 : 2];
        // A pixel of a cell the bitmap shows partly solid, or else solid.
        int px = -1, py = -1;
        for (int cell = 0; cell < 64 && px < 0; ++cell) {
            int solid = 0;
            for (int i = 0; i < 64; ++i)
                solid += placedSolid(tile, c.rotation, c.fx, c.fy, cell % 8 * 8 + i % 8,
                                     cell / 8 * 8 + i / 8);
            if ((solid > 0 && solid < 64) || (solid == 64 && tile.name == "half"))
                px = cell % 8 * 8, py = cell / 8 * 8;
        }
        ASSERT_GE(px, 0) << c.block;
        EXPECT_EQ(gmMapGetCellAngle(0, py, px), c.expected) << c.block;
    }
}

TEST_F(TerrainProbe, ShortProbeAndNothingFound) {
    CollWorld world(edgeTiles(), kEdgeGrid);
    struct Case {
        const char* what;
        int32_t x, y;
        uint16_t dir;
        bool shortProbe;
        int32_t expected;
        bool kept;  // the outputs keep their values
    } cases[] = {
        // The column x = 5 of the half block: empty above y = 32.
        {"short: empty, down", 5, 3, 2, true, 8 - 3, true},
        {"short: empty, up", 5, 3, 3, true, 3 + 1, true},
        {"short: full, down", 5, 35, 2, true, -1 - 3, false},
        {"short: full, up", 5, 35, 3, true, 3 - 8, false},
        {"short: partial", 133, 1, 2, true, 3, false},
        // The empty block at x = 384: nothing within three cells.
        {"nothing down", 389, 3, 2, false, 24 - 3, true},
        {"nothing up", 389, 29, 3, false, 5 + 17, true},
        {"nothing right", 389, 70, 0, false, 24 - 5, true},
        {"nothing left", 389, 70, 1, false, 5 + 17, true},
        // The full block at x = 448, and the ceiling's 24 solid rows.
        {"three cells deep", 450, 25, 2, false, -17 - 1, false},
        {"full, then empty behind", 70, 17, 3, false, 1 - 8, false},
    };
    for (const Case& c : cases) {
        uint16_t angle = 0x4321;
        int32_t attr = 77;
        GM_COLL_PROBE probe{c.x, c.y, &angle, &attr, 0, c.dir};
        const int32_t d = c.shortProbe ? gmMapProbeTerrainShort(&probe) : gmMapProbeTerrain(&probe);
        EXPECT_EQ(d, c.expected) << c.what;
        EXPECT_EQ(angle == 0x4321 && attr == 77, c.kept) << c.what;
    }
}

TEST_F(TerrainProbe, OutputsBelongToTheLastCellFound) {
    // Down from inside the half tile's solid: the walk back ends in the empty
    // cell above, so the outputs are those of the full cell it started in.
    CollWorld world(dkCollSampleTiles(), "half\n");
    uint16_t angle = 0x1111;
    int32_t attr = 55;
    EXPECT_EQ(probeMap(5, 36, GM_PROBE_DOWN, 0, &angle, &attr), -1 - 4);
    EXPECT_EQ(angle, 0x0000);
    EXPECT_EQ(attr, 0);
    // A one-way cell is empty to a probe that says so, which keeps the outputs.
    CollWorld oneWay(dkCollSampleTiles(), ".\noneway\n");
    attr = 0;
    EXPECT_EQ(probeMap(10, 66, GM_PROBE_DOWN, 0, &angle, &attr), -3);
    EXPECT_EQ(attr, 1);
    attr = 0;
    EXPECT_EQ(probeMap(10, 66, GM_PROBE_DOWN, GM_PROBE_ONE_WAY_EMPTY, &angle, &attr), 24 - 2);
    EXPECT_EQ(attr, 0);
}

TEST_F(TerrainProbe, NegativeAndOutsidePixels) {
    CollWorld world(dkCollSampleTiles(), ". full\n. full\n");
    // Left of the map with the outside solid: the cell offset of x = -3 is 5,
    // and the pixel lies 3 pixels inside the solid outside.
    EXPECT_EQ(probeMap(-3, 10, GM_PROBE_LEFT, GM_PROBE_LIMITS_SOLID), -3);
    // Probed right, the walk back stays in the solid outside.
    EXPECT_EQ(probeMap(-3, 10, GM_PROBE_RIGHT, GM_PROBE_LIMITS_SOLID), -17 - 5);
    // A vertical read beside the map is not clamped with the flag: it reads
    // an empty cell, never outside the block map.
    EXPECT_EQ(gmMapReadColumn(-100, 10, GM_PROBE_LIMITS_SOLID, nullptr, nullptr), 0);
    EXPECT_EQ(gmMapReadColumn(1000, 10, GM_PROBE_LIMITS_SOLID, nullptr, nullptr), 0);
    // Limits moved beyond the map clamp reads outside it, which read empty.
    world.info().right = 4000;
    EXPECT_EQ(gmMapReadRow(3000, 10, 0, nullptr, nullptr), 0);
    EXPECT_EQ(gmMapGetCellHeight(0, -1, -1), 0);
}

TEST_F(TerrainProbe, LimitValuesWithTheOutsideSolid) {
    CollWorld world(dkCollSampleTiles(), ". . . .\n. . . .\n");
    GM_MAP_COLL_INFO& info = world.info();
    info.left = 20;
    info.top = 12;
    info.right = 200;
    info.bottom = 110;
    struct Case {
        int32_t c;
        bool vertical;
        int32_t expected;
    } cases[] = {
        {140, true, 8},  {109, true, 5},  {104, true, 5}, {100, true, 0},  {4, true, 8},
        {5, true, -4},   {8, true, -4},   {16, true, 0},  {2, false, 8},   {12, false, 8},
        {13, false, -4}, {17, false, -4}, {24, false, 0}, {199, false, 7}, {192, false, 7},
        {190, false, 0}, {207, false, 8},
    };
    for (const Case& c : cases) {
        const int32_t v = c.vertical
                              ? gmMapReadColumn(50, c.c, GM_PROBE_LIMITS_SOLID, nullptr, nullptr)
                              : gmMapReadRow(c.c, 50, GM_PROBE_LIMITS_SOLID, nullptr, nullptr);
        EXPECT_EQ(v, c.expected) << (c.vertical ? "y " : "x ") << c.c;
    }
}

TEST_F(TerrainProbe, TilesTheTablesLackReadEmptyAndAreNamedOnce) {
    std::vector<DkCollTile> tiles = dkCollSampleTiles();
    const DkCollTables tables = dkWriteCollTables(tiles);
    DkBlockMap map;
    map.width = 2;
    map.height = 1;
    map.cells = {1, 9};  // "full" and a tile beyond the seven
    const DkBytes cells = dkWriteBlockMap(map);
    GM_MAP_COLL_SOURCE source{{tables.attributes.data(), tables.attributes.size()},
                              {tables.heights.data(), tables.heights.size()},
                              {tables.angles.data(), tables.angles.size()},
                              {{cells.data(), cells.size()}, {cells.data(), cells.size()}}};
    GM_MAP_COLL_INFO info{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(gmMapSetupCollision(&info, source), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("tile 9"), std::string::npos) << err;
    gmMapCollInfo = &info;
    EXPECT_EQ(gmMapGetCellHeight(0, 10, 10), 8);
    EXPECT_EQ(gmMapGetCellHeight(0, 10, 70), 0);
    EXPECT_EQ(probeMap(70, 10, GM_PROBE_LEFT), 6);
}

TEST_F(TerrainProbe, SetUpRefusesBadMembers) {
    const DkCollTables tables = dkWriteCollTables(dkCollSampleTiles());
    const DkBytes map = dkWriteBlockMap(dkParseBlockMap("full .\n. .\n", dkCollSampleTiles()));
    const DkBytes otherSize = dkWriteBlockMap(dkParseBlockMap("full\n", dkCollSampleTiles()));
    DkBytes shortHeights = tables.heights;
    shortHeights.pop_back();
    DkBytes shortMap = map;
    shortMap.pop_back();
    struct Case {
        const char* what;
        std::function<void(GM_MAP_COLL_SOURCE&)> spoil;
        bool sized;  // the map size and limits still come from layer 0
    } cases[] = {
        {"a height table one byte short",
         [&](GM_MAP_COLL_SOURCE& s) {
             s.heightTable = {shortHeights.data(), shortHeights.size()};
         },
         true},
        {"an angle table that is missing", [](GM_MAP_COLL_SOURCE& s) { s.angleTable = {}; }, true},
        {"an attribute table shorter than its count",
         [&](GM_MAP_COLL_SOURCE& s) { s.attrTable.size = 3; }, true},
        {"a layer 1 of another size",
         [&](GM_MAP_COLL_SOURCE& s) {
             s.layer[1] = {otherSize.data(), otherSize.size()};
         },
         true},
        {"a layer 0 one byte short",
         [&](GM_MAP_COLL_SOURCE& s) {
             s.layer[0] = {shortMap.data(), shortMap.size()};
         },
         false},
    };
    for (const Case& c : cases) {
        GM_MAP_COLL_SOURCE source{{tables.attributes.data(), tables.attributes.size()},
                                  {tables.heights.data(), tables.heights.size()},
                                  {tables.angles.data(), tables.angles.size()},
                                  {{map.data(), map.size()}, {map.data(), map.size()}}};
        c.spoil(source);
        GM_MAP_COLL_INFO info{};
        info.heightCount = 99;
        testing::internal::CaptureStderr();
        EXPECT_EQ(gmMapSetupCollision(&info, source), 0) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_EQ(info.heightTable, nullptr) << c.what;
        EXPECT_EQ(info.heightCount, 0u) << c.what;
        EXPECT_EQ(info.right, c.sized ? 128 : 0) << c.what;
        EXPECT_EQ(info.bottom, c.sized ? 128 : 0) << c.what;
    }
}

TEST_F(TerrainProbe, SetUpFillsTheRecord) {
    CollWorld world(dkCollSampleTiles(), ". . . .\n. . . .\n. . . .\n");
    const GM_MAP_COLL_INFO& info = world.info();
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.heightCount, 7u);
    EXPECT_EQ(info.angleCount, 7u);
    EXPECT_EQ(info.attrCount, 7u);
    EXPECT_EQ(info.left, 0);
    EXPECT_EQ(info.top, 0);
    EXPECT_EQ(info.right, 256);
    EXPECT_EQ(info.bottom, 192);
    EXPECT_EQ(info.pixelWidth, 256);
    EXPECT_EQ(info.pixelHeight, 192);
}

TEST_F(TerrainProbe, EveryPlacementOfEveryTileReproducesItsBitmap) {
    // Each tile alone in the middle of 3 x 3 empty blocks; along every line
    // through it and in every direction, probes from up to 16 pixels before
    // the first solid pixel met and up to 8 pixels into it measure what the
    // bitmap shows.
    const std::vector<DkCollTile> tiles = edgeTiles();
    const int dx[4] = {1, -1, 0, 0};
    const int dy[4] = {0, 0, 1, -1};
    int probes = 0;
    for (size_t tile = 1; tile < tiles.size(); ++tile) {
        for (int placement = 0; placement < 16; ++placement) {
            const int rotation = placement & 3;
            const bool fx = placement & 4, fy = placement & 8;
            std::string block = tiles[tile].name + ":r" + std::to_string(rotation);
            if (rotation == 0)
                block = tiles[tile].name;
            block += fx ? ":fx" : "";
            block += fy ? ":fy" : "";
            CollWorld world(tiles, ". . .\n. " + block + " .\n. . .\n");
            auto solidAt = [&](int x, int y) {
                return x >= 64 && x < 128 && y >= 64 && y < 128 &&
                       placedSolid(tiles[tile], rotation, fx, fy, x - 64, y - 64);
            };
            for (uint16_t dir = 0; dir < 4; ++dir) {
                for (int line = 0; line < 64; ++line) {
                    // Enter the block at its edge along the line.
                    int x = dx[dir] != 0 ? (dx[dir] > 0 ? 64 : 127) : 64 + line;
                    int y = dy[dir] != 0 ? (dy[dir] > 0 ? 64 : 127) : 64 + line;
                    int t = 0;
                    while (t < 64 && !solidAt(x + dx[dir] * t, y + dy[dir] * t))
                        ++t;
                    if (t == 64)
                        continue;
                    const int sx = x + dx[dir] * t, sy = y + dy[dir] * t;
                    // Up and left probes see a partial cell only by its far
                    // side (the distance table has 8 - a for a run on the
                    // near side): skip a surface of such a cell.
                    if (dir == GM_PROBE_LEFT && !solidAt(sx & ~7, sy))
                        continue;
                    if (dir == GM_PROBE_UP && !solidAt(sx, sy & ~7))
                        continue;
                    for (int k = -16; k <= 7; ++k) {
                        const int px = sx + dx[dir] * k, py = sy + dy[dir] * k;
                        if (k >= 0 && !solidAt(px, py))
                            break;
                        const int expected = k < 0 ? -k - 1 : -(k + 1);
                        ASSERT_EQ(probeMap(px, py, dir), expected)
                            << block << " dir " << dir << " line " << line << " at (" << px << ", "
                            << py << ")";
                        ++probes;
                    }
                }
            }
        }
    }
    EXPECT_GT(probes, 10000);
}

TEST_F(TerrainProbe, ObjectBlockCellsTurnedAndMirrored) {
    // A 16 x 16 block of four cells: the left column full, the right column
    // solid from pixel 4 down (a step), with cell angles 0x10 and 0x20.
    static const uint8_t cells[4 * 8] = {
        0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,  // cell 0 (top left)
        0x40, 0x40, 0x40, 0x40, 0x48, 0x48, 0x48, 0x48,  // cell 1: solid from row 4 down
        0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,
        0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,
    };
    static const uint8_t angles[4] = {0x00, 0x10, 0x00, 0x20};
    Owned o;
    o.block.cells = const_cast<uint8_t*>(cells);
    o.block.cellAngles = const_cast<uint8_t*>(angles);
    o.block.width = 16;
    o.block.height = 16;
    o.owner.pos = GM_OBJ_VEC{100 * kPixel, 200 * kPixel, 0};
    struct Case {
        const char* what;
        uint32_t ownerDisp;
        uint32_t blockFlags;
        uint16_t bodyAngle;
        int32_t x, y;
        uint16_t dir;
        int32_t expected;
        uint16_t expectedAngle;
    } cases[] = {
        {"plain: the step's top", 0, 0, 0, 110, 195, GM_PROBE_DOWN, 8, 0x1000},
        {"plain: the full column", 0, 0, 0, 103, 195, GM_PROBE_DOWN, 4, 0x0000},
        {"mirrored in x: the step on the left", GM_DISP_MIRROR_X, 0, 0, 85, 195, GM_PROBE_DOWN, 8,
         0x1000},
        {"mirrored in x, angles too", GM_DISP_MIRROR_X, GM_BLOCK_MIRROR_ANGLES, 0, 85, 195,
         GM_PROBE_DOWN, 8, 0xF000},
        {"mirrored in y: probed up, the step at the bottom", GM_DISP_MIRROR_Y, 0, 0, 110, 205,
         GM_PROBE_UP, 9, 0x1000},
        // Turned a quarter clockwise: (105, 210) is (110, 195) in the block's
        // frame, over the step; the angle carries the turn.
        {"turned a quarter", 0, GM_BLOCK_TURNED, 0x4000, 105, 210, GM_PROBE_DOWN, 8, 0x5000},
    };
    for (const Case& c : cases) {
        gmMapForgetCollInfo();
        o.owner.dispFlags = c.ownerDisp;
        o.owner.angle.z = c.bodyAngle;
        o.block.flags = c.blockFlags;
        registerAndCommit({&o.block});
        GM_OBJ_WORK prober{};
        uint16_t angle = 0x7777;
        GM_COLL_PROBE probe{c.x, c.y, &angle, nullptr, 0, c.dir};
        EXPECT_EQ(gmMapProbeObjects(&prober, &probe), c.expected) << c.what;
        EXPECT_EQ(angle, c.expectedAngle) << c.what;
    }
}

TEST_F(TerrainProbe, AnUndividableCelledBlockIsASolidBox) {
    static uint8_t cells[8] = {0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44};
    Owned o;
    o.block.cells = cells;
    o.block.width = 12;  // not a multiple of 8
    o.block.height = 8;
    o.owner.pos = GM_OBJ_VEC{100 * kPixel, 100 * kPixel, 0};
    registerAndCommit({&o.block});
    GM_OBJ_WORK prober{};
    GM_COLL_PROBE probe{105, 90, nullptr, nullptr, 0, GM_PROBE_DOWN};
    testing::internal::CaptureStderr();
    EXPECT_EQ(gmMapProbeObjects(&prober, &probe), 10);
    EXPECT_EQ(gmMapProbeObjects(&prober, &probe), 10);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(gmMapObjBlockReadHeight(&o.block, 111, 104, 0, nullptr, nullptr), 8);
}

TEST_F(TerrainProbe, FootSideAndMarginOfTheObjectProbe) {
    // A solid box is the open rectangle inside its edges: 1 from its top row
    // is the touch of a standing prober.
    Owned o;
    placeBox(o, 100, 100, 32, 16);
    o.block.attribute = 0x2;
    o.block.baseAngle = 0x300;
    registerAndCommit({&o.block});
    GM_OBJ_WORK prober{};
    uint16_t angle = 0x100;
    int32_t attr = 0;
    // Standing, probing down: ride and touch, the block's angle and attribute.
    GM_COLL_PROBE above{110, 99, &angle, &attr, 0, GM_PROBE_DOWN};
    EXPECT_EQ(gmMapProbeObjects(&prober, &above), 1);
    EXPECT_EQ(prober.rideObj, &o.owner);
    EXPECT_EQ(prober.sideObj, &o.owner);
    EXPECT_EQ(o.block.rider, &prober);
    EXPECT_EQ(o.block.toucher, &prober);
    EXPECT_EQ(angle, 0x400);
    EXPECT_EQ(attr, 2);
    // In the air a distance of 1 is no contact.
    prober = GM_OBJ_WORK{};
    prober.moveFlags = GM_MOVE_IN_AIR;
    EXPECT_EQ(gmMapProbeObjects(&prober, &above), 1);
    EXPECT_EQ(prober.sideObj, nullptr);
    // In the air and rising, a probe toward the feet touches but does not ride.
    GM_COLL_PROBE top{110, 100, nullptr, nullptr, 0, GM_PROBE_DOWN};
    prober.frameMove.y = -kPixel;
    EXPECT_EQ(gmMapProbeObjects(&prober, &top), 0);
    EXPECT_EQ(prober.rideObj, nullptr);
    EXPECT_EQ(prober.sideObj, &o.owner);
    // Beyond the margin of 24 pixels the block is not looked at; the special
    // stage narrows it to 16.
    prober = GM_OBJ_WORK{};
    GM_COLL_PROBE far{110, 100 - 25, nullptr, nullptr, 0, GM_PROBE_DOWN};
    EXPECT_EQ(gmMapProbeObjects(&prober, &far), 24);
    GM_COLL_PROBE near{110, 100 - 20, nullptr, nullptr, 0, GM_PROBE_DOWN};
    EXPECT_EQ(gmMapProbeObjects(&prober, &near), 20);
    gsGameStatus.statusFlag |= GS_STATUS_SPECIAL_STAGE;
    EXPECT_EQ(gmMapProbeObjects(&prober, &near), 24);
    gsGameStatus.statusFlag &= ~GS_STATUS_SPECIAL_STAGE;
    // The prober's own block and a disabled one are skipped.
    EXPECT_EQ(gmMapProbeObjects(&o.owner, &above), 24);
    o.block.flags |= GM_BLOCK_DISABLED;
    EXPECT_EQ(gmMapProbeObjects(&prober, &above), 24);
}

TEST_F(TerrainProbe, RegistrationPlacesTheBlock) {
    Owned o;
    o.owner.pos = GM_OBJ_VEC{100 * kPixel + 0x800, 50 * kPixel, 0};
    o.owner.angle.z = 0x100;
    o.owner.moveAngle = 0x20;
    o.block.offset = GM_OBJ_VEC{4 * kPixel, -2 * kPixel, 0};
    o.block.left = -10;
    o.block.top = -6;
    o.block.width = 32;
    o.block.height = 8;
    o.block.baseAngle = 0x1000;
    o.owner.dispFlags = GM_DISP_MIRROR_X;
    gmMapRegisterObjectCollision(&o.block);
    EXPECT_EQ(o.block.worldPos.x, 104 * kPixel + 0x800);
    EXPECT_EQ(o.block.worldPos.y, 48 * kPixel);
    EXPECT_TRUE(o.block.flags & GM_BLOCK_CUR_MIRROR_X);
    EXPECT_FALSE(o.block.flags & GM_BLOCK_CUR_MIRROR_Y);
    EXPECT_EQ(o.block.curLeft, -22);
    EXPECT_EQ(o.block.curTop, -6);
    EXPECT_EQ(o.block.worldLeft, 82);
    EXPECT_EQ(o.block.worldTop, 42);
    EXPECT_EQ(o.block.worldRight, 114);
    EXPECT_EQ(o.block.worldBottom, 50);
    EXPECT_EQ(o.block.curAngle, 0x1120);
    // An absolute block without an owner mirrors by its own flags and keeps
    // its angle with KEEP_ANGLE.
    GM_OBJ_COLL_BLOCK loose{};
    loose.offset = GM_OBJ_VEC{10 * kPixel, 20 * kPixel, 0};
    loose.flags = GM_BLOCK_ABSOLUTE | GM_BLOCK_MIRROR_Y | GM_BLOCK_KEEP_ANGLE;
    loose.height = 16;
    loose.curAngle = 0x55;
    gmMapRegisterObjectCollision(&loose);
    EXPECT_TRUE(loose.flags & GM_BLOCK_CUR_MIRROR_Y);
    EXPECT_EQ(loose.curTop, -16);
    EXPECT_EQ(loose.worldTop, 4);
    EXPECT_EQ(loose.curAngle, 0x55);
    // The registration list holds both until the commit empties it.
    EXPECT_EQ(gmMapCollRegisteredCount(), 2);
    gmMapCommitCollisionList();
    EXPECT_EQ(gmMapCollRegisteredCount(), 0);
    EXPECT_EQ(gmMapCollCommittedCount(), 2);
}

TEST_F(TerrainProbe, TheStepsBlockScopeChangesNoProbe) {
    // A collision step looks only at the blocks its reach can find near:
    // every probe within the reach measures what the whole list gives, for
    // plain, mirrored and turned blocks around it.
    uint32_t seed = 12345;
    auto next = [&seed](int32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    static std::array<Owned, 40> blocks;
    for (int round = 0; round < 50; ++round) {
        gmMapForgetCollInfo();
        for (Owned& o : blocks) {
            o.owner = GM_OBJ_WORK{};
            o.block = GM_OBJ_COLL_BLOCK{};
            o.block.owner = &o.owner;
            o.owner.pos = GM_OBJ_VEC{(next(600) - 300) * kPixel, (next(600) - 300) * kPixel, 0};
            o.owner.angle.z = static_cast<uint16_t>(next(4) == 0 ? next(0x10000) : 0);
            o.owner.dispFlags = static_cast<uint32_t>(next(4));
            o.block.flags = next(2) != 0 ? uint32_t(GM_BLOCK_TURNED) : 0u;
            o.block.left = static_cast<int16_t>(-next(80));
            o.block.top = static_cast<int16_t>(-next(80));
            o.block.width = static_cast<uint16_t>(8 + next(100));
            o.block.height = static_cast<uint16_t>(8 + next(100));
            gmMapRegisterObjectCollision(&o.block);
        }
        gmMapCommitCollisionList();
        GM_OBJ_WORK prober{};
        const int32_t reach = 60;
        for (int i = 0; i < 200; ++i) {
            GM_COLL_PROBE probe{
                next(2 * reach + 1) - reach,   next(2 * reach + 1) - reach, nullptr, nullptr, 0,
                static_cast<uint16_t>(next(4))};
            prober.rideObj = prober.sideObj = nullptr;
            const int32_t whole = gmMapProbeObjects(&prober, &probe);
            GM_OBJ_WORK* ride = prober.rideObj;
            GM_OBJ_WORK* side = prober.sideObj;
            prober.rideObj = prober.sideObj = nullptr;
            int32_t scoped = 0;
            {
                const gm_coll::BlockScope scope(&prober, 0, 0, reach);
                scoped = gmMapProbeObjects(&prober, &probe);
            }
            ASSERT_EQ(scoped, whole) << "round " << round << " probe " << i;
            ASSERT_EQ(prober.rideObj, ride);
            ASSERT_EQ(prober.sideObj, side);
        }
    }
}

}  // namespace
