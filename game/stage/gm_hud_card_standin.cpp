// Stand-ins for the HUD's card counts and the ring emitter until those land:
// the counts are not shown and the emitter sends nothing (never busy).
#include "game/stage/gm_fix.h"
#include "game/stage/gm_ring.h"

void gmFixCardAdd(int32_t) {}
void gmFixCardMerge(int32_t) {}
void gmFixCardRemove(int32_t) {}
void gmRingEmitterStart(int32_t) {}
int gmRingEmitterBusy() { return 0; }
