// datakit: the final boss's archive "G_ZONEF/BOSS/BOSS05.KYB": the eight
// models (turret, body, pilot, hand, cover, three floor blocks) with their
// textures, the motion archives of body, pilot and hand, and the material
// motions of cover and floor blocks.
#pragma once

#include <optional>
#include <string>

#include "tools/datakit/datakit.h"

constexpr int DK_BOSS_FINAL_BODY_NODES = 32;
constexpr int DK_BOSS_FINAL_HAND_NODES = 4;
// The highest motion number each animated model plays.
constexpr int DK_BOSS_FINAL_BODY_MOTIONS = 43;
constexpr int DK_BOSS_FINAL_PILOT_MOTIONS = 5;
constexpr int DK_BOSS_FINAL_HAND_MOTIONS = 10;
// Where the body's cockpit node (2) stands: pixels from the origin, y up.
constexpr float DK_BOSS_FINAL_COCKPIT_Y = 60.0f;

// The end frame of the body's motion n.
float dkBossFinalMotionEnd(int n);

DkBytes dkWriteBossFinalArchive();
// The archive for its path, else nothing.
std::optional<DkBytes> dkBossFinalFile(const std::string& path);
