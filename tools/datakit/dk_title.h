// datakit: the title's archives. "DEMO/TITLE/D_TITLEOP.KYB" holds the
// opening (parts 0-5: part 1 changes colour at frame 78 and again at 90 so
// its loop over frames 78-102 shows; part 4, the logo, is clear until frame
// 103); "DEMO/TITLE/D_TITLE.KYB" part 0, the cursor; "D_TITLE_JP.KYB" ...
// "_SP" parts 0-17 (the items at their menu rows, the prompt, the dialog
// messages centred on the origin). Each is a KYB of a 2D animation (member
// 0) and its texture archive (member 1); every part is a white-textured
// rectangle tinted per archive, part and pattern time (16 held keys).
#pragma once

#include <cstdint>
#include <string>

#include "tools/datakit/datakit.h"

enum : int {
    DK_TITLE_OPENING = 0,
    DK_TITLE_MAIN = 1,
    DK_TITLE_LANG = 2,  // + language index 0-5
    DK_TITLE_ARCHIVES = 8,
};

constexpr int DK_TITLE_LANG_PARTS = 18;

int dkTitlePartCount(int archive);
// The colour (0xRRGGBB) of a part at a time (opening: a frame; the others a pattern 0-15).
uint32_t dkTitlePartColour(int archive, int part, int time);
// Where a part is centred and its size (opening and menu parts stand where
// they are shown; the cursor and the messages on the origin).
void dkTitlePartPlace(int archive, int part, float* x, float* y, float* w, float* h);
std::string dkTitleArchivePath(int archive);
DkBytes dkWriteTitleArchive(int archive);
// Writes all eight under root (a path ending in '/').
bool dkWriteSampleTitle(const std::string& root);
