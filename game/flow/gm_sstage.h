// Special stages: the entry of scene 11, which picks the special stage to
// play, and the control task "SPL_STG_CTRL" of its play: the white opening,
// the time limit, the lights turning with the maze, the ring gates, the shake
// after a bump and the spinning fade-out once the stage is won or lost. The
// control's work is declared in game/include/gm_sstage_work.h.
#pragma once

#include <cstdint>

#include "game/include/gm_sstage_work.h"
#include "game/system/object/gs_fx.h"

struct GS_TASK_HEADER;

constexpr int GM_SPECIAL_GATE_COUNT = 9;
constexpr int GM_SPECIAL_SWITCH_COUNT = 16;

// Frames of play per special stage (stage id - 21).
extern const int32_t gmSpecialTimeLimit[GM_SPECIAL_STAGE_COUNT];
// The ring count that opens each gate; GM_SPECIAL_GATE_END ends a row.
extern const uint8_t gmSpecialGateTable[GM_SPECIAL_STAGE_COUNT][GM_SPECIAL_GATE_COUNT];

// Start routine of scene 11.
void gmSpecialStageStart();

// From the stage set-up of a special stage.
void gmSpecialCtrlCreate();
void gmSpecialCtrlKill();
GM_SPECIAL_CTRL_WORK* gmSpecialCtrlWork();

// Lights 0 and 1 turned against the maze's rotation.
void gmSpecialStageLights();

// Ring count of gate index of a special stage; GM_SPECIAL_GATE_END outside
// the table.
int32_t gmSpecialGateCount(int32_t stageId, int32_t index);
// The sixteen gate switches that the map's switch objects set and the
// gimmicks test; numbers outside 0-15 set nothing and read 0.
void gmSpecialSwitchSet(int32_t n);
int gmSpecialSwitchTest(int32_t n);
void gmSpecialSwitchClearAll();
