// The flow's and the online layer's routines registered as the play hooks of
// the stage world (game/stage/gm_play_hooks.h).
#include "game/flow/gs_hooks.h"

#include "game/flow/gm_clear_demo.h"
#include "game/flow/gm_ending.h"
#include "game/flow/gm_load_wait.h"
#include "game/flow/gm_main.h"
#include "game/flow/gm_over.h"
#include "game/flow/gm_sstage.h"
#include "game/online/gs_achieve.h"
#include "game/stage/gm_play_hooks.h"

// Packs routines of the flow and online layers into five hook structs and hands each struct to its
// own setter. gsGameInit calls this ahead of gsSeqCreate, so the table is filled before the
// sequencer exists.
void gsHooksRegister() {
    // The initialisers are positional: each routine must stand in its field's order, as two with
    // the same signature could be swapped without a compile error.
    gmPlaySetSpecialStageHooks(GM_SPECIAL_STAGE_HOOKS{gmSpecialCtrlWork, gmSpecialSwitchSet,
                                                      gmSpecialSwitchTest, gmSpecialGateCount});
    gmPlaySetEndingHooks(GM_ENDING_HOOKS{gmEndingCtrlTrigger1, gmEndingCtrlTrigger2,
                                         gmEndingCtrlPlayerInput, gmEndingCtrlIsClosing,
                                         gmEndingRecordRings});
    gmPlaySetLoadHooks(
        GM_LOAD_HOOKS{gmUnloadWaitCreate, gmBossDataLoad, gmBossDataRelease, gmBossDataIsLoaded});
    // Two groups, clear screen then game-over screen.
    gmPlaySetActScreenHooks(GM_ACT_SCREEN_HOOKS{
        {gmClearDemoReleaseTextures, gmClearDemoFreeTextures, gmClearDemoReleaseTexturesNow},
        {gmOverReleaseTextures, gmOverFreeTextures, gmOverReleaseTexturesNow}});
    gmPlaySetAchieveHooks(
        GM_ACHIEVE_HOOKS{gsAchieveCheckGroup, gsAchieveCountEnemyKill, gsAchieveSetDamaged});
}
