// Ring manager: the task "GM RING MAIN" and the ring model.
#pragma once

void gmRingManagerCreate();
void gmRingKill();
// Sets up the ring model from resource slots 2 and 3; 1 once it is ready.
void gmRingBuildModel();
int gmRingModelIsReady();
// Queues the release of the ring model's draw data; the step frees the record
// once released (1 when done).
void gmRingReleaseModelData();
int gmRingModelReleaseStep();
// Sets the ring manager's stop bit: the rings stand still and are not taken.
void gmRingManagerStop();
