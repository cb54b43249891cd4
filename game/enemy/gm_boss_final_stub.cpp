// Least bodies of the final boss's attack states, hands, effects and
// emitters: each attack state ends at once in the next choice, no hand or
// effect is made and an emitter does nothing.
#include "game/enemy/gm_boss_final.h"

namespace {

void nextSecondHalf(GM_BOSS_FINAL_BODY_WORK* body) { gmBossFinalChooseSecondHalf(body); }
void idle(GM_BOSS_FINAL_BODY_WORK*) {}

}  // namespace

void gmBossFinalEmitterSet(GM_BOSS_FINAL_EMITTER* emitter, GM_OBJ_WORK* anchor, int32_t kind,
                           int32_t shortest, int32_t longest, float soundRate, FX32 ofsX, FX32 ofsY,
                           FX32 rangeX, FX32 rangeY) {
    *emitter = GM_BOSS_FINAL_EMITTER{anchor, kind, 0,    shortest, longest, soundRate,
                                     0.0f,   ofsX, ofsY, rangeX,   rangeY};
}
void gmBossFinalEmitterRun(GM_BOSS_FINAL_EMITTER*) {}

void gmBossFinalLastEnter(GM_BOSS_FINAL_BODY_WORK* body) { body->step = idle; }
void gmBossFinalLastLeave(GM_BOSS_FINAL_BODY_WORK*) {}
void gmBossFinalChangeEnter(GM_BOSS_FINAL_BODY_WORK* body) { body->step = nextSecondHalf; }
void gmBossFinalChangeLeave(GM_BOSS_FINAL_BODY_WORK*) {}
void gmBossFinalDefeatEnter(GM_BOSS_FINAL_BODY_WORK* body) { body->step = idle; }
