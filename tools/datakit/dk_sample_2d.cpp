// The sample 2D archives the boot loads: the loading screen's and the title
// card's. Each animation member is followed by an archive holding its TXB
// bundle and the texture it names: 64 x 64 texels in 16 x 16 cells of
// distinct colours, so that a texture window on a cell shows one colour.
#include <string>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_kya.h"
#include "tools/datakit/dk_texture.h"

namespace {

// One node per part, each showing its part.
DkBytes animation(DkKya kya) {
    kya.nodes.clear();
    for (size_t i = 0; i < kya.parts.size(); ++i) {
        kya.nodes.push_back({static_cast<int>(i), -1, -1});
    }
    return dkWriteKya(kya);
}

DkBytes textureArchive(const std::string& stem, uint32_t tint) {
    DkBytes texels(64 * 64 * 4);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t cell = (y / 16) * 4 + x / 16;
            uint8_t* t = &texels[(y * 64 + x) * 4];
            t[0] = static_cast<uint8_t>((cell * 37 + tint) & 0xFF);  // B
            t[1] = static_cast<uint8_t>((cell * 91) & 0xFF);         // G
            t[2] = static_cast<uint8_t>(255 - cell * 16);            // R
            t[3] = 255;
        }
    }
    DkTexEntry entry;
    entry.name = stem + ".DDS";
    entry.minCode = 1;
    entry.magCode = 1;
    return dkWriteKyb(
        {{stem + ".TXB", dkWriteTxb({entry})}, {stem + ".DDS", dkWriteDds32(64, 64, texels)}});
}

}  // namespace

bool dkWriteSample2D(const std::string& root) {
    bool ok = dkWriteFile(root + "DEMO/LOADING/D_LOADING.KYB",
                          dkWriteKyb({{"D_LOADING.KYA", animation(dkSampleLoadingKya())},
                                      {"D_LOADING_TEX.KYB", textureArchive("D_LOADING", 0)}}));
    // Member 0 and 1 are common; each language k has its animation at member
    // 8, 12, 2, 6, 4, 10 and its textures right behind it.
    const char* const suffix[6] = {"JP", "US", "FR", "IT", "GE", "SP"};
    const int animationMember[6] = {8, 12, 2, 6, 4, 10};
    std::vector<DkArcMember> card(14);
    card[0] = {"CPIT_STARTDEMO.KYA", animation(dkSampleCardKya())};
    card[1] = {"CPIT_STARTDEMO_TEX.KYB", textureArchive("CPIT_STARTDEMO", 0)};
    for (int k = 0; k < 6; ++k) {
        const std::string stem = std::string("CPIT_STARTDEMO_") + suffix[k];
        card[animationMember[k]] = {stem + ".KYA", animation(dkSampleCardLanguageKya(k))};
        card[animationMember[k] + 1] = {stem + "_TEX.KYB",
                                        textureArchive(stem, static_cast<uint32_t>(40 * k))};
    }
    ok = dkWriteFile(root + "G_COM/CPIT/CPIT_STARTDEMO.KYB", dkWriteKyb(card)) && ok;
    return ok;
}
