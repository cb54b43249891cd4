// Runs of the real program on the sample data with one file of the water act
// (act 9) forged, cut or deleted: the real file layer and stage loader meet
// it, one line names the file, nothing crashes, the load never stalls and the
// act plays on with what it has, and the program ends cleanly on a
// termination request. Each run lasts some 20 s under the sanitizers.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

constexpr int kStage = 9;
// Frames of play traced before the run is ended.
constexpr size_t kPlayedFrames = 90;

using Bytes = std::vector<char>;

struct BadFile {
    const char* name;  // for the test's name
    const char* path;  // relative to the data root
    // The file's new bytes; false deletes it.
    std::function<bool(Bytes&)> spoil;
    const char* line;  // what the line naming it says
};

void PrintTo(const BadFile& row, std::ostream* out) { *out << row.name << " " << row.path; }

void put32(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

const BadFile kRows[] = {
    {"ForgedHeaderFarEntries", "G_ZONE3/GMK/GMK_WATER_SF_MDL.KYB",
     [](Bytes& b) {
         std::memcpy(b.data(), "!kyb", 4);
         put32(b, 20, 0x7FFFFFF0);
         return true;
     },
     "archive refused (marked refused in the file)"},
    {"ForgedRelocatedMark", "G_ZONE3/MAPFAR/ZONE3_MAPFAR.KYB",
     [](Bytes& b) {
         b[0] = '!';
         return true;
     },
     "archive refused (marked relocated in the file)"},
    {"CutMap", "G_ZONE3/MAP/ZONE32_MAP.KYB",
     [](Bytes& b) {
         b.resize(b.size() / 2);
         return true;
     },
     "archive refused"},
    {"MissingMap", "G_ZONE3/MAP/ZONE32_MAP.KYB", [](Bytes&) { return false; }, "file not found"},
};

std::string padScript() {
    std::ostringstream s;
    s << "await title: press start\nhold 0x10 3\n"
      << "await title: menu\nhold 0x1000 3\n"
      << "await stage " << kStage << " set up\n"
      << "hold 0x8 " << kPlayedFrames << "\n";
    return s.str();
}

size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

class BadFileRun : public ProgramRun, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileRun, OneLineNamesTheFileAndTheActPlaysOn) {
    const BadFile& row = GetParam();
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::filesystem::path file = std::filesystem::path(workDir) / row.path;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    {
        std::ifstream in(file, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 32u);
        if (row.spoil(bytes))
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        else
            std::filesystem::remove(file);
    }
    const std::string pad = workDir + "/pad.txt";
    const std::string trace = workDir + "/trace.txt";
    std::ofstream(pad) << padScript();
    const pid_t pid =
        start(scriptedPlay(pad, trace, {{"QUARN_TEST_START_STAGE", std::to_string(kStage)}}));
    // The trace's header and a line a frame of play.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (lineCount(readFile(trace)) < 1 + kPlayedFrames &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string log = readFile(output);
    EXPECT_GE(lineCount(readFile(trace)), 1 + kPlayedFrames) << "the act stalls:\n" << log;
    EXPECT_NE(log.find("stage " + std::to_string(kStage) + " set up\n"), std::string::npos) << log;
    const std::vector<std::string> named = linesWith(log, row.path);
    ASSERT_EQ(named.size(), 1u) << log;
    EXPECT_NE(named[0].find(row.line), std::string::npos) << named[0];
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileRun, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
