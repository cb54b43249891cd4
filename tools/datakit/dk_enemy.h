// datakit: the enemy kinds' archives and the sample act's enemy records.
//
// Paths and slots come from the game's kind table. The spike ball, the
// walker and the jumping fish have real files: "_MDL" an archive of models
// (member n is draw record n), "_TEX" the texture archive (the TXB bundle,
// then one solid image), "_MTN" the node motions (member n is motion n, each
// with its own start and end frame, so that a motion that does not loop
// ends); the spike ball's last motion member is a material motion. Every
// other kind's files stay empty archives until the kind is built.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

// Option word B the game builds the enemy sets with.
constexpr uint32_t DK_ENEMY_OPTION_B = 4;
// The spike ball model's nodes: node 1 carries the spikes (scaled by the
// motions), node 7 stands DK_ENEMY_TOLV_NODE7_Y pixels above the centre.
constexpr int DK_ENEMY_TOLV_NODES = 8;
constexpr float DK_ENEMY_TOLV_NODE7_Y = 16.0f;
// Colours (0xRRGGBB) of the kinds' images.
constexpr uint32_t DK_ENEMY_TOLV_COLOUR = 0x9030C0;
constexpr uint32_t DK_ENEMY_BELUTA_COLOUR = 0x30A0F0;
constexpr uint32_t DK_ENEMY_FESK_COLOUR = 0xF08020;
constexpr uint32_t DK_ENEMY_TIRN_COLOUR = 0xA07030;
constexpr uint32_t DK_ENEMY_ZOPRIM_COLOUR = 0x20C060;
constexpr uint32_t DK_ENEMY_ZOPZOP_COLOUR = 0xE02060;
constexpr uint32_t DK_ENEMY_VOSH_COLOUR = 0x6060F0;
constexpr uint32_t DK_ENEMY_VORDEL_COLOUR = 0xF0E040;
constexpr uint32_t DK_ENEMY_WEPA_COLOUR = 0xE04020;
constexpr uint32_t DK_ENEMY_NUSK_COLOUR = 0x40D0D0;
// The crab: its nodes, and how far (model units) its strike swings the claw
// node 16 forward.
constexpr int DK_ENEMY_WEPA_NODES = 17;
constexpr float DK_ENEMY_WEPA_REACH = 4.0f;
// The orb spike model: a square of this half size (pixels) on its position.
constexpr float DK_ENEMY_ORB_SPIKE_HALF = 4.0f;
constexpr uint32_t DK_ENEMY_DURAX_COLOUR = 0xD04040;
constexpr uint32_t DK_ENEMY_WALDIX_COLOUR = 0x80C0F0;
constexpr uint32_t DK_ENEMY_PLENTH_COLOUR = 0xB0B030;
constexpr uint32_t DK_ENEMY_QUIB_COLOUR = 0x40C060;
// The flying gunner's nodes (7 and 8 the engines, 4 the muzzle) and the
// homing flyer's (2 its eye).
constexpr int DK_ENEMY_DURAX_NODES = 9;
constexpr int DK_ENEMY_QUIB_NODES = 3;

// The file of an enemy path ("G_COM/ENE/ENE_TOLV_MDL.KYB" and the like), or
// none for a path that is not one of the built kinds' files.
std::optional<DkBytes> dkEnemyFile(const std::string& path);
// The models of the built kinds, for the sample shader archive.
std::vector<DkBytes> dkEnemyShaderModelFiles();
// The glass enemy's glass model, which builds with option word B
// DK_ENEMY_GLASS_OPTION_B (user texture 0: the scene copy).
constexpr uint32_t DK_ENEMY_GLASS_OPTION_B = 0x4000004;
std::vector<DkBytes> dkEnemyGlassShaderModelFiles();
