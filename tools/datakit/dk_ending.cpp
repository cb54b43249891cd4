// datakit: the ending's model set and motions in the archive the ending
// stage shares with the third zone's boss.
#include "tools/datakit/dk_ending.h"

#include "library/zu/zu_motion.h"
#include "tools/datakit/dk_boss3.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_node_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// The figure's three palette nodes name one image each; the carried quad
// has an image of its own, laid just above its root. The figure's last image
// and the carried one have two halves (the zone-3 boss's body and its part
// on node 2 read the second half when defeated).
constexpr int kFigureImages = 3;
constexpr int kCarriedImage = kFigureImages;

std::string imageName(int i) { return "END_" + std::to_string(i) + ".GBX"; }

DkBytes imageOf(int i) {
    const uint32_t* c = i < kFigureImages ? DK_ENDING_FIGURE_COLOURS[i] : DK_ENDING_CARRIED_COLOURS;
    if (c[0] == c[1])
        return dkWriteSolidGbix(static_cast<uint8_t>(c[0] >> 16), static_cast<uint8_t>(c[0] >> 8),
                                static_cast<uint8_t>(c[0]));
    return dkWriteTwoHalvesGbix(c[0], c[1]);
}

std::vector<DkTexEntry> figureTextures() {
    std::vector<DkTexEntry> list;
    for (int i = 0; i < kFigureImages; ++i)
        list.push_back(dkImageEntry(imageName(i)));
    return list;
}

DkBytes figureModelFile() { return dkWriteModelFile(dkNodeModel(false), figureTextures()); }
DkBytes carriedModelFile() {
    DkModel m = dkQuadModel();
    m.vertexLists[0] = dkQuadVertices(0.0f, DK_ENDING_CARRIED_Y);
    // Unlit, one texture map of the figure's kind: the texel alone shows and
    // the texture-offset override applies to it.
    m.colors[0] = dkUnlitColour();
    m.materials[0].mapKinds = 0x2;
    m.materials[0].maps[0].flags = 0x2;
    return dkWriteModelFile(m, {dkImageEntry(imageName(kCarriedImage))});
}

DkBytes motionArchive(const std::vector<DkMotion>& motions, const std::string& stem,
                      int bossModel) {
    std::vector<DkArcMember> members;
    for (size_t n = 0; n < motions.size(); ++n)
        members.emplace_back(stem + "_" + std::to_string(n) + ".MTN",
                             dkWriteChunkFile({{"QZMO", dkBuildMotion(motions[n])}}));
    // The zone-3 boss plays the same archives with more motion numbers.
    for (DkArcMember& m : dkBoss3MotionMembers(bossModel, stem))
        members.push_back(std::move(m));
    return dkWriteKyb(members);
}

// Motion n turns the carried object's root by (n + 1) quarter turns about y.
DkMotion carriedMotion(int n) {
    DkMotion m;
    m.flags = ZU_MOTION_NODE | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = DK_ENDING_CARRIED_MOTION_END;
    m.channels = {dkEverywhereChannel(
        ZU_CHANNEL_ROTATE_Y, ZU_KEY_LINEAR | ZU_PLAY_CLAMP,
        {dkKeyInt(0.0f, 0), dkKeyInt(DK_ENDING_CARRIED_MOTION_END, 0x4000 * (n + 1))}, 0)};
    return m;
}

DkBytes endingArchive() {
    std::vector<DkArcMember> images;
    std::vector<DkTexEntry> entries = figureTextures();
    entries.push_back(dkImageEntry(imageName(kCarriedImage)));
    images.emplace_back("END.TXB", dkWriteTxb(entries));
    for (int i = 0; i <= kCarriedImage; ++i)
        images.emplace_back(imageName(i), imageOf(i));
    std::vector<DkMotion> carried;
    for (int n = 0; n < DK_ENDING_CARRIED_MOTIONS; ++n)
        carried.push_back(carriedMotion(n));
    return dkWriteKyb({
        {"END_MDL.KYB", dkWriteKyb({{"END_FIGURE.ZNO", figureModelFile()},
                                    {"END_CARRY.ZNO", carriedModelFile()}})},
        {"END_TEX.KYB", dkWriteKyb(images)},
        {"END_FIGURE_MTN.KYB", motionArchive({dkNodeMotion()}, "END_FIGURE", 0)},
        {"END_CARRY_MTN.KYB", motionArchive(carried, "END_CARRY", 1)},
    });
}

}  // namespace

std::optional<DkBytes> dkEndingFile(const std::string& path) {
    if (path != DK_ENDING_ARCHIVE_PATH)
        return std::nullopt;
    return endingArchive();
}

std::vector<DkBytes> dkEndingShaderModelFiles() { return {figureModelFile(), carriedModelFile()}; }
