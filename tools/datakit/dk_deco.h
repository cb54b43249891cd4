// datakit: the decorations' archive and the water surface's archive.
//
// Formats written here:
// - the decoration archive ("G_ZONEn/DECO/DECO_ZONEn.KYB"): member 0 an
//   archive of set A's models, member 1 their texture archive (its member 0
//   the TXB bundle, whose first texture is the glow's), member 2 an archive
//   of node motions, member 3 one of material motions, member 4 set B's
//   models, member 5 their texture archive;
// - the water surface's archive ("GMK_WATER_SF_MDL.KYB"): members 0 and 1 the
//   front and back strip models, 2 and 3 their material motions, 4 the
//   offset map (a 32-bit TGA whose alpha and blue shift the picture), 5 the
//   gray map (a 32-bit TGA, top at the water line).
#pragma once

#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

DkBytes dkSampleDecoArchive();
DkBytes dkSampleWaterArchive();
// Offset and gray maps of one value each (the pixel tests' fixtures).
DkBytes dkWaterArchive(uint8_t offsetAlpha, uint8_t offsetBlue, uint8_t gray);
// The model files of both archives with their build option B (for the
// shader archive).
struct DkDecoModelFile {
    DkBytes file;
    uint32_t optionB;
};
std::vector<DkDecoModelFile> dkSampleDecoModelFiles();
// The decoration archive's and the water archive's stage paths, or false.
bool dkDecoStageFile(const std::string& path, DkBytes* out);
