// The player's files: the body and ball models of both sets drawn from flat
// panels on a node tree, their texture archives, the motion archive of every
// motion number the game's maps name, and a many-node body for the carried
// object's tests.
#include "tools/datakit/dk_player.h"

#include <array>
#include <initializer_list>

#include "game/player/gm_ply_table.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_motion.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// The shapes below are given in pixels and written in the play's model units.
constexpr float kUnit = DK_PLAY_MODEL_UNIT;

// A flat panel: four corners in strip order and the normal they share.
struct Panel {
    int node;
    int material;
    std::array<std::array<float, 3>, 4> corners;
    std::array<float, 3> normal;
};

// A panel in the node's y-z plane (seen from the side the body faces).
Panel sidePanel(int node, int material, float y0, float y1, float z0, float z1) {
    return {node, material, {{{0, y0, z0}, {0, y0, z1}, {0, y1, z0}, {0, y1, z1}}}, {1, 0, 0}};
}

// A panel in the node's x-y plane (seen from the front).
Panel frontPanel(int node, int material, float x0, float x1, float y0, float y1) {
    return {node, material, {{{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}}}, {0, 0, 1}};
}

void putFloats(DkBytes& out, size_t at, std::initializer_list<float> values) {
    for (float v : values) {
        dkPut32(out, at, dkFloatBits(v));
        at += 4;
    }
}

// Nodes (parent, translation from the parent) of the body.
struct NodeDef {
    int parent;
    float x, y, z;
};
constexpr NodeDef kBodyNodes[DK_PLAYER_BODY_NODES] = {
    {-1, 0, 0, 0},                   // root at the feet
    {0, 0, 5, 0},                    // hips
    {1, 0, 6, 0},                    // torso
    {2, 0, 8, 0},                    // head
    {2, -4, 2, 0},  {4, 0, -4, 0},   // left arm and hand
    {2, 4, 2, 0},   {6, 0, -4, 0},   // right arm and hand
    {1, -2, -2, 0}, {8, 0, -3, 0},   // left leg and foot
    {1, 2, -2, 0},  {10, 0, -3, 0},  // right leg and foot
};

// Unlit panels on a node tree: every mesh one panel, both faces drawn.
DkModel panelModel(const std::vector<NodeDef>& nodes, const std::vector<Panel>& panels,
                   int materials, float radius) {
    DkModel m;
    m.radius = radius * kUnit;
    m.colors.push_back(dkUnlitColour());
    m.logics.push_back(DkLogic{});
    for (int i = 0; i < materials; ++i) {
        DkMaterial material;
        material.flags = ZU_MATFLAG_NO_CULL;
        material.mapKinds = 0x2;
        DkTexMap map;
        map.flags = 0x2;
        map.texture = i;
        material.maps.push_back(map);
        m.materials.push_back(material);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        DkNode n;
        n.palette = static_cast<int16_t>(i);
        n.parent = static_cast<int16_t>(nodes[i].parent);
        n.translation = {nodes[i].x * kUnit, nodes[i].y * kUnit, nodes[i].z * kUnit};
        n.boundRadius = radius * kUnit;
        m.nodes.push_back(n);
    }
    dkLinkNodes(m.nodes);
    DkSubobject s;
    for (const Panel& p : panels) {
        DkVertexList v;
        v.format = 0x10003;
        v.stride = 32;
        for (size_t k = 0; k < p.corners.size(); ++k) {
            const auto& c = p.corners[k];
            putFloats(v.data, v.data.size(),
                      {c[0] * kUnit, c[1] * kUnit, c[2] * kUnit, p.normal[0], p.normal[1],
                       p.normal[2], 0.5f, 0.5f});
        }
        DkPrimList prim;
        prim.strips = {4};
        prim.indices = {0, 1, 2, 3};
        const int index = static_cast<int>(m.vertexLists.size());
        m.vertexLists.push_back(v);
        m.primLists.push_back(prim);
        s.meshes.push_back(DkMesh{p.node, p.node, p.material, index, index});
    }
    m.subobjects.push_back(s);
    return m;
}

std::string prefix(bool super) { return super ? "SVEL" : "VEL"; }

std::vector<std::string> imageNames(bool super) {
    const std::string p = prefix(super);
    return {p + "_BODY.GBX", p + "_NOSE.GBX", p + "_BELT.GBX", p + "_BALL.GBX"};
}

std::vector<DkTexEntry> imageEntries(bool super) {
    std::vector<DkTexEntry> entries;
    for (const std::string& name : imageNames(super))
        entries.push_back(dkImageEntry(name));
    return entries;
}

enum Material { kBody = 0, kNose = 1, kBelt = 2, kBall = 3, kMaterials = 4 };

std::vector<Panel> bodyPanels() {
    return {
        sidePanel(2, kBody, -3, 9, -6, 6),   // torso
        sidePanel(3, kBody, -3, 5, -5, 5),   // head
        sidePanel(3, kNose, -1, 3, 5, 12),   // nose, forward
        frontPanel(1, kBelt, -7, 7, -2, 2),  // belt, across
    };
}

std::vector<NodeDef> bodyNodes() {
    return std::vector<NodeDef>(std::begin(kBodyNodes), std::end(kBodyNodes));
}

}  // namespace

DkPlayerColours dkPlayerColours(bool super) {
    if (super)
        return {{0xF0, 0xC8, 0x20}, {0xE0, 0x30, 0x20}, {0x20, 0xC0, 0x40}, {0xF8, 0xF0, 0x60}};
    return {{0x30, 0x60, 0xE0}, {0xE0, 0x30, 0x20}, {0x20, 0xC0, 0x40}, {0xE8, 0xE0, 0x20}};
}

DkBytes dkPlayerBodyModel(bool super) {
    return dkWriteModelFile(panelModel(bodyNodes(), bodyPanels(), kMaterials, 30.0f),
                            imageEntries(super));
}

DkBytes dkPlayerBallModel(bool super) {
    // Two crossed discs, seen whichever way the player faces.
    const std::vector<NodeDef> nodes = {{-1, 0, 0, 0}, {0, 0, 10, 0}};
    const std::vector<Panel> panels = {sidePanel(1, kBall, -8, 8, -8, 8),
                                       frontPanel(1, kBall, -8, 8, -8, 8)};
    return dkWriteModelFile(panelModel(nodes, panels, kMaterials, 20.0f), imageEntries(super));
}

DkBytes dkPlayerModelArchive(bool super) {
    const std::string p = prefix(super);
    return dkWriteKyb(
        {{p + "_BODY.ZNO", dkPlayerBodyModel(super)}, {p + "_BALL.ZNO", dkPlayerBallModel(super)}});
}

DkBytes dkPlayerTextureArchive(bool super) {
    const DkPlayerColours c = dkPlayerColours(super);
    const uint8_t* colours[kMaterials] = {c.body, c.nose, c.belt, c.ball};
    std::vector<DkArcMember> members = {{prefix(super) + ".TXB", dkWriteTxb(imageEntries(super))}};
    const std::vector<std::string> names = imageNames(super);
    for (int i = 0; i < kMaterials; ++i)
        members.push_back(
            {names[i], dkWriteSolidGbix(colours[i][0], colours[i][1], colours[i][2])});
    return dkWriteKyb(members);
}

float dkPlayerMotionEnd(int number) { return 6.0f + static_cast<float>(number % 5); }

DkBytes dkPlayerMotionArchive() {
    std::vector<DkArcMember> members;
    const int count = gmPlyMotionNumberCount();
    for (int n = 0; n < count; ++n) {
        // The torso (6 pixels above the hips) bobs by a pixel and back over
        // the motion's frames.
        const float end = dkPlayerMotionEnd(n);
        DkChannel c = dkEverywhereChannel(
            ZU_CHANNEL_TRANSLATE_Y, ZU_KEY_LINEAR | ZU_PLAY_CLAMP,
            {dkKeyFloat(0, 6 * kUnit), dkKeyFloat(end / 2, 7 * kUnit), dkKeyFloat(end, 6 * kUnit)},
            2);
        DkMotion m;
        m.flags = ZU_MOTION_NODE | ZU_PLAY_CLAMP;
        m.start = 0.0f;
        m.end = end;
        m.channels = {c};
        char name[16];
        std::snprintf(name, sizeof name, "M%03d.ZMO", n);
        members.push_back({name, dkWriteChunkFile({{"QZMO", dkBuildMotion(m)}})});
    }
    return dkWriteKyb(members);
}

DkBytes dkPlayerCarryTestBody() {
    std::vector<NodeDef> nodes = bodyNodes();
    // A chain up from the head to node 81, 1 pixel apart.
    while (nodes.size() < 82)
        nodes.push_back({static_cast<int>(nodes.size()) - 1, 0, 1, 0});
    if (nodes.size() == 82)
        nodes[12].parent = 3;
    return dkWriteModelFile(panelModel(nodes, bodyPanels(), kMaterials, 120.0f),
                            imageEntries(false));
}

DkBytes dkPlayerFile(const std::string& path) {
    if (path == DK_PLAYER_MODELS || path == DK_PLAYER_SUPER_MODELS)
        return dkPlayerModelArchive(path == DK_PLAYER_SUPER_MODELS);
    if (path == DK_PLAYER_TEXTURES || path == DK_PLAYER_SUPER_TEXTURES)
        return dkPlayerTextureArchive(path == DK_PLAYER_SUPER_TEXTURES);
    if (path == DK_PLAYER_MOTIONS)
        return dkPlayerMotionArchive();
    return {};
}

std::vector<DkBytes> dkPlayerModelFiles() {
    return {dkPlayerBodyModel(false), dkPlayerBallModel(false), dkPlayerBodyModel(true),
            dkPlayerBallModel(true)};
}
