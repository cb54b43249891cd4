// Gimmicks: the extra lights of the first and fourth zones, the stage tables
// that a retry clears, the plain display object and the rectangle
// triggers that drive the stage flow.
#pragma once

#include "game/gimmick/gm_gmk_dynamite.h"
#include "game/gimmick/gm_gmk_ppillar.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/gimmick/gm_gmk_switch.h"
#include "game/system/object/gs_fx.h"

struct GM_HIT_RECT;
struct GM_MAP_EVENT_REC;
struct GM_OBJ_WORK;

void gmGmkBreakLandSetLights();
void gmGmkGearSetLight();
void gmGmkSpineSetLight();

// Clears the card-turn manager's tables and counters.
void gmGmkTpTurnReset();
// The fuse table of the dynamite (stage 9).
void gmGmkDynamiteClearTable();

// A plain display object (class 6) that draws what is attached to it; null
// when none can be made.
GM_OBJ_WORK* gmObjCreatePlain();
// The trigger box's contact routine: acts by the type of the trigger's record.
void gmGmkTriggerOnContact(GM_HIT_RECT* self, GM_HIT_RECT* other);
