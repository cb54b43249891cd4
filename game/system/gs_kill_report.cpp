#include "game/system/gs_kill_report.h"

// The report comes with the stage names; until then nothing is written.

void gsWriteKillReport(const GS_GAME_STATUS*) {}
