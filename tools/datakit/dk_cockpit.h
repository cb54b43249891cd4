// datakit: the cockpit archive "G_COM/CPIT/CPIT_MAIN.KYB" that every stage
// loads: the HUD's members 0-15, the game-over screen's 16-29 and the act
// result's 30-43, each an animation followed by its texture archive.
#pragma once

#include <string>

#include "tools/datakit/datakit.h"

constexpr int DK_COCKPIT_MEMBERS = 44;

// The animation parts of a member (0 for the texture archives).
int dkCockpitPartCount(int member);

DkBytes dkWriteCockpitArchive();
// Writes it under root (a path ending in '/').
bool dkWriteSampleCockpit(const std::string& root);
