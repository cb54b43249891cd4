// The ranking screen's archives of the sample data.
#include "tools/datakit/dk_rank.h"

#include <vector>

#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kya.h"

namespace {

// Turns a part table into the ranking screen's archives. Positions and pattern counts come from
// mainPlace or langPlace through dkRankPartPlace, and colours from dkRankPartColour. animation()
// asks both for each part and bakes the answers into held keys, which dkWriteRankArchive packs
// beside a plain white texture. Because the place and colour functions are public and hold no
// state, a probe can call them to learn what the written archives should show. The order of the
// language suffixes below fixes which archive number gets which name.
constexpr const char* kLanguages[6] = {"JP", "US", "FR", "IT", "GE", "SP"};

// Builds the name shared by the path and both members. Archive 0 has no suffix; the others index
// the language table from DK_RANK_LANG, so archive 3 gives (3 - 1) % 6 = 2 and "D_RANK_FR".
std::string stem(int archive) {
    if (archive == DK_RANK_MAIN)
        return "D_RANK";
    return std::string("D_RANK_") + kLanguages[(archive - DK_RANK_LANG) % 6];
}

DkRankPartPlace at(float x, float y, float w, float h, int patterns = DK_RANK_PATTERNS) {
    return DkRankPartPlace{x, y, w, h, 0.0f, 0.0f, patterns};
}

// The step is added once per pattern, so pattern t stands at x + stepX * t, y + stepY * t. Parts
// made with at() have zero steps and stay put.
DkRankPartPlace moving(float x, float y, float w, float h, float stepX, float stepY) {
    return DkRankPartPlace{x, y, w, h, stepX, stepY, DK_RANK_PATTERNS};
}

// The main archive, by part.
DkRankPartPlace mainPlace(int part) {
    // Elements of a row are placed at row 0 only; DK_RANK_ROW_PITCH is not applied here.
    const float rowY = DK_RANK_ROW_Y;
    // The rows' elements.
    if (part >= 48 && part <= 54)
        return at(DK_RANK_RANK_X + DK_RANK_DIGIT_STEP * static_cast<float>(part - 48), rowY, 16,
                  24);
    // Glyph parts carry 129 patterns instead of 32, since their pattern is a character code plus
    // one: 'A' (65) is shown by pattern 66. Their animation is therefore 129 frames long.
    if (part >= 55 && part <= 70)
        return at(DK_RANK_GLYPH_X + DK_RANK_DIGIT_STEP * static_cast<float>(part - 55), rowY, 16,
                  24, DK_RANK_GLYPH_PATTERNS);
    // Time digits and the score digits below start at the same x and share the row, so the two
    // sets overlap: parts 71 and 78 both stand at x 560.
    if (part >= 71 && part <= 77)
        return at(DK_RANK_VALUE_X + DK_RANK_DIGIT_STEP * static_cast<float>(part - 71), rowY, 16,
                  24);
    if (part >= 78 && part <= 86)
        return at(DK_RANK_VALUE_X + DK_RANK_DIGIT_STEP * static_cast<float>(part - 78), rowY, 16,
                  24);
    if (part >= 2 && part <= 11)
        return at(480, rowY, 900, 30);  // row bands, under the row
    // The stage menu: category rows, acts, cursors.
    if ((part >= 87 && part <= 91) || part == 93) {
        // The sixth category is part 93, outside the run 87-91, because 92 is the waiting mark. It
        // takes row 5, at y 260 + 5 * 48 = 500.
        const int row = part == 93 ? 5 : part - 87;
        return at(150, rowY + 48.0f * static_cast<float>(row), 140, 36);
    }
    // The position in this list is the act's row, not the part number: part 16 stands at y 260 and
    // part 14, the last, at y 500.
    const int acts[7] = {16, 17, 18, 20, 21, 13, 14};
    for (int a = 0; a < 7; ++a)
        if (part == acts[a])
            return at(340, rowY + 40.0f * static_cast<float>(a), 140, 32);
    switch (part) {
        case 0: return at(480, 700, 960, 40);             // backdrop band
        case 1: return at(240, 400, 360, 320);            // the menu's panel
        case 12: return at(DK_RANK_OWN_X, rowY, 20, 24);  // own-row mark
        case 15: return at(480, 225, 900, 40);            // the board header
        case 19: return at(90, 225, 40, 30);
        case 22:
        case 23:
        case 24: return at(560 + 90.0f * static_cast<float>(part - 22), 225, 80, 28);  // tabs
        case 25: return at(300, 225, 30, 24);
        case 26: return at(340, 225, 30, 24);
        case 28: return at(380, 225, 30, 24);
        case 27: return at(100, 245, 60, 8);  // column headings
        case 29: return at(320, 245, 60, 8);
        case 30: return at(560, 245, 60, 8);
        case 31: return at(860, 245, 40, 8);
        case 32: return at(820, 245, 40, 8);
        case 33: return at(40, 600, 40, 24);  // shoulder and arrow glyphs
        case 34: return at(920, 600, 40, 24);
        case 35: return at(480, 600, 60, 24);
        case 44: return at(480, 660, 1120, 16);  // the scrolling strips
        case 45: return at(240, 230, 340, 8);
        case 46: return at(820, rowY, 24, 24);             // super-form icon
        case 47: return at(860, rowY, 24, 24);             // region icon
        case 92: return at(480, 400, 40, 40);              // waiting mark
        // The steps of the two cursors must equal the row spacing of the category and act lists
        // above, 48 and 40, so that pattern t puts the cursor beside row t. Pattern 2 of part 94
        // stands at y 356, level with category part 89.
        case 94: return moving(70, rowY, 16, 24, 0, 48);   // the category cursor
        case 95: return moving(260, rowY, 16, 24, 0, 40);  // the act cursor
        case 96: return at(480, 250, 900, 4);
        case 97: return at(940, rowY, 12, 24);  // the row cursor
        default: break;
    }
    if (part >= 36 && part <= 43)
        return at(40 + 110.0f * static_cast<float>(part - 36), 205, 100, 6);  // ornaments
    // Parts 0-97 are all placed above, so this small square is reached only by a number outside
    // that range.
    return at(480, 360, 16, 16);
}

// The language archive, by part.
DkRankPartPlace langPlace(int part) {
    // Labels repeat the x, row spacing and tab spacing of the main archive's plates. Moving a
    // plate in mainPlace means moving its label here too, or the text leaves its plate.
    const float rowY = DK_RANK_ROW_Y;
    // As with the acts, the index is the row: part 18 is the sixth category label and lies over
    // main part 93.
    const int categories[6] = {2, 3, 4, 5, 6, 18};
    for (int c = 0; c < 6; ++c)
        if (part == categories[c])
            return at(150, rowY + 48.0f * static_cast<float>(c), 100, 20);
    if (part >= 7 && part <= 13)
        return at(340, rowY + 40.0f * static_cast<float>(part - 7), 100, 20);
    if (part >= 19 && part <= 21)
        return at(560 + 90.0f * static_cast<float>(part - 19), 225, 60, 16);
    switch (part) {
        case 0: return at(480, 30, 300, 28);   // the screen's title
        case 1: return at(700, 190, 200, 24);  // stage name, menu title
        case 14: return at(300, 200, 40, 12);  // view, kind and variant names
        case 15: return at(340, 200, 40, 12);
        case 16: return at(380, 200, 40, 12);
        case 26:
        case 28: return at(0, 0, 200, 32);      // window messages, placed by the screen
        case 27: return at(480, 400, 200, 24);  // no rows
        case 29: return at(480, 430, 120, 16);  // waiting
        case 17: return at(620, 640, 100, 16);  // captions
        case 22: return at(120, 640, 100, 16);
        case 23: return at(480, 630, 100, 16);
        case 24: return at(740, 640, 100, 16);
        case 25: return at(860, 30, 120, 24);  // stage label
        default: break;
    }
    return at(480, 360, 16, 16);
}

DkBytes textureArchive(int archive) {
    return dkWriteTextureArchiveOf(stem(archive), {dkWriteWhiteDds()});
}

// One frame per pattern, so the pattern number is also the frame number and the length in frames
// is the pattern count. Parts and nodes are pushed together, which keeps node n showing part n.
DkKya animation(int archive) {
    DkKya kya;
    for (int part = 0; part < dkRankPartCount(archive); ++part) {
        const DkRankPartPlace p = dkRankPartPlace(archive, part);
        const uint32_t length = static_cast<uint32_t>(p.patterns);
        DkKyaPart sprite = dkKyaSprite(p.x, p.y, p.width, p.height, 0, 0, 1, 1, length);
        DkKyaChannel places{length, {}};
        for (int t = 0; t < p.patterns; ++t) {
            const auto frame = static_cast<uint32_t>(t);
            // Held keys make a cursor jump from row to row; between two frames it does not glide.
            places.keys.push_back(dkKyaPosition(frame, DK_KYA_HOLD,
                                                p.x + p.stepX * static_cast<float>(t),
                                                p.y + p.stepY * static_cast<float>(t)));
        }
        sprite.material->channels[1] = dkKyaPatternColours(
            length, p.patterns, [&](int t) { return dkRankPartColour(archive, part, t); });
        // Only moving parts get the position channel; the others keep the one dkKyaSprite gave
        // them.
        if (p.stepX != 0.0f || p.stepY != 0.0f)
            sprite.transform->channels[1] = places;
        kya.parts.push_back(sprite);
        kya.nodes.push_back({part, -1, -1});
    }
    return kya;
}

}  // namespace

DkRankPartPlace dkRankPartPlace(int archive, int part) {
    return archive == DK_RANK_MAIN ? mainPlace(part) : langPlace(part);
}

int dkRankPartCount(int archive) {
    // An archive number out of range has no parts, so loops over the count do nothing.
    if (archive < 0 || archive >= DK_RANK_ARCHIVES)
        return 0;
    return archive == DK_RANK_MAIN ? DK_RANK_MAIN_PARTS : DK_RANK_LANG_PARTS;
}

uint32_t dkRankPartColour(int archive, int part, int time) {
    // Each component carries one coordinate. Red stays below 256 up to part 97 (234), and blue
    // falls from 200 to 56 over the seven archives. Green steps by 29 modulo 224, which share no
    // factor, so times 0-223 all differ, enough for the 129 glyph patterns. Archive 1, part 3,
    // time 8 gives red 46, green 16 + 232 % 224 = 24 and blue 176: 0x2E18B0.
    const uint32_t r = 40 + 2 * static_cast<uint32_t>(part);
    const uint32_t g = 16 + (29 * static_cast<uint32_t>(time)) % 224;
    const uint32_t b = 200 - 24 * static_cast<uint32_t>(archive);
    return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

std::string dkRankArchivePath(int archive) { return "DEMO/RANKING/" + stem(archive) + ".KYB"; }

DkBytes dkWriteRankArchive(int archive) {
    // The member order matters: animation first, textures second.
    const std::string name = stem(archive);
    return dkWriteKyb({{name + ".KYA", dkWriteKya(animation(archive))},
                       {name + "_TEX.KYB", textureArchive(archive)}});
}

bool dkWriteSampleRank(const std::string& root) {
    bool ok = true;
    // The write stands before "&& ok", so one failure is remembered but the remaining archives are
    // still written.
    for (int archive = 0; archive < DK_RANK_ARCHIVES; ++archive)
        ok = dkWriteFile(root + dkRankArchivePath(archive), dkWriteRankArchive(archive)) && ok;
    return ok;
}
