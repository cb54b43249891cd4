// A player of the zone-2 boss's whole fight that chooses each pad word from
// the play trace's last frame line: the hero's place and state and the
// body's place, state and life, against the arena's places (those of the
// boss act, shifted by where the arena lies). It runs into the arena, jumps
// into the low patrol from below, climbs to the upper-left step for the high
// patrol and the hovers, waits out the dashes on the start shutter and, in
// the boss act, walks on and jumps onto the capsule. Only ordinary moves:
// run, jump, the homing attack (jump again in the air).
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/player/play_run/play_trace.h"

namespace boss_run {

class Zone2BossPlay {
public:
    // The arena's shift against the boss act's (0, 0 in the act); only the
    // act has a capsule beyond its end shutter.
    explicit Zone2BossPlay(double dx = 0, double dy = 0)
        : dx_(dx), dy_(dy), capsule_(dx == 0 && dy == 0) {}

    uint16_t word(const TraceFrame& f) {
        observe(f);
        const uint16_t w = choose(f);
        lastWord_ = w;
        lastX_ = f.x;
        return w;
    }

    // Through: the act cleared after the capsule, or (without one) the
    // beaten body gone.
    bool done() const { return capsule_ ? cleared_ : gone_; }

private:
    // The boss act's places, px: the hero's y standing on the floor, on the
    // one-way ledge below the upper-left step, on that step and on the start
    // shutter (which stands at the arena's left side all fight, a bump out of
    // every dash's reach).
    static constexpr double kFloorY = 370, kLedgeY = 306, kStepY = 274, kShutterY = 339;
    static constexpr double kStepLeft = 1024, kStepRight = 1088, kStepMiddle = 1056;
    static constexpr double kLedgeLeft = 1088, kLedgeRight = 1152;
    static constexpr double kShutterX = 1008, kArenaMiddle = 1192;
    // Where the hero jumps up at the high patrol's left end (the body turns
    // at 1085; the bomb falls only on a hero within 8 px of it).
    static constexpr double kPatrolJumpX = 1062, kPatrolReachX = 1104;
    static constexpr long kHitRest = 90;  // frames the body cannot be hit after a hit
    // The part of a 240-frame hover in which the hero goes for the body.
    static constexpr long kHoverFrom = 0, kHoverUntil = 190;

    static constexpr int kBodyType = 346;
    static constexpr uint32_t kCapsuleOpened = 0x100000;

    enum Ground { kAir, kFloor, kLedge, kStep, kShutter, kOther };

    double ax(double x) const { return x - dx_; }  // a trace place in the act's terms
    double ay(double y) const { return y - dy_; }

    static bool standing(long st) { return st <= 15 || st == 18; }
    Ground ground(const TraceFrame& f) const {
        if (!standing(f.state))
            return kAir;
        const double x = ax(f.x), y = ay(f.y);
        if (std::abs(y - kFloorY) < 4)
            return kFloor;
        if (std::abs(y - kLedgeY) < 4 && x >= kLedgeLeft - 8 && x <= kLedgeRight + 8)
            return kLedge;
        if (std::abs(y - kStepY) < 4 && x >= kStepLeft - 14 && x <= kStepRight + 8)
            return kStep;
        if (std::abs(y - kShutterY) < 4 && x < kStepLeft + 16)
            return kShutter;
        return kOther;
    }

    const TraceFrame::Boss* body(const TraceFrame& f) const {
        for (const TraceFrame::Boss& b : f.bosses)
            if (b.type == kBodyType)
                return &b;
        return nullptr;
    }

    void observe(const TraceFrame& f) {
        if (f.flags & kActCleared)
            cleared_ = true;
        const TraceFrame::Boss* b = body(f);
        if (b == nullptr) {
            gone_ = gone_ || seen_;
            return;
        }
        if (seen_ && b->life < life_)
            lastHit_ = f.frame;
        bodyVx_ = seen_ ? b->x - bodyX_ : 0;
        bodyX_ = b->x;
        if (b->state != bodyState_)
            stateFrom_ = f.frame;
        seen_ = true;
        life_ = b->life;
        bodyState_ = b->state;
    }

    // A jump pressed now (after a frame without the button), held `frames`
    // frames, `dir` held for its first `dirFrames`; with a landing place
    // (act terms) the hero is steered to it to the landing instead.
    uint16_t jump(int frames, uint16_t dir, int dirFrames, double landAt = -1) {
        if (lastWord_ & kJump)
            return dir;
        jumpLeft_ = frames - 1;
        jumpDir_ = dir;
        jumpDirLeft_ = dirFrames - 1;
        landAt_ = landAt;
        airAttack_ = false;
        return kJump | dir;
    }
    // The direction toward x (act terms) outside a dead zone.
    uint16_t toward(const TraceFrame& f, double x, double within) const {
        const double d = x - ax(f.x);
        return d > within ? kRight : d < -within ? kLeft : 0;
    }
    // Walking to x on the ground, braking when the step last frame
    // would carry the hero past it.
    uint16_t walkTo(const TraceFrame& f, double x, double within) const {
        const double speed = lastX_ < 0 ? 0 : f.x - lastX_;
        const double d = x - ax(f.x);
        if (std::abs(d) <= within)
            return std::abs(speed) > 1.5 ? (speed > 0 ? kLeft : kRight) : 0;
        if (d * speed > 0 && std::abs(speed) * 10 > std::abs(d))
            return speed > 0 ? kLeft : kRight;
        return d > 0 ? kRight : kLeft;
    }

    // The homing attack's search: the nearest body ahead of and below the
    // hero within 192 px, the height counting one and a half times.
    bool inHomingReach(const TraceFrame& f, const TraceFrame::Boss& b) const {
        const double hx = b.x - f.x, hy = b.y - f.y;
        if (hy < 4)
            return false;
        if (std::atan2(hy, std::abs(hx)) > 75.0 * std::numbers::pi / 180.0)
            return false;
        return hx * hx + 2.25 * hy * hy < 180.0 * 180.0;
    }

    uint16_t choose(const TraceFrame& f) {
        // A jump under way: its button held (steered to its landing place),
        // then in the air the second press of a homing attack once the body
        // is in the search's reach.
        const TraceFrame::Boss* b = body(f);
        if (standing(f.state) && jumpLeft_ < 0)
            landAt_ = -1;
        const uint16_t steer = landAt_ >= 0 ? toward(f, landAt_, 4) : 0;
        if (jumpLeft_ > 0) {
            --jumpLeft_;
            const uint16_t dir = jumpDirLeft_-- > 0 ? jumpDir_ : 0;
            return kJump | (landAt_ >= 0 ? steer : dir);
        }
        jumpLeft_ = -1;
        if (airAttack_ && !standing(f.state)) {
            if (b != nullptr && f.state == 17 && inHomingReach(f, *b) && !(lastWord_ & kJump)) {
                airAttack_ = false;
                jumpLeft_ = 3;
                jumpDir_ = 0;
                jumpDirLeft_ = 0;
                return kJump;
            }
            return b != nullptr ? toward(f, ax(b->x), 12) : 0;
        }
        if (!standing(f.state) && landAt_ >= 0)
            return steer;
        if (f.state == 60)  // held by the claw: it carries the hero to the middle
            return 0;
        if (!standing(f.state))
            return 0;
        if (f.state == 18)  // pushing at a wall or a shutter: over it
            return jump(25, lastWord_ & (kLeft | kRight), 25);

        if (gone_ || (b != nullptr && b->state >= 11)) {
            if (!capsule_ || b != nullptr || (f.flags & kCapsuleOpened))
                return 0;
            return kRight;  // on to the capsule, hopping what blocks the way
        }
        if (b == nullptr || b->state <= 1)
            return walkTo(f, b != nullptr ? ax(b->x) - 4 : kArenaMiddle, 8);
        const bool rested = f.frame - lastHit_ > kHitRest - 20;
        if (b->state <= 4)
            return lowPatrol(f, *b, rested);
        if (b->state <= 7)
            return highPatrol(f, *b, rested);
        return hovers(f, *b, rested);
    }

    // The first patrol, at a claw's length above the floor: under the body,
    // a jump into it from below as it comes over (before its claw opens).
    uint16_t lowPatrol(const TraceFrame& f, const TraceFrame::Boss& b, bool rested) {
        const Ground g = ground(f);
        if (g != kFloor)
            return toward(f, kArenaMiddle, 8);  // down to the floor
        const double d = std::abs(b.x - f.x);
        if (rested && (b.state == 2 || (b.state == 3 && f.frame - stateFrom_ < 8)) && d < 16)
            return jump(16, 0, 0);
        return walkTo(f, ax(b.x), 6);
    }

    // Up to the upper-left step: from the floor onto the ledge, from the
    // ledge or the start shutter onto the step.
    uint16_t climb(const TraceFrame& f, Ground g) {
        const double x = ax(f.x);
        switch (g) {
            case kFloor:
                if (x < kStepRight)  // under the step or by the shutter
                    return walkTo(f, 1120, 6);
                if (std::abs(x - 1120) < 12)
                    return jump(20, 0, 0);
                return walkTo(f, 1120, 6);
            case kLedge: return jump(20, kLeft, 0, kStepMiddle);
            case kShutter: return jump(20, kRight, 0, kStepMiddle);
            default:  // elsewhere (the right side's steps): back to the left ledge
                return walkTo(f, 1120, 6);
        }
    }

    // The second patrol, 100 px higher: from the step a jump up into the
    // body as it turns at its left end.
    uint16_t highPatrol(const TraceFrame& f, const TraceFrame::Boss& b, bool rested) {
        const Ground g = ground(f);
        if (g != kStep)
            return climb(f, g);
        if (rested && ax(b.x) < kPatrolReachX && bodyVx_ < 0.2 && b.state != 5)
            return jump(20, 0, 0);
        return walkTo(f, kPatrolJumpX, 3);
    }

    // Rage, hovers and dashes: at a hover low enough for a homing attack from
    // a jump off the step, the jump toward it and the attack; else the wait
    // on the start shutter, clear of the dashes.
    uint16_t hovers(const TraceFrame& f, const TraceFrame::Boss& b, bool rested) {
        const Ground g = ground(f);
        const long age = f.frame - stateFrom_;
        const bool attack = b.state == 9 && age >= kHoverFrom && age < kHoverUntil && rested &&
                            ay(b.y) > kStepY - 70;
        if (!attack) {
            return g == kAir ? 0 : walkTo(f, kShutterX, 3);
        }
        if (g != kStep)
            return climb(f, g);
        const double launch = std::fmin(kStepRight - 6, std::fmax(kStepLeft + 16, ax(b.x) - 60));
        const uint16_t dir = ax(b.x) > ax(f.x) ? kRight : kLeft;
        if (std::abs(ax(f.x) - launch) < 6 || (dir == kRight && ax(f.x) > launch)) {
            const uint16_t w = jump(22, dir, 10);
            airAttack_ = (w & kJump) != 0;
            return w;
        }
        return walkTo(f, launch, 4);
    }

    double dx_, dy_;
    bool capsule_;
    uint16_t lastWord_ = 0;
    double lastX_ = -1;
    int jumpLeft_ = 0, jumpDirLeft_ = 0;
    uint16_t jumpDir_ = 0;
    bool airAttack_ = false;
    bool seen_ = false, gone_ = false, cleared_ = false;
    long life_ = -1, bodyState_ = -1, stateFrom_ = 0, lastHit_ = -1000;
    double bodyX_ = 0, bodyVx_ = 0, landAt_ = -1;
};

}  // namespace boss_run
