// The program's entry, its start-up and shutdown, and the application's device hooks.
#pragma once

#include <string>

#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_mstack.h"
#include "platform/win32/windows.h"

#define GS_MUTEX_NAME "Global\\{3C8A51E2-94B7-4D06-A2F1-6E05B9D7C418}"

// Returns 0, or the code gsAppEnd was given.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
// Ends the program after this frame, without asking, with the exit code
// (for a failure the player has been told of).
void gsAppEnd(int exitCode);
// Splits the command line in place. *argv gets a malloc'd array of the
// returned count (no terminating null entry): entry 0 "Morwell Application",
// the others pointing into the command line.
int gsSplitCommandLine(char* commandLine, char*** argv);
// The command line main hands to WinMain, rebuilt from its arguments so that
// gsSplitCommandLine gives each one back. The splitter has no escape: an
// argument that begins with a quote, or holds both a quote and a space, is
// passed without its quotes, with one warning line.
std::string gsJoinCommandLine(int argc, char** argv);
int gsAppInit(int argc, char** argv, HINSTANCE instance);
void gsAppExit();

// The single-instance guard. Taken at the start of main (not while statics
// are initialised, or every program linking this would take it).
void gsMutexInit();
void gsMutexExit();
// The last error read right after the guard was created (183 when another
// instance holds it).
DWORD gsMutexGetError();

void gsDeviceCreatedHook();
void gsDeviceLostHook();
// The global settings the standard shader's programs are built with (the
// tools that build the shader archive use them too).
struct ZUS_SHADER_SETTINGS;
void gsShaderSettings(ZUS_SHADER_SETTINGS* settings);

// The draw thread, and the graphics library's matrix stacks: [0] the game
// thread's, [1] the draw thread's, as kyIsDrawThread selects them.
extern KY_THREAD gsDrawThread;
extern ZUS_MATRIX_STACK gsMatrixStack[2];
