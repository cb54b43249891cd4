// What the boss runs share: a boss act's pad script written before the
// start (frames counted from the act's set-up), two runs of the real program
// on the null device compared line by line, the trace's check of the fight,
// its golden trace, and a third run on the gl device for a screenshot.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/system/pad_answer.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace boss_run {

constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kJump = 0x1000;

// A pad word held from a frame of the act (counted from its set-up) for a
// number of frames; nothing is held between the steps.
struct PadStep {
    int frame;
    uint16_t word;
    int frames;
};

struct BossAct {
    int stage;
    int bossType;  // the body's record type in the trace
    const PadStep* steps;
    size_t stepCount;
    int shotFrame;  // of the act, for the screenshot
    const char* golden;
    int arenaLeft, arenaRight;  // px
    int life = 8;               // the spawner's count when the body comes
    bool bodyLeaves = true;     // false: the beaten body lies in the arena to the act's end
};

// The pad frames the title takes before the act's set-up.
constexpr int kTitleFrames = 6;
constexpr int kPx = 4096;
constexpr uint32_t kActCleared = 0x4;
constexpr uint32_t kResultStarted = 0x8;
constexpr uint32_t kTitleCard = 0x1000;
// Frames of the act result a run keeps (the result runs some 590 frames;
// the run ends before the act is released).
constexpr int kResultFrames = 120;
// The most the hero moves in a frame: the zone-2 claw's catch sets him
// some 75 px lower at once.
constexpr long kMostPerFrame = 96;
// The frame the first pad step holds from; the title card ends before it.
constexpr int kFirstStepFrame = 70;

// Stage 3 (the zone-1 boss), its fight as the boss run and the story run
// play it: the run to the arena's right side; five jumps from there at the
// body's side as it sways out toward the right (each leftward, so the hit
// throws the hero back right, clear of the weapon); in the second phase
// three jumps at the body back at its right hover point after a slam; then
// the walk and the jump onto the capsule.
inline constexpr PadStep kZone1Fight[] = {
    {70, kRight, 300},         {900, kLeft, 59},           {1028, kJump | kLeft, 20},
    {1158, kLeft, 59},         {1286, kJump | kLeft, 20},  {1416, kLeft, 59},
    {1544, kJump | kLeft, 20}, {1674, kLeft, 59},          {1802, kJump | kLeft, 20},
    {1932, kLeft, 59},         {2060, kJump | kLeft, 20},  {2150, kLeft, 66},
    {2298, kJump | kLeft, 20}, {2486, kLeft, 66},          {2634, kJump | kLeft, 20},
    {2822, kLeft, 66},         {2970, kJump | kLeft, 20},  {3420, kRight, 40},
    {3540, kRight, 20},        {3560, kJump | kRight, 30},
};

// The title's way into the act, up to the act's set-up.
inline std::string padToSetUp(int stage) {
    return "await title: press start\nhold 0x10 3\nawait title: menu\nhold 0x1000 3\n"
           "await stage " +
           std::to_string(stage) + " set up\n";
}

// The pad lines of steps whose frames count from a set-up.
inline std::string padSteps(const PadStep* steps, size_t count) {
    std::ostringstream s;
    int frame = 0;
    for (size_t i = 0; i < count; ++i) {
        const PadStep& step = steps[i];
        if (step.frame > frame)
            s << "hold 0 " << step.frame - frame << "\n";
        s << "hold 0x" << std::hex << step.word << std::dec << " " << step.frames << "\n";
        frame = step.frame + step.frames;
    }
    return s.str();
}

inline std::string padScript(const BossAct& act) {
    return padToSetUp(act.stage) + padSteps(act.steps, act.stepCount) + "hold 0 600\n";
}

using PadScriptOf = std::string (*)(const BossAct&);

// The trace up to kResultFrames frames into the act result; empty while the
// run has not got there.
inline std::string completeTrace(const std::string& text) {
    return traceIntoFlag(text, kResultStarted, kResultFrames);
}

// An answered run's trace once complete: looked at only once the answerer's
// last line shows the act result running (each look reads the whole trace);
// empty before.
inline std::string completeTraceOnceTheResultRuns(const PadAnswerer& answerer) {
    if (!(flagsOf(answerer.lastLine()) & kResultStarted))
        return {};
    return completeTrace(answerer.trace());
}

// The trace as two runs share it: the header and the frame lines from the
// first pad step on, without the play time and the title card's flag. The
// title card lasts until the act's files are in, a frame or two more or less
// as the machine is loaded, and the play time counts from its end; the play
// itself follows the pad, whose frames count from the set-up.
inline std::vector<std::string> sharedLines(const std::string& trace) {
    std::vector<std::string> kept;
    for (std::string line : linesOf(trace)) {
        if (line.rfind("stage ", 0) != 0) {
            if (std::stoi(line) < kFirstStepFrame)
                continue;
            const size_t at = line.find(" t ");
            if (at != std::string::npos)
                line.erase(at, line.find(' ', at + 3) - at);
            const size_t fl = line.find(" fl ");
            if (fl != std::string::npos) {
                char word[9];
                std::snprintf(word, sizeof word, "%08x", flagsOf(line) & ~kTitleCard);
                line.replace(fl + 4, 8, word);
            }
        }
        kept.push_back(line);
    }
    return kept;
}

// Whether two runs' traces give the same shared lines; where they part, the
// failure names the first line that differs.
inline bool sameSharedLines(const std::string& first, const std::string& second) {
    const std::vector<std::string> a = sharedLines(first), b = sharedLines(second);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        EXPECT_EQ(a[i], b[i]) << "the runs part at shared line " << i + 1;
        if (a[i] != b[i])
            return false;
    }
    EXPECT_EQ(a.size(), b.size());
    return a.size() == b.size();
}

// The shared lines' header and every eighth frame line.
inline std::string goldenLines(const std::string& trace) {
    std::string kept;
    for (const std::string& line : sharedLines(trace))
        if (line.rfind("stage ", 0) == 0 || std::stoi(line) % 8 == 0)
            kept += line + "\n";
    return kept;
}

// The numbers after a key in a trace line, as a pair (the hero's place
// after "p", the camera's after "c").
inline std::pair<double, double> pairAfter(const std::string& line, const std::string& key) {
    double a = 0, b = 0;
    std::istringstream(line.substr(line.find(" " + key + " ") + key.size() + 2)) >> a >> b;
    return {a, b};
}

class BossRun : public ProgramRun {
protected:
    // The files of a run answered from its trace (QUARN_TEST_PAD_ASK).
    std::string padFile() const { return workDir + "/pad.txt"; }
    std::string askFile() const { return workDir + "/ask.txt"; }
    std::string traceFile() const { return workDir + "/trace.txt"; }
    // Starts a run to be answered from its trace: a fresh work folder with
    // the sample data, the pad script's way into the act's set-up, empty ask
    // and trace files, the program on `device` with `more` settings added.
    pid_t startAnswered(int stage, const std::string& device, const Env& more = {}) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        std::ofstream(padFile()) << padToSetUp(stage);
        std::ofstream(askFile()).close();
        std::ofstream(traceFile()).close();
        Env env = {{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                   {"QUARN_TEST_SCENE_TRACE", "1"},
                   {"QUARN_TEST_START_STAGE", std::to_string(stage)},
                   {"QUARN_TEST_PAD", padFile()},
                   {"QUARN_TEST_PAD_ASK", askFile()},
                   {"QUARN_TEST_PLAY_TRACE", traceFile()},
                   {"QUARN_TEST_DEVICE", device},
                   {"QUARN_TEST_FAST_FRAMES", "1"},
                   {"QUARN_STEAM_STORE", workDir + "/online.db"}};
        env.insert(env.end(), more.begin(), more.end());
        return start(env);
    }
    // One run on a fresh copy of the sample data: the trace up to where
    // `until` ends it (by default a while into the act result), the pad
    // played from `script` (by default the act's steps).
    std::string runOnce(const BossAct& act, const std::string& device,
                        std::string (*until)(const std::string&) = completeTrace,
                        PadScriptOf script = padScript) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        const std::string pad = workDir + "/pad.txt";
        const std::string trace = workDir + "/trace.txt";
        std::ofstream(pad) << script(act);
        Env env = {{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                   {"QUARN_TEST_SCENE_TRACE", "1"},
                   {"QUARN_TEST_START_STAGE", std::to_string(act.stage)},
                   {"QUARN_TEST_PAD", pad},
                   {"QUARN_TEST_PLAY_TRACE", trace},
                   {"QUARN_TEST_DEVICE", device},
                   {"QUARN_TEST_FAST_FRAMES", "1"},
                   {"QUARN_STEAM_STORE", workDir + "/online.db"}};
        const pid_t pid = start(env);
        std::string complete = endOnTrace(pid, trace, until, std::chrono::seconds(400));
        const std::string log = readFile(output);
        EXPECT_FALSE(complete.empty()) << device << " run did not get to its end:\n" << log;
        EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
        EXPECT_EQ(log.find("kyFile:"), std::string::npos) << log;
        return complete;
    }

    // The same play on the gl device, ended once its shot is saved.
    void shotOnGl(const BossAct& act, const std::string& shot) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        ASSERT_TRUE(dkWriteSample(workDir));
        const std::string pad = workDir + "/pad.txt";
        std::ofstream(pad) << padScript(act);
        const pid_t pid =
            start(scriptedPlay(pad, workDir + "/trace.txt",
                               {{"QUARN_TEST_START_STAGE", std::to_string(act.stage)},
                                {"QUARN_TEST_DEVICE", "gl"},
                                {"QUARN_TEST_FAST_FRAMES", "1"},
                                {"QUARN_TEST_SCREENSHOT",
                                 std::to_string(kTitleFrames + act.shotFrame) + ":" + shot}}));
        EXPECT_TRUE(waitForOutput("saved to " + shot + "\n", std::chrono::seconds(300)))
            << readFile(output);
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    }

    // Two runs on the null device that give the same shared lines; the
    // first run's trace, or nothing after a failure.
    std::string twoEqualRuns(const BossAct& act,
                             std::string (*until)(const std::string&) = completeTrace,
                             PadScriptOf script = padScript) {
        const std::string first = runOnce(act, "null", until, script);
        if (HasFailure())
            return {};
        const std::string second = runOnce(act, "null", until, script);
        if (HasFailure())
            return {};
        return sameSharedLines(first, second) ? first : std::string();
    }

    // On the gl device the title card lasts as long as the textures take to
    // make, so the fight's frames may fall elsewhere: that run only shows
    // that the fight is drawn, a frame not of one colour.
    void drawnOnGl(const BossAct& act) {
        const std::string shot = ::testing::TempDir() + "boss" + std::to_string(act.stage) + ".bmp";
        std::filesystem::remove(shot);
        shotOnGl(act, shot);
        const std::string bmp = readFile(shot);
        ASSERT_GT(bmp.size(), 54u + 1000u) << shot;
        EXPECT_NE(bmp.find_first_not_of(bmp[54], 54), std::string::npos) << shot;
    }

    // The whole fight checked and kept as a golden trace; gives the first
    // run's trace (nothing after a failure) for the checks of its own act.
    std::string fight(const BossAct& act) {
        EXPECT_TRUE(dkWriteSample(workDir));
        const std::string first = twoEqualRuns(act);
        if (first.empty())
            return {};
        drawnOnGl(act);
        checkFight(act, linesOf(first));
        compareWithGolden("../../enemy/boss_run/golden/" + std::string(act.golden),
                          goldenLines(first));
        return HasFailure() ? std::string() : first;
    }

    // What the trace shows: the hero reaches the arena and keeps his lives;
    // he never moves more than a claw's catch in a frame (no jump in place)
    // unless the camera jumps with him (the zone-4 run's loop); the body
    // comes with its whole life, which falls one hit at a time to 0; the
    // body then leaves (or, for a body that stays, is beaten first), the act
    // clears and its result follows.
    static void checkFight(const BossAct& act, const std::vector<std::string>& lines) {
        ASSERT_EQ(lines[0], "stage " + std::to_string(act.stage));
        const std::string boss = " boss " + std::to_string(act.bossType) + " ";
        bool inArena = false, arrived = false, gone = false, cleared = false;
        long life = -1, lastX = -1, lastY = -1;
        double lastCamX = 0;
        const long lives = fieldAfter(lines[1], "l");
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            ASSERT_GE(fieldAfter(line, "l"), lives) << line;
            const auto [px, py] = pairAfter(line, "p");
            const long x = static_cast<long>(px) / kPx, y = static_cast<long>(py) / kPx;
            const double camX = pairAfter(line, "c").first;
            if (lastX >= 0) {
                const double loop = camX - lastCamX;
                const bool loopJump =
                    std::abs(loop) > kMostPerFrame && std::abs(x - lastX - loop) <= kMostPerFrame;
                if (!loopJump) {
                    ASSERT_LE(std::abs(x - lastX), kMostPerFrame) << line;
                }
                ASSERT_LE(std::abs(y - lastY), kMostPerFrame) << line;
            }
            lastX = x;
            lastY = y;
            lastCamX = camX;
            inArena = inArena || (x > act.arenaLeft && x < act.arenaRight);
            const bool bossShown = line.find(boss) != std::string::npos;
            if (bossShown) {
                ASSERT_FALSE(gone) << "the body came back: " << line;
                const long now = fieldAfter(line, "life");
                if (!arrived) {
                    EXPECT_EQ(act.life, now) << line;
                    EXPECT_LE(fieldAfter(line, "state"), 1) << line;
                } else {
                    ASSERT_TRUE(now == life || now == life - 1) << line;
                }
                arrived = true;
                life = now;
            } else if (arrived) {
                gone = true;
            }
            if (flagsOf(line) & kActCleared) {
                if (act.bodyLeaves) {
                    EXPECT_TRUE(gone) << "cleared with the boss still there: " << line;
                } else {
                    EXPECT_EQ(0, life) << "cleared with the boss not beaten: " << line;
                }
                cleared = true;
            }
        }
        EXPECT_TRUE(inArena);
        EXPECT_TRUE(arrived);
        EXPECT_EQ(0, life);
        EXPECT_EQ(act.bodyLeaves, gone);
        EXPECT_TRUE(cleared);
        EXPECT_TRUE(flagsOf(lines.back()) & kResultStarted) << lines.back();
    }
};

}  // namespace boss_run
