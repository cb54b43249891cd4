// Inside the terrain collision: the three-cell walk that the map probe and the
// object-block probe share, and the small rules the probes and the terrain
// response both read.
#pragma once

#include <cstdint>

#include "game/stage/gm_map_coll.h"
#include "game/system/object/gs_fx.h"

namespace gm_coll {

// +1 for the directions that count up (right, down), -1 for the others.
inline int32_t directionSign(uint16_t dir) {
    return dir == GM_PROBE_RIGHT || dir == GM_PROBE_DOWN ? 1 : -1;
}

inline bool isVertical(uint16_t dir) { return dir == GM_PROBE_DOWN || dir == GM_PROBE_UP; }

// A cell value that is neither empty nor full.
inline bool isPartial(int32_t v) { return v != 0 && v != 8; }

// A 4-bit height or width as a signed value; nibble 0x8 is full (8).
inline int32_t signedNibble(uint32_t nibble) {
    nibble &= 0xF;
    if (nibble == 8)
        return 8;
    return nibble >= 8 ? static_cast<int32_t>(nibble) - 16 : static_cast<int32_t>(nibble);
}

// The offset of a coordinate inside its 8-pixel cell, for negative ones too.
inline int32_t cellOffset(int32_t v) { return v & 7; }

// 1 in a special stage until the player's clear sequence starts.
bool specialStageRules();
// The player is under scripted control (a won or lost special stage).
bool specialBallScripted();

// While a scope is open, the object probe of its prober looks only at the
// committed blocks that a probe pixel within reach pixels of (x, y) can find
// near; the others would be skipped by its near test anyway. A collision step
// opens one for its object, so that far blocks are passed over once a step
// instead of once a probe.
class BlockScope {
public:
    BlockScope(const GM_OBJ_WORK* prober, int32_t x, int32_t y, int32_t reach);
    ~BlockScope();
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;
};

// Walks up to three cells from the probe pixel. read(dx, dy) returns the cell
// value at the probe pixel moved by (dx, dy) and writes the probe's outputs
// when the value is not 0; a is the probe pixel's offset in its cell along the
// probe direction. Outputs are restored where a walk ends in empty cells.
template <typename Read>
int32_t walkCells(GM_COLL_PROBE* probe, int32_t a, Read read) {
    const int32_t s = directionSign(probe->dir);
    const bool vertical = isVertical(probe->dir);
    const int32_t dx = vertical ? 0 : 8 * s;
    const int32_t dy = vertical ? 8 * s : 0;
    uint16_t savedAngle = probe->angle != nullptr ? *probe->angle : 0;
    int32_t savedAttr = probe->attribute != nullptr ? *probe->attribute : 0;
    auto note = [&] {
        if (probe->angle != nullptr)
            savedAngle = *probe->angle;
        if (probe->attribute != nullptr)
            savedAttr = *probe->attribute;
    };
    auto restore = [&] {
        if (probe->angle != nullptr)
            *probe->angle = savedAngle;
        if (probe->attribute != nullptr)
            *probe->attribute = savedAttr;
    };
    auto inCell = [&](int32_t v) { return gmMapCellHeightDistance(a, s, v); };

    const int32_t f = read(0, 0);
    if (isPartial(f))
        return inCell(f);
    if (f == 0) {
        const int32_t g = read(dx, dy);
        if (isPartial(g))
            return inCell(g) + 8;
        if (g == 8)
            return s > 0 ? 7 - a : a;
        const int32_t h = read(2 * dx, 2 * dy);
        if (isPartial(h))
            return inCell(h) + 16;
        if (h == 8)
            return s > 0 ? 15 - a : a + 8;
        restore();
        return s > 0 ? 24 - a : a + 17;
    }
    // Inside solid: walk back to the surface.
    note();
    const int32_t g = read(-dx, -dy);
    if (isPartial(g))
        return inCell(g) - 8;
    if (g == 0) {
        restore();
        return s > 0 ? -1 - a : a - 8;
    }
    note();
    const int32_t h = read(-2 * dx, -2 * dy);
    if (isPartial(h))
        return inCell(h) - 16;
    if (h == 8)
        return s > 0 ? -17 - a : a - 24;
    restore();
    return s > 0 ? -9 - a : a - 16;
}

}  // namespace gm_coll
