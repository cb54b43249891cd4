// The gimmicks' collision blocks: the placing of a block on its owner, and
// the fully solid cell table they share (every 8 x 8 cell full in height and
// width; static, so a block that uses it carries GM_BLOCK_SHARED_CELLS and no
// release frees it).
#pragma once

#include <cstdint>

struct GM_OBJ_COLL_BLOCK;
struct GM_OBJ_WORK;

// Sized for the most cells any family's block takes: the moving wall's
// 192 x 256 px (a 256 x 32 px wall takes fewer).
constexpr int GM_GMK_SOLID_CELLS = (192 / 8) * (256 / 8);

// The table (GM_GMK_SOLID_CELLS cells of 8 bytes, every byte 0x88).
uint8_t* gmGmkSolidCells();

// A block of w x h pixels can use the table: whole cells, and no more than it holds.
constexpr bool gmGmkSolidCellsFit(int32_t w, int32_t h) {
    return w > 0 && h > 0 && w % 8 == 0 && h % 8 == 0 && (w / 8) * (h / 8) <= GM_GMK_SOLID_CELLS;
}

// The block reads the shared table (and never frees it).
void gmGmkUseSolidCells(GM_OBJ_COLL_BLOCK* block);
// The owner's block: solid, width x height pixels with its corner at (left, top).
void gmGmkSetBlock(GM_OBJ_COLL_BLOCK* block, GM_OBJ_WORK* owner, int16_t left, int16_t top,
                   uint16_t width, uint16_t height);
