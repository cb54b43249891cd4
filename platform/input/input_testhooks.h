// Scripted keys for runs of the program: with QUARN_TEST_KEYS naming a file
// when the keyboard is created, every key state the keyboard reads (one a
// frame) first takes the commands appended to the file since the last read.
// A line "press KEY FRAMES" holds KEY (an SDL scancode name: "Z", "X", "A",
// "S", "Return", "Up" ...) down for FRAMES reads, then lets it up for one
// read before the next command starts; commands run one after the other. A
// line that cannot be read is named on stderr and skipped.
#pragma once

#include <cstdint>

struct INPUT_KEY_SCRIPT;

// Null when the file cannot be opened (named on stderr).
INPUT_KEY_SCRIPT* inputKeyScriptOpen(const char* path);
void inputKeyScriptClose(INPUT_KEY_SCRIPT* script);
// One read: the new lines, then the scripted key's state into the state by
// SDL scancode (count entries).
void inputKeyScriptStep(INPUT_KEY_SCRIPT* script, uint8_t* state, int count);
