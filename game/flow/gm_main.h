// Game main: one play of one act (scenes 6 and 9). It prepares the play's
// work, hands the stage data to the load and rebuild waits, builds the running
// stage, decides every frame how the play goes on and, when it ends, chooses
// the scene exit, tears the stage down and starts the unload.
#pragma once

#include <cstdint>

#include "game/include/gm_main_work.h"

struct GS_TASK_HEADER;
struct GM_OBJ_WORK;

// Task priorities of the play.
constexpr uint32_t GM_MAIN_PRE_PRIORITY = 0x1000;
constexpr uint32_t GM_MAIN_POST_PRIORITY = 0x8000;

// Start routine of scenes 6 and 9.
void gmMainStart();
// Clears the work unless the play restarts at its checkpoint; lives from the
// game status (at least 1); a new random state.
void gmMainWorkInit();
// Builds the running stage once its data are in memory.
void gmMainSetup();
void gmMainSetupLights();
// Main routine of "GM_MAIN_POST".
void gmMainPostMain(GS_TASK_HEADER* header);
// Chooses the scene exit of the current scene from the play's result.
void gmMainChooseExit();
// Ends the running stage's tasks.
void gmMainTeardown();
// 1 when message 5 is not yet seen and every zone's boss act holds a result.
int gmMainAllBossActsCleared();

// The zone of a stage id: 0-3 the four zones, 4 the final zone, 5 the
// special stages (28, 29 and ids outside 0-29 count as zone 0).
int32_t gmMainStageZone(int32_t stageId);

// Boss data of the final stage.
// 1 when no row is loaded and none is loading.
int gmBossDataIdle();
// 1 when a row is loaded and not releasing, and row is -1 or the loaded one.
int gmBossDataIsLoaded(int32_t row);

// Every live object of a category in the mask (bits 0-30) is stopped,
// hidden and kept out of the hit rectangles.
void gmFreezeObjectKinds(uint32_t mask);
void gmHideAllObjects();
// The object system's after-hit hook during a play: registers the object's
// hit rectangles and its collision block for this frame.
void gmObjRegisterHitRects(GM_OBJ_WORK* obj);
