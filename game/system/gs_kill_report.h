// The kill report "data.txt": per stage the enemy-defeat counter when the
// stage was last left, and their sum.
#pragma once

struct GS_GAME_STATUS;

void gsWriteKillReport(const GS_GAME_STATUS* status);
