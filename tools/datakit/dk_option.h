// datakit: the options screen's archives, the name-entry keyboard's and the
// manual's, each a KYB of a 2D animation (member 0) and its texture archive
// (member 1), by language where the game reads a language file. Every part is
// a rectangle of the white texture tinted by a colour of its own for each of
// its pattern times (one held key a frame), centred on the origin (the
// screens place them), so a probe tells archive, part and pattern apart.
#pragma once

#include <cstdint>
#include <string>

#include "tools/datakit/datakit.h"

enum : int {
    DK_OPTION_MAIN = 0,          // "DEMO/OPTION/D_OPTION.KYB", parts 0-46
    DK_OPTION_LANG = 1,          // + language: "DEMO/OPTION/D_OPTION_JP.KYB" ..., parts 0-22
    DK_OPTION_USER = 7,          // "DEMO/OPTION/D_OPTION_USER.KYB", the keyboard's parts 0-58
    DK_OPTION_USER_LANG = 8,     // + language: "D_OPTION_USER_JP.KYB" ..., the window's parts 0-3
    DK_OPTION_MANUAL = 14,       // "DEMO/MANUAL/D_MANUAL.KYB", animations 0-131
    DK_OPTION_MANUAL_LANG = 15,  // + language: "D_MANUAL_JP.KYB" ..., animations 0-60
    DK_OPTION_ARCHIVES = 21,     // the files the sample holds
    // The name menu's archives, for its tests (no screen of the game loads
    // them): parts 0-11 and, by language, 0-4.
    DK_OPTION_NAMEMENU = 21,
    DK_OPTION_NAMEMENU_LANG = 22,
};

// Pattern times of every part; the keyboard's glyph part has one per name
// code (0-76).
constexpr int DK_OPTION_PATTERNS = 16;
constexpr int DK_OPTION_GLYPH_PATTERNS = 77;
constexpr int DK_OPTION_USER_GLYPH_PART = 54;

std::string dkOptionArchivePath(int archive);
int dkOptionPartCount(int archive);
// The colour (0xRRGGBB) of a part at a pattern time.
uint32_t dkOptionPartColour(int archive, int part, int time);
// The rectangle of a part, centred on the origin.
void dkOptionPartSize(int archive, int part, float* width, float* height);

DkBytes dkWriteOptionArchive(int archive);
// All of them under root (a path ending in '/').
bool dkWriteSampleOptions(const std::string& root);
