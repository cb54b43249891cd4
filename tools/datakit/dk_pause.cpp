// The pause menu's files of the sample data.
#include "tools/datakit/dk_pause.h"

#include <string>
#include <utility>
#include <vector>

#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kya.h"

namespace {

// File contents are made on request: dkPauseFile compares a path with the known names and hands it
// to the builder for an animation, a texture archive or a message archive. The animation builders
// take their colours, and the pause files their sizes too, from the public functions below, so a
// caller can ask for the same values that went into the bytes. An index into this list is the file
// number used throughout, and nothing is kept between calls.
constexpr const char* kAnimFiles[4] = {"G_PAUSE.KYA", "G_PAUSE_L.KYA", "G_PAUSE_P.KYA",
                                       "G_PAUSE_P_L.KYA"};
// Entry by entry this goes with kAnimFiles. A changed count changes how many parts animation
// writes and what dkPauseAnimCount reports.
constexpr int kAnimCounts[4] = {6, 12, 2, 16};
constexpr const char* kPrefix = "G_COM/MENU/";

DkBytes animation(int file) {
    DkKya kya;
    constexpr uint32_t kLength = 1;
    // The file number is not checked here and must be 0-3, which the loop in dkPauseFile ensures.
    // Part and node are added together, so animation id, part index and node index stay equal.
    for (int anim = 0; anim < kAnimCounts[file]; ++anim) {
        float w = 0.0f, h = 0.0f;
        dkPauseSize(file, anim, &w, &h);
        DkKyaPart sprite = dkKyaSprite(0.0f, 0.0f, w, h, 0, 0, 1, 1, kLength);
        sprite.material->channels[0] = {kLength, {dkKyaTexture(0, DK_KYA_HOLD, 0, 3, 0, 0, 1, 1)}};
        sprite.material->channels[1] =
            dkKyaPatternColours(kLength, 1, [&](int) { return dkPauseColour(file, anim); });
        kya.parts.push_back(sprite);
        kya.nodes.push_back({anim, -1, -1});
    }
    return dkWriteKya(kya);
}

// The window box's corner: a light border around a dark inside.
DkBytes windowTextures() {
    // The test is true in the quarter where x and y are both 16-31. The edge at 16 is a multiple
    // of four, so no 4x4 DXT5 block straddles it.
    const DkBytes corner =
        dkWriteDxt5Dds(32, 32, 0xFFFF, 255, 0x0010, 255,
                       [](uint32_t x, uint32_t y) { return x >= 16 && y >= 16; });
    return dkWriteTextureArchiveOf("G_PAUSE_WIN", {corner});
}

// The special stages' message archive: for each language index l, member
// 2l a 2D animation of the hint's text (part 0, two frames: one per control
// type) and picture (part 1), member 2l + 1 its texture archive.
DkBytes messageArchive(const std::string& stem) {
    std::vector<DkArcMember> members;
    for (int language = 0; language < 6; ++language) {
        DkKya kya;
        constexpr uint32_t kLength = 2;
        for (int part = 0; part < 2; ++part) {
            DkKyaPart sprite = dkKyaSprite(0.0f, 0.0f, part == 0 ? 300.0f : 120.0f,
                                           part == 0 ? 48.0f : 96.0f, 0, 0, 1, 1, kLength);
            sprite.material->channels[0] = {kLength,
                                            {dkKyaTexture(0, DK_KYA_HOLD, 0, 3, 0, 0, 1, 1)}};
            // Both parts get two colours, one for each frame, so the picture changes with the
            // frame just as the text does.
            sprite.material->channels[1] = dkKyaPatternColours(
                kLength, 2, [&](int t) { return dkMessageColour(language, part, t); });
            kya.parts.push_back(sprite);
            kya.nodes.push_back({part, -1, -1});
        }
        const std::string name = stem + "_" + std::to_string(language);
        // These two pushes must stay paired and in this order, since a member is found by its
        // position: language 3 gives members 6 and 7.
        members.push_back({name + ".KYA", dkWriteKya(kya)});
        members.push_back({name + "_TEX.KYB", dkWriteTextureArchiveOf(name, {dkWriteWhiteDds()})});
    }
    return dkWriteKyb(members);
}

}  // namespace

// There are no masks, so the arguments must stay in range: part 2 would carry into red and time 2
// into green. Language 2, part 1, time 0 gives 0x60C030.
uint32_t dkMessageColour(int language, int part, int time) {
    return (0x20u + 0x20u * static_cast<uint32_t>(language)) << 16 |
           (0x80u + 0x40u * static_cast<uint32_t>(part)) << 8 |
           (0x30u + 0x90u * static_cast<uint32_t>(time));
}

int dkPauseAnimCount(int file) { return file >= 0 && file < 4 ? kAnimCounts[file] : 0; }

uint32_t dkPauseColour(int file, int anim) {
    // The backdrop is a dark veil; the selected bars (even ids 2 of the
    // first file) stand out in orange.
    if (file == 0 && anim == 5)
        return 0x102040;
    if (file == 0 && anim == 2)
        return 0xF08020;
    // Red and blue follow the animation and green the file. The largest case, file 3 with
    // animation 15, gives 235, 210 and 65, so no channel wraps for the ids in use.
    const uint32_t r = 40 + 13 * static_cast<uint32_t>(anim);
    const uint32_t g = 60 + 50 * static_cast<uint32_t>(file);
    const uint32_t b = 200 - 9 * static_cast<uint32_t>(anim);
    return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

void dkPauseSize(int file, int anim, float* width, float* height) {
    *width = 160.0f;
    *height = 24.0f;
    // Files 1 and 3 keep the default 160 x 24, and file 2 changes the width alone.
    if (file == 0) {
        if (anim == 0) {
            *width = 420.0f;
            *height = 48.0f;
        } else if (anim == 5) {
            *width = 520.0f;
            *height = 400.0f;
        } else {
            *width = 360.0f;
            *height = 40.0f;
        }
    } else if (file == 2) {
        *width = 48.0f;
    }
}

bool dkPauseFile(const std::string& path, DkBytes* bytes) {
    // The lower-case "key" is in the path only; the members inside that archive are named with
    // "KEY".
    if (path == "G_SS/MSG/G_MSG_SS.KYB" || path == "G_SS/MSG/G_MSG_SS_key.KYB") {
        *bytes = messageArchive(path == "G_SS/MSG/G_MSG_SS.KYB" ? "G_MSG_SS" : "G_MSG_SS_KEY");
        return true;
    }
    // A path shorter than the prefix compares unequal as well, so the substr below starts within
    // the string. On false, *bytes is left as it was.
    if (path.compare(0, std::string(kPrefix).size(), kPrefix) != 0)
        return false;
    const std::string name = path.substr(std::string(kPrefix).size());
    for (int file = 0; file < 4; ++file)
        if (name == kAnimFiles[file]) {
            *bytes = animation(file);
            return true;
        }
    // This name also fits the general pattern below, so it has to be tested first, or the window
    // would get the plain white texture.
    if (name == "G_PAUSE_WIN.KYB") {
        *bytes = windowTextures();
        return true;
    }
    // Any other name that starts with "G_PAUSE" and ends in ".KYB" is accepted, not just those of
    // a fixed list. The name without its extension becomes the stem of the texture archive.
    if (name.size() > 4 && name.compare(0, 7, "G_PAUSE") == 0 &&
        name.compare(name.size() - 4, 4, ".KYB") == 0) {
        *bytes = dkWriteTextureArchiveOf(name.substr(0, name.size() - 4), {dkWriteWhiteDds()});
        return true;
    }
    return false;
}
