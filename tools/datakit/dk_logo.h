// datakit: the start-up screens' archives (studio logo, rating logos, the
// start-up notices, the controls explanations), each a KYB of a 2D animation
// (member 0) and its texture archive (member 1). Every part is a rectangle of
// the white texture in a colour of its own, so a probe tells archive and part
// apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

struct DkLogoArchive {
    std::string path;
    int parts;
};

// Every start-up archive of the sample, with its part count.
std::vector<DkLogoArchive> dkLogoArchives();
// Where part p stands (centre, size) on the 1280 x 720 screen.
void dkLogoPartRect(int part, float* x, float* y, float* w, float* h);
// The colour (0xRRGGBB) of part p of the archive at the path.
uint32_t dkLogoPartColour(const std::string& path, int part);
DkBytes dkWriteLogoArchive(const std::string& path, int parts);
// Writes them all under root (a path ending in '/').
bool dkWriteSampleLogos(const std::string& root);
