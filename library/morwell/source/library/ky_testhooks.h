// Test hooks of runs of the program, set by the environment when the pads
// are made:
// - QUARN_TEST_PAD=FILE: scripted pad button words, one a frame, from lines
//   "hold WORD FRAMES" appended to FILE while the program runs
//   (platform/input/input_testhooks.h). The word is OR-ed into the buttons
//   of the pad read that frame when it is the active pad (or no pad is
//   active yet), before its edges are taken.
// - QUARN_TEST_SCREENSHOT=FRAME:FILE[,FRAME:FILE...]: the back buffer of the
//   first list drawn once frame FRAME has run is saved to FILE (a BMP), for
//   each entry in the order of the frames, one shot a drawn list. With a pad
//   script FRAME counts the frames the script has given a word, so a shot
//   lands at the same moment of a scripted play however long the loads took;
//   without one it counts the frames since the pads were made.
// - QUARN_TEST_FAST_FRAMES=1: the game's frames do not wait for the frame
//   timer, so a scripted play runs as fast as the machine allows; the draw
//   thread keeps its own pace and draws the newest list.
#pragma once

#include <cstdint>

void kyTestHooksInit();
void kyTestHooksExit();
// 1 when the frames run without the frame wait (QUARN_TEST_FAST_FRAMES=1).
int kyTestFastFrames();
// Once a frame, by the pad read of that frame: the scripted word for pad.
uint16_t kyTestPadWord(int pad);
// A marker the pad script's "await TEXT" lines wait for (nothing without a
// script).
void kyTestSignal(const char* marker);
// Draw thread, after a list was drawn and before the present.
void kyTestScreenshotCheck();
