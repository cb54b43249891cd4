// datakit: the fourth zone's gear archive and the sample act of the gear
// machine and the belts.
//
// GMK_GEAR ("G_ZONE4/GMK/GMK_GEAR.KYB", 19 members): members 0, 2, ..., 14
// the turning gear's collision cells for its eight tooth steps (a 176 x 176
// px block of 22 x 22 cells, 8 bytes a cell in the terrain cell format of
// dk_coll.h: eight teeth, each step turned by 1/64 of a turn), the odd
// members 1-15 unused (8 zero bytes), member 16 the cells of a solid disc of
// radius 80 px, member 17 its cell angles (one byte a cell), member 18 a TXB
// bundle of one texture (the wheel's, "GMK_GEAR.GBX").
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tools/datakit/datakit.h"

// The archive; members beyond `members` are left out and every cell table is
// cut to `cellBytes` when given (a short archive for the refusal tests).
DkBytes dkGearArchive(int members = 19, size_t cellBytes = 0);
// The file of a gear path, or none.
std::optional<DkBytes> dkGearFile(const std::string& path);
