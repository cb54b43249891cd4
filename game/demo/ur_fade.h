// Screen fade: the task "UR_FADE_SYS" that fades the whole screen between two
// colours.
#pragma once

// Code bit 0: 0 from opaque to clear, 1 from clear to opaque; bit 1: black
// (0) or white (1). The fade stops while the game is paused.
void urFadeStartPreset(int code, int keepCurrent, float frames);
// 1 when no fade runs or the running one has come to its end.
int urFadeIsDone();
