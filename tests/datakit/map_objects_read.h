// Reading back the object grids of a written map archive (members 6 events,
// 7 decorations, 8 rings), by the grid layout the game's spawner reads: a u16
// width and height in 256-pixel blocks, a u32 offset per block, row by row,
// to a u16 count and the block's records (12, 4 and 2 bytes, x and y within
// the block). The records come back in the order the grids hold them, with
// their positions in map pixels.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/datakit/kyb_read.h"
#include "tools/datakit/datakit.h"

struct ReadMapObjects {
    bool ok = false;     // every grid read within its member, all three of one size
    uint16_t width = 0;  // in 256-pixel blocks
    uint16_t height = 0;
    struct Event {
        int32_t x, y;
        uint16_t type, flags;
        uint8_t param[4];
        uint16_t extra;
    };
    struct Deco {
        int32_t x, y;
        uint16_t type;
    };
    struct Ring {
        int32_t x, y;
    };
    std::vector<Event> events;
    std::vector<Deco> decos;
    std::vector<Ring> rings;
};

namespace map_objects_read {

inline uint16_t half(const DkBytes& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

// Calls take(x, y, record) for each record of the grid; false when the grid
// does not lie within its bytes.
template <typename Take>
bool walk(const DkBytes& grid, size_t recordSize, uint16_t* width, uint16_t* height, Take take) {
    if (grid.size() < 4)
        return false;
    *width = half(grid, 0);
    *height = half(grid, 2);
    const size_t blocks = size_t(*width) * *height;
    if (blocks == 0 || grid.size() < 4 + 4 * blocks)
        return false;
    for (size_t i = 0; i < blocks; ++i) {
        const size_t at = word(grid, 4 + 4 * i);
        if (at + 2 > grid.size())
            return false;
        const size_t count = half(grid, at);
        if (at + 2 + count * recordSize > grid.size())
            return false;
        const int32_t bx = int32_t(i % *width) * 256;
        const int32_t by = int32_t(i / *width) * 256;
        for (size_t r = 0; r < count; ++r) {
            const uint8_t* rec = grid.data() + at + 2 + r * recordSize;
            take(bx + rec[0], by + rec[1], rec);
        }
    }
    return true;
}

}  // namespace map_objects_read

inline ReadMapObjects readMapObjects(const DkBytes& map) {
    using map_objects_read::walk;
    ReadMapObjects out;
    if (map.size() < 32 || word(map, 16) < 9)
        return out;
    uint16_t w[3] = {}, h[3] = {};
    const bool events =
        walk(member(map, 6), 12, &w[0], &h[0], [&](int32_t x, int32_t y, const uint8_t* r) {
            ReadMapObjects::Event e{};
            e.x = x;
            e.y = y;
            std::memcpy(&e.type, r + 2, 2);
            std::memcpy(&e.flags, r + 4, 2);
            std::memcpy(e.param, r + 6, 4);
            std::memcpy(&e.extra, r + 10, 2);
            out.events.push_back(e);
        });
    const bool decos =
        walk(member(map, 7), 4, &w[1], &h[1], [&](int32_t x, int32_t y, const uint8_t* r) {
            ReadMapObjects::Deco d{x, y, 0};
            std::memcpy(&d.type, r + 2, 2);
            out.decos.push_back(d);
        });
    const bool rings =
        walk(member(map, 8), 2, &w[2], &h[2], [&](int32_t x, int32_t y, const uint8_t*) {
            out.rings.push_back({x, y});
        });
    out.width = w[0];
    out.height = h[0];
    out.ok =
        events && decos && rings && w[1] == w[0] && w[2] == w[0] && h[1] == h[0] && h[2] == h[0];
    return out;
}
