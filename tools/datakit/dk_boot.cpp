// The boot's data: written from the format descriptions, with nothing shared
// with the readers.
#include "tools/datakit/dk_boot.h"

#include "tools/datakit/dk_kya.h"

// Builds textures, the bundles that name them and the archives that hold both, all as byte buffers
// in memory. The DDS writer draws an image from two colours and a selector, the TXB writer lists
// file names, and the archive functions join the two through dkWriteKyb, with the bundle ahead of
// its images. A bundle entry and its archive member must carry the same file name, so both are
// made from the same text. The functions share no state; only dkWriteSampleBoot touches the disk,
// and it stores the loading and start-demo archives, not the built-in one.
DkBytes dkWriteDxt5Dds(uint32_t width, uint32_t height, uint16_t color0, uint8_t alpha0,
                       uint16_t color1, uint8_t alpha1,
                       const std::function<bool(uint32_t x, uint32_t y)>& second) {
    // Whole blocks only: a side that is not a multiple of 4 would lose its last texels, while the
    // header would still give the full size.
    const uint32_t blocksX = width / 4, blocksY = height / 4;
    DkBytes out;
    dkPutText(out, 0, "DDS ");
    dkPut32(out, 4, 124);
    dkPut32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, format, size
    dkPut32(out, 12, height);
    dkPut32(out, 16, width);
    // A DXT5 block takes 16 bytes, so an 8 x 8 image has 2 x 2 blocks and 64 bytes of data.
    dkPut32(out, 20, blocksX * blocksY * 16);
    dkPut32(out, 76, 32);  // pixel format
    dkPut32(out, 80, 0x4);
    dkPutText(out, 84, "DXT5");
    dkPut32(out, 108, 0x1000);
    // The 4-byte magic and the 124-byte header end at 128; the blocks are appended at out.size(),
    // so the padding must come first.
    out.resize(128, 0);
    for (uint32_t by = 0; by < blocksY; ++by) {
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            uint64_t alphaBits = 0;
            uint32_t colorBits = 0;
            for (uint32_t i = 0; i < 16; ++i) {
                // Texels run row by row inside the block: i = 6 is column 2 of row 1.
                const uint32_t pick = second(bx * 4 + i % 4, by * 4 + i / 4) ? 1 : 0;
                // Alpha indices take 3 bits and colour indices 2. Index 0 is the first endpoint
                // and index 1 the second, so no interpolated value is ever picked and the order of
                // the endpoints does not matter.
                alphaBits |= static_cast<uint64_t>(pick) << (3 * i);
                colorBits |= pick << (2 * i);
            }
            const size_t at = out.size();
            dkPut8(out, at, alpha0);
            dkPut8(out, at + 1, alpha1);
            // The sixteen alpha indices fill 48 bits, stored as six bytes, lowest first.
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
    // The count and the entries' offset take 8 bytes at 8, the 20-byte entries start at 16 and the
    // names follow them: two names put the name area at 56.
    const size_t table = 8, entries = table + 8, nameArea = entries + 20 * count;
    DkBytes out;
    dkPutText(out, 0, "#TXB");
    dkPutBig32(out, 4, static_cast<uint32_t>(table));
    dkPutBig32(out, table, static_cast<uint32_t>(count));
    dkPutBig32(out, table + 4, static_cast<uint32_t>(entries));
    size_t at = nameArea;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = entries + 20 * i;
        dkPutBig32(out, entry, 0);  // flags
        // Offset of the name from the start of the file, not from the entry.
        dkPutBig32(out, entry + 4, static_cast<uint32_t>(at));
        dkPutBig32(out, entry + 8, 0);  // minification and magnification codes
        dkPutBig32(out, entry + 12, 0);
        dkPutBig32(out, entry + 16, 0);
        dkPutText(out, at, names[i]);
        dkPut8(out, at + names[i].size(), 0);
        at += names[i].size() + 1;
    }
    // Rounds the size up to a multiple of 4, so 49 bytes become 52.
    out.resize((out.size() + 3) / 4 * 4, 0);
    return out;
}

DkBytes dkWriteWhiteDds() {
    // Both endpoints are the same opaque white, so the selector's answer has no effect.
    return dkWriteDxt5Dds(8, 8, 0xFFFF, 255, 0xFFFF, 255, [](uint32_t, uint32_t) { return false; });
}

DkBytes dkWriteTextureArchiveOf(const std::string& name, const std::vector<DkBytes>& images) {
    std::vector<std::string> files;
    // The digit follows a fixed zero, so an eleventh image would be named "_010".
    for (size_t i = 0; i < images.size(); ++i)
        files.push_back(name + "_0" + std::to_string(i) + ".DDS");
    std::vector<DkArcMember> members = {{name + ".TXB", dkWriteTxbNames(files)}};
    for (size_t i = 0; i < images.size(); ++i)
        members.push_back({files[i], images[i]});
    return dkWriteKyb(members);
}

DkBytes dkWriteTextureArchive(const std::string& name, uint16_t color) {
    const std::string texture = name + "_00.DDS";
    // The inside spans texels 2 to 29, which leaves a white border two texels wide.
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

DkBytes dkWriteLoadingArchive() {
    return dkWriteKyb({{"D_LOADING.KYA", dkWriteKya(dkSampleLoadingKya())},
                       {"D_LOADING_TEX.KYB", dkWriteTextureArchive("D_LOADING", 0x001F)}});
}

DkBytes dkWriteStartDemoArchive() {
    // Members 2-13 pair up by language, in the order of their suffixes
    // (language indices 2, 4, 3, 0, 5, 1).
    const char* suffixes[6] = {"FR", "GE", "IT", "JP", "SP", "US"};
    const int languages[6] = {2, 4, 3, 0, 5, 1};
    std::vector<DkArcMember> members = {
        {"CPIT_SD.KYA", dkWriteKya(dkSampleCardKya())},
        {"CPIT_SD_TEX.KYB", dkWriteTextureArchive("CPIT_SD", 0xF800)},
    };
    // Pass i adds members 2 + 2i and 3 + 2i: FR gets 2 and 3, US gets 12 and 13.
    for (int i = 0; i < 6; ++i) {
        const std::string name = std::string("CPIT_SD_") + suffixes[i];
        members.push_back({name + ".KYA", dkWriteKya(dkSampleCardLanguageKya(languages[i]))});
        members.push_back({name + "_TEX.KYB", dkWriteTextureArchive(name, 0x07E0)});
    }
    return dkWriteKyb(members);
}

bool dkWriteSampleBoot(const std::string& root) {
    bool ok = dkWriteFile(root + "DEMO/LOADING/D_LOADING.KYB", dkWriteLoadingArchive());
    // The write stands before "&& ok", so the second file is written even when the first one
    // failed.
    ok = dkWriteFile(root + "G_COM/CPIT/CPIT_STARTDEMO.KYB", dkWriteStartDemoArchive()) && ok;
    return ok;
}
