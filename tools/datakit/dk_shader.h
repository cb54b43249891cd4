// The standard shader's archive: a KYB archive of our shader blobs, one
// vertex (".VSH") and one pixel (".PSH") member per shader key, named by the
// key's 26 base-32 digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

struct ZUS_OBJECT;
struct ZUS_SHADER_KEY;

// A model of the data set with the option words the game builds it with.
struct DkShaderModel {
    ZUS_OBJECT* object;  // relocated, in place
    uint32_t flagsA;
    uint32_t flagsB;
};

// The member name stem of a key: 26 digits of "0-9A-V", most significant first.
std::string dkShaderKeyName(const ZUS_SHADER_KEY& key);

// Every program the library asks for (the built-in set and the meshes of
// the models) compiled with the game's settings. The library's own request
// functions make the key list, run here without a device. Empty (with a
// message) when a program does not compile or the keys do not fit the cache.
DkBytes dkWriteShaderArchive(const std::vector<DkShaderModel>& models);

// The models of the sample data set that draw with the standard shader
// (writers of sample models add theirs here).
std::vector<DkShaderModel> dkSampleShaderModels();

// Where the game loads the archive from, relative to the data root.
constexpr const char* DK_SHADER_ARCHIVE_PATH = "ZUSTDSHADER/SHADER.KYB";
