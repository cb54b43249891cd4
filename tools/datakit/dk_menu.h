// datakit: the common menu archives the front-end screens read, each a KYB
// of a 2D animation (member 0) and its texture archive (member 1). Every part
// is a rectangle of a white texture tinted by a colour of its own for each of
// its pattern times (one held key a frame), so a probe tells archive, part
// and pattern apart. The message parts and the window panel (part 0 of the
// window archive) are centred on the origin (the screens place them); the
// others stand on a grid. The window archive's textures 0
// and 1 are two frame-box corners of different colours, texture 2 the white.
#pragma once

#include <cstdint>
#include <string>

#include "tools/datakit/datakit.h"

enum : int {
    DK_MENU_WIN = 0,  // "DEMO/CMN/D_CMN_WIN.KYB", parts 0-13
    DK_MENU_BG = 1,   // "DEMO/CMN/D_CMN_BG.KYB", parts 0-2
    DK_MENU_BTN = 2,  // "DEMO/CMN/D_CMN_BTN.KYB", parts 0-25
    DK_MENU_OBI = 3,  // "DEMO/CMN/D_CMN_OBI.KYB", parts 0-4
    DK_MENU_MSG = 4,  // + language index 0-5: "DEMO/CMN/D_CMN_MSG_JP.KYB" ... "_SP", parts 0-10
    DK_MENU_ARCHIVES = 10,
};

constexpr int DK_MENU_PATTERNS = 16;  // pattern times 0-15
constexpr float DK_MENU_MSG_WIDTH = 192.0f, DK_MENU_MSG_HEIGHT = 32.0f;
// Part 0 of the window archive is a window panel centred on the origin too.
constexpr float DK_MENU_WINDOW_WIDTH = 400.0f, DK_MENU_WINDOW_HEIGHT = 200.0f;

// Frame-box textures 0 and 1: the outer half of the corner texture is the
// border colour, the inner half (which the box stretches over its inside)
// the inside colour; 0xRRGGBB.
constexpr uint32_t DK_MENU_FRAME_BORDER[2] = {0xFFFFFF, 0xFFFF00};
constexpr uint32_t DK_MENU_FRAME_INSIDE[2] = {0x0000FF, 0xFF0000};

int dkMenuPartCount(int archive);
// The colour (0xRRGGBB) of a part at a pattern time.
uint32_t dkMenuPartColour(int archive, int part, int time);
// Where a part of the grid archives (all but the messages) is centred, on the
// 960-unit layout.
void dkMenuPartPosition(int part, float* x, float* y);
std::string dkMenuArchivePath(int archive);

DkBytes dkWriteMenuArchive(int archive);
// Writes all ten under root (a path ending in '/').
bool dkWriteSampleMenus(const std::string& root);
