// The gimmick families' model-set steps: one build and one release routine
// per family, which the stage build and release routines call in their
// listed order. A build queues the family's model set through the stage
// build's queue and keeps the records in the family's holder; a release
// hands them back and clears the holder.
#pragma once

// Families built in modules of their own.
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
#include "game/gimmick/gm_gmk_capsule.h"
#include "game/gimmick/gm_gmk_d_tank.h"
#include "game/gimmick/gm_gmk_dash_p.h"
#include "game/gimmick/gm_gmk_dynamite.h"
#include "game/gimmick/gm_gmk_flipper.h"
#include "game/gimmick/gm_gmk_gear.h"
#include "game/gimmick/gm_gmk_goal_pnl.h"
#include "game/gimmick/gm_gmk_item.h"
#include "game/gimmick/gm_gmk_land.h"
#include "game/gimmick/gm_gmk_p_marker.h"
#include "game/gimmick/gm_gmk_pillar_f.h"
#include "game/gimmick/gm_gmk_piston.h"
#include "game/gimmick/gm_gmk_ppillar.h"
#include "game/gimmick/gm_gmk_press_wall.h"
#include "game/gimmick/gm_gmk_psteam.h"
#include "game/gimmick/gm_gmk_pulley.h"
#include "game/gimmick/gm_gmk_rock.h"
#include "game/gimmick/gm_gmk_seesaw.h"
#include "game/gimmick/gm_gmk_shutter.h"
#include "game/gimmick/gm_gmk_slot.h"
#include "game/gimmick/gm_gmk_sp_ctplt.h"
#include "game/gimmick/gm_gmk_spear.h"
#include "game/gimmick/gm_gmk_spine.h"
#include "game/gimmick/gm_gmk_spring.h"
#include "game/gimmick/gm_gmk_steam_pipe.h"
#include "game/gimmick/gm_gmk_stopper.h"
#include "game/gimmick/gm_gmk_sw_wall.h"
#include "game/gimmick/gm_gmk_switch.h"
#include "game/gimmick/gm_gmk_t_rope.h"
#include "game/gimmick/gm_gmk_torch.h"
#include "game/gimmick/gm_gmk_tp_turn.h"
#include "game/gimmick/gm_gmk_truck.h"
#include "game/gimmick/gm_gmk_trump_road.h"
#include "game/gimmick/gm_gmk_trump_stage.h"
#include "game/gimmick/gm_gmk_up_bmpr.h"
#include "game/gimmick/gm_gmk_water_slider.h"

void gmGmkBumperBuild();
void gmGmkBumperRelease();
void gmGmkBumperBlockBuild();
void gmGmkBumperBlockUseBumperSet();
void gmGmkBumperBlockRelease();
void gmGmkBobbinBuild();
void gmGmkBobbinRelease();
void gmGmkFlipperBuild();
void gmGmkFlipperRelease();
void gmGmkSpCtpltBuild();
void gmGmkSpCtpltRelease();
void gmGmkSsArrowBuild();
void gmGmkSsArrowRelease();
void gmGmkCannonBuild();
void gmGmkCannonRelease();
void gmGmkBeltConvBuild();
void gmGmkBeltConvRelease();
void gmGmkGearBuild();
void gmGmkGearRelease();
void gmGmkSsSquareBuild();
void gmGmkSsSquareRelease();
void gmGmkSsCircleBuild();
void gmGmkSsCircleRelease();
void gmGmkSsEnduranceBuild();
void gmGmkSsEnduranceRelease();
void gmGmkSsGoalBuild();
void gmGmkSsGoalRelease();
void gmGmkSsEmeraldBuild();
void gmGmkSsEmeraldRelease();
void gmGmkSsTimeBuild();
void gmGmkSsTimeRelease();
void gmGmkSsRingGateBuild();
void gmGmkSsRingGateRelease();
void gmGmkSsOblongBuild();
void gmGmkSsOblongRelease();

// State the stage build clears beside the sets: the slot machine's claim
// word (the moving wall's in gm_gmk_press_wall.h).
void gmGmkSlotClearClaim();
