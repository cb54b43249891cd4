// A player of the final boss's whole fight, answering each frame from the
// play trace alone (the hero, the body's place, state and life, the shown
// hands). Every place it aims at is measured from the body (its cockpit
// stands straight over its origin in profile, its feet on the floor) or from
// where the body first stood, so the same play fights the boss wherever its
// arena lies.
//
// The fight as it plays it: walk in until the arrival freezes the hero. In
// the first half jump into the cockpit while the body walks and just after
// each stomp lands, and be out from under it before its jets come on as it
// rises; while a stomp aims from high up, wait in the arena's middle, so
// that it comes down there. While the hands are readied wait behind the
// body (their aim then passes over the hero). In the second half (the
// cockpit immune and hurting) jump into each hand falling onto the hero
// when its wide box is its defence box, which knocks it into the body and
// stuns it; while it is stunned jump into the cockpit again. At the last
// attack wait in the arena's middle while the body aims from high up (its
// drop point is the middle or 256 px to either side); once it falls, run
// to beside its drop point and be in the air as it crashes down (the crash
// staggers a hero on the ground for longer than the floor holds), then
// jump into the cockpit before the floor breaks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/game/player/play_run/play_trace.h"

namespace final_boss_play {

constexpr uint16_t kLeft = 0x4, kRight = 0x8, kJump = 0x1000;

// The body's states as the trace gives them.
enum : long {
    kOpening = 1,
    kWalk = 2,
    kHop = 3,
    kHopBack = 4,
    kStomp = 5,
    kStomp2 = 6,
    kLast = 7,
    kHands = 8,
    kHands2 = 9,
    kChange = 10,
    kDefeat = 11,
};
constexpr long kBodyType = 360;
constexpr long kSecondHalfLife = 17;

// Places, in pixels.
constexpr double kUnderCockpit = 6;  // near enough to jump straight up
constexpr double kJumpIn = 20;       // near enough to jump at it
constexpr double kBehind = 90;       // where the hero waits behind the body
constexpr double kReach = 140;       // a falling hand this far over the hero may be met
constexpr double kLowest = 40;       // and no nearer
constexpr double kDockedHigh = 120;  // a hand in its socket is this high over the body
// Frames the body's stun lasts after its own hand struck it.
constexpr int kStunFrames = 230;

// Frames in which a stomping body may be met after it landed, or after the
// stomp began from another attack: later its hands' jets come on under it
// as it rises (113 and 65 frames on).
constexpr long kAfterLanding = 56, kAfterStart = 8;
// The least distance from the body's x while its jets may come on.
constexpr double kClearOfJets = 64;
// The arena's sides (its stage limits) and middle, from where the body
// first stood, and the middle of its limits, about which the last attack's
// drop points lie.
constexpr double kArenaLeft = -316, kArenaRight = 324, kMiddle = -28, kLimitsMiddle = 4;
// The last attack: how far beside the falling body the hero waits for its
// crash, how many frames before it he jumps, and the body's fall's
// acceleration (px a frame a frame).
constexpr double kBesideTheFall = 72, kJumpBeforeCrash = 12, kFallAccel = 0.1;
// Higher than this over the floor the body's jets pass over the hero.
constexpr double kHigh = 250;
// The least room between the hero and a wall where he waits.
constexpr double kWallRoom = 32;

// The hero's states in the air (or hurt), when no move of the pad is his.
inline bool airborne(long state) {
    return state == 16 || state == 17 || state == 19 || state == 20 || state == 21 || state == 22 ||
           state == 29;
}

struct FinalBossPlay {
    bool seenBody = false;
    double homeX = 0;  // where the body first stood
    double baseY = 0;  // its origin's height when it stands on the floor
    bool based = false;
    long lastLife = -1;
    long lastState = -1;
    double lastBodyY = 0;
    double bodyVy = 0;   // the body's last y step
    bool rose = false;   // the last attack's body has gone up
    long safeUntil = 0;  // the frame up to which the standing body may be met
    int stun = 0;        // frames of the stun left
    int jumpLeft = 0;    // frames the jump button is still held
    uint16_t jumpDir = 0;
    double behindSide = 0;  // -1 or +1: the body's back while it readies its hands
    uint16_t lastDir = kLeft;
    std::vector<std::pair<double, double>> lastHands;
    std::vector<std::pair<double, long>> falls;  // each falling hand's x and first frame

    // Whether a jump started now meets the hand, `over` px over the hero
    // after n frames of its fall, while its wide box is the defence box
    // (frames 21-40 of every 40; in the others the wide box hurts). The
    // hero rises 10.8 px in the jump's first frame, then 5.4 - 0.15 k in
    // its k-th, the hand falls 2 a frame, and the wide box meets the hero's
    // top 39 px apart.
    static bool meetsWide(long n, double over) {
        double rise = 0;
        for (int k = 1; k <= 40; ++k) {
            rise += k == 1 ? 10.8 : 5.4 - 0.15 * k;
            if (over - rise - 2 * k <= 39) {
                const long phase = (n + k - 1) % 40;
                return phase >= 21 && phase <= 36;
            }
        }
        return false;
    }

    // Starts a jump held for `frames`, with a direction held along.
    uint16_t jump(int frames, uint16_t dir) {
        jumpLeft = frames - 1;
        jumpDir = dir;
        return kJump | dir;
    }
    // Toward x, or nothing once within `near`.
    uint16_t toward(double heroX, double x, double near) {
        uint16_t dir = 0;
        if (x > heroX + near)
            dir = kRight;
        else if (x < heroX - near)
            dir = kLeft;
        if (dir != 0)
            lastDir = dir;
        return dir;
    }
    // Away from the body's x to `clear` px, on the side with room.
    uint16_t awayFrom(double heroX, double bodyX, double clear) {
        if (std::abs(heroX - bodyX) >= clear)
            return 0;
        double side = heroX < bodyX ? -1 : 1;
        if (heroX == bodyX)
            side = lastDir == kLeft ? -1 : 1;
        const double target = bodyX + side * (clear + 8);
        if (target < homeX + kArenaLeft + kWallRoom || target > homeX + kArenaRight - kWallRoom)
            side = -side;
        return toward(heroX, bodyX + side * (clear + 8), 2);
    }

    // The last attack before its crash: in the middle while the body rises
    // and aims; once it falls (onto its drop point, straight down) beside
    // that point, jumping just before the crash.
    uint16_t lastAttackWord(const TraceFrame& f, const TraceFrame::Boss& body) {
        if (!rose || bodyVy <= 0.5)
            return toward(f.x, homeX + kLimitsMiddle, 6);
        const double drop = baseY - body.y;
        const double framesLeft =
            (-bodyVy + std::sqrt(bodyVy * bodyVy + 2 * kFallAccel * std::max(drop, 0.0))) /
            kFallAccel;
        double side = f.x < body.x ? -1 : 1;
        const double left = homeX + kArenaLeft + kWallRoom;
        const double right = homeX + kArenaRight - kWallRoom;
        if (body.x + side * kBesideTheFall < left || body.x + side * kBesideTheFall > right)
            side = -side;
        const uint16_t move = toward(f.x, body.x + side * kBesideTheFall, 4);
        if (framesLeft <= kJumpBeforeCrash)
            return jump(20, move);
        return move;
    }

    uint16_t word(const TraceFrame& f) {
        const TraceFrame::Boss* body = nullptr;
        for (const TraceFrame::Boss& b : f.bosses)
            if (b.type == kBodyType)
                body = &b;
        const std::vector<std::pair<double, double>> hands = f.hands;
        const std::vector<std::pair<double, double>> before = lastHands;
        lastHands = hands;
        if (body == nullptr)
            return seenBody ? 0 : kRight;
        if (!seenBody) {
            seenBody = true;
            homeX = body->x;
        }
        if (body->state == kWalk && !based) {
            based = true;
            baseY = body->y;
        }
        const bool secondHalf = body->life <= kSecondHalfLife && body->state != kWalk &&
                                body->state != kStomp && body->state != kHands;
        // A life lost in the second half outside a stun is a hand's blow.
        if (secondHalf && lastLife >= 0 && body->life < lastLife && stun == 0)
            stun = kStunFrames;
        else if (stun > 0)
            --stun;
        const bool handsNow = body->state == kHands || body->state == kHands2;
        if (handsNow && body->state != lastState) {
            behindSide = f.x < body->x ? 1 : -1;
            if (std::abs(f.x - body->x) < 1)
                behindSide = lastDir == kLeft ? 1 : -1;
        }
        const bool standing = based && std::abs(body->y - baseY) < 3;
        const bool wasStanding = based && std::abs(lastBodyY - baseY) < 3;
        if (standing && !wasStanding)
            safeUntil = f.frame + kAfterLanding;
        else if ((body->state == kStomp || body->state == kStomp2) && body->state != lastState)
            safeUntil = f.frame + kAfterStart;
        lastLife = body->life;
        lastState = body->state;
        bodyVy = body->y - lastBodyY;
        lastBodyY = body->y;

        const double cockpitX = body->x;
        // The last attack: the cockpit may be met once the body has crashed
        // down; before it rises it stands like a stomp.
        if (body->state == kLast && !standing)
            rose = true;
        const bool lastCrash = body->state == kLast && standing && rose;
        const bool stomp =
            body->state == kStomp || body->state == kStomp2 || (body->state == kLast && !rose);
        const bool meetable = (!secondHalf || stun > 0 || lastCrash) && standing &&
                              body->state != kHands && (!stomp || f.frame < safeUntil);
        if (jumpLeft > 0) {
            --jumpLeft;
            return kJump | jumpDir;
        }
        if (airborne(f.state)) {
            // Steer the fall back under the cockpit while it may be met,
            // else clear of the jets.
            if (meetable)
                return toward(f.x, cockpitX, 2);
            if (stomp && std::abs(f.x - cockpitX) < kClearOfJets)
                return toward(
                    f.x, f.x < cockpitX ? cockpitX - 2 * kClearOfJets : cockpitX + 2 * kClearOfJets,
                    0);
            return 0;
        }

        switch (body->state) {
            case kOpening: return body->x - f.x > 150 ? kRight : 0;
            case kDefeat:
            case kChange: return 0;
            case kLast:
                // The crash lands where it was aimed, whatever the hero does;
                // its cockpit hurts on the way down.
                if (!standing)
                    return lastAttackWord(f, *body);
                break;
            default: break;
        }
        const double left = homeX + kArenaLeft + kWallRoom;
        const double right = homeX + kArenaRight - kWallRoom;
        const double behind = std::clamp(cockpitX + behindSide * kBehind, left, right);
        // High up the stomp aims at the hero: draw it to the middle. (Lower,
        // the rising body's jets reach down to the hero.)
        if (stomp && body->y < baseY - kHigh)
            return toward(f.x, homeX + kMiddle, 6);
        if (meetable) {
            const uint16_t move = toward(f.x, cockpitX, kUnderCockpit);
            return std::abs(f.x - cockpitX) < kJumpIn ? jump(20, move) : move;
        }
        if (stomp && standing) {
            // Out from under it before its jets come on; a jump is quicker.
            // (Not in the second half: its cockpit hurts.)
            const uint16_t away = awayFrom(f.x, cockpitX, kClearOfJets);
            if (away != 0 && !secondHalf && std::abs(f.x - cockpitX) < kClearOfJets / 2)
                return jump(20, away);
            return away;
        }
        if (body->state == kHands)  // they fly out in front: wait behind
            return toward(f.x, behind, 8);
        if (!secondHalf)
            return 0;
        // The second half: meet a hand falling onto the hero.
        std::vector<std::pair<double, long>> stillFalling;
        uint16_t answer = 0;
        bool answered = false;
        for (const auto& [hx, hy] : hands) {
            const bool docked = std::abs(hx - body->x) < 1 && hy > body->y - kDockedHigh;
            bool fallingHand = false;
            for (const auto& [bx, by] : before)
                fallingHand =
                    fallingHand || (std::abs(bx - hx) < 0.01 && hy - by > 1.9 && hy - by < 2.1);
            if (!fallingHand || docked)
                continue;
            long start = f.frame;
            for (const auto& [x, from] : falls)
                if (std::abs(x - hx) < 0.01)
                    start = from;
            stillFalling.emplace_back(hx, start);
            if (answered)
                continue;
            answered = true;
            const double over = f.y - hy;
            if (over > kReach) {
                answer = toward(f.x, hx, 4);
            } else if (std::abs(hx - f.x) < 24 && over > kLowest &&
                       meetsWide(f.frame - start, over)) {
                answer = jump(12, 0);
            }
        }
        falls = stillFalling;
        if (answered)
            return answer;
        if (body->state == kHands2)
            return toward(f.x, behind, 8);
        return 0;
    }
};

}  // namespace final_boss_play
