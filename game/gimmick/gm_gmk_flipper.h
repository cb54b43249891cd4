// The second zone's pinball flippers (169 left, 170 right) and the upright
// kicker (171): a player lying on a flipper slides toward its tip and is shot
// up and sideways on jump, or held at the pivot with the flipper raised; the
// kicker rolls a touching player away to the side.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_FLIPPER_KIND {
    int32_t drawRecord;
    int32_t baseRecord;
    int32_t matMotion;
    uint16_t restAngle;
    int16_t x0, y0, x1, y1;  // contact rectangle, pixels
    uint16_t priority;
};
extern const GM_GMK_FLIPPER_KIND gmGmkFlipperKinds[3];

// Target angle in the low 16 bits of work0, easing count in work1, side flag
// in userFlags.
struct GM_GMK_FLIPPER_WORK {
    GM_GMK_WORK gmk;
    GM_OBJ_MODEL base;    // drawn 8 px behind the flipper
    GM_OBJ_WORK* player;  // the player of the last contact, forgotten once dead
    int32_t kind;         // type - 169
    int32_t xFactor;      // FX32
    int32_t yFactor;
    int32_t threshold;  // the kicker's score threshold in thousands, 0 none
};

GM_OBJ_WORK* gmGmkFlipperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_GMK_FLIPPER_WORK* gmGmkFlipperCreateBase(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t i);
void gmGmkFlipperSetup(int32_t i, GM_GMK_FLIPPER_WORK* flipper);

// The surface under world x, FX32 below the flipper's y (types 169/170).
FX32 gmGmkFlipperSurfaceY(const GM_OBJ_WORK* flipper, FX32 x);
// Whether the point lies below the catch line (always for the kicker).
bool gmGmkFlipperInCatchZone(const GM_OBJ_WORK* flipper, FX32 x, FX32 y);
// The shot's speeds for a player dx (FX32) from the pivot, before and after
// the factors.
void gmGmkFlipperShotSpeed(int32_t kind, FX32 dx, int32_t xFactor, int32_t yFactor, FX32* vx,
                           FX32* vy);
// One easing step of the body angle toward the target.
void gmGmkFlipperEase(GM_OBJ_WORK* flipper);

void gmGmkFlipperHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkFlipperKick(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkFlipperCatch(GM_OBJ_WORK* flipper, GM_OBJ_WORK* player);
void gmGmkFlipperHitBoss(GM_OBJ_WORK* flipper, GM_OBJ_WORK* boss);
void gmGmkFlipperIdle(GM_OBJ_WORK* flipper);
void gmGmkFlipperHold(GM_OBJ_WORK* flipper);
void gmGmkFlipperPivot(GM_OBJ_WORK* flipper);
void gmGmkFlipperSwing(GM_OBJ_WORK* flipper);
void gmGmkFlipperRaise(GM_OBJ_WORK* flipper);
// Moves a player near the pivot onto it; true when the player is at the pivot.
bool gmGmkFlipperToPivot(GM_OBJ_WORK* flipper, GM_OBJ_WORK* player);
void gmGmkFlipperSlide(GM_OBJ_WORK* flipper, GM_OBJ_WORK* player);
void gmGmkFlipperDraw(GM_OBJ_WORK* flipper);

void gmGmkFlipperBuild();
void gmGmkFlipperRelease();
extern GM_GMK_FAMILY gmGmkFlipperFamily;
