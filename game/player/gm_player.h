// The player: creation, the waiting state the title card holds it in, its
// trail and post-effect tasks and its draw objects.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;

// The player object (a GM_PLY_WORK), or null.
GM_OBJ_WORK* gmPlyCreate(int32_t kind, int32_t padNo, int32_t playerNo);
// Holds the player still without control.
void gmPlySetWait(GM_OBJ_WORK* player);

void gmPlyEfTrailCreate();
void gmPlyEfTrailKill();
void gmPlyPostEfCreate();
void gmPlyPostEfKill();

// Builds the player's draw objects; the step returns 1 once every one has
// finished creating.
void gmPlyModelBuild();
int gmPlyModelReleaseStep();
