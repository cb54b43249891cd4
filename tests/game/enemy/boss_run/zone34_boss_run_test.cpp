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
// The fourth zone's boss act (stage 15) is played the same way through its
// arena half into the scrolling run.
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

// Stage 15: right to the arena's middle, where the body drops in; the first
// hit as it rolls toward the hero, the second at the left wall. The last
// three come from behind: when the body leaves the left wall the hero walks
// right after it from the left limit and jumps into it, the bounce throws
// him back to the limit while the body, quickened by the hit, slides away,
// so his jump never reaches a ring ball. The slide's round trip takes 1262
// frames, the same after each of these hits. The fifth hit starts the phase
// change; then the walk right through the opening arena to the run's start.
constexpr PadStep kZone4Arena[] = {
    {70, kRight, 238}, {976, kJump, 10},    {1356, kJump, 10}, {1660, kRight, 50},
    {1711, kJump, 10}, {2922, kRight, 50},  {2973, kJump, 10}, {4184, kRight, 50},
    {4235, kJump, 10}, {4826, kRight, 600},
};

const BossAct kZone4 = {
    15, 351, kZone4Arena, std::size(kZone4Arena), 2975, "zone4_arena_run.trace", 1000, 1384};

// The run's start: the frames up to 60 after the camera, running on its
// own, has passed x 2600.
std::string intoTheRun(const std::string& text) {
    std::string kept;
    int from = -1;
    for (const std::string& line : linesOf(text)) {
        kept += line + "\n";
        if (line.rfind("stage ", 0) == 0)
            continue;
        if (from < 0 && line.find(" boss 351 ") != std::string::npos &&
            fieldAfter(line, "state") == 5 && pairAfter(line, "c").first > 2600)
            from = std::stoi(line);
        if (from >= 0 && std::stoi(line) >= from + 60)
            return kept;
    }
    return {};
}

class Zone4BossRun : public BossRun {};

// The arena half: the body comes with its whole life and takes five hits one
// at a time in the arena states (rolling, at the wall), the hero keeps his
// lives, the phase change follows at life 3, and the body waits in the run
// state while the camera runs on its own.
TEST_F(Zone4BossRun, FiveArenaHitsLeadToThePhaseChangeAndTheRun) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string trace = twoEqualRuns(kZone4, intoTheRun);
    if (trace.empty())
        return;
    drawnOnGl(kZone4);
    const std::vector<std::string> lines = linesOf(trace);
    ASSERT_EQ(lines[0], "stage 15");
    const long lives = fieldAfter(lines[1], "l");
    long life = -1, lastState = -1;
    bool phaseChange = false, running = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_GE(fieldAfter(line, "l"), lives) << line;
        if (line.find(" boss 351 ") == std::string::npos)
            continue;
        const long now = fieldAfter(line, "life"), state = fieldAfter(line, "state");
        if (life < 0) {
            EXPECT_EQ(8, now) << line;
        } else if (now != life) {
            EXPECT_TRUE(now == life - 1 && state >= 2 && state <= 4) << line;
        }
        EXPECT_GE(state, lastState) << line;
        phaseChange = phaseChange || (state == 4 && now == 3);
        running = running || (state == 5 && pairAfter(line, "c").first > 2600);
        life = now;
        lastState = state;
    }
    EXPECT_EQ(3, life);
    EXPECT_TRUE(phaseChange);
    EXPECT_TRUE(running);
    compareWithGolden("../../enemy/boss_run/golden/" + std::string(kZone4.golden),
                      goldenLines(trace));
}

}  // namespace
