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
    // The body's step to the left for a pattern, and how long after it comes
    // there the hero may still go under it for the last hits.
    static constexpr double kAwayStep = 100;
    static constexpr long kFinishLife = 2, kFinishFrames = 160;
    // How far below the body (px) a jump from where the hero stands meets it.
    static constexpr double kReachLow = 20, kReachHigh = 130;
    // The capsule: the hero pushing at its side stands this far left of its
    // place; a long jump to the right climbs each of its two tiers.
    static constexpr double kCapsuleHalf = 40;
    static constexpr int kClimbHold = 30;

    static constexpr uint16_t kLeft = 0x4, kRight = 0x8, kJump = 0x1000;
    static constexpr long kStand = 0, kWalk = 1, kBrake = 9, kPush = 18;
    static constexpr uint32_t kGoalPassed = 0x100000, kActCleared = 0x4;

    // The arena's shift against the boss act's (px; 0, 0 in the act): dx
    // moves the act's middle (x 3040) onto the arena's, and a few px off are
    // made good once the body shows its attack point. Where the act has no
    // capsule (the final stage), `capsule` false: the play is done once the
    // beaten body has gone. Heights are read against the body's, so the
    // vertical shift is not needed.
    Zone3BossPlay(double dx, double /*dy*/, bool capsule = true)
        : dx_(dx), capsule_(capsule), middle_(kMiddleX + dx) {}

    uint16_t word(const TraceFrame& f) {
        if (f.frame < 0)
            return 0;
        // After a death the act starts again: so does the play.
        if (f.frame < lastFrame_)
            *this = Zone3BossPlay(dx_, 0, capsule_);
        lastFrame_ = f.frame;
        if (done_)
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
            return hold(f.x, vx, middle_ + kRightColumn);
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

    // The arena's middle as the body shows it: where it first rests in its
    // attack state (it comes to the middle first), so that a shift a few px
    // off still finds the body's attack point.
    void learnMiddle(const TraceFrame::Boss& body) {
        const bool resting = body.state == kAttack && std::fabs(body.x - lastBodyX_) < 0.01;
        restFrames_ = resting ? restFrames_ + 1 : 0;
        lastBodyX_ = body.x;
        if (!middleLearned_ && restFrames_ >= 3 && std::fabs(body.x - middle_) < 60) {
            middle_ = body.x;
            middleLearned_ = true;
        }
    }

    uint16_t fight(const TraceFrame& f, const TraceFrame::Boss* body, double vx) {
        if (body != nullptr)
            learnMiddle(*body);
        const double middle = middle_;
        if (body == nullptr || body->state < kChase || f.x < kArenaLeft + dx_ + 40)
            return f.x < middle ? kRight : hold(f.x, vx, middle + kRightColumn);
        // Moved away to the left for its pattern: with a hit or two left, the
        // body is beaten there before the pillars close in (its defeat sends
        // them back); otherwise the hero waits in the left column.
        const bool away = body->state == kAttack && body->x < middle - kAwayStep;
        if (!away)
            awaySince_ = -1;
        else if (awaySince_ < 0)
            awaySince_ = f.frame;
        const bool finishing =
            away && body->life <= kFinishLife && f.frame - awaySince_ < kFinishFrames;
        if (!onGround(f))
            return 0;
        const bool atMiddle = body->state == kAttack && std::fabs(body->x - middle) < 4;
        const bool under = std::fabs(f.x - body->x) < 28;
        const bool rested = hitFrame_ < 0 || f.frame - hitFrame_ >= kInvincibleFrames;
        // Below the body within a jump's reach (not lifted up beside it).
        const double below = f.y - body->y;
        const bool inReach = below > kReachLow && below < kReachHigh;
        if ((atMiddle || finishing) && under && rested && inReach)
            return jump(0);
        if (finishing)
            return hold(f.x, vx, body->x + kRightColumn);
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

    double dx_;
    bool capsule_;
    double middle_;
    bool middleLearned_ = false;
    double lastBodyX_ = 0;
    int restFrames_ = 0;
    bool done_ = false, seen_ = false, bodySeen_ = false;
    double lastX_ = 0;
    long lastFrame_ = -1, lastLife_ = -1, hitFrame_ = -1, awaySince_ = -1;
    int jumpLeft_ = 0;
    uint16_t jumpSide_ = 0;
};

}  // namespace boss_run
