// The special-stage control's work: the record of the task "SPL_STG_CTRL"
// that the flow runs during a special stage, read by the player and the
// special stages' gimmicks; the stage ids of the special stages. The control
// itself belongs to the flow (game/flow/gm_sstage).
#pragma once

#include <cstdint>

struct GS_TASK_HEADER;

constexpr int GM_SPECIAL_STAGE_FIRST = 21;
constexpr int GM_SPECIAL_STAGE_COUNT = 7;  // stage ids 21-27
// The ring count of a gate row's end.
constexpr uint8_t GM_SPECIAL_GATE_END = 255;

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
