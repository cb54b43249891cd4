// An object's collision block: the object as solid ground or wall for the
// others, registered by its owner each frame and tested by the terrain probes.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_work.h"

struct GM_OBJ_COLL_BLOCK {
    GM_OBJ_WORK* owner;
    GM_OBJ_WORK* rider;    // the object standing on it, set by the probes
    GM_OBJ_WORK* toucher;  // the object pushing against it, set by the probes
    GM_OBJ_VEC offset;     // from the owner's position, or absolute with GM_BLOCK_ABSOLUTE
    int16_t left;          // corner relative to that position, pixels
    int16_t top;
    uint32_t flags;  // GM_BLOCK_*
    int16_t baseAngle;
    uint16_t attribute;       // passed to probers like a cell's attribute
    uint8_t* cells;           // 8 bytes a cell in the map's format, or null for a solid box
    uint8_t* cellAngles;      // one byte a cell, or null
    uint8_t* cellAttributes;  // or null
    uint16_t width;           // pixels, multiples of 8 when cells are given
    uint16_t height;
    GM_OBJ_VEC worldPos;  // computed at registration
    int16_t curLeft;      // after flips
    int16_t curTop;
    int32_t worldLeft;  // pixels; right = left + width, bottom = top + height
    int32_t worldTop;
    int32_t worldRight;
    int32_t worldBottom;
    int16_t curAngle;
};

// Block flags (`GM_OBJ_COLL_BLOCK::flags`).
enum : uint32_t {
    GM_BLOCK_MIRROR_X = 0x1,  // used only when the block has no owner
    GM_BLOCK_MIRROR_Y = 0x2,
    GM_BLOCK_TURNED = 0x4,           // probes are made in the block's own frame
    GM_BLOCK_MIRROR_ANGLES = 0x8,    // mirroring also mirrors the cell angles
    GM_BLOCK_ABSOLUTE = 0x10,        // the offset is an absolute position
    GM_BLOCK_NO_OWNER_ANGLE = 0x20,  // the owner's angles are not added
    GM_BLOCK_KEEP_ANGLE = 0x40,      // not reset to the base angle at registration
    GM_BLOCK_NO_ATTRIBUTE = 0x80,    // the attribute is not passed to probers
    GM_BLOCK_DISABLED = 0x100,
    GM_BLOCK_SHARED_CELLS = 0x8000000,   // the cell tables are not freed with the object
    GM_BLOCK_CUR_MIRROR_X = 0x40000000,  // set at registration
    GM_BLOCK_CUR_MIRROR_Y = 0x80000000,
};
