// The hero meets the map objects in the real program: the sample data with
// one act's map replaced by a flat stretch that places the objects of a row
// on the hero's way, the title's new game started in that act by
// QUARN_TEST_START_STAGE, a scripted pad, and the play trace read for the
// states the objects put him in, in their order. One row per act; each run
// lasts some 25 s under the sanitizers.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/include/gm_ply_work.h"
#include "game/stage/gm_stage_asset.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_map.h"

namespace {

// A step of a row: the hero reaches `state` (after the steps before it),
// near x when x is given.
struct Reach {
    int32_t state;
    const char* what;
    int32_t nearX = -1;  // pixels
};

struct ActRow {
    const char* name;
    int stage;
    const char* objects;  // the act's object list (dk_objgrid.h)
    const char* pad;      // the pad script after the act's set-up
    int frames;           // trace lines the run waits for
    std::vector<Reach> reaches;
    // A state the hero must never be in, with the object it would mean.
    int32_t never = -1;
    const char* neverWhat = "";
};

void PrintTo(const ActRow& row, std::ostream* out) {
    *out << row.name << " (stage " << row.stage << ")";
}

// Jump is the pad's A button, 0x1000; right is 0x8.
const ActRow kRows[] = {
    {"CatapultAndSlotStopper",
     6,
     R"(event 300 200 80 0x8000
event 300 384 178 0
event 300 60 142 0 1 0 0 0
event 560 60 172 0 1 0 0 0
)",
     "hold 0 90\nhold 0x1000 40\nhold 0 600\n",
     760,
     {{GM_PLY_ST_CATAPULT_HOLD, "held by the catapult", 300},
      {GM_PLY_ST_CATAPULT_SHOT, "launched by the catapult", 300},
      {GM_PLY_ST_STOPPER, "caught by the slot stopper", 300}}},
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The number after " KEY " in a play-trace frame line, or -1.
long fieldAfter(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + " ");
    return at == std::string::npos ? -1 : std::stol(line.substr(at + key.size() + 2));
}

// The hero's x in pixels on a trace line.
long heroX(const std::string& line) { return fieldAfter(line, "p") / 4096; }

class ObjectsRun : public ProgramRun, public ::testing::WithParamInterface<ActRow> {};

TEST_P(ObjectsRun, TheHeroMeetsTheObjectsInTheirOrder) {
    const ActRow& row = GetParam();
    ASSERT_TRUE(dkWriteSample(workDir));
    // The act's map: a flat floor (top y 384) of 36 blocks with the row's objects.
    const std::string grid = dkFlatActGrid(36);
    const DkBytes map = dkActMapArchiveFromGrids(grid, grid, row.objects);
    ASSERT_FALSE(map.empty());
    std::string mapPath = gmStageAssetMap[row.stage].records[0].path;
    while (!mapPath.empty() && mapPath[0] == '/')
        mapPath.erase(0, 1);
    ASSERT_TRUE(dkWriteFile(workDir + "/" + mapPath, map)) << mapPath;

    const std::string pad = workDir + "/pad.txt";
    const std::string trace = workDir + "/trace.txt";
    std::ofstream(pad) << "await title: press start\nhold 0x10 3\n"
                       << "await title: menu\nhold 0x1000 3\n"
                       << "await stage " << row.stage << " set up\n"
                       << row.pad;
    const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                             {"QUARN_TEST_CLOSE_AFTER_FRAMES", "7200"},
                             {"QUARN_TEST_SCENE_TRACE", "1"},
                             {"QUARN_TEST_START_STAGE", std::to_string(row.stage)},
                             {"QUARN_TEST_PAD", pad},
                             {"QUARN_TEST_PLAY_TRACE", trace},
                             {"QUARN_STEAM_STORE", workDir + "/online.db"}});
    const size_t wanted = 1 + static_cast<size_t>(row.frames);
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (lines.size() < wanted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lines = linesOf(readFile(trace));
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string log = readFile(output);
    ASSERT_GE(lines.size(), wanted) << "the play trace stops short:\n" << log;
    EXPECT_EQ(log.find("kyFile:"), std::string::npos) << "a file of the act is missing:\n" << log;
    EXPECT_EQ(log.find("is not a map object"), std::string::npos) << log;
    ASSERT_EQ(lines[0], "stage " + std::to_string(row.stage));

    size_t at = 1;
    for (const Reach& r : row.reaches) {
        while (at < lines.size() && fieldAfter(lines[at], "st") != r.state)
            ++at;
        ASSERT_LT(at, lines.size()) << "never " << r.what << " (state " << r.state << ")";
        if (r.nearX >= 0) {
            EXPECT_NEAR(heroX(lines[at]), r.nearX, 48) << r.what << ": " << lines[at];
        }
    }
    for (size_t i = 1; row.never >= 0 && i < lines.size(); ++i) {
        ASSERT_NE(fieldAfter(lines[i], "st"), row.never) << row.neverWhat << ": " << lines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Acts, ObjectsRun, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ActRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
