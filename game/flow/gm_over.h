// Game over and time over: the screen task "GM_OVER_MGR" that the game main
// opens when the player's death is acted on, and its textures from the
// cockpit archive. The screen shows its sprites, waits, fades to black and
// sets play flag 0x100, on which the game main ends the play.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;
struct GS_TASK_HEADER;

using GM_OVER_STEP = void (*)(GS_TASK_HEADER* header);

struct GM_OVER_WORK {
    GM_OVER_STEP step;         // null: nothing more happens
    GM_OVER_STEP step2;        // an empty routine
    int32_t timer;             // frames
    GM_OBJ_WORK* language[4];  // game over 1, 2; time over 3, 4
    GM_OBJ_WORK* common[2];    // game over, time over
};

enum : int32_t {
    GM_OVER_GAME_OVER = 0,  // no lives left
    GM_OVER_TIME_OVER = 1,  // time over with lives left
};

// Any other kind makes the screen without a step.
void gmOverMgrCreate(int32_t kind);
void gmOverMgrKill();
// The running screen's work, or null.
GM_OVER_WORK* gmOverMgrWork();

void gmOverLoadTextures();
// 1 when both texture lists exist.
int gmOverTexturesReady();
void gmOverReleaseTextures();
// 1 once both are freed.
int gmOverFreeTextures();
// At shutdown, with the device held: both released and freed at once.
void gmOverReleaseTexturesNow();
