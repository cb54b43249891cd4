// datakit: the zone-2 boss's archive "G_ZONE2/BOSS/BOSS02.KYB": the bomb,
// body and rider models with two-coloured textures, their motion archives,
// the body's material motion, the route-dash effect model, eight effects and
// the two effect-texture archives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/datakit/datakit.h"

// The body: 21 nodes; node 2 carries the rider, jet and effects, nodes 3-15
// are the claw chain (each the child of the one before), node 20 the bomb
// hook. Pixels from the body's origin as a play draws the model (its world
// scale), y up.
constexpr int DK_BOSS2_BOMB_NODES = 2;
constexpr int DK_BOSS2_BODY_NODES = 21;
constexpr int DK_BOSS2_RIDER_NODES = 2;
constexpr float DK_BOSS2_RIDER_NODE_Y = 20.0f;  // body node 2
constexpr float DK_BOSS2_CLAW_Y = -24.0f;       // body node 3
constexpr float DK_BOSS2_CLAW_STEP = -1.0f;     // nodes 4-15, each below the one before
constexpr float DK_BOSS2_BOMB_NODE_Y = -20.0f;  // body node 20
// Texels of each model's texture: left half, right half (0xRRGGBB).
constexpr uint32_t DK_BOSS2_BOMB_COLOURS[2] = {0x303030, 0xE0E020};
constexpr uint32_t DK_BOSS2_BODY_COLOURS[2] = {0x2040C0, 0xC06020};
constexpr uint32_t DK_BOSS2_RIDER_COLOURS[2] = {0xE0C020, 0x8020C0};
// The end frame of motion n of the body (0) and the rider (1).
float dkBoss2MotionEnd(int model, int n);

DkBytes dkWriteBoss2Archive();
// The boss archive for its path, else nothing (the stage-7 act is the act
// file zone2boss.act).
std::optional<DkBytes> dkBoss2File(const std::string& path);
