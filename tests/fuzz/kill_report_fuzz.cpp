// The kill report "data.txt" (lines naming a stage and its enemy count) on
// arbitrary text: it is read line by line, matched against the stage names
// and written anew; the new report must hold only well-formed lines, also
// when it is read and written once more.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_stage_name.h"

namespace {

std::string readReport() {
    std::ifstream in("data.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every line is "NAME killed N", then an empty line and the total.
void checkWellFormed(const std::string& report) {
    std::istringstream in(report);
    std::string line;
    bool total = false;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        const size_t at = line.rfind(" killed ");
        if (at == std::string::npos || total) {
            std::abort();
        }
        total = line.compare(0, at, "Total") == 0;
    }
    if (!total) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kill_report_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    static const std::string kept = dir.string();
    std::atexit([] { std::filesystem::remove_all(kept); });
    // The old report is echoed on the standard output: not needed here.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out("data.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    GS_GAME_STATUS status{};
    status.stageId = size != 0 ? static_cast<uint16_t>(data[0] % 32) : 0;
    status.enemyKills = 7;
    gsWriteKillReport(&status);
    checkWellFormed(readReport());
    gsWriteKillReport(&status);
    checkWellFormed(readReport());
    return 0;
}
