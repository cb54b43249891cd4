// The play's smoke run: the real program on the sample data, driven only by
// scripted pad words (start, decide, then the play's run and jump), with a
// screenshot taken at a frame of the script in the middle of the jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/system/pad_answer.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_objgrid.h"

namespace {

constexpr uint16_t kStart = 0x10;
constexpr uint16_t kDecide = 0x1000;
constexpr uint16_t kRight = 0x8;
constexpr uint16_t kJump = 0x1000;

struct Hold {
    uint16_t word;
    int frames;
};

// The menus take 6 frames of the script; the play then waits out its title
// card, runs, jumps and runs on. The shot falls 10 frames into the jump.
const std::vector<Hold> kPlay = {
    {0, 150}, {kRight, 90}, {kRight | kJump, 20}, {kRight, 60}, {0, 30}};
constexpr int kShotFrame = 6 + 150 + 90 + 10;

class PlayRun : public ProgramRun {
protected:
    // Starts the program on the sample data, drives it by the pad script
    // into act 0 (start, decide), plays the holds and waits for the
    // screenshot of the script's frame.
    void playToShot(const std::string& pad, const std::string& shot, int shotFrame,
                    const std::vector<Hold>& holds, pid_t* pid) {
        std::ofstream(pad).close();
        *pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                      {"QUARN_TEST_CLOSE_AFTER_FRAMES", "7200"},
                      {"QUARN_TEST_SCENE_TRACE", "1"},
                      {"QUARN_TEST_PAD", pad},
                      {"QUARN_TEST_SCREENSHOT", std::to_string(shotFrame) + ":" + shot},
                      {"QUARN_STEAM_STORE", workDir + "/online.db"}});
        ASSERT_TRUE(waitForOutput("title: press start\n", std::chrono::seconds(120)))
            << readFile(output);
        hold(pad, {{kStart, 3}});
        ASSERT_TRUE(waitForOutput("title: menu\n", std::chrono::seconds(60))) << readFile(output);
        hold(pad, {{kDecide, 3}});
        ASSERT_TRUE(waitForOutput("stage 0 set up\n", std::chrono::seconds(120)))
            << readFile(output);
        hold(pad, holds);
        EXPECT_TRUE(
            waitForOutput("QUARN_TEST_SCREENSHOT: frame " + std::to_string(shotFrame) + " saved",
                          std::chrono::seconds(60)))
            << readFile(output);
    }
    void hold(const std::string& pad, const std::vector<Hold>& holds) {
        std::ofstream out(pad, std::ios::app);
        for (const Hold& h : holds)
            out << "hold 0x" << std::hex << h.word << std::dec << " " << h.frames << "\n";
    }
};

// The little-endian u32 at a byte offset of a file's bytes.
uint32_t u32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

TEST_F(PlayRun, APlayDrivenByThePadScriptAndItsScreenshot) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string pad = workDir + "/pad.txt";
    const std::string shot = workDir + "/shot.bmp";
    pid_t pid = -1;
    playToShot(pad, shot, kShotFrame, kPlay, &pid);
    if (HasFatalFailure())
        return;
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    EXPECT_EQ(readFile(output).find("pad script:"), std::string::npos) << readFile(output);

    // A BMP of the window's size, not of one colour.
    const std::string bytes = readFile(shot);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const uint32_t width = u32At(bytes, 18);
    const uint32_t height = u32At(bytes, 22);
    EXPECT_GE(width, 320u);
    EXPECT_GE(height, 180u);
    EXPECT_EQ(bytes.size(), 54u + ((width * 3 + 3) & ~3u) * height);
    bool varied = false;
    for (size_t i = 57; i + 3 <= bytes.size() && !varied; i += 3)
        varied = bytes.compare(i, 3, bytes, 54, 3) != 0;
    EXPECT_TRUE(varied) << "the screenshot is of one colour";
}

// Through the first ring line, then the pause: the shot shows the menu open
// over the act (its selected bar is the sample's orange); cursor moves and a
// cancel give the play back, and the hero runs on.
TEST_F(PlayRun, ThePauseMenuOpensOverTheActAndGivesThePlayBack) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string pad = workDir + "/pad.txt";
    const std::string shot = workDir + "/pause.bmp";
    const std::vector<Hold> play = {{0, 150},    {kRight, 90}, {kStart, 1},  {0, 50},
                                    {0x2, 1},    {0, 5},       {0x1, 1},     {0, 5},
                                    {kStart, 1}, {0, 40},      {kRight, 30}, {0, 10}};
    constexpr int kPauseShot = 6 + 150 + 90 + 1 + 45;
    pid_t pid = -1;
    playToShot(pad, shot, kPauseShot, play, &pid);
    if (HasFatalFailure())
        return;
    // The rest of the script runs out before the end.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string log = readFile(output);
    EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
    EXPECT_EQ(log.find("pause menu:"), std::string::npos) << log;

    const std::string bytes = readFile(shot);
    ASSERT_GT(bytes.size(), 54u);
    int orange = 0;
    for (size_t i = 54; i + 3 <= bytes.size(); i += 3) {
        const int b = static_cast<uint8_t>(bytes[i]);
        const int g = static_cast<uint8_t>(bytes[i + 1]);
        const int r = static_cast<uint8_t>(bytes[i + 2]);
        if (std::abs(r - 0xF0) < 16 && std::abs(g - 0x80) < 16 && std::abs(b - 0x20) < 16)
            ++orange;
    }
    EXPECT_GT(orange, 100) << "no selected bar of the pause menu in the shot";
}

constexpr long kPx = 4096;

// The hero's position of a play-trace frame line.
struct Pos {
    long x, y;
};
Pos posOf(const std::string& line) {
    Pos p{0, 0};
    const size_t at = line.find(" p ");
    if (at != std::string::npos)
        std::istringstream(line.substr(at + 3)) >> p.x >> p.y;
    return p;
}
constexpr int kStateCorkscrew = 38;

// A spin dash from the start rolls through the first walker onto the dash
// panel, which carries the hero at 13 px a frame into the corkscrew gate of
// act 0 as the act's file lays it out; holding right he runs one turn (288 px
// along x, up to 50 px up and down again) and runs on at his speed, through
// the turn's stretch (x 262 to 579), which no object on the floor stands in.
// Nothing held, the ground friction would slow him on the loop as on the
// floor.
TEST_F(PlayRun, TheHeroRunsThroughTheCorkscrewOfTheFirstAct) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string pad = workDir + "/pad.txt";
    const std::string trace = workDir + "/trace.txt";
    std::ofstream(pad) << "await title: press start\nhold 0x10 3\nawait title: menu\n"
                          "hold 0x1000 3\nawait stage 0 set up\nhold 0 150\nhold 0x2 5\n"
                          "hold 0x1002 2\nhold 0x2 4\nhold 0x1002 2\nhold 0x2 4\nhold 0x1002 2\n"
                          "hold 0x2 4\nhold 0x8 120\n";
    const pid_t pid = start(scriptedPlay(pad, trace));
    // The act's header and 300 frames: the title card, the dash, the turn.
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (lines.size() < 301 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::istringstream in(readFile(trace));
        lines.clear();
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    ASSERT_GE(lines.size(), 301u) << "the play trace stops short:\n" << readFile(output);
    EXPECT_EQ(readFile(output).find("pad script:"), std::string::npos) << readFile(output);

    // The frames on the corkscrew: one unbroken run.
    size_t first = 0, last = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (fieldAfter(lines[i], "st") != kStateCorkscrew)
            continue;
        if (first == 0)
            first = i;
        ASSERT_TRUE(last == 0 || last == i - 1) << "the corkscrew was left and taken again\n"
                                                << lines[i];
        last = i;
    }
    ASSERT_NE(first, 0u) << "the hero never took the corkscrew";
    std::string run;
    for (size_t i = first - 1; i <= last + 6 && i < lines.size(); ++i)
        run += lines[i] + "\n";
    ASSERT_LT(last + 6, lines.size()) << run;
    // x grows every frame and covers the turn, from the gate (250 px) to
    // about 288 px beyond it; the loop takes him up and down to the floor.
    const Pos entry = posOf(lines[first]);
    long highest = entry.y;
    for (size_t i = first + 1; i <= last + 1; ++i) {
        EXPECT_GT(posOf(lines[i]).x, posOf(lines[i - 1]).x) << run;
        highest = std::min(highest, posOf(lines[i]).y);
    }
    const Pos exit = posOf(lines[last + 1]);
    EXPECT_GE(exit.x, 530 * kPx) << run;
    EXPECT_LE(highest, entry.y - 40 * kPx) << run;
    EXPECT_LE(std::abs(exit.y - entry.y), 2 * kPx) << run;
    // He leaves standing or walking, not falling, hurt or pushing a wall,
    // and runs on out of the turn's stretch keeping the dash's speed, more
    // than 12 px a frame.
    for (size_t i = last + 1; i <= last + 6; ++i) {
        const long after = fieldAfter(lines[i], "st");
        EXPECT_TRUE(after == 0 || after == 1) << run;
    }
    const Pos on = posOf(lines[last + 6]);
    EXPECT_GT(on.x - exit.x, 5 * 12 * kPx) << run;
    EXPECT_GE(on.x, 580 * kPx) << run;
}

// A play answered frame by frame from the trace: after the title card the
// hero runs right and jumps once he has passed x 600, then runs on; every
// answer is chosen from the frame line written before its ask, so two runs
// give the same trace, and the jump starts on the first frame past 600.
class AnsweredPlayRun : public PlayRun {
protected:
    std::string answeredRun() {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        const std::string pad = workDir + "/pad.txt", ask = workDir + "/ask.txt";
        const std::string trace = workDir + "/trace.txt";
        std::ofstream(pad) << "await title: press start\nhold 0x10 3\nawait title: menu\n"
                              "hold 0x1000 3\nawait stage 0 set up\n";
        std::ofstream(ask).close();
        std::ofstream(trace).close();
        const pid_t pid = start(scriptedPlay(pad, trace,
                                             {{"QUARN_TEST_PAD_ASK", ask},
                                              {"QUARN_TEST_DEVICE", "null"},
                                              {"QUARN_TEST_FAST_FRAMES", "1"}}));
        PadAnswerer answerer(ask, pad, trace);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        long jumpFrame = -1;
        while (answerer.nextAsk(pid, deadline)) {
            const TraceFrame f = parseFrameLine(answerer.lastLine());
            if (f.frame >= 400)
                break;
            if (jumpFrame < 0 && f.x > 600)
                jumpFrame = f.frame;
            const bool jumping = jumpFrame >= 0 && f.frame < jumpFrame + 15;
            answerer.answer(f.frame >= 150 ? kRight | (jumping ? kJump : 0) : 0);
        }
        answerer.finish();
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        EXPECT_EQ(readFile(output).find("pad script:"), std::string::npos) << readFile(output);
        return answerer.trace();
    }
};

TEST_F(AnsweredPlayRun, EachFrameIsAnsweredFromTheTraceTheSameOnTwoRuns) {
    const std::string first = answeredRun();
    const std::string second = answeredRun();
    EXPECT_EQ(first, second);
    const std::vector<std::string> lines = linesOf(first);
    ASSERT_GT(lines.size(), 400u) << first;
    // The jump leaves the ground on the frame after the first frame past 600.
    size_t past = 0;
    for (size_t i = 1; i < lines.size() && past == 0; ++i)
        if (parseFrameLine(lines[i]).x > 600)
            past = i;
    ASSERT_NE(past, 0u) << first;
    const TraceFrame at = parseFrameLine(lines[past]), after = parseFrameLine(lines[past + 3]);
    EXPECT_LT(after.y, at.y - 5) << lines[past] << "\n" << lines[past + 3];
}

}  // namespace
