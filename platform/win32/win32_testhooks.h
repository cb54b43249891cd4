// For tests of code that shows message boxes: what the last box said.
#pragma once

// Counts every MessageBoxA call, answered by the test hook or shown.
int win32TestMessageBoxCount();
const char* win32TestLastMessageBoxText();
const char* win32TestLastMessageBoxCaption();
