// datakit: texture data. TXB bundles (big-endian), GBIX texture images in
// the library's own texel layouts, plain DDS and 32-bit TGA image files,
// and model files that name their textures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_model.h"

struct DkTxbOptions {
    // Raw mode for corrupt bundles: stored values instead of the computed ones.
    std::optional<uint32_t> rawTableOffset;
    std::optional<uint32_t> rawCount;
    std::optional<uint32_t> rawEntriesOffset;
    std::optional<uint32_t> rawNameOffset;  // for every entry
    bool terminateLastName = true;          // false: the last name runs to the end
};

// '#TXB', the table offset, the table (count, entries offset), 20-byte
// entries (flags, name offset, minification and magnification codes, two
// words), then the names; every word big-endian, offsets from the start.
DkBytes dkWriteTxb(const std::vector<DkTexEntry>& entries, const DkTxbOptions& options = {});

// A GBIX image: the 64-byte header ("GBIX"; +24 the type word, pixel format
// in the low byte and layout in the next; +28 width, +30 height (16 bits);
// +36 the mip count; +52 the data selector), then the texels at +64 when
// the selector is non-zero, else at +2048. Little-endian.
DkBytes dkWriteGbix(uint32_t type, uint32_t width, uint32_t height, uint32_t mips,
                    const DkBytes& texels, uint32_t selector = 1);

// A 4 x 4 GBIX image of one colour (32-bit texels, twiddled, one level).
DkBytes dkWriteSolidGbix(uint8_t r, uint8_t g, uint8_t b);

// Twiddles (Morton order, x in the lower bit of each pair; squares side by
// side when not square) a level of `bytes` bytes a texel, or a chain of
// levels halving to 1 x 1 stored one after another.
DkBytes dkTwiddle(const DkBytes& level, uint32_t width, uint32_t height, uint32_t bytes);
DkBytes dkTwiddleChain(const std::vector<DkBytes>& levels, uint32_t width, uint32_t height,
                       uint32_t bytes);
// One DXT1 block of two colours (R5G6B5) and sixteen two-bit indices.
DkBytes dkDxt1Block(uint16_t color0, uint16_t color1, uint32_t indices);
// A DXT1 level (or chain down to levels) of one colour, blocks back to back.
DkBytes dkDxt1Solid(uint32_t width, uint32_t height, uint32_t levels, uint16_t color);

// A DDS file of 32-bit texels (bytes B, G, R, A), one level.
DkBytes dkWriteDds32(uint32_t width, uint32_t height, const DkBytes& texels);
// An uncompressed 32-bit TGA file (bytes B, G, R, A), rows from the top.
DkBytes dkWriteTga32(uint32_t width, uint32_t height, const DkBytes& texels);

// An 8 x 4 GBIX image (32-bit texels, twiddled, one level): the left half
// one colour, the right half the other (0xRRGGBB each).
DkBytes dkWriteTwoHalvesGbix(uint32_t left, uint32_t right);
// An archive of one texture image and its list: "STEM.TXB" naming
// "STEM.GBX", then the image.
DkBytes dkWriteTextureArchive(const std::string& stem, const DkBytes& image);

// A texture-list entry naming an image, with minification and magnification
// codes 1.
DkTexEntry dkImageEntry(const std::string& name);

// A model file: the object, its texture-list description and motions.
DkBytes dkWriteModelFile(const DkModel& model, const std::vector<DkTexEntry>& textures,
                         const std::vector<DkMotion>& motions = {});

// An archive with a textured quad model ("QUAD.ZNO") and its GBIX texture
// ("QUAD.GBX"): the sample data set's model.
DkBytes dkWriteSampleModelArchive();
