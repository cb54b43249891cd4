// Gimmicks: the extra lights of the first and fourth zones, the stage tables
// that a retry clears, the plain display object and the rectangle
// triggers that drive the stage flow.
#pragma once

#include "game/gimmick/gm_gmk_ppillar.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/system/object/gs_fx.h"

struct GM_HIT_RECT;
struct GM_MAP_EVENT_REC;
struct GM_OBJ_WORK;

void gmGmkBreakLandSetLights();
void gmGmkGearSetLight();
void gmGmkSpineSetLight();

// Clears the card-turn manager's tables and counters.
void gmGmkTpTurnReset();
// The switch table: all 64 entries zero.
void gmGmkSwitchClearTable();
// 1 while switch id (0-63) is on. Until the switches land the table holds
// only the on words, which tests set through gmGmkSwitchOnWords.
int32_t gmGmkSwitchIsOn(int32_t id);
constexpr int GM_GMK_SWITCH_COUNT = 64;
extern int32_t gmGmkSwitchOnWords[GM_GMK_SWITCH_COUNT];
// The fuse table of the dynamite (stage 9).
void gmGmkDynamiteClearTable();

// A plain display object (class 6) that draws what is attached to it; null
// when none can be made.
GM_OBJ_WORK* gmObjCreatePlain();
// The trigger box's contact routine: acts by the type of the trigger's record.
void gmGmkTriggerOnContact(GM_HIT_RECT* self, GM_HIT_RECT* other);
