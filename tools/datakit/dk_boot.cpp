// The boot's data: written from the format descriptions, with nothing shared
// with the readers.
#include "tools/datakit/dk_boot.h"

#include <cstring>

namespace {

void putBig32(DkBytes& out, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        dkPut8(out, offset + i, static_cast<uint8_t>(value >> (24 - 8 * i)));
}

void putFloat(DkBytes& out, size_t offset, float value) {
    uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    dkPut32(out, offset, bits);
}

}  // namespace

DkBytes dkWriteDxt5Dds(uint32_t width, uint32_t height, uint16_t color0, uint8_t alpha0,
                       uint16_t color1, uint8_t alpha1,
                       const std::function<bool(uint32_t x, uint32_t y)>& second) {
    const uint32_t blocksX = width / 4, blocksY = height / 4;
    DkBytes out;
    dkPutText(out, 0, "DDS ");
    dkPut32(out, 4, 124);
    dkPut32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, format, size
    dkPut32(out, 12, height);
    dkPut32(out, 16, width);
    dkPut32(out, 20, blocksX * blocksY * 16);
    dkPut32(out, 76, 32);  // pixel format
    dkPut32(out, 80, 0x4);
    dkPutText(out, 84, "DXT5");
    dkPut32(out, 108, 0x1000);
    out.resize(128, 0);
    for (uint32_t by = 0; by < blocksY; ++by) {
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            uint64_t alphaBits = 0;
            uint32_t colorBits = 0;
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t pick = second(bx * 4 + i % 4, by * 4 + i / 4) ? 1 : 0;
                alphaBits |= static_cast<uint64_t>(pick) << (3 * i);
                colorBits |= pick << (2 * i);
            }
            const size_t at = out.size();
            dkPut8(out, at, alpha0);
            dkPut8(out, at + 1, alpha1);
            for (int b = 0; b < 6; ++b)
                dkPut8(out, at + 2 + b, static_cast<uint8_t>(alphaBits >> (8 * b)));
            dkPut16(out, at + 8, color0);
            dkPut16(out, at + 10, color1);
            dkPut32(out, at + 12, colorBits);
        }
    }
    return out;
}

DkBytes dkWriteTxbNames(const std::vector<std::string>& names) {
    const size_t count = names.size();
    const size_t table = 8, entries = table + 8, nameArea = entries + 20 * count;
    DkBytes out;
    dkPutText(out, 0, "#TXB");
    putBig32(out, 4, static_cast<uint32_t>(table));
    putBig32(out, table, static_cast<uint32_t>(count));
    putBig32(out, table + 4, static_cast<uint32_t>(entries));
    size_t at = nameArea;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = entries + 20 * i;
        putBig32(out, entry, 0);  // flags
        putBig32(out, entry + 4, static_cast<uint32_t>(at));
        putBig32(out, entry + 8, 0);  // minification and magnification codes
        putBig32(out, entry + 12, 0);
        putBig32(out, entry + 16, 0);
        dkPutText(out, at, names[i]);
        dkPut8(out, at + names[i].size(), 0);
        at += names[i].size() + 1;
    }
    out.resize((out.size() + 3) / 4 * 4, 0);
    return out;
}

DkBytes dkWriteKya(const std::vector<DkKyaPart>& parts) {
    // Per part: the 56-byte record, sets A and B (36 bytes each), four keys
    // (8 bytes each) and the values (A.1 32, A.2 16, B.1 32, B.2 32 bytes).
    constexpr size_t kPartBytes = 56 + 36 + 36 + 4 * 8 + 32 + 16 + 32 + 32;
    const size_t count = parts.size();
    const size_t partTable = 32;
    const size_t first = partTable + 4 * count;
    DkBytes out;
    dkPutText(out, 0, "#KYA");
    dkPut32(out, 8, 0);  // nodes
    dkPut32(out, 12, static_cast<uint32_t>(count));
    dkPut32(out, 20, static_cast<uint32_t>(partTable));
    for (size_t p = 0; p < count; ++p) {
        const DkKyaPart& part = parts[p];
        const size_t rec = first + kPartBytes * p;
        const size_t setA = rec + 56, setB = setA + 36, keys = setB + 36;
        const size_t a1 = keys + 32, a2 = a1 + 32, b1 = a2 + 16, b2 = b1 + 32;
        dkPut32(out, partTable + 4 * p, static_cast<uint32_t>(rec));
        dkPut32(out, rec + 4, static_cast<uint32_t>(p));
        dkPut32(out, rec + 8, part.length);
        putFloat(out, rec + 16, -part.width / 2);
        putFloat(out, rec + 20, -part.height / 2);
        putFloat(out, rec + 24, part.width / 2);
        putFloat(out, rec + 28, part.height / 2);
        dkPut32(out, rec + 32, static_cast<uint32_t>(setA));
        dkPut32(out, rec + 36, static_cast<uint32_t>(setB));
        const size_t values[4] = {a1, a2, b1, b2};
        for (int c = 0; c < 4; ++c) {
            const size_t channel = (c < 2 ? setA : setB) + 4 + 16 * (c % 2);
            dkPut32(out, channel, 1);  // one key
            dkPut32(out, channel + 4, 1);
            dkPut32(out, channel + 8, static_cast<uint32_t>(keys + 8 * c));
            dkPut32(out, channel + 12, static_cast<uint32_t>(values[c]));
        }
        // Scale 1, 1, rotation 0, linear weights.
        putFloat(out, a1, 1.0f);
        putFloat(out, a1 + 4, 1.0f);
        putFloat(out, a1 + 12, 1.0f);
        putFloat(out, a1 + 16, 1.0f);
        putFloat(out, a2, part.x);
        putFloat(out, a2 + 4, part.y);
        putFloat(out, a2 + 8, -2.0f);
        putFloat(out, a2 + 12, 1.0f);
        // Texture 0, the whole texture.
        dkPut32(out, b1, 0);
        putFloat(out, b1 + 12, 1.0f);
        putFloat(out, b1 + 24, 1.0f);
        putFloat(out, b1 + 28, 1.0f);
        // White, nothing added, alpha blend.
        dkPut32(out, b2, 0xFFFFFFFFu);
        putFloat(out, b2 + 8, 1.0f);
        putFloat(out, b2 + 12, 1.0f);
        dkPut32(out, b2 + 16, 1);
        out.resize(rec + kPartBytes, 0);
    }
    out.resize(first + kPartBytes * count, 0);
    return out;
}

DkBytes dkWriteTextureArchive(const std::string& name, uint16_t color) {
    const std::string texture = name + "_00.DDS";
    const DkBytes image =
        dkWriteDxt5Dds(32, 32, 0xFFFF, 255, color, 255,
                       [](uint32_t x, uint32_t y) { return x > 1 && x < 30 && y > 1 && y < 30; });
    return dkWriteKyb({{name + ".TXB", dkWriteTxbNames({texture})}, {texture, image}});
}

DkBytes dkWriteBuiltinArchive() {
    // An opaque white border round a translucent black inside.
    const DkBytes frame =
        dkWriteDxt5Dds(32, 32, 0xFFFF, 255, 0x0000, 160,
                       [](uint32_t x, uint32_t y) { return x > 0 && x < 31 && y > 0 && y < 31; });
    return dkWriteKyb({{"WIN_A.TXB", dkWriteTxbNames({"WIN_A_00.DDS"})}, {"WIN_A_00.DDS", frame}});
}

namespace {

std::vector<DkKyaPart> kyaParts(size_t count, float y) {
    std::vector<DkKyaPart> parts(count);
    for (size_t i = 0; i < count; ++i) {
        parts[i].x = 80.0f + 70.0f * static_cast<float>(i % 16);
        parts[i].y = y;
    }
    return parts;
}

}  // namespace

DkBytes dkWriteLoadingArchive() {
    return dkWriteKyb({{"D_LOADING.KYA", dkWriteKya(kyaParts(9, 640.0f))},
                       {"D_LOADING_TEX.KYB", dkWriteTextureArchive("D_LOADING", 0x001F)}});
}

DkBytes dkWriteStartDemoArchive() {
    // Members 2-13 pair up by language, in the order of their suffixes.
    const char* suffixes[6] = {"FR", "GE", "IT", "JP", "SP", "US"};
    std::vector<DkArcMember> members = {
        {"CPIT_SD.KYA", dkWriteKya(kyaParts(16, 200.0f))},
        {"CPIT_SD_TEX.KYB", dkWriteTextureArchive("CPIT_SD", 0xF800)},
    };
    for (const char* suffix : suffixes) {
        const std::string name = std::string("CPIT_SD_") + suffix;
        members.push_back({name + ".KYA", dkWriteKya(kyaParts(20, 400.0f))});
        members.push_back({name + "_TEX.KYB", dkWriteTextureArchive(name, 0x07E0)});
    }
    return dkWriteKyb(members);
}

bool dkWriteSampleBoot(const std::string& root) {
    bool ok = dkWriteFile(root + "DEMO/LOADING/D_LOADING.KYB", dkWriteLoadingArchive());
    ok = dkWriteFile(root + "G_COM/CPIT/CPIT_STARTDEMO.KYB", dkWriteStartDemoArchive()) && ok;
    return ok;
}
