// The process entry point: installs the termination handlers, takes the
// single-instance guard, rebuilds the command line from the arguments and
// hands it to WinMain.
#include <string>

#include "game/flow/gs_app.h"
#include "platform/win32/win32_signals.h"

int main(int argc, char** argv) {
    // First: a termination request from now on ends the program in order.
    win32InstallEndSignals();
    gsMutexInit();
    std::string commandLine = gsJoinCommandLine(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
