// datakit: what the boot loads and the program carries: DXT5 DDS images,
// TXB bundles naming them, the built-in archive, the loading-screen archive
// and the title-card archive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

// A DXT5 DDS file (one level, sides multiples of 4) whose texels take the
// first or the second colour (R5G6B5 and alpha) as `second` says.
DkBytes dkWriteDxt5Dds(uint32_t width, uint32_t height, uint16_t color0, uint8_t alpha0,
                       uint16_t color1, uint8_t alpha1,
                       const std::function<bool(uint32_t x, uint32_t y)>& second);

// A TXB bundle naming the files in order (big-endian words; codes 0).
DkBytes dkWriteTxbNames(const std::vector<std::string>& names);

// A KYB of a TXB bundle "NAME.TXB" naming the images "NAME_00.DDS",
// "NAME_01.DDS" ... (at most ten), then the images.
DkBytes dkWriteTextureArchiveOf(const std::string& name, const std::vector<DkBytes>& images);

// An 8 x 8 opaque white DXT5 image: the plain texture the sample screens'
// parts colour.
DkBytes dkWriteWhiteDds();

// A KYB of a TXB bundle "NAME.TXB" and its one texture "NAME_00.DDS".
DkBytes dkWriteTextureArchive(const std::string& name, uint16_t color);

// The archive built into the program: "WIN_A.TXB" naming "WIN_A_00.DDS",
// a 32 x 32 DXT5 window frame.
DkBytes dkWriteBuiltinArchive();
// "DEMO/LOADING/D_LOADING.KYB": member 0 the animation (parts 0-8, dk_kya's
// sample), member 1 the texture archive.
DkBytes dkWriteLoadingArchive();
// "G_COM/CPIT/CPIT_STARTDEMO.KYB": member 0 the language-neutral animation,
// member 1 its textures, and an animation and a texture archive for each of
// the six languages (members 2-13); the animations are dk_kya's samples.
DkBytes dkWriteStartDemoArchive();

// The boot's files under root (a path ending in '/').
bool dkWriteSampleBoot(const std::string& root);
