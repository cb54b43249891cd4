// A pad controller that plays the zone-3 boss's fight from the play trace:
// the run into the pillar arena, the jumps into the body while it hovers at
// the arena's middle, and after its escape the walk out through the exit and
// the jumps onto the capsule. It reads only the hero and the body (type 349)
// of each frame line and answers with a player's moves; every place is the
// boss act's (stage 11) moved by the arena's shift, so the same controller
// plays the arena wherever a stage lays it and whatever the body's draws
// were.
#pragma once

#include <cmath>
#include <cstdint>

#include "tests/game/player/play_run/play_trace.h"

namespace boss_run {

struct Zone3BossPlay {
    // The boss act's places (px) and the body's states.
    static constexpr double kMiddleX = 3040;    // the body's attack point
    static constexpr double kArenaLeft = 2848;  // the entry shutter's span
    static constexpr double kFloorY = 370;      // the hero standing on the arena floor
    static constexpr double kCapsuleX = 3500;
    static constexpr long kBodyType = 349;
    static constexpr long kChase = 2, kAttack = 4, kEscape = 6;
    // The arena floor is eight 40-px pillar columns; the body hovers over
    // the border of the middle two. The hero waits in the middle of the
    // right one, where no pattern that keeps the body at the middle squeezes
    // him, and in the middle of the left one while the body has moved left
    // for its pattern (those patterns lift or close the right one).
    static constexpr double kRightColumn = 20, kLeftColumn = -20;
    // The body takes no hit for 120 frames after one.
    static constexpr long kInvincibleFrames = 124;
    static constexpr int kJumpHold = 10;
    // The capsule: the hero pushing at its side stands this far left of its
    // place; a long jump to the right climbs each of its two tiers.
    static constexpr double kCapsuleHalf = 40;
    static constexpr int kClimbHold = 30;

    static constexpr uint16_t kLeft = 0x4, kRight = 0x8, kJump = 0x1000;
    static constexpr long kStand = 0, kWalk = 1, kBrake = 9, kPush = 18;
    static constexpr uint32_t kGoalPassed = 0x100000, kActCleared = 0x4;

    Zone3BossPlay(double dx, double dy, bool capsule = true)
        : dx_(dx), dy_(dy), capsule_(capsule) {}

    uint16_t word(const TraceFrame& f) {
        if (f.frame < 0 || done_)
            return 0;
        const TraceFrame::Boss* body = bodyOf(f);
        const double vx = seen_ ? f.x - lastX_ : 0;
        seen_ = true;
        lastX_ = f.x;
        if (body != nullptr) {
            bodySeen_ = true;
            if (lastLife_ >= 0 && body->life < lastLife_)
                hitFrame_ = f.frame;
            lastLife_ = body->life;
        }
        const bool beaten = bodySeen_ && (body == nullptr || body->life == 0);
        if (jumpLeft_ > 0) {
            --jumpLeft_;
            return kJump | jumpSide_;
        }
        if (!beaten)
            return fight(f, body, vx);
        if (!capsule_) {
            done_ = body == nullptr;
            return 0;
        }
        if (f.flags & (kGoalPassed | kActCleared)) {
            done_ = true;
            return 0;
        }
        // The exit opens as the body flies out.
        if (body != nullptr && body->state < kEscape)
            return hold(f.x, vx, kMiddleX + dx_ + kRightColumn);
        return toCapsule(f, vx);
    }

    bool done() const { return done_; }

private:
    const TraceFrame::Boss* bodyOf(const TraceFrame& f) const {
        for (const TraceFrame::Boss& b : f.bosses)
            if (b.type == kBodyType)
                return &b;
        return nullptr;
    }

    static bool onGround(const TraceFrame& f) {
        return f.state == kStand || f.state == kWalk || f.state == kBrake || f.state == kPush;
    }

    // Runs to `x` and stops there: on at full speed while far, then only as
    // much as brings the hero to rest within a few px.
    static uint16_t hold(double heroX, double vx, double x) {
        const double ahead = x - heroX;
        // The distance a release stops from (the hero slows ~0.05 px a frame
        // each frame), with a margin.
        const double stop = vx * std::fabs(vx) * 10 + vx * 4;
        if (ahead - stop > 6)
            return kRight;
        if (ahead - stop < -6)
            return kLeft;
        return 0;
    }

    uint16_t jump(uint16_t side, int frames = kJumpHold) {
        jumpLeft_ = frames - 1;
        jumpSide_ = side;
        return kJump | side;
    }

    uint16_t fight(const TraceFrame& f, const TraceFrame::Boss* body, double vx) {
        const double middle = kMiddleX + dx_;
        if (body == nullptr || body->state < kChase || f.x < kArenaLeft + dx_ + 40)
            return f.x < middle ? kRight : hold(f.x, vx, middle + kRightColumn);
        if (!onGround(f))
            return 0;
        const bool atMiddle = body->state == kAttack && std::fabs(body->x - middle) < 2;
        const bool under = std::fabs(f.x - body->x) < 28;
        const bool rested = hitFrame_ < 0 || f.frame - hitFrame_ >= kInvincibleFrames;
        const bool onFloor = std::fabs(f.y - (kFloorY + dy_)) < 4;
        if (atMiddle && under && rested && onFloor)
            return jump(0);
        const bool movedLeft = body->state == kAttack && body->x < middle - 4;
        return hold(f.x, vx, middle + (movedLeft ? kLeftColumn : kRightColumn));
    }

    // Right through the exit up to the capsule's side, slowing down so as
    // to stand there; from a standstill a jump up onto its step, and from the
    // step onto its top. A hero carried past it comes back to its side.
    uint16_t toCapsule(const TraceFrame& f, double vx) {
        const double side = kCapsuleX + dx_ - kCapsuleHalf;
        if (!onGround(f))
            return 0;
        if (f.x > kCapsuleX + dx_ + kCapsuleHalf)
            return hold(f.x, vx, side);
        if (f.x < side - 24)
            return hold(f.x, vx, side);
        if (std::fabs(vx) > 0.2)
            return 0;
        return jump(kRight, kClimbHold);
    }

    double dx_, dy_;
    bool capsule_;
    bool done_ = false, seen_ = false, bodySeen_ = false;
    double lastX_ = 0;
    long lastLife_ = -1, hitFrame_ = -1;
    int jumpLeft_ = 0;
    uint16_t jumpSide_ = 0;
};

}  // namespace boss_run
