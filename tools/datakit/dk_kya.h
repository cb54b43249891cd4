// datakit: KYA 2D animations. A KYA file is a header, a node table and a part
// table of u32 offsets, node records, part records (one per segment; a
// segment names its successor), and per part up to five track sets (A
// transform, B texture and colour, C child transform, D end mark, E pattern)
// whose channels hold key and value arrays. Little-endian; every offset
// counts from the file's first byte, 0 meaning none.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tools/datakit/datakit.h"

// Key kinds.
constexpr uint32_t DK_KYA_HOLD = 0;
constexpr uint32_t DK_KYA_LINEAR = 1;
constexpr uint32_t DK_KYA_SPLINE = 2;

struct DkKyaKey {
    uint32_t frame = 0;
    uint32_t kind = DK_KYA_LINEAR;
    std::vector<uint32_t> value;  // the value record's words (none for set D)
};

// Value records by channel (see the builders below).
DkKyaKey dkKyaScaleRotate(uint32_t frame, uint32_t kind, float scaleX, float scaleY, float degrees,
                          float easeScale = 1.0f, float easeRotate = 1.0f);
DkKyaKey dkKyaPosition(uint32_t frame, uint32_t kind, float x, float y, float z = 0.0f,
                       float ease = 1.0f);
// wrap: bit 1 clamps u, bit 0 clamps v.
DkKyaKey dkKyaTexture(uint32_t frame, uint32_t kind, int32_t index, int32_t wrap, float u0,
                      float v0, float u1, float v1, float ease = 1.0f);
// Colours 0xRRGGBBAA; blend 0 opaque, 2 colour blend, others alpha blend.
DkKyaKey dkKyaColor(uint32_t frame, uint32_t kind, uint32_t multiply, uint32_t add, int32_t blend,
                    float easeMultiply = 1.0f, float easeAdd = 1.0f);
DkKyaKey dkKyaChild(uint32_t frame, uint32_t kind, float positionScaleX, float positionScaleY,
                    float sizeScaleX, float sizeScaleY, float degrees, float easePosition = 1.0f,
                    float easeSize = 1.0f, float easeRotate = 1.0f);
// Pattern kind 1: four values; 2: three values and a word.
DkKyaKey dkKyaPattern(uint32_t frame, uint32_t kind, int32_t id, int32_t patternKind,
                      const float values[4], float ease = 1.0f);
DkKyaKey dkKyaMark(uint32_t frame);

struct DkKyaChannel {
    uint32_t length = 0;  // frames
    std::vector<DkKyaKey> keys;
};

// A track set; channels beyond those given are written empty.
struct DkKyaTrack {
    uint32_t flags = 0;  // bits 0-2 loop channels 1-3; set C bits 3-5 switch them off
    std::vector<DkKyaChannel> channels;
};

// One segment (one part record, one part table entry).
struct DkKyaPart {
    uint32_t layout = 1;  // bits 0-1 anchor, bit 4 inset
    uint32_t length = 0;  // frames
    float left = 0, top = 0, right = 0, bottom = 0;
    std::optional<DkKyaTrack> transform;  // A: scale and rotation, position
    std::optional<DkKyaTrack> material;   // B: texture window, colour
    std::optional<DkKyaTrack> child;      // C: child scale and rotation, position, colour
    std::optional<DkKyaTrack> end;        // D: end mark
    std::optional<DkKyaTrack> pattern;    // E
    int next = -1;                        // the table entry of the next segment
};

struct DkKyaNode {
    int part = -1;   // part table entries, -1 none
    int child = -1;  // node table entries, -1 none
    int sibling = -1;
};

struct DkKya {
    std::vector<DkKyaNode> nodes;
    std::vector<DkKyaPart> parts;
    bool extraTables = false;  // write the two optional tables (pointing at the records)
};

// Where the writer put things, for tests that corrupt a file on purpose.
struct DkKyaLayout {
    uint32_t nodeTable = 0;
    uint32_t partTable = 0;
    std::vector<uint32_t> node;                // node records
    std::vector<uint32_t> part;                // part records
    std::vector<std::vector<uint32_t>> track;  // per part: sets A-E (0 none)
};

DkBytes dkWriteKya(const DkKya& kya, DkKyaLayout* layout = nullptr);

// A colour channel of `length` frames holding the opaque colour rgbOf(t)
// (0xRRGGBB) from frame t, for t = 0 .. patterns - 1.
DkKyaChannel dkKyaPatternColours(uint32_t length, int patterns,
                                 const std::function<uint32_t(int time)>& rgbOf);

// A static textured rectangle of `length` frames centred on (x, y): texture 0,
// window (u0, v0)-(u1, v1), white, alpha blended.
DkKyaPart dkKyaSprite(float x, float y, float width, float height, float u0, float v0, float u1,
                      float v1, uint32_t length);

// The sample animations of the loading screen (parts 0-8, part 3 a 12-frame
// loop, part 8 one frame per language) and of the title card (the common
// animation with 13 parts, each language's with 19); one node per part.
DkKya dkSampleLoadingKya();
DkKya dkSampleCardKya();
DkKya dkSampleCardLanguageKya(int language);
