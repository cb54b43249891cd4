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

}  // namespace
