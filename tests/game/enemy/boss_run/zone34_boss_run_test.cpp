// The third zone's boss act (stage 11) played in the real program on the
// sample data by a pad script written before the start (frames counted from
// the act's set-up): the hero runs on ahead of the body's chase, past it,
// into the pillar arena; the body, left behind out of view, flies on along
// its waypoints after him, closes the arena and attacks; the hero jumps into
// it from the floor under the arena's middle whenever it hovers there, the
// body is beaten and flies off, the exit opens, the hero jumps onto the
// capsule, the act clears and its result runs. The play trace is the same on
// two runs on the null device and is kept as a golden trace (every eighth
// frame); a third run on the gl device takes a screenshot of the fight.
// A second play dies in the arena and starts the act again; after the
// restart the body waits for the hero and fights again.
// The fourth zone's boss act (stage 15) is played the same way: five hits
// in the arena, the phase change, three hits in the scrolling run, the
// body's escape and the capsule.
#include "tests/game/enemy/boss_run/boss_run.h"

namespace {

using namespace boss_run;

// Stage 11: right from the end of the intro's scroll lock on, past the body
// that leaves the entrance at 3 px a frame, to the arena's right end, where
// the rising shutter throws the hero to the middle. A jump into the body
// as it comes to the middle, a walk back right (each bounce off the body
// sets the hero 12 px further left, and a pillar rises under him left of
// the middle), then six jumps 130 frames apart (the invincibility lasts 120)
// into the body hovering at the middle while it commands its pillars, the
// walk back and the last jump; the walk out through the opened exit and the
// jumps onto the capsule.
constexpr PadStep kZone3Fight[] = {
    {70, kRight, 900},          {1400, kJump, 10},          {1460, kRight, 26},
    {2250, kJump, 10},          {2380, kJump, 10},          {2510, kJump, 10},
    {2640, kJump, 10},          {2770, kJump, 10},          {2900, kJump, 10},
    {2960, kRight, 26},         {3030, kJump, 10},          {3500, kRight, 200},
    {3700, kJump | kRight, 30}, {3760, kJump | kRight, 30}, {3820, kJump | kRight, 30},
};

const BossAct kZone3 = {
    11, 349, kZone3Fight, std::size(kZone3Fight), 2400, "zone3_boss_run.trace", 2848, 3232};

class Zone3BossRun : public BossRun {};

// Besides the fight's checks: the hero is in the arena while the body still
// chases (he ran ahead of it, and it followed him in).
TEST_F(Zone3BossRun, TheBodyFollowsAHeroWhoRanAheadAndIsBeatenAndTheCapsuleClearsTheAct) {
    const std::string trace = fight(kZone3);
    if (trace.empty())
        return;
    bool aheadInArena = false;
    for (const std::string& line : linesOf(trace)) {
        if (line.rfind("stage ", 0) == 0 || line.find(" boss 349 ") == std::string::npos)
            continue;
        const long x = static_cast<long>(pairAfter(line, "p").first) / kPx;
        aheadInArena = aheadInArena || (x > kZone3.arenaLeft && x < kZone3.arenaRight &&
                                        fieldAfter(line, "state") == 2);
    }
    EXPECT_TRUE(aheadInArena) << "the hero did not run ahead of the chase";
}

// Stage 11 with a death: the hero runs into the arena and stands there until
// the first pillar pattern's walls crush him; the act starts again with him at
// its start, where he stays while the body sets off (it waits for him at its
// first held waypoint), then he runs after it into the arena, the body closes
// the arena, comes to the middle and takes his jump.
constexpr PadStep kZone3UntilCrushed[] = {{70, kRight, 900}};
constexpr PadStep kZone3AfterRestart[] = {
    {900, kRight, 900}, {2018, kJump, 10}, {2078, kRight, 26}};
constexpr int kZone3HeroSetsOff = 900;
constexpr int kZone3RestartRunEnd = 2200;  // frames of the second play

const BossAct kZone3Restart = {
    11,   349, kZone3UntilCrushed, std::size(kZone3UntilCrushed), 1000, "zone3_restart_run.trace",
    2848, 3232};

std::string restartScript(const BossAct& act) {
    return padToSetUp(act.stage) + padSteps(act.steps, act.stepCount) +
           "hold 0 4000 until player: dead\nawait stage 11 set up\n" +
           padSteps(kZone3AfterRestart, std::size(kZone3AfterRestart)) + "hold 0 600\n";
}

// The trace up to the second play's frame kZone3RestartRunEnd, or nothing
// while the run has not got there.
std::string throughRestart(const std::string& text) {
    const std::vector<std::string> lines = linesOf(text);
    std::string kept;
    int plays = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        kept += lines[i] + "\n";
        if (lines[i].rfind("stage ", 0) == 0)
            ++plays;
        else if (plays == 2 && std::stoi(lines[i]) >= kZone3RestartRunEnd)
            return kept;
    }
    return {};
}

// The first play ends in the hero's death, the second starts with one life
// fewer and a new body of the whole life; that body goes through its chase,
// which waits while the hero stays at the start, into the arena and its
// attacks, and takes the hero's hit.
TEST_F(Zone3BossRun, AfterADeathTheActStartsAgainAndTheBodyWaitsForTheHeroAndFightsAgain) {
    const std::string trace = twoEqualRuns(kZone3Restart, throughRestart, restartScript);
    if (trace.empty())
        return;
    int plays = 0;
    long livesAtStart[3] = {-1, -1, -1};
    std::vector<long> states;  // of the second play's body, each once in order
    long life = -1, stateWhenHeroSetsOff = -1;
    for (const std::string& line : linesOf(trace)) {
        if (line.rfind("stage ", 0) == 0) {
            ASSERT_LT(++plays, 3) << line;
            continue;
        }
        if (livesAtStart[plays] < 0)
            livesAtStart[plays] = fieldAfter(line, "l");
        if (plays != 2)
            continue;
        ASSERT_EQ(livesAtStart[2], fieldAfter(line, "l")) << line;
        if (line.find(" boss 349 ") == std::string::npos)
            continue;
        const long now = fieldAfter(line, "life");
        if (life < 0) {
            EXPECT_EQ(8, now) << line;
        }
        life = now;
        const long state = fieldAfter(line, "state");
        if (states.empty() || states.back() != state)
            states.push_back(state);
        if (std::stoi(line) == kZone3HeroSetsOff)
            stateWhenHeroSetsOff = state;
    }
    ASSERT_EQ(2, plays);
    EXPECT_EQ(livesAtStart[1] - 1, livesAtStart[2]);
    EXPECT_EQ(2, stateWhenHeroSetsOff);
    EXPECT_EQ((std::vector<long>{0, 1, 2, 3, 4}), states);
    EXPECT_EQ(7, life);
    compareWithGolden("../../enemy/boss_run/golden/" + std::string(kZone3Restart.golden),
                      goldenLines(trace));
}

// Stage 15: right to the arena's middle, where the body drops in; the first
// hit as it rolls toward the hero, the second at the left wall. The next
// three come from behind: when the body leaves the left wall the hero walks
// right after it from the left limit and jumps into it, the bounce throws
// him back to the limit while the body, quickened by the hit, slides away,
// so his jump never reaches a ring ball. The slide's round trip takes 1262
// frames, the same after each of these hits. The fifth hit starts the phase
// change; then right through the opening arena to the run's start and on,
// held all through the run: pushing on ahead of the forced running's speed
// the hero gains some 0.7 px a frame on the camera, and each time he is
// right of the screen's middle the body (at the right edge) is within reach
// of a homing attack: a jump and a second press. The rings along the run
// make up for the one bomb that meets him; after the escape and the run's
// stop, the jumps onto the capsule.
constexpr PadStep kZone4Fight[] = {
    {70, kRight, 238},          {976, kJump, 10},    {1356, kJump, 10},          {1660, kRight, 50},
    {1711, kJump, 10},          {2922, kRight, 50},  {2973, kJump, 10},          {4184, kRight, 50},
    {4235, kJump, 10},          {4826, kRight, 615}, {5441, kJump | kRight, 8},  {5449, kRight, 4},
    {5453, kJump | kRight, 3},  {5456, kRight, 460}, {5916, kJump | kRight, 8},  {5924, kRight, 4},
    {5928, kJump | kRight, 3},  {5931, kRight, 328}, {6259, kJump | kRight, 8},  {6267, kRight, 4},
    {6271, kJump | kRight, 3},  {6274, kRight, 786}, {7060, kJump | kRight, 30}, {7090, kRight, 30},
    {7120, kJump | kRight, 30}, {7150, kRight, 30},  {7180, kJump | kRight, 30}, {7210, kRight, 60},
};

const BossAct kZone4 = {
    15, 351, kZone4Fight, std::size(kZone4Fight), 2975, "zone4_boss_run.trace", 1000, 1384};

class Zone4BossRun : public BossRun {};

// Besides the fight's checks: the body's states only go forward; five hits
// fall in the arena states (rolling, at the wall), the phase change comes at
// life 3, and the last three hits fall in the run while the camera runs on
// its own past the run's start.
TEST_F(Zone4BossRun, FiveArenaHitsThePhaseChangeAndThreeHitsInTheRunAndTheCapsuleClearsTheAct) {
    const std::string trace = fight(kZone4);
    if (trace.empty())
        return;
    long life = -1, lastState = -1;
    int arenaHits = 0, runHits = 0;
    bool phaseChange = false;
    for (const std::string& line : linesOf(trace)) {
        if (line.rfind("stage ", 0) == 0 || line.find(" boss 351 ") == std::string::npos)
            continue;
        const long now = fieldAfter(line, "life"), state = fieldAfter(line, "state");
        EXPECT_GE(state, lastState) << line;
        if (life >= 0 && now == life - 1) {
            arenaHits += state >= 2 && state <= 4;
            runHits += state >= 5 && pairAfter(line, "c").first > 2500;
        }
        phaseChange = phaseChange || (state == 4 && now == 3);
        life = now;
        lastState = state;
    }
    EXPECT_EQ(5, arenaHits);
    EXPECT_EQ(3, runHits);
    EXPECT_TRUE(phaseChange);
}

}  // namespace
