// datakit: the zone-3 boss's motions in the archive it shares with the
// ending ("G_ZONE3/BOSS/BOSS03.KYB"): members 0 and 1 (the two models and
// their textures) are the ending's; the boss adds the motion numbers its
// tables play after the ending's own members of the two motion archives.
// The stage-11 act (the entrance, the chase route, the pillar arena and the
// capsule beyond it) is the act file zone3boss.act; what its tests rely on
// is below.
#pragma once

#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

// The motion archives' members the boss adds: model 0 the body (members 1-8),
// model 1 the mounted part (members 4-12); `stem` names them.
std::vector<DkArcMember> dkBoss3MotionMembers(int model, const std::string& stem);
// The end frame of the boss's motion n of the model (each its own length).
float dkBoss3MotionEnd(int model, int n);

// The stage-11 act's map: 64 blocks (4096 px), the floor's top at y 384.
constexpr int DK_BOSS3_ACT_BLOCKS = 64;
// The act's arena: the pillar controller's position (the pillars fill
// x 2880-3200; the shutters stand at 2864 and 3216) and the stage limits the
// arena's set area closes (their middle is the arena's centre, x 3040).
constexpr int DK_BOSS3_ARENA_X = 2880;
constexpr int DK_BOSS3_ARENA_Y = 192;
constexpr int DK_BOSS3_ARENA_LEFT = 2848;
constexpr int DK_BOSS3_ARENA_RIGHT = 3232;
