// The common menu archives of the sample data.
#include "tools/datakit/dk_menu.h"

#include <vector>

#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kya.h"

namespace {

// Writes ten menu archives, each a two-member KYB holding a 2D animation and the textures it draws
// with. dkWriteSampleMenus walks the archive numbers and dkWriteMenuArchive joins the results of
// animation and textureArchive under a shared name stem. The two halves must agree on texture
// numbers, and the parts take their counts, places and colours from the public dkMenuPart
// functions, so a probe can work out the same expected values.
constexpr const char* kLanguages[6] = {"JP", "US", "FR", "IT", "GE", "SP"};
constexpr int kPartCounts[4] = {14, 3, 26, 5};
constexpr int kMessageParts = 11;
constexpr int kWhiteTexture = 2;  // of the window archive; the others have only the white

// The same words in the textures' 5-6-5 form.
constexpr uint16_t kBorder565[2] = {0xFFFF, 0xFFE0};
// Indexed by frame style and kept in step with DK_MENU_FRAME_INSIDE: 0xFF0000 has red 31 in five
// bits, and 31 << 11 is 0xF800.
constexpr uint16_t kInside565[2] = {0x001F, 0xF800};

std::string stem(int archive) {
    switch (archive) {
        case DK_MENU_WIN: return "D_CMN_WIN";
        case DK_MENU_BG: return "D_CMN_BG";
        case DK_MENU_BTN: return "D_CMN_BTN";
        case DK_MENU_OBI: return "D_CMN_OBI";
        default: return std::string("D_CMN_MSG_") + kLanguages[(archive - DK_MENU_MSG) % 6];
    }
}

// A 32 x 32 corner: the outer edge is at texel 0, the inner at 31.
DkBytes frameImage(int style) {
    // The split at texel 16 falls on a 4 x 4 block edge, so no DXT5 block has to mix the two
    // colours.
    return dkWriteDxt5Dds(32, 32, kBorder565[style], 255, kInside565[style], 255,
                          [](uint32_t x, uint32_t y) { return x >= 16 && y >= 16; });
}

DkBytes textureArchive(int archive) {
    std::vector<DkBytes> images;
    if (archive == DK_MENU_WIN) {
        // The order sets the texture numbers: the white image must stay at kWhiteTexture, which
        // animation writes into the keys.
        images = {frameImage(0), frameImage(1), dkWriteWhiteDds()};
    } else {
        images = {dkWriteWhiteDds()};
    }
    return dkWriteTextureArchiveOf(stem(archive), images);
}

DkKya animation(int archive) {
    DkKya kya;
    const bool message = archive >= DK_MENU_MSG;
    const int count = dkMenuPartCount(archive);
    const uint32_t length = DK_MENU_PATTERNS;
    for (int part = 0; part < count; ++part) {
        float x = 0.0f, y = 0.0f, w = DK_MENU_MSG_WIDTH, h = DK_MENU_MSG_HEIGHT;
        if (archive == DK_MENU_WIN && part == 0) {
            w = DK_MENU_WINDOW_WIDTH;
            h = DK_MENU_WINDOW_HEIGHT;
        } else if (!message) {
            dkMenuPartPosition(part, &x, &y);
            w = 48.0f;
            h = 32.0f;
        }
        DkKyaPart sprite = dkKyaSprite(x, y, w, h, 0, 0, 1, 1, length);
        const int texture = archive == DK_MENU_WIN ? kWhiteTexture : 0;
        sprite.material->channels[0] = {length,
                                        {dkKyaTexture(0, DK_KYA_HOLD, texture, 3, 0, 0, 1, 1)}};
        sprite.material->channels[1] = dkKyaPatternColours(
            length, DK_MENU_PATTERNS, [&](int t) { return dkMenuPartColour(archive, part, t); });
        kya.parts.push_back(sprite);
        // The node refers to its part by index, so parts and nodes must be appended in step.
        kya.nodes.push_back({part, -1, -1});
    }
    return kya;
}

}  // namespace

int dkMenuPartCount(int archive) {
    if (archive < 0 || archive >= DK_MENU_ARCHIVES)
        return 0;
    return archive >= DK_MENU_MSG ? kMessageParts : kPartCounts[archive];
}

uint32_t dkMenuPartColour(int archive, int part, int time) {
    // No channel overflows its byte: button part 25 at time 15 gives red 241, green 241 and blue
    // 60, which is 0xF1F13C.
    const uint32_t r = 16 + 9 * static_cast<uint32_t>(part);
    const uint32_t g = 16 + 15 * static_cast<uint32_t>(time);
    const uint32_t b = 16 + 22 * static_cast<uint32_t>(archive);
    return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

void dkMenuPartPosition(int part, float* x, float* y) {
    *x = 80.0f + 72.0f * static_cast<float>(part % 12);
    *y = 80.0f + 48.0f * static_cast<float>(part / 12);
}

std::string dkMenuArchivePath(int archive) { return "DEMO/CMN/" + stem(archive) + ".KYB"; }

DkBytes dkWriteMenuArchive(int archive) {
    const std::string name = stem(archive);
    return dkWriteKyb({{name + ".KYA", dkWriteKya(animation(archive))},
                       {name + "_TEX.KYB", textureArchive(archive)}});
}

bool dkWriteSampleMenus(const std::string& root) {
    bool ok = true;
    // The write stands before "&& ok", so one failure does not stop the later archives from being
    // written.
    for (int archive = 0; archive < DK_MENU_ARCHIVES; ++archive)
        ok = dkWriteFile(root + dkMenuArchivePath(archive), dkWriteMenuArchive(archive)) && ok;
    return ok;
}
