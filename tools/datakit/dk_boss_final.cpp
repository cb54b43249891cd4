// datakit: the final boss's archive. Each model is unlit and two-sided with
// one solid-coloured quad on its root (body, pilot and hand: a cross of two
// quads, so they show in profile too); the other nodes its tables and
// captures name stand at fixed places under the root.
#include "tools/datakit/dk_boss_final.h"

#include <vector>

#include "library/zu/zu_material.h"
#include "library/zu/zu_motion.h"
#include "tools/datakit/dk_boss_final_fx.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

struct Place {
    int node;
    float x, y;
};

struct FinalModel {
    const char* name;
    int nodes;
    std::vector<Place> places;
    uint32_t colour;  // 0xRRGGBB of its texture
    // A cross: half its width, its bottom and its top (model units); no
    // height: the root's plain quad.
    float crossHalfWidth = 0.0f, crossBottom = 0.0f, crossTop = 0.0f;
};

// The body and the parts that turn with it stand in profile (y angle 0x3FFF
// or 0xC001) and turn through 0: a quad across x would be seen edge-on
// there, so a second one runs across z. The body's cross stands on its feet
// and reaches the cockpit; the pilot's and the hands' are the plain quad's
// size. (The turret keeps its plain quad: it is seen edge-on when level.)
constexpr float kBodyHalfWidth = 20.0f;
constexpr float kBodyTop = DK_BOSS_FINAL_COCKPIT_Y;

// In model-set order: turret, body, pilot, hand, cover, floor blocks 0-2.
const std::vector<FinalModel>& models() {
    static const std::vector<FinalModel> list = {
        {"BOSSF_TURRET", 3, {{1, 0, 8}, {2, 0, 16}}, 0x8080A0},
        {"BOSSF_BODY",
         DK_BOSS_FINAL_BODY_NODES,
         {{2, 0, DK_BOSS_FINAL_COCKPIT_Y},
          {3, 36, 44},
          {4, 44, 36},
          {5, 52, 28},
          {7, -24, 30},
          {11, -40, 0},
          {12, -40, 30},
          {15, 24, 30},
          {18, 40, 0},
          {20, 40, 30},
          {23, 0, 70},
          {24, -8, 76},
          {25, 8, 76},
          {26, -36, 44},
          {27, -44, 36},
          {28, -52, 28},
          {29, 0, 80},
          {30, -60, 20},
          {31, 60, 20}},
         0xA03030,
         kBodyHalfWidth,
         0.0f,
         kBodyTop},
        {"BOSSF_PILOT", 2, {{1, 0, 8}}, 0x30A0E0, 1.0f, -1.0f, 1.0f},
        {"BOSSF_HAND", DK_BOSS_FINAL_HAND_NODES, {{3, 0, 0}}, 0xC0C040, 1.0f, -1.0f, 1.0f},
        {"BOSSF_COVER", 1, {}, 0x606060},
        {"BOSSF_FLOOR0", 1, {}, 0x805020},
        {"BOSSF_FLOOR1", 1, {}, 0x705030},
        {"BOSSF_FLOOR2", 1, {}, 0x604040},
    };
    return list;
}

std::string imageOf(const FinalModel& m) { return std::string(m.name) + ".GBX"; }

DkTexEntry entryOf(const FinalModel& m) {
    DkTexEntry e;
    e.name = imageOf(m);
    e.minCode = 1;
    e.magCode = 1;
    return e;
}

// An upright quad from `bottom` to `top`, `halfWidth` to each side of the
// origin along x (or along z when `acrossZ`); position, normal, one set of
// texture coordinates (32 bytes a vertex).
DkVertexList uprightQuad(float halfWidth, float bottom, float top, bool acrossZ) {
    DkVertexList v;
    v.format = 0x10003;
    v.stride = 32;
    const float corners[4][2] = {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        const float side = corners[i][0] * halfWidth;
        const float values[8] = {acrossZ ? 0.0f : side,
                                 corners[i][1] > 0 ? top : bottom,
                                 acrossZ ? side : 0.0f,
                                 acrossZ ? 1.0f : 0.0f,
                                 0.0f,
                                 acrossZ ? 0.0f : 1.0f,
                                 (corners[i][0] + 1) / 2,
                                 1 - corners[i][1]};
        for (int k = 0; k < 8; ++k)
            dkPut32(v.data, static_cast<size_t>(32 * i + 4 * k), dkFloatBits(values[k]));
    }
    return v;
}

DkModel modelOf(const FinalModel& f) {
    DkModel m;
    m.radius = 80.0f;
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
    if (f.crossTop > f.crossBottom) {
        for (const bool acrossZ : {false, true})
            m.vertexLists.push_back(
                uprightQuad(f.crossHalfWidth, f.crossBottom, f.crossTop, acrossZ));
        s.meshes.push_back(DkMesh{0, 0, 0, 0, 0});
        s.meshes.push_back(DkMesh{0, 0, 0, 1, 0});
    } else {
        m.vertexLists.push_back(dkQuadVertices(0.0f, 0.0f));
        s.meshes.push_back(DkMesh{0, 0, 0, 0, 0});
    }
    for (int i = 0; i < f.nodes; ++i) {
        DkNode n;
        n.parent = static_cast<int16_t>(i == 0 ? -1 : 0);
        n.boundRadius = 16.0f;
        if (i == 0)
            n.palette = 0;
        for (const Place& p : f.places)
            if (p.node == i)
                n.translation = {p.x, p.y, 0.0f};
        m.nodes.push_back(n);
    }
    dkLinkNodes(m.nodes);
    m.subobjects.push_back(s);
    return m;
}

// A node motion of the given length: the root sways a little about z.
DkBytes motionOf(float end) {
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

// Member n is motion n.
DkBytes motionArchive(const char* stem, int count, float (*endOf)(int)) {
    std::vector<DkArcMember> members;
    for (int n = 0; n < count; ++n)
        members.emplace_back(std::string(stem) + "_" + std::to_string(n) + ".MTN",
                             motionOf(endOf(n)));
    return dkWriteKyb(members);
}

float shortEnd(int n) { return 20.0f + static_cast<float>(n); }

// A material motion: the colour dims to half and back over 40 frames.
DkBytes materialMotion() {
    DkMotion m;
    m.flags = ZU_MOTION_MATERIAL | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = 40.0f;
    m.channels = {dkEverywhereChannel(
        0x200, ZU_KEY_LINEAR | ZU_PLAY_CLAMP,
        {dkKeyFloat(0, 1.0f), dkKeyFloat(20.0f, 0.5f), dkKeyFloat(40.0f, 1.0f)})};
    return dkWriteChunkFile({{"QZMA", dkBuildMotion(m)}});
}

}  // namespace

// Each body motion as long as the state that plays it reads it: the walk
// (motion 1) plants its last foot at frame 222 and takes its last footstep
// at 298, so it runs 300 frames; the others end where their states wait for
// their ends, with the hand throws (9, 10) well past their launch at frame
// 10, the crash (33) past its model shake at 26 and the stamp of the change
// of halves (38) past its delayed dust at 45.
float dkBossFinalMotionEnd(int n) {
    if (n == 1)
        return 300.0f;
    return 30.0f + 2.0f * static_cast<float>(n);
}

DkBytes dkWriteBossFinalArchive() {
    std::vector<DkArcMember> modelMembers;
    std::vector<DkArcMember> textureMembers;
    std::vector<DkTexEntry> entries;
    for (const FinalModel& f : models()) {
        modelMembers.emplace_back(std::string(f.name) + ".ZNO",
                                  dkWriteModelFile(modelOf(f), {entryOf(f)}));
        entries.push_back(entryOf(f));
        textureMembers.emplace_back(
            imageOf(f),
            dkWriteSolidGbix(static_cast<uint8_t>(f.colour >> 16),
                             static_cast<uint8_t>(f.colour >> 8), static_cast<uint8_t>(f.colour)));
    }
    textureMembers.insert(textureMembers.begin(), DkArcMember{"BOSSF.TXB", dkWriteTxb(entries)});
    return dkWriteKyb(dkWithBossFinalEffects(
        {{"BOSSF_MDL.KYB", dkWriteKyb(modelMembers)},
         {"BOSSF_TEX.KYB", dkWriteKyb(textureMembers)},
         {"BOSSF_BODY_MTN.KYB",
          motionArchive("BOSSF_BODY", DK_BOSS_FINAL_BODY_MOTIONS, dkBossFinalMotionEnd)},
         {"BOSSF_COVER.MTV", materialMotion()},
         {"BOSSF_PILOT_MTN.KYB",
          motionArchive("BOSSF_PILOT", DK_BOSS_FINAL_PILOT_MOTIONS, shortEnd)},
         {"BOSSF_FLOOR0.MTV", materialMotion()},
         {"BOSSF_FLOOR1.MTV", materialMotion()},
         {"BOSSF_FLOOR2.MTV", materialMotion()},
         {"BOSSF_HAND_MTN.KYB",
          motionArchive("BOSSF_HAND", DK_BOSS_FINAL_HAND_MOTIONS, shortEnd)}}));
}

std::optional<DkBytes> dkBossFinalFile(const std::string& path) {
    if (path != "G_ZONEF/BOSS/BOSS05.KYB")
        return std::nullopt;
    return dkWriteBossFinalArchive();
}
