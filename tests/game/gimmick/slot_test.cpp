// The slot machine and the stopper: outcome odds, stops on target, the
// third reel's suspense, penalty, payout, the claim; the stopper's catch,
// its scoring hold, the slot hold and the let-go rules.
#include <algorithm>
#include <map>
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// The machine and the stopper meet in two globals: the slot state, with the claim, the player and
// the random word r2, and the pointer to the running machine. Both are reset here so that no test
// inherits a claimed game.
class Slot : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        fillFamily(&gmGmkSlotFamily, 4);
        fillFamily(&gmGmkStopperFamily, 2);
        gmGmkSlotState = GM_SLOT_STATE{0, nullptr, 0};
        gmGmkSlotRunning = nullptr;
        // A fixed seed makes the random draws repeat from run to run. Tests that need a certain
        // outcome also write r2 themselves.
        gmRandSeed = 99;
    }
    // The number goes into the record and is what ties a machine to its stoppers: a game is
    // claimed by number, and the claim holds that number until the game ends.
    GM_SLOT_WORK* machine(int8_t number = 3) {
        return reinterpret_cast<GM_SLOT_WORK*>(gmGmkSlotCreate(
            record(172, 0, static_cast<uint8_t>(number)), 600 * kPixel, 100 * kPixel, 0));
    }
    GM_GMK_STOPPER_WORK* stopper(uint16_t type, int8_t number = 3, int32_t x = 300) {
        return reinterpret_cast<GM_GMK_STOPPER_WORK*>(gmGmkStopperCreate(
            record(type, 0, static_cast<uint8_t>(number)), x * kPixel, 200 * kPixel, 0));
    }
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == call;
        return n;
    }
    // Runs the machine's game to its end (claim free again); the frames it took.
    int play(int limit = 2000) {
        int n = 0;
        // A game that never frees the claim stops at the limit, so a stuck machine returns 2000
        // instead of hanging the test.
        while (!gmGmkSlotIsFree() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    // The player caught by the stopper and held in its state.
    GM_PLY_WORK* caught(GM_GMK_STOPPER_WORK* s) {
        GM_PLY_WORK* p = makeTestPlayer(300, 150);
        p->obj.vel.y = kPixel;
        GM_HIT_RECT& box = s->gmk.com.rectTouch;
        // The touch handler is called directly with the player above the stopper and falling,
        // which is a valid catch. The lines after it set the holder, state and position by hand,
        // since the stopper lets go of a player whose holder or state no longer matches.
        box.onDefend(&box, &p->rects[0]);
        p->holder = &s->gmk.com.obj;
        p->stateId = GM_PLY_ST_STOPPER;
        p->obj.pos = s->gmk.com.obj.pos;
        p->obj.vel.y = 0;
        return p;
    }
};

// Running r2 through 0 to 99 visits each percent once, so the counts are exact odds and not
// samples. They add up to 100: 25 without a prize, then 9, 7, 11, 12, 15 and 21.
TEST_F(Slot, OutcomeOdds) {
    GM_SLOT_WORK* m = machine();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(gmGmkSlotState.claim, -1) << "the first machine frees the claim";
    std::map<int, int> counts;
    for (uint32_t r = 0; r < 100; ++r) {
        // The start draws its outcome from r2, so the word has to be written before each call. The
        // player is still null in this loop, and the start accepts that.
        gmGmkSlotState.r2 = r;
        gmGmkSlotStart(&m->gmk.com.obj);
        const int o = m->outcome;
        // Outcomes 5 and 6 share one bucket, because they differ only in how many reels show
        // symbol 4. The checks below tell them apart: exactly one reel for 5, two or more for 6.
        counts[o == 6 ? 5 : o]++;
        if (o >= 0 && o <= 4) {
            for (const GM_SLOT_REEL& reel : m->reels)
                EXPECT_EQ(reel.target, o);
        }
        int fours = 0;
        for (const GM_SLOT_REEL& reel : m->reels) {
            fours += reel.target == 4;
            // The pointer difference is the reel's index. Each reel is asked through its own
            // index, and the chosen stop position must really hold the target symbol, otherwise
            // the reels would show a result other than the one paid.
            EXPECT_EQ(gmGmkSlotSymbolAt(&reel - m->reels, reel.stopIndex), reel.target);
        }
        if (o == 5) {
            EXPECT_EQ(fours, 1) << r;
        }
        if (o == 6) {
            EXPECT_GE(fours, 2) << r;
        }
    }
    EXPECT_EQ(counts[-1] + counts[8], 25);
    EXPECT_EQ(counts[0], 9);
    EXPECT_EQ(counts[1], 7);
    EXPECT_EQ(counts[2], 11);
    EXPECT_EQ(counts[3], 12);
    EXPECT_EQ(counts[4], 15);
    EXPECT_EQ(counts[5], 21);
    // Super form always pays outcome 0.
    GM_PLY_WORK* p = makeTestPlayer(0, 0);
    p->plyFlags |= GM_PLY_FLAG_SUPER;
    gmGmkSlotState.player = &p->obj;
    // Words from across the range, including 0, which gives no prize to a normal player, must all
    // be overridden by the super form.
    for (uint32_t r : {0u, 20u, 50u, 99u}) {
        gmGmkSlotState.r2 = r;
        gmGmkSlotStart(&m->gmk.com.obj);
        EXPECT_EQ(m->outcome, 0);
    }
}

// A losing game must not show three equal symbols. With a zero word the first two reels both get
// symbol 0 and the third is moved on to 1, so the draw still ends with a mixed line.
TEST_F(Slot, AZeroWordEndsTheRedraw) {
    GM_SLOT_WORK* m = machine();
    gmGmkSlotState.r2 = 0;
    gmGmkSlotStart(&m->gmk.com.obj);
    EXPECT_EQ(m->outcome, -1);
    EXPECT_EQ(m->reels[0].target, 0);
    EXPECT_EQ(m->reels[1].target, 0);
    EXPECT_EQ(m->reels[2].target, 1);
}

TEST_F(Slot, ReelsStopOnTheirTargetsAndTheThirdWaits) {
    GM_PLY_WORK* p = makeTestPlayer(0, 0);
    GM_SLOT_WORK* m = machine(3);
    // r = 60: a = 46, outcome 3.
    frames(1);
    ASSERT_TRUE(gmGmkSlotClaim(&p->obj, 3));
    EXPECT_FALSE(gmGmkSlotClaim(&p->obj, 3)) << "a claim while a game runs fails";
    // Written after the claim and just before the start, so nothing can change the word in
    // between.
    gmGmkSlotState.r2 = 60;
    gmGmkSlotStart(&m->gmk.com.obj);
    ASSERT_EQ(m->outcome, 3);
    int waitAt30 = -1, slowFrames = 0;
    std::vector<std::pair<int, int>> trace;
    for (int i = 0; i < 2000 && !gmGmkSlotIsFree(); ++i) {
        // The phase is saved before the frame so that the step from 30 to 50 can be seen, and the
        // wait is read at its full value of 60 on entry. If that step never came, waitAt30 would
        // stay -1.
        const int phase = m->phase;
        frame();
        if (phase == 30 && m->phase == 50)
            waitAt30 = m->wait;
        // The suspense is the third reel creeping at 341 units a frame. A symbol is 4096 units, so
        // it passes one about every 12 frames, and the 30 slow frames cover roughly two and a half
        // symbols.
        if (m->curReel == 2 && m->phase == 70 && m->reels[2].speed == 341 && m->wait > 0)
            ++slowFrames;
    }
    EXPECT_EQ(waitAt30, 60);
    EXPECT_EQ(slowFrames, 30);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m->reels[i].speed, 0);
        // The upper bits of the position are the index on the strip and the lower 12 the part of a
        // symbol already passed. The remainder must be 0 at the end, or the reel would rest
        // between two symbols.
        EXPECT_EQ(gmGmkSlotSymbolAt(i, m->reels[i].pos >> 12), 3) << "reel " << i;
        EXPECT_EQ(m->reels[i].pos % 4096, 0);
    }
    EXPECT_EQ(count("cue Quorrindel5"), 3);
    EXPECT_GT(count("cue Quorrindel4"), 10);
    EXPECT_TRUE(called("ring emitter 10"));
    EXPECT_EQ(p->score, 10000);
}

TEST_F(Slot, PayoutWaitsForTheRings) {
    GM_PLY_WORK* p = makeTestPlayer(0, 0);
    GM_SLOT_WORK* m = machine(3);
    gmGmkSlotClaim(&p->obj, 3);
    gmkCalls.emitterBusy = 1;
    gmGmkSlotState.r2 = 90;  // outcome 5 or 6
    gmGmkSlotStart(&m->gmk.com.obj);
    // The 1500 frames are meant to outlast the reels, so only the busy ring emitter keeps the game
    // open. Score and claim must both wait for it.
    frames(1500);
    EXPECT_FALSE(gmGmkSlotIsFree());
    EXPECT_EQ(gmGmkSlotRunning, &m->gmk.com.obj);
    EXPECT_EQ(p->score, 0);
    gmkCalls.emitterBusy = 0;
    // One frame after the emitter falls idle the game pays and frees the claim together.
    frame();
    EXPECT_TRUE(gmGmkSlotIsFree());
    EXPECT_EQ(p->score, m->outcome == 5 ? 2000 : 4000);
    // A machine released mid-game forgets itself as the emitter's centre.
    gmGmkSlotRunning = &m->gmk.com.obj;
    m->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
    frames(2);
    // The running pointer must be cleared when its machine goes away, or later readers would
    // follow it into a released object.
    EXPECT_EQ(gmGmkSlotRunning, nullptr);
}

TEST_F(Slot, ThePenaltyShakesAndTakesOneRingAFrame) {
    GM_PLY_WORK* p = makeTestPlayer(100, 50);
    GM_SLOT_WORK* m = machine(3);
    gmGmkSlotClaim(&p->obj, 3);
    gmGmkSlotState.r2 = 36;  // a = 14: outcome 1
    gmGmkSlotStart(&m->gmk.com.obj);
    ASSERT_EQ(m->outcome, 1);
    // Plays until the penalty effect appears. The check on the state procedure ends the loop as
    // well if the game finishes without one, and the expectation below then fails.
    while (m->gmk.com.obj.stateProc != nullptr && !called("effect 102"))
        frame();
    EXPECT_TRUE(called("effect 102"));
    // Both logs are emptied so that the counts below belong to the penalty alone.
    gmPlyReactLog = GM_PLY_REACT_LOG{};
    gmkCalls.calls.clear();
    std::vector<int32_t> xs;
    int n = 0;
    while (!gmGmkSlotIsFree() && n++ < 200) {
        frame();
        xs.push_back(p->obj.pos.x);
    }
    // The penalty runs 30 frames and then takes 100 rings at one a frame.
    EXPECT_EQ(n, 30 + 100);
    EXPECT_EQ(gmPlyReactLog.count, 100);
    // The log's counter goes on past its capacity but only the first entries are stored, so the
    // search by name finds the maximum while count gives the true 100.
    EXPECT_EQ(reactions("gmPlyTakeRing"), GM_PLY_REACT_LOG_MAX);
    EXPECT_EQ(count("cue Damage2"), 16);
    // The shake moves the player 1 px aside, as the recorded positions show, and must put him back
    // exactly where he was.
    EXPECT_EQ(p->obj.pos.x, 100 * kPixel);
    EXPECT_EQ(p->obj.pos.y, 50 * kPixel);
    EXPECT_NE(std::count(xs.begin(), xs.end(), 101 * kPixel), 0);
}

// The strip is laid out in texture columns. Position 0x1800 gives v = -(0x1800 + 0x2000) / 32768 =
// -0.4375 in the column at u 0.5, while 0x5000 starts the next column, with u 0.25 and v back at
// -0.25.
TEST_F(Slot, ReelOffsets) {
    struct Case {
        uint16_t pos;
        float u, v;
    };
    const Case cases[] = {
        {0x0000, 0.5f, -2 * 4096 / 32768.0f},  {0x1800, 0.5f, -(3 * 4096 + 0x800) / 32768.0f},
        {0x5000, 0.25f, -2 * 4096 / 32768.0f}, {0xE000, 0.0f, -6 * 4096 / 32768.0f},
        {0xF000, 0.75f, -6 * 4096 / 32768.0f},
    };
    for (const Case& c : cases) {
        float u, v;
        gmGmkSlotReelOffsets(c.pos, &u, &v);
        EXPECT_FLOAT_EQ(u, c.u) << c.pos;
        EXPECT_FLOAT_EQ(v, c.v) << c.pos;
    }
}

// A negative dy means the player is above the stopper, and a positive vy that he is falling. The
// standing cases matter: a speed of 0 is caught from above and when level.
TEST_F(Slot, TheCatchTable) {
    struct Case {
        int32_t dy;
        FX32 vy;
        int caught;
    };
    const Case cases[] = {
        {-20, kPixel, 1}, {-20, 0, 1},     {-20, -kPixel, 0},  // from above: only falling
        {0, -kPixel, 1},  {0, 0, 1},       {0, kPixel, 0},     // level
        {20, -kPixel, 1}, {20, kPixel, 0},                     // from below: only rising
    };
    for (const Case& c : cases)
        EXPECT_EQ(gmGmkStopperCatches(c.dy, c.vy), c.caught) << c.dy << " " << c.vy;
    GM_GMK_STOPPER_WORK* s = stopper(141);
    GM_PLY_WORK* p = makeTestPlayer(300, 150);
    p->obj.vel.y = -kPixel;  // rising past its top from above
    GM_HIT_RECT& box = s->gmk.com.rectTouch;
    box.flags |= GM_RECT_WAS_HIT;
    box.onDefend(&box, &p->rects[0]);
    EXPECT_EQ(s->held, nullptr);
    // A refused touch takes the hit mark off the box again, and the second touch on the same box
    // then succeeds.
    EXPECT_EQ(box.flags & GM_RECT_WAS_HIT, 0u);
    p->obj.vel.y = kPixel;
    box.onDefend(&box, &p->rects[0]);
    EXPECT_EQ(s->held, &p->obj);
    // Without an owner the block is not solid, so the held player can sit inside it. The owner is
    // put back when the stopper lets go.
    EXPECT_EQ(s->gmk.com.collBlock.owner, nullptr);
    EXPECT_EQ(reactions("gmPlyCatchByStopper"), 1);
    // Block height 32 + top -16 - the body's top -16 + y 200.
    EXPECT_EQ(s->gmk.com.obj.work1, 32 - 16 + 16 + 200);
}

TEST_F(Slot, AScoringHoldPaysEightTimes) {
    GM_GMK_STOPPER_WORK* s = stopper(141);
    GM_PLY_WORK* p = caught(s);
    std::vector<int> paidAt;
    for (int f = 0; f < 160; ++f) {
        // Comparing the count before and after the frame gives the frame of each payment. Eight
        // payments 16 frames apart span 7 * 16 = 112 frames, well within the 160 run here.
        const int before = reactions("gmPlyAddScore");
        frame();
        if (reactions("gmPlyAddScore") > before)
            paidAt.push_back(f);
    }
    ASSERT_EQ(paidAt.size(), 8u);
    EXPECT_EQ(paidAt[7] - paidAt[0], 7 * 16);
    EXPECT_EQ(lastReaction()->name, std::string("gmPlyStopperRelease"));
    EXPECT_TRUE(called("camera offsets 15,32,0"));
    // The sound record outlives the release reaction. It is dropped together with the held player
    // once he is below the release height.
    EXPECT_NE(s->se, nullptr);
    // The player falls below the release height: solid again.
    p->obj.pos.y = (s->gmk.com.obj.work1 + 1) * kPixel;
    frame();
    EXPECT_EQ(s->held, nullptr);
    EXPECT_EQ(s->gmk.com.collBlock.owner, &s->gmk.com.obj);
    EXPECT_EQ(s->se, nullptr);
}

TEST_F(Slot, ASecondSlotStopperWaitsForTheRunningGame) {
    GM_SLOT_WORK* m = machine(3);
    GM_GMK_STOPPER_WORK* first = stopper(142, 3);
    GM_PLY_WORK* p = caught(first);
    // These frames let the first stopper claim machine 3 and start it, which the next two checks
    // make sure of.
    frames(3);
    ASSERT_EQ(gmGmkSlotState.claim, 3);
    ASSERT_EQ(m->gmk.com.obj.stateProc == nullptr, false);
    // The player is taken over by a second stopper of another number.
    GM_GMK_STOPPER_WORK* second = stopper(142, 4, 500);
    // Changing the holder is what makes the first stopper let go, although the player's state is
    // still the stopper state.
    p->holder = &second->gmk.com.obj;
    GM_HIT_RECT& box = second->gmk.com.rectTouch;
    p->obj.pos = GM_OBJ_VEC{500 * kPixel, 150 * kPixel, 0};
    // The player's vertical speed is still 0 from caught(), and 50 px above the stopper that
    // counts as a catch.
    box.onDefend(&box, &p->rects[0]);
    p->obj.pos = second->gmk.com.obj.pos;
    frames(3);
    EXPECT_EQ(gmGmkSlotState.claim, 3) << "not restarted";
    EXPECT_EQ(first->held, nullptr) << "the first let go of a player it no longer holds";
    EXPECT_EQ(second->held, &p->obj);
    play();
    // The second stopper notices the free claim only in a step of its own, so one more frame is
    // needed after the game has ended.
    frame();
    EXPECT_EQ(lastReaction()->name, std::string("gmPlyStopperRelease"));
}

TEST_F(Slot, APlayerOutOfItsStateFreesTheStopper) {
    GM_GMK_STOPPER_WORK* s = stopper(141);
    GM_PLY_WORK* p = caught(s);
    frames(10);
    // A hurt player has left the stopper state. Within one frame the stopper must forget him,
    // become solid and take touches again.
    p->stateId = GM_PLY_ST_HURT;
    frame();
    EXPECT_EQ(s->held, nullptr);
    EXPECT_EQ(s->gmk.com.collBlock.owner, &s->gmk.com.obj);
    EXPECT_EQ(s->gmk.com.obj.objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
    // The sound record goes with a stopper released mid-hold.
    GM_GMK_STOPPER_WORK* t = stopper(141, 0, 400);
    caught(t);
    frames(5);
    ASSERT_NE(t->se, nullptr);
    // Emptied so that the release found below can only come from the stopper removed here.
    gmkCalls.calls.clear();
    t->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
    frames(2);
    EXPECT_TRUE(called("sound record released"));
}

}  // namespace
