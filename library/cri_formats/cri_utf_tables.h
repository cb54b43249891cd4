// Column type table of the @UTF container: the format's own type names and
// the width of a value of each type, in a row or as a constant.
#pragma once

#include <cstdint>

inline constexpr int kCriUtfNumTypes = 12;

inline constexpr const char* kCriUtfTypeNames[kCriUtfNumTypes] = {
    "Uint8",  "Sint8",  "Uint16",  "Sint16",  "Uint32", "Sint32",
    "Uint64", "Sint64", "Float32", "Float64", "String", "VLData",
};

// Indexed by the low four bits of a descriptor's flag byte; codes 12-15 take no room.
inline constexpr uint8_t kCriUtfTypeWidths[16] = {
    1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 4, 8, 0, 0, 0, 0,
};
