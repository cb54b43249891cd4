// datakit: the zone-4 boss's archive "G_ZONE4/BOSS/BOSS04.KYB": the body,
// mounted part, ball and four bomb models with two-coloured textures, their
// motion archives, ten short effects and the effects' texture archive; and
// what the stage-15 act "G_ZONE4/MAP/ZONE4BOSS_MAP.KYB" (the arena, the run
// stretch whose blocks repeat with the run's loop window, the capsule) is
// laid out for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The stage-15 act (the act file zone4boss.act): 76 x 8 blocks, the floor's top at y 320 (the body rests
// at 280 px with its boxes reaching 40 px lower). From column 23 on both
// grids repeat every 23 blocks (1472 px, the loop window 2500-3972), so the
// run's jump back by the window shows the same blocks.
constexpr int DK_BOSS4_ACT_BLOCKS = 76;
constexpr int DK_BOSS4_ACT_FLOOR_Y = 320;
constexpr int DK_BOSS4_REPEAT_BLOCKS = 23;
constexpr int DK_BOSS4_REPEAT_FROM = 23;
// The boss archive for its path, else nothing.
std::optional<DkBytes> dkBoss4File(const std::string& path);
