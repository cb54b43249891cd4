// The act writer's drawn part: block models from the collision tiles'
// shapes, drawn block maps and reference bytes from text grids, the block
// model, texture and motion archives, the act's map archive, and the first
// zone's far background.
#include "tools/datakit/dk_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/zu/zu_material.h"
#include "library/zu/zu_motion.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_texture.h"

namespace {

// Turns small tables of block and backdrop descriptions into model, texture, motion and map
// archives. Shapes start as triangle strips, stripModel wraps them in a one-material model, and
// dkWriteModelFile stores that with the name of its image. Text grids go through dkParseDrawnMap,
// whose result dkWriteActMapArchive packs beside the collision layers and object grids. Position
// ties the archives together: a block model's index is also its cell value and its member number,
// so the order of the models has to agree everywhere. Both dkParseDrawnMap and
// dkWriteActMapArchive signal failure with an empty result.
constexpr float kCell = 20.0f;  // a cell in model units
constexpr uint16_t kDistortionEntry = 0x1;

// Position and normal only; stripModel adds the texture coordinates when it writes the vertex.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
};
using Strip = std::vector<Vertex>;

DkTexEntry imageEntry(const std::string& name) {
    DkTexEntry e;
    e.name = name;
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

// The offset moves on four bytes per value. stripModel passes the buffer's present size, so each
// vertex lands right after the one before.
void putFloats(DkBytes& out, size_t at, std::initializer_list<float> values) {
    for (float v : values) {
        dkPut32(out, at, dkFloatBits(v));
        at += 4;
    }
}

// A model of triangle strips showing its one texture unlit (black ambient
// and diffuse, white emission), whose reference point is `centre`.
DkModel stripModel(const std::vector<Strip>& strips, std::array<float, 3> centre, float radius) {
    DkModel m;
    m.center = centre;
    m.radius = radius;
    DkColor colour;
    colour.ambient = {0, 0, 0, 1};
    colour.diffuse = {0, 0, 0, 1};
    colour.emission = {1, 1, 1, 1};
    m.colors.push_back(colour);
    m.logics.push_back(DkLogic{});
    DkMaterial material;
    material.mapKinds = 0x2;
    DkTexMap map;
    map.flags = 0x2;
    material.maps.push_back(map);
    m.materials.push_back(material);
    DkVertexList v;
    v.format = 0x10003;
    // Eight floats of four bytes: position, normal and a texture coordinate pair. This has to
    // change together with the putFloats call below.
    v.stride = 32;
    DkPrimList p;
    // Runs on across all strips, since strips share no vertices. Being 16 bits wide, it can number
    // 65536 vertices; a ring of eight panels uses 32.
    uint16_t index = 0;
    for (const Strip& strip : strips) {
        p.strips.push_back(static_cast<uint16_t>(strip.size()));
        for (const Vertex& vx : strip) {
            // All vertices take the texture coordinate (0.5, 0.5), so the whole model shows the
            // middle of its image. With the solid images written here, that is the model's colour.
            putFloats(v.data, v.data.size(), {vx.x, vx.y, vx.z, vx.nx, vx.ny, vx.nz, 0.5f, 0.5f});
            p.indices.push_back(index++);
        }
    }
    m.vertexLists.push_back(v);
    m.primLists.push_back(p);
    DkNode root;
    root.palette = 0;
    root.boundCenter = centre;
    root.boundRadius = radius;
    m.nodes.push_back(root);
    DkSubobject s;
    s.meshes.push_back(DkMesh{0, 0, 0, 0, 0});
    m.subobjects.push_back(s);
    return m;
}

// A flat polygon in the z = 0 plane facing +z (corners in strip order).
Strip flat(std::initializer_list<std::array<float, 2>> corners) {
    // The normal is +z whatever the corner order, so callers must wind the corners to agree with
    // it: bottom left, bottom right, top left makes the first triangle anticlockwise seen from the
    // front.
    Strip s;
    for (const auto& c : corners)
        s.push_back(Vertex{c[0], c[1], 0.0f, 0.0f, 0.0f, 1.0f});
    return s;
}

// A cell model of the shape of collision tile `tile` (dkCollSampleTiles'
// order) in [0, 20] x [0, 20], y up; other models fill their cell.
std::vector<Strip> tileShape(size_t tile) {
    // The number is the model's index in dkSampleBlockModels, so reordering that table would give
    // models the wrong shape. "up" rises to the right and "down" falls to the right; "ceil" fills
    // the top 7.5 units of the cell and "oneway" the top 2.5. Indexes without a case get the full
    // square.
    switch (tile) {
        case 2: return {flat({{0, 0}, {kCell, 0}, {0, 10}, {kCell, 10}})};                // half
        case 3: return {flat({{0, 0}, {kCell, 0}, {kCell, kCell}})};                      // up
        case 4: return {flat({{0, 0}, {kCell, 0}, {0, kCell}})};                          // down
        case 5: return {flat({{0, 12.5f}, {kCell, 12.5f}, {0, kCell}, {kCell, kCell}})};  // ceil
        case 6: return {flat({{0, 17.5f}, {kCell, 17.5f}, {0, kCell}, {kCell, kCell}})};  // oneway
        default: return {flat({{0, 0}, {kCell, 0}, {0, kCell}, {kCell, kCell}})};
    }
}

// Index 2 named "half" gives "BLK2_half", and an unnamed model just "BLK2"; longer names are cut
// to eight characters. The index keeps names unique even where the cut makes two alike. A model
// file refers to its image by this stem, and the texture archive names the image with it, so both
// must keep using this function.
std::string memberStem(const DkBlockModel& b, size_t i) {
    return "BLK" + std::to_string(i) + (b.name.empty() ? "" : "_" + b.name.substr(0, 8));
}

DkBytes blockModelFile(const DkBlockModel& b, size_t i) {
    std::vector<Strip> strips;
    std::array<float, 3> centre = {0.0f, 0.0f, 0.0f};
    if (b.cellsW > 1 || b.cellsH > 1) {
        // Placed from its top-left cell: it spans that cell's left edge to
        // the right and its top edge downward; its reference point is not
        // the origin, so the map's subtraction shows.
        centre = {5.0f, 5.0f, 0.0f};
        // For the 2 x 2 "big" model the right edge is 5 + 40 = 45, the top 5 + 20 = 25 and the
        // bottom 25 - 40 = -15.
        const float right = centre[0] + kCell * static_cast<float>(b.cellsW);
        const float top = centre[1] + kCell;
        const float bottom = top - kCell * static_cast<float>(b.cellsH);
        strips = {flat({{centre[0], bottom}, {right, bottom}, {centre[0], top}, {right, top}})};
    } else {
        strips = tileShape(i);
    }
    return dkWriteModelFile(stripModel(strips, centre, 30.0f),
                            {imageEntry(memberStem(b, i) + ".GBX")});
}

DkChannel wideChannel(uint32_t flags, std::vector<DkBytes> keys) {
    return dkEverywhereChannel(flags, ZU_KEY_LINEAR | ZU_PLAY_CLAMP, std::move(keys));
}

// A node motion that bobs node 0 by 3 units over 60 frames.
DkMotion bob() {
    DkMotion m;
    m.flags = ZU_MOTION_NODE | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = 60.0f;
    m.channels = {wideChannel(ZU_CHANNEL_TRANSLATE_Y,
                              {dkKeyFloat(0, 0), dkKeyFloat(30, 3), dkKeyFloat(60, 0)})};
    return m;
}

DkBytes bobMotion() { return dkWriteChunkFile({{"QZMO", dkBuildMotion(bob())}}); }

// A material motion that takes material 0's diffuse red from 1 to `low`
// and back over `frames`.
DkBytes colourMotion(float low, float frames) {
    // Three linear keys: colourMotion(0.6, 120) starts at 1, reaches 0.6 at frame 60 and is back
    // at 1 at frame 120, so a repeat joins without a jump.
    DkMotion m;
    m.flags = ZU_MOTION_MATERIAL | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = frames;
    m.channels = {wideChannel(
        0x200, {dkKeyFloat(0, 1.0f), dkKeyFloat(frames / 2, low), dkKeyFloat(frames, 1.0f)})};
    return dkWriteChunkFile({{"QZMA", dkBuildMotion(m)}});
}

// dkParseBlockMap looks names up in a list of collision tiles, so the models are passed as tiles
// with only the name set. Keeping their order lets dkParseDrawnMap use a parsed cell value as an
// index into the models.
std::vector<DkCollTile> namesOf(const std::vector<DkBlockModel>& models) {
    std::vector<DkCollTile> names;
    for (const DkBlockModel& b : models) {
        DkCollTile t;
        t.name = b.name;
        names.push_back(t);
    }
    return names;
}

// Two signed four-bit offsets, x in the low half and y in the high half: (-1, 0) becomes 0x0F, (0,
// -1) becomes 0xF0 and (-1, -1) becomes 0xFF. An offset must lie in -8 to 7, which limits a model
// to nine cells each way.
uint8_t referenceByte(int dx, int dy) {
    return static_cast<uint8_t>(((dy & 0xF) << 4) | (dx & 0xF));
}

DkBytes drawnMapBytes(const DkBlockMap& map) { return dkWriteBlockMap(map); }

// ---- the far background ----

// A vertical panel facing +x at x = -distance, `width` across and from y0 to
// y1, turned about y by `turn` radians.
Strip farPanel(float distance, float width, float y0, float y1, float turn = 0.0f) {
    // The turn is about the origin, not the panel's own middle. At distance d, a quarter turn
    // takes the centre from (-d, y, 0) to (0, y, d) and the normal from +x to -z, so the panel
    // still faces the origin. At distance 0 the panel merely spins in place, which is how the
    // single signs are angled.
    const float c = std::cos(turn), s = std::sin(turn);
    auto at = [&](float across, float y) {
        // Seen from +x looking toward -x, the right hand is -z.
        const float x = -distance;
        const float z = -across;
        return Vertex{x * c + z * s, y, -x * s + z * c, c, 0.0f, -s};
    };
    const float h = width / 2.0f;
    return {at(-h, y0), at(h, y0), at(-h, y1), at(h, y1)};
}

// Eight panels round the origin, facing in.
std::vector<Strip> farRing(float distance, float y0, float y1) {
    // Each panel spans an eighth of the circle, so its half width is distance times tan(22.5
    // degrees). The extra 2 percent makes neighbours overlap and leaves no gap at the seams: at
    // distance 250 the width is about 211 rather than 207.
    const float width = 2.0f * distance * std::tan(3.14159265f / 8.0f) * 1.02f;
    std::vector<Strip> ring;
    for (int k = 0; k < 8; ++k)
        ring.push_back(farPanel(distance, width, y0, y1, static_cast<float>(k) * 3.14159265f / 4));
    return ring;
}

// The name is the stem of both the model member and its image, and r, g, b is the solid colour of
// that image.
struct FarModel {
    const char* name;
    std::vector<Strip> strips;
    uint8_t r, g, b;
};

std::vector<FarModel> farModels() {
    // Order matters: dkSampleFarArchive and dkSampleMapModelFiles split this list by index at
    // DK_SAMPLE_FAR_SET_A, so a model added to the first set has to go before that point and the
    // constant has to grow with it.
    return {
        {"FAR_A0", farRing(250.0f, -90.0f, 20.0f), 0x5A, 0x8A, 0x5A},  // hills all round
        {"FAR_A1", {farPanel(0.0f, 30.0f, 0.0f, 24.0f)}, 0x40, 0x70, 0x40},
        {"FAR_A2", {farPanel(0.0f, 16.0f, 0.0f, 40.0f)}, 0x30, 0x60, 0x30},
        {"FAR_A3", {farPanel(0.0f, 60.0f, 0.0f, 50.0f)}, 0x70, 0x70, 0x90},
        {"FAR_A4", farRing(400.0f, 20.0f, 60.0f), 0xE0, 0xE0, 0xF0},  // clouds all round
        {"FAR_A5", {farPanel(0.0f, 30.0f, 0.0f, 24.0f)}, 0x50, 0x80, 0x40},
        {"FAR_A6", {farPanel(0.0f, 16.0f, 0.0f, 40.0f)}, 0x38, 0x68, 0x30},
        {"FAR_A7", {farPanel(0.0f, 60.0f, 0.0f, 50.0f)}, 0x78, 0x70, 0x98},
        {"FAR_A8", {farPanel(0.0f, 20.0f, 0.0f, 20.0f)}, 0xF0, 0x90, 0x30},
        {"FAR_B0", {farPanel(0.0f, 400.0f, -40.0f, -25.0f)}, 0x40, 0x60, 0xA0},  // the lake
    };
}

DkBytes farModelFile(const FarModel& f) {
    return dkWriteModelFile(stripModel(f.strips, {0.0f, 0.0f, 0.0f}, 420.0f),
                            {imageEntry(std::string(f.name) + ".GBX")});
}

// The far models of the other zone kinds: the second zone's night (set A of
// five: a skyline all round, four signs; two node motions bob the signs,
// three material motions pulse them), the water zone's cave (one wall with
// a material motion), the final zone's space (a dark ring and three bodies
// that circle the far camera).
std::vector<FarModel> farModelsOf(int zoneKind) {
    // A kind without its own case gets the first zone's models.
    switch (zoneKind) {
        case 1:
            return {
                {"FAR2_A0", farRing(250.0f, -60.0f, 40.0f), 0x30, 0x20, 0x50},
                {"FAR2_A1", {farPanel(0.0f, 40.0f, 0.0f, 20.0f)}, 0xE0, 0x40, 0xA0},
                {"FAR2_A2", {farPanel(0.0f, 16.0f, 10.0f, 50.0f, 0.6f)}, 0x40, 0xC0, 0xE0},
                {"FAR2_A3", {farPanel(0.0f, 24.0f, 30.0f, 44.0f, -0.6f)}, 0xF0, 0xD0, 0x40},
                {"FAR2_A4", {farPanel(0.0f, 12.0f, 50.0f, 62.0f, 1.2f)}, 0x60, 0xF0, 0x60},
            };
        case 2: return {{"FAR3_A0", {farPanel(0.0f, 900.0f, -300.0f, 300.0f)}, 0x50, 0x70, 0x68}};
        case 4:
            return {
                {"FARF_A0", farRing(300.0f, -200.0f, 200.0f), 0x18, 0x10, 0x30},
                {"FARF_A1", {farPanel(0.0f, 30.0f, -15.0f, 15.0f)}, 0x90, 0x60, 0xC0},
                {"FARF_A2", {farPanel(0.0f, 20.0f, -10.0f, 10.0f)}, 0xC0, 0x80, 0x50},
                {"FARF_A3", {farPanel(0.0f, 44.0f, -22.0f, 22.0f)}, 0x50, 0x70, 0xD0},
            };
        default: return farModels();
    }
}

DkBytes farTextures(const std::vector<FarModel>& models) {
    std::vector<DkTexEntry> entries;
    std::vector<DkArcMember> images;
    for (const FarModel& f : models) {
        entries.push_back(imageEntry(std::string(f.name) + ".GBX"));
        images.emplace_back(std::string(f.name) + ".GBX", dkWriteSolidGbix(f.r, f.g, f.b));
    }
    // The texture list is member 0 and the images follow in the order of its entries, so entry k
    // is member k + 1.
    std::vector<DkArcMember> textures = {{"FAR.TXB", dkWriteTxb(entries)}};
    textures.insert(textures.end(), images.begin(), images.end());
    return dkWriteKyb(textures);
}

}  // namespace

// ---- the block models ----

std::vector<DkBlockModel> dkSampleBlockModels() {
    // The position in this table is the model's number. Entry 0 must stay the empty one: it gets
    // no model data and no texture, and a cell of 0 counts as free. Entries 1 to 6 and the
    // single-cell ones after them take their shape from tileShape by the same number. The two
    // flags at the end are distortion and motions.
    std::vector<DkBlockModel> models = {
        {"empty", 1, 1, 0, 0, 0, false, false},
        {"full", 1, 1, 0x8B, 0x5A, 0x2B, false, false},
        {"half", 1, 1, 0x6B, 0x8E, 0x23, false, false},
        {"up", 1, 1, 0x3C, 0xB0, 0x3C, false, false},
        {"down", 1, 1, 0x3C, 0xB0, 0x3C, false, false},
        {"ceil", 1, 1, 0x80, 0x80, 0x80, false, false},
        {"oneway", 1, 1, 0xD2, 0xB4, 0x8C, false, false},
        {"big", 2, 2, 0x30, 0x50, 0xD0, false, false},
        {"glass", 1, 1, 0xFF, 0xFF, 0xFF, true, false},
        {"bob", 1, 1, 0xE0, 0xD0, 0x20, false, true},
    };
    return models;
}

// Parses the grid into cells, then walks them and marks the further cells of each multi-cell model
// with the way back to its top-left cell. A grid without cells, or a model that does not fit,
// gives an empty DkDrawnMap, so the caller never gets a half-filled one.
DkDrawnMap dkParseDrawnMap(const std::string& grid, const std::vector<DkBlockModel>& models) {
    DkDrawnMap d;
    d.map = dkParseBlockMap(grid, namesOf(models));
    const int w = d.map.width;
    const int h = d.map.height;
    if (w == 0 || h == 0)
        return DkDrawnMap{};
    // Width and height take two bytes each, then comes one byte per cell, row by row: a 40 x 8 map
    // needs 324 bytes. A byte left at 0 means the cell refers to no other.
    d.refs.assign(4 + size_t(w) * h, 0);
    dkPut16(d.refs, 0, d.map.width);
    dkPut16(d.refs, 2, d.map.height);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Only the low 12 bits of a cell are the model number.
            const uint16_t model = d.map.cells[size_t(y) * w + x] & 0xFFF;
            const DkBlockModel& b = models[model];
            for (int j = 0; j < b.cellsH; ++j) {
                for (int i = 0; i < b.cellsW; ++i) {
                    // The top-left cell holds the model number itself, so it needs no reference.
                    if (i == 0 && j == 0)
                        continue;
                    // This index alone cannot show that a model sticks out on the right: with w =
                    // 8, column 8 of row 0 gives 8, the first cell of row 1. The test below
                    // therefore checks x and y first, and the short circuit also keeps the two
                    // array reads in bounds.
                    const size_t at = size_t(y + j) * w + size_t(x + i);
                    if (x + i >= w || y + j >= h || d.map.cells[at] != 0 || d.refs[4 + at] != 0) {
                        std::fprintf(stderr,
                                     "datakit: block model \"%s\" at (%d, %d) covers a cell "
                                     "that is outside the map or in use\n",
                                     b.name.c_str(), x, y);
                        return DkDrawnMap{};
                    }
                    // A 2 x 2 model writes 0x0F to its right cell, 0xF0 to the one below and 0xFF
                    // to the diagonal one. Since these are never 0, the test above also catches
                    // two large models that overlap.
                    d.refs[4 + at] = referenceByte(-i, -j);
                }
            }
        }
    }
    return d;
}

DkBytes dkWriteBlockModelArchive(const std::vector<DkBlockModel>& models) {
    std::vector<DkArcMember> members;
    // Model 0 still gets a member, with no data, so that member i stays model i.
    for (size_t i = 0; i < models.size(); ++i) {
        DkArcMember m(memberStem(models[i], i) + ".ZNO",
                      i == 0 ? DkBytes{} : blockModelFile(models[i], i));
        if (models[i].distortion)
            m.half0 = kDistortionEntry;
        members.push_back(std::move(m));
    }
    return dkWriteKyb(members);
}

DkBytes dkWriteBlockTextureArchive(const std::vector<DkBlockModel>& models) {
    std::vector<DkTexEntry> entries;
    std::vector<DkArcMember> images;
    // Model 0 has no image. With the texture list as member 0, the image of model i is still
    // member i, while its entry in the list is i - 1.
    for (size_t i = 1; i < models.size(); ++i) {
        const std::string name = memberStem(models[i], i) + ".GBX";
        entries.push_back(imageEntry(name));
        images.emplace_back(name, dkWriteSolidGbix(models[i].r, models[i].g, models[i].b));
    }
    std::vector<DkArcMember> members = {{"BLOCKS.TXB", dkWriteTxb(entries)}};
    members.insert(members.end(), images.begin(), images.end());
    return dkWriteKyb(members);
}

// Writes one member per model, empty for those without motions, so member numbers match the model
// archive. The flag picks the colour motion over the node motion, and the member's extension with
// it.
DkBytes dkWriteBlockMotionArchive(const std::vector<DkBlockModel>& models, bool material) {
    std::vector<DkArcMember> members;
    for (size_t i = 0; i < models.size(); ++i) {
        DkBytes data;
        if (models[i].motions)
            data = material ? colourMotion(0.5f, 40.0f) : bobMotion();
        members.emplace_back(memberStem(models[i], i) + (material ? ".MTV" : ".MTN"), data);
    }
    return dkWriteKyb(members);
}

// ---- the map archive ----

DkBytes dkWriteActMapArchive(const DkBlockMap& layer0, const DkBlockMap& layer1,
                             const DkDrawnMap& front, const DkDrawnMap& back,
                             const std::vector<DkDrawnMap>& layers, const DkMapObjects& objects) {
    // The object grids have one cell per 4 x 4 blocks, so a size that is not a multiple of four
    // would lose its last blocks in the divisions below. A 40 x 8 layer gives grids of 10 x 2.
    if (layer0.width % 4 != 0 || layer0.height % 4 != 0 || layer0.width == 0 ||
        layer1.width != layer0.width || layer1.height != layer0.height) {
        std::fprintf(stderr,
                     "datakit: collision layers must be the same size, in multiples of "
                     "4 blocks\n");
        return {};
    }
    DkObjGrids grids;
    if (!dkWriteObjGrids(static_cast<uint16_t>(layer0.width / 4),
                         static_cast<uint16_t>(layer0.height / 4), objects, &grids))
        return {};
    // The order is part of the layout: nine fixed members, then a map and its references for each
    // extra layer. Layer j is at members 9 + 2j and 10 + 2j, so a new fixed member would shift
    // them all.
    std::vector<DkArcMember> members = {{"FRONT.MAP", drawnMapBytes(front.map)},
                                        {"BACK.MAP", drawnMapBytes(back.map)},
                                        {"FRONT.REF", front.refs},
                                        {"BACK.REF", back.refs},
                                        {"COLL0.MAP", dkWriteBlockMap(layer0)},
                                        {"COLL1.MAP", dkWriteBlockMap(layer1)},
                                        {"EVENT.GRD", grids.events},
                                        {"DECO.GRD", grids.decos},
                                        {"RING.GRD", grids.rings}};
    for (size_t j = 0; j < layers.size(); ++j) {
        members.emplace_back("LAYER" + std::to_string(j) + ".MAP", drawnMapBytes(layers[j].map));
        members.emplace_back("LAYER" + std::to_string(j) + ".REF", layers[j].refs);
    }
    return dkWriteKyb(members);
}

DkBytes dkSampleActMapArchive() {
    // An unknown act name gives empty bytes, which dkWriteSampleAct treats as failure.
    const DkAct* act = dkFindAct("zone11");
    return act != nullptr ? dkWriteActArchive(*act) : DkBytes{};
}

// Makes eight rows, a height that suits the multiple-of-four rule of dkWriteActMapArchive; the
// width has to meet it too if the grid becomes a collision layer. The two bottom rows are floor
// and wall columns are full from top to bottom: width 4 with wall 1 gives six rows of ". full . ."
// and two of "full full full full". Wall columns outside the width have no effect.
std::string dkFlatActGrid(int widthBlocks, const std::vector<int>& wallColumns) {
    std::string grid;
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < widthBlocks; ++col) {
            const bool wall =
                std::find(wallColumns.begin(), wallColumns.end(), col) != wallColumns.end();
            grid += col == 0 ? "" : " ";
            // The condition covers the whole "row >= 6 || wall", as ?: binds more loosely than ||.
            grid += row >= 6 || wall ? "full" : ".";
        }
        grid += "\n";
    }
    return grid;
}

bool dkWriteSampleAct(const std::string& root) {
    // Both archives are built before either is written, so a failed build leaves no file behind.
    const DkBytes map = dkSampleActMapArchive();
    const DkBytes attr = dkSampleActAttrArchive();
    if (map.empty() || attr.empty())
        return false;
    bool ok = dkWriteFile(root + "G_ZONE1/MAP/ZONE11_MAP.KYB", map);
    ok = dkWriteFile(root + "G_ZONE1/MAP/ZONE1_ATTR.KYB", attr) && ok;
    return ok;
}

// ---- the far background ----

DkBytes dkSampleFarArchive() {
    const std::vector<FarModel> models = farModels();
    std::vector<DkArcMember> setA;
    std::vector<DkArcMember> setB;
    // The conditional picks which list receives the model, by its index in farModels.
    for (size_t i = 0; i < models.size(); ++i)
        (i < DK_SAMPLE_FAR_SET_A ? setA : setB)
            .emplace_back(std::string(models[i].name) + ".ZNO", farModelFile(models[i]));
    const DkBytes motions = dkWriteKyb({{"FAR0.MTV", colourMotion(0.6f, 120.0f)},
                                        {"FAR1.MTV", colourMotion(0.8f, 60.0f)},
                                        {"FAR2.MTV", colourMotion(0.4f, 30.0f)}});
    // One texture archive serves both sets and lists the images in farModels' order, set A's
    // first.
    return dkWriteKyb({{"FAR_A.KYB", dkWriteKyb(setA)},
                       {"FAR_TEX.KYB", farTextures(models)},
                       {"FAR_MTV.KYB", motions},
                       {"FAR_B.KYB", dkWriteKyb(setB)}});
}

// Kinds 0 and 5 share the sample archive with its two model sets; the others have a single set.
// Member order depends on the kind: textures are member 1 except for kind 1, where the motions
// come first and push them to member 3. A reader has to know the kind before it picks a member.
DkBytes dkFarArchive(int zoneKind) {
    if (zoneKind == 0 || zoneKind == 5)
        return dkSampleFarArchive();
    const std::vector<FarModel> models = farModelsOf(zoneKind);
    std::vector<DkArcMember> setA;
    for (const FarModel& f : models)
        setA.emplace_back(std::string(f.name) + ".ZNO", farModelFile(f));
    const DkBytes textures = farTextures(models);
    if (zoneKind == 1) {
        // Member 1 the node motions, member 3 the textures.
        const DkBytes nodes = dkWriteKyb({{"FAR0.MTN", bobMotion()}, {"FAR1.MTN", bobMotion()}});
        const DkBytes materials = dkWriteKyb({{"FAR0.MTV", colourMotion(0.3f, 40.0f)},
                                              {"FAR1.MTV", colourMotion(0.5f, 90.0f)},
                                              {"FAR2.MTV", colourMotion(0.2f, 24.0f)}});
        return dkWriteKyb({{"FAR_A.KYB", dkWriteKyb(setA)},
                           {"FAR_MTN.KYB", nodes},
                           {"FAR_MTV.KYB", materials},
                           {"FAR_TEX.KYB", textures}});
    }
    return dkWriteKyb({{"FAR_A.KYB", dkWriteKyb(setA)},
                       {"FAR_TEX.KYB", textures},
                       {"FAR_MTV.KYB", dkWriteKyb({{"FAR0.MTV", colourMotion(0.7f, 180.0f)}})}});
}

// Maps a file path to its zone kind's archive, and gives nullopt for a path that is not one of
// these. Special stage paths are matched by position: 15 characters of prefix, a digit from 1 to 7
// at index 15 and an 11-character ending, 27 in all. The length is tested first, so the index is
// in range.
std::optional<DkBytes> dkFarFile(const std::string& path) {
    if (path == "G_ZONE1/MAPFAR/ZONE1_MAPFAR.KYB" || path == "G_ZONE1/MAPFAR/ZONE13_MAPFAR.KYB")
        return dkFarArchive(0);
    if (path == "G_ZONE2/MAPFAR/ZONE2_MAPFAR.KYB")
        return dkFarArchive(1);
    if (path == "G_ZONE3/MAPFAR/ZONE3_MAPFAR.KYB")
        return dkFarArchive(2);
    if (path == "G_ZONEF/MAPFAR/ZONEF_MAPFAR.KYB")
        return dkFarArchive(4);
    // The special stages' "G_SS/MAPFAR/SS01_MAPFAR.KYB" to SS07.
    if (path.size() == 27 && path.rfind("G_SS/MAPFAR/SS0", 0) == 0 && path[15] >= '1' &&
        path[15] <= '7' && path.compare(16, 11, "_MAPFAR.KYB") == 0)
        return dkFarArchive(5);
    return std::nullopt;
}

std::vector<DkMapModelFile> dkSampleMapModelFiles() {
    std::vector<DkMapModelFile> files;
    const std::vector<DkBlockModel> blocks = dkSampleBlockModels();
    // Starts at 1 because model 0 has no file. The flag word set for distorting blocks is the same
    // one the second far set gets below.
    for (size_t i = 1; i < blocks.size(); ++i)
        files.push_back({blockModelFile(blocks[i], i), blocks[i].distortion ? 0x4000000u : 0u});
    const std::vector<FarModel> far = farModels();
    for (size_t i = 0; i < far.size(); ++i)
        files.push_back({farModelFile(far[i]), i < DK_SAMPLE_FAR_SET_A ? 0u : 0x4000000u});
    return files;
}

DkBytes dkPanelModelFile(const std::string& image, float width, float height) {
    // The panel stands on y = 0 with its middle at x = 0: 40 wide and 20 high spans x from -20 to
    // 20 and y from 0 to 20.
    const float h = width * 0.5f;
    DkModel m = stripModel({flat({{-h, 0.0f}, {h, 0.0f}, {-h, height}, {h, height}})},
                           {0.0f, 0.0f, 0.0f}, width > height ? width : height);
    // Two-faced: the mirrored decorations show its back.
    m.materials[0].flags |= ZU_MATFLAG_NO_CULL;
    return dkWriteModelFile(m, {imageEntry(image)});
}

// These three give other sources access to the helpers in the unnamed namespace. The first returns
// a finished chunk file, dkSampleBob the motion before it is built into one.
DkBytes dkSampleBobMotion() { return bobMotion(); }
DkMotion dkSampleBob() { return bob(); }
DkBytes dkSampleColourMotion(float low, float frames) { return colourMotion(low, frames); }
