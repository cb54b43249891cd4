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
// decimal, negative, or hex with 0x; docs/act_files.md describes
// it in full):
//   event X Y TYPE [FLAGS [P0 P1 P2 P3 [EXTRA]]] [NAME=VALUE ...]
//       TYPE a number, a family's name (its first type) or NAME:NUMBER (a
//       type of that family); NAME=VALUE sets flags, p0-p3 or extra; flags
//       may join numbers and the names load (0x8000), omit (0x2000) and
//       keep (0x800) with '|'; a parameter may be -128..255
//   start X Y                  the start position, made at load
//   checkpoint X Y N           checkpoint number N
//   goal X Y                   the goal panel
//   water DIR X Y LEVEL SECONDS [W H]   a water-level trigger: DIR right,
//                              left, down or up (the way the player passes)
//                              or start (the level where a play starts)
//   deco X Y TYPE
//   ring X Y
//   rings X Y DX DY N          N rings from (X, Y) in steps of (DX, DY)
//   arc CX CY R A0 A1 N        N rings on a circle from A0 to A1 degrees
//                              (0 right, 90 down), ends included
// False (with a message naming the line) on a line it cannot read.
bool dkParseMapObjects(const std::string& text, DkMapObjects* out);
// One line of such a list, added to `out`; false (without a message) when
// it cannot be read.
bool dkParseMapObjectLine(const std::string& line, DkMapObjects* out);

// The three grids, of width x height blocks: each record in the block that
// holds it, in the order given; blocks without records share one empty
// list. False (with a message) when a record lies outside the grid.
struct DkObjGrids {
    DkBytes events;
    DkBytes decos;
    DkBytes rings;
};
bool dkWriteObjGrids(uint16_t width, uint16_t height, const DkMapObjects& objects, DkObjGrids* out);

// An object list moved by (dx, dy) as text, the events of the given types
// left out; empty when the list cannot be read.
std::string dkShiftActObjects(const std::string& list, int dx, int dy,
                              const std::vector<int>& leaveOut = {});

// The event types by family: the type a name (or NAME:NUMBER) stands for
// (false for a name no family has or a number outside the family), the
// family of a type (null for a type no family makes), a family's types in
// ascending order, and every family's name.
bool dkObjTypeOf(const std::string& word, uint16_t* type);
const char* dkObjFamilyOf(uint16_t type);
std::vector<uint16_t> dkObjFamilyTypes(const std::string& name);
std::vector<std::string> dkObjFamilyNames();
