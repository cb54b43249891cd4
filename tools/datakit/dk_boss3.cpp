// datakit: the zone-3 boss's motions (each turns the model's root a little
// about z and back over a length of its own).
#include "tools/datakit/dk_boss3.h"

#include <string>

#include "library/zu/zu_motion.h"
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
