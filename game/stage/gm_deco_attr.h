// The decorations' attribute table: per type 0-199 everything the creators
// and routines read (models, display flags, motions, materials, parameters,
// decoration flags, routines, offset, angle, touch box, layer).
#pragma once

#include <array>
#include <cstdint>

#include "game/include/gm_fx32.h"
#include "game/include/gm_hit_rect.h"
#include "game/include/gm_obj_work.h"
#include "game/stage/gm_evt.h"

struct GS_TASK_HEADER;

struct GM_DECO_ATTR {
    int32_t model[2];     // in the type's model set, -1 none (effect types: zone effect indices)
    uint32_t disp;        // ORed into the display flags
    int32_t motion[2];    // node motion member of each model, -1 none
    int32_t material[2];  // material motion member of each model, -1 none
    int32_t param1;       // into work0
    int32_t param2;       // into work1
    uint32_t decoFlags;   // GM_DECO_*
    GM_OBJ_PROC state;
    GM_OBJ_PROC post;  // none for every type
    GM_HIT_PROC touch;
    GM_OBJ_PROC draw;
    void (*release)(GS_TASK_HEADER* header);
    FX32 offset[3];  // x, y added to the spawn position; z the depth
    int16_t angle;
    int16_t box[2];  // touch box width and height, pixels
    int32_t layer;   // draw layer of the models, 0 the object layer
};

extern const std::array<GM_DECO_ATTR, GM_DECO_TYPE_COUNT> gmDecoAttrTable;
