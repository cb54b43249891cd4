// datakit: the map's object grids, from text lists of records. An act's map
// archive holds three grids of one width and height in 256-pixel blocks:
// member 6 the events, 7 the decorations, 8 the rings. A grid is a u16
// width, a u16 height, a u32 offset per block (row by row) from the grid's
// start to the block's list, and the lists: a u16 record count, then the
// records. Records:
// - event, 12 bytes: u8 x and u8 y within the block, u16 type, u16 flags,
//   four parameter bytes, u16 extra word;
// - decoration, 4 bytes: u8 x, u8 y, u16 type;
// - ring, 2 bytes: u8 x, u8 y.
#pragma once

#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

struct DkMapEvent {
    int32_t x = 0, y = 0;  // map pixels
    uint16_t type = 0;
    uint16_t flags = 0;
    uint8_t param[4] = {};
    uint16_t extra = 0;
};
struct DkMapDeco {
    int32_t x = 0, y = 0;
    uint16_t type = 0;
};
struct DkMapRing {
    int32_t x = 0, y = 0;
};
struct DkMapObjects {
    std::vector<DkMapEvent> events;
    std::vector<DkMapDeco> decos;
    std::vector<DkMapRing> rings;
};

// The list as text, one record a line ('#' starts a comment; numbers are
// decimal, negative, or hex with 0x):
//   event X Y TYPE [FLAGS [P0 P1 P2 P3 [EXTRA]]]   (a parameter may be -128..255)
//   deco X Y TYPE
//   ring X Y
//   rings X Y DX DY N          N rings from (X, Y) in steps of (DX, DY)
//   arc CX CY R A0 A1 N        N rings on a circle from A0 to A1 degrees
//                              (0 right, 90 down), ends included
// False (with a message naming the line) on a line it cannot read.
bool dkParseMapObjects(const std::string& text, DkMapObjects* out);

// The three grids, of width x height blocks: each record in the block that
// holds it, in the order given; blocks without records share one empty
// list. False (with a message) when a record lies outside the grid.
struct DkObjGrids {
    DkBytes events;
    DkBytes decos;
    DkBytes rings;
};
bool dkWriteObjGrids(uint16_t width, uint16_t height, const DkMapObjects& objects, DkObjGrids* out);

// Stage 0's objects (a 2048 x 512-pixel act): the start position (type 80,
// created at load), 30 rings in lines and an arc, decorations, enemies and
// gimmicks, and one record not used in the game's object mode.
std::string dkSampleActObjects();
