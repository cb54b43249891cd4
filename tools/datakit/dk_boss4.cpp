// datakit: the zone-4 boss's archive. Every model is unlit and two-sided;
// each quad is textured with its model's two-coloured texture, so a shift of
// the texture by half its width shows the other colour.
#include "tools/datakit/dk_boss4.h"

#include <vector>

#include "library/zu/zu_material.h"
#include "tools/datakit/dk_kye.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// A node's fixed position in pixels. With `quad` set, modelOf also gives the node a mesh and a
// matrix palette slot; without it the node is only a point under the root.
struct NodePlace {
    int node;
    float x, y;
    bool quad;
};

// One row of the table that drives both the model file and its texture. A place whose node number
// is not below `nodes` would be skipped, since modelOf walks the nodes and looks up their places.
struct BossModel {
    const char* name;
    int nodes;
    std::vector<NodePlace> places;  // nodes not named stand at the origin
    uint32_t colours[2];
};

// Built on the first call and then shared. The row order sets the order of the model members, the
// texture list and the images. The model numbers given to dkBoss4MotionEnd are rows too: 0 the
// body, 1 the part, 3 the first bomb.
const std::vector<BossModel>& models() {
    static const std::vector<BossModel> list = {
        {"BOSS4_BODY",
         DK_BOSS4_BODY_NODES,
         {{0, 0, 0, true},
          {2, 0, DK_BOSS4_BODY_NODE2_Y, false},
          {5, -20, -10, false},
          {6, 20, 0, false},
          {7, -20, 0, false},
          {10, 20, -10, false}},
         {DK_BOSS4_BODY_COLOURS[0], DK_BOSS4_BODY_COLOURS[1]}},
        {"BOSS4_PART",
         DK_BOSS4_PART_NODES,
         {{0, 0, 0, true},
          {6, DK_BOSS4_PART_NODE6_X, 4, false},
          {9, DK_BOSS4_PART_NODE9_X, 4, false}},
         {0x808080, 0xC03020}},
        {"BOSS4_BALL", 1, {{0, 0, 0, true}}, {0xE0E0E0, 0x202020}},
        {"BOSS4_BOMB0", 1, {{0, 0, 0, true}}, {0xC02020, 0x20C020}},
        {"BOSS4_BOMB2", 1, {{0, 0, 0, true}}, {0xC06020, 0x2060C0}},
        {"BOSS4_BOMB3", 1, {{0, 0, 0, true}}, {0xC0C020, 0x6020C0}},
        {"BOSS4_BOMB4", 1, {{0, 0, 0, true}}, {0x20C0C0, 0xC02060}},
    };
    return list;
}

// Both the texture entry and the archive member take their name from here, so the two agree.
std::string imageOf(const BossModel& m) { return std::string(m.name) + ".GBX"; }

DkTexEntry entryOf(const BossModel& m) {
    DkTexEntry e;
    e.name = imageOf(m);
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

// Builds a flat hierarchy: node 0 is the root and every other node its direct child. Palette slots
// are handed out in node order, and only to nodes with a quad.
DkModel modelOf(const BossModel& b) {
    DkModel m;
    m.radius = 40.0f;
    m.colors.push_back(dkUnlitColour());
    m.logics.push_back(DkLogic{});
    DkMaterial mat;
    mat.flags = ZU_MATFLAG_NO_CULL;
    mat.mapKinds = 0x2;
    DkTexMap map;
    map.flags = 0x2;
    mat.maps.push_back(map);
    m.materials.push_back(mat);
    // One strip of four vertices makes two triangles. Each quad has a vertex list of its own, so
    // indices 0-3 serve them all.
    DkPrimList strip;
    strip.strips = {4};
    strip.indices = {0, 1, 2, 3};
    m.primLists.push_back(strip);
    DkSubobject s;
    int palette = 0;
    for (int i = 0; i < b.nodes; ++i) {
        DkNode n;
        n.parent = static_cast<int16_t>(i == 0 ? -1 : 0);
        n.boundRadius = 16.0f;
        for (const NodePlace& p : b.places) {
            if (p.node != i)
                continue;
            // The root keeps its zero translation whatever its place says.
            if (i != 0)
                n.translation = {p.x, p.y, 0.0f};
            if (p.quad) {
                n.palette = static_cast<int16_t>(palette);
                // The vertices are laid out around the node's place in model space, so the inverse
                // bind takes that place off again before the node's own translation adds it. A
                // quad on a node at (12, 4) would get -12 and -4 here.
                n.inverseBind[12] = -p.x;
                n.inverseBind[13] = -p.y;
                m.vertexLists.push_back(dkQuadVertices(p.x, p.y));
                // The mesh refers to the vertex list pushed just before, hence size - 1; the push
                // has to come first.
                s.meshes.push_back(
                    DkMesh{i, palette, 0, static_cast<int32_t>(m.vertexLists.size() - 1), 0});
                ++palette;
            }
        }
        m.nodes.push_back(n);
    }
    dkLinkNodes(m.nodes);
    m.subobjects.push_back(s);
    return m;
}

// Motion n: node 0 sways a little about z over its own length.
DkBytes motionOf(int model, int n) {
    const float end = dkBoss4MotionEnd(model, n);
    DkChannel c;
    c.flags = 0x2000;  // rotation about z, angle keys
    c.keyWord = 0x2 | 0x20000;
    c.target = 0;
    c.timeStart = c.rangeStart = 0.0f;
    c.timeEnd = c.rangeEnd = end;
    // Body motion 0 ends at 20, so its keys fall at frames 0, 10 and 19. The last key holds half
    // the peak angle, so the sway does not return to zero.
    c.keys = {dkKeyInt(0.0f, 0), dkKeyInt(end / 2.0f, 0x200), dkKeyInt(end - 1.0f, 0x100)};
    DkMotion m;
    m.flags = 0x1 | 0x20000;
    m.start = 0.0f;
    m.end = end;
    m.channels = {c};
    return dkWriteChunkFile({{"QZMO", dkBuildMotion(m)}});
}

// Member n is motion n, up to the last number the tables play.
DkBytes motionArchive(int model, int last) {
    std::vector<DkArcMember> members;
    for (int n = 0; n <= last; ++n)
        members.emplace_back(
            std::string("BOSS4_MTN") + std::to_string(model) + "_" + std::to_string(n) + ".MTN",
            motionOf(model, n));
    return dkWriteKyb(members);
}

// A short burst that ends by itself.
DkBytes effect(float life) {
    // The same length serves as the emitting time and as the particles' life; the colour fades to
    // zero alpha.
    return dkWriteBurstKye(life, life, {200, 230, 255, 255}, {40, 120, 255, 0});
}

DkBytes effectTextures() {
    return dkWriteTextureArchive("BOSS4_EFF", dkWriteSolidGbix(0xA0, 0xE0, 0xFF));
}

}  // namespace

// Body lengths are even (20 to 40) and part lengths odd (21 to 45), so no body motion is as long
// as a part motion.
float dkBoss4MotionEnd(int model, int n) {
    return 20.0f + 2.0f * static_cast<float>(n) + static_cast<float>(model);
}

// Slot 811 gives 16 frames and slot 820 gives 34. The slot is not checked against that range.
float dkBoss4EffectLife(int slot) { return 16.0f + 2.0f * static_cast<float>(slot - 811); }

DkBytes dkWriteBoss4Archive() {
    std::vector<DkArcMember> modelMembers;
    std::vector<DkArcMember> textureMembers;
    std::vector<DkTexEntry> entries;
    for (const BossModel& b : models()) {
        modelMembers.emplace_back(std::string(b.name) + ".ZNO",
                                  dkWriteModelFile(modelOf(b), {entryOf(b)}));
        entries.push_back(entryOf(b));
        textureMembers.emplace_back(imageOf(b), dkWriteTwoHalvesGbix(b.colours[0], b.colours[1]));
    }
    // The list can only be written once the loop has gathered all entries. Putting it in front
    // makes entry k's image member k + 1.
    textureMembers.insert(textureMembers.begin(), DkArcMember{"BOSS4.TXB", dkWriteTxb(entries)});
    std::vector<DkArcMember> members = {{"BOSS4_MDL.KYB", dkWriteKyb(modelMembers)},
                                        {"BOSS4_TEX.KYB", dkWriteKyb(textureMembers)},
                                        {"BOSS4_BODY_MTN.KYB", motionArchive(0, 10)},
                                        {"BOSS4_PART_MTN.KYB", motionArchive(1, 12)},
                                        {"BOSS4_BOMB_MTN.KYB", motionArchive(3, 0)}};
    // Five archives come first, so slot s lands at member s - 806: 811 at 5, 820 at 14. The
    // effects' texture archive follows at 15.
    for (int slot = 811; slot <= 820; ++slot)
        members.emplace_back("BOSS4_EFF" + std::to_string(slot) + ".KYE",
                             effect(dkBoss4EffectLife(slot)));
    members.emplace_back("BOSS4_EFF.KYB", effectTextures());
    return dkWriteKyb(members);
}

// The path must match exactly, case included; the archive is built anew on each match.
std::optional<DkBytes> dkBoss4File(const std::string& path) {
    if (path == "G_ZONE4/BOSS/BOSS04.KYB")
        return dkWriteBoss4Archive();
    return std::nullopt;
}
