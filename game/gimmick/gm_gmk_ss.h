// The special stages' gimmicks: the maze blocks (square, oblong, endurance,
// circle, goal) with their shared bounce and colour drawing, the time item,
// the emerald (or the 1-up in its place) and the arrows, and the ring gate
// with its three labels.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_eff_obj.h"

struct ZUS_DRAW_CONTEXT;

// ---- families ----

extern GM_GMK_FAMILY gmGmkSsSquareFamily;
extern GM_GMK_FAMILY gmGmkSsOblongFamily;
extern GM_GMK_FAMILY gmGmkSsEnduranceFamily;
extern GM_GMK_FAMILY gmGmkSsCircleFamily;
extern GM_GMK_FAMILY gmGmkSsGoalFamily;
extern GM_GMK_FAMILY gmGmkSsTimeFamily;
extern GM_GMK_FAMILY gmGmkSsEmeraldFamily;
extern GM_GMK_FAMILY gmGmkSs1upFamily;
extern GM_GMK_FAMILY gmGmkSsArrowFamily;
extern GM_GMK_FAMILY gmGmkSsRingGateFamily;

// The effect zone of the special stages.
constexpr int32_t GM_GMK_SS_EFFECT_ZONE = 5;
// User word bit of a block: the ball touched it in the previous frame.
constexpr uint32_t GM_GMK_SS_TOUCHED = 0x80000000;

// ---- shared ----

// The creation every family but the gate shares: model n of the family's
// set, the view margin 128 px less, the usual flags at z -32 px, the model
// drawn with draw flag 0x2 instead of 0x1.
GM_GMK_WORK* gmGmkSsCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, GM_GMK_FAMILY* family,
                           int32_t n);
// The stage is over (the control's closing is done); false without a control.
bool gmGmkSsStageOver();
// The current camera's roll; false when there is no current camera.
bool gmGmkSsCameraRoll(int32_t* roll);

// ---- blocks ----

GM_OBJ_WORK* gmGmkSsSquareCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsOblongCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsEnduranceCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsCircleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsGoalCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkSsSquareBuild();
void gmGmkSsSquareRelease();
void gmGmkSsOblongBuild();
void gmGmkSsOblongRelease();
void gmGmkSsEnduranceBuild();
void gmGmkSsEnduranceRelease();
void gmGmkSsCircleBuild();
void gmGmkSsCircleRelease();
void gmGmkSsGoalBuild();
void gmGmkSsGoalRelease();

void gmGmkSsSquareMain(GM_OBJ_WORK* obj);
void gmGmkSsOblongMain(GM_OBJ_WORK* obj);
void gmGmkSsEnduranceWait(GM_OBJ_WORK* obj);
void gmGmkSsEnduranceHit(GM_OBJ_WORK* obj);
void gmGmkSsCircleMain(GM_OBJ_WORK* obj);
void gmGmkSsCircleWait(GM_OBJ_WORK* obj);
void gmGmkSsGoalMain(GM_OBJ_WORK* obj);

// The bounce of the ball off a block: once per touch, at most one block a
// frame, or the jump bounce once per jump.
void gmGmkSsBlockBounce(GM_OBJ_WORK* block);
// The unit direction (FX32) of d, turned back by the maze's rotation; out.
GM_OBJ_VEC* gmGmkSsBounceDirection(const GM_OBJ_VEC* d, GM_OBJ_VEC* out);
// The material callback of the coloured blocks: the user pointer holds the
// colour shown; meshes tagged with another colour are skipped.
int gmGmkSsColorFilter(ZUS_DRAW_CONTEXT* context, uintptr_t user);
// Draws a coloured block with its colour in draw-list memory.
void gmGmkSsColorDraw(GM_OBJ_WORK* block);
void gmGmkSsEnduranceSetScale(GM_OBJ_WORK* block);
int32_t gmGmkSsEnduranceColor(int32_t touches);
void gmGmkSsSetGroupFlag(int32_t n);

// Constant tables.
extern const int32_t gmGmkSsEnduranceColors[5];  // by touches left
extern const FX32 gmGmkSsEnduranceScales[5];     // by touches left (0 and above 3: 1.0)
extern const int32_t gmGmkSsOblongColors[4];
extern const int32_t gmGmkSsTimeBonus[3];         // frames, by variant
extern const int32_t gmGmkSsTimeLanguageRows[6];  // effect row by language index

// ---- items and arrows ----

GM_OBJ_WORK* gmGmkSsTimeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsEmeraldCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsArrowCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkSsTimeBuild();
void gmGmkSsTimeRelease();
void gmGmkSsEmeraldBuild();
void gmGmkSsEmeraldRelease();
void gmGmkSsArrowBuild();
void gmGmkSsArrowRelease();

void gmGmkSsTimeMain(GM_OBJ_WORK* obj);
void gmGmkSsEmeraldMain(GM_OBJ_WORK* obj);
void gmGmkSsArrowMain(GM_OBJ_WORK* obj);
void gmGmkSsFaceCamera(GM_OBJ_WORK* obj);
void gmGmkSsTimeHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkSsEmeraldHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkSsEmeraldStopGlitter();
// The stage's emerald glitter, null when none.
extern GM_OBJ_WORK* gmGmkSsEmeraldGlitter;

// ---- ring gate ----

// The gate and its labels: the rings needed in work0, the fade counter in
// work1, upright in the user word; a label's kind in work0, its digit in work1.
struct GM_GMK_SS_LABEL_WORK {
    GM_EFF_OBJ eff;
    GM_OBJ_MODEL model;
};

GM_OBJ_WORK* gmGmkSsRingGateCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkSsRingGateBuild();
void gmGmkSsRingGateRelease();
void gmGmkSsRingGateMain(GM_OBJ_WORK* obj);
void gmGmkSsRingGateOpen(GM_OBJ_WORK* obj);
void gmGmkSsRingGateDigitMain(GM_OBJ_WORK* obj);
void gmGmkSsRingGateHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
