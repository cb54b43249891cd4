// The fully solid cell table the gimmicks' collision blocks share: every
// 8 x 8 cell full in height and width. It is static, so a block that uses it
// carries GM_BLOCK_SHARED_CELLS and no release frees it.
#pragma once

#include <cstdint>

struct GM_OBJ_COLL_BLOCK;

// Sized for the largest block any family gives it: 256 x 32 px.
constexpr int GM_GMK_SOLID_CELLS = (256 / 8) * (32 / 8);

// The table (GM_GMK_SOLID_CELLS cells of 8 bytes, every byte 0x88).
uint8_t* gmGmkSolidCells();

// A block of w x h pixels can use the table: whole cells, and no more than it holds.
constexpr bool gmGmkSolidCellsFit(int32_t w, int32_t h) {
    return w > 0 && h > 0 && w % 8 == 0 && h % 8 == 0 && (w / 8) * (h / 8) <= GM_GMK_SOLID_CELLS;
}

// The block reads the shared table (and never frees it).
void gmGmkUseSolidCells(GM_OBJ_COLL_BLOCK* block);
