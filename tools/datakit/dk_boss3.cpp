// datakit: the zone-3 boss's motions (each turns the model's root a little
// about z and back over a length of its own) and the stage-11 act.
#include "tools/datakit/dk_boss3.h"

#include <string>

#include "library/zu/zu_motion.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_model.h"

namespace {

// The first member the boss adds and the last number its tables play.
constexpr int kFirst[2] = {1, 4};
constexpr int kLast[2] = {8, 12};

DkMotion sway(float end) {
    DkMotion m;
    m.flags = ZU_MOTION_NODE | ZU_PLAY_CLAMP;
    m.start = 0.0f;
    m.end = end;
    m.channels = {
        dkEverywhereChannel(ZU_CHANNEL_ROTATE_Z, ZU_KEY_LINEAR | ZU_PLAY_CLAMP,
                            {dkKeyInt(0.0f, 0), dkKeyInt(end / 2.0f, 0x400), dkKeyInt(end, 0)}, 0)};
    return m;
}

}  // namespace

float dkBoss3MotionEnd(int model, int n) {
    return 30.0f + 4.0f * static_cast<float>(n) + 2.0f * static_cast<float>(model);
}

std::vector<DkArcMember> dkBoss3MotionMembers(int model, const std::string& stem) {
    std::vector<DkArcMember> members;
    for (int n = kFirst[model]; n <= kLast[model]; ++n)
        members.emplace_back(
            stem + "_" + std::to_string(n) + ".MTN",
            dkWriteChunkFile({{"QZMO", dkBuildMotion(sway(dkBoss3MotionEnd(model, n)))}}));
    return members;
}

std::string dkBoss3ActObjects() {
    // The floor's top is y 384 everywhere. A waypoint steers the body, once
    // within 64 px of it, toward its own place plus (byte 0, byte 1) blocks
    // at byte 2 / 10 px a frame; each next waypoint stands on that target.
    // Flag 0x1 holds the body while it is out of view above the player;
    // flag 0x2 stops it and starts the arena.
    return R"(# the start position, made when the act starts
event 64 368 80 0x8000
# the entrance: the set area locks the scroll to x 224-734 (left and right)
# and the boss's spawner waits in it; the first waypoint sends the body off
# to the right once the intro is over
event 480 200 332 0x5 -128 0 255 0
event 600 200 57 0
event 600 200 278 0 10 0 30 0
# the chase route
event 1240 200 278 0x1 8 1 30 0
event 1752 264 278 0x1 8 -1 30 0
event 2264 200 278 0x1 12 1 30 0
# the stop inside the arena (the body halts 64 px before it)
event 3032 264 278 0x2 0 0 0 0
# the arena: its set area closes x 2848-3232 once the player is past the
# entry shutter; the controller makes the two shutters and the pillars
event 2944 200 132 0x5 -48 0 192 0
event 2880 192 279 0
# the capsule beyond the exit shutter
event 3500 384 163 0
)";
}

std::optional<DkBytes> dkBoss3File(const std::string& path) {
    if (path == "G_ZONE3/MAP/ZONE3BOSS_MAP.KYB") {
        const std::string grid = dkFlatActGrid(DK_BOSS3_ACT_BLOCKS, {DK_BOSS3_ACT_BLOCKS - 1});
        return dkActMapArchiveFromGrids(grid, grid, dkBoss3ActObjects());
    }
    return std::nullopt;
}
