// Maker logo (scene 2): the start-up pattern of dm_logo with a 3D scene on a
// white screen: the hero dashes across from the right and back from the
// left, trailing ribbons and a speed effect, while the maker's logo animates
// in; a cue plays, the screen fades to white and the studio logo follows.
#pragma once

#include <cstdint>

#include "game/demo/dm_logo.h"
#include "game/system/core/gs_sound.h"
#include "library/morwell/source/library/ky_trail.h"

struct GM_OBJ_WORK;
struct GS_TASK_HEADER;

extern const DM_LOGO_HOOKS dmMakerLogoHooks;

// States of the main task (DM_MAKER_LOGO_STATE::state).
enum : int32_t {
    DM_MAKER_WAIT_SOUND = 0,
    DM_MAKER_PAUSE1 = 1,
    DM_MAKER_PAUSE2 = 2,
    DM_MAKER_CUE = 3,
    DM_MAKER_HOLD = 4,
    DM_MAKER_WAIT_FADE = 5,
};

constexpr uint32_t DM_MAKER_LOGO_RUNNING = 0x2;  // the logo parts advance

// What the screen keeps besides the pattern's work; read by tests.
struct DM_MAKER_LOGO_STATE {
    int32_t state;
    int32_t counter;
    uint32_t flags;  // DM_MAKER_LOGO_RUNNING
    int32_t dash;    // 0 none, 1 to the left, 2 to the right
    GM_OBJ_WORK* hero;
    GM_OBJ_WORK* effect;        // the present effect object
    KY_TRAIL* trail;            // the present dash's trail
    KY_TRAIL_PARAM trailParam;  // as the last trail was created
    GS_TASK_HEADER* trailTask;  // "DM_LDOVA_TRI"
    GS_SE_PLAYER* se;
    GS_SOUND_BANK bank;  // the effects' cue sheet
};

void dmMakerLogoStart(void* param);
const DM_MAKER_LOGO_STATE* dmMakerLogoState();
// At program exit, with the device held: the effects' textures.
void dmMakerLogoReleaseTexturesNow();
