// Doubles of what the special-stage gimmicks ask of the stage flow: the
// special-stage control and its gate switches, the save block's special
// records, the language, the HUD's time pulse, the jingle and the effect at
// a point.
#include <string>

#include "game/flow/gm_sstage.h"
#include "game/include/gs_save_data.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "tests/game/gimmick/ss_doubles.h"

SsCalls ssCalls;

GM_SPECIAL_CTRL_WORK* gmSpecialCtrlWork() { return ssCalls.ctrlExists ? &ssCalls.ctrl : nullptr; }
int gmSpecialSwitchTest(int32_t n) {
    return n >= 0 && n < 16 && (gmkCalls.specialSwitches & (1u << n)) ? 1 : 0;
}
int32_t gsGetLanguage() { return ssCalls.language; }
GS_SAVE_DATA* gsSaveGetBlock() { return &ssCalls.save; }
GS_SPECIAL_RECORD* gsSaveFindSpecialRecord(GS_SAVE_DATA* block, int32_t stageId) {
    const int32_t k = stageId - GM_SPECIAL_STAGE_FIRST;
    return block != nullptr && k >= 0 && k < GM_SPECIAL_STAGE_COUNT ? &ssCalls.special[k] : nullptr;
}
void gmFixPulseTime() { gmkCalls.calls.emplace_back("time pulse"); }
void gmSoundPlayJingle(int n) { gmkCalls.calls.push_back("jingle " + std::to_string(n)); }
GM_OBJ_WORK* gmEffCreateAt(FX32 x, FX32 y) {
    gmkCalls.calls.push_back("effect 53 at " + std::to_string(x >> 12) + "," +
                             std::to_string(y >> 12));
    return nullptr;
}
