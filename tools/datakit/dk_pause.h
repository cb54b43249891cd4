// datakit: the pause menu's nine files under "G_COM/MENU/" (four 2D
// animations as loose KYA files and the texture archives beside them) and the
// special stages' message archives. Every animation is a flat-coloured
// rectangle centred on the origin (the menu and the window place them), its
// colour telling file and animation apart.
#pragma once

#include <cstdint>
#include <string>

#include "tools/datakit/datakit.h"

// Animation files 0-3: "G_PAUSE.KYA" (ids 0-5), "G_PAUSE_L.KYA" (0-11),
// "G_PAUSE_P.KYA" (0-1), "G_PAUSE_P_L.KYA" (0-15).
int dkPauseAnimCount(int file);
// The colour (0xRRGGBB) of an animation, and its size.
uint32_t dkPauseColour(int file, int anim);
void dkPauseSize(int file, int anim, float* width, float* height);

// The special stages' message parts: colour of part 0-1 of a language at
// frame 0-1.
uint32_t dkMessageColour(int language, int part, int time);

// The bytes of a pause file or of the special stages' message archives
// ("G_SS/MSG/G_MSG_SS.KYB", "G_SS/MSG/G_MSG_SS_key.KYB"); false when the path is none of them.
bool dkPauseFile(const std::string& path, DkBytes* bytes);
