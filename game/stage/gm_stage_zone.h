// The zone kind of every stage id: 0 the first zone (and the ending and
// cut-scene stages), 1 the second, 2 the water zone, 3 the fourth, 4 the
// final zone, 5 the special stages.
#pragma once

#include <cstdint>

constexpr int GM_STAGE_COUNT = 30;

inline constexpr int32_t gmStageZoneKind[GM_STAGE_COUNT] = {
    0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 0, 0,
};
