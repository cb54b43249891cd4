// datakit: a stage's files. The stage writer walks the stage loader's own
// asset tables for a stage (both input devices' gimmick lists, every player
// row, the boss-data rows the stage loads) and writes every file they name,
// plus the pause menu's files, which every stage loads. Files no reader of
// the tree uses yet are valid empty archives; the ring files, the effect
// archives, the cockpit, the common menu archives and the first act's map
// and attribute archives hold what their readers need.
#pragma once

#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

// The paths of the stage's files, each once, in load order.
std::vector<std::string> dkStageFilePaths(int stage);
// What datakit writes for one of those paths.
DkBytes dkStageFile(const std::string& path);
// The nine pause-menu files for every language.
std::vector<std::string> dkPauseFilePaths();
// Writes the stage's files under root (a path ending in '/'); false (with a
// message) for a stage id outside 0-29 or a file that was not written.
bool dkWriteStageFiles(const std::string& root, int stage);
