// datakit: the node-helper fixture model (four nodes, three palette
// entries, one coloured quad each), its motion and its archive.
#include "tools/datakit/dk_node_model.h"

#include <string>

#include "tools/datakit/dk_texture.h"

namespace {

// Builds a small skinned model, a motion for it and an archive that holds both along with the
// textures. In dkNodeModel the palette node, material, vertex list and texture of a quad all share
// one index, so that index alone ties a quad to its colour. dkWriteNodeModelArchive depends on
// this pairing: it lists the texture names and packs the images in the same order.
// dkNodeModelColour reads the table the texels are made from, so it reports the colour that was
// packed.
constexpr int kPaletteNodes = 3;
constexpr uint32_t kColours[kPaletteNodes] = {0xFFC83232, 0xFF32C832, 0xFF3232C8};

std::string textureName(int node) { return "NODE" + std::to_string(node) + ".GBX"; }

// Makes a 4 x 4 image, four bytes a texel in the order blue, green, red, alpha: 0xFFC83232 becomes
// 32 32 C8 FF. Alpha is 0xFF whatever argb holds.
DkBytes solidGbix(uint32_t argb) {
    DkBytes texels;
    for (int i = 0; i < 16; ++i) {
        texels.insert(texels.end(), {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                                     static_cast<uint8_t>(argb >> 16), 0xFF});
    }
    return dkWriteGbix(0x7006, 4, 4, 1, dkTwiddle(texels, 4, 4, 4));
}

}  // namespace

DkModel dkNodeModel(bool directEnd) {
    DkModel m;
    m.radius = 12.0f;
    // Unlit: the texel alone shows.
    DkColor unlit;
    unlit.ambient = {0, 0, 0, 1};
    unlit.diffuse = {0, 0, 0, 1};
    unlit.emission = {1, 1, 1, 1};
    m.colors.push_back(unlit);
    m.logics.push_back(DkLogic{});
    DkPrimList strip;
    strip.strips = {4};
    strip.indices = {0, 1, 2, 3};
    m.primLists.push_back(strip);
    for (int i = 0; i < DK_NODE_MODEL_NODES; ++i) {
        DkNode n;
        // The parents come out as -1, 0, 1, 0, so node 3 hangs beside node 1 under the root.
        n.parent = static_cast<int16_t>(i == 0 ? -1 : i == 3 ? 0 : i - 1);
        n.palette = static_cast<int16_t>(i < kPaletteNodes ? i : -1);
        n.boundRadius = 1.5f;
        if (i == 1 || i == 2)
            n.translation = {DK_NODE_MODEL_SPACING, 0.0f, 0.0f};
        if (i == 3)
            n.translation = {0.0f, DK_NODE_MODEL_SPACING, 0.0f};
        // Translations add up along the chain: node 2 stands at 4 + 4 = 8, so its inverse bind
        // moves x by -8.
        const float bindX = i < kPaletteNodes ? DK_NODE_MODEL_SPACING * i : 0.0f;
        n.inverseBind[12] = -bindX;
        n.inverseBind[13] = i == 3 ? -DK_NODE_MODEL_SPACING : 0.0f;
        const bool direct = directEnd && i == 2;
        if (direct)
            n.flags |= 0x8;
        m.nodes.push_back(n);
        // Node 3 gets no material or quad; as it comes last, the list indexes still equal the node
        // index.
        if (i >= kPaletteNodes)
            continue;
        DkMaterial mat;
        mat.mapKinds = 0x2;
        DkTexMap map;
        map.flags = 0x2;
        map.texture = i;
        mat.maps.push_back(map);
        m.materials.push_back(mat);
        // A directly written entry is the node's world matrix: its quad is
        // laid in the node's own frame.
        m.vertexLists.push_back(dkQuadVertices(direct ? 0.0f : bindX, 0.0f));
    }
    // Works from the parent links, so it has to follow the loop that sets them.
    dkLinkNodes(m.nodes);
    DkSubobject s;
    for (int i = 0; i < kPaletteNodes; ++i)
        s.meshes.push_back(DkMesh{i, i, i, i, 0});
    m.subobjects.push_back(s);
    return m;
}

DkMotion dkNodeMotion() {
    DkChannel c;
    c.flags = 0x2000;  // rotation about z, angle keys
    c.keyWord = 0x2 | 0x20000;
    c.target = 1;
    c.timeStart = c.rangeStart = 0.0f;
    c.timeEnd = c.rangeEnd = DK_NODE_MOTION_END;
    c.keys = {dkKeyInt(0.0f, 0), dkKeyInt(DK_NODE_MOTION_END - 1.0f, 0x4000)};
    DkMotion m;
    m.flags = 0x1 | 0x20000;
    m.start = 0.0f;
    m.end = DK_NODE_MOTION_END;
    m.channels = {c};
    return m;
}

uint32_t dkNodeModelColour(int node) {
    // Node 3 has no quad and gives 0, like an index out of range.
    return node >= 0 && node < kPaletteNodes ? kColours[node] : 0;
}

DkBytes dkWriteNodeModelArchive(bool directEnd) {
    std::vector<DkTexEntry> textures;
    for (int i = 0; i < kPaletteNodes; ++i) {
        DkTexEntry t;
        t.name = textureName(i);
        textures.push_back(t);
    }
    std::vector<DkArcMember> members;
    members.push_back({"NODE.ZNO", dkWriteModelFile(dkNodeModel(directEnd), textures)});
    for (int i = 0; i < kPaletteNodes; ++i)
        members.push_back({textureName(i), solidGbix(kColours[i])});
    members.push_back({"NODE.MOT", dkWriteChunkFile({{"QZMO", dkBuildMotion(dkNodeMotion())}})});
    return dkWriteKyb(members);
}
