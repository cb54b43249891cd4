// datakit: the final boss's effect members. The effects that end by
// themselves emit for a short while; those the boss keeps going (jets,
// the hands' flames, the beam's parts, the reticles it turns into the next)
// emit until they are stopped. The rows with a particle model send copies
// of it instead of billboards.
#include "tools/datakit/dk_boss_final_fx.h"

#include <cstdio>
#include <string>

#include "tools/datakit/dk_kye.h"
#include "tools/datakit/dk_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

constexpr float kEndless = -1.0f;

// Emitting frames by row; kEndless where the boss stops the effect.
constexpr float kLife[DK_BOSS_FINAL_FX_ROWS] = {
    kEndless, kEndless, kEndless, 20.0f,     // jets 0-2, jet-off puff 3
    kEndless, kEndless, 20.0f,    kEndless,  // jets 4-5, puff 6, cockpit steam 7
    16.0f,    16.0f,    30.0f,    20.0f,     // footstep, landing, last-crash, block dust
    kEndless, kEndless, 16.0f,    20.0f,     // hand effects 12, 13; beam sparkle; unused 15
    20.0f,    kEndless, kEndless, kEndless,  // unused 16; beam end, emitter, impact left
    20.0f,    kEndless, 20.0f,    kEndless,  // its end; impact right, its end; falling jet
    16.0f,    kEndless, 30.0f,    20.0f,     // docking flash, launch flame, hand jet, impact
    20.0f,    50.0f,    kEndless, 20.0f,     // shock wave (box 8), crash box (box 41), reticles
    kEndless, kEndless, 20.0f,    kEndless,  // aiming reticle; rings of locked, flash, aiming
};

bool hasModel(int row) { return row <= 3 || row == 25; }

DkBytes rowEffect(int row) {
    const float life = kLife[row];
    const auto shade = static_cast<uint8_t>(96 + row * 4);
    if (!hasModel(row))
        return dkWriteBurstKye(life, DK_BOSS_FINAL_FX_PARTICLE_LIFE, {255, shade, 64, 255},
                               {255, 64, shade, 0});
    // Copies of the row's particle model, shrinking as they fade.
    DkKyeEmitter e;
    e.life = life;
    e.speedMin = 4.0f;
    e.speedRange = 4.0f;
    e.maximum = 6.0f;
    e.rate = 0.5f;
    DkKyeNode emitter = dkKyeEmitterNode(0, e);
    emitter.id = 1;
    DkKyeModel m;
    m.life = DK_BOSS_FINAL_FX_PARTICLE_LIFE;
    m.scaleEnd[0] = m.scaleEnd[1] = m.scaleEnd[2] = 0.25f;
    m.color[0] = {255, 200, shade, 255};
    m.color[1] = {255, 80, 40, 0};
    DkKyeNode copy = dkKyeModelNode(m);
    copy.id = 2;
    emitter.children.push_back(copy);
    return dkWriteKye({emitter});
}

DkBytes modelFile(const std::string& image) {
    return dkWriteModelFile(dkQuadModel(), {dkImageEntry(image)});
}

}  // namespace

float dkBossFinalEffectLife(int row) {
    return row >= 0 && row < DK_BOSS_FINAL_FX_ROWS ? kLife[row] : 0.0f;
}

std::vector<DkArcMember> dkWithBossFinalEffects(std::vector<DkArcMember> members) {
    members.emplace_back("BOSSF_FX_FLAME.ZNO", modelFile("BOSSF_FX_FLAME.GBX"));
    members.emplace_back("BOSSF_FX_JET.ZNO", modelFile("BOSSF_FX_JET.GBX"));
    for (int row = 0; row < DK_BOSS_FINAL_FX_ROWS; ++row) {
        char name[24];
        std::snprintf(name, sizeof name, "BOSSF_FX%02d.KYE", row);
        members.emplace_back(name, rowEffect(row));
    }
    members.emplace_back(
        "BOSSF_FX.KYB",
        dkWriteTextureArchive("BOSSF_FX", dkWriteTwoHalvesGbix(DK_BOSS_FINAL_BEAM_COLOURS[0],
                                                               DK_BOSS_FINAL_BEAM_COLOURS[1])));
    members.emplace_back("BOSSF_FX_FLAME.KYB",
                         dkWriteTextureArchive("BOSSF_FX_FLAME", dkWriteSolidGbix(255, 160, 64)));
    members.emplace_back("BOSSF_FX_JET.KYB",
                         dkWriteTextureArchive("BOSSF_FX_JET", dkWriteSolidGbix(120, 180, 255)));
    return members;
}
