// A player for the zone-4 boss's whole fight that chooses each pad word from
// the play trace's last frame: the hero, and the body's life, state and
// place. It plays against the body's place and the arena's places (the boss
// act's, shifted by dx, dy where the arena lies elsewhere), never against
// frame numbers, so another random history or another arrival does not
// throw it off.
//
// In the arena it stands left of the middle while the body drops in and
// jumps into it when it comes within reach on the floor (rolling toward
// him, swaying at the wall); when the body slides away from the left wall
// he walks after it and jumps into it from behind, and each bounce throws
// him back to the arena's left side. In the scrolling run he holds right,
// and each time he is ahead of the screen's middle with the body within
// reach he jumps and presses again for a homing attack. After the body's
// escape he runs on and jumps onto the capsule where the act has one. Where
// the body comes without its arena half (the final stage), the run is
// played on its own terms (see runOnlyWord).
#pragma once

#include <cmath>
#include <cstdint>

#include "tests/game/player/play_run/play_trace.h"
#include "tools/datakit/dk_stage16.h"

class Zone4BossPlay {
public:
    static constexpr uint16_t kLeft = 0x4, kRight = 0x8, kJump = 0x1000;
    static constexpr long kBodyType = 351;

    // dx, dy: px from the boss act's places to this arena's; capsule: the
    // act ends on a capsule the hero must jump onto.
    // runOnly: the body comes without its arena half (the final stage's).
    explicit Zone4BossPlay(double dx = 0, double dy = 0, bool capsule = true, bool runOnly = false)
        : dx_(dx), dy_(dy), capsule_(capsule), runOnly_(runOnly) {}

    uint16_t word(const TraceFrame& f) {
        const TraceFrame::Boss* body = bodyOf(f);
        const double heroSpeed = seenHero_ ? f.x - lastHeroX_ : 0;
        seenHero_ = true;
        lastHeroX_ = f.x;
        double bodySpeed = 0;
        if (body != nullptr) {
            bodySpeed = seenBody_ ? body->x - lastBodyX_ : 0;
            if (seenBody_ && body->life < lastLife_)
                lastHitFrame_ = f.frame;
            seenBody_ = true;
            lastBodyX_ = body->x;
            lastLife_ = body->life;
            beaten_ = beaten_ || body->life == 0;
        }
        if (f.flags & kGoalPassed)
            done_ = true;
        if (!capsule_ && beaten_ && body == nullptr)
            done_ = true;
        if (done_)
            return 0;
        if (jumpStep_ > 0)
            return jumpSequence();
        // Before the body shows: run in (it shows before the arena).
        if (body == nullptr)
            return beaten_ ? capsuleWord(f) : kRight;
        if (body->state <= 1)
            return arriveWord(f, heroSpeed);
        if (body->state <= 4)
            return arenaWord(f, *body, bodySpeed);
        if (body->state == 5)
            return runOnly_ ? runOnlyWord(f, *body) : runWord(f, *body);
        return kRight;  // beaten: on after the escaping body
    }

    bool done() const { return done_; }

private:
    static constexpr uint32_t kGoalPassed = 0x100000;
    // Hero states.
    static constexpr long kStand = 0, kWalk = 1, kBrake = 9, kPush = 18, kHurt = 22;
    // The boss act's places, px.
    static constexpr double kArenaLeft = 1000;
    static constexpr double kLeftWall = kArenaLeft + 74;
    static constexpr double kBodyRestY = 280;
    // Where the hero waits for the body's drop: left of the arena's middle,
    // so that it rolls toward him.
    static constexpr double kWaitX = kArenaLeft + 82;
    // How far the hero coasts from a run, per px/frame squared.
    static constexpr double kCoastPerSpeed2 = 1 / (2 * 0.22);
    // A jump from the floor reaches a body on the floor this far off.
    static constexpr double kArenaReach = 56;
    // In the run: the body within homing reach, and the hero this far right
    // of the camera's middle, where the homing attack's dash meets the body.
    static constexpr double kHomingReach = 150;
    static constexpr double kAheadOfCamera = 14;
    // Without the arena half: the homing reach used (the search reaches 192).
    static constexpr double kRunOnlyHomingReach = 180;
    // The body takes no hit for 60 frames after one.
    static constexpr long kBodyInvincible = 64;

    const TraceFrame::Boss* bodyOf(const TraceFrame& f) const {
        for (const TraceFrame::Boss& b : f.bosses)
            if (b.type == kBodyType)
                return &b;
        return nullptr;
    }
    bool grounded(const TraceFrame& f) const {
        return f.state == kStand || f.state == kWalk || f.state == kBrake;
    }
    bool bodyMayBeHit(const TraceFrame& f) const {
        return lastHitFrame_ < 0 || f.frame - lastHitFrame_ > kBodyInvincible;
    }

    // Into the arena, to its waiting place: held right until a coast from
    // the present speed ends there.
    uint16_t arriveWord(const TraceFrame& f, double speed) {
        const double target = kWaitX + dx_;
        const double coast = speed > 0 ? speed * speed * kCoastPerSpeed2 : 0;
        if (f.x + coast < target - 4)
            return kRight;
        if (f.x > target + 40 && speed > -0.5)
            return kLeft;
        return 0;
    }

    uint16_t arenaWord(const TraceFrame& f, const TraceFrame::Boss& body, double bodySpeed) {
        if (!grounded(f))
            return 0;
        const double toBody = body.x - f.x;
        const bool onFloor = body.y >= kBodyRestY + dy_ - 2;
        if (onFloor && body.state <= 3 && std::abs(toBody) <= kArenaReach && bodyMayBeHit(f))
            return startJump(10, 0);
        // Sliding away from the left wall: walk after it.
        const bool slidingAway = body.state == 3 && bodySpeed > 0.05 && toBody > kArenaReach &&
                                 body.x < kLeftWall + dx_ + 120;
        return slidingAway ? kRight : 0;
    }

    uint16_t runWord(const TraceFrame& f, const TraceFrame::Boss& body) {
        const double toBody = body.x - f.x;
        if (grounded(f) && toBody > 0 && toBody <= kHomingReach && f.x - f.camX >= kAheadOfCamera &&
            bodyMayBeHit(f))
            return startJump(8, kRight, true);
        return kRight;
    }

    // The run without the arena half (the body comes with four hits to
    // take): the homing attack from further off, as soon as the body may be
    // hit again. Thrown back by a hit he holds nothing and lets the forced
    // run carry him up to the body; held right, he came up under the
    // bombs of the body's drops each time and lost his rings and his life.
    uint16_t runOnlyWord(const TraceFrame& f, const TraceFrame::Boss& body) {
        const double toBody = body.x - f.x;
        if (!grounded(f))
            return kRight;
        if (toBody > 0 && toBody <= kRunOnlyHomingReach && bodyMayBeHit(f))
            return startJump(8, kRight, true);
        const bool thrownBack = lastHitFrame_ >= 0 && toBody > kRunOnlyHomingReach;
        return thrownBack ? 0 : kRight;
    }

    // After the body's escape: on to the capsule and up onto it.
    uint16_t capsuleWord(const TraceFrame& f) {
        if (f.state == kPush)
            return startJump(30, kRight);
        return f.state == kHurt ? 0 : kRight;
    }

    // A jump held `frames` frames with `with` held too; with `homing`, a
    // pause of 4 frames and a second press of 3 frames in the air.
    uint16_t startJump(int frames, uint16_t with, bool homing = false) {
        jumpWith_ = with;
        jumpHold_ = frames;
        jumpHoming_ = homing;
        jumpStep_ = 1;
        return jumpSequence();
    }
    uint16_t jumpSequence() {
        const int step = jumpStep_++;
        const int end = jumpHold_ + (jumpHoming_ ? 7 : 0);
        if (step >= end)
            jumpStep_ = 0;
        if (step <= jumpHold_)
            return kJump | jumpWith_;
        if (step <= jumpHold_ + 4)
            return jumpWith_;
        return kJump | jumpWith_;
    }

    double dx_, dy_;
    bool capsule_, runOnly_;
    bool seenHero_ = false, seenBody_ = false, beaten_ = false, done_ = false;
    double lastHeroX_ = 0, lastBodyX_ = 0;
    long lastLife_ = 0, lastHitFrame_ = -1;
    int jumpStep_ = 0, jumpHold_ = 0;
    uint16_t jumpWith_ = 0;
    bool jumpHoming_ = false;
};

// The player for the final stage's zone-4 arena and run: its objects lie
// right of the boss act's by the arena row's shift (the act's arena starts
// at x 1000) and DK_STAGE16_ZONE4_DROP lower; no capsule follows there, and
// the body comes without its arena half.
inline Zone4BossPlay zone4BossPlayInStage16() {
    constexpr int kZone4Row = 3;
    constexpr double kActArenaLeft = 1000;
    for (const DkStage16Arena& arena : dkStage16Arenas())
        if (arena.row == kZone4Row)
            return Zone4BossPlay(arena.left - kActArenaLeft, DK_STAGE16_ZONE4_DROP, false, true);
    return Zone4BossPlay(0, DK_STAGE16_ZONE4_DROP, false, true);
}
