// datakit: the zone-3 boss's motions in the archive it shares with the
// ending ("G_ZONE3/BOSS/BOSS03.KYB"): members 0 and 1 (the two models and
// their textures) are the ending's; the boss adds the motion numbers its
// tables play after the ending's own members of the two motion archives.
#pragma once

#include <vector>

#include "tools/datakit/datakit.h"

// The motion archives' members the boss adds: model 0 the body (members 1-8),
// model 1 the mounted part (members 4-12); `stem` names them.
std::vector<DkArcMember> dkBoss3MotionMembers(int model, const std::string& stem);
// The end frame of the boss's motion n of the model (each its own length).
float dkBoss3MotionEnd(int model, int n);
