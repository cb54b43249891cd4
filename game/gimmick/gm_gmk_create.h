// The gimmick families' creators: the spawn table's creator of each type or
// group of types, each making its family's object from a map record; and
// the freed animal that defeated enemies release.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_air_bubble.h"
#include "game/gimmick/gm_gmk_animal.h"
#include "game/gimmick/gm_gmk_b_land.h"
#include "game/gimmick/gm_gmk_b_wall.h"
#include "game/gimmick/gm_gmk_belt_conv.h"
#include "game/gimmick/gm_gmk_big_rock.h"
#include "game/gimmick/gm_gmk_bobbin.h"
#include "game/gimmick/gm_gmk_bridge.h"
#include "game/gimmick/gm_gmk_bumper.h"
#include "game/gimmick/gm_gmk_bumper_block.h"
#include "game/gimmick/gm_gmk_candle.h"
#include "game/gimmick/gm_gmk_cannon.h"
#include "game/gimmick/gm_gmk_corkscrew.h"
#include "game/gimmick/gm_gmk_d_tank.h"
#include "game/gimmick/gm_gmk_dynamite.h"
#include "game/gimmick/gm_gmk_flipper.h"
#include "game/gimmick/gm_gmk_gear.h"
#include "game/gimmick/gm_gmk_land.h"
#include "game/gimmick/gm_gmk_pillar_f.h"
#include "game/gimmick/gm_gmk_piston.h"
#include "game/gimmick/gm_gmk_ppillar.h"
#include "game/gimmick/gm_gmk_press_wall.h"
#include "game/gimmick/gm_gmk_psteam.h"
#include "game/gimmick/gm_gmk_pulley.h"
#include "game/gimmick/gm_gmk_seesaw.h"
#include "game/gimmick/gm_gmk_shutter.h"
#include "game/gimmick/gm_gmk_sp_ctplt.h"
#include "game/gimmick/gm_gmk_spine.h"
#include "game/gimmick/gm_gmk_steam_pipe.h"
#include "game/gimmick/gm_gmk_t_rope.h"
#include "game/gimmick/gm_gmk_torch.h"
#include "game/gimmick/gm_gmk_trigger.h"
#include "game/gimmick/gm_gmk_truck.h"
#include "game/gimmick/gm_gmk_up_bmpr.h"
#include "game/gimmick/gm_gmk_water_level.h"
#include "game/gimmick/gm_gmk_water_slider.h"
#include "game/include/gm_map_event_rec.h"

// Gives the creators one shared signature, so a caller can hold them as plain function pointers
// and call them alike: map record, x and y in fixed point, one extra integer, and the new object
// or null as the result. Control passes from the map record to a creator, which allocates its
// family's work, fits it with state, draw and hit routines and returns the object inside it. After
// that the object runs through those routines and the creator is not needed again. Including this
// header also brings in the headers of the gimmick families it lists.
struct GM_OBJ_WORK;

// Null means that no object was made, and callers must expect it. The tank's creator returns it
// while the player is already too far on, and its record is offered again later. A creator that
// finds the record itself unusable, such as a dash panel type outside 107 to 110, calls
// gmGmkDecline before it returns null.
GM_OBJ_WORK* gmGmkBeltConvCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkBobbinCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkBumperBlockCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkBumperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkCannonCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkFlipperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// The gear, gear stop and belt creators have bodies that return null at once, so their records
// leave nothing in the stage. The fourth argument may go unread, as in the tank creator, but it
// has to stay in the signature.
GM_OBJ_WORK* gmGmkGearCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkGearStopCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSpCtpltCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsArrowCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsCircleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsEmeraldCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsEnduranceCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsGoalCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsOblongCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsRingGateCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsSquareCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsTimeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
