// The sample decoration and water-surface archives: coloured panels for the
// decoration types stage 0 places, the glow image, the swing's and the
// card's node motions (the swing's rest and its two swings), material
// motions, the water's strips and maps.
#include "tools/datakit/dk_deco.h"

#include "library/zu/zu_motion.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

constexpr int kSetA = 14;  // set A entries 0-13 (13 the swing)

// Sizes in the pixels a play shows; the decoration models are written in the
// play's model units.
struct Panel {
    const char* name;
    float width, height;
    uint8_t r, g, b;
};

Panel setAPanel(int i) {
    switch (i) {
        case 0: return {"DECO_A0", 24.0f, 40.0f, 0xD0, 0x60, 0x20};    // a post
        case 2: return {"DECO_A2", 30.0f, 30.0f, 0xF0, 0xF0, 0x40};    // a sign, a card
        case 3: return {"DECO_A3", 36.0f, 20.0f, 0x30, 0xA0, 0x30};    // a bush
        case 13: return {"DECO_A13", 10.0f, 60.0f, 0x80, 0x50, 0xC0};  // the swing
        default: return {"DECO_A", 20.0f, 20.0f, 0x90, 0x90, 0x90};
    }
}

std::string stem(const char* name, int i) { return std::string(name) + std::to_string(i); }

DkTexEntry entry(const std::string& name) {
    DkTexEntry e;
    e.name = name;
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

// A soft round glow, bright in the middle.
DkBytes glowImage() {
    constexpr uint32_t kSize = 32;
    DkBytes texels;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
            float v = 1.0f - (dx * dx + dy * dy);
            v = v < 0.0f ? 0.0f : v;
            const auto c = static_cast<uint8_t>(v * 255.0f);
            texels.insert(texels.end(), {c, c, c, c});
        }
    }
    return dkWriteTga32(kSize, kSize, texels);
}

DkBytes solidTga(uint32_t size, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    DkBytes texels;
    for (uint32_t i = 0; i < size * size; ++i)
        texels.insert(texels.end(), {b, g, r, a});
    return dkWriteTga32(size, size, texels);
}

struct Set {
    std::vector<DkArcMember> models;
    std::vector<DkTexEntry> entries;
    std::vector<DkArcMember> images;
};

void addPanel(Set& s, const std::string& name, float w, float h, uint8_t r, uint8_t g, uint8_t b) {
    s.models.emplace_back(name + ".ZNO", dkPanelModelFile(name + ".GBX", w, h));
    s.entries.push_back(entry(name + ".GBX"));
    s.images.emplace_back(name + ".GBX", dkWriteSolidGbix(r, g, b));
}

DkBytes textureArchive(const std::string& name, Set& s, bool glow) {
    std::vector<DkTexEntry> entries;
    std::vector<DkArcMember> members;
    if (glow) {
        entries.push_back(entry("GLOW.TGA"));
        members.emplace_back("GLOW.TGA", glowImage());
    }
    entries.insert(entries.end(), s.entries.begin(), s.entries.end());
    members.insert(members.end(), s.images.begin(), s.images.end());
    members.insert(members.begin(), DkArcMember{name + ".TXB", dkWriteTxb(entries)});
    return dkWriteKyb(members);
}

Set setA() {
    Set s;
    for (int i = 0; i < kSetA; ++i) {
        const Panel p = setAPanel(i);
        addPanel(s, stem("DECO_A", i), p.width * DK_PLAY_MODEL_UNIT, p.height * DK_PLAY_MODEL_UNIT,
                 p.r, p.g, p.b);
    }
    return s;
}

// Set B: the refracting glass panes (entry 0, and 1-2 for the other kinds).
Set setB() {
    Set s;
    for (int i = 0; i < 3; ++i)
        addPanel(s, stem("DECO_B", i), 40.0f * DK_PLAY_MODEL_UNIT, 64.0f * DK_PLAY_MODEL_UNIT, 0xC0,
                 0xE0, 0xFF);
    return s;
}

// The swing's node motions (member 1, which the swings and cards 187 and
// 194 load): 0 the rest, the bob the other members hold; 1 and 2 the swings
// away from a toucher facing left and right, a sway about the foot that dies
// out over 40 frames.
DkMotion swing(int32_t lean) {
    DkMotion m;
    m.flags = ZU_MOTION_NODE | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = 40.0f;
    m.channels = {dkEverywhereChannel(
        ZU_CHANNEL_ROTATE_Z, ZU_KEY_LINEAR | ZU_PLAY_CLAMP,
        {dkKeyInt(0, 0), dkKeyInt(10, lean), dkKeyInt(25, -lean / 2), dkKeyInt(40, 0)})};
    return m;
}

DkBytes swingMotions() {
    return dkWriteChunkFile({{"QZMO", dkBuildMotion(dkSampleBob())},
                             {"QZMO", dkBuildMotion(swing(0x1800))},
                             {"QZMO", dkBuildMotion(swing(-0x1800))}});
}

DkBytes waterStrip(const std::string& name, uint8_t r, uint8_t g, uint8_t b, Set& s) {
    addPanel(s, name, 280.0f, 12.0f, r, g, b);
    return s.models.back().data;
}

}  // namespace

DkBytes dkSampleDecoArchive() {
    Set a = setA();
    Set b = setB();
    const DkBytes nodeMotions = dkWriteKyb({{"DECO0.MTN", dkSampleBobMotion()},
                                            {"DECO1.MTN", swingMotions()},
                                            {"DECO2.MTN", dkSampleBobMotion()}});
    std::vector<DkArcMember> mats;
    for (int i = 0; i < 8; ++i)
        mats.emplace_back(stem("DECO", i) + ".MTV", dkSampleColourMotion(0.5f, 60.0f));
    return dkWriteKyb({{"DECO_A.KYB", dkWriteKyb(a.models)},
                       {"DECO_A_TEX.KYB", textureArchive("DECO_A", a, true)},
                       {"DECO_MTN.KYB", nodeMotions},
                       {"DECO_MTV.KYB", dkWriteKyb(mats)},
                       {"DECO_B.KYB", dkWriteKyb(b.models)},
                       {"DECO_B_TEX.KYB", textureArchive("DECO_B", b, false)}});
}

DkBytes dkWaterArchive(uint8_t offsetAlpha, uint8_t offsetBlue, uint8_t gray) {
    Set s;
    const DkBytes front = waterStrip("WATER_F", 0x60, 0xA0, 0xFF, s);
    const DkBytes back = waterStrip("WATER_B", 0x40, 0x70, 0xC0, s);
    return dkWriteKyb({{"WATER_F.ZNO", front},
                       {"WATER_B.ZNO", back},
                       {"WATER_F.MTV", dkSampleColourMotion(0.7f, 120.0f)},
                       {"WATER_B.MTV", dkSampleColourMotion(0.8f, 90.0f)},
                       {"WATER_OFS.TGA", solidTga(16, offsetBlue, 0x80, 0x80, offsetAlpha)},
                       {"WATER_GRAY.TGA", solidTga(16, gray, gray, gray, 0xFF)}});
}

DkBytes dkSampleWaterArchive() { return dkWaterArchive(0x80, 0x80, 0xC0); }

std::vector<DkDecoModelFile> dkSampleDecoModelFiles() {
    std::vector<DkDecoModelFile> files;
    Set a = setA();
    for (const DkArcMember& m : a.models)
        files.push_back({m.data, 0});
    Set b = setB();
    for (const DkArcMember& m : b.models)
        files.push_back({m.data, 0x4000000u});
    Set w;
    files.push_back({waterStrip("WATER_F", 0, 0, 0, w), 0});
    return files;
}

bool dkDecoStageFile(const std::string& path, DkBytes* out) {
    if (path.find("/DECO/DECO_ZONE") != std::string::npos) {
        *out = dkSampleDecoArchive();
        return true;
    }
    if (path.size() >= 20 && path.compare(path.size() - 20, 20, "GMK_WATER_SF_MDL.KYB") == 0) {
        *out = dkSampleWaterArchive();
        return true;
    }
    return false;
}
