// The final stage (stage 16) played from what the play trace shows: the road
// from the start to each arena and from each beaten boss to the next (the
// low floor's steps jumped, the spring towers climbed to the middle and the
// high floor), each boss fought by its own controller from the moment its
// body shows, then the walk on until the act is cleared. Only ordinary moves:
// run, jump, steer in the air.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "tests/game/player/play_run/play_trace.h"
#include "tools/datakit/dk_stage16.h"

namespace final_stage {

constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kJump = 0x1000;

// The body's record type of each arena's boss, in the order they come.
constexpr long kBossTypes[5] = {343, 346, 349, 351, 360};

// A boss's controller as the road holds it: the word of each frame and
// whether the fight is over (the hero may walk on).
struct BossLeg {
    std::function<uint16_t(const TraceFrame&)> word;
    std::function<bool()> done;
};

// Makes a boss's controller for an arena's shift (dx, dy px against the
// boss act's places); empty where no controller is given.
using BossLegMaker = std::function<BossLeg(int dx, int dy)>;

// A controller without `done` plays to the act's clear (the last boss's).
template <typename Play>
BossLeg legOf(std::shared_ptr<Play> play) {
    BossLeg leg{[play](const TraceFrame& f) { return play->word(f); }, [] { return false; }};
    if constexpr (requires { play->done(); })
        leg.done = [play] { return play->done(); };
    return leg;
}

// A spring tower: its springs' x and the floors it leads from and to (the
// tops of the floors, px).
struct Tower {
    int x;
    int fromFloorY, toFloorY;
};

inline std::vector<Tower> stage16Towers() {
    return {{6528, DK_STAGE16_FLOOR_Y, DK_STAGE16_MIDDLE_FLOOR_Y},
            {13952, DK_STAGE16_MIDDLE_FLOOR_Y, DK_STAGE16_HIGH_FLOOR_Y}};
}

class StageRoad {
public:
    // `makers[i]` fights arena i's boss; an empty maker ends the road at
    // that boss's arrival (`stoppedAt` tells which).
    explicit StageRoad(std::vector<BossLegMaker> makers) : makers_(std::move(makers)) {}

    uint16_t word(const TraceFrame& f) {
        const uint16_t w = decide(f);
        lastX_ = f.x;
        lastY_ = f.y;
        lastCamX_ = f.camX;
        lastCamY_ = f.camY;
        ++frames_;
        return w;
    }

    // The arena whose boss the road is at or past: 0-4, 5 once the last
    // boss is beaten.
    int arena() const { return arena_; }
    // The arena whose boss came without a controller, or -1.
    int stoppedAt() const { return stoppedAt_; }
    // Whether a boss's controller is playing.
    bool fighting() const { return leg_.word != nullptr; }

private:
    uint16_t decide(const TraceFrame& f) {
        if (f.lives == 0 || f.state == 23)
            return 0;
        if (fighting()) {
            if (!leg_.done())
                return leg_.word(f);
            leg_ = {};
            ++arena_;
            stuck_ = 0;
        }
        if (arena_ < 5 && bodyShows(f, kBossTypes[arena_])) {
            const std::vector<DkStage16Arena> arenas = dkStage16Arenas();
            const DkStage16Arena& a = arenas[static_cast<size_t>(arena_)];
            if (arena_ >= static_cast<int>(makers_.size()) || !makers_[arena_]) {
                stoppedAt_ = arena_;
                return 0;
            }
            leg_ = makers_[arena_](a.dx, a.dy);
            return leg_.word(f);
        }
        // Once cleared the act plays itself out.
        if (f.flags & 0x4)
            return 0;
        if (waitsForRow(f)) {
            stuck_ = 0;
            return 0;
        }
        for (const Tower& t : stage16Towers())
            if (onTowerRoad(f, t))
                return climb(f, t);
        return walkRight(f);
    }

    // Past the trigger of the next boss's row the hero stops and waits,
    // standing, until the row has loaded (and any row before it has gone).
    // The load takes as long as the files do, a number of frames that
    // differs from run to run; with the hero some frames at rest and the
    // camera settled before he goes on, the play goes on the same after any
    // wait.
    bool waitsForRow(const TraceFrame& f) {
        constexpr uint32_t kRowBusy = 0x200000 | 0x400000;
        if (arena_ >= 5 || waitedFor_ == arena_)
            return false;
        const std::vector<DkStage16Arena> arenas = dkStage16Arenas();
        if (f.x < arenas[static_cast<size_t>(arena_)].triggerX + 48)
            return false;
        const bool still = f.state == 0 && f.x == lastX_ && f.y == lastY_ && f.camX == lastCamX_ &&
                           f.camY == lastCamY_;
        restFrames_ = still ? restFrames_ + 1 : 0;
        if (restFrames_ >= 8 && !(f.flags & kRowBusy)) {
            waitedFor_ = arena_;
            return false;
        }
        return true;
    }

    static bool bodyShows(const TraceFrame& f, long type) {
        for (const TraceFrame::Boss& b : f.bosses)
            if (b.type == type)
                return true;
        return false;
    }

    // The hero is on the tower's lower floor within reach of it, or in the
    // air over it below its upper floor.
    static bool onTowerRoad(const TraceFrame& f, const Tower& t) {
        const bool belowTop = f.y > t.toFloorY - 8;
        const bool aboveFrom = f.y < t.fromFloorY + 8;
        return belowTop && aboveFrom && f.x > t.x - 400 && f.x < t.x + 128;
    }

    // Up a tower: to the springs at walking pace (a run would carry him over
    // them), then steered over them in the air until he stands on the upper
    // floor's ledge.
    uint16_t climb(const TraceFrame& f, const Tower& t) {
        const double vx = frames_ > 0 ? f.x - lastX_ : 0.0;
        const double gap = t.x - f.x;
        if (gap > 200)
            return vx < 4 ? kRight : 0;
        const double want = std::clamp(gap / 24.0, -1.5, 1.5);
        if (vx < want - 0.4)
            return kRight;
        if (vx > want + 0.4)
            return kLeft;
        return 0;
    }

    // Right along a floor; a step or a wall that holds him is jumped.
    uint16_t walkRight(const TraceFrame& f) {
        if (jumpFrames_ > 0) {
            --jumpFrames_;
            return kJump | kRight;
        }
        if (frames_ > 0 && f.x - lastX_ < 0.05 && std::abs(f.y - lastY_) < 0.05)
            ++stuck_;
        else
            stuck_ = 0;
        if (stuck_ >= 12) {
            stuck_ = 0;
            jumpFrames_ = 20;
            // A frame without the button, so that the jump's press is new.
            return kRight;
        }
        return kRight;
    }

    std::vector<BossLegMaker> makers_;
    BossLeg leg_;
    int arena_ = 0, stoppedAt_ = -1;
    long frames_ = 0;
    double lastX_ = 0, lastY_ = 0, lastCamX_ = 0, lastCamY_ = 0;
    int waitedFor_ = -1, restFrames_ = 0;
    int stuck_ = 0, jumpFrames_ = 0;
};

}  // namespace final_stage
