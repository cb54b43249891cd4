// The 568-byte save block, kept raw in the save file.
#pragma once

#include <cstdint>

// Its fields and accessors come with the save module; until then the block is
// only its bytes.
struct GS_SAVE_DATA {
    uint8_t raw[568];
};
static_assert(sizeof(GS_SAVE_DATA) == 568, "the save block is 568 raw bytes");
