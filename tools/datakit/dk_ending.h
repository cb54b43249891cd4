// datakit: the archive the ending stage shares with the third zone's boss
// ("G_ZONE3/BOSS/BOSS03.KYB"). Its first four members are what the ending
// reads: 0 an archive of two models (the figure: the node-helper model, whose
// node 1 carries; the carried object: a quad above its root), 1 their
// texture archive (the TXB bundle, then the images), 2 the figure's motions (the
// node-helper motion), 3 the carried object's motions (0-3, each a turn of
// its root about y over DK_ENDING_CARRIED_MOTION_END frames).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

constexpr const char* DK_ENDING_ARCHIVE_PATH = "G_ZONE3/BOSS/BOSS03.KYB";
// Option word B the game builds the ending set with.
constexpr uint32_t DK_ENDING_OPTION_B = 4;
constexpr int DK_ENDING_CARRIED_MOTIONS = 4;
constexpr float DK_ENDING_CARRIED_MOTION_END = 40.0f;
// The images' colours (0xRRGGBB), left half and right half: the figure's
// nodes 0-2 and the carried quad, which sits this far above its root.
constexpr uint32_t DK_ENDING_FIGURE_COLOURS[3][2] = {
    {0xE0C040, 0xE0C040}, {0x40A0E0, 0x40A0E0}, {0xE05080, 0x8040E0}};
constexpr uint32_t DK_ENDING_CARRIED_COLOURS[2] = {0x40E060, 0xF08030};
constexpr float DK_ENDING_CARRIED_Y = 2.5f;

// The archive for its path, or none for any other path.
std::optional<DkBytes> dkEndingFile(const std::string& path);
// The two models, for the sample shader archive.
std::vector<DkBytes> dkEndingShaderModelFiles();
