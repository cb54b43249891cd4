// The hooks through which the stage world and the front end call the flow and
// the online layer: their records, their setters and the calls through them.
#include "game/stage/gm_play_hooks.h"

namespace {

// Each setter copies a whole record of routine pointers into one of these file-local variables,
// and the call functions look the pointer up again at the moment of each call. Registering a
// second time therefore replaces every pointer of that record, including with null. The empty
// initialisers leave all pointers null until then, and each call tests its pointer first: commands
// then do nothing, and queries give a fixed answer.
GM_SPECIAL_STAGE_HOOKS specialStage{};
GM_ENDING_HOOKS ending{};
GM_LOAD_HOOKS load{};
GM_ACT_SCREEN_HOOKS actScreens{};
GM_ACHIEVE_HOOKS achieve{};

void call(void (*routine)()) {
    if (routine != nullptr)
        routine();
}

// The fallback 1 equals the answer of a finished release, so a caller that polls until the
// textures are free is not held up by a screen that was never registered.
int freeTextures(int (*routine)()) { return routine != nullptr ? routine() : 1; }

}  // namespace

// ---- the special stage's control ----

void gmPlaySetSpecialStageHooks(const GM_SPECIAL_STAGE_HOOKS& hooks) { specialStage = hooks; }

GM_SPECIAL_CTRL_WORK* gmPlaySpecialCtrlWork() {
    return specialStage.ctrlWork != nullptr ? specialStage.ctrlWork() : nullptr;
}

void gmPlaySpecialSwitchSet(int32_t n) {
    if (specialStage.switchSet != nullptr)
        specialStage.switchSet(n);
}

int gmPlaySpecialSwitchTest(int32_t n) {
    return specialStage.switchTest != nullptr ? specialStage.switchTest(n) : 0;
}

// Without a routine each index, 0 included, answers the end marker and not a count of 0, so the
// caller has to test for the marker before using the result as a number.
int32_t gmPlaySpecialGateCount(int32_t stageId, int32_t index) {
    return specialStage.gateCount != nullptr ? specialStage.gateCount(stageId, index)
                                             : GM_SPECIAL_GATE_END;
}

// ---- the ending's control ----

void gmPlaySetEndingHooks(const GM_ENDING_HOOKS& hooks) { ending = hooks; }

void gmPlayEndingCtrlTrigger1() { call(ending.trigger1); }
void gmPlayEndingCtrlTrigger2() { call(ending.trigger2); }

void gmPlayEndingCtrlPlayerInput(GM_OBJ_WORK* player) {
    if (ending.playerInput != nullptr)
        ending.playerInput(player);
}

int gmPlayEndingCtrlIsClosing() { return ending.isClosing != nullptr ? ending.isClosing() : 0; }
void gmPlayEndingRecordRings() { call(ending.recordRings); }

// ---- the stage unload and the boss data ----

void gmPlaySetLoadHooks(const GM_LOAD_HOOKS& hooks) { load = hooks; }

void gmPlayUnloadWaitCreate() { call(load.unloadWaitCreate); }

void gmPlayBossDataLoad(int32_t row) {
    if (load.bossDataLoad != nullptr)
        load.bossDataLoad(row);
}

void gmPlayBossDataRelease(int32_t row) {
    if (load.bossDataRelease != nullptr)
        load.bossDataRelease(row);
}

// Unlike the texture queries this answers 0 without a routine: a load asked for while the record
// is unset is never reported as finished.
int gmPlayBossDataIsLoaded(int32_t row) {
    return load.bossDataIsLoaded != nullptr ? load.bossDataIsLoaded(row) : 0;
}

// ---- the act screens' textures ----

void gmPlaySetActScreenHooks(const GM_ACT_SCREEN_HOOKS& hooks) { actScreens = hooks; }

void gmPlayClearDemoReleaseTextures() { call(actScreens.clearDemo.release); }
int gmPlayClearDemoFreeTextures() { return freeTextures(actScreens.clearDemo.free); }
void gmPlayClearDemoReleaseTexturesNow() { call(actScreens.clearDemo.releaseNow); }
void gmPlayOverReleaseTextures() { call(actScreens.over.release); }
int gmPlayOverFreeTextures() { return freeTextures(actScreens.over.free); }
void gmPlayOverReleaseTexturesNow() { call(actScreens.over.releaseNow); }

// ---- the achievement conditions ----

void gmPlaySetAchieveHooks(const GM_ACHIEVE_HOOKS& hooks) { achieve = hooks; }

void gmPlayAchieveCheckGroup(int32_t group) {
    if (achieve.checkGroup != nullptr)
        achieve.checkGroup(group);
}

void gmPlayAchieveCountEnemyKill(GM_OBJ_WORK* obj) {
    if (achieve.countEnemyKill != nullptr)
        achieve.countEnemyKill(obj);
}

int32_t gmPlayAchieveSetDamaged() {
    return achieve.setDamaged != nullptr ? achieve.setDamaged() : 1;
}
