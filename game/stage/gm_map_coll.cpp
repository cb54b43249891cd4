// Terrain collision of the map: the collision record's set-up, the cell
// readers over the turned and mirrored tiles of the block maps, the reads with
// the stage limits, and the map probes.
#include "game/stage/gm_map_coll.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_map_coll_info.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map_coll_local.h"

GM_MAP_COLL_INFO* gmMapCollInfo = nullptr;

namespace {

using gm_coll::cellOffset;
using gm_coll::signedNibble;

// Where a pixel of a placed block comes from in its tile.
struct Placed {
    const GM_MAP_COLL_INFO* info;
    uint32_t tile;
    uint32_t rotation;  // quarter turns
    bool flipX;
    bool flipY;
    uint32_t cell;  // source cell, row * 8 + column
    int32_t row;    // source pixel row and column inside the cell
    int32_t col;
};

// The source (row, column) of a placed (row, column), 0-7 each.
void sourceOf(const Placed& p, int32_t r, int32_t c, int32_t* row, int32_t* col) {
    switch (p.rotation) {
        case 0: *row = r, *col = c; break;
        case 1: *row = c, *col = 7 - r; break;
        case 2: *row = 7 - r, *col = 7 - c; break;
        default: *row = 7 - c, *col = r; break;
    }
    if (p.flipX)
        *col = 7 - *col;
    if (p.flipY)
        *row = 7 - *row;
}

// Finds the tile cell under a pixel; false outside the block map or without
// collision data.
bool place(int32_t layer, int32_t y, int32_t x, Placed* p) {
    const GM_MAP_COLL_INFO* info = gmMapCollInfo;
    if (info == nullptr || info->heightTable == nullptr)
        return false;
    const uint16_t* cells = info->blockMap[layer & 1];
    const int32_t bx = x >> 6;
    const int32_t by = y >> 6;
    if (cells == nullptr || bx < 0 || by < 0 || bx >= info->width || by >= info->height)
        return false;
    const uint16_t word = cells[static_cast<size_t>(by) * info->width + static_cast<size_t>(bx)];
    p->info = info;
    p->tile = word & GM_MAP_CELL_TILE;
    p->rotation = (word & GM_MAP_CELL_ROTATION) >> GM_MAP_CELL_ROTATION_SHIFT;
    p->flipX = (word & GM_MAP_CELL_FLIP_X) != 0;
    p->flipY = (word & GM_MAP_CELL_FLIP_Y) != 0;
    int32_t row = 0;
    int32_t col = 0;
    sourceOf(*p, (y >> 3) & 7, (x >> 3) & 7, &row, &col);
    p->cell = static_cast<uint32_t>(row * 8 + col);
    sourceOf(*p, cellOffset(y), cellOffset(x), &p->row, &p->col);
    return true;
}

// Moves a partial 4-bit value to the other edge of its cell.
uint32_t side(uint32_t v) { return (v & 7) != 0 ? (v - 8) & 0xF : v; }

// The placed height (vertical) or width of a pixel; a tile beyond the height
// table reads as empty.
int32_t extentOf(const Placed& p, bool vertical) {
    if (p.tile >= p.info->heightCount)
        return 0;
    const bool odd = (p.rotation & 1) != 0;
    const int32_t index = vertical == odd ? p.row : p.col;
    const uint8_t byte =
        p.info->heightTable[p.tile * GM_COLL_HEIGHT_TILE_BYTES + p.cell * 8 + index];
    uint32_t w = byte & 0xF;
    uint32_t h = byte >> 4;
    if (p.flipX)
        w = side(w);
    if (p.flipY)
        h = side(h);
    uint32_t height = h;
    uint32_t width = w;
    switch (p.rotation) {
        case 1: height = side(w), width = h; break;
        case 2: height = side(h), width = side(w); break;
        case 3: height = w, width = side(h); break;
        default: break;
    }
    return signedNibble(vertical ? height : width);
}

uint16_t angleOf(const Placed& p) {
    if (p.tile >= p.info->angleCount)
        return 0;
    uint32_t a =
        static_cast<uint32_t>(p.info->angleTable[p.tile * GM_COLL_ANGLE_TILE_BYTES + p.cell]) << 8;
    if (p.flipX)
        a = 0u - a;
    if (p.flipY)
        a = 0x8000u - a;
    a = (0u - a - p.rotation * 0x4000u) & 0xFFFF;
    // An exact diagonal leans to the floor or the ceiling side.
    if ((a & 0x3FFF) == 0x2000)
        a = (a & 0x4000) != 0 ? a + 0x100 : a - 0x100;
    return static_cast<uint16_t>(a);
}

uint8_t attributeOf(const Placed& p) {
    if (p.tile >= p.info->attrCount)
        return 0;
    return p.info->attrTable[p.tile * GM_COLL_ATTR_TILE_BYTES + p.cell];
}

// Reads a placed pixel for a probe: its extent, emptied on a one-way cell by
// GM_PROBE_ONE_WAY_EMPTY; the outputs when the extent is not 0 and reaches
// at least as far as the limit value.
int32_t readPlaced(int32_t x, int32_t y, uint16_t flags, bool vertical, int32_t limit,
                   uint16_t* angle, int32_t* attribute) {
    Placed p;
    int32_t v = 0;
    uint8_t attr = 0;
    if (place(flags & GM_PROBE_LAYER1, y, x, &p)) {
        v = extentOf(p, vertical);
        attr = attributeOf(p);
        if ((flags & GM_PROBE_ONE_WAY_EMPTY) && (attr & GM_COLL_ATTR_ONE_WAY))
            v = 0;
    }
    if ((v < 0 ? -v : v) < (limit < 0 ? -limit : limit))
        return limit;
    if (v != 0) {
        if (angle != nullptr)
            *angle = angleOf(p);
        if (attribute != nullptr)
            *attribute = attr;
    }
    return v;
}

// The limit value of a coordinate against the limits [low, high) with the
// region outside them solid: 8 beyond, the partial extent in the cells that
// hold an edge, 0 inside.
int32_t limitValue(int32_t c, int32_t low, int32_t high) {
    const int32_t c8 = c & ~7;
    if (c8 > high - 1 || c < low - 7)
        return 8;
    if (c8 + 8 > high - 1) {
        const int32_t m = cellOffset(high - 1);
        return m != 0 ? m : 8;
    }
    if (c8 < low) {
        const int32_t m = cellOffset(low);
        return m != 0 ? -m : 8;
    }
    return 0;
}

int32_t clampTo(int32_t v, int32_t low, int32_t high) {
    if (v > high)
        v = high;
    if (v < low)
        v = low;
    return v;
}

int32_t clamp31(int32_t v) { return clampTo(v, -31, 31); }

// Without collision data a probe measures to the stage limits.
int32_t limitDistance(const GM_MAP_COLL_INFO& info, const GM_COLL_PROBE& probe) {
    switch (probe.dir) {
        case GM_PROBE_RIGHT: return clamp31(info.right - probe.x);
        case GM_PROBE_LEFT: return clamp31(probe.x - info.left);
        case GM_PROBE_DOWN: return clamp31(info.bottom - probe.y);
        case GM_PROBE_UP: return clamp31(probe.y - info.top);
        default: return 0;
    }
}

// What a probe gives without a current collision record: nothing near.
constexpr int32_t kNoRecord = 32;

// What a probe gives without reading a cell: nothing near without a record,
// the stage limits without collision data, 0 for an unknown direction.
bool answeredWithoutCells(const GM_COLL_PROBE& probe, int32_t* d) {
    const GM_MAP_COLL_INFO* info = gmMapCollInfo;
    if (info == nullptr)
        *d = kNoRecord;
    else if (info->heightTable == nullptr)
        *d = limitDistance(*info, probe);
    else if (probe.dir > GM_PROBE_UP)
        *d = 0;
    else
        return false;
    return true;
}

int32_t readCell(const GM_COLL_PROBE& probe, int32_t dx, int32_t dy) {
    if (gm_coll::isVertical(probe.dir))
        return gmMapReadColumn(probe.x + dx, probe.y + dy, probe.flags, probe.angle,
                               probe.attribute);
    return gmMapReadRow(probe.x + dx, probe.y + dy, probe.flags, probe.angle, probe.attribute);
}

int32_t probeOffset(const GM_COLL_PROBE& probe) {
    return cellOffset(gm_coll::isVertical(probe.dir) ? probe.y : probe.x);
}

// One line naming what is wrong with a member, and its file when known; false.
bool refuse(const char* what, const char* why, size_t size, const char* file) {
    std::fprintf(stderr,
                 "terrain collision: %s%s%s %s (%zu bytes); the stage has no collision data\n",
                 file != nullptr ? file : "", file != nullptr ? ": " : "", what, why, size);
    return false;
}

bool checkBlockMap(const GM_MAP_MEMBER& m, const char* what, const char* file, uint16_t* width,
                   uint16_t* height) {
    if (m.data == nullptr)
        return refuse(what, "is missing", 0, file);
    if (m.size < sizeof(GM_MAP_BLOCK_MAP))
        return refuse(what, "is shorter than its header", m.size, file);
    GM_MAP_BLOCK_MAP head;
    std::memcpy(&head, m.data, sizeof(head));
    if (m.size != sizeof(head) + size_t(2) * head.width * head.height)
        return refuse(what, "does not hold 4 + 2 x width x height bytes", m.size, file);
    if (reinterpret_cast<uintptr_t>(m.data) % 2 != 0)
        return refuse(what, "is not aligned to its cell words", m.size, file);
    *width = head.width;
    *height = head.height;
    return true;
}

bool checkTable(const GM_MAP_MEMBER& m, const char* what, const char* file, uint32_t tileBytes,
                uint32_t* count) {
    if (m.data == nullptr)
        return refuse(what, "is missing", 0, file);
    if (m.size < 4)
        return refuse(what, "is shorter than its count", m.size, file);
    uint32_t n = 0;
    std::memcpy(&n, m.data, 4);
    if (m.size != 4 + static_cast<uint64_t>(n) * tileBytes)
        return refuse(what, "does not hold 4 + its tile count x the tile size", m.size, file);
    *count = n;
    return true;
}

// Names, once, a tile the tables lack (the readers take it as empty).
void reportMissingTiles(const GM_MAP_COLL_INFO& info, uint32_t tiles) {
    const size_t cellCount = size_t(info.width) * info.height;
    for (int layer = 0; layer < 2; ++layer) {
        for (size_t i = 0; i < cellCount; ++i) {
            const uint32_t tile = info.blockMap[layer][i] & GM_MAP_CELL_TILE;
            if (tile < tiles)
                continue;
            std::fprintf(stderr,
                         "terrain collision: layer %d names tile %u, but the tables hold %u "
                         "tiles; such tiles read as empty\n",
                         layer, tile, tiles);
            return;
        }
    }
}

}  // namespace

bool gm_coll::specialStageRules() {
    if (!(gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE))
        return false;
    // The player's record begins with its object record.
    const auto* player = reinterpret_cast<const GM_PLY_WORK*>(gmMainWork.player);
    return player == nullptr || !(player->plyFlags & GM_PLY_FLAG_CLEAR_DEMO);
}

bool gm_coll::specialBallScripted() {
    const auto* player = reinterpret_cast<const GM_PLY_WORK*>(gmMainWork.player);
    return player != nullptr && (player->plyFlags & GM_PLY_FLAG_SCRIPTED);
}

int gmMapSetupCollision(GM_MAP_COLL_INFO* info, const GM_MAP_COLL_SOURCE& source,
                        const char* mapFile, const char* attrFile) {
    *info = GM_MAP_COLL_INFO{};
    uint16_t width = 0;
    uint16_t height = 0;
    if (!checkBlockMap(source.layer[0], "collision layer 0", mapFile, &width, &height))
        return 0;
    info->width = width;
    info->height = height;
    info->right = info->pixelWidth = width * 64;
    info->bottom = info->pixelHeight = height * 64;

    uint16_t width1 = 0;
    uint16_t height1 = 0;
    if (!checkBlockMap(source.layer[1], "collision layer 1", mapFile, &width1, &height1))
        return 0;
    if (width1 != width || height1 != height)
        return refuse("collision layer 1", "is not the size of layer 0", source.layer[1].size,
                      mapFile);
    uint32_t heightCount = 0;
    uint32_t angleCount = 0;
    uint32_t attrCount = 0;
    if (!checkTable(source.heightTable, "the height table", attrFile, GM_COLL_HEIGHT_TILE_BYTES,
                    &heightCount) ||
        !checkTable(source.angleTable, "the angle table", attrFile, GM_COLL_ANGLE_TILE_BYTES,
                    &angleCount) ||
        !checkTable(source.attrTable, "the attribute table", attrFile, GM_COLL_ATTR_TILE_BYTES,
                    &attrCount))
        return 0;

    auto cellsOf = [](const GM_MAP_MEMBER& m) {
        return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(m.data) + 4);
    };
    auto tablesOf = [](const GM_MAP_MEMBER& m) { return static_cast<const uint8_t*>(m.data) + 4; };
    info->heightTable = tablesOf(source.heightTable);
    info->angleTable = tablesOf(source.angleTable);
    info->attrTable = tablesOf(source.attrTable);
    info->blockMap[0] = cellsOf(source.layer[0]);
    info->blockMap[1] = cellsOf(source.layer[1]);
    info->heightCount = heightCount;
    info->angleCount = angleCount;
    info->attrCount = attrCount;

    uint32_t tiles = heightCount < angleCount ? heightCount : angleCount;
    tiles = tiles < attrCount ? tiles : attrCount;
    reportMissingTiles(*info, tiles);
    return 1;
}

int32_t gmMapGetCellHeight(int32_t layer, int32_t y, int32_t x) {
    Placed p;
    return place(layer, y, x, &p) ? extentOf(p, true) : 0;
}

int32_t gmMapGetCellWidth(int32_t layer, int32_t y, int32_t x) {
    Placed p;
    return place(layer, y, x, &p) ? extentOf(p, false) : 0;
}

uint16_t gmMapGetCellAngle(int32_t layer, int32_t y, int32_t x) {
    Placed p;
    return place(layer, y, x, &p) ? angleOf(p) : 0;
}

uint8_t gmMapGetCellAttribute(int32_t layer, int32_t y, int32_t x) {
    Placed p;
    return place(layer, y, x, &p) ? attributeOf(p) : 0;
}

int32_t gmMapReadColumn(int32_t x, int32_t y, uint16_t flags, uint16_t* angle, int32_t* attribute) {
    const GM_MAP_COLL_INFO* info = gmMapCollInfo;
    if (info == nullptr)
        return 0;
    if (flags & GM_PROBE_LIMITS_SOLID) {
        // The limit value alone decides wherever it is not 0.
        const int32_t limit = limitValue(y, info->top, info->bottom);
        if (limit != 0)
            return limit;
    } else {
        x = clampTo(x, info->left, info->right - 1);
        y = clampTo(y, info->top, info->bottom - 1);
    }
    return readPlaced(x, y, flags, true, 0, angle, attribute);
}

int32_t gmMapReadRow(int32_t x, int32_t y, uint16_t flags, uint16_t* angle, int32_t* attribute) {
    const GM_MAP_COLL_INFO* info = gmMapCollInfo;
    if (info == nullptr)
        return 0;
    int32_t limit = 0;
    if (flags & GM_PROBE_LIMITS_SOLID) {
        limit = limitValue(x, info->left, info->right);
    } else {
        x = clampTo(x, info->left, info->right - 1);
        y = clampTo(y, info->top, info->bottom - 1);
    }
    return readPlaced(x, y, flags, false, limit, angle, attribute);
}

int32_t gmMapProbeTerrain(GM_COLL_PROBE* probe) {
    int32_t d = 0;
    if (answeredWithoutCells(*probe, &d))
        return d;
    return gm_coll::walkCells(probe, probeOffset(*probe),
                              [probe](int32_t dx, int32_t dy) { return readCell(*probe, dx, dy); });
}

int32_t gmMapProbeTerrainShort(GM_COLL_PROBE* probe) {
    int32_t d = 0;
    if (answeredWithoutCells(*probe, &d))
        return d;
    const int32_t a = probeOffset(*probe);
    const int32_t s = gm_coll::directionSign(probe->dir);
    const uint16_t angle = probe->angle != nullptr ? *probe->angle : 0;
    const int32_t attribute = probe->attribute != nullptr ? *probe->attribute : 0;
    const int32_t f = readCell(*probe, 0, 0);
    if (gm_coll::isPartial(f))
        return gmMapCellHeightDistance(a, s, f);
    if (f == 8)
        return s > 0 ? -1 - a : a - 8;
    if (probe->angle != nullptr)
        *probe->angle = angle;
    if (probe->attribute != nullptr)
        *probe->attribute = attribute;
    return s > 0 ? 8 - a : a + 1;
}
