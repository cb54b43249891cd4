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
#include "tests/game/enemy/boss_run/boss_run.h"

namespace {

using namespace boss_run;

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

const BossAct kZone1 = {
    3, 343, kZone1Fight, std::size(kZone1Fight), 2230, "zone1_boss_run.trace", 1000, 1384};
const BossAct kZone2 = {
    7, 346, kZone2Fight, std::size(kZone2Fight), 2600, "zone2_boss_run.trace", 1000, 1384};

TEST_F(BossRun, TheZoneOneBossIsBeatenAndTheCapsuleClearsTheAct) { fight(kZone1); }

TEST_F(BossRun, TheZoneTwoBossIsBeatenAndTheCapsuleClearsTheAct) { fight(kZone2); }

}  // namespace
