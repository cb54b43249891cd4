// datakit: the special-stage sample act (stage 21): the sample map with a
// maze of the special stages' gimmicks, and the stage's map files.
#pragma once

#include <optional>
#include <string>

#include "tools/datakit/datakit.h"

// Map records of the stage-21 act (the text syntax of dk_objgrid.h).
std::string dkSsSampleActObjects();
// The stage-21 act's map files ("G_SS/MAP/SS1_MAP.KYB" and the shared
// block, collision and far files); none for any other path.
std::optional<DkBytes> dkSsStageFile(const std::string& path);
