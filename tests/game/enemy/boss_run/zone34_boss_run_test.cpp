// The third zone's boss act (stage 11) played in the real program on the
// sample data by a pad script written before the start: the hero runs on
// ahead of the body's chase, past it, into the pillar arena and waits there;
// the body, left behind out of view, flies on along its waypoints after him,
// enters the arena, closes it and starts its attacks with its whole life.
// The play trace is the same on two runs on the null device and is kept as a
// golden trace (every eighth frame); a third run on the gl device takes a
// screenshot of the arena with the body in it.
#include "tests/game/enemy/boss_run/boss_run.h"

namespace {

using namespace boss_run;

// Stage 11: right from the end of the intro's scroll lock on, past the body
// that leaves the entrance at 3 px a frame, to the arena's right end.
constexpr PadStep kZone3RunAhead[] = {{70, kRight, 900}};

const BossAct kZone3 = {
    11, 349, kZone3RunAhead, std::size(kZone3RunAhead), 1400, "zone3_run_ahead.trace", 2848, 3232};

// Frames of the attacks a run keeps.
constexpr int kAttackFrames = 120;

// The trace up to kAttackFrames frames of the body's attacks (state 4);
// empty while the run has not got there.
std::string intoTheAttacks(const std::string& text) {
    std::string kept;
    int seen = 0;
    for (const std::string& line : linesOf(text)) {
        kept += line + "\n";
        if (line.find(" boss 349 life 8 state 4") != std::string::npos && ++seen == kAttackFrames)
            return kept;
    }
    return {};
}

class Zone3RunAhead : public BossRun {};

// What the trace shows: the hero is in the arena while the body still
// chases (he ran ahead of it); the body comes after him, enters the arena
// and attacks with its whole life; the hero keeps his lives and never jumps
// in place.
TEST_F(Zone3RunAhead, TheBodyFliesOnAfterAHeroWhoRanAheadIntoTheArena) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string first = twoEqualRuns(kZone3, intoTheAttacks);
    if (first.empty())
        return;
    drawnOnGl(kZone3);
    const std::vector<std::string> lines = linesOf(first);
    ASSERT_EQ(lines[0], "stage 11");
    const long lives = fieldAfter(lines[1], "l");
    bool aheadInArena = false, entered = false, attacks = false;
    long lastX = -1;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_EQ(fieldAfter(line, "l"), lives) << line;
        const long x = static_cast<long>(pairAfter(line, "p").first) / kPx;
        if (lastX >= 0) {
            ASSERT_LE(std::abs(x - lastX), kMostPerFrame) << line;
        }
        lastX = x;
        const bool inArena = x > kZone3.arenaLeft && x < kZone3.arenaRight;
        if (line.find(" boss 349 ") == std::string::npos)
            continue;
        EXPECT_EQ(8, fieldAfter(line, "life")) << line;
        const long state = fieldAfter(line, "state");
        aheadInArena = aheadInArena || (inArena && state == 2);
        if (state == 3)
            entered = true;
        if (state == 4) {
            EXPECT_TRUE(entered) << line;
            EXPECT_TRUE(inArena) << line;
            attacks = true;
        }
    }
    EXPECT_TRUE(aheadInArena) << "the hero did not run ahead of the chase";
    EXPECT_TRUE(entered);
    EXPECT_TRUE(attacks);
    compareWithGolden("../../enemy/boss_run/golden/" + std::string(kZone3.golden),
                      goldenLines(first));
}

}  // namespace
