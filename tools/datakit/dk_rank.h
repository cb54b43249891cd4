// datakit: the ranking screen's archives, "DEMO/RANKING/D_RANK.KYB" (parts
// 0-97: layout, digits, name glyphs, icons) and "DEMO/RANKING/D_RANK_JP.KYB"
// ... "_SP" (parts 0-29: labels and window messages), each a KYB of a 2D
// animation (member 0) and its texture archive (member 1). Like the common
// menu archives, every part is a white-textured rectangle whose colour is its
// own for each pattern time (one held key a frame), so a probe tells archive,
// part and pattern apart. Where each part stands is laid out below for the
// screen's rows (32 units apart from row 0 at y 260) and panels; cursors move
// with their pattern.
#pragma once

#include <cstdint>
#include <string>

#include "tools/datakit/datakit.h"

enum : int {
    DK_RANK_MAIN = 0,  // "DEMO/RANKING/D_RANK.KYB"
    DK_RANK_LANG = 1,  // + language index 0-5: "DEMO/RANKING/D_RANK_JP.KYB" ... "_SP"
    DK_RANK_ARCHIVES = 7,
};

constexpr int DK_RANK_MAIN_PARTS = 98;
constexpr int DK_RANK_LANG_PARTS = 30;
constexpr int DK_RANK_PATTERNS = 32;         // pattern times 0-31
constexpr int DK_RANK_GLYPH_PATTERNS = 129;  // the name glyphs: character code + 1

// Where a part of the main archive stands and how big it is, and how far it
// moves per pattern (the cursors).
struct DkRankPartPlace {
    float x, y, width, height;
    float stepX, stepY;
    int patterns;
};
DkRankPartPlace dkRankPartPlace(int archive, int part);

// The rows: row 0's y, and the x of the elements of a row.
constexpr float DK_RANK_ROW_Y = 260.0f;
constexpr float DK_RANK_ROW_PITCH = 32.0f;
constexpr float DK_RANK_RANK_X = 80.0f;    // parts 48-54, 18 apart
constexpr float DK_RANK_GLYPH_X = 230.0f;  // parts 55-70
constexpr float DK_RANK_VALUE_X = 560.0f;  // parts 71-77 (time), 78-86 (score)
constexpr float DK_RANK_DIGIT_STEP = 18.0f;
constexpr float DK_RANK_OWN_X = 40.0f;  // part 12

int dkRankPartCount(int archive);
// The colour (0xRRGGBB) of a part at a pattern time.
uint32_t dkRankPartColour(int archive, int part, int time);
std::string dkRankArchivePath(int archive);

DkBytes dkWriteRankArchive(int archive);
// Writes all seven under root (a path ending in '/').
bool dkWriteSampleRank(const std::string& root);
