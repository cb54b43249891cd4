// The stage select's archives of the sample data.
#include "tools/datakit/dk_stgslct.h"

#include <vector>

#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kya.h"
#include "tools/datakit/dk_worldmap.h"

namespace {

constexpr const char* kLanguages[6] = {"JP", "US", "FR", "IT", "GE", "SP"};

std::string stem(int archive) {
    if (archive == DK_STGSLCT_SCREEN)
        return "D_STGSLCT";
    return std::string("D_STGSLCT_") + kLanguages[(archive - DK_STGSLCT_LANG) % 6];
}

DkStgSlctPartPlace at(float x, float y, float w, float h) { return DkStgSlctPartPlace{x, y, w, h}; }

// The screen archive, by part. Entries' parts are relative to the entry's
// corner (its plate spans 0-640 by 0-72); the panels' to theirs (240 x 180).
DkStgSlctPartPlace screenPlace(int part) {
    if (part >= 7 && part <= 12)
        return at(120.0f + 120.0f * static_cast<float>(part - 7), 92, 110, 28);  // page tabs
    if ((part >= 15 && part <= 19) || part == 22)
        return at(120, 90, 240, 180);  // zone panels
    if (part >= 25 && part <= 33)
        return at(300.0f + 24.0f * static_cast<float>(part - 25), 36, 20, 28);  // value digits
    if (part >= 39 && part <= 44)
        return at(600.0f + 70.0f * static_cast<float>((part - 39) % 3), 140, 60, 20);
    if (part >= 46 && part <= 52)
        return at(120.0f + 44.0f * static_cast<float>(part - 46), 100, 28, 28);  // gems
    switch (part) {
        case 0: return at(480, 600, 320, 32);  // zone caption
        case 1: return at(480, 622, 320, 6);
        case 2: return at(480, 24, 960, 48);  // the frame's plates
        case 3: return at(480, 696, 960, 48);
        case 4:
        case 5:
        case 6: return at(0, 0, 16, 24);       // digits, placed by the screen
        case 13: return at(320, 36, 664, 84);  // list cursor
        case 20: return at(600, 18, 20, 20);   // extras
        case 21: return at(624, 54, 20, 20);
        case 23: return at(540, 54, 16, 16);   // a special stage's record
        case 34: return at(320, 36, 480, 72);  // the plate: middle, left, right
        case 35: return at(40, 36, 80, 72);
        case 36: return at(600, 36, 80, 72);
        case 37: return at(60, 36, 28, 28);     // the number's second part
        case 45: return at(300, 100, 420, 44);  // header
        default: return at(0, 0, 8, 8);
    }
}

// The language archive, by part.
DkStgSlctPartPlace langPlace(int part) {
    switch (part) {
        case 0:
        case 1: return at(150, 24, 220, 28);   // the mode titles
        case 2: return at(480, 600, 320, 32);  // the special stages' caption
        case 3: return at(330, 24, 100, 20);
        case 4: return at(560, 660, 1120, 16);  // the strips, placed by the screen
        case 6: return at(576, 18, 20, 20);     // an extra
        case 7: return at(150, 36, 200, 28);    // an entry's name
        case 11:
        case 12:
        case 13: return at(0, 0, 300, 60);  // window messages, placed by the screen
        case 14:
        case 16: return at(640, 120, 80, 20);  // mode labels
        case 15:
        case 17: return at(730, 120, 80, 20);
        case 18: return at(0, 0, 300, 40);
        default: return at(0, 0, 8, 8);
    }
}

DkBytes textureArchive(int archive) {
    return dkWriteTextureArchiveOf(stem(archive), {dkWriteWhiteDds()});
}

DkKya animation(int archive) {
    DkKya kya;
    const int own = archive == DK_STGSLCT_SCREEN ? DK_STGSLCT_OWN_PARTS : DK_STGSLCT_LANG_PARTS;
    const uint32_t length = DK_STGSLCT_PATTERNS;
    for (int part = 0; part < own; ++part) {
        const DkStgSlctPartPlace p = dkStgSlctPartPlace(archive, part);
        DkKyaPart sprite = dkKyaSprite(p.x, p.y, p.width, p.height, 0, 0, 1, 1, length);
        sprite.material->channels[1] = dkKyaPatternColours(length, DK_STGSLCT_PATTERNS, [&](int t) {
            return dkStgSlctPartColour(archive, part, t);
        });
        kya.parts.push_back(sprite);
        kya.nodes.push_back({part, -1, -1});
    }
    if (archive == DK_STGSLCT_SCREEN)
        dkWorldMapMenuParts(&kya);
    return kya;
}

}  // namespace

DkStgSlctPartPlace dkStgSlctPartPlace(int archive, int part) {
    return archive == DK_STGSLCT_SCREEN ? screenPlace(part) : langPlace(part);
}

int dkStgSlctPartCount(int archive) {
    if (archive < 0 || archive >= DK_STGSLCT_ARCHIVES)
        return 0;
    return archive == DK_STGSLCT_SCREEN ? DK_STGSLCT_SCREEN_PARTS : DK_STGSLCT_LANG_PARTS;
}

uint32_t dkStgSlctPartColour(int archive, int part, int time) {
    const uint32_t r = 24 + 3 * static_cast<uint32_t>(part);
    const uint32_t g = (8 + 17 * static_cast<uint32_t>(time)) % 251;  // distinct for every time
    const uint32_t b =
        archive == DK_STGSLCT_SCREEN ? 232 : 64 + 16 * static_cast<uint32_t>(archive);
    return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

std::string dkStgSlctArchivePath(int archive) { return "DEMO/STGSLCT/" + stem(archive) + ".KYB"; }

DkBytes dkWriteStgSlctArchive(int archive) {
    const std::string name = stem(archive);
    return dkWriteKyb({{name + ".KYA", dkWriteKya(animation(archive))},
                       {name + "_TEX.KYB", textureArchive(archive)}});
}

bool dkWriteSampleStgSlct(const std::string& root) {
    bool ok = true;
    for (int archive = 0; archive < DK_STGSLCT_ARCHIVES; ++archive)
        ok =
            dkWriteFile(root + dkStgSlctArchivePath(archive), dkWriteStgSlctArchive(archive)) && ok;
    return ok;
}
