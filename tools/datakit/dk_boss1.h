// datakit: the zone-1 boss's archive "G_ZONE1/BOSS/BOSS01.KYB": the body,
// weapon and rider models with two-coloured textures, their motion
// archives, the shockwave effects and the effect models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/datakit/datakit.h"

// Node counts and where the parts and effects sit (pixels from the body's
// origin, y up).
constexpr int DK_BOSS1_BODY_NODES = 14;
constexpr int DK_BOSS1_WEAPON_NODES = 12;
constexpr int DK_BOSS1_RIDER_NODES = 2;
constexpr float DK_BOSS1_WEAPON_NODE_Y = -20.0f;  // body node 13
constexpr float DK_BOSS1_RIDER_NODE_Y = 20.0f;    // body node 11
// Texels of each model's texture: left half, right half (0xRRGGBB).
constexpr uint32_t DK_BOSS1_BODY_COLOURS[2] = {0xC03020, 0x20C040};
constexpr uint32_t DK_BOSS1_WEAPON_COLOURS[2] = {0x808080, 0x2040C0};
constexpr uint32_t DK_BOSS1_RIDER_COLOURS[2] = {0xE0C020, 0x8020C0};
// The end frame of motion n of each model.
float dkBoss1MotionEnd(int model, int n);

DkBytes dkWriteBoss1Archive();
// The boss archive for its path, else nothing (the stage-3 act is the act
// file zone1boss.act).
std::optional<DkBytes> dkBoss1File(const std::string& path);
