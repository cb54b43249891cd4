// datakit: the final boss's effect files in its archive, members 9-49: the
// two particle models (9 the launch flame's, 10 the jets'), one effect per
// row of the boss's effect table (row r is member 11 + r) and the three
// texture archives (47 the effects' own, whose strip the turret's beam
// scrolls; 48 the launch flame's; 49 the jets').
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/datakit.h"

constexpr int DK_BOSS_FINAL_FX_FIRST_MEMBER = 9;
constexpr int DK_BOSS_FINAL_FX_ROWS = 36;
constexpr int DK_BOSS_FINAL_FX_ROW_MEMBER = 11;  // row 0's effect
constexpr int DK_BOSS_FINAL_FX_TEX_MEMBER = 47;  // then 48, 49
// How long a particle of the effects lives (frames).
constexpr float DK_BOSS_FINAL_FX_PARTICLE_LIFE = 10.0f;
// The beam strip's two halves along its length (0xRRGGBB).
constexpr uint32_t DK_BOSS_FINAL_BEAM_COLOURS[2] = {0x00C800, 0x0000C8};

// How long row r's effect emits (frames); -1 for the effects the boss keeps
// going until it stops them (they end a particle's life after the stop).
float dkBossFinalEffectLife(int row);

// The archive's members 0-8 with the effect members 9-49 after them.
std::vector<DkArcMember> dkWithBossFinalEffects(std::vector<DkArcMember> members);
