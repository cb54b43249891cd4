// datakit: the spike ball's, walker's and jumping fish's archives; the sample
// act's enemy records.
#include "tools/datakit/dk_enemy.h"

#include <cmath>

#include "game/enemy/gm_ene_kind_table.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_motion.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// Model units are 3.2 pixels.
constexpr float kUnitsPerPixel = 1.0f / 3.2f;

// One quad: its node, place and half size in pixels (x forward, y up from
// the object's position).
struct Quad {
    int node;
    float x, y, halfW, halfH;
};

// A motion: its length, its channels (each playing the same keys) on one
// node, and the key values spread evenly over 0..end.
struct Motion {
    float end;
    std::vector<uint32_t> channels;
    int node;
    std::vector<float> values;  // spread evenly over 0..end
};

// A node's place in pixels (x forward, y up).
struct NodePlace {
    int node;
    float x, y;
};

struct Kind {
    int32_t index;  // in the kind table
    const char* name;
    uint32_t colour;
    int nodes;
    std::vector<Quad> quads;
    std::vector<Motion> motions;
    bool materialMotion;                 // a material motion after the node motions
    std::vector<NodePlace> places = {};  // nodes away from the object's position
    std::vector<Quad> secondQuads = {};  // the model of the "_R_MDL" archive
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> list = {
        // The spike ball: a body and a spike cross on node 1, whose scale the
        // motions change: 0 retracted, 1 spiked, 2 warning, 3 extending.
        {GM_ENE_KIND_TOLV,
         "ENE_TOLV",
         DK_ENEMY_TOLV_COLOUR,
         DK_ENEMY_TOLV_NODES,
         {{0, 0, 0, 12, 12}, {1, 0, 0, 22, 3}, {1, 0, 0, 3, 22}},
         {{20, {ZU_CHANNEL_SCALE_Y, ZU_CHANNEL_SCALE_Z}, 1, {0.5f, 0.5f}},
          {20, {ZU_CHANNEL_SCALE_Y, ZU_CHANNEL_SCALE_Z}, 1, {1.0f, 1.0f}},
          {16, {ZU_CHANNEL_SCALE_Y, ZU_CHANNEL_SCALE_Z}, 1, {0.5f, 0.65f, 0.5f}},
          {12, {ZU_CHANNEL_SCALE_Y, ZU_CHANNEL_SCALE_Z}, 1, {0.5f, 1.0f}}},
         true},
        // The walker: a body standing on its position with a snout in front;
        // 1/2 walk (a bob),
        // 3/4 the turns (40 frames, so the speed reverses from frame 20), 0 idle.
        {GM_ENE_KIND_BELUTA,
         "ENE_BELUTA",
         DK_ENEMY_BELUTA_COLOUR,
         1,
         {{0, 0, 14, 16, 14}, {0, 20, 20, 6, 4}},
         {{20, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0}},
          {16, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.6f, 0}},
          {18, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.6f, 0}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {42, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}}},
         false},
        // The fish: 0 the fall, 1 swimming, 2 the turn at the top.
        {GM_ENE_KIND_FESK,
         "ENE_FESK",
         DK_ENEMY_FESK_COLOUR,
         1,
         {{0, 0, 0, 12, 16}, {0, 0, -20, 8, 4}},
         {{20, {ZU_CHANNEL_ROTATE_Z}, 0, {0x8000, 0x8000}},
          {22, {ZU_CHANNEL_TRANSLATE_X}, 0, {0, 0.5f, 0}},
          {14, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x8000}}},
         false},
        // The burrower: 0/1 the landing, 2/3 the turns (40 frames), 4 buried
        // and popping, 5 in the air, 6/7 walking.
        {GM_ENE_KIND_TIRN,
         "ENE_TIRN",
         DK_ENEMY_TIRN_COLOUR,
         1,
         {{0, 0, 12, 14, 12}, {0, 16, 8, 6, 6}},
         {{12, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, -0.5f, 0}},
          {12, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, -0.5f, 0}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {20, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x1000, 0}},
          {20, {ZU_CHANNEL_ROTATE_Z}, 0, {0, -0x1000, 0}},
          {16, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.6f, 0}},
          {18, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.6f, 0}}},
         false},
        // The orbs: the body (model 0) and the spike (model 1); motion 0 a
        // slow spin of the body.
        {GM_ENE_KIND_ZOPRIM,
         "ENE_ZOPRIM",
         DK_ENEMY_ZOPRIM_COLOUR,
         1,
         {{0, 0, 0, 12, 12}},
         {{60, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x8000}}},
         false},
        {GM_ENE_KIND_ZOPZOP,
         "ENE_ZOPZOP",
         DK_ENEMY_ZOPZOP_COLOUR,
         1,
         {{0, 0, 0, 12, 12}},
         {{60, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x8000}}},
         false},
        // The floating patroller: 0/1 floating, 2/3 the turns (40 frames).
        {GM_ENE_KIND_VOSH,
         "ENE_VOSH",
         DK_ENEMY_VOSH_COLOUR,
         1,
         {{0, 0, 0, 14, 10}, {0, 14, 4, 4, 4}},
         {{30, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.8f, 0}},
          {32, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.8f, 0}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}}},
         false},
        // The star: a body of 9 nodes (4-8 its points) and the shard (model
        // 1); motion 0 a pulse of the body.
        {GM_ENE_KIND_VORDEL,
         "ENE_VORDEL",
         DK_ENEMY_VORDEL_COLOUR,
         9,
         {{0, 0, 0, 10, 10},
          {4, 0, 14, 3, 5},
          {5, 13, 4, 5, 3},
          {6, -13, 4, 5, 3},
          {7, 8, -12, 3, 4},
          {8, -8, -12, 3, 4}},
         {{30, {ZU_CHANNEL_SCALE_X, ZU_CHANNEL_SCALE_Y}, 0, {1.0f, 1.1f, 1.0f}}},
         false},
        // The crab: 17 nodes, the claw on node 16, which motions 0 (the
        // strike) and 1 (back) swing out in front; 2 walking.
        {GM_ENE_KIND_WEPA,
         "ENE_WEPA",
         DK_ENEMY_WEPA_COLOUR,
         DK_ENEMY_WEPA_NODES,
         {{0, 0, 12, 16, 12}, {16, 0, 30, 5, 5}},
         {{16, {ZU_CHANNEL_TRANSLATE_X}, 16, {0, -DK_ENEMY_WEPA_REACH, -DK_ENEMY_WEPA_REACH}},
          {16, {ZU_CHANNEL_TRANSLATE_X}, 16, {-DK_ENEMY_WEPA_REACH, 0}},
          {20, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.5f, 0}}},
         false},
        // The sickle thrower: a body of 10 nodes holding the sickles on nodes 9
        // and 6, and the two sickles (models 1 and 2); motions 0-11 (throw,
        // prepare, turn (40 frames), walk, stand, burst, right then left).
        {GM_ENE_KIND_NUSK,
         "ENE_NUSK",
         DK_ENEMY_NUSK_COLOUR,
         10,
         {{0, 0, 14, 12, 14}, {9, 12, 22, 3, 3}, {6, -12, 22, 3, 3}},
         {{14, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x800, 0}},
          {14, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x800, 0}},
          {12, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, -0.3f, 0}},
          {12, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, -0.3f, 0}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {16, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.6f, 0}},
          {18, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.6f, 0}},
          {30, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.1f, 0}},
          {30, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.1f, 0}},
          {10, {ZU_CHANNEL_SCALE_X, ZU_CHANNEL_SCALE_Y}, 0, {1.0f, 1.15f, 1.0f}},
          {10, {ZU_CHANNEL_SCALE_X, ZU_CHANNEL_SCALE_Y}, 0, {1.0f, 1.15f, 1.0f}}},
         false},
        // The flying gunner: nodes 7 and 8 the engines at its back, node 4
        // the muzzle below; 0/1 flying, 2/3 the turns (40 frames), 4-6 and
        // 7-9 aim, fire and back.
        {GM_ENE_KIND_DURAX,
         "ENE_DURAX",
         DK_ENEMY_DURAX_COLOUR,
         DK_ENEMY_DURAX_NODES,
         {{0, 4, 0, 20, 10}, {0, 8, -18, 4, 10}},
         {{20, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.8f, 0}},
          {20, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.8f, 0}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {12, {ZU_CHANNEL_ROTATE_Z}, 0, {0, -0x800}},
          {10, {ZU_CHANNEL_ROTATE_Z}, 0, {-0x800, -0xC00, -0x800}},
          {12, {ZU_CHANNEL_ROTATE_Z}, 0, {-0x800, 0}},
          {12, {ZU_CHANNEL_ROTATE_Z}, 0, {0, -0x800}},
          {10, {ZU_CHANNEL_ROTATE_Z}, 0, {-0x800, -0xC00, -0x800}},
          {12, {ZU_CHANNEL_ROTATE_Z}, 0, {-0x800, 0}}},
         false,
         {{7, -20, 4}, {8, -20, -4}, {4, 8, -30}}},
        // The glass enemy: the glass figure, and its solid ball ("_R_MDL");
        // 0/1 standing, 2 the drop, 3/4 the shot, 5 rolling.
        {GM_ENE_KIND_WALDIX,
         "ENE_WALDIX",
         DK_ENEMY_WALDIX_COLOUR,
         1,
         {{0, 0, 16, 16, 16}, {0, 14, 22, 4, 4}},
         {{20, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.5f, 0}},
          {20, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.5f, 0}},
          {16, {ZU_CHANNEL_TRANSLATE_Y}, 0, {1.0f, 0}},
          {12, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x800, 0}},
          {12, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x800, 0}},
          {16, {ZU_CHANNEL_ROTATE_X}, 0, {0, 0x8000, 0xFFFF}}},
         false,
         {},
         {{0, 0, 0, 12, 12}, {0, 8, 0, 3, 3}}},
        // The shield guard: a body and its shield in front; 0/1 the walk (140
        // frames, pausing at 40-60 and 100-120), 2/3 the turns, 4/5 the side
        // block, 6/7 the recovery, 8/9 the top block.
        {GM_ENE_KIND_PLENTH,
         "ENE_PLENTH",
         DK_ENEMY_PLENTH_COLOUR,
         1,
         {{0, 0, 16, 12, 16}, {0, 16, 16, 3, 16}},
         {{140, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.5f, 0, 0.5f, 0}},
          {140, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.5f, 0, 0.5f, 0}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {40, {ZU_CHANNEL_ROTATE_Y}, 0, {0, 0x8000}},
          {12, {ZU_CHANNEL_TRANSLATE_X}, 0, {0, -1.0f, 0}},
          {12, {ZU_CHANNEL_TRANSLATE_X}, 0, {0, -1.0f, 0}},
          {12, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.5f, 0}},
          {12, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.5f, 0}},
          {12, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x1000, 0}},
          {12, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x1000, 0}}},
         false},
        // The homing flyer: node 2 its eye in front; 0 idle, 1 chasing.
        {GM_ENE_KIND_QUIB,
         "ENE_QUIB",
         DK_ENEMY_QUIB_COLOUR,
         DK_ENEMY_QUIB_NODES,
         {{0, 0, 12, 10, 10}},
         {{20, {ZU_CHANNEL_TRANSLATE_Y}, 0, {0, 0.6f, 0}},
          {10, {ZU_CHANNEL_ROTATE_Z}, 0, {0, 0x400, 0}}},
         false,
         {{2, 8, 12}}},
    };
    return list;
}

// The models after a kind's first (its secondary objects', drawn without
// the facing turn, so they lie flat in the x-y plane), one quad list each.
std::vector<std::vector<Quad>> dkEnemyMoreModels(int32_t kind) {
    switch (kind) {
        case GM_ENE_KIND_ZOPRIM:
        case GM_ENE_KIND_ZOPZOP:
            return {{{0, 0, 0, DK_ENEMY_ORB_SPIKE_HALF, DK_ENEMY_ORB_SPIKE_HALF}}};
        case GM_ENE_KIND_VORDEL: return {{{0, 0, 0, 8, 6}}};
        case GM_ENE_KIND_NUSK: return {{{0, 4, 4, 8, 4}}, {{0, 4, 4, 8, 4}}};
        default: return {};
    }
}

void putFloats(DkBytes& out, size_t at, std::initializer_list<float> values) {
    for (float v : values) {
        dkPut32(out, at, dkFloatBits(v));
        at += 4;
    }
}

DkModel model(const Kind& k, const std::vector<Quad>& quads, bool flat) {
    DkModel m;
    m.radius = 0.0f;
    // Unlit, both faces drawn: the image's colour shows whichever way the
    // kind faces.
    m.colors.push_back(dkUnlitColour());
    m.logics.push_back(DkLogic{});
    DkMaterial mat;
    mat.flags = ZU_MATFLAG_NO_CULL;
    mat.mapKinds = 0x2;
    DkTexMap map;
    map.flags = 0x2;
    mat.maps.push_back(map);
    m.materials.push_back(mat);
    DkSubobject s;
    for (size_t i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        DkVertexList v;
        v.format = 0x10003;
        v.stride = 32;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        // The quads stand in the y-z plane, forward (+z) the kind's front: the
        // facing turn shows them from the side.
        // A flat model (drawn without the facing turn) lies in the x-y plane.
        const float side = 0.1f * static_cast<float>(i);
        for (int c = 0; c < 4; ++c) {
            const float along = (q.x + corners[c][0] * q.halfW) * kUnitsPerPixel;
            putFloats(v.data, 32 * static_cast<size_t>(c),
                      {flat ? along : side, (q.y + corners[c][1] * q.halfH) * kUnitsPerPixel,
                       flat ? side : along, 1.0f, 0.0f, 0.0f, (corners[c][0] + 1) / 2,
                       (1 - corners[c][1]) / 2});
        }
        m.vertexLists.push_back(v);
        DkPrimList p;
        p.strips = {4};
        p.indices = {0, 1, 2, 3};
        m.primLists.push_back(p);
        const int n = static_cast<int>(i);
        s.meshes.push_back(DkMesh{q.node, q.node, 0, n, n});
        m.radius = std::fmax(m.radius,
                             (std::abs(q.x) + q.halfW + std::abs(q.y) + q.halfH) * kUnitsPerPixel);
    }
    for (int i = 0; i < k.nodes; ++i) {
        DkNode node;
        node.parent = static_cast<int16_t>(i == 0 ? -1 : 0);
        // The nodes that carry quads have palette entries.
        for (const Quad& q : quads)
            if (q.node == i)
                node.palette = static_cast<int16_t>(i);
        if (k.index == GM_ENE_KIND_TOLV && i == DK_ENEMY_TOLV_NODES - 1)
            node.translation = {0.0f, DK_ENEMY_TOLV_NODE7_Y * kUnitsPerPixel, 0.0f};
        for (const NodePlace& p : k.places)
            if (p.node == i)
                node.translation = {0.0f, p.y * kUnitsPerPixel, p.x * kUnitsPerPixel};
        node.boundRadius = m.radius;
        m.nodes.push_back(node);
    }
    dkLinkNodes(m.nodes);
    m.subobjects.push_back(s);
    return m;
}

std::string imageOf(const Kind& k) { return std::string(k.name) + ".GBX"; }

DkTexEntry textureEntry(const std::string& name) {
    DkTexEntry e;
    e.name = name;
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

// The kinds whose bodies are drawn without the facing turn lie flat too.
bool flatBody(int32_t kind) { return kind == GM_ENE_KIND_VORDEL || kind == GM_ENE_KIND_WEPA; }

DkBytes modelFile(const Kind& k, const std::vector<Quad>& quads, bool flat) {
    return dkWriteModelFile(model(k, quads, flat), {textureEntry(imageOf(k))});
}

// The kind's models: its own quads first, then its secondary objects'.
std::vector<DkBytes> modelFiles(const Kind& k) {
    std::vector<DkBytes> files = {modelFile(k, k.quads, flatBody(k.index))};
    for (const std::vector<Quad>& quads : dkEnemyMoreModels(k.index))
        files.push_back(modelFile(k, quads, true));
    return files;
}

DkBytes motionFile(const Motion& mo) {
    DkMotion m;
    m.flags = ZU_MOTION_NODE | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = mo.end;
    std::vector<DkBytes> keys;
    const bool rotation = (mo.channels[0] & ZU_CHANNEL_ROTATE_MASK) != 0;
    const float span =
        mo.values.size() > 1 ? mo.end / static_cast<float>(mo.values.size() - 1) : mo.end;
    for (size_t i = 0; i < mo.values.size(); ++i) {
        const float t = span * static_cast<float>(i);
        keys.push_back(rotation ? dkKeyInt(t, static_cast<int32_t>(mo.values[i]))
                                : dkKeyFloat(t, mo.values[i]));
    }
    for (uint32_t channel : mo.channels)
        m.channels.push_back(
            dkEverywhereChannel(channel, ZU_KEY_LINEAR | ZU_PLAY_CLAMP, keys, mo.node));
    return dkWriteChunkFile({{"QZMO", dkBuildMotion(m)}});
}

// Material 0's colour dims and comes back over 20 frames.
DkBytes materialMotionFile() {
    DkMotion m;
    m.flags = ZU_MOTION_MATERIAL | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = 20.0f;
    m.channels = {
        dkEverywhereChannel(0x200, ZU_KEY_LINEAR | ZU_PLAY_CLAMP,
                            {dkKeyFloat(0, 1.0f), dkKeyFloat(10, 0.7f), dkKeyFloat(20, 1.0f)})};
    return dkWriteChunkFile({{"QZMA", dkBuildMotion(m)}});
}

DkBytes archiveOf(const Kind& k, const std::string& part) {
    const std::string stem = k.name;
    if (part == "_MDL") {
        std::vector<DkArcMember> models;
        for (const DkBytes& file : modelFiles(k))
            models.emplace_back(stem + "_" + std::to_string(models.size()) + ".ZNO", file);
        return dkWriteKyb(models);
    }
    if (part == "_R_MDL")
        return dkWriteKyb({{stem + "_R_0.ZNO", modelFile(k, k.secondQuads, false)}});
    if (part == "_TEX")
        return dkWriteKyb({{stem + ".TXB", dkWriteTxb({textureEntry(imageOf(k))})},
                           {imageOf(k), dkWriteSolidGbix(static_cast<uint8_t>(k.colour >> 16),
                                                         static_cast<uint8_t>(k.colour >> 8),
                                                         static_cast<uint8_t>(k.colour))}});
    std::vector<DkArcMember> members;
    for (size_t n = 0; n < k.motions.size(); ++n)
        members.emplace_back(stem + "_" + std::to_string(n) + ".MTN", motionFile(k.motions[n]));
    if (k.materialMotion)
        members.emplace_back(stem + "_MAT.MTV", materialMotionFile());
    return dkWriteKyb(members);
}

}  // namespace

std::optional<DkBytes> dkEnemyFile(const std::string& path) {
    for (const Kind& k : kinds()) {
        const std::string stem = gmEneKindTable[k.index].stem;
        for (const char* part : {"_MDL", "_TEX", "_MTN", "_R_MDL"})
            if (path == stem + part + ".KYB")
                return archiveOf(k, part);
        // The star's material motions: 0 shifts the body's colour.
        if (k.index == GM_ENE_KIND_VORDEL && path == stem + "_MAT.KYB")
            return dkWriteKyb({{std::string(k.name) + "_MAT_0.MTV", materialMotionFile()}});
    }
    return std::nullopt;
}

std::vector<DkBytes> dkEnemyShaderModelFiles() {
    std::vector<DkBytes> files;
    for (const Kind& k : kinds()) {
        // The glass model builds with its own option (dkEnemyGlassShaderModelFiles).
        if (k.index != GM_ENE_KIND_WALDIX)
            for (const DkBytes& file : modelFiles(k))
                files.push_back(file);
        if (!k.secondQuads.empty())
            files.push_back(modelFile(k, k.secondQuads, false));
    }
    return files;
}

std::vector<DkBytes> dkEnemyGlassShaderModelFiles() {
    for (const Kind& k : kinds())
        if (k.index == GM_ENE_KIND_WALDIX)
            return {modelFile(k, k.quads, false)};
    return {};
}
