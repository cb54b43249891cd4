// A player for the zone-1 boss's fight that reads each frame of the play
// trace (the hero and the body's "boss 343" place and state) and answers
// with ordinary pad words. It keeps to the arena's places, shifted by where
// the arena lies, not to frame numbers, so it wins after any arrival and in
// any arena laid out like the boss act's.
//
// The fight as it plays it: the hero runs to the arena's right wall and
// waits there while the body arrives. In the dash phase the body sways out
// from each of its two stations before it dashes to the other; while it is
// on the left, the hero walks to a spot right of the right station and,
// once the body sways out toward him, jumps left into its side: the hit
// throws him back right, clear of the weapon. In the lunge phase the body
// slams to the floor and comes back up to a hover point on either side,
// where it turns for a while before its next lunge: the hero waits right of
// the right hover point and jumps into the body as it gets there. Once the
// beaten body has flown out, he walks to the capsule and jumps onto it.
#pragma once

#include <cmath>
#include <cstdint>

#include "tests/game/player/play_run/play_trace.h"

struct Zone1BossPlay {
public:
    static constexpr uint16_t kLeft = 0x4, kRight = 0x8, kJump = 0x1000;
    static constexpr long kBodyType = 343;
    static constexpr uint32_t kGoalPassed = 0x100000;

    // dx, dy: how far the arena lies from the boss act's (0, 0 there);
    // capsule: whether the act has its capsule right of the arena (the
    // final stage's arena has none: the play is through once the body has
    // gone).
    explicit Zone1BossPlay(double dx = 0, double dy = 0, bool capsule = true)
        : dx_(dx), dy_(dy), capsule_(capsule), spot_(kHomeX + dx) {}

    // The pad word to play after the frame `f` shows.
    uint16_t word(const TraceFrame& f) {
        const TraceFrame::Boss* body = bodyOf(f);
        if (body != nullptr) {
            seen_ = true;
            if (body->state >= 7)
                beaten_ = true;
            const bool atHover =
                std::abs(body->x - x(kHoverX)) < 2.5 && std::abs(body->y - y(kHoverY)) < 2.5;
            hoverFrames_ = atHover ? hoverFrames_ + 1 : 0;
        } else if (seen_) {
            gone_ = true;
        }
        // The hero's speed from the frame before (none after a gap).
        heroSpeed_ = f.frame == lastFrame_ + 1 ? f.x - lastHeroX_ : 0;
        const uint16_t answer = choose(f, body);
        if (body != nullptr)
            lastBodyX_ = body->x;
        lastHeroX_ = f.x;
        lastFrame_ = f.frame;
        return answer;
    }

    // Through: the capsule opened (the goal flag), or, where there is none,
    // the beaten body gone.
    bool done() const { return done_; }

private:
    // The boss act's places in px; the arena is x 1000-1384.
    static constexpr double kArenaLeft = 1000, kArenaRight = 1384;
    static constexpr double kFloorY = 282;         // the hero's y standing on the arena's floor
    static constexpr double kHomeX = 1372;         // against the arena's right wall
    static constexpr double kSwayStrikeX = 1304;   // right of the right station's sway
    static constexpr double kHoverStrikeX = 1288;  // right of the right hover point
    static constexpr double kRightStation = 1240, kSwayOut = 32;
    static constexpr double kHoverX = 1256, kHoverY = 174;
    static constexpr double kCapsuleX = 1480;
    // A jump held this long rises to its full height.
    static constexpr int kJumpFrames = 20;
    static constexpr int kCapsuleJumpFrames = 30;

    double x(double actX) const { return actX + dx_; }
    double y(double actY) const { return actY + dy_; }

    static const TraceFrame::Boss* bodyOf(const TraceFrame& f) {
        for (const TraceFrame::Boss& b : f.bosses)
            if (b.type == kBodyType)
                return &b;
        return nullptr;
    }

    bool onFloor(const TraceFrame& f) const {
        return std::abs(f.y - y(kFloorY)) < 1.0 && standing(f);
    }
    // Standing, walking, braking or pushing: not in the air nor hurt.
    static bool standing(const TraceFrame& f) {
        return f.state <= 2 || f.state == 9 || f.state == 18;
    }

    // Toward a spot: the hero slides on some px after the pad lets go
    // (about 2.5 v² at v px a frame), so he lets go that far before it.
    uint16_t walkTo(const TraceFrame& f, double spot) const {
        const double v = heroSpeed_;
        const double slide = 2.5 * v * v + 0.5;
        const double d = spot - f.x;
        if (d > 3 && !(v > 0 && d <= slide))
            return kRight;
        if (d < -3 && !(v < 0 && -d <= slide))
            return kLeft;
        return 0;
    }

    uint16_t jump(uint16_t side, int frames = kJumpFrames) {
        jumpSide_ = side;
        jumpLeft_ = frames - 1;
        return kJump | side;
    }

    uint16_t choose(const TraceFrame& f, const TraceFrame::Boss* body) {
        if (jumpLeft_ > 0) {
            --jumpLeft_;
            return kJump | jumpSide_;
        }
        if (f.flags & kGoalPassed) {
            done_ = true;
            return 0;
        }
        if (beaten_)
            return afterDefeat(f, body);
        if (body == nullptr || body->state < 3)
            return walkTo(f, x(kHomeX));
        if (!onFloor(f))
            return 0;
        if (body->state <= 4)
            return dashPhase(f, *body);
        return lungePhase(f, *body);
    }

    // The body sways out from its right station to x(1272) and back in 72
    // frames; a jump from the strike spot meets it near the far end when it
    // starts some 18 frames before it, past x(1262) on the way out.
    uint16_t dashPhase(const TraceFrame& f, const TraceFrame::Boss& body) {
        if (body.x < x(kArenaLeft + (kArenaRight - kArenaLeft) / 2))
            spot_ = x(kSwayStrikeX);
        const double out = body.x - x(kRightStation);
        const bool swayingOut = body.x > lastBodyX_ && out > kSwayOut - 10 && out < kSwayOut;
        if (spot_ == x(kSwayStrikeX) && std::abs(f.x - spot_) < 8 && swayingOut) {
            spot_ = x(kHomeX);
            return jump(kLeft);
        }
        return walkTo(f, spot_);
    }

    // The body rests at the right hover point some 30 frames after its
    // return arc, open to hits, before it lunges again (no hit counts in the
    // lunge, and its weapon hurts): a jump as it gets there meets it at the
    // jump's top.
    uint16_t lungePhase(const TraceFrame& f, const TraceFrame::Boss& body) {
        if (body.x < x(kHoverX) - 24)
            spot_ = x(kHoverStrikeX);
        if (spot_ == x(kHoverStrikeX) && std::abs(f.x - spot_) < 8 && hoverFrames_ > 0 &&
            hoverFrames_ <= 6) {
            spot_ = x(kHomeX);
            return jump(kLeft);
        }
        return walkTo(f, spot_);
    }

    // The beaten body stays a while, then flies out right; the way to the
    // capsule opens as it passes the arena's right side.
    uint16_t afterDefeat(const TraceFrame& f, const TraceFrame::Boss* body) {
        const bool out =
            gone_ || (body != nullptr && body->state == 8 && body->x >= x(kArenaRight) - 32);
        if (!out)
            return onFloor(f) ? walkTo(f, x(kHomeX)) : 0;
        if (!capsule_) {
            done_ = gone_;
            return 0;
        }
        if (!standing(f))
            return 0;
        // On the capsule's top: onto its button in the middle.
        if (f.y < y(kFloorY) - 20)
            return walkTo(f, x(kCapsuleX));
        // Walk up to a jump's reach of the capsule and jump high onto it;
        // from its side (a jump too short) jump again.
        if (f.x < x(kCapsuleX) - 80 - 6)
            return kRight;
        return jump(kRight, kCapsuleJumpFrames);
    }

    double dx_, dy_;
    bool capsule_;
    bool seen_ = false, beaten_ = false, gone_ = false, done_ = false;
    double lastBodyX_ = 0, lastHeroX_ = 0, heroSpeed_ = 0;
    long lastFrame_ = -2;
    double spot_;  // where the hero waits
    int hoverFrames_ = 0;
    int jumpLeft_ = 0;
    uint16_t jumpSide_ = 0;
};
