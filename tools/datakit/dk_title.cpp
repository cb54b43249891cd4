// The title's archives of the sample data.
#include "tools/datakit/dk_title.h"

#include <vector>

#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kya.h"

namespace {

constexpr const char* kLanguages[6] = {"JP", "US", "FR", "IT", "GE", "SP"};
constexpr int kPatterns = 16;
constexpr uint32_t kOpeningLength = 140;
// The opening's colour keys: part 1 shows its loop by two changes inside it.
constexpr int kOpeningKeys[3] = {0, 78, 90};
constexpr int kLogoFrame = 103;

// The stem names the archive's path and both its members, so a change here moves all three
// together.
std::string stem(int archive) {
    switch (archive) {
        case DK_TITLE_OPENING: return "D_TITLEOP";
        case DK_TITLE_MAIN: return "D_TITLE";
        default: return std::string("D_TITLE_") + kLanguages[(archive - DK_TITLE_LANG) % 6];
    }
}

DkBytes textureArchive(int archive) {
    return dkWriteTextureArchiveOf(stem(archive), {dkWriteWhiteDds()});
}

// The time serves both as the key's frame and as the colour's argument. The colour moves up 8 bits
// to make room for alpha in the low byte: 0xRRGGBB becomes 0xRRGGBBAA.
DkKyaKey colourKey(int archive, int part, int time, uint32_t alpha) {
    const uint32_t rgba = dkTitlePartColour(archive, part, time) << 8 | alpha;
    return dkKyaColor(static_cast<uint32_t>(time), DK_KYA_HOLD, rgba, 0, 1);
}

// The image is plain white, so what tells the parts apart is the colour channel (1); the texture
// channel (0) holds one key for the whole length.
DkKya animation(int archive) {
    DkKya kya;
    const bool opening = archive == DK_TITLE_OPENING;
    const uint32_t length = opening ? kOpeningLength : kPatterns;
    for (int part = 0; part < dkTitlePartCount(archive); ++part) {
        float x = 0, y = 0, w = 0, h = 0;
        dkTitlePartPlace(archive, part, &x, &y, &w, &h);
        DkKyaPart sprite = dkKyaSprite(x, y, w, h, 0, 0, 1, 1, length);
        sprite.material->channels[0] = {length, {dkKyaTexture(0, DK_KYA_HOLD, 0, 3, 0, 0, 1, 1)}};
        DkKyaChannel colours{length, {}};
        // The logo is held at alpha 0 until frame 103 and then appears at once, fully opaque,
        // since held keys don't blend.
        if (opening && part == 4) {
            colours.keys.push_back(colourKey(archive, part, 0, 0));
            colours.keys.push_back(colourKey(archive, part, kLogoFrame, 0xFF));
        } else if (opening) {
            for (int t : kOpeningKeys)
                colours.keys.push_back(colourKey(archive, part, t, 0xFF));
        } else {
            colours = dkKyaPatternColours(
                length, kPatterns, [&](int t) { return dkTitlePartColour(archive, part, t); });
        }
        sprite.material->channels[1] = colours;
        kya.parts.push_back(sprite);
        // The node carries the index of the part just added, so parts and nodes must be added in
        // step.
        kya.nodes.push_back({part, -1, -1});
    }
    return kya;
}

}  // namespace

int dkTitlePartCount(int archive) {
    switch (archive) {
        case DK_TITLE_OPENING: return 6;
        // An id outside the range has no parts, so a loop over its parts does nothing.
        case DK_TITLE_MAIN: return 1;
        default: return archive > 0 && archive < DK_TITLE_ARCHIVES ? DK_TITLE_LANG_PARTS : 0;
    }
}

uint32_t dkTitlePartColour(int archive, int part, int time) {
    // The opening's keys fall on frames; the colour changes at each key.
    const int step = archive == DK_TITLE_OPENING ? (time >= 90 ? 2 : time >= 78 ? 1 : 0) : time;
    const uint32_t r = 40 + 33 * static_cast<uint32_t>(part);
    // The opening's greens are 76, 90 and 104. The other archives' run from 16 in steps of 14 up
    // to 226 at pattern 15, and meet none of them.
    const uint32_t g =
        16 + 14 * static_cast<uint32_t>(step) + (archive == DK_TITLE_OPENING ? 60u : 0u);
    const uint32_t b = 200 - 24 * static_cast<uint32_t>(archive);
    return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// All four pointers must be valid, as every path writes through each of them.
void dkTitlePartPlace(int archive, int part, float* x, float* y, float* w, float* h) {
    if (archive == DK_TITLE_OPENING) {
        if (part == 4) {  // the logo
            *x = 480.0f, *y = 220.0f, *w = 360.0f, *h = 140.0f;
        } else {
            *x = 120.0f + 180.0f * static_cast<float>(part < 4 ? part : 4), *y = 80.0f;
            *w = 120.0f, *h = 48.0f;
        }
        return;
    }
    if (archive == DK_TITLE_MAIN) {  // the cursor, placed by the title
        *x = 0.0f, *y = 0.0f, *w = 32.0f, *h = 32.0f;
        return;
    }
    *x = 0.0f, *y = 0.0f, *w = 300.0f, *h = 40.0f;
    if (part <= 11) {  // items 0-3 from parts 0-7, item 4 from parts 10 and 11
        // Two neighbouring parts share one place: parts 2 and 3 are item 1 at y 422, parts 10 and
        // 11 item 4 at y 572. Parts 8 and 9 go to a sixth row at y 622. Parts above 11 other than
        // 16 keep the place at the origin set above.
        const int item = part < 8 ? part / 2 : part < 10 ? 5 : 4;
        *x = 480.0f, *y = 372.0f + 50.0f * static_cast<float>(item);
        *w = 220.0f, *h = 36.0f;
    } else if (part == 16) {  // the prompt
        *x = 480.0f, *y = 560.0f, *w = 260.0f, *h = 40.0f;
    }
}

std::string dkTitleArchivePath(int archive) { return "DEMO/TITLE/" + stem(archive) + ".KYB"; }

DkBytes dkWriteTitleArchive(int archive) {
    const std::string name = stem(archive);
    return dkWriteKyb({{name + ".KYA", dkWriteKya(animation(archive))},
                       {name + "_TEX.KYB", textureArchive(archive)}});
}

bool dkWriteSampleTitle(const std::string& root) {
    bool ok = true;
    // The write stands before the && so that one failed archive doesn't keep the later ones from
    // being written; the result still reports the failure.
    for (int archive = 0; archive < DK_TITLE_ARCHIVES; ++archive)
        ok = dkWriteFile(root + dkTitleArchivePath(archive), dkWriteTitleArchive(archive)) && ok;
    return ok;
}
