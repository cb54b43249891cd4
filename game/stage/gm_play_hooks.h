// The services of the layers above the stage world that the world's objects,
// its stage build and the front end call: the special stage's and the
// ending's controls, the stage unload and the final stage's boss data, the
// textures of the act result and of game over, and the achievement
// conditions. Each is a record of routine pointers that the game registers
// when it starts (game/flow/gs_hooks); a call made while a routine is unset
// does nothing, or answers as the routine does when there is nothing to do.
#pragma once

#include <cstdint>

#include "game/include/gm_sstage_work.h"

struct GM_OBJ_WORK;

// ---- the special stage's control (game/flow/gm_sstage) ----

struct GM_SPECIAL_STAGE_HOOKS {
    GM_SPECIAL_CTRL_WORK* (*ctrlWork)();
    void (*switchSet)(int32_t n);
    int (*switchTest)(int32_t n);
    int32_t (*gateCount)(int32_t stageId, int32_t index);
};
void gmPlaySetSpecialStageHooks(const GM_SPECIAL_STAGE_HOOKS& hooks);

// The running control's work; null while unset.
GM_SPECIAL_CTRL_WORK* gmPlaySpecialCtrlWork();
void gmPlaySpecialSwitchSet(int32_t n);
// 0 while unset.
int gmPlaySpecialSwitchTest(int32_t n);
// GM_SPECIAL_GATE_END while unset.
int32_t gmPlaySpecialGateCount(int32_t stageId, int32_t index);

// ---- the ending's control (game/flow/gm_ending) ----

struct GM_ENDING_HOOKS {
    void (*trigger1)();
    void (*trigger2)();
    void (*playerInput)(GM_OBJ_WORK* player);
    int (*isClosing)();
    void (*recordRings)();
};
void gmPlaySetEndingHooks(const GM_ENDING_HOOKS& hooks);

void gmPlayEndingCtrlTrigger1();
void gmPlayEndingCtrlTrigger2();
void gmPlayEndingCtrlPlayerInput(GM_OBJ_WORK* player);
// 0 while unset.
int gmPlayEndingCtrlIsClosing();
void gmPlayEndingRecordRings();

// ---- the stage unload and the boss data (game/flow/gm_load_wait, gm_main) ----

struct GM_LOAD_HOOKS {
    void (*unloadWaitCreate)();
    void (*bossDataLoad)(int32_t row);
    void (*bossDataRelease)(int32_t row);
    int (*bossDataIsLoaded)(int32_t row);
};
void gmPlaySetLoadHooks(const GM_LOAD_HOOKS& hooks);

void gmPlayUnloadWaitCreate();
void gmPlayBossDataLoad(int32_t row);
void gmPlayBossDataRelease(int32_t row);
// 0 while unset.
int gmPlayBossDataIsLoaded(int32_t row);

// ---- the act screens' textures (game/flow/gm_clear_demo, gm_over) ----

// One screen's textures as the stage build gives them back.
struct GM_ACT_SCREEN_TEXTURE_HOOKS {
    void (*release)();
    int (*free)();  // 1 once both are free
    void (*releaseNow)();
};
struct GM_ACT_SCREEN_HOOKS {
    GM_ACT_SCREEN_TEXTURE_HOOKS clearDemo;
    GM_ACT_SCREEN_TEXTURE_HOOKS over;
};
void gmPlaySetActScreenHooks(const GM_ACT_SCREEN_HOOKS& hooks);

void gmPlayClearDemoReleaseTextures();
// 1 while unset.
int gmPlayClearDemoFreeTextures();
void gmPlayClearDemoReleaseTexturesNow();
void gmPlayOverReleaseTextures();
// 1 while unset.
int gmPlayOverFreeTextures();
void gmPlayOverReleaseTexturesNow();

// ---- the achievement conditions (game/online/gs_achieve) ----

struct GM_ACHIEVE_HOOKS {
    void (*checkGroup)(int32_t group);
    void (*countEnemyKill)(GM_OBJ_WORK* obj);
    int32_t (*setDamaged)();
};
void gmPlaySetAchieveHooks(const GM_ACHIEVE_HOOKS& hooks);

// Group numbers in game/include/gs_achieve_group.h.
void gmPlayAchieveCheckGroup(int32_t group);
void gmPlayAchieveCountEnemyKill(GM_OBJ_WORK* obj);
// The damage mark; 1, as the routine returns, while unset.
int32_t gmPlayAchieveSetDamaged();
