// Title card: the task "START_DEMO_MAIN" that opens every act of normal play
// with animated bands, the zone's name and the act number over the stage
// while it finishes loading. It holds its animation in the middle until the
// stage is set up, then plays out, starts the play timer and hands control to
// the player. Its archive "G_COM/CPIT/CPIT_STARTDEMO.KYB" is loaded by the
// boot, and its textures are created once then and kept for the run.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_sprite.h"
#include "game/stage/gm_act_screen.h"

struct GM_OBJ_WORK;
struct GS_TASK_HEADER;
struct KY_FILE_REQUEST;

constexpr int GM_START_DEMO_TEX_SLOTS = 12;

// The card's resources: texture slot 2k holds the language-neutral textures
// for language index k (six identical lists of member 1), slot 2k + 1 the
// textures of language k.
struct GM_START_DEMO_RES {
    GM_ACT_TEX textures[GM_START_DEMO_TEX_SLOTS];
    GM_ACT_ARCHIVE archive;
    int32_t requested;  // the texture creation was requested
};

extern GM_START_DEMO_RES gmStartDemoRes;

struct GM_START_DEMO_WORK;
using GM_START_DEMO_STEP = void (*)(GM_START_DEMO_WORK* work);

// Card flags.
enum : uint32_t {
    GM_START_DEMO_END = 0x1,   // the card ends on its next frame
    GM_START_DEMO_HOLD = 0x2,  // wait in the middle of the animation
};

struct GM_START_DEMO_WORK {
    int32_t timer;  // frames
    uint32_t flags;
    GM_OBJ_WORK* bands[4];
    GM_OBJ_WORK* zone;
    GM_OBJ_WORK* act[2];
    GM_OBJ_WORK* stageName;
    GM_START_DEMO_STEP step;
    int32_t scroll;  // band 2's offset: 0 down to -159
    // Band 2's second draw: its own runtime animation of the same part (the
    // 2D draw list holds parts, so one part cannot show at two places), set
    // each frame to band 2's time and never advancing itself.
    GM_OBJ_SPRITE band2Second;
};

// The boot hands the loaded archive over (the card keeps it); a refused
// archive leaves every slot empty with one line.
void gmStartDemoSetupResources(KY_FILE_REQUEST* request);
// Called each frame until it returns 1: requests every slot's textures once
// (when fewer than 64 draw requests wait), then 1 once they all exist.
int gmStartDemoCreateTextures();
// At shutdown, with the device held: every slot's textures go.
void gmStartDemoReleaseTextures();

void gmStartDemoCreate();
// While the hold is set the card waits in the middle of its animation.
void gmStartDemoSetHold(int hold);
// Kills the card through its holder.
void gmStartDemoKill();
// The running card's work, or null.
GM_START_DEMO_WORK* gmStartDemoWork();

// The act position of a stage id: 0-2 the acts, 3 the boss stage.
int32_t gmStartDemoActPosition(int32_t stageId);
