// Game initialisation, the boot scene and shutdown. gsGameInit is the last
// step of the program's start-up: it clears the game status, starts the
// pause-level task and the scene sequencer and resets the sound control. The
// sequencer then starts scene 1, the boot: it builds the standard shaders
// from "ZUSTDSHADER/SHADER.KYB", runs the boot steps of the task "gsInit"
// (language and region, archive kinds, the loading screen's and the title
// card's data, the save storage, the online service) and leaves by exit 0.
// gsGameExit undoes the game side at shutdown.
#pragma once

#include <cstdint>

#include "game/system/core/gs_game_status.h"
#include "game/system/core/gs_save.h"

struct KY_TCB;
struct KY_FILE_REQUEST;

void gsGameInit();
void gsGameExit();

// Start routine of the boot scene.
void gsSysInitCreate(void* param);

// Starts the standard-shader load once; 1 when the programs are built.
void gsShaderLoadStart();
int gsShaderIsLoaded();
// Shader-load states.
enum : int32_t {
    GS_SHADER_IDLE = 0,
    GS_SHADER_LOADING = 1,
    GS_SHADER_BUILDING = 2,
    GS_SHADER_DONE = 3,
};
int32_t gsShaderLoadState();

// The boot steps' task "gsInit" and its procedure.
struct GS_INIT_STEP;
using GS_INIT_STEP_PROC = void (*)(GS_INIT_STEP* step);
struct GS_INIT_STEP {
    int32_t frames;             // frames spent in the current step; -1 stops counting
    KY_FILE_REQUEST* request;   // the step's file request, or null
    GS_INIT_STEP_PROC routine;  // the current step; null ends the task
};
void gsInitCreate();
void gsInitStepRun(KY_TCB* task);
// The running "gsInit" task, null once it has ended.
KY_TCB* gsInitGetTask();

// The archive built into the program ("WIN_A.TXB" and its texture).
void* gsGetBuiltinArchive();

// A word the logo screens and the stage code test; only the boot writes it (0).
extern int32_t gsLogoStageWord;
