// The terrain collision record of the loaded map: where the probes find the
// map's tile tables and block maps, and the stage limits they measure to.
// One instance lives inside the game main's work; the map set-up fills it.
#pragma once

#include <cstdint>

struct GM_MAP_COLL_INFO {
    const uint8_t* heightTable;   // 8 bytes a cell, 512 a tile; null: no collision data
    const uint8_t* angleTable;    // 1 byte a cell
    const uint16_t* blockMap[2];  // cell words of collision layers 0 and 1, row-major
    const uint8_t* attrTable;     // 1 byte a cell
    uint16_t width;               // map size in 64-pixel blocks
    uint16_t height;
    uint32_t heightCount;  // table counts as the map stores them
    uint32_t angleCount;
    uint32_t attrCount;
    int32_t left;  // stage limits in pixels; scroll areas and bosses move them
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t pixelWidth;  // width x 64
    int32_t pixelHeight;
};
