// Item boxes (types 63-67): solid boxes broken by landing on them, rolling
// or homing into them; a broken box shows its content as a rising icon and
// rewards the player who broke it, and stays broken in its record.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_eff_obj.h"

// Contents (the box's and the icon's first general counter).
enum : int32_t {
    GM_GMK_ITEM_SHIELD = 1,
    GM_GMK_ITEM_SPEED_UP = 2,
    GM_GMK_ITEM_INVINCIBLE = 3,
    GM_GMK_ITEM_RINGS = 4,
    GM_GMK_ITEM_LIFE = 5,
};

// By type - 63, the content; and by content, the reward delay (FX32 frames).
constexpr int GM_GMK_ITEM_TYPES = 5;
extern const int32_t gmGmkItemContentOfType[GM_GMK_ITEM_TYPES];
extern const int32_t gmGmkItemRewardDelay[GM_GMK_ITEM_TYPES + 1];

// The type counted for this play: 64 is 67 in super form, 67 is 65 in time
// attack.
uint32_t gmGmkItemContentType(uint32_t type);
// The content of a type for this play, 0 for a type that is not a box.
int32_t gmGmkItemContentFor(uint32_t type);

struct GM_GMK_ITEM_WORK {
    GM_GMK_WORK gmk;       // work0: the content; com.attachObj: the breaker
    GM_OBJ_WORK* sparkle;  // the box's sparkle effect while it lives
    FX32 rewardDelay;      // frames
};

struct GM_GMK_ITEM_ICON_WORK {
    GM_EFF_OBJ eff;  // work0: the content
    GM_OBJ_MODEL model;
    FX32 life;  // frames, once it stopped rising
};

// Draws only the meshes whose material tag is 0, 64 or the content, the
// content given as the word.
struct ZUS_DRAW_CONTEXT;
int gmGmkItemNodeFilter(ZUS_DRAW_CONTEXT* context, uintptr_t content);

GM_OBJ_WORK* gmGmkItemCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkItemBuild();
void gmGmkItemRelease();
extern GM_GMK_FAMILY gmGmkItemFamily;
