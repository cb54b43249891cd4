// The front end's smoke run: the real program on the sample data, driven by
// scripted keys (Z decide, X cancel, A and S the third and fourth buttons,
// Return start), its scene switches and play steps traced by the sequencer.
// A script is a list of steps, each waiting for a line of the trace and then
// pressing keys; a run's trace must be the script's and the same on a
// second run.
//
// The screens on the road so far: the boot, the start-up logos' stand-ins
// (each leaves by its exit 0), the title (press start, its load window, the
// menu: new game into act 0, continue into the stage select) and the game
// main's load of act 0. The play's pause menu (quit to the title or the
// stage select) joins the scripts as it comes; a run is ended in order by a
// termination request after its last step.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/include/gs_save_data.h"
#include "game/system/core/gs_save.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

struct SmokeStep {
    std::string waitFor;            // a line of the trace
    std::vector<std::string> keys;  // then pressed in turn, e.g. "Return", "Z"
};

struct SmokeScript {
    const char* name;
    bool saveWithRecord;  // a save file whose act 0 holds a record
    std::vector<SmokeStep> steps;
    std::vector<std::string> trace;  // the whole trace of the run
    bool endsItself;                 // the last step quits the program
};

// The lines the sequencer traces: scene switches and the play's steps.
std::vector<std::string> traceOf(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("scene ", 0) == 0 || line.rfind("stage ", 0) == 0)
            lines.push_back(line);
    return lines;
}

class SmokeRun : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        runFromOwnLink();
    }

    void press(const std::string& keys, const std::string& key) {
        std::ofstream out(keys, std::ios::app);
        out << "press " << key << " 3\n";
    }

    // One run of the script in a fresh folder; its trace.
    std::vector<std::string> run(const SmokeScript& script) {
        for (const auto& entry : std::filesystem::directory_iterator(workDir))
            if (entry.path().filename() != "quarn")
                std::filesystem::remove_all(entry.path());
        EXPECT_TRUE(dkWriteSample(workDir));
        if (script.saveWithRecord)
            writeSaveWithRecord();
        const std::string keys = workDir + "/keys.txt";
        std::ofstream(keys).close();
        const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                                 {"QUARN_TEST_CLOSE_AFTER_FRAMES", "7200"},
                                 {"QUARN_TEST_SCENE_TRACE", "1"},
                                 {"QUARN_TEST_KEYS", keys},
                                 {"QUARN_STEAM_STORE", workDir + "/online.db"}});
        for (const SmokeStep& step : script.steps) {
            EXPECT_TRUE(waitForOutput(step.waitFor + "\n", std::chrono::seconds(120)))
                << script.name << ": never reached \"" << step.waitFor << "\"\n"
                << readFile(output);
            for (const std::string& key : step.keys)
                press(keys, key);
        }
        if (!script.endsItself)
            kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << script.name << readFile(output);
        return traceOf(readFile(output));
    }
};

// Without a save file (the title writes a fresh one; four items, new game
// first), then with one whose act 0 holds a record (five items, the cursor
// on continue).
const SmokeScript kScripts[] = {
    {"fresh",
     false,
     {{"scene 13 -> 3", {}},
      {"title: press start", {"Return"}},
      {"title: menu", {"Z"}},
      {"stage 0 set up", {}}},
     {"scene 0 -> 1", "scene 1 -> 2", "scene 2 -> 13", "scene 13 -> 3", "scene 3 -> 6",
      "stage 0 set up"},
     false},
    {"with a record",
     true,
     {{"title: press start", {"Return"}}, {"title: menu", {"Z"}}, {"scene 3 -> 5", {}}},
     {"scene 0 -> 1", "scene 1 -> 2", "scene 2 -> 13", "scene 13 -> 3", "scene 3 -> 5"},
     false},
};

TEST_F(SmokeRun, TheFrontEndRoadIsTheScriptsAndTheSameOnASecondRun) {
    for (const SmokeScript& script : kScripts) {
        SCOPED_TRACE(script.name);
        const std::vector<std::string> first = run(script);
        EXPECT_EQ(first, script.trace);
        const std::vector<std::string> second = run(script);
        EXPECT_EQ(second, first) << "a second run takes another road";
        EXPECT_EQ(readFile(output).find("key script:"), std::string::npos) << readFile(output);
    }
}

}  // namespace
