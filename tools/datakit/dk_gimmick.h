// datakit: the common gimmick archives and the third zone's signs.
//
// Each family's files: "_MDL" an archive of its models (member n is draw
// record n, a model chunk file), "_TEX" its texture archive (the TXB bundle,
// then one solid image), "_MTN" an archive of node motions and "_MAT" of
// material motions (member n is motion n, each with its own start and end
// frame, so that a motion that does not loop ends). The item box's models
// tag their meshes with material user values: 0 the box, 64 its frame, 1-5
// the content icons.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

// The file of a gimmick path ("G_COM/GMK/GMK_SPRING_MDL.KYB" and the like),
// or none for a path that is not one of these families'.
std::optional<DkBytes> dkGimmickFile(const std::string& path);
// The member counts of a family's archives ("GMK_SPRING", "MDL"); 0 for none.
int dkGimmickMemberCount(const std::string& stem, const std::string& kind);

// The model files of the families built with option words of their own (the
// freed animals, option 4), for the sample shader archive.
struct DkGimmickModelFile {
    DkBytes file;
    uint32_t optionB;
};
std::vector<DkGimmickModelFile> dkGimmickShaderModelFiles();
