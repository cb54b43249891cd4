// Terrain collision: the stage's collision record and its tile tables, the
// probes that measure from a pixel to the nearest surface in one of four
// directions, and the per-frame lists of object collision blocks that the
// probes test as terrain too.
//
// Coordinates are whole pixels of the play field (x right, y down). A
// distance is how far the probe pixel can move in the probe direction before
// it touches solid: 0 means the next pixel is solid, a negative distance that
// the pixel lies that deep inside solid.
#pragma once

#include <cstddef>
#include <cstdint>

struct GM_MAP_COLL_INFO;
struct GM_OBJ_COLL_BLOCK;
struct GM_OBJ_WORK;

// A collision layer's block map as the map archive stores it: the size in
// 64-pixel blocks, then width x height cell words row by row.
struct GM_MAP_BLOCK_MAP {
    uint16_t width;
    uint16_t height;
    // width x height uint16_t cell words follow
};
static_assert(sizeof(GM_MAP_BLOCK_MAP) == 4, "the cells start at byte 4");

// A block map's cell word.
enum : uint16_t {
    GM_MAP_CELL_TILE = 0xFFF,  // tile index
    GM_MAP_CELL_ROTATION_SHIFT = 12,
    GM_MAP_CELL_ROTATION = 0x3000,  // quarter turns
    GM_MAP_CELL_FLIP_X = 0x4000,
    GM_MAP_CELL_FLIP_Y = 0x8000,
};

// The tile tables of the act's "_ATTR" file. Each member is a u32 count of
// tiles and then the tiles; a tile is 8 x 8 cells stored row by row.
constexpr uint32_t GM_COLL_HEIGHT_TILE_BYTES = 512;  // 8 bytes a cell
constexpr uint32_t GM_COLL_ANGLE_TILE_BYTES = 64;    // 1 byte a cell
constexpr uint32_t GM_COLL_ATTR_TILE_BYTES = 64;     // 1 byte a cell

// Cell attribute bits.
enum : uint8_t {
    GM_COLL_ATTR_ONE_WAY = 0x1,  // solid only for objects standing clear above it
    GM_COLL_ATTR_KEEP_ANGLE = 0x2,
    GM_COLL_ATTR_STEEP = 0x4,
};

// Probe directions.
enum : uint16_t {
    GM_PROBE_RIGHT = 0,
    GM_PROBE_LEFT = 1,
    GM_PROBE_DOWN = 2,
    GM_PROBE_UP = 3,
};

// Probe flags.
enum : uint16_t {
    GM_PROBE_LAYER1 = 0x1,
    GM_PROBE_LIMITS_SOLID = 0x40,  // the region outside the stage limits is solid
    GM_PROBE_ONE_WAY_EMPTY = 0x80,
};

// A probe request. The outputs are written only when a surface is found;
// otherwise they keep the values they had.
struct GM_COLL_PROBE {
    int32_t x;
    int32_t y;
    uint16_t* angle;     // the surface's angle (65536 a turn), or null
    int32_t* attribute;  // the surface's attribute byte, or null
    uint16_t flags;      // GM_PROBE_*
    uint16_t dir;        // GM_PROBE_RIGHT ...
};

// The collision record the probes read; set by the map task, cleared when the
// object manager ends.
extern GM_MAP_COLL_INFO* gmMapCollInfo;

// What the collision set-up reads: a member's data and its size in bytes.
struct GM_MAP_MEMBER {
    const void* data;
    size_t size;
};
struct GM_MAP_COLL_SOURCE {
    GM_MAP_MEMBER attrTable;    // "_ATTR" member 0
    GM_MAP_MEMBER heightTable;  // "_ATTR" member 1
    GM_MAP_MEMBER angleTable;   // "_ATTR" member 2
    GM_MAP_MEMBER layer[2];     // map archive members 4 and 5
};
// Fills the record from the members, used in place. A block map whose size is
// not 4 + 2 x width x height, a layer 1 of another size than layer 0, or a
// table whose size is not 4 + count x its tile size leaves the stage without
// collision data (the probes then measure to the stage limits), with one line.
// A map that names tiles the tables lack is reported once; the probes read
// such tiles as empty. 1 when the stage has collision data. The lines name
// the files the layers and the tables come from, when given.
int gmMapSetupCollision(GM_MAP_COLL_INFO* info, const GM_MAP_COLL_SOURCE& source,
                        const char* mapFile = nullptr, const char* attrFile = nullptr);

// The collision record is gone (the object manager has ended): no record is
// current and both block lists are emptied.
void gmMapForgetCollInfo();

// Cell readers of the current record; cells outside the block map, tiles
// beyond a table and a stage without collision data read as empty.
// Signed height or width -7..8 (8 full, 0 empty).
int32_t gmMapGetCellHeight(int32_t layer, int32_t y, int32_t x);
int32_t gmMapGetCellWidth(int32_t layer, int32_t y, int32_t x);
uint16_t gmMapGetCellAngle(int32_t layer, int32_t y, int32_t x);
uint8_t gmMapGetCellAttribute(int32_t layer, int32_t y, int32_t x);
// The value the vertical (heights) and horizontal (widths) probes use, with
// the stage limits and the one-way rule applied.
int32_t gmMapReadColumn(int32_t x, int32_t y, uint16_t flags, uint16_t* angle, int32_t* attribute);
int32_t gmMapReadRow(int32_t x, int32_t y, uint16_t flags, uint16_t* angle, int32_t* attribute);

// The map probe: -24..24 over at most three cells; 24 - a (down, right) or
// a + 17 (up, left), a the pixel's offset in its cell, when nothing lies
// within them. Without collision data: the distance to the stage limit,
// within -31..31.
int32_t gmMapProbeTerrain(GM_COLL_PROBE* probe);
// The same inside the probe pixel's cell only.
int32_t gmMapProbeTerrainShort(GM_COLL_PROBE* probe);

// Object collision blocks.
// Reads of a registered block's cells at a pixel: 0 outside its rectangle.
int32_t gmMapObjBlockReadHeight(const GM_OBJ_COLL_BLOCK* block, int32_t x, int32_t y,
                                uint16_t flags, uint16_t* angle, int32_t* attribute);
int32_t gmMapObjBlockReadWidth(const GM_OBJ_COLL_BLOCK* block, int32_t x, int32_t y, uint16_t flags,
                               uint16_t* angle, int32_t* attribute);
// The map probe over a block's cells.
int32_t gmMapProbeObjBlock(const GM_OBJ_COLL_BLOCK* block, GM_COLL_PROBE* probe);
// The smallest distance to any block committed last frame (24 when none is
// near); sets the prober's touch and ride links and the blocks' toucher and
// rider.
int32_t gmMapProbeObjects(GM_OBJ_WORK* prober, GM_COLL_PROBE* probe);
// The map probe (32 with GM_MOVE_NO_MAP) and, unless GM_MOVE_NO_OBJ_BLOCKS,
// the object probe: the smaller.
int32_t gmMapProbeTerrainAndObjects(GM_COLL_PROBE* probe, GM_OBJ_WORK* prober);

// The lists hold this many blocks.
constexpr int GM_COLL_LIST_SIZE = 144;
// Registers an object's collision block for this frame; a block past the
// 144th, or of a dead or dying owner, is ignored.
void gmMapRegisterObjectCollision(GM_OBJ_COLL_BLOCK* block);
// This frame's registrations become the list the probes test from now on;
// the registration list starts empty.
void gmMapCommitCollisionList();
int gmMapCollRegisteredCount();
int gmMapCollCommittedCount();
