// The shared fully solid cell table.
#include "game/gimmick/gm_gmk_solid.h"

#include "game/include/gm_obj_coll_block.h"

namespace {

// Constant-initialised: full before any object exists.
struct SolidCells {
    // 24 x 32 = 768 cells, so 6144 bytes.
    uint8_t bytes[GM_GMK_SOLID_CELLS * 8];
    constexpr SolidCells() : bytes() {
        for (uint8_t& b : bytes)
            b = 0x88;
    }
};
// Not const, because callers get a plain pointer to it; a write through that pointer would change
// every block that shares the table.
SolidCells solidCells;

}  // namespace

uint8_t* gmGmkSolidCells() { return solidCells.bytes; }

// Sets only owner and extent; the cells have to be chosen separately, as by gmGmkUseSolidCells.
void gmGmkSetBlock(GM_OBJ_COLL_BLOCK* block, GM_OBJ_WORK* owner, int16_t left, int16_t top,
                   uint16_t width, uint16_t height) {
    block->owner = owner;
    block->left = left;
    block->top = top;
    block->width = width;
    block->height = height;
}

void gmGmkUseSolidCells(GM_OBJ_COLL_BLOCK* block) {
    block->cells = solidCells.bytes;
    block->flags |= GM_BLOCK_SHARED_CELLS;
}
