// The terrain collision writer: collision tiles from bitmaps, the "_ATTR"
// tables, collision layers from text grids and the act's map archive.
#include "tools/datakit/dk_coll.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "tools/datakit/dk_act.h"

namespace {

// Turns bitmap tiles into the three collision tables, and text grids into layers of block words.
// dkWriteCollTables passes the cells of a tile to dkCollCell, which takes line extents from
// extentNibble and the angle from angleOf; one line that cannot be expressed voids all three
// tables. dkParseBlockMap stores a tile's index in the list it is given, so tables and layers must
// be built from the same list in the same order. Failures are printed to stderr and returned as
// empty results, which callers have to test for.
DkCollTile tileOf(const std::string& name, uint8_t attribute, bool (*solid)(int x, int y)) {
    DkCollTile t;
    t.name = name;
    t.attribute = attribute;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (solid(x, y))
                t.rows[static_cast<size_t>(y)] |= uint64_t(1) << x;
    return t;
}

// The 4-bit extent of one line of 8 pixels: 0 none, 8 all, v for a run from
// pixel v to the far edge, 16 - n for a run of n from the near edge; -1 when
// the line is not one run from an edge.
int extentNibble(const bool line[8]) {
    int count = 0;
    for (int i = 0; i < 8; ++i)
        count += line[i] ? 1 : 0;
    if (count == 0)
        return 0;
    if (count == 8)
        return 8;
    // Both guesses start true and the loop strikes out the wrong ones; with a count of 1 to 7 they
    // cannot both survive. Pixels 5-7 solid give count 3 and return 5, pixels 0-2 return 13 (-3 in
    // four bits), and pixels 2-4 strike out both and return -1.
    bool far = true;  // the run ends at the far edge
    bool near = true;
    for (int i = 0; i < 8; ++i) {
        if (line[i] != (i >= 8 - count))
            far = false;
        if (line[i] != (i < count))
            near = false;
    }
    if (far)
        return 8 - count;
    if (near)
        return 16 - count;
    return -1;
}

bool cellFull(const DkCollTile& t, int cx, int cy) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (!t.solid(cx * 8 + x, cy * 8 + y))
                return false;
    return true;
}

// The surface angle in 1/256 turn: the normal points from the solid part's
// centre toward the empty part's; the surface lies a quarter turn clockwise
// of it (y up). A full cell is a floor, or a ceiling when the cell above it is
// full and the one below is not.
uint8_t angleOf(const DkCollTile& t, int cx, int cy) {
    double sx = 0, sy = 0, ex = 0, ey = 0;
    int solidCount = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (t.solid(cx * 8 + x, cy * 8 + y)) {
                sx += x, sy += y, ++solidCount;
            } else {
                ex += x, ey += y;
            }
        }
    }
    if (solidCount == 0)
        return 0;
    // A full cell has no empty part to point at, so its neighbours within the tile decide. In
    // "ceil" the cells at cy 0 to 2 are full: cy 2 has a full cell above and an empty one below
    // and gets 0x80, the other two get 0. Adjoining tiles are not consulted, so a full cell at cy
    // 0 or 7 counts as a floor.
    if (solidCount == 64) {
        const bool above = cy > 0 && cellFull(t, cx, cy - 1);
        const bool below = cy < 7 && cellFull(t, cx, cy + 1);
        return above && !below && cy < 7 ? 0x80 : 0;
    }
    const int emptyCount = 64 - solidCount;
    // For a diagonal cell of "up" the empty centre lies up and left of the solid one, so the
    // normal is at 135 degrees, 0.375 turn; less the quarter turn that is 0.125, or 32 (0x20). For
    // "down" the result is -32, which the mask wraps to 0xE0.
    const double nx = ex / emptyCount - sx / solidCount;
    const double ny = -(ey / emptyCount - sy / solidCount);  // y up
    const double turns = std::atan2(ny, nx) / (2.0 * M_PI) - 0.25;
    return static_cast<uint8_t>(static_cast<int>(std::lround(turns * 256.0)) & 0xFF);
}

}  // namespace

std::vector<DkCollTile> dkCollSampleTiles() {
    return {
        tileOf("empty", 0, [](int, int) { return false; }),
        tileOf("full", 0, [](int, int) { return true; }),
        tileOf("half", 0, [](int, int y) { return y >= 32; }),
        tileOf("up", 0, [](int x, int y) { return y >= 63 - x; }),
        tileOf("down", 0, [](int x, int y) { return y >= x; }),
        tileOf("ceil", 0, [](int, int y) { return y < 24; }),
        tileOf("oneway", 1, [](int, int y) { return y < 8; }),
    };
}

bool dkCollCell(const DkCollTile& tile, int cellX, int cellY, DkCollCell* out) {
    bool any = false;
    for (int i = 0; i < 8; ++i) {
        bool column[8];
        bool row[8];
        for (int j = 0; j < 8; ++j) {
            column[j] = tile.solid(cellX * 8 + i, cellY * 8 + j);
            row[j] = tile.solid(cellX * 8 + j, cellY * 8 + i);
            any = any || column[j];
        }
        const int h = extentNibble(column);
        const int w = extentNibble(row);
        if (h < 0 || w < 0)
            return false;
        out->bytes[i] = static_cast<uint8_t>(h << 4 | w);
    }
    out->angle = angleOf(tile, cellX, cellY);
    // Empty cells drop the tile's attribute: in "oneway" just the top row of cells, cy 0, carries
    // the 1.
    out->attribute = any ? tile.attribute : 0;
    return true;
}

DkCollTables dkWriteCollTables(const std::vector<DkCollTile>& tiles) {
    DkCollTables t;
    const uint32_t n = static_cast<uint32_t>(tiles.size());
    dkPut32(t.attributes, 0, n);
    dkPut32(t.heights, 0, n);
    dkPut32(t.angles, 0, n);
    // Each tile adds 512 height bytes and 64 bytes to each of the other two tables, so a tile's
    // data is found by its index alone. That is why a bad cell aborts the build instead of being
    // skipped.
    for (const DkCollTile& tile : tiles) {
        for (int cy = 0; cy < 8; ++cy) {
            for (int cx = 0; cx < 8; ++cx) {
                DkCollCell cell;
                if (!dkCollCell(tile, cx, cy, &cell)) {
                    std::fprintf(stderr,
                                 "datakit: collision tile %s: cell (%d, %d) has a line "
                                 "that is not one run from an edge\n",
                                 tile.name.c_str(), cx, cy);
                    return DkCollTables{};
                }
                t.heights.insert(t.heights.end(), cell.bytes, cell.bytes + 8);
                t.angles.push_back(cell.angle);
                t.attributes.push_back(cell.attribute);
            }
        }
    }
    return t;
}

DkBytes dkWriteAttrArchive(const DkCollTables& tables) {
    return dkWriteKyb({{"ATTR.BIN", tables.attributes},
                       {"HEIGHT.BIN", tables.heights},
                       {"ANGLE.BIN", tables.angles}});
}

DkBlockMap dkParseBlockMap(const std::string& grid, const std::vector<DkCollTile>& tiles) {
    DkBlockMap map;
    std::istringstream lines(grid);
    std::string line;
    size_t width = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<uint16_t> row;
        std::string word;
        while (words >> word) {
            std::istringstream parts(word);
            std::string part;
            std::getline(parts, part, ':');
            // "." stays at 0, the first tile of the list. Otherwise the first tile with a matching
            // name wins, and its index has to fit in the low 12 bits, below the modifier bits.
            uint16_t cell = 0;
            if (part != ".") {
                size_t i = 0;
                while (i < tiles.size() && tiles[i].name != part)
                    ++i;
                if (i == tiles.size()) {
                    std::fprintf(stderr, "datakit: unknown collision tile \"%s\"\n", part.c_str());
                    return DkBlockMap{};
                }
                cell = static_cast<uint16_t>(i);
            }
            // Modifiers are ORed in, so their order does not matter: with the sample tiles
            // "up:r1:fx" is 3 | 0x1000 | 0x4000 = 0x5003. Two turns in one word merge bitwise
            // rather than add up.
            while (std::getline(parts, part, ':')) {
                if (part == "r1" || part == "r2" || part == "r3")
                    cell |= static_cast<uint16_t>((part[1] - '0') << 12);
                else if (part == "fx")
                    cell |= 0x4000;
                else if (part == "fy")
                    cell |= 0x8000;
                else {
                    std::fprintf(stderr, "datakit: unknown block modifier \"%s\"\n", part.c_str());
                    return DkBlockMap{};
                }
            }
            row.push_back(cell);
        }
        // Blank lines are neither rows nor errors; the first line with words fixes the width for
        // the rest.
        if (row.empty())
            continue;
        if (width != 0 && row.size() != width) {
            std::fprintf(stderr, "datakit: the collision grid's rows differ in length\n");
            return DkBlockMap{};
        }
        width = row.size();
        map.cells.insert(map.cells.end(), row.begin(), row.end());
        map.height = static_cast<uint16_t>(map.height + 1);
    }
    map.width = static_cast<uint16_t>(width);
    return map;
}

DkBytes dkWriteBlockMap(const DkBlockMap& map) {
    DkBytes out;
    dkPut16(out, 0, map.width);
    dkPut16(out, 2, map.height);
    for (size_t i = 0; i < map.cells.size(); ++i)
        dkPut16(out, 4 + 2 * i, map.cells[i]);
    return out;
}

DkBytes dkWriteEmptyObjGrid(uint16_t width, uint16_t height) {
    DkBytes out;
    // Widened before multiplying, since two large 16-bit sizes would overflow int. A 2 x 1 grid
    // has its list at 4 + 4 * 2 = 12 and is 14 bytes long.
    const size_t blocks = size_t(width) * height;
    dkPut16(out, 0, width);
    dkPut16(out, 2, height);
    // Every block's list is the one empty list after the offsets.
    const uint32_t list = static_cast<uint32_t>(4 + 4 * blocks);
    for (size_t i = 0; i < blocks; ++i)
        dkPut32(out, 4 + 4 * i, list);
    dkPut16(out, list, 0);
    return out;
}

std::string dkSampleActGrid(int layer) {
    return dkActGrid("zone11", layer == 0 ? "collision 0" : "collision 1");
}

DkBytes dkSampleActAttrArchive() {
    const DkCollTables tables = dkWriteCollTables(dkCollSampleTiles());
    // Tables that were built hold at least their 4-byte count, so empty heights can only mean that
    // a tile was rejected.
    return tables.heights.empty() ? DkBytes{} : dkWriteAttrArchive(tables);
}
