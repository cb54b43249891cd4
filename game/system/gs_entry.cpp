// The process entry point: takes the single-instance guard, rebuilds the
// command line from the arguments and hands it to WinMain.
#include <string>

#include "game/system/gs_app.h"

int main(int argc, char** argv) {
    gsMutexInit();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i > 1)
            commandLine += ' ';
        if (arg.empty() || arg.find(' ') != std::string::npos) {
            commandLine += '"' + arg + '"';
        } else {
            commandLine += arg;
        }
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
