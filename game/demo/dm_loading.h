// Loading screen: the task "LOADING_MAIN" shown while a stage loads.
#pragma once

void dmLoadingStart();
// The stage is ready: the screen fades out and ends its task.
void dmLoadingSetDone();
// 1 when the screen's task has ended (or never ran).
int dmLoadingIsEnded();
