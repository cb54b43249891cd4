// datakit: the terrain collision of an act. Collision tiles are drawn as
// 64 x 64 solid bitmaps; the builder derives each 8 x 8 cell's eight
// height/width bytes, its angle byte and its attribute byte from them. The
// act writer lays tiles out as collision layers from a text grid and writes
// the "_ATTR" file; the map archive itself is dk_map's.
//
// Formats written here:
// - "_ATTR" members 0 (attributes), 1 (heights), 2 (angles): a u32 count of
//   tiles, then per tile 64 cells row by row: 8 bytes a cell for heights
//   (byte i: high nibble the height of pixel column i, low nibble the width
//   of pixel row i), 1 byte a cell for angles and attributes;
// - a 4-bit height v: 0 none, 1-7 solid from pixel v to the cell's bottom,
//   -1..-7 (0xF..0x9) solid from the top for -v pixels, 0x8 the whole column;
//   widths likewise from the left edge;
// - the angle byte: the surface angle in 1/256 turn, counted with y up
//   (0 a floor, 0x20 a floor rising 45 degrees to the right, 0x40 a wall
//   solid on the right, 0x80 a ceiling);
// - a block map: u16 width, u16 height in 64-pixel blocks, then u16 cell
//   words row by row (bits 0-11 tile, 12-13 quarter turns, 14 mirror x, 15
//   mirror y);
// - an object grid: u16 width, u16 height in 256-pixel blocks, a u32 offset
//   per block (row by row) to its u16 record count and records.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_objgrid.h"

struct DkCollTile {
    std::string name;
    std::array<uint64_t, 64> rows{};  // bit x of row y: pixel (x, y) is solid
    uint8_t attribute = 0;            // the attribute byte of its solid cells

    bool solid(int x, int y) const { return ((rows[static_cast<size_t>(y)] >> x) & 1) != 0; }
};

// The sample tiles, in table order: "empty" (tile 0), "full", "half" (the
// lower half), "up" (a 45-degree floor rising to the right), "down" (falling
// to the right), "ceil" (the upper 24 rows), "oneway" (the upper 8 rows, one
// way).
std::vector<DkCollTile> dkCollSampleTiles();

// One cell of a tile: its height/width bytes, angle and attribute. False when
// a column or a row of the cell is not one run from an edge (not expressible).
struct DkCollCell {
    uint8_t bytes[8];
    uint8_t angle;
    uint8_t attribute;
};
bool dkCollCell(const DkCollTile& tile, int cellX, int cellY, DkCollCell* out);

struct DkCollTables {
    DkBytes attributes;
    DkBytes heights;
    DkBytes angles;
};
// Empty tables (with a message) when a tile cannot be expressed.
DkCollTables dkWriteCollTables(const std::vector<DkCollTile>& tiles);
// The "_ATTR" archive of the tables.
DkBytes dkWriteAttrArchive(const DkCollTables& tables);

// A collision layer from a text grid: one line a row of blocks, blocks
// separated by spaces, each "." (tile 0) or a tile name followed by any of
// ":r1", ":r2", ":r3" (quarter turns), ":fx", ":fy" (mirrors). Empty (with a
// message) on an unknown name or rows of different lengths.
struct DkBlockMap {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> cells;
};
DkBlockMap dkParseBlockMap(const std::string& grid, const std::vector<DkCollTile>& tiles);
DkBytes dkWriteBlockMap(const DkBlockMap& map);
// An object grid of width x height 256-pixel blocks without records.
DkBytes dkWriteEmptyObjGrid(uint16_t width, uint16_t height);

// Stage 0's collision (the act file zone11.act): a 32 x 8-block act with a
// floor, a pit, a 45-degree hill, a wall, a ceiling and a one-way platform
// (layer 1 the same without the wall).
std::string dkSampleActGrid(int layer);
// Its "_ATTR" archive ("G_ZONE1/MAP/ZONE1_ATTR.KYB"); empty when a tile
// cannot be written.
DkBytes dkSampleActAttrArchive();
