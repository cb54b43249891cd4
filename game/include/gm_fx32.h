// The game's fixed-point value: signed 32-bit with 12 fraction bits (4096 =
// 1.0). Positions, speeds and scales of objects are in it; the arithmetic on
// it is in game/system/object/gs_fx.h.
#pragma once

#include <cstdint>

typedef int32_t FX32;
