// datakit: YSD tables (page-structured text) and the staff roll's sample
// files: the credits "DEMO/STFRL/STAFF_LIST.YSD" and the font archive
// "DEMO/STFRL/D_STFRL_FONT.KYB" (texture 0 the 16 x 8 grid of 32 x 32 glyph
// cells, each glyph a white block inset by 4 texels; textures 1-4 pictures of
// one colour each).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

struct DkYsdLine {
    uint32_t value;  // the staff roll's line type 0-7
    std::string text;
};

struct DkYsdPage {
    uint32_t first;  // the page's length in frames
    int32_t second;  // the picture, or -1
    int32_t third;   // >= 0: the picture fades out at the page's end
    std::vector<DkYsdLine> lines;
};

// Byte 0 is written as 0x80 (readers do not look at it); texts follow the
// line arrays, each zero-terminated.
DkBytes dkWriteYsd(const std::vector<DkYsdPage>& pages);

// The sample credits: nine pages using every line type; page 1 shows picture
// 0, page 2 shows it too and fades it out; the last page is page 8.
std::vector<DkYsdPage> dkSampleStaffPages();
constexpr const char* DK_STAFF_LIST_PATH = "DEMO/STFRL/STAFF_LIST.YSD";
constexpr const char* DK_STAFF_FONT_PATH = "DEMO/STFRL/D_STFRL_FONT.KYB";
// The pictures' colours (0xRRGGBB), textures 1-4.
constexpr uint32_t DK_STAFF_PICTURE_COLOUR[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
// The inset of a glyph's block inside its 32 x 32 cell.
constexpr int DK_STAFF_GLYPH_INSET = 4;

// A texture archive (a TXB bundle and its images) holding the glyph grid and
// the four pictures; also what the ending stage's font slot holds.
DkBytes dkWriteStaffFontArchive(const std::string& name);
bool dkWriteSampleStaff(const std::string& root);

// The ending stage's staff roll files, for `datakit stage 28`: the font, the
// pictures "DEMO/STFRL/D_STFRL_IMG000.KYB" (a texture archive of the four
// picture colours), "DEMO/STFRL/D_STFRL_END.KYB" (parts 0-8) and
// "D_STFRL_END_xx.KYB" (parts 0-2), the last two drawn as dk_logo's
// archives. False for any other path.
bool dkStaffStageFile(const std::string& path, DkBytes* out);
