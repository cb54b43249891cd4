// Scripts for runs of the program, read from files a test appends to while
// the program runs: every read first takes the lines appended since the last.
//
// Scripted keys: with QUARN_TEST_KEYS naming a file when the keyboard is
// created, every key state the keyboard reads (one a frame) plays the key
// script. A line "press KEY FRAMES" holds KEY (an SDL scancode name: "Z",
// "X", "A", "S", "Return", "Up" ...) down for FRAMES reads, then lets it up
// for one read before the next command starts; commands run one after the
// other.
//
// Scripted pad words: a line "hold WORD FRAMES" gives the pad button word
// WORD (decimal, or hex with 0x) for FRAMES reads; the lines follow one
// another without a gap, and once they run out the word is 0. A line
// "await TEXT" gives 0 (not counted as played) until the program signals the
// marker TEXT (each wait takes one signal, signals are kept until taken);
// the line after it plays in the read that sees the signal. A line
// "hold WORD FRAMES until TEXT" is a hold that ends early, taking the signal,
// once TEXT was signalled.
//
// Asking (inputPadScriptAskTo): a read that finds no line left appends
// "ask N" to the ask file (N counts the reads from the start) and waits until
// a line is appended to the script, so that a test can answer each read from
// what the program has shown so far; with no answer in 30 s the script stops
// asking (named on stderr) and gives 0 as before.
//
// A line that cannot be read is named on stderr and skipped.
#pragma once

#include <cstdint>

struct INPUT_KEY_SCRIPT;
struct INPUT_PAD_SCRIPT;

// Null when the file cannot be opened (named on stderr).
INPUT_KEY_SCRIPT* inputKeyScriptOpen(const char* path);
void inputKeyScriptClose(INPUT_KEY_SCRIPT* script);
// One read: the new lines, then the scripted key's state into the state by
// SDL scancode (count entries).
void inputKeyScriptStep(INPUT_KEY_SCRIPT* script, uint8_t* state, int count);

// Null when the file cannot be opened (named on stderr).
INPUT_PAD_SCRIPT* inputPadScriptOpen(const char* path);
void inputPadScriptClose(INPUT_PAD_SCRIPT* script);
// Reads that find no line left ask in the file at path (appended to); false
// when it cannot be opened (named on stderr).
bool inputPadScriptAskTo(INPUT_PAD_SCRIPT* script, const char* path);
// One read: the new lines, then this read's word. played is set to 1 when a
// line gave the word (also a word of 0), else 0.
uint16_t inputPadScriptStep(INPUT_PAD_SCRIPT* script, int* played);
// Counts one signal of the marker text (any thread).
void inputPadScriptSignal(INPUT_PAD_SCRIPT* script, const char* marker);
