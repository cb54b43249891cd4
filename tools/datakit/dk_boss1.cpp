// datakit: the zone-1 boss's archive. Every model is unlit and two-sided;
// each quad is textured with its model's two-coloured texture, so a shift of
// the texture by half its width shows the other colour.
#include "tools/datakit/dk_boss1.h"

#include <string>
#include <vector>

#include "library/zu/zu_material.h"
#include "tools/datakit/dk_kye.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// A quad on a node: its node, centre and the node's place (pixels).
struct NodePlace {
    // Index into the model's nodes; modelOf looks places up by it, so their order in the list is
    // free.
    int node;
    // Used as the node's translation from node 0 and, for a quad, as the centre of its vertices.
    float x, y;
    // True gives the node a mesh and a palette slot; false only positions it, as for the body
    // nodes where the weapon and rider sit.
    bool quad;
};

// One row of the table that drives the models, their textures and their motion archives.
struct BossModel {
    const char* name;
    int nodes;
    std::vector<NodePlace> places;  // nodes not named stand at the origin
    // motionArchive uses only the highest number here, to decide how many members to write.
    std::vector<int> motions;       // the motion numbers its tables play
};

// The order is fixed: 0 body, 1 weapon, 2 rider. coloursOf, dkBoss1MotionEnd and the motionArchive
// calls rely on these indices.
const std::vector<BossModel>& models() {
    static const std::vector<BossModel> list = {
        {"BOSS1_BODY",
         DK_BOSS1_BODY_NODES,
         {{0, 0, 0, true},
          {2, -20, 0, false},
          {9, 0, 8, false},
          {11, 0, DK_BOSS1_RIDER_NODE_Y, false},
          {13, 0, DK_BOSS1_WEAPON_NODE_Y, false}},
         {0, 2, 3, 4, 5, 7, 8, 10}},
        {"BOSS1_WEAPON",
         DK_BOSS1_WEAPON_NODES,
         {{2, -8, 0, true},
          {3, -6, -2, true},
          {4, -4, -4, true},
          {5, -2, -6, true},
          {6, 0, -8, true},
          {7, 2, -6, true},
          {8, 4, -4, true},
          {9, 6, -2, true},
          {10, 8, 0, true},
          {11, 0, -12, false}},
         {0, 1, 2, 3, 4, 6, 8}},
        {"BOSS1_RIDER", DK_BOSS1_RIDER_NODES, {{0, 0, 0, true}}, {0, 3, 4, 5, 6, 8, 9, 10, 12}},
    };
    return list;
}

const uint32_t* coloursOf(int model) {
    return model == 0 ? DK_BOSS1_BODY_COLOURS
                      : (model == 1 ? DK_BOSS1_WEAPON_COLOURS : DK_BOSS1_RIDER_COLOURS);
}

// The texture lists and the archive members both take the image's name from here, so they cannot
// drift apart.
std::string imageOf(const BossModel& m) { return std::string(m.name) + ".GBX"; }

DkTexEntry entryOf(const BossModel& m) {
    DkTexEntry e;
    e.name = imageOf(m);
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

// Makes a model with one material and one four-vertex strip shared by all its quads; each quad
// adds its own vertex list and mesh.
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
    DkPrimList strip;
    strip.strips = {4};
    strip.indices = {0, 1, 2, 3};
    m.primLists.push_back(strip);
    DkSubobject s;
    // Counts quads, not nodes: weapon nodes 2 to 10 get slots 0 to 8.
    int palette = 0;
    for (int i = 0; i < b.nodes; ++i) {
        DkNode n;
        // Node 0 is the root and the rest are its direct children, so a place is an offset from
        // the root, not from the node before.
        n.parent = static_cast<int16_t>(i == 0 ? -1 : 0);
        n.boundRadius = 16.0f;
        for (const NodePlace& p : b.places) {
            if (p.node != i)
                continue;
            // The root is not moved; its quads in the table are centred on the origin anyway.
            if (i != 0)
                n.translation = {p.x, p.y, 0.0f};
            if (p.quad) {
                n.palette = static_cast<int16_t>(palette);
                // The vertices are written around the node's place in model space, so the inverse
                // bind takes that place off again before the node's own matrix applies. Weapon
                // node 2 at x -8 gets +8 here.
                n.inverseBind[12] = -p.x;
                n.inverseBind[13] = -p.y;
                // A 8 x 8 pixel square around the node (the quad is 2 x 2).
                DkVertexList v = dkQuadVertices(p.x, p.y);
                m.vertexLists.push_back(v);
                // The mesh takes the vertex list just pushed, hence size() - 1; pushing the mesh
                // first would give it the wrong index.
                s.meshes.push_back(
                    DkMesh{i, palette, 0, static_cast<int32_t>(m.vertexLists.size() - 1), 0});
                ++palette;
            }
        }
        m.nodes.push_back(n);
    }
    // Runs after the loop, when all the nodes and their parents are in place.
    dkLinkNodes(m.nodes);
    m.subobjects.push_back(s);
    return m;
}

// Motion n: node 0 sways a little about z over its own length.
DkBytes motionOf(int model, int n) {
    const float end = dkBoss1MotionEnd(model, n);
    DkChannel c;
    c.flags = 0x2000;  // rotation about z, angle keys
    c.keyWord = 0x2 | 0x20000;
    c.target = 0;
    c.timeStart = c.rangeStart = 0.0f;
    c.timeEnd = c.rangeEnd = end;
    // The sway peaks halfway and is back at zero one frame before the end: body motion 0 lasts 20
    // frames and has keys at 0, 10 and 19.
    c.keys = {dkKeyInt(0.0f, 0), dkKeyInt(end / 2.0f, 0x200), dkKeyInt(end - 1.0f, 0)};
    DkMotion m;
    m.flags = 0x1 | 0x20000;
    m.start = 0.0f;
    m.end = end;
    m.channels = {c};
    return dkWriteChunkFile({{"QZMO", dkBuildMotion(m)}});
}

// Member n is motion n; numbers no table plays get the same short motion.
DkBytes motionArchive(int model) {
    const BossModel& b = models()[static_cast<size_t>(model)];
    // The body's highest motion is 10, so its archive gets 11 members, with 1, 6 and 9 as fillers
    // that keep member index and motion number equal.
    int last = 0;
    for (int n : b.motions)
        last = n > last ? n : last;
    std::vector<DkArcMember> members;
    for (int n = 0; n <= last; ++n)
        members.emplace_back(std::string(b.name) + "_" + std::to_string(n) + ".MTN",
                             motionOf(model, n));
    return dkWriteKyb(members);
}

// A short burst that ends by itself.
DkBytes effect(float life) {
    // The emitter and its particles get the same life. Over it a particle shrinks from half-size 3
    // to 1 and its alpha falls from 255 to 0.
    DkKyeEmitter e;
    e.life = life;
    e.speedMin = 10.0f;
    e.speedRange = 10.0f;
    e.maximum = 12.0f;
    e.rate = 1.0f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.id = 1;
    DkKyeParticle p;
    p.life = life;
    p.halfWidth[0] = p.halfHeight[0] = 3.0f;
    p.halfWidth[1] = p.halfHeight[1] = 1.0f;
    p.color[0] = {255, 230, 160, 255};
    p.color[1] = {255, 120, 40, 0};
    DkKyeNode particle = dkKyeParticleNode(0, p);
    particle.id = 2;
    // Attached once its id and values are set, since the list holds its own copy.
    emitter.children.push_back(particle);
    return dkWriteKye({emitter});
}

// Holds a texture list and the one solid-coloured image it names, with no model file.
DkBytes effectModels() {
    DkTexEntry e;
    e.name = "BOSS1_EFF.GBX";
    e.minCode = 1;
    e.magCode = 1;
    return dkWriteKyb({{"BOSS1_EFF.TXB", dkWriteTxb({e})},
                       {"BOSS1_EFF.GBX", dkWriteSolidGbix(0xFF, 0xE0, 0xA0)}});
}

}  // namespace

float dkBoss1MotionEnd(int model, int n) {
    // The body's display motion outlasts the 95 frames before the weapon's
    // collisions.
    if (model == 0 && n == 10)
        return 120.0f;
    // Weapon motion 3 ends at 20 + 6 + 1 = 27. By this rule body motion 10 would end at 40, too
    // soon for the wait described above.
    return 20.0f + 2.0f * static_cast<float>(n) + static_cast<float>(model);
}

DkBytes dkWriteBoss1Archive() {
    std::vector<DkArcMember> modelMembers;
    std::vector<DkArcMember> textureMembers;
    std::vector<DkTexEntry> entries;
    // One pass fills the models, images and list entries, so all three keep the order of models().
    for (size_t i = 0; i < models().size(); ++i) {
        const BossModel& b = models()[i];
        // Each model file carries a texture list with just its own image, while the shared
        // BOSS1.TXB names all three.
        modelMembers.emplace_back(std::string(b.name) + ".ZNO",
                                  dkWriteModelFile(modelOf(b), {entryOf(b)}));
        entries.push_back(entryOf(b));
        const uint32_t* colours = coloursOf(static_cast<int>(i));
        textureMembers.emplace_back(imageOf(b), dkWriteTwoHalvesGbix(colours[0], colours[1]));
    }
    // The list needs every entry, so it is made after the loop and then put in front: member 0 is
    // the list, members 1 to 3 the images.
    textureMembers.insert(textureMembers.begin(), DkArcMember{"BOSS1.TXB", dkWriteTxb(entries)});
    return dkWriteKyb({{"BOSS1_MDL.KYB", dkWriteKyb(modelMembers)},
                       {"BOSS1_TEX.KYB", dkWriteKyb(textureMembers)},
                       {"BOSS1_BODY_MTN.KYB", motionArchive(0)},
                       {"BOSS1_WEAPON_MTN.KYB", motionArchive(1)},
                       {"BOSS1_RIDER_MTN.KYB", motionArchive(2)},
                       {"BOSS1_WAVE.KYE", effect(24.0f)},
                       {"BOSS1_WAVE_SIDE.KYE", effect(20.0f)},
                       {"BOSS1_WAVE_FINAL.KYE", effect(24.0f)},
                       {"BOSS1_EFF.KYB", effectModels()}});
}

std::optional<DkBytes> dkBoss1File(const std::string& path) {
    // The match is exact, including case and slashes.
    if (path == "G_ZONE1/BOSS/BOSS01.KYB")
        return dkWriteBoss1Archive();
    return std::nullopt;
}
