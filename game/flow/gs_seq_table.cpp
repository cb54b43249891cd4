// The scene table: one row per scene id, its start routine, hooks (none in
// use) and the scene each exit leads to.
#include "game/system/core/gs_seq.h"

#include "game/demo/dm_logo.h"
#include "game/demo/dm_maker_logo.h"
#include "game/demo/dm_next_stage.h"
#include "game/demo/dm_option.h"
#include "game/demo/dm_save.h"
#include "game/demo/dm_staff_roll.h"
#include "game/demo/dm_stage_select.h"
#include "game/demo/dm_title.h"
#include "game/flow/gm_cutscene.h"
#include "game/flow/gm_main.h"
#include "game/flow/gm_sstage.h"
#include "game/flow/gs_game.h"
#include "game/online/dm_rank.h"

namespace {

// Start routines that take no parameter.
void gmMainStartScene(void*) { gmMainStart(); }
void gmSpecialStageStartScene(void*) { gmSpecialStageStart(); }
void dmOptStartScene(void*) { dmOptStart(); }
void dmStaffRollStartScene(void*) { dmStaffRollStart(); }

}  // namespace

constexpr GS_SEQ_ENTRY gsSeqTable[GS_SEQ_SCENE_COUNT] = {
    /*  0 none              */ {nullptr, nullptr, nullptr, nullptr, nullptr, {}},
    /*  1 boot              */ {gsSysInitCreate, nullptr, nullptr, nullptr, nullptr, {2, 14, 3}},
    /*  2 maker logo        */ {dmMakerLogoStart, nullptr, nullptr, nullptr, nullptr, {13}},
    /*  3 title, reset      */
    {dmTitleStartReset, nullptr, nullptr, nullptr, nullptr, {6, 5, 8, 7, 2, 3}},
    /*  4 title             */
    {dmTitleStartReturn, nullptr, nullptr, nullptr, nullptr, {6, 5, 8, 7, 2, 3}},
    /*  5 stage select      */
    {dmStageSelectStart, nullptr, nullptr, nullptr, nullptr, {6, 11, 7, 4, 3}},
    /*  6 game main         */
    {gmMainStartScene, nullptr, nullptr, nullptr, nullptr, {5, 6, 9, 11, 4, 3, 17, 19}},
    /*  7 ranking           */ {dmRankStart, nullptr, nullptr, nullptr, nullptr, {2}},
    /*  8 options           */ {dmOptStartScene, nullptr, nullptr, nullptr, nullptr, {10, 3}},
    /*  9 game main, final  */
    {gmMainStartScene, nullptr, nullptr, nullptr, nullptr, {10, 3, 10, 10, 4, 3, 10, 10, 10}},
    /* 10 staff roll        */ {dmStaffRollStartScene, nullptr, nullptr, nullptr, nullptr, {18, 3}},
    /* 11 special entry     */ {gmSpecialStageStartScene, nullptr, nullptr, nullptr, nullptr, {6}},
    /* 12 (unused)          */ {nullptr, nullptr, nullptr, nullptr, nullptr, {}},
    /* 13 studio logo       */ {dmLVeltStart, nullptr, nullptr, nullptr, nullptr, {3}},
    /* 14 rating logo       */ {dmRatingLogoStart, nullptr, nullptr, nullptr, nullptr, {2}},
    /* 15 controls          */ {dmControlsStart, nullptr, nullptr, nullptr, nullptr, {2}},
    /* 16 start-up notice   */ {dmNoticeStart, nullptr, nullptr, nullptr, nullptr, {14}},
    /* 17 cut-scene stage   */
    {gmCutsceneStart, nullptr, nullptr, nullptr, nullptr, {5, 6, 9, 11, 4, 3, 17, 19}},
    /* 18 save event        */ {dmSaveEventStart, nullptr, nullptr, nullptr, nullptr, {4, 3}},
    /* 19 next stage        */ {dmNextStageCreate, nullptr, nullptr, nullptr, nullptr, {6, 3, 17}},
};
