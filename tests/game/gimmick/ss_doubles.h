// What the special-stage doubles answer (ss_doubles.cpp).
#pragma once

#include "game/flow/gm_sstage.h"
#include "game/include/gs_save_data.h"
#include "tests/game/gimmick/gimmick_harness.h"

// Holds what the special-stage doubles answer; they return pointers into the one global, so tested
// code can change it.
struct SsCalls {
    bool ctrlExists = true;
    GM_SPECIAL_CTRL_WORK ctrl{};
    int32_t language = 1;
    GS_SAVE_DATA save{};
    GS_SPECIAL_RECORD special[GM_SPECIAL_STAGE_COUNT]{};
};
extern SsCalls ssCalls;
