// The item boxes' contents by type and the reward delays by content.
#include "game/gimmick/gm_gmk_item.h"

// 63 speed-up, 64 invincibility, 65 ten rings, 66 shield, 67 extra life.
constexpr int32_t gmGmkItemContentOfType[GM_GMK_ITEM_TYPES] = {
    GM_GMK_ITEM_SPEED_UP, GM_GMK_ITEM_INVINCIBLE, GM_GMK_ITEM_RINGS,
    GM_GMK_ITEM_SHIELD,   GM_GMK_ITEM_LIFE,
};

// Invincibility and the extra life on the next frame, the others after 60.
constexpr int32_t gmGmkItemRewardDelay[GM_GMK_ITEM_TYPES + 1] = {
    60 * 4096, 60 * 4096, 60 * 4096, 1, 60 * 4096, 1,
};
