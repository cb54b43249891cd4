// Act-ending control: the task "ENDING_CTRL" that scripts the ending stage
// (play mode 2). It fades in, runs the player to the left while steering its
// input, moves it back at two trigger objects, brakes it, judges its rings
// against the rings placed in the stage, plays one of three closing poses,
// fades to black and ends the play.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;

// The control's work.
struct GM_ENDING_WORK {
    int32_t state;   // script state 0-8
    int32_t result;  // 0 fewer rings than placed, 1 all, 2 all with every special stage
    uint32_t ctrl;   // GM_ENDING_CTRL_*
    int32_t rings;   // the player's rings when judged
    int32_t wait;    // start delay in frames
};

// Input control (`GM_ENDING_WORK::ctrl`).
enum : uint32_t {
    GM_ENDING_CTRL_CLEAR = 0x1,  // buttons cleared (else only 0x3000 kept)
    GM_ENDING_CTRL_LEFT = 0x2,   // hold left
    GM_ENDING_CTRL_RIGHT = 0x4,  // hold right
};

void gmEndingCtrlCreate();
void gmEndingCtrlKill();
// The work, null while the control does not run.
GM_ENDING_WORK* gmEndingCtrlWork();
// The two trigger objects of the ending stage; each acts once, in its state.
void gmEndingCtrlTrigger1();
void gmEndingCtrlTrigger2();
// The player's input after the pad was read, every frame in play mode 2.
void gmEndingCtrlPlayerInput(GM_OBJ_WORK* player);
// 1 when a closing pose with all rings plays (a gimmick holds its step).
int gmEndingCtrlIsClosing();
// The game status's last rings from the judgement, then the achievements of
// the ending's rings (the player's fly-off calls it).
void gmEndingRecordRings();
