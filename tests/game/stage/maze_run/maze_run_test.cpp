// The special stages played by the real program on the sample data from the
// title's new game (QUARN_TEST_START_STAGE=21..27, the special-stage entry's
// set-up) to the act result: the ball is steered through each stage's maze
// by turning it with the pad (right and left held turn the maze: a tilt rolls
// the ball along a floor, a quarter turn drops it along a corridor) and by its
// jump, picks up the rings that open the ring gates and takes the emerald,
// which wins the stage. The play trace shows the stage's time limit counting
// down, the ball never outside the maze's walls and never dead, the emerald
// taken in time, the act cleared and the result; it is the same on two runs
// and keeps a golden trace. Each stage also gets a screenshot on the gl
// device, checked for not being blank.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/include/gm_main_work.h"
#include "tests/game/enemy/boss_run/boss_run.h"

namespace {

using boss_run::kJump;
using boss_run::kLeft;
using boss_run::kRight;
using boss_run::PadStep;

struct SpecialRow {
    int stage;
    const char* maze;  // what the play goes through, for the reader
    std::vector<PadStep> steps;
    int timeLimit;     // frames
    int gateRings;     // the largest ring count of the stage's gates
    int mazeW, mazeH;  // px: the map, whose outer blocks are walls
    int shotFrame;
    const char* golden;
};

void PrintTo(const SpecialRow& row, std::ostream* out) {
    *out << "stage " << row.stage << " (" << row.maze << ")";
}

// The play: the message window closed, the maze turned a quarter (left held
// 35 frames) so that the ball falls along the corridor through the rings and
// the opening gates to its far wall, then turned back (right held) so that it
// drops into the lower corner onto the emerald.
std::vector<PadStep> play(int travel) {
    return {{120, kJump, 3}, {163, kLeft, 35}, {198 + travel, kRight, 35}};
}

// Stage 21's zigzag of three corridors, by tilts alone: the maze tilted an
// eighth less a little one way (left held 10 frames) rolls the ball along the
// upper floor through the rings and the first gate and down the drop at its
// end; tilted as far the other way (right held 20 frames) along the middle
// floor through the second gate and down the drop at its start; tilted back
// (left held 20 frames) along the lower floor onto the emerald.
const std::vector<PadStep> kZigzag = {
    {120, kJump, 3}, {163, kLeft, 10}, {533, kRight, 20}, {919, kLeft, 20}};

const SpecialRow kStages[] = {
    {21, "zigzag, two gates", kZigzag, 5400, 67, 1536, 512, 400, "maze1_run.txt"},
    {22, "one gate", play(1100), 5400, 55, 1280, 512, 400, "maze2_run.txt"},
    {23, "one gate, 30 seconds", play(1100), 1800, 80, 1536, 512, 400, "maze3_run.txt"},
    {24, "three gates", play(1300), 5400, 52, 1536, 512, 400, "maze4_run.txt"},
    {25, "five gates, 30 seconds", play(1300), 1800, 99, 2304, 512, 400, "maze5_run.txt"},
    {26, "nine gates", play(1300), 5400, 99, 2560, 512, 400, "maze6_run.txt"},
    {27, "four gates", play(1300), 5400, 99, 2304, 512, 400, "maze7_run.txt"},
};

// The special stages' play flags.
constexpr uint32_t kWon = 0x10000, kGoal = 0x20000, kTimeUp = 0x40000;
constexpr int kWall = 64;  // px: the maze's outer wall blocks

boss_run::BossAct actOf(const SpecialRow& row) {
    return boss_run::BossAct{row.stage,  0, row.steps.data(), row.steps.size(), row.shotFrame,
                             row.golden, 0, row.mazeW};
}

class MazeRun : public boss_run::BossRun, public ::testing::WithParamInterface<SpecialRow> {};

TEST_P(MazeRun, TheEmeraldIsTakenInTimeInsideTheMazeTheSameOnTwoRuns) {
    const SpecialRow& row = GetParam();
    const boss_run::BossAct act = actOf(row);
    const std::string first = twoEqualRuns(act);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(readFile(output).find("player: dead"), std::string::npos) << readFile(output);

    const std::vector<std::string> lines = linesOf(first);
    ASSERT_EQ(lines[0], "stage " + std::to_string(row.stage));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(fieldAfter(lines[1], "t"), row.timeLimit) << lines[1];
    const long lives = fieldAfter(lines[1], "l");
    long wonAt = -1, clearedAt = -1;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_NE(line.rfind("stage ", 0), 0u) << "set up again at line " << i;
        ASSERT_GE(fieldAfter(line, "l"), lives) << "no life lost: " << line;
        const uint32_t flags = flagsOf(line);
        ASSERT_FALSE(flags & (kGoal | kTimeUp)) << line;
        const long time = fieldAfter(line, "t");
        const auto [x, y] = boss_run::pairAfter(line, "p");
        ASSERT_GT(x / boss_run::kPx, kWall) << line;
        ASSERT_LT(x / boss_run::kPx, row.mazeW - kWall) << line;
        ASSERT_GT(y / boss_run::kPx, kWall) << line;
        ASSERT_LT(y / boss_run::kPx, row.mazeH - kWall) << line;
        if (wonAt < 0 && (flags & kWon)) {
            wonAt = static_cast<long>(i);
            EXPECT_GT(time, 0) << line;
            EXPECT_GE(fieldAfter(line, "r"), row.gateRings) << "rings enough for every gate";
        }
        if (clearedAt < 0 && (flags & boss_run::kActCleared))
            clearedAt = static_cast<long>(i);
    }
    ASSERT_GT(wonAt, 0) << "the emerald was never taken";
    EXPECT_GT(clearedAt, wonAt);
    EXPECT_TRUE(flagsOf(lines.back()) & boss_run::kResultStarted) << lines.back();
    compareWithGolden("../maze_run/golden/" + std::string(row.golden),
                      boss_run::goldenLines(first));
}

TEST_P(MazeRun, TheMazesScreenshotOnTheGlDeviceIsNotBlank) { drawnOnGl(actOf(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Stages, MazeRun, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<SpecialRow>& info) {
                             return "Stage" + std::to_string(info.param.stage);
                         });

}  // namespace
