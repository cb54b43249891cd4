// The spike kinds: direction, block, hurt box and angles by spawn type.
#include "game/gimmick/gm_gmk_spine.h"

const GM_GMK_SPINE_KIND gmGmkSpineKinds[6] = {
    {91, 0, 24, 30, -8, -32, -8, 15, -33, -8, 0x0000, 0x0000},
    {92, 1, 40, 30, -36, -16, -37, -8, -8, 4, 0x4000, 0xC000},
    {93, 2, 32, 32, -16, 0, -12, 12, 8, 32, 0x8000, 0x8000},
    {94, 3, 40, 28, -4, -16, 8, 37, -6, 4, 0xC000, 0x4000},
    {97, 4, 24, 32, -8, -32, -8, 15, -33, -8, 0x0000, 0x0000},
    {98, 5, 32, 32, -16, 0, -14, 14, 2, 32, 0x8000, 0x8000},
};
