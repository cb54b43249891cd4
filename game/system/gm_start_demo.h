// Title card: the task "START_DEMO_MAIN" that opens every act of normal play.
#pragma once

void gmStartDemoCreate();
// While the hold is set the card waits in the middle of its animation.
void gmStartDemoSetHold(int hold);
// Kills the card through its holder.
void gmStartDemoKill();
