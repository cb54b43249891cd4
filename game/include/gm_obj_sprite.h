// The 2D sprite record an object may carry: a runtime 2D animation of a
// part or a node tree of KYA data, its texture list (given, or loaded by
// the record's own loader) and its time.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_txblist.h"

struct KY_ANIM2D_NODE;
struct ZUS_TEXLIST;

struct GM_OBJ_SPRITE {
    uint32_t flags;  // GM_SPRITE_*
    KY_ANIM2D_NODE* anim;
    KY_TXB_LIST loader;    // the textures loaded for the record; its request -1 when none
    ZUS_TEXLIST* texList;  // used by the animation
    void* animData;        // KYA data
    uint32_t spare;
    int32_t part;  // part or node index
    float time;    // animation time last set
    float timeScale;
    int32_t asNode;  // non-zero: a node tree with its children; zero: one part
    int32_t word0;   // colour multiply of the sprite's compose entry (0xRRGGBBAA)
    int32_t word1;   // colour add
};

// Sprite flags (`GM_OBJ_SPRITE::flags`).
enum : uint32_t {
    GM_SPRITE_READY = 0x20000000,
    GM_SPRITE_WAITING = 0x40000000,  // waiting for the loader's textures
    GM_SPRITE_ARCHIVE = 0x80000000,  // the data belongs to an archive
};
