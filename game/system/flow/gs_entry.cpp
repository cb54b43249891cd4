// The process entry point: takes the single-instance guard, rebuilds the
// command line from the arguments and hands it to WinMain.
#include <string>

#include "game/system/flow/gs_app.h"

int main(int argc, char** argv) {
    gsMutexInit();
    std::string commandLine = gsJoinCommandLine(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
