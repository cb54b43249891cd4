// The shared fully solid cell table.
#include "game/gimmick/gm_gmk_solid.h"

#include "game/include/gm_obj_coll_block.h"

namespace {

// Constant-initialised: full before any object exists.
struct SolidCells {
    uint8_t bytes[GM_GMK_SOLID_CELLS * 8];
    constexpr SolidCells() : bytes() {
        for (uint8_t& b : bytes)
            b = 0x88;
    }
};
SolidCells solidCells;

}  // namespace

uint8_t* gmGmkSolidCells() { return solidCells.bytes; }

void gmGmkUseSolidCells(GM_OBJ_COLL_BLOCK* block) {
    block->cells = solidCells.bytes;
    block->flags |= GM_BLOCK_SHARED_CELLS;
}
