// datakit: the stage select's archives, "DEMO/STGSLCT/D_STGSLCT.KYB" (parts
// 0-72: the frame, the zone panels, the entries' plates, digits and marks,
// and the world map's cursor and overlay parts 53-56, 61-63 and 64-72) and
// "DEMO/STGSLCT/D_STGSLCT_JP.KYB" ... "_SP" (parts 0-18: titles, labels,
// the strips and the windows' messages), each a KYB of a 2D animation
// (member 0) and its texture archive (member 1, one white image). Like the
// other menu archives, every part is a white-textured rectangle whose colour
// is its own for each pattern time (one held key a frame), so a probe tells
// archive, part and pattern apart. The parts the screen places (panels,
// entries, window contents, the lives' digits) stand around their own
// origin; the others where the screen shows them.
#pragma once

#include <cstdint>
#include <string>

#include "tools/datakit/datakit.h"

enum : int {
    DK_STGSLCT_SCREEN = 0,  // "DEMO/STGSLCT/D_STGSLCT.KYB"
    DK_STGSLCT_LANG = 1,    // + language index 0-5: "DEMO/STGSLCT/D_STGSLCT_JP.KYB" ... "_SP"
    DK_STGSLCT_ARCHIVES = 7,
};

constexpr int DK_STGSLCT_SCREEN_PARTS = 73;
constexpr int DK_STGSLCT_OWN_PARTS = 53;  // the rest are the world map's
constexpr int DK_STGSLCT_LANG_PARTS = 19;
constexpr int DK_STGSLCT_PATTERNS = 61;  // pattern times 0-60

// Where a part stands (its centre) and its size, in the 960-unit layout.
struct DkStgSlctPartPlace {
    float x, y, width, height;
};
DkStgSlctPartPlace dkStgSlctPartPlace(int archive, int part);

int dkStgSlctPartCount(int archive);
// The colour (0xRRGGBB) of a part at a pattern time.
uint32_t dkStgSlctPartColour(int archive, int part, int time);
std::string dkStgSlctArchivePath(int archive);

DkBytes dkWriteStgSlctArchive(int archive);
// Writes all seven under root (a path ending in '/').
bool dkWriteSampleStgSlct(const std::string& root);
