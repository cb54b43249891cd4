// datakit: the bare act, written for every zone act's map archive that has no
// act of its own yet, so that a play can go from act to act: a flat floor,
// the start position, a ring line and the goal panel near the end.
#pragma once

#include <optional>
#include <string>

#include "tools/datakit/datakit.h"

// The bare act's map archive for an act map path of the four zones
// ("G_ZONEz/MAP/ZONEz..._MAP.KYB"); nothing for any other path.
std::optional<DkBytes> dkBareActFile(const std::string& path);
