// Breakable walls (types 134-138, 140, 272 and the block 143) and breakable
// objects (type 130): solid until the player comes at them in a breaking
// motion, then pressed in and burst into tumbling pieces.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// ---- walls ----

// Kinds: side wall, floor or ceiling, block broken from below.
enum : int32_t {
    GM_GMK_BWALL_SIDE = 0,
    GM_GMK_BWALL_FLOOR = 1,
    GM_GMK_BWALL_BLOCK = 2,
};
// Break flags: each bars a group of motions (for the block, bit 0 asks for
// the cannon shot instead).
enum : uint16_t {
    GM_GMK_BWALL_NO_ROLL = 0x1,  // motions 26, 27, 29-31
    GM_GMK_BWALL_NO_39 = 0x2,
    GM_GMK_BWALL_NO_RUN = 0x4,  // motions 21, 22
};

struct GM_GMK_BWALL_TYPE {
    uint16_t type;
    int32_t variant;
    int32_t kind;
};
extern const GM_GMK_BWALL_TYPE gmGmkBWallTypes[8];
// Model index by zone kind 0-3 and variant 0-7.
extern const int8_t gmGmkBWallModels[4][8];

struct GM_GMK_BWALL_GEOMETRY {
    int16_t left, top;
    uint16_t width, height;
    int16_t x0, y0, x1, y1;  // contact rectangle
};
extern const GM_GMK_BWALL_GEOMETRY gmGmkBWallGeometry[3];

// A debris row: model (draw record of the wall set), place, flight angle,
// spin angle and speed in pixels a frame.
struct GM_GMK_BWALL_DEBRIS {
    uint16_t model;
    int16_t x, y;
    uint16_t angle;
    uint16_t spin;
    uint16_t speed;
};
struct GM_GMK_BWALL_DEBRIS_LIST {
    const GM_GMK_BWALL_DEBRIS* rows;  // null: no debris
    int32_t count;
};
// By zone kind 0-3 and variant 0-7.
extern const GM_GMK_BWALL_DEBRIS_LIST gmGmkBWallDebris[4][8];

struct GM_GMK_BWALL_WORK {
    GM_GMK_WORK gmk;
    int32_t kind;
    int32_t variant;
    int32_t touched;    // the contact ran this frame
    int16_t direction;  // 0 none, 1 player left, 2 right, 3 above, 4 below; negative: breaks
    uint16_t breakFlags;
};

struct GM_GMK_PIECE_WORK {
    GM_OBJ_WORK obj;
    GM_OBJ_MODEL model;
    uint16_t angle;    // flight angle
    int16_t lifetime;  // frames
};
// A plain effect-class object (group 3, priority 0x1A00, class 5, standard
// draw) with draw record n of the family in its own model record; null when
// the set has none or no object can be had.
GM_GMK_PIECE_WORK* gmGmkMakePiece(GM_GMK_FAMILY* family, int32_t model);

// The dust's shared offset (FX32), kept between breaks.
extern FX32 gmGmkBWallDustOffset;
// The dust offset of the next break: wrapped, used, then grown by 31 px.
FX32 gmGmkBWallNextDust();
// Whether the player's motion breaks a side wall or floor (the motion test).
bool gmGmkBWallMotionBreaks(const GM_OBJ_WORK* player, uint16_t breakFlags);

GM_OBJ_WORK* gmGmkBWallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkBWallCreateBlock(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_GMK_BWALL_WORK* gmGmkBWallCreateBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t variant);
void gmGmkBWallArm(GM_OBJ_WORK* wall);
void gmGmkBWallHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkBWallMain(GM_OBJ_WORK* wall);
void gmGmkBWallBreakPieces(GM_OBJ_WORK* wall, int32_t variant, int32_t kind, uint16_t facing);
void gmGmkBWallPieceMain(GM_OBJ_WORK* piece);
void gmGmkBWallBuild();
void gmGmkBWallRelease();

// ---- objects ----

struct GM_GMK_BOBJ_ROW {
    int16_t left, top;
    uint16_t width, height;
    int16_t x0, y0, x1, y1;  // approach rectangle
};
extern const GM_GMK_BOBJ_ROW gmGmkBObjRows[3];

struct GM_GMK_BOBJ_PIECE {
    int16_t x, y;
    uint16_t angle;
    FX32 speed;
    uint8_t model[3];  // by zone row
};
extern const GM_GMK_BOBJ_PIECE gmGmkBObjPieces[6];

struct GM_GMK_BOBJ_WORK {
    GM_GMK_WORK gmk;
    int32_t zone;  // row of the tables
    int16_t innerLeft, innerRight, innerTop;
    int32_t touchedNow;
    int32_t touchedSince;
};

// The row a zone kind uses (the fourth zone loads the first zone's set);
// -1 for zones without breakable objects.
int32_t gmGmkBObjZoneRow(int32_t zoneKind);
GM_OBJ_WORK* gmGmkBObjCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkBObjArm(GM_OBJ_WORK* obj);
void gmGmkBObjHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkBObjMain(GM_OBJ_WORK* obj);
void gmGmkBObjBreakPieces(int32_t zone, GM_OBJ_WORK* obj);
void gmGmkBObjPieceMain(GM_OBJ_WORK* piece);
void gmGmkBObjBuild();
void gmGmkBObjRelease();

extern GM_GMK_FAMILY gmGmkBWallFamily;
extern GM_GMK_FAMILY gmGmkBObjFamily;
