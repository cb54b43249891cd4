// The ending stage's own model set (stage 28): built by the stage build from
// members 0 and 1 of its loaded archive, with resource entries 804 and 805,
// and released with the stage.
#pragma once

void dmEndingBuild();
void dmEndingFlush();
