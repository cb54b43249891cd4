// Hit rectangles: boxes attached to objects, registered anew every frame and
// tested group against group in the object manager's collision pass.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_work.h"

struct GM_HIT_RECT;

// On a hit: (this rectangle, the other rectangle).
using GM_HIT_PROC = void (*)(GM_HIT_RECT* self, GM_HIT_RECT* other);
// 0 refuses the hit.
using GM_HIT_ACCEPT_PROC = int (*)(GM_HIT_RECT* self, GM_HIT_RECT* other);

struct GM_HIT_RECT {
    int16_t x0, y0, z0;  // box minimum in pixels, relative to the owner
    int16_t x1, y1, z1;  // box maximum
    GM_OBJ_VEC offset;   // from the owner's position (the box's position when absolute)
    uint32_t flags;      // GM_RECT_*
    GM_OBJ_WORK* owner;  // or null
    GM_HIT_PROC onAttack;
    GM_HIT_PROC onDefend;
    GM_HIT_ACCEPT_PROC accept;
    int16_t atkPower;
    int16_t defPower;
    uint16_t atkBits;       // attack kinds this rectangle deals
    uint16_t immuneBits;    // attack kinds it ignores
    uint8_t group;          // 0 to 7
    uint8_t targets;        // bit g: attacks group g
    uint8_t kindBytes[10];  // free for the kinds
};

// Rectangle flags (`GM_HIT_RECT::flags`).
enum : uint32_t {
    GM_RECT_MIRROR_X = 0x1,      // XOR-ed with the owner's GM_DISP_MIRROR_X
    GM_RECT_MIRROR_Y = 0x2,      // XOR-ed with the owner's GM_DISP_MIRROR_Y
    GM_RECT_ACTIVE = 0x4,        // only active rectangles are registered and tested
    GM_RECT_STAYS = 0x20,        // stays in the pass after a hit
    GM_RECT_NO_ATK_MARK = 0x40,  // on either rectangle: the attacker is not marked
    GM_RECT_NO_DEF_MARK = 0x80,  // on either rectangle: the defender is not marked
    GM_RECT_WAS_HIT = 0x100,     // defender side
    GM_RECT_HAS_HIT = 0x200,     // attacker side
    GM_RECT_CONTACT = 0x400,     // routines once per contact; suppresses both marks
    GM_RECT_DISABLED = 0x800,
    GM_RECT_ABSOLUTE = 0x1000,         // not placed, mirrored or scaled by the owner
    GM_RECT_HIT_PENDING = 0x10000,     // attacker side, settled into HAS_HIT
    GM_RECT_CONTACT_NOW = 0x20000,     // contact mode
    GM_RECT_CONTACT_HELD = 0x40000,    // contact mode
    GM_RECT_ALWAYS_OVERLAP = 0x80000,  // on either rectangle: no box test
};
