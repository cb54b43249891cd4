// Texture bundles, texture images and image files, laid out from the format
// tables.
#include "tools/datakit/dk_texture.h"

#include <cstring>
#include <new>

namespace {

// The Morton position of (x, y): x's bits in the even places, y's in the odd.
uint32_t interleave(uint32_t x, uint32_t y) {
    uint32_t i = 0;
    // Sixteen bits from each coordinate fill the 32-bit result exactly. For x = 3, y = 1, x gives
    // bits 0 and 2 (5) and y gives bit 1 (2), so the position is 7.
    for (uint32_t bit = 0; bit < 16; ++bit) {
        i |= ((x >> bit) & 1u) << (2 * bit);
        i |= ((y >> bit) & 1u) << (2 * bit + 1);
    }
    return i;
}

}  // namespace

// The raw options change just the numbers stored in the bundle. The table still goes at 8, the
// entries at 16 and the names after them, so a corrupt bundle differs from a sound one in the
// chosen fields alone.
DkBytes dkWriteTxb(const std::vector<DkTexEntry>& entries, const DkTxbOptions& options) {
    const size_t table = 8;
    const size_t first = table + 8;
    // Names start right behind the last entry: with two entries that is 16 + 40 = 56. The buffer
    // is sized to this point first, so that appending a name lands past the entries.
    size_t names = first + 20 * entries.size();
    DkBytes out(names, 0);
    dkPutText(out, 0, "#TXB");
    dkPutBig32(out, 4, options.rawTableOffset.value_or(static_cast<uint32_t>(table)));
    dkPutBig32(out, table, options.rawCount.value_or(static_cast<uint32_t>(entries.size())));
    dkPutBig32(
        out, table + 4,
        options.rawEntriesOffset.value_or(entries.empty() ? 0 : static_cast<uint32_t>(first)));
    // An entry's fixed fields are written in place while its name is appended at the end, so the
    // name's offset is the buffer's size just before the append. A nameless entry adds no bytes
    // and stores offset 0.
    for (size_t i = 0; i < entries.size(); ++i) {
        const DkTexEntry& e = entries[i];
        const size_t at = first + 20 * i;
        dkPutBig32(out, at, e.flags);
        uint32_t nameOffset = 0;
        if (!e.name.empty()) {
            nameOffset = static_cast<uint32_t>(out.size());
            dkPutText(out, out.size(), e.name);
            // The zero may be left off just for the last entry; a name followed by another entry
            // keeps its terminator.
            if (options.terminateLastName || i + 1 < entries.size()) {
                out.push_back(0);
            }
        }
        dkPutBig32(out, at + 4, options.rawNameOffset.value_or(nameOffset));
        dkPutBig16(out, at + 8, e.minCode);
        dkPutBig16(out, at + 10, e.magCode);
        dkPutBig32(out, at + 12, e.word1);
        dkPutBig32(out, at + 16, e.word2);
    }
    return out;
}

// The fields lie below +56, inside both header sizes, so the buffer still has its starting size
// when the texels are appended and they begin exactly at +64 or +2048. Sizes are stored in 16
// bits: a width of 65536 would be stored as 0.
DkBytes dkWriteGbix(uint32_t type, uint32_t width, uint32_t height, uint32_t mips,
                    const DkBytes& texels, uint32_t selector) {
    const size_t start = selector != 0 ? 64 : 2048;
    DkBytes out(start, 0);
    dkPutText(out, 0, "GBIX");
    dkPut32(out, 24, type);
    dkPut16(out, 28, static_cast<uint16_t>(width));
    dkPut16(out, 30, static_cast<uint16_t>(height));
    dkPut32(out, 36, mips);
    dkPut32(out, 52, selector);
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

// The shorter side must be a power of two and divide the longer one, because Morton positions fill
// a square without gaps just for such sides: with side 3, texel (2, 2) would get position 12 of 9.
// The level must hold width * height * bytes bytes, rows from the first.
DkBytes dkTwiddle(const DkBytes& level, uint32_t width, uint32_t height, uint32_t bytes) {
    DkBytes out(level.size(), 0);
    const uint32_t side = width < height ? width : height;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Square blocks of side x side follow one another along the longer side.
            const uint32_t block = width >= height ? x / side : y / side;
            // In an 8 x 4 level, texel (5, 2) is in block 1 at (1, 2) inside it: 1 * 16 + 9 =
            // texel 25, times the bytes a texel.
            const size_t at =
                (size_t{block} * side * side + interleave(x % side, y % side)) * bytes;
            std::memcpy(&out[at], &level[(size_t{y} * width + x) * bytes], bytes);
        }
    }
    return out;
}

// The width and height are those of the first level; the later sizes are derived here, so each
// level's data must match its halved size.
DkBytes dkTwiddleChain(const std::vector<DkBytes>& levels, uint32_t width, uint32_t height,
                       uint32_t bytes) {
    DkBytes out;
    for (const DkBytes& level : levels) {
        const DkBytes t = dkTwiddle(level, width, height, bytes);
        out.insert(out.end(), t.begin(), t.end());
        // A side that has reached 1 stays there while the other goes on halving: 8 x 2, 4 x 1, 2 x
        // 1, 1 x 1.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return out;
}

DkBytes dkDxt1Block(uint16_t color0, uint16_t color1, uint32_t indices) {
    DkBytes out;
    dkPut16(out, 0, color0);
    dkPut16(out, 2, color1);
    dkPut32(out, 4, indices);
    return out;
}

DkBytes dkDxt1Solid(uint32_t width, uint32_t height, uint32_t levels, uint16_t color) {
    DkBytes out;
    // With index 0 every texel takes the first colour, so it doesn't matter that equal colours
    // select DXT1's three-colour mode.
    const DkBytes block = dkDxt1Block(color, color, 0);
    for (uint32_t level = 0; level < (levels ? levels : 1); ++level) {
        // Sides round up to whole blocks, so the 2 x 2 and 1 x 1 levels still take one block each.
        // An 8 x 8 chain of three levels has 4 + 1 + 1 blocks, 48 bytes. A level count of 0 is
        // treated as 1.
        const uint32_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
        for (uint32_t b = 0; b < blocks; ++b) {
            out.insert(out.end(), block.begin(), block.end());
        }
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return out;
}

DkBytes dkWriteDds32(uint32_t width, uint32_t height, const DkBytes& texels) {
    // "DDS ", header size 124, flags caps|height|width|pixel format|pitch,
    // the pitch at 20; pixel format at 76: size 32, RGB with alpha, 32 bits,
    // masks R 0xFF0000, G 0xFF00, B 0xFF, A 0xFF000000; caps texture at 108.
    DkBytes out(128, 0);
    dkPutText(out, 0, "DDS ");
    dkPut32(out, 4, 124);
    dkPut32(out, 8, 0x100F);
    dkPut32(out, 12, height);
    dkPut32(out, 16, width);
    dkPut32(out, 20, width * 4);
    dkPut32(out, 76, 32);
    // 0x40 marks RGB data and 0x01 says that the alpha mask is valid.
    dkPut32(out, 80, 0x41);
    dkPut32(out, 88, 32);
    dkPut32(out, 92, 0xFF0000);
    dkPut32(out, 96, 0xFF00);
    dkPut32(out, 100, 0xFF);
    dkPut32(out, 104, 0xFF000000);
    dkPut32(out, 108, 0x1000);
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

DkBytes dkWriteTga32(uint32_t width, uint32_t height, const DkBytes& texels) {
    // 18-byte header: no id, no colour map, type 2 (true colour), size at
    // 12 and 14, 32 bits, descriptor: 8 alpha bits, rows from the top.
    DkBytes out(18, 0);
    dkPut8(out, 2, 2);
    dkPut16(out, 12, static_cast<uint16_t>(width));
    dkPut16(out, 14, static_cast<uint16_t>(height));
    dkPut8(out, 16, 32);
    // 0x20 sets the origin at the top and the low bits give the 8 alpha bits; without 0x20 a
    // reader would show the rows upside down.
    dkPut8(out, 17, 0x28);
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

DkBytes dkWriteSolidGbix(uint8_t r, uint8_t g, uint8_t b) {
    DkBytes texels;
    for (int i = 0; i < 16; ++i)
        texels.insert(texels.end(), {b, g, r, 0xFF});
    return dkWriteGbix(0x7006, 4, 4, 1, dkTwiddle(texels, 4, 4, 4));
}

DkTexEntry dkImageEntry(const std::string& name) {
    DkTexEntry e;
    e.name = name;
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

DkBytes dkWriteTwoHalvesGbix(uint32_t left, uint32_t right) {
    DkBytes texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // The colour's low byte is blue, so shifting by 0, 8 and 16 gives the B, G, R order:
            // 0x112233 is stored as 33 22 11 FF.
            const uint32_t c = x < 4 ? left : right;
            texels.insert(texels.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                         static_cast<uint8_t>(c >> 16), 0xFF});
        }
    // Twiddling splits the 8 x 4 image into two 4 x 4 squares, so the left colour's sixteen texels
    // are stored before the right colour's.
    return dkWriteGbix(0x7006, 8, 4, 1, dkTwiddle(texels, 8, 4, 4));
}

// The list's entry and the image member take their name from the same stem, which keeps the
// reference and the member equal.
DkBytes dkWriteTextureArchive(const std::string& stem, const DkBytes& image) {
    return dkWriteKyb(
        {{stem + ".TXB", dkWriteTxb({dkImageEntry(stem + ".GBX")})}, {stem + ".GBX", image}});
}

DkBytes dkWriteModelFile(const DkModel& model, const std::vector<DkTexEntry>& textures,
                         const std::vector<DkMotion>& motions) {
    std::vector<DkChunk> chunks;
    chunks.push_back({"QZOB", dkBuildModel(model)});
    if (!textures.empty()) {
        chunks.push_back({"QZTL", dkBuildTexListDesc(textures)});
    }
    for (const DkMotion& m : motions) {
        // Bit 0x10 of a motion's flags picks its chunk's tag. Motions follow the object and the
        // texture list in the order given; a model without textures gets no list chunk.
        chunks.push_back({(m.flags & 0x10) ? "QZMA" : "QZMO", dkBuildMotion(m)});
    }
    return dkWriteChunkFile(chunks);
}

DkBytes dkWriteSampleModelArchive() {
    // A 4 x 4 checker of 32-bit texels (B, G, R, A), twiddled, one level
    // (pixel format 6, layout 0x70).
    DkBytes texels;
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // Texels with an odd x + y are white, the others dark grey (0x40); both are opaque.
            const uint8_t v = ((x + y) & 1) ? 0xFF : 0x40;
            texels.insert(texels.end(), {v, v, v, 0xFF});
        }
    }
    const DkBytes gbix = dkWriteGbix(0x7006, 4, 4, 1, dkTwiddle(texels, 4, 4, 4));
    DkTexEntry texture;
    texture.name = "QUAD.GBX";
    texture.minCode = 1;
    texture.magCode = 1;
    return dkWriteKyb(
        {{"QUAD.ZNO", dkWriteModelFile(dkQuadModel(), {texture})}, {"QUAD.GBX", gbix}});
}
