// The game status record and the small operations on it that the stage flow
// and the screens share.
#include "game/system/core/gs_game_status.h"

#include "game/include/gs_game_status.h"

GS_GAME_STATUS gsGameStatus;

namespace {
int screenHandOver = 0;
}  // namespace

void gsScreenHandOverClear() { screenHandOver = 0; }
void gsScreenHandOverSet() { screenHandOver = 1; }
int gsScreenHandOverIsSet() { return screenHandOver; }

void gsClearPlayProgress() {
    gsGameStatus.statusFlag &=
        ~(GS_STATUS_ACT_CLEARED | GS_STATUS_CHECKPOINT_RESTART | GS_STATUS_TIME_OUT |
          GS_STATUS_STAGE_LOADED | GS_STATUS_CHECKPOINT_TIME_OVER);
    gsGameStatus.lastRings = 0;
    gsGameStatus.lastScore = 0;
    gsGameStatus.lastClearTime = 0;
}
