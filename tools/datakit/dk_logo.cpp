// The start-up screens' sample archives.
#include "tools/datakit/dk_logo.h"

#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kya.h"

namespace {

// Generates the archives from a table of paths and part counts: dkWriteSampleLogos hands each
// entry to dkWriteLogoArchive, which places and tints the parts and packs the animation ahead of
// its texture archive. Position depends on the part number alone and colour on path and part, so a
// test can compute both again without reading the archive.
constexpr const char* kLanguages[6] = {"JP", "US", "FR", "IT", "GE", "SP"};

// "DEMO/LOGO/D_LOGO_VELKO.KYB" gives "D_LOGO_VELKO". Without a slash, npos + 1 wraps to 0 and the
// name starts at the first character.
std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return path.substr(slash + 1, dot - slash - 1);
}

}  // namespace

std::vector<DkLogoArchive> dkLogoArchives() {
    std::vector<DkLogoArchive> out = {
        {"DEMO/LOGO/D_LOGO_VELKO.KYB", 2},     {"DEMO/LOGO/D_LOGO_RATING_US.KYB", 2},
        {"DEMO/LOGO/D_LOGO_RATING_FR.KYB", 2}, {"DEMO/LOGO/D_LOGO_RATING_SP.KYB", 2},
        {"DEMO/LOGO/D_LOGO_DOVA_JP.KYB", 8},   {"DEMO/LOGO/D_LOGO_DOVA_US_EU.KYB", 8}};
    for (const char* l : kLanguages) {
        out.push_back({std::string("DEMO/NOTICE/D_NOTICE_") + l + ".KYB", 1});
        out.push_back({std::string("DEMO/NOTICE/D_NOTICE_ND_") + l + ".KYB", 1});
        out.push_back({std::string("DEMO/EXP_OPE/D_EXP_OPE_") + l + ".KYB", 3});
    }
    return out;
}

// Rows of three: part 7 is column 1 of row 2, centred at (640, 560).
void dkLogoPartRect(int part, float* x, float* y, float* w, float* h) {
    *x = 320.0f + 320.0f * static_cast<float>(part % 3);
    *y = 200.0f + 180.0f * static_cast<float>(part / 3);
    *w = 200.0f;
    *h = 120.0f;
}

// Red and green come from an FNV-1a hash of the path and stay within 32 to 159. Blue steps by 60
// per part, modulo 256: part 0 gets 40, part 4 wraps to 24.
uint32_t dkLogoPartColour(const std::string& path, int part) {
    uint32_t hash = 2166136261u;
    for (char c : path)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    // Kept away from white and black, which the fades and the clear colour use.
    const uint32_t r = 32 + (hash & 0x7F);
    const uint32_t g = 32 + ((hash >> 8) & 0x7F);
    const uint32_t b = (40 + 60 * static_cast<uint32_t>(part)) & 0xFF;
    return r << 16 | g << 8 | b;
}

DkBytes dkWriteLogoArchive(const std::string& path, int parts) {
    DkKya kya;
    for (int part = 0; part < parts; ++part) {
        float x, y, w, h;
        dkLogoPartRect(part, &x, &y, &w, &h);
        DkKyaPart sprite = dkKyaSprite(x, y, w, h, 0, 0, 1, 1, 1);
        sprite.material->channels[0] = {1, {dkKyaTexture(0, DK_KYA_HOLD, 0, 3, 0, 0, 1, 1)}};
        const uint32_t rgba = dkLogoPartColour(path, part) << 8 | 0xFF;
        sprite.material->channels[1] = {1, {dkKyaColor(0, DK_KYA_HOLD, rgba, 0, 1)}};
        kya.parts.push_back(sprite);
        kya.nodes.push_back({part, -1, -1});
    }
    const std::string stem = stemOf(path);
    return dkWriteKyb({{stem + ".KYA", dkWriteKya(kya)},
                       {stem + "_TEX.KYB", dkWriteTextureArchive(stem, 0xFFFF)}});
}

bool dkWriteSampleLogos(const std::string& root) {
    bool ok = true;
    // The write comes before "&& ok", so one failure does not stop the remaining archives.
    for (const DkLogoArchive& a : dkLogoArchives())
        ok = dkWriteFile(root + a.path, dkWriteLogoArchive(a.path, a.parts)) && ok;
    return ok;
}
