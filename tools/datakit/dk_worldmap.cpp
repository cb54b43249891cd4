// The world map's sample archive and the 2D parts of its cursor and overlay.
#include "tools/datakit/dk_worldmap.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/morwell/source/library/ky_model.h"
#include "platform/d3dx9/d3dx9.h"
#include "tools/datakit/dk_boot.h"
#include "tools/datakit/dk_kye.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_shader.h"
#include "tools/datakit/dk_texture.h"

namespace {

// Builds the world map's archive from generated squares, motions, effects and shaders, and the
// menu sprites that go with it. dkWriteWorldMapArchive walks the screen's entries, asks entryData
// for the content of each and files it under the member that kEntryMember gives. entryData finds
// the model that owns an entry through kRows, or falls back to the fixed entries for textures,
// effects and shaders. Placement, colour and motion length come from the public functions, so
// whoever calls those gets the same values that were written into the files. The menu half works
// alike: menuSprite draws on the menu place and colour functions, and dkWorldMapMenuParts puts the
// sprites at their fixed part numbers.
constexpr int kMembers = 97;
// Lies above the last entry, 97, so the comparisons in entryData cannot match a motion that a
// model does not have.
constexpr int kNone = 99;

// The member each entry of the screen's table names (entry 0, the archive
// itself, names none).
constexpr int kEntryMember[98] = {
    -1, 1,  2,  0,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
    39, 40, 41, 42, 43, 44, 45, 46, 47, 59, 60, 72, 73, 74, 48, 49, 61, 62, 75, 76,
    77, 50, 51, 63, 64, 78, 79, 80, 52, 53, 65, 66, 81, 82, 83, 54, 55, 56, 67, 68,
    84, 85, 86, 57, 58, 69, 70, 71, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96,
};

// Per model: its model, node-motion and material-motion entries.
struct Row {
    int model, motion, material;
};
constexpr Row kRows[DK_WORLDMAP_MODELS] = {
    {1, kNone, kNone},  {4, kNone, 5},      {6, 7, kNone},      {2, kNone, kNone}, {8, 10, 9},
    {11, kNone, kNone}, {12, kNone, kNone}, {13, kNone, kNone}, {14, 16, 15},      {17, 19, 18},
    {20, kNone, 21},    {22, kNone, 23},    {24, kNone, 25},    {26, kNone, 27},   {28, 29, kNone},
    {30, 32, 31},       {33, 34, kNone},    {35, 37, 36},       {38, 40, 39},      {41, 43, 42},
    {44, 46, 45},       {47, kNone, 48},    {49, 50, kNone},    {51, 53, 52},      {54, kNone, 55},
    {56, 57, kNone},    {58, 60, 59},       {61, kNone, 62},    {63, 64, kNone},   {65, 67, 66},
    {68, kNone, 69},    {70, 71, kNone},    {72, 74, 73},       {75, 77, 76},      {78, 79, kNone},
    {80, 82, 81},       {83, kNone, 84},    {85, 87, 86},       {88, 90, 89},
};

// From here on the entries belong to no model. Together with entry 3 and those in kRows they cover
// 1 to 97 without overlap.
constexpr int kEffectTextures = 91;
constexpr int kSparkleSpecial = 92, kSparkleFinal = 93, kAmbient0 = 94, kAmbient1 = 95;
constexpr int kGlowVs = 96, kGlowPs = 97;

// The zones' points on the canvas (the cursor's targets).
constexpr float kZone[6][2] = {{410, 250}, {848, 247}, {509, 415},
                               {810, 420}, {722, 165}, {530, 165}};

// Canvas units to the orthographic pass's world units (17.82 over 360).
constexpr float kUnit = 17.82f / 360.0f;
constexpr float kEyeDistance = 50.0f;

// The included file has to expand to a string literal, because it forms the whole initializer.
const char kGlowVsSource[] =
#include "shaders/dm_worldmap_glow_vs.glsl.inc"
    ;
const char kGlowPsSource[] =
#include "shaders/dm_worldmap_glow_ps.glsl.inc"
    ;

// Models 21-38 come in threes, one group per zone: the highlight, then the first and second of a
// pair. Zone 1, for example, has 24, 25 and 26.
bool isPairFirst(int m) { return m >= 22 && m <= 37 && (m - 22) % 3 == 0; }
bool isPairSecond(int m) { return m >= 23 && m <= 38 && (m - 23) % 3 == 0; }
bool isHighlight(int m) { return m >= 21 && m <= 36 && (m - 21) % 3 == 0; }

void putFloats(DkBytes& out, size_t at, std::initializer_list<float> values) {
    for (float v : values) {
        dkPut32(out, at, dkFloatBits(v));
        at += 4;
    }
}

// A square of side 2 x half around (x, y) at depth z (world units), one
// texture, a white emissive material: lit or unlit it shows the texture's
// colour as it is.
DkModel squareModel(float x, float y, float z, float half, int nodes) {
    DkModel m;
    // The corners lie about 1.414 x half from the centre, so 1.5 encloses them.
    m.radius = half * 1.5f;
    m.center = {x, y, z};
    DkColor colour;
    colour.ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    colour.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    colour.emission = {1.0f, 1.0f, 1.0f, 1.0f};
    m.colors.push_back(colour);
    m.logics.push_back(DkLogic{});
    DkMaterial material;
    material.mapKinds = 0x2;  // a base map
    DkTexMap base;
    base.flags = 0x2;
    material.maps.push_back(base);
    m.materials.push_back(material);
    DkVertexList v;
    v.format = 0x10003;  // position, normal, one coordinate set
    v.stride = 32;
    // Front faces towards +z, where the cameras are.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        // Eight floats fill the 32-byte stride. The last one flips v, so the upper corners (+1)
        // get 0 and the lower ones 1, which keeps the image upright.
        putFloats(v.data, 32 * i,
                  {x + corners[i][0] * half, y + corners[i][1] * half, z, 0.0f, 0.0f, 1.0f,
                   (corners[i][0] + 1) / 2, (1 - corners[i][1]) / 2});
    }
    m.vertexLists.push_back(v);
    DkPrimList p;
    p.strips = {4};
    // As a strip these give triangles 0-1-2 and 2-1-3, both counter-clockwise when seen from +z.
    p.indices = {0, 1, 2, 3};
    m.primLists.push_back(p);
    // Node 0 is the root and alone has a palette entry; further nodes hang directly below it.
    // Parents must be set before dkLinkNodes runs on the list.
    for (int i = 0; i < nodes; ++i) {
        DkNode n;
        n.palette = static_cast<int16_t>(i == 0 ? 0 : -1);
        n.parent = static_cast<int16_t>(i == 0 ? -1 : 0);
        n.boundRadius = half * 1.5f;
        n.boundCenter = {x, y, z};
        m.nodes.push_back(n);
    }
    dkLinkNodes(m.nodes);
    DkSubobject s;
    s.meshes.push_back(DkMesh{0, 0, 0, 0, 0});
    m.subobjects.push_back(s);
    return m;
}

// The model file refers to its texture by this name and modelTextures stores the image under it,
// so both have to take it from here.
std::string textureName(int model) {
    char name[16];
    std::snprintf(name, sizeof name, "WM_%02d.DDS", model);
    return name;
}

DkModel modelOf(int model) {
    if (model == 0) {
        // The camera: node 1 the eye, node 2 the target.
        DkModel m = squareModel(0.0f, 0.0f, 0.0f, 0.1f, 3);
        m.nodes[1].translation = {0.0f, 0.0f, kEyeDistance};
        return m;
    }
    if (model == 1)
        return squareModel(0.0f, 0.0f, -10.0f, 60.0f, 1);  // the sea, behind all
    if (model == 2)
        return squareModel(-10.0f, -8.0f, -5.0f, 6.0f, 1);
    float x, y, half;
    dkWorldMapPlace(model, &x, &y, &half);
    // The canvas centre (640, 360) becomes the world origin and y turns upwards. Zone 0's
    // highlight, model 21 at (410, 250) with half 36, ends up near (-11.385, 5.445, 1.05) with
    // half 1.782.
    return squareModel((x - 640.0f) * kUnit, (360.0f - y) * kUnit, 0.05f * model, half * kUnit, 1);
}

DkBytes modelFile(int model) {
    DkTexEntry texture;
    texture.name = textureName(model);
    return dkWriteModelFile(modelOf(model), {texture});
}

// Node 0 moves half a unit along x over the frames, clamped at the end.
DkBytes nodeMotionFile(int model) {
    const float end = dkWorldMapMotionEnd(model);
    DkChannel c;
    c.flags = 0x100;            // translation x
    c.keyWord = 0x2 | 0x20000;  // linear, clamped
    c.target = 0;
    // The channel's time range reaches far beyond the keys on both sides, while the motion itself
    // still runs from 0 to end.
    c.timeStart = c.rangeStart = -100000.0f;
    c.timeEnd = c.rangeEnd = 100000.0f;
    c.keys = {dkKeyFloat(0.0f, 0.0f), dkKeyFloat(end, 0.5f)};
    DkMotion m;
    m.flags = 0x1 | 0x20000;  // a node motion, clamped
    m.start = 0.0f;
    m.end = end;
    m.channels = {c};
    return dkWriteChunkFile({{"QZMO", dkBuildMotion(m)}});
}

// Material 0's shininess swings from 1 to 8 over the frames (nothing the
// probes see: the materials have no specular colour).
DkBytes materialMotionFile(int model) {
    const float end = dkWorldMapMaterialEnd(model);
    DkChannel c;
    c.flags = 0x20000;  // shininess
    c.keyWord = 0x2 | 0x20000;
    c.target = 0;
    c.timeStart = c.rangeStart = 0.0f;
    c.timeEnd = c.rangeEnd = end;
    c.keys = {dkKeyFloat(0.0f, 1.0f), dkKeyFloat(end, 8.0f)};
    DkMotion m;
    m.flags = 0x10 | 0x20000;  // a material motion, clamped
    m.start = 0.0f;
    m.end = end;
    m.channels = {c};
    return dkWriteChunkFile({{"QZMA", dkBuildMotion(m)}});
}

DkBytes solidImage(uint32_t width, uint32_t height, uint32_t rgb) {
    DkBytes texels;
    for (uint32_t i = 0; i < width * height; ++i) {
        // Bytes go blue, green, red, alpha. Model 0's colour 0x28DC1E is stored as 1E DC 28 FF.
        texels.insert(texels.end(), {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                                     static_cast<uint8_t>(rgb >> 16), 0xFF});
    }
    return dkWriteDds32(width, height, texels);
}

DkBytes modelTextures() {
    std::vector<DkArcMember> members;
    // An image's place in this archive equals its model number.
    for (int m = 0; m < DK_WORLDMAP_MODELS; ++m)
        members.push_back({textureName(m), solidImage(4, 4, dkWorldMapColour(m))});
    return dkWriteKyb(members);
}

// A KYB with a TXB bundle first and a white image.
DkBytes whiteTextureArchive(const std::string& stem) {
    const std::string image = stem + "_00.DDS";
    return dkWriteKyb(
        {{stem + ".TXB", dkWriteTxbNames({image})}, {image, solidImage(8, 8, 0xFFFFFF)}});
}

// An endless point emitter of textured additive billboards.
DkBytes effect(float rate, float speed, float size, DkKyeColor from, DkKyeColor to) {
    DkKyeEmitter e;
    e.life = -1.0f;
    e.speedMin = speed;
    e.speedRange = speed;
    e.maximum = 64.0f;
    e.rate = rate;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.id = 1;
    DkKyeParticle p;
    p.life = 90.0f;
    p.halfWidth[0] = p.halfHeight[0] = size;
    p.halfWidth[1] = p.halfHeight[1] = size * 0.5f;
    p.color[0] = from;
    p.color[1] = to;
    p.blend = 162;  // additive
    p.texture = 0;
    DkKyeNode particle = dkKyeParticleNode(0, p);
    particle.id = 2;
    particle.flags = 0x1 | 0x1000;  // blended, textured
    // The push copies the node, so the particle has to be complete by now.
    emitter.children.push_back(particle);
    return dkWriteKye({emitter});
}

DkBytes glowShader(bool vertex) {
    const char* source = vertex ? kGlowVsSource : kGlowPsSource;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    DkBytes out;
    // On failure the result stays empty and the message goes to stderr; the archive is still
    // written, with an empty member in that place. The two buffers are released separately because
    // a successful compile can also return messages.
    if (SUCCEEDED(D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), nullptr,
                                    nullptr, vertex ? "WorldMapGlowVS" : "WorldMapGlowPS",
                                    vertex ? "vs_3_0" : "ps_3_0", 0, &code, &errors, nullptr))) {
        const uint8_t* bytes = static_cast<const uint8_t*>(code->GetBufferPointer());
        out.assign(bytes, bytes + code->GetBufferSize());
    } else {
        std::fprintf(stderr, "datakit: the world map's glow shader does not compile: %s\n",
                     errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    }
    if (code != nullptr)
        code->Release();
    if (errors != nullptr)
        errors->Release();
    return out;
}

// What an entry holds.
DkBytes entryData(int entry) {
    // Models are searched first. Entry 10 is the motion of row 4, so it yields nodeMotionFile(4);
    // entry 49 is the model of row 22.
    for (int m = 0; m < DK_WORLDMAP_MODELS; ++m) {
        if (kRows[m].model == entry)
            return modelFile(m);
        if (kRows[m].motion == entry)
            return nodeMotionFile(m);
        if (kRows[m].material == entry)
            return materialMotionFile(m);
    }
    switch (entry) {
        case 3: return modelTextures();
        case kEffectTextures: return whiteTextureArchive("WM_FX");
        case kSparkleSpecial:
            return effect(1.0f, 30.0f, 10.0f, {160, 220, 255, 255}, {60, 120, 255, 0});
        case kSparkleFinal:
            return effect(1.0f, 30.0f, 10.0f, {255, 230, 140, 255}, {255, 140, 40, 0});
        case kAmbient0: return effect(0.25f, 12.0f, 6.0f, {200, 230, 255, 160}, {200, 230, 255, 0});
        case kAmbient1: return effect(0.2f, 8.0f, 9.0f, {255, 255, 220, 120}, {255, 255, 220, 0});
        case kGlowVs: return glowShader(true);
        case kGlowPs: return glowShader(false);
        default: return {};
    }
}

// ---- the menu parts ----

constexpr int kCursor = 56;
constexpr int kBeside[3] = {53, 54, 55};
constexpr int kBurst[3] = {61, 62, 63};
constexpr int kOverlayFirst = 64, kOverlayLast = 72;
constexpr uint32_t kBurstLength = 24;
// The fade's last key is at 16, so 17 frames keep the fully opaque moment inside the part's
// length.
constexpr uint32_t kOverlayLength = 17;

DkKyaPart menuSprite(int part, uint32_t length) {
    float x, y, hw, hh;
    dkWorldMapMenuPlace(part, &x, &y, &hw, &hh);
    // The place function gives half sizes while the sprite takes full ones.
    DkKyaPart sprite = dkKyaSprite(x, y, 2 * hw, 2 * hh, 0, 0, 1, 1, length);
    sprite.layout = 2;  // placed on the 1280-unit canvas as it is
    sprite.material->channels[0] = {length, {dkKyaTexture(0, DK_KYA_HOLD, 0, 3, 0, 0, 1, 1)}};
    // The shift makes room for alpha in the low byte: 0xE020E0 becomes 0xE020E000.
    const uint32_t rgba = dkWorldMapMenuColour(part) << 8;
    // Alpha runs linearly from 0 at time 0 to 255 at time 16, so time 8 shows about half.
    if (part >= kOverlayFirst && part <= kOverlayLast) {
        // Alpha follows the time: the overlay's fade counter.
        sprite.material->channels[1] = {length,
                                        {dkKyaColor(0, DK_KYA_LINEAR, rgba, 0, 1),
                                         dkKyaColor(16, DK_KYA_HOLD, rgba | 0xFF, 0, 1)}};
    } else {
        // Only the cursor, the parts beside it and the burst are opaque; other parts here are
        // fillers and stay invisible. The numbers repeat kBeside and kBurst and must change with
        // them.
        const uint32_t alpha = (part == kCursor || part == 53 || part == 54 || part == 55 ||
                                part == 61 || part == 62 || part == 63)
                                   ? 0xFF
                                   : 0x00;
        sprite.material->channels[1] = {length, {dkKyaColor(0, DK_KYA_HOLD, rgba | alpha, 0, 1)}};
    }
    return sprite;
}

}  // namespace

// Red rises by 5 per model from 40 to 230 without wrapping, so no two models share a colour. Blue
// does wrap: model 38 gets 1436 & 0xFF = 156.
uint32_t dkWorldMapColour(int model) {
    const uint32_t m = static_cast<uint32_t>(model);
    const uint32_t r = (40 + 5 * m) & 0xFF;
    const uint32_t g = (220 - 4 * m) & 0xFF;
    const uint32_t b = (30 + 37 * m) & 0xFF;
    return r << 16 | g << 8 | b;
}

void dkWorldMapPlace(int model, float* x, float* y, float* half) {
    *half = 30.0f;
    if (model >= 21 && model <= 38) {
        // Integer division gives the zone. Model 25 yields 1 and is the first of its pair, so it
        // stands at (848 - 20, 247 + 52) = (828, 299).
        const int zone = (model - 21) / 3;
        const float* at = kZone[zone];
        if (isHighlight(model)) {
            *x = at[0], *y = at[1], *half = 36.0f;
        } else {
            *x = at[0] + (isPairFirst(model) ? -20.0f : 20.0f);
            *y = at[1] + 52.0f;
            *half = 12.0f;
        }
        return;
    }
    switch (model) {
        case 6: *x = 470, *y = 200, *half = 16; return;  // zone 0's extra
        case 7: *x = 908, *y = 197, *half = 16; return;  // zone 1's extras
        case 10: *x = 788, *y = 197, *half = 16; return;
        case 11: *x = 848, *y = 177, *half = 12; return;
        case 17: *x = 460, *y = 165, *half = 16; return;  // the special stages
        case 18: *x = 530, *y = 100, *half = 16; return;
        case 19: *x = 792, *y = 165, *half = 16; return;  // the final stage
        case 20: *x = 722, *y = 100, *half = 16; return;
        default: break;
    }
    // The rest in a row along the bottom (3 is hidden by the screen).
    constexpr int kRow[] = {3, 4, 5, 8, 9, 12, 13, 14, 15, 16};
    // Ten models stand 100 units apart: 3 at x 100, 4 at 200, up to 16 at 1000. With the cases
    // above, this places every model from 3 to 38, so the canvas centre is left for other numbers.
    for (int i = 0; i < 10; ++i) {
        if (kRow[i] == model) {
            *x = 100.0f + 100.0f * static_cast<float>(i);
            *y = 620.0f;
            return;
        }
    }
    *x = 640, *y = 360;
}

// The model indexes kRows directly and must be 0 to 38. The table is asked first, so a model
// without a motion gets 0 whatever group it belongs to.
float dkWorldMapMotionEnd(int model) {
    if (kRows[model].motion == kNone)
        return 0.0f;
    if (isPairFirst(model))
        return 20.0f;
    if (isPairSecond(model))
        return 30.0f;
    if (model == 2)
        return 120.0f;
    if (model == 20)
        return 80.0f;
    // Model 33 is the only highlight with a node motion, hence its own length.
    return model == 33 ? 40.0f : 60.0f;
}

float dkWorldMapMaterialEnd(int model) {
    if (kRows[model].material == kNone)
        return 0.0f;
    if (isHighlight(model))
        return 40.0f;
    // Among the firsts of the pairs only model 37 has a material motion, so this case serves that
    // one alone.
    if (isPairFirst(model))
        return 20.0f;
    if (isPairSecond(model))
        return 30.0f;
    return model == 1 ? 120.0f : 60.0f;
}

DkBytes dkWriteWorldMapArchive() {
    // Sized up front because members are not filled in order: entry 3 goes to member 0, entry 49
    // to member 59.
    std::vector<DkArcMember> members(kMembers);
    for (int entry = 1; entry < 98; ++entry) {
        const int member = kEntryMember[entry];
        char name[32];
        std::snprintf(name, sizeof name, "WM_%02d.BIN", member);
        // kEntryMember names each member from 0 to 96 exactly once, so none stays blank and none
        // is overwritten. The name follows the member, not the entry: entry 49 becomes WM_59.BIN.
        members[member] = DkArcMember(name, entryData(entry));
    }
    return dkWriteKyb(members);
}

uint32_t dkWorldMapMenuColour(int part) {
    if (part == kCursor)
        return 0xE020E0;
    const uint32_t p = static_cast<uint32_t>(part);
    // The arithmetic is unsigned, so a negative result wraps cleanly before the mask. For part 53
    // green is 250 - 371 = -121, which gives 135, and the colour is 0x838715.
    return ((60 + 11 * p) & 0xFF) << 16 | ((250 - 7 * p) & 0xFF) << 8 | ((20 + 29 * p) & 0xFF);
}

void dkWorldMapMenuPlace(int part, float* x, float* y, float* halfWidth, float* halfHeight) {
    *x = *y = 0.0f;
    *halfWidth = *halfHeight = 1.0f;
    if (part == kCursor) {
        *x = 170.0f, *y = 40.0f, *halfWidth = *halfHeight = 20.0f;
    } else if (part >= 53 && part <= 55) {
        const float at[3][2] = {{-36, 0}, {36, 0}, {0, -36}};
        *x = at[part - 53][0], *y = at[part - 53][1], *halfWidth = *halfHeight = 8.0f;
    } else if (part >= 61 && part <= 63) {
        const float at[3][2] = {{-28, -28}, {28, -28}, {0, 28}};
        *x = at[part - 61][0], *y = at[part - 61][1], *halfWidth = *halfHeight = 10.0f;
    } else if (part >= kOverlayFirst && part <= kOverlayLast) {
        // The panels form a 3 x 3 grid filled row by row: part 64 at (850, 240), 68 at (960, 360),
        // 72 at (1070, 480). Sizes of 100 x 110 leave gaps of 10 both ways.
        const int i = part - kOverlayFirst;
        *x = 960.0f + 110.0f * static_cast<float>(i % 3 - 1);
        *y = 240.0f + 120.0f * static_cast<float>(i / 3);
        *halfWidth = 50.0f, *halfHeight = 55.0f;
    }
}

void dkWorldMapMenuParts(DkKya* kya) {
    // Adds parts until number 72 exists, each with a node that refers to it. Parts the caller
    // already made keep their nodes, and a longer list is not cut.
    while (kya->parts.size() <= static_cast<size_t>(kOverlayLast)) {
        const int part = static_cast<int>(kya->parts.size());
        kya->parts.push_back(menuSprite(part, 1));
        kya->nodes.push_back({part, -1, -1});
    }
    kya->parts[kCursor] = menuSprite(kCursor, 1);  // ends at once; the burst waits for it
    // These loops replace the cursor, beside, burst and overlay parts even when the caller had
    // made them. They also give the burst and overlay their real lengths, as the filler above used
    // 1.
    for (int p : kBeside)
        kya->parts[p] = menuSprite(p, 1);
    for (int p : kBurst)
        kya->parts[p] = menuSprite(p, kBurstLength);
    for (int p = kOverlayFirst; p <= kOverlayLast; ++p)
        kya->parts[p] = menuSprite(p, kOverlayLength);
}

DkBytes dkWriteWorldMapMenuArchive() {
    // Starting from an empty animation, the call below creates all 73 parts, with blanks wherever
    // the map uses none.
    DkKya kya;
    dkWorldMapMenuParts(&kya);
    return dkWriteKyb(
        {{"WM_MENU.KYA", dkWriteKya(kya)}, {"WM_MENU_TEX.KYB", whiteTextureArchive("WM_MENU")}});
}

std::vector<DkShaderModel> dkWorldMapShaderModels() {
    // Every model has the same vertex layout and one textured material, so
    // one of them stands for all.
    static ZUS_OBJECT* object = [] {
        const DkBytes file = modelFile(5);
        // The model is parsed from a block aligned to 64 bytes, which a plain byte vector does not
        // promise. The block is kept afterwards, and the static object means this happens once, on
        // the first call.
        auto* block = static_cast<uint8_t*>(::operator new(file.size(), std::align_val_t(64)));
        std::memcpy(block, file.data(), file.size());
        ZUS_OBJECT* prepared = nullptr;
        kyModelParse(&prepared, nullptr, block, file.size());
        return prepared;
    }();
    std::vector<DkShaderModel> models;
    // If parsing left no object, the caller gets an empty list.
    if (object != nullptr)
        models.push_back({object, 0, 2});
    return models;
}

bool dkWriteSampleWorldMap(const std::string& root) {
    // The path is appended without a separator, so root has to end in '/'.
    return dkWriteFile(root + DK_WORLDMAP_PATH, dkWriteWorldMapArchive());
}
