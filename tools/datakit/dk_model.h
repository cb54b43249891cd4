// datakit: chunk files (model objects, motions, texture-list descriptions)
// written from the format tables.
//
// A chunk file: a 32-byte header (+8 chunk count, +12 chunk area offset,
// +20 relocation table offset), the chunk area (chunks back to back: +0
// identifier, +4 body size, +8 data offset from the area start, the data
// behind it), then the relocation table (+8 entry count, +16 one word per
// pointer field: its offset in the chunk area). Pointer fields hold
// chunk-area offsets; 0 is none and is not listed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

// A play draws object models at 3.2 times their size (its world scale
// 0x3333): a sample model meant to show a pixel size there is written at that
// size times this unit.
constexpr float DK_PLAY_MODEL_UNIT = 4096.0f / 0x3333;

// Bytes of one chunk's data with the places of its pointer fields.
class DkBlock {
public:
    // Zeroed space at the end, aligned from the block start; its offset.
    size_t alloc(size_t size, size_t align = 4);
    // Appends bytes (aligned); their offset.
    size_t append(const DkBytes& data, size_t align = 4);
    // A pointer field at `at` to block offset `target`; listed for relocation.
    void pointer(size_t at, size_t target);
    void put32(size_t at, uint32_t value) { dkPut32(bytes_, at, value); }
    void putFloat(size_t at, float value);
    void put16(size_t at, uint16_t value) { dkPut16(bytes_, at, value); }
    const DkBytes& bytes() const { return bytes_; }
    DkBytes& bytes() { return bytes_; }
    const std::vector<size_t>& pointers() const { return pointers_; }

private:
    DkBytes bytes_;
    std::vector<size_t> pointers_;
};

struct DkChunk {
    std::string id;  // four characters: "QZOB", "QZTL", "QZMO", "QZMA", "QZMC"
    DkBlock data;
};

struct DkChunkOptions {
    bool end = true;  // close the list with "QEND"
    // Raw mode for corrupt files: stored values instead of the computed ones.
    std::optional<uint32_t> rawChunkCount;
    std::optional<uint32_t> rawRelocationCount;
    std::vector<uint32_t> extraRelocations;  // appended to the table as given
    uint32_t relocationFlags = 0;            // ORed into the low two bits of each entry
};

DkBytes dkWriteChunkFile(const std::vector<DkChunk>& chunks, const DkChunkOptions& options = {});

// ---- model objects ("QZOB") ----

struct DkColor {
    uint32_t flags = 0;
    std::array<float, 4> ambient{0.2f, 0.2f, 0.2f, 1.0f};
    std::array<float, 4> diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> specular{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> emission{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 1.0f;
    float specularLevel = 1.0f;
};

// Shows its textures unlit: black ambient and diffuse, white emission.
DkColor dkUnlitColour();

struct DkLogic {            // Direct3D 9 render-state values
    uint32_t flags = 0x10;  // 0x1 blend, 0x2 separate alpha, 0x8 alpha test, 0x10 depth test
    uint16_t sourceBlend = 5, destBlend = 6, alphaSourceBlend = 2, alphaDestBlend = 1;
    uint32_t blendFactor = 0xFFFFFFFF;
    uint16_t blendOp = 1;
    uint16_t alphaFunc = 5, depthFunc = 4;
    uint8_t alphaRef = 0;
};

struct DkTexMap {
    uint32_t flags = 0x1;  // map kind (bits 0-19) and flag bits
    int32_t texture = 0;
    int32_t texCoordSet = 0;
    float level = 1.0f;
    float offsetU = 0.0f, offsetV = 0.0f, scaleU = 1.0f, scaleV = 1.0f;
    uint16_t addressU = 1, addressV = 1;
    uint32_t borderColor = 0;
    std::optional<std::array<uint16_t, 4>> filter;  // min, mag, mip, anisotropy
    std::optional<std::pair<uint32_t, float>> mip;  // max mip level, bias
    // A texture entry (96 bytes of the texture list layout) held in the file.
    std::optional<DkBytes> textureEntry;
};

struct DkMaterial {
    uint32_t kind = 0x10000000;  // 0x10000000 record, | 0x20000000 long form
    uint32_t flags = 0;
    uint32_t userValue = 0;
    int color = 0;  // index into DkModel::colors, -1 none
    int logic = 0;  // index into DkModel::logics, -1 none
    uint32_t mapKinds = 0;
    std::vector<DkTexMap> maps;
    uint32_t userProfile = 0;
};

struct DkVertexStream {
    uint32_t code = 0;
    uint32_t count0 = 0, count1 = 0;
    DkBytes data;  // count0 x count1 bytes; empty: none
};

struct DkVertexList {
    uint32_t kind = 0x1;  // 0x1 drawable; bits 16-23: multi-stream record
    uint32_t format = 0x1;
    uint32_t stride = 12;
    std::optional<uint32_t> rawCount;  // else data size / stride
    DkBytes data;
    std::vector<int32_t> palette;
    std::array<DkVertexStream, 4> streams;  // multi-stream records
};

struct DkPrimList {
    uint32_t kind = 0x11;  // 0x1 strips, 0x10 shown by the strip display
    std::vector<uint16_t> strips;
    std::vector<uint16_t> indices;
    std::optional<uint32_t> rawIndexCount;
    std::optional<uint32_t> rawStripCount;
    // Kinds 0x10000-0x100000 (copied-only records): unit, counts and data.
    uint32_t unit = 0;
    std::vector<uint16_t> runs;
    uint32_t count2 = 0;
    std::vector<uint16_t> data2;
};

struct DkNode {
    uint32_t flags = 0;
    int16_t palette = -1, parent = -1, child = -1, sibling = -1;
    std::array<float, 3> translation{0.0f, 0.0f, 0.0f};
    std::array<int32_t, 3> rotation{0, 0, 0};
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    std::array<float, 16> inverseBind{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 3> boundCenter{0.0f, 0.0f, 0.0f};
    float boundRadius = 0.0f;
    std::array<float, 3> boundExtents{0.0f, 0.0f, 0.0f};
};

struct DkMesh {
    int32_t node = -1, palette = -1, material = 0, vertexList = 0, primList = 0;
};

struct DkSubobject {
    uint32_t type = 0x307;
    std::vector<DkMesh> meshes;
    std::vector<uint32_t> extra;
};

struct DkModel {
    std::array<float, 3> center{0.0f, 0.0f, 0.0f};
    float radius = 1.0f;
    uint32_t flags = 0;
    std::vector<DkColor> colors;
    std::vector<DkLogic> logics;
    std::vector<DkMaterial> materials;
    std::vector<DkVertexList> vertexLists;
    std::vector<DkPrimList> primLists;
    std::vector<DkNode> nodes;
    std::vector<DkSubobject> subobjects;
    std::optional<int32_t> rawNodeCount;
};

// Sets every node's first child and next sibling from the parent links, in
// index order.
void dkLinkNodes(std::vector<DkNode>& nodes);
DkBlock dkBuildModel(const DkModel& model);

// Ready-made models: one quad with a textured material (format 0x10003:
// position, normal, one coordinate set); a skinned chain of `nodes` nodes
// along x (format 0x17403, one palette entry per node), meshes of `quads`
// quads each; a two-joint (or one-joint) chain under a root.
DkModel dkQuadModel();
// The quad's vertex list (format 0x10003), a 2 x 2 square around (cx, cy)
// facing +z.
DkVertexList dkQuadVertices(float cx, float cy);
DkModel dkSkinnedModel(int nodes, int quads);
DkModel dkChainModel(bool twoJoints);

// ---- motions ("QZMO", "QZMA", "QZMC") ----

struct DkChannel {
    uint32_t flags = 0;
    uint32_t keyWord = 0;
    int32_t target = 0;
    float timeStart = 0.0f, timeEnd = 1000.0f;
    float rangeStart = 0.0f, rangeEnd = 1000.0f;
    std::vector<DkBytes> keys;  // one entry per key, laid back to back
    std::optional<uint32_t> rawKeyCount;
};

struct DkMotion {
    uint32_t flags = 0x1;
    float start = 0.0f, end = 100.0f;
    std::vector<DkChannel> channels;
};

DkBlock dkBuildMotion(const DkMotion& motion);

// A channel whose time and value ranges reach far past any motion, so every
// frame plays its keys.
DkChannel dkEverywhereChannel(uint32_t flags, uint32_t keyWord, std::vector<DkBytes> keys,
                              int32_t target = 0);

// Key layouts.
DkBytes dkKeyFloat(float time, float value);
DkBytes dkKeyFloat2(float time, float u, float v);
DkBytes dkKeyFloat3(float time, float x, float y, float z);
DkBytes dkKeyInt(float time, int32_t value);
DkBytes dkKeyInt3(float time, int32_t x, int32_t y, int32_t z);
DkBytes dkKeyQuat(float time, float x, float y, float z, float w);
DkBytes dkKeyShort(int16_t time, int16_t value);
DkBytes dkKeyShort3(int16_t time, int16_t x, int16_t y, int16_t z);
DkBytes dkKeyBezier(float time, float value, float inDx, float inDy, float outDx, float outDy);
DkBytes dkKeyBezierInt(float time, int32_t value, float inDx, float inDy, float outDx, float outDy);
DkBytes dkKeyHermite(float time, float value, float inSlope, float outSlope);
DkBytes dkKeyHermiteInt(float time, int32_t value, float inSlope, float outSlope);
DkBytes dkKeyHermiteShort(int16_t time, int16_t value, float inSlope, float outSlope);

// ---- texture-list descriptions ("QZTL") ----

struct DkTexEntry {
    uint32_t flags = 0;  // 0x200 no codes, 0x400 word 1 present, 0x800 word 2 present
    std::string name;    // empty: no name
    uint16_t minCode = 0, magCode = 0;
    uint32_t word1 = 0, word2 = 0;
};

// The count, the entry pointer and 20-byte entries with their names.
DkBlock dkBuildTexListDesc(const std::vector<DkTexEntry>& entries);
