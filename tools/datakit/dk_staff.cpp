// YSD tables and the staff roll's sample files.
#include "tools/datakit/dk_staff.h"

#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_logo.h"

namespace {

// Serialises pages of text lines into a YSD table and builds the texture archives that go with it.
// Sample pages pass through dkWriteYsd, while the glyph grid and colour pictures become DDS images
// bundled under a given name; dkWriteSampleStaff writes both results, and dkStaffStageFile serves
// archives by path. Picture colours are cut to 5, 6 and 5 bits first, so 0xFFFF00 becomes 0xFFE0.
uint16_t to565(uint32_t rgb) {
    return static_cast<uint16_t>(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 |
                                 ((rgb >> 3) & 0x1F));
}

}  // namespace

// Lays out an 8-byte header, 24 bytes per page, 8 bytes per line, then the texts. Lines are
// counted first because the text start depends on them: the nine sample pages hold 20 lines, so
// line records start at 8 + 24 * 9 = 224 and texts at 224 + 8 * 20 = 384.
DkBytes dkWriteYsd(const std::vector<DkYsdPage>& pages) {
    size_t lineCount = 0;
    for (const DkYsdPage& p : pages)
        lineCount += p.lines.size();
    const size_t entries = 8;
    const size_t lines = entries + 24 * pages.size();
    size_t texts = lines + 8 * lineCount;
    DkBytes out(texts, 0);
    out[0] = 0x80;
    dkPutText(out, 1, "YSD");
    dkPut32(out, 4, static_cast<uint32_t>(pages.size()));
    // Runs on through all pages without a reset, so each page records where its own lines begin.
    // With four lines on page 0, page 1 starts at 224 + 32 = 256.
    size_t line = lines;
    for (size_t i = 0; i < pages.size(); ++i) {
        const DkYsdPage& p = pages[i];
        const size_t e = entries + 24 * i;
        dkPut32(out, e, p.first);
        dkPut32(out, e + 4, static_cast<uint32_t>(p.second));
        dkPut32(out, e + 8, static_cast<uint32_t>(p.third));
        dkPut32(out, e + 16, static_cast<uint32_t>(p.lines.size()));
        dkPut32(out, e + 20, static_cast<uint32_t>(line));
        for (const DkYsdLine& l : p.lines) {
            dkPut32(out, line, l.value);
            // The current size is the offset at which this text will start, so it has to be stored
            // before the characters are appended. An empty text still takes one byte, its
            // terminator.
            dkPut32(out, line + 4, static_cast<uint32_t>(out.size()));
            for (char c : l.text)
                out.push_back(static_cast<uint8_t>(c));
            out.push_back(0);
            line += 8;
        }
    }
    return out;
}

std::vector<DkYsdPage> dkSampleStaffPages() {
    return {
        {200, -1, -1, {{1, "STAFF"}, {2, ""}, {0, "Director"}, {3, "Mina Orlov"}}},
        {150, 0, -1, {{0, "Programming"}, {3, "Tobi Kade"}, {7, "Lead: R. Vance"}}},
        {150, 0, 0, {{4, ""}, {5, ""}, {3, "Art & Design"}}},
        {120, -1, -1, {{6, ""}, {3, "Sound (c) 2026"}}},
        {100, -1, -1, {{0, "Testing"}, {3, "Pia Lenz"}}},
        {100, -1, -1, {{0, "Thanks"}, {3, "Everyone!"}}},
        {100, -1, -1, {{3, "Tools: wx/yz?"}}},
        {120, -1, -1, {{1, "Page Seven"}, {3, "Special thanks"}}},
        {160, -1, -1, {{7, "THE END"}}},
    };
}

DkBytes dkWriteStaffFontArchive(const std::string& name) {
    std::vector<DkBytes> images;
    // The remainders repeat one 32 x 32 cell over the image, 16 across and 8 down. With an inset
    // of 4, texels 4 to 27 in both directions belong to the block.
    images.push_back(dkWriteDxt5Dds(512, 256, 0x0000, 0, 0xFFFF, 255, [](uint32_t x, uint32_t y) {
        const uint32_t cx = x % 32, cy = y % 32;
        const uint32_t in = DK_STAFF_GLYPH_INSET;
        return cx >= in && cx < 32 - in && cy >= in && cy < 32 - in;
    }));
    for (uint32_t colour : DK_STAFF_PICTURE_COLOUR) {
        const uint16_t c = to565(colour);
        // Both end colours are the same, so the picture is uniform whatever the lambda returns.
        images.push_back(
            dkWriteDxt5Dds(64, 64, c, 255, c, 255, [](uint32_t, uint32_t) { return false; }));
    }
    return dkWriteTextureArchiveOf(name, images);
}

bool dkWriteSampleStaff(const std::string& root) {
    bool ok = dkWriteFile(root + DK_STAFF_LIST_PATH, dkWriteYsd(dkSampleStaffPages()));
    // The write stands before "&& ok" so that the font is still attempted after the list has
    // failed.
    ok = dkWriteFile(root + DK_STAFF_FONT_PATH, dkWriteStaffFontArchive("D_STFRL_FONT")) && ok;
    return ok;
}

bool dkStaffStageFile(const std::string& path, DkBytes* out) {
    const std::string dir = "DEMO/STFRL/";
    if (path == DK_STAFF_FONT_PATH) {
        *out = dkWriteStaffFontArchive("D_STFRL_FONT");
        return true;
    }
    if (path == dir + "D_STFRL_IMG000.KYB") {
        // The font archive's pictures serve as the page pictures too.
        *out = dkWriteStaffFontArchive("D_STFRL_IMG000");
        return true;
    }
    if (path == dir + "D_STFRL_END.KYB") {
        *out = dkWriteLogoArchive(path, 9);
        return true;
    }
    // A prefix test, so any ending after "D_STFRL_END_" is accepted. The plain "D_STFRL_END.KYB"
    // lacks the last underscore and cannot match here.
    if (path.rfind(dir + "D_STFRL_END_", 0) == 0) {
        *out = dkWriteLogoArchive(path, 3);
        return true;
    }
    return false;
}
