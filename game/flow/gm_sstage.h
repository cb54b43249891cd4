// Special stages: the entry of scene 11, which picks the special stage to
// play, and the control task "SPL_STG_CTRL" of its play: the white opening,
// the time limit, the lights turning with the maze, the ring gates, the shake
// after a bump and the spinning fade-out once the stage is won or lost.
#pragma once

#include <cstdint>

#include "game/system/object/gs_fx.h"

struct GS_TASK_HEADER;

constexpr int GM_SPECIAL_STAGE_FIRST = 21;
constexpr int GM_SPECIAL_STAGE_COUNT = 7;  // stage ids 21-27
constexpr int GM_SPECIAL_GATE_COUNT = 9;
constexpr uint8_t GM_SPECIAL_GATE_END = 255;
constexpr int GM_SPECIAL_SWITCH_COUNT = 16;

// Frames of play per special stage (stage id - 21).
extern const int32_t gmSpecialTimeLimit[GM_SPECIAL_STAGE_COUNT];
// The ring count that opens each gate; GM_SPECIAL_GATE_END ends a row.
extern const uint8_t gmSpecialGateTable[GM_SPECIAL_STAGE_COUNT][GM_SPECIAL_GATE_COUNT];

// The control's work.
struct GM_SPECIAL_CTRL_WORK {
    int32_t counter;
    uint32_t flags;  // GM_SPECIAL_CTRL_*
    int32_t spinAngle;
    int32_t spinSpeed;
    float unused[3];  // -1.0 at creation
    uint16_t gates;   // bit i: gate i has opened
};

enum : uint32_t {
    GM_SPECIAL_CTRL_FRAME = 0x1,  // cleared every frame of the play
    // The jump bounce of the current jump is used; the ball's jump press clears it.
    GM_SPECIAL_CTRL_JUMP_BOUNCE = 0x2,
    GM_SPECIAL_CTRL_CLOSED = 0x4,  // the closing spin and fade are over
};

// The running control, null when none.
extern GS_TASK_HEADER* gmSpecialCtrlTask;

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
