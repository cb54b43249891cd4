// The options screen's, the keyboard's and the manual's sample archives.
#include "tools/datakit/dk_option.h"

#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kya.h"

namespace {

// An archive number is turned into a path, a part count and the bytes of a KYB, all by way of one
// table of kinds. A kind with languages takes six numbers in a row, one for each code here, so the
// order of the codes decides which file a number names. Sizes and colours depend on nothing but
// their arguments, so the values written into an animation can be computed again later to check
// what is drawn.
constexpr const char* kLanguages[6] = {"JP", "US", "FR", "IT", "GE", "SP"};

// The first archive number of each kind and its part count.
struct Kind {
    int first;
    bool byLanguage;
    const char* stem;  // with its folder
    int parts;
};
// The numbers covered are 0, 1-6, 7, 8-13, 14, 15-20, 21 and 22-27, without overlap, as kindOf
// takes the first row that fits. The last two rows lie at or past DK_OPTION_ARCHIVES, so
// dkWriteSampleOptions does not write them.
constexpr Kind kKinds[] = {
    {DK_OPTION_MAIN, false, "DEMO/OPTION/D_OPTION", 47},
    {DK_OPTION_LANG, true, "DEMO/OPTION/D_OPTION", 23},
    {DK_OPTION_USER, false, "DEMO/OPTION/D_OPTION_USER", 59},
    {DK_OPTION_USER_LANG, true, "DEMO/OPTION/D_OPTION_USER", 4},
    {DK_OPTION_MANUAL, false, "DEMO/MANUAL/D_MANUAL", 132},
    {DK_OPTION_MANUAL_LANG, true, "DEMO/MANUAL/D_MANUAL", 61},
    {DK_OPTION_NAMEMENU, false, "DEMO/OPTION/D_NAMEMENU", 12},
    {DK_OPTION_NAMEMENU_LANG, true, "DEMO/OPTION/D_NAMEMENU", 5},
};

const Kind* kindOf(int archive) {
    for (const Kind& k : kKinds) {
        const int span = k.byLanguage ? 6 : 1;
        if (archive >= k.first && archive < k.first + span)
            return &k;
    }
    return nullptr;
}

std::string nameOf(int archive) {
    const Kind* k = kindOf(archive);
    if (k == nullptr)
        return {};
    std::string name = k->stem;
    // Archive 10 belongs to the kind that starts at 8, so index 2 adds "_FR" and gives
    // "DEMO/OPTION/D_OPTION_USER_FR".
    if (k->byLanguage)
        name += std::string("_") + kLanguages[archive - k->first];
    return name;
}

int patternsOf(int archive, int part) {
    return archive == DK_OPTION_USER && part == DK_OPTION_USER_GLYPH_PART ? DK_OPTION_GLYPH_PATTERNS
                                                                          : DK_OPTION_PATTERNS;
}

DkKya animation(int archive) {
    DkKya kya;
    const int count = dkOptionPartCount(archive);
    for (int part = 0; part < count; ++part) {
        float w, h;
        dkOptionPartSize(archive, part, &w, &h);
        const int patterns = patternsOf(archive, part);
        // The length equals the number of patterns, one frame for each: 77 for the keyboard's
        // glyph part, 16 for the others.
        const auto length = static_cast<uint32_t>(patterns);
        DkKyaPart sprite = dkKyaSprite(0, 0, w, h, 0, 0, 1, 1, length);
        sprite.material->channels[0] = {length, {dkKyaTexture(0, DK_KYA_HOLD, 0, 3, 0, 0, 1, 1)}};
        sprite.material->channels[1] = dkKyaPatternColours(
            length, patterns, [&](int t) { return dkOptionPartColour(archive, part, t); });
        kya.parts.push_back(sprite);
        kya.nodes.push_back({part, -1, -1});
    }
    return kya;
}

}  // namespace

std::string dkOptionArchivePath(int archive) {
    const std::string name = nameOf(archive);
    // An unknown number keeps its empty name, so a caller can tell it from a real path.
    return name.empty() ? name : name + ".KYB";
}

int dkOptionPartCount(int archive) {
    const Kind* k = kindOf(archive);
    return k != nullptr ? k->parts : 0;
}

uint32_t dkOptionPartColour(int archive, int part, int time) {
    // Red tells the part, green the time and blue the archive. The masks wrap large values (part
    // 131 gives 937, kept as 169), but the odd factors keep values apart within 256 steps.
    const uint32_t r = 20 + 7 * static_cast<uint32_t>(part);
    const uint32_t g = 16 + 3 * static_cast<uint32_t>(time);
    const uint32_t b = 30 + 11 * static_cast<uint32_t>(archive);
    return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

void dkOptionPartSize(int archive, int part, float* width, float* height) {
    *width = 48.0f;
    *height = 32.0f;
    // The default size is already set here, so both outputs are filled for every archive.
    if (archive != DK_OPTION_USER)
        return;
    // The keyboard: its box, the keys, the command keys, the glyph and the
    // insertion mark, the cursor's two ends and its middle.
    if (part == 0) {
        *width = 732.0f;
        *height = 340.0f;
    } else if (part <= 49) {
        *width = 56.0f;
        *height = 44.0f;
    } else if (part <= 53) {
        *width = 100.0f;
        *height = 44.0f;
    } else if (part == 54) {
        *width = 32.0f;
        *height = 36.0f;
    } else if (part == 55) {
        *width = 32.0f;
        *height = 4.0f;
    } else {
        *width = part == 57 ? 60.0f : 6.0f;
        *height = 48.0f;
    }
}

DkBytes dkWriteOptionArchive(int archive) {
    const std::string path = nameOf(archive);
    const std::string stem = path.substr(path.rfind('/') + 1);
    // The order fixes the member numbers: the animation must come first and its textures second.
    return dkWriteKyb({{stem + ".KYA", dkWriteKya(animation(archive))},
                       {stem + "_TEX.KYB", dkWriteTextureArchiveOf(stem, {dkWriteWhiteDds()})}});
}

bool dkWriteSampleOptions(const std::string& root) {
    bool ok = true;
    // The write stands before "&& ok", so one failed file does not stop the rest from being
    // written, yet the result stays false.
    for (int archive = 0; archive < DK_OPTION_ARCHIVES; ++archive)
        ok = dkWriteFile(root + dkOptionArchivePath(archive), dkWriteOptionArchive(archive)) && ok;
    return ok;
}
