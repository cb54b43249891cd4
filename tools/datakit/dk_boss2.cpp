// datakit: the zone-2 boss's archive. Every model is unlit and two-sided;
// each quad is textured with its model's two-coloured texture, so a shift of
// the texture by half its width shows the other colour. The body's claw is a
// chain of nodes whose last one carries a quad, so a claw let down shows.
#include "tools/datakit/dk_boss2.h"

#include <algorithm>
#include <vector>

#include "library/zu/zu_material.h"
#include "library/zu/zu_motion.h"
#include "tools/datakit/dk_kye.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

struct BossModel {
    const char* name;
    int nodes;
    std::vector<int> quads;    // nodes carrying a quad
    std::vector<int> motions;  // the motion numbers its tables play (none: no motions)
};

const std::vector<BossModel>& models() {
    static const std::vector<BossModel> list = {
        {"BOSS2_BOMB", DK_BOSS2_BOMB_NODES, {0}, {}},
        {"BOSS2_BODY",
         DK_BOSS2_BODY_NODES,
         {0, 15},
         {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 21, 22}},
        {"BOSS2_RIDER",
         DK_BOSS2_RIDER_NODES,
         {0},
         {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 19, 20, 21, 22}},
    };
    return list;
}

const uint32_t* coloursOf(int model) {
    return model == 0 ? DK_BOSS2_BOMB_COLOURS
                      : (model == 1 ? DK_BOSS2_BODY_COLOURS : DK_BOSS2_RIDER_COLOURS);
}

std::string imageOf(const BossModel& m) { return std::string(m.name) + ".GBX"; }

DkTexEntry entryOf(const std::string& image) {
    DkTexEntry e;
    e.name = image;
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

// Node n's parent and its place relative to the parent (body: the chain),
// in model units, so that a play shows the header's pixels.
void placeNode(int model, int n, DkNode& node) {
    node.parent = static_cast<int16_t>(n == 0 ? -1 : 0);
    if (model != 1 || n == 0)
        return;
    float y = 0.0f;
    if (n == 2)
        y = DK_BOSS2_RIDER_NODE_Y;
    else if (n == 3)
        y = DK_BOSS2_CLAW_Y;
    else if (n >= 4 && n <= 15) {
        node.parent = static_cast<int16_t>(n - 1);
        y = DK_BOSS2_CLAW_STEP;
    } else if (n == 20)
        y = DK_BOSS2_BOMB_NODE_Y;
    node.translation = {0.0f, y * DK_PLAY_MODEL_UNIT, 0.0f};
}

DkModel modelOf(int model) {
    const BossModel& b = models()[static_cast<size_t>(model)];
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
    std::vector<std::array<float, 2>> world(static_cast<size_t>(b.nodes), {0.0f, 0.0f});
    int palette = 0;
    for (int i = 0; i < b.nodes; ++i) {
        DkNode n;
        n.boundRadius = 16.0f;
        placeNode(model, i, n);
        if (n.parent >= 0)
            world[static_cast<size_t>(i)] = {
                world[static_cast<size_t>(n.parent)][0] + n.translation[0],
                world[static_cast<size_t>(n.parent)][1] + n.translation[1]};
        const bool quad = std::find(b.quads.begin(), b.quads.end(), i) != b.quads.end();
        // The claw's nodes all have palette slots: the node override
        // rewrites each in its parent's frame.
        const bool claw = model == 1 && i >= 3 && i <= 15;
        if (quad || claw) {
            const float x = world[static_cast<size_t>(i)][0];
            const float y = world[static_cast<size_t>(i)][1];
            n.palette = static_cast<int16_t>(palette);
            n.inverseBind[12] = -x;
            n.inverseBind[13] = -y;
            if (quad) {
                m.vertexLists.push_back(dkQuadVertices(x, y));
                s.meshes.push_back(
                    DkMesh{i, palette, 0, static_cast<int32_t>(m.vertexLists.size() - 1), 0});
            }
            ++palette;
        }
        m.nodes.push_back(n);
    }
    dkLinkNodes(m.nodes);
    m.subobjects.push_back(s);
    return m;
}

// Motion n: node 0 sways a little about z over its own length.
DkBytes motionOf(int model, int n) {
    const float end = dkBoss2MotionEnd(model, n);
    DkChannel c;
    c.flags = 0x2000;  // rotation about z, angle keys
    c.keyWord = 0x2 | 0x20000;
    c.target = 0;
    c.timeStart = c.rangeStart = 0.0f;
    c.timeEnd = c.rangeEnd = end;
    c.keys = {dkKeyInt(0.0f, 0), dkKeyInt(end / 2.0f, 0x100), dkKeyInt(end - 1.0f, 0)};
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
    int last = 0;
    for (int n : b.motions)
        last = n > last ? n : last;
    std::vector<DkArcMember> members;
    for (int n = 0; n <= last; ++n)
        members.emplace_back(std::string(b.name) + "_" + std::to_string(n) + ".MTN",
                             motionOf(model == 1 ? 0 : 1, n));
    return dkWriteKyb(members);
}

// The body's material 0 dims and comes back over 30 frames.
DkBytes materialMotion() {
    DkMotion m;
    m.flags = ZU_MOTION_MATERIAL | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = 30.0f;
    m.channels = {
        dkEverywhereChannel(0x200, ZU_KEY_LINEAR | ZU_PLAY_CLAMP,
                            {dkKeyFloat(0, 1.0f), dkKeyFloat(15, 0.8f), dkKeyFloat(30, 1.0f)})};
    return dkWriteChunkFile({{"QZMA", dkBuildMotion(m)}});
}

// A burst of billboards of the life that ends by itself.
DkBytes effect(float life, uint8_t red) {
    DkKyeEmitter e;
    e.life = life;
    e.speedMin = 8.0f;
    e.speedRange = 8.0f;
    e.maximum = 10.0f;
    e.rate = 1.0f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.id = 1;
    DkKyeParticle p;
    p.life = life;
    p.halfWidth[0] = p.halfHeight[0] = 3.0f;
    p.halfWidth[1] = p.halfHeight[1] = 1.0f;
    p.color[0] = {red, 200, 120, 255};
    p.color[1] = {red, 80, 40, 0};
    DkKyeNode particle = dkKyeParticleNode(0, p);
    particle.id = 2;
    emitter.children.push_back(particle);
    return dkWriteKye({emitter});
}

// An archive of one effect texture with its list.
DkBytes effectTextures(const std::string& stem, uint8_t r, uint8_t g, uint8_t b) {
    return dkWriteKyb({{stem + ".TXB", dkWriteTxb({entryOf(stem + ".GBX")})},
                       {stem + ".GBX", dkWriteSolidGbix(r, g, b)}});
}

}  // namespace

float dkBoss2MotionEnd(int model, int n) {
    // The rage motion outlasts the 119 frames before the rage effects.
    if (n == 16)
        return 150.0f;
    return 20.0f + static_cast<float>(n) + static_cast<float>(model);
}

DkBytes dkWriteBoss2Archive() {
    std::vector<DkArcMember> modelMembers;
    std::vector<DkArcMember> textureMembers;
    std::vector<DkTexEntry> entries;
    for (size_t i = 0; i < models().size(); ++i) {
        const BossModel& b = models()[i];
        modelMembers.emplace_back(
            std::string(b.name) + ".ZNO",
            dkWriteModelFile(modelOf(static_cast<int>(i)), {entryOf(imageOf(b))}));
        entries.push_back(entryOf(imageOf(b)));
        const uint32_t* colours = coloursOf(static_cast<int>(i));
        textureMembers.emplace_back(imageOf(b), dkWriteTwoHalvesGbix(colours[0], colours[1]));
    }
    textureMembers.insert(textureMembers.begin(), DkArcMember{"BOSS2.TXB", dkWriteTxb(entries)});
    return dkWriteKyb({
        {"BOSS2_MDL.KYB", dkWriteKyb(modelMembers)},
        {"BOSS2_TEX.KYB", dkWriteKyb(textureMembers)},
        {"BOSS2_BODY_MTN.KYB", motionArchive(1)},
        {"BOSS2_BODY_MAT.MTV", materialMotion()},
        {"BOSS2_RIDER_MTN.KYB", motionArchive(2)},
        {"BOSS2_ROUTE.ZNO", dkWriteModelFile(dkQuadModel(), {entryOf("BOSS2_ROUTE.GBX")})},
        {"BOSS2_RAGE_A.KYE", effect(24.0f, 255)},
        {"BOSS2_RAGE_B.KYE", effect(24.0f, 240)},
        {"BOSS2_RAGE_C.KYE", effect(24.0f, 220)},
        {"BOSS2_LAND.KYE", effect(20.0f, 200)},
        {"BOSS2_SHOT.KYE", effect(40.0f, 180)},
        {"BOSS2_ROUTE_1.KYE", effect(30.0f, 160)},
        {"BOSS2_ROUTE_2.KYE", effect(30.0f, 140)},
        {"BOSS2_ROUTE_END.KYE", effect(20.0f, 120)},
        {"BOSS2_EFF.KYB", effectTextures("BOSS2_EFF", 0xFF, 0xE0, 0xA0)},
        {"BOSS2_ROUTE.KYB", effectTextures("BOSS2_ROUTE", 0xA0, 0xE0, 0xFF)},
    });
}

std::optional<DkBytes> dkBoss2File(const std::string& path) {
    if (path == "G_ZONE2/BOSS/BOSS02.KYB")
        return dkWriteBoss2Archive();
    return std::nullopt;
}
