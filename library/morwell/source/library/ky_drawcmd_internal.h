// Helpers the draw-command sources share.
#pragma once

#include <cstdint>

// Draw-scratch memory, or null when it does not fit: a draw that cannot get
// its room is skipped rather than drawn from the shared overflow sink.
void* kyDrawScratchTake(uint32_t size);
// A depth value x 100 truncated toward zero, held within the s32 range.
int32_t kyDrawSortKey(float depth);
