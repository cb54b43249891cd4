// The third zone's fuse chains (types 305-307 and 318-320): an ignition
// piece, fuse pieces and a bundle of dynamite linked by the fuse table, and
// the rock wall that the dynamite of its group and number breaks for good.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

constexpr int GM_GMK_FUSE_GROUPS = 32;
constexpr int GM_GMK_FUSE_PIECES = 32;

// Per group: the piece object of each number (null none), the lit flag (1
// once the ignition piece was touched) and the number of the dynamite that
// exploded last (-1 none after a clear is not used: 0 is the cleared value).
struct GM_GMK_FUSE_GROUP {
    GM_OBJ_WORK* piece[GM_GMK_FUSE_PIECES];
    int32_t lit;
    int32_t exploded;
};
struct GM_GMK_FUSE_TABLE {
    GM_GMK_FUSE_GROUP group[GM_GMK_FUSE_GROUPS];
};
extern GM_GMK_FUSE_TABLE gmGmkFuseTable;

// Kind flags of a piece (GM_GMK_DYNAMITE_WORK::kind).
enum : uint32_t {
    GM_GMK_FUSE_IGNITION = 0x1,
    GM_GMK_FUSE_SAME_SIDE = 0x2,
    GM_GMK_FUSE_DYNAMITE = 0x4,
    GM_GMK_FUSE_WALL = 0x8,
    GM_GMK_FUSE_BURNING = 0x10,
    GM_GMK_FUSE_BLAST_UP = 0x80,
};

struct GM_GMK_DYNAMITE_WORK {
    GM_GMK_WORK gmk;  // work0: the dynamite's fuse countdown; work1: its glow countdown
    int32_t group;
    int32_t number;
    uint32_t kind;
    int16_t entry;  // side index 0-3 (the raw nibble for ignition and dynamite)
    int16_t exit;
    int32_t counter;    // parameter byte 2
    int32_t blastHide;  // the rock wall's delay too
    int32_t blastEnd;
    GS_SE_PLAYER* se;  // the "Fuse" cue's player, null none
};

// The spark's position on its piece (FX32, relative to the piece) at t.
struct GM_GMK_FUSE_POINT {
    FX32 x, y;
};
GM_GMK_FUSE_POINT gmGmkDynamiteSparkOffset(uint32_t kind, int32_t entry, int32_t exit, float t);
// The wall's blast rectangle row (0-15): corners in px.
struct GM_GMK_FUSE_BLAST_ROW {
    int16_t x0, y0, x1, y1;
};
extern const GM_GMK_FUSE_BLAST_ROW gmGmkDynamiteBlastRows[16];

GM_OBJ_WORK* gmGmkDynamiteCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkDynamiteWallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkDynamiteTouch(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkDynamiteClearTable();
void gmGmkDynamiteBuild();
void gmGmkDynamiteRelease();
extern GM_GMK_FAMILY gmGmkDynamiteFamily;
