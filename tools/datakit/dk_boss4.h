// datakit: the zone-4 boss's archive "G_ZONE4/BOSS/BOSS04.KYB": the body,
// mounted part, ball and four bomb models with two-coloured textures, their
// motion archives, ten short effects and the effects' texture archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/datakit/datakit.h"

constexpr int DK_BOSS4_BODY_NODES = 11;
constexpr int DK_BOSS4_PART_NODES = 10;
// Where the body's nodes 2, 5, 6, 7 and 10 and the part's nodes 6 and 9 sit
// (pixels from the model's origin, y up).
constexpr float DK_BOSS4_BODY_NODE2_Y = 16.0f;
constexpr float DK_BOSS4_PART_NODE9_X = -12.0f;
constexpr float DK_BOSS4_PART_NODE6_X = 12.0f;
// Texels of each model's texture: left half, right half (0xRRGGBB).
constexpr uint32_t DK_BOSS4_BODY_COLOURS[2] = {0x3050C0, 0xC0C030};
// The end frame of motion n of each model (0 body, 1 part, 3 bombs).
float dkBoss4MotionEnd(int model, int n);
// The frames each of the ten effects (slots 811-820) lasts.
float dkBoss4EffectLife(int slot);

DkBytes dkWriteBoss4Archive();
// The archive for its path, else nothing.
std::optional<DkBytes> dkBoss4File(const std::string& path);
