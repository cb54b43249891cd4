// The first and second zones' boss acts (stages 3 and 7) played in the real
// program on the sample data by a pad script written before the start: the
// title's new game leads into the act, the hero runs to the arena, the boss
// arrives, the hero lands the hits its life needs with jumps and homing
// attacks (the script's frames count from the act's set-up; the fight is
// deterministic, so every hold lands on the same frame of it), the boss is
// beaten and flies off, the hero jumps onto the capsule, the act clears and
// its result runs (the runs end in it). The play trace is the same on two runs
// on the null device and is kept as a golden trace (every eighth frame); a
// third run on the gl device takes a screenshot of the fight.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

constexpr uint16_t kLeft = 0x4, kRight = 0x8, kJump = 0x1000;

// A pad word held from a frame of the act (counted from its set-up) for a
// number of frames; nothing is held between the steps.
struct PadStep {
    int frame;
    uint16_t word;
    int frames;
};

// Stage 3: the run to the arena's right side; five jumps from there at the
// body's side as it sways out toward the right (each leftward, so the hit
// throws the hero back right, clear of the weapon); in the second phase
// three jumps at the body back at its right hover point after a slam; then
// the walk and the jump onto the capsule.
constexpr PadStep kZone1Fight[] = {
    {70, kRight, 300},         {900, kLeft, 59},           {1028, kJump | kLeft, 20},
    {1158, kLeft, 59},         {1286, kJump | kLeft, 20},  {1416, kLeft, 59},
    {1544, kJump | kLeft, 20}, {1674, kLeft, 59},          {1802, kJump | kLeft, 20},
    {1932, kLeft, 59},         {2060, kJump | kLeft, 20},  {2150, kLeft, 66},
    {2298, kJump | kLeft, 20}, {2486, kLeft, 66},          {2634, kJump | kLeft, 20},
    {2822, kLeft, 66},         {2970, kJump | kLeft, 20},  {3420, kRight, 40},
    {3540, kRight, 20},        {3560, kJump | kRight, 30},
};

// Stage 7: the run and the hop over the start shutter; three jumps into the
// patrolling body from below as it stops to grab (one grab carries the hero
// to the middle and drops him); up the left steps, two jumps at the body
// turning at the end of its higher patrol; then from the upper step three
// homing attacks at the body hovering between its dashes; the walk, the hop
// over the end shutter and the jumps onto the capsule.
constexpr PadStep kZone2Fight[] = {
    {70, kRight, 200},          {270, kJump | kRight, 25},  {295, kRight, 10},
    {340, kRight, 85},          {496, kJump, 15},           {600, kRight, 45},
    {676, kJump, 15},           {1035, kJump, 15},          {1100, kRight, 35},
    {1145, kJump, 20},          {1200, kJump | kLeft, 20},  {1256, kLeft, 40},
    {1300, kJump, 20},          {1400, kRight, 20},         {1420, kJump | kRight, 25},
    {1500, kRight, 38},         {1655, kJump, 20},          {1710, kRight, 12},
    {1722, kJump | kRight, 25}, {1800, kRight, 38},         {2415, kJump | kRight, 28},
    {2446, kJump, 6},           {2505, kRight, 12},         {2517, kJump | kRight, 25},
    {2575, kJump | kRight, 28}, {2606, kJump, 6},           {2700, kRight, 12},
    {2712, kJump | kRight, 25}, {2780, kRight, 55},         {2935, kJump | kRight, 28},
    {2966, kJump, 6},           {3500, kRight, 100},        {3640, kRight, 85},
    {3725, kJump | kRight, 30}, {3800, kRight, 20},         {3820, kJump | kRight, 30},
    {3900, kJump | kRight, 30}, {3965, kJump | kRight, 25},
};

struct BossAct {
    int stage;
    int bossType;  // the body's record type in the trace
    const PadStep* steps;
    size_t stepCount;
    int shotFrame;  // of the act, for the screenshot
    const char* golden;
};

const BossAct kZone1 = {3, 343, kZone1Fight, std::size(kZone1Fight), 2230, "zone1_boss_run.trace"};
const BossAct kZone2 = {7, 346, kZone2Fight, std::size(kZone2Fight), 2600, "zone2_boss_run.trace"};

// The pad frames the title takes before the act's set-up.
constexpr int kTitleFrames = 6;
constexpr int kPx = 4096;
constexpr uint32_t kActCleared = 0x4;
constexpr uint32_t kResultStarted = 0x8;
constexpr uint32_t kTitleCard = 0x1000;
// Frames of the act result a run keeps (the result runs some 590 frames;
// the run ends before the act is released).
constexpr int kResultFrames = 120;
constexpr int kArenaLeft = 1000, kArenaRight = 1384;
// The most the hero moves in a frame: the zone-2 claw's catch sets him
// some 75 px lower at once.
constexpr long kMostPerFrame = 96;

std::string padScript(const BossAct& act) {
    std::ostringstream s;
    s << "await title: press start\nhold 0x10 3\nawait title: menu\nhold 0x1000 3\n"
      << "await stage " << act.stage << " set up\n";
    int frame = 0;
    for (size_t i = 0; i < act.stepCount; ++i) {
        const PadStep& step = act.steps[i];
        if (step.frame > frame)
            s << "hold 0 " << step.frame - frame << "\n";
        s << "hold 0x" << std::hex << step.word << std::dec << " " << step.frames << "\n";
        frame = step.frame + step.frames;
    }
    s << "hold 0 600\n";
    return s.str();
}

// The trace up to kResultFrames frames into the act result; empty while the
// run has not got there.
std::string completeTrace(const std::string& text) {
    return traceIntoFlag(text, kResultStarted, kResultFrames);
}

// The frame the first pad step holds from; the title card ends before it.
constexpr int kFirstStepFrame = 70;

// The trace as two runs share it: the header and the frame lines from the
// first pad step on, without the play time and the title card's flag. The
// title card lasts until the act's files are in, a frame or two more or less
// as the machine is loaded, and the play time counts from its end; the play
// itself follows the pad, whose frames count from the set-up.
std::vector<std::string> sharedLines(const std::string& trace) {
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

// The shared lines' header and every eighth frame line.
std::string goldenLines(const std::string& trace) {
    std::string kept;
    for (const std::string& line : sharedLines(trace))
        if (line.rfind("stage ", 0) == 0 || std::stoi(line) % 8 == 0)
            kept += line + "\n";
    return kept;
}

class BossRun : public ProgramRun {
protected:
    // One run on a fresh copy of the sample data: the trace up to a while
    // into the act result.
    std::string runOnce(const BossAct& act, const std::string& device) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        const std::string pad = workDir + "/pad.txt";
        const std::string trace = workDir + "/trace.txt";
        std::ofstream(pad) << padScript(act);
        Env env = {{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                   {"QUARN_TEST_SCENE_TRACE", "1"},
                   {"QUARN_TEST_START_STAGE", std::to_string(act.stage)},
                   {"QUARN_TEST_PAD", pad},
                   {"QUARN_TEST_PLAY_TRACE", trace},
                   {"QUARN_TEST_DEVICE", device},
                   {"QUARN_TEST_FAST_FRAMES", "1"},
                   {"QUARN_STEAM_STORE", workDir + "/online.db"}};
        const pid_t pid = start(env);
        std::string complete = endOnTrace(pid, trace, completeTrace, std::chrono::seconds(400));
        const std::string log = readFile(output);
        EXPECT_FALSE(complete.empty()) << device << " run did not reach the act result:\n" << log;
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

    void fight(const BossAct& act) {
        ASSERT_TRUE(dkWriteSample(workDir));
        const std::string first = runOnce(act, "null");
        if (HasFailure())
            return;
        const std::string second = runOnce(act, "null");
        if (HasFailure())
            return;
        const std::vector<std::string> a = sharedLines(first), b = sharedLines(second);
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            ASSERT_EQ(a[i], b[i]) << "the runs part at shared line " << i + 1;
        ASSERT_EQ(a.size(), b.size());
        // On the gl device the title card lasts as long as the textures take
        // to make, so the fight's frames may fall elsewhere: that run only
        // shows that the fight is drawn, a frame not of one colour.
        const std::string shot = ::testing::TempDir() + "boss" + std::to_string(act.stage) + ".bmp";
        std::filesystem::remove(shot);
        shotOnGl(act, shot);
        const std::string bmp = readFile(shot);
        ASSERT_GT(bmp.size(), 54u + 1000u) << shot;
        EXPECT_NE(bmp.find_first_not_of(bmp[54], 54), std::string::npos) << shot;
        checkFight(act, linesOf(first));
        compareWithGolden("../../enemy/boss_run/golden/" + std::string(act.golden),
                          goldenLines(first));
    }

    // What the trace shows: the hero reaches the arena and keeps his lives;
    // he never moves more than a claw's catch in a frame (no jump in place);
    // the body comes with its whole life, which falls one hit at a time to
    // 0; the body then leaves, the act clears and its result follows.
    static void checkFight(const BossAct& act, const std::vector<std::string>& lines) {
        ASSERT_EQ(lines[0], "stage " + std::to_string(act.stage));
        const std::string boss = " boss " + std::to_string(act.bossType) + " ";
        bool inArena = false, arrived = false, gone = false, cleared = false;
        long life = -1, lastX = -1, lastY = -1;
        const long lives = fieldAfter(lines[1], "l");
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            ASSERT_GE(fieldAfter(line, "l"), lives) << line;
            long x = 0, y = 0;
            std::istringstream(line.substr(line.find(" p ") + 3)) >> x >> y;
            x /= kPx;
            y /= kPx;
            if (lastX >= 0) {
                ASSERT_LE(std::abs(x - lastX), kMostPerFrame) << line;
                ASSERT_LE(std::abs(y - lastY), kMostPerFrame) << line;
            }
            lastX = x;
            lastY = y;
            inArena = inArena || (x > kArenaLeft && x < kArenaRight);
            const bool bossShown = line.find(boss) != std::string::npos;
            if (bossShown) {
                ASSERT_FALSE(gone) << "the body came back: " << line;
                const long now = fieldAfter(line, "life");
                if (!arrived) {
                    EXPECT_EQ(8, now) << line;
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
                EXPECT_TRUE(gone) << "cleared with the boss still there: " << line;
                cleared = true;
            }
        }
        EXPECT_TRUE(inArena);
        EXPECT_TRUE(arrived);
        EXPECT_EQ(0, life);
        EXPECT_TRUE(gone);
        EXPECT_TRUE(cleared);
        EXPECT_TRUE(flagsOf(lines.back()) & kResultStarted) << lines.back();
    }
};

TEST_F(BossRun, TheZoneOneBossIsBeatenAndTheCapsuleClearsTheAct) { fight(kZone1); }

TEST_F(BossRun, TheZoneTwoBossIsBeatenAndTheCapsuleClearsTheAct) { fight(kZone2); }

}  // namespace
