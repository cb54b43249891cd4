// The enemy kinds' shared steps over their real model sets: the creator
// prologue, the patrol step, the player tests, the random numbers and the
// kinds' model sets; the walker, the jumping fish and the spike ball.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/enemy/gm_ene_beluta.h"
#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_fesk.h"
#include "game/enemy/gm_ene_tolv.h"
#include "game/include/gm_obj_effect.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "tests/game/enemy/enemy_kind_fixture.h"

namespace {

using EnemyKinds = EnemyKindTest;

// ---- the prologue ----

TEST_F(EnemyKinds, TheCreatorTakesFacingBoundsModelAndMotions) {
    buildKinds();
    // Param0 is read as a signed byte: 0xF0 is -16, so the left bound is 300 - 16 = 284 px, and
    // param2 adds its 48 px to that bound, not to the spawn point, giving 332.
    GM_OBJ_WORK* right = create(gmEneBelutaCreate, record(1, 0x1, 0xF0, 0, 48), 300, 100);
    GM_OBJ_WORK* left = create(gmEneBelutaCreate, record(1, 0x0, 0, 0, 0), 500, 100);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(right->dispFlags & GM_DISP_MIRROR_X, 0u) << "flag 0x1 set: facing right";
    EXPECT_NE(left->dispFlags & GM_DISP_MIRROR_X, 0u) << "flag 0x1 clear: facing left";
    EXPECT_EQ(right->work1, 284 * kPx) << "param0 0xF0 is 16 px left";
    EXPECT_EQ(right->work2, (284 + 48) * kPx);
    // With both parameters 0 the two bounds fall on one point; the walker then turns in place, as
    // a later test runs it.
    EXPECT_EQ(left->work1, left->work2);
    auto* w = reinterpret_cast<GM_ENE_KIND_WORK*>(right);
    EXPECT_EQ(right->model, &w->model);
    EXPECT_NE(right->objFlags & GM_OBJ_SHARED_MODEL, 0u);
    // The work holds its own model state, but the object data in it is the very pointer kept in
    // the kind's set, not a copy.
    EXPECT_EQ(w->model.zuObj, gmEneKindSets[GM_ENE_KIND_BELUTA].sets[0].records[0].zuObj);
    ASSERT_NE(w->model.motion, nullptr) << "bank 0 bound to the kind's motions";
    EXPECT_EQ(objGetMotionId(right, 0), GM_ENE_BELUTA_WALK_RIGHT);
    EXPECT_EQ(objGetMotionId(left, 0), GM_ENE_BELUTA_WALK_LEFT);
    // Positions and speeds are fixed point with 4096 to a pixel, so 0x800 is half a pixel a frame;
    // the sign follows the facing from the first frame.
    EXPECT_EQ(right->vel.x, 0x800);
    EXPECT_EQ(left->vel.x, -0x800);
}

TEST_F(EnemyKinds, AKindWaitsForItsSetAndTakesItsMotionsOnceReady) {
    // This only queues the build. Nothing steps the queue before the first create, so the set is
    // still unfinished there.
    gmEneTolvBuild();
    GM_MAP_EVENT_REC* rec = record(0);
    const uint8_t x = rec->x;
    // Still building: the record is left to be offered again.
    EXPECT_EQ(create(gmEneTolvCreate, rec, 200, 100), nullptr);
    // A record taken or declined for good gets x 0xFF, as the next test shows. The unchanged x is
    // what lets the same record succeed once the build has finished.
    EXPECT_EQ(rec->x, x);
    finishBuilds();
    GM_OBJ_WORK* ball = create(gmEneTolvCreate, rec, 200, 100);
    ASSERT_NE(ball, nullptr);
    runFrames(3);
    ASSERT_NE(ball->model->motion, nullptr);
    EXPECT_EQ(objGetMotionId(ball, 0), GM_ENE_TOLV_RETRACTED);
    EXPECT_GT(ball->model->curFrame, 0.0f) << "and plays";
}

TEST_F(EnemyKinds, AKindWithoutItsSetDeclinesWithOneLine) {
    gmEneTolvBuild();  // not the fish
    finishBuilds();
    GM_MAP_EVENT_REC* first = record(3);
    GM_MAP_EVENT_REC* second = record(3);
    // The capture spans both calls, so the single newline counted below means that the second
    // decline is silent. Two separate records are used so that the mark left on the first cannot
    // affect the second call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gmEneFeskCreate(first, 0, 0, 0), nullptr);
    EXPECT_EQ(gmEneFeskCreate(second, 0, 0, 0), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first->x, 0xFF) << "marked spawned";
    EXPECT_EQ(second->x, 0xFF);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("gmEneFesk"), std::string::npos) << err;
}

// ---- the patrol ----

// Bounds 0 and 200 px, the walker's S 0x800, A 0x66, D 20 px, one frame step.
// Each case facing right, and mirrored facing left (x -> 200 - x, speeds negated).
TEST_F(EnemyKinds, ThePatrolStepAcceleratesBrakesCreepsAndReverses) {
    buildKinds();
    struct Case {
        const char* what;
        int32_t x;  // FX32
        FX32 vx;
        bool turning;
        float frame;
        // The step's return value: 1 in the rows where the walker brakes, creeps or has reached
        // its bound, 0 where it speeds up, which includes a turn that has come to its reversal.
        int result;
        FX32 vxAfter;
    };
    // The bound is 200 px and D is 20, so braking starts at exactly 180 px: 0x800 - 0x66 = 0x79A,
    // while one unit earlier 0x700 still grows to 0x766. Braking 0x50 by 0x66 would pass zero, so
    // the speed becomes a creep of 0x66 instead. With only 0x20 left the creep is cut to 0x20,
    // which lands on the bound without overshooting.
    const Case cases[] = {
        {"accelerates", 100 * kPx, 0x700, false, 0, 0, 0x766},
        {"held at S", 100 * kPx, 0x7F0, false, 0, 0, 0x800},
        {"at S", 100 * kPx, 0x800, false, 0, 0, 0x800},
        {"brakes from bound - D", 180 * kPx, 0x800, false, 0, 1, 0x79A},
        {"not yet braking", 180 * kPx - 1, 0x700, false, 0, 0, 0x766},
        {"braked to 0: creeps by A", 190 * kPx, 0x50, false, 0, 1, 0x66},
        {"creeps the rest", 200 * kPx - 0x20, 0, false, 0, 1, 0x20},
        {"at the bound", 200 * kPx, 0, false, 0, 1, 0},
        {"turn from frame 20 reverses", 190 * kPx, 0, true, 20, 0, -0x66},
        {"reversal held at -S", 190 * kPx, -0x7F0, true, 25, 0, -0x800},
        {"turn before frame 20 brakes", 190 * kPx, 0x100, true, 19, 1, 0x9A},
    };
    // One walker serves all the cases, so the loop must set facing, position, speed, motion and
    // frame before it calls the step; a field left out would carry over from the case before.
    GM_OBJ_WORK* obj = create(gmEneBelutaCreate, record(1, 0x1, 0, 0, 200), 0, 100);
    ASSERT_NE(obj, nullptr);
    for (const Case& c : cases) {
        for (const bool left : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (left ? " (left)" : " (right)"));
            obj->dispFlags =
                left ? (obj->dispFlags | GM_DISP_MIRROR_X) : (obj->dispFlags & ~GM_DISP_MIRROR_X);
            obj->pos.x = left ? 200 * kPx - c.x : c.x;
            obj->vel.x = left ? -c.vx : c.vx;
            // The walking cases keep WALK_RIGHT even when facing left: the step takes its
            // direction from the mirror flag, and the motion only tells it whether a turn is
            // playing.
            objSetMotion(obj, c.turning
                                  ? (left ? GM_ENE_BELUTA_TURN_LEFT : GM_ENE_BELUTA_TURN_RIGHT)
                                  : GM_ENE_BELUTA_WALK_RIGHT);
            // Written after the motion is set, so that the change of motion cannot disturb the
            // frame the case asks for.
            obj->model->curFrame = c.frame;
            EXPECT_EQ(gmEnePatrolStep(obj, gmEneBelutaPatrol), c.result);
            EXPECT_EQ(obj->vel.x, left ? -c.vxAfter : c.vxAfter);
        }
    }
    // Equal bounds: a turn at once.
    obj->work1 = obj->work2 = obj->pos.x = 50 * kPx;
    obj->vel.x = 0;
    obj->dispFlags &= ~GM_DISP_MIRROR_X;
    objSetMotion(obj, GM_ENE_BELUTA_WALK_RIGHT);
    EXPECT_EQ(gmEnePatrolStep(obj, gmEneBelutaPatrol), 1);
    EXPECT_EQ(obj->vel.x, 0);
}

TEST_F(EnemyKinds, AWalkerWithEqualBoundsKeepsTurningInPlace) {
    buildKinds();
    GM_OBJ_WORK* walker = create(gmEneBelutaCreate, record(1, 0x1, 0, 0, 0), 300, 100);
    ASSERT_NE(walker, nullptr);
    // Without gravity and terrain the walker neither falls nor meets a wall, so only the patrol
    // moves it.
    walker->moveFlags = (walker->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    const FX32 bound = walker->work2;
    int turns = 0;
    uint32_t facing = walker->dispFlags & GM_DISP_MIRROR_X;
    FX32 farthest = 0;
    for (int i = 0; i < 300; ++i) {
        run();
        // Measured on both sides, since the walker drifts past the bound while it brakes and while
        // it speeds up the other way.
        farthest = std::max(farthest, std::abs(walker->pos.x - bound));
        if ((walker->dispFlags & GM_DISP_MIRROR_X) != facing) {
            ++turns;
            facing = walker->dispFlags & GM_DISP_MIRROR_X;
            // The facing flips only when the reversed speed is already full. From rest, steps of
            // 0x66 need 21 frames to be held at 0x800, as 20 of them give 0x7F8.
            EXPECT_EQ(walker->vel.x, facing ? -0x800 : 0x800) << "frame " << i;
        }
    }
    EXPECT_GE(turns, 4) << "it turns at once and again";
    EXPECT_LT(farthest, 20 * kPx) << "it stays within its braking distance of the bound";
}

// ---- the player ----

TEST_F(EnemyKinds, ThePlayerTests) {
    buildKinds();
    GM_OBJ_WORK* ball = create(gmEneTolvCreate, record(0, 0x1), 1000, 1000);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(gmEnePlayerDistSq(ball), 0x7FFFFFFF) << "no player";
    GM_PLY_WORK* p = player(1030, 1040);
    // The distance is in whole pixels squared: 30 * 30 + 40 * 40 = 2500.
    EXPECT_EQ(gmEnePlayerDistSq(ball), 2500);
    p->plyFlags |= GM_PLY_FLAG_DEAD;
    EXPECT_EQ(gmEnePlayerDistSq(ball), 0x7FFFFFFF) << "dead";
    p->plyFlags &= ~GM_PLY_FLAG_DEAD;
    // 50000 squared is 2,500,000,000, above the signed 32-bit limit of 2,147,483,647. The result
    // is held at that limit, the same value given for no player or a dead one, so a nearness test
    // fails in all three cases without a check of its own.
    p->obj.pos.x = (1000 + 50000) * kPx;
    EXPECT_EQ(gmEnePlayerDistSq(ball), 0x7FFFFFFF) << "50000 px saturates";
    // In front, both facings, and the mirrored form.
    struct Case {
        bool left;
        int32_t px;
        bool mirrored;
        int front;
    };
    // The mirrored form reverses the answer for a given facing. The last case puts the player at
    // the ball's own x, which does not count as in front.
    for (const Case& c :
         {Case{false, 1010, false, 1}, Case{false, 990, false, 0}, Case{true, 990, false, 1},
          Case{true, 1010, false, 0}, Case{false, 990, true, 1}, Case{true, 1010, true, 1},
          Case{false, 1000, false, 0}}) {
        ball->dispFlags =
            c.left ? (ball->dispFlags | GM_DISP_MIRROR_X) : (ball->dispFlags & ~GM_DISP_MIRROR_X);
        p->obj.pos.x = c.px * kPx;
        EXPECT_EQ(gmEnePlayerInFront(ball, c.mirrored), c.front)
            << c.left << " " << c.px << " " << c.mirrored;
    }
    // Both start at 1 so that the zeros below prove the function wrote them. With the player
    // exactly on the ball there is no direction, and the result is (0, 0).
    FX32 dx = 1, dy = 1;
    p->obj.pos = ball->pos;
    gmEnePlayerDirection(ball, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // A 3-4-5 triangle: the unit vector is 0.6 and 0.8, times 4096 is 2457.6 and 3276.8, and the
    // fractions are dropped.
    p->obj.pos.x = ball->pos.x + 3 * kPx;
    p->obj.pos.y = ball->pos.y + 4 * kPx;
    gmEnePlayerDirection(ball, &dx, &dy);
    EXPECT_EQ(dx, 2457);
    EXPECT_EQ(dy, 3276);
}

TEST(EnemyRandom, StepsTheSharedSeed) {
    gmRandSeed = 1;
    // The seed is multiplied and added to in 32 bits and stored back, and the upper half is
    // returned: seed 1 becomes 1015567748 and gives 15496. The seed is global, so a draw anywhere
    // moves the sequence on for the next caller.
    EXPECT_EQ(gmEneRandom(), (1u * 1663525u + 1013904223u) >> 16);
    EXPECT_EQ(gmRandSeed, 1u * 1663525u + 1013904223u);
    gmRandSeed = 0xFFFFFFFFu;
    EXPECT_EQ(gmEneRandom(), (0xFFFFFFFFu * 1663525u + 1013904223u) >> 16) << "32-bit wrap";
}

// ---- the fish ----

TEST_F(EnemyKinds, TheFishPeaksAtItsHeightForEveryLaunchSpeed) {
    buildKinds();
    struct Fish {
        GM_OBJ_WORK* obj;
        int32_t height;
        FX32 top;
    };
    std::vector<Fish> fish;
    int32_t x = 0;
    // Param1 sets the height as -2 pixels a unit, so -40 is 80 px and -1 is 2 px, while 0 means
    // the default of 96 px.
    for (const int p1 : {0, -40, -1}) {
        for (uint16_t u = 0; u < 8; ++u) {
            GM_OBJ_WORK* f = create(gmEneFeskCreate, record(3, u, 0, p1), x += 40, 400);
            ASSERT_NE(f, nullptr);
            fish.push_back({f, p1 == 0 ? 96 : -2 * p1, f->pos.y});
        }
    }
    for (int i = 0; i < 60; ++i) {
        run();
        // Y grows downwards, so the smallest y seen is the peak.
        for (Fish& f : fish)
            f.top = std::min(f.top, f.obj->pos.y);
    }
    for (const Fish& f : fish) {
        const auto* w = reinterpret_cast<const GM_ENE_FESK_WORK*>(f.obj);
        // The movement step adds the speed after the gravity: the peak falls
        // short of the height by half a launch speed at most.
        const FX32 peak = w->startY - f.top;
        SCOPED_TRACE("height " + std::to_string(f.height) + " speed " +
                     std::to_string(w->launchSpeed));
        EXPECT_LE(peak, f.height * kPx + kPx);
        // An example of the shortfall: with launch speed 8 and gravity 2 the frames move 6, 4, 2
        // and 0, 12 in all, while the ideal height is 8 * 8 / (2 * 2) = 16, half the launch speed
        // more. One pixel is allowed on both sides for rounding.
        EXPECT_GE(peak, f.height * kPx - std::abs(w->launchSpeed) / 2 - kPx);
    }
}

TEST_F(EnemyKinds, TheFishPausesOnlyWhenItsRecordSaysSoAndTurnsNearTheTop) {
    buildKinds();
    GM_OBJ_WORK* pausing = create(gmEneFeskCreate, record(3, 0x80), 100, 400);
    GM_OBJ_WORK* jumping = create(gmEneFeskCreate, record(3, 0), 200, 400);
    ASSERT_NE(pausing, nullptr);
    ASSERT_NE(jumping, nullptr);
    const FX32 start = 400 * kPx;
    // -1 stands for not seen yet; the checks in the loop then keep only the first frame at which
    // the event shows.
    int topMotionFrame = -1, apexFrame = -1;
    int returnFrame = -1, relaunchFrame = -1;
    std::vector<int> pauses;  // lengths of the pausing fish's waits
    bool waiting = false;
    FX32 lastVy = jumping->vel.y;
    for (int i = 0; i < 200; ++i) {
        run();
        if (topMotionFrame < 0 && objGetMotionId(jumping, 0) == GM_ENE_FESK_TOP)
            topMotionFrame = i;
        // The top is the frame where the speed stops being negative, which needs the speed of the
        // frame before.
        if (apexFrame < 0 && lastVy < 0 && jumping->vel.y >= 0)
            apexFrame = i;
        // The return counts only after the top, since the fish also begins at its start height.
        if (returnFrame < 0 && apexFrame >= 0 && jumping->pos.y >= start)
            returnFrame = i;
        if (returnFrame >= 0 && relaunchFrame < 0 && jumping->pos.y < start)
            relaunchFrame = i;
        lastVy = jumping->vel.y;
        const bool now = pausing->stateProc == gmEneFeskWait;
        // A new wait opens a new entry, and the frames spent waiting are added to the latest one,
        // so separate pauses are not summed together.
        if (now && !waiting)
            pauses.push_back(0);
        if (now)
            ++pauses.back();
        waiting = now;
    }
    EXPECT_NEAR(apexFrame - topMotionFrame, 20, 1) << "the turn starts 20 frames before the top";
    EXPECT_EQ(relaunchFrame, returnFrame + 1) << "no pause without flag 0x80";
    ASSERT_GE(pauses.size(), 2u);
    EXPECT_EQ(pauses[0], 15);
    EXPECT_EQ(pauses[1], 15);
    // Gravity is off during a wait and on otherwise; the loop may end in either state, so the last
    // one seen picks the expected value.
    EXPECT_EQ(pausing->moveFlags & GM_MOVE_GRAVITY, waiting ? 0u : GM_MOVE_GRAVITY);
}

// ---- the spike ball ----

TEST_F(EnemyKinds, TheSpikingBallRunsItsCycle) {
    buildKinds();
    // The last two parameters are the phase times: 1 and 1 give 30 frames retracted and 30 spiked.
    // The warning's 60 frames and the length of the extension do not come from them.
    GM_OBJ_WORK* ball = create(gmEneTolvCreate, record(15, 0, 0, 0, 1, 1), 200, 100);
    ASSERT_NE(ball, nullptr);
    auto* w = reinterpret_cast<GM_ENE_TOLV_WORK*>(ball);
    EXPECT_EQ(ball->model->zuObj, gmEneKindSets[GM_ENE_KIND_TOLV].sets[1].records[0].zuObj);
    EXPECT_EQ(ball->pos.z, 10 * kPx);
    // Runs of one state routine: (routine, frames).
    std::vector<std::pair<GM_OBJ_PROC, int>> runs;
    bool spikedBoxSeen = false;
    for (int i = 0; i < 200; ++i) {
        run();
        if (runs.empty() || runs.back().first != ball->stateProc)
            runs.push_back({ball->stateProc, 0});
        ++runs.back().second;
        if (ball->stateProc == gmEneTolvSpiked) {
            // Overwritten on each spiked frame, so it ends up telling whether the box was 24 px to
            // both sides on the last one seen.
            spikedBoxSeen = w->kind.com.rectAtk.x0 == -24 && w->kind.com.rectAtk.x1 == 24;
            EXPECT_EQ(w->kind.com.rectDef.defPower, 2);
            EXPECT_EQ(objGetMotionId(ball, 0), GM_ENE_TOLV_SPIKED);
        }
    }
    // Seen after each frame: a phase's last counted frame already shows the
    // next state, so the first phase (counted from the first frame) shows 29.
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs[0].first, gmEneTolvRetracted);
    EXPECT_EQ(runs[0].second, 29);
    EXPECT_EQ(runs[1].first, gmEneTolvWarning);
    EXPECT_EQ(runs[1].second, 60);
    EXPECT_EQ(runs[2].first, gmEneTolvExtend);
    EXPECT_GT(runs[2].second, 1) << "until the extension has played";
    EXPECT_EQ(runs[3].first, gmEneTolvSpiked);
    EXPECT_EQ(runs[3].second, 30);
    EXPECT_EQ(runs[4].first, gmEneTolvRetracted);
    EXPECT_EQ(runs[4].second, 30);
    EXPECT_TRUE(spikedBoxSeen);
    // The loop ends in the second warning: 29 + 60 + 30 + 30 is 149 frames plus the extension, and
    // the warning lasts 60 more. The box and defence have therefore been reset by the retraction
    // and not yet raised again.
    EXPECT_EQ(w->kind.com.rectAtk.x0, -12) << "back to the small box";
    EXPECT_EQ(w->kind.com.rectDef.defPower, 0);
}

TEST_F(EnemyKinds, TheSpikingBallsMaterialMotionIsTheLastMemberOfItsMotions) {
    buildKinds();
    GM_RES_SLOT* slot = objResSlotAt(gmEneKindTable[GM_ENE_KIND_TOLV].motionSlot);
    ASSERT_TRUE(slot != nullptr && slot->data != nullptr);
    const int32_t count = gmStageArchiveCount(slot->data);
    // With a single member the last would also be the first, and the test could not tell which was
    // bound.
    ASSERT_GT(count, 1);
    GM_OBJ_WORK* ball = create(gmEneTolvCreate, record(15, 0, 0, 0, 1, 1), 200, 100);
    ASSERT_NE(ball, nullptr);
    // The member itself, not the whole motion archive (whose first member
    // is a node motion).
    EXPECT_EQ(ball->model->matMotionData[0], gmStageArchiveMember(slot->data, count - 1));
    EXPECT_NE(ball->model->matMotionData[0], slot->data);
    GM_OBJ_WORK* plain = create(gmEneTolvCreate, record(0), 300, 100);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->model->matMotionData[0], nullptr) << "type 0 has none";
}

TEST_F(EnemyKinds, ASpikingBallWithoutTimesWaitsThreeHundredFrames) {
    buildKinds();
    GM_OBJ_WORK* ball = create(gmEneTolvCreate, record(15, 0, 0, 0, 0, 0), 200, 100);
    ASSERT_NE(ball, nullptr);
    // A time of 0 is not an empty phase but the default of 300 frames. The ball is still retracted
    // after 299, and the next frame brings the warning.
    runFrames(299);
    EXPECT_EQ(ball->stateProc, gmEneTolvRetracted);
    run();
    EXPECT_EQ(ball->stateProc, gmEneTolvWarning);
    EXPECT_EQ(objGetMotionId(ball, 0), GM_ENE_TOLV_WARNING);
}

TEST_F(EnemyKinds, ASpikedBallTakesOnlyStrongAttacks) {
    buildKinds();
    // The spiked ball's defence is 2: power 1 falls short, and power 2, merely equal to it,
    // already defeats the ball.
    for (const int16_t power : {1, 2}) {
        SCOPED_TRACE("power " + std::to_string(power));
        GM_OBJ_WORK* ball = create(gmEneTolvCreate, record(15, 0, 0, 0, 1, 5), 200, 100);
        ASSERT_NE(ball, nullptr);
        for (int i = 0; i < 150 && ball->stateProc != gmEneTolvSpiked; ++i)
            run();
        ASSERT_EQ(ball->stateProc, gmEneTolvSpiked);
        GM_PLY_WORK* p = player(200, 100, power);
        runFrames(2);
        auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(ball);
        if (power == 1) {
            EXPECT_EQ(ball->objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD), 0u);
            EXPECT_EQ(com->eneFlag & GM_ENE_DESTROYED, 0u);
        } else {
            EXPECT_NE(com->eneFlag & GM_ENE_DESTROYED, 0u) << "defeated";
        }
        // Ball and player are both retired and given frames to go before the global player pointer
        // is cleared, so the second power starts without leftovers of the first.
        p->obj.objFlags |= GM_OBJ_DEAD;
        ball->objFlags |= GM_OBJ_DEAD;
        runFrames(3);
        gmMainWork.player = nullptr;
    }
}

TEST_F(EnemyKinds, TheBallsEffectStandsOnNodeSevenAndGoesWithIt) {
    buildKinds();
    for (const uint16_t flags : {0x1, 0x0}) {
        SCOPED_TRACE(flags ? "facing right" : "facing left");
        GM_OBJ_WORK* ball = create(gmEneTolvCreate, record(0, flags), 300, 200);
        ASSERT_NE(ball, nullptr);
        auto* w = reinterpret_cast<GM_ENE_TOLV_WORK*>(ball);
        ASSERT_NE(w->effect, nullptr);
        GM_OBJ_WORK* effect = w->effect;
        EXPECT_NE(effect->objFlags & GM_OBJ_NO_RANGE_CHECK, 0u);
        runFrames(3);
        ASSERT_EQ(effect->objFlags & GM_OBJ_DEAD, 0u);
        const float* m = w->node7.mtx;
        const float sign = flags ? 1.0f : -1.0f;
        const ZUS_VECTOR& o = effect->effect->offset;
        // Elements 12 to 14 of the matrix are the node's position, with y pointing up, so a ball
        // at y 200 has its centre at -200 and adding 200 gives the node's height above it. The
        // offset is relative to the ball at (300, 200, 10); facing left negates x and z but not y,
        // which also carries a fixed 5.
        EXPECT_FLOAT_EQ(o.x, sign * (m[12] - 300.0f));
        EXPECT_FLOAT_EQ(o.y, m[13] + 200.0f + 5.0f);
        EXPECT_FLOAT_EQ(o.z, sign * (m[14] - 10.0f));
        EXPECT_GT(m[13] + 200.0f, 1.0f) << "node 7 stands above the centre";
        ball->objFlags |= GM_OBJ_DEAD;
        runFrames(3);
        EXPECT_EQ(objFindByCategory(nullptr, 5), nullptr) << "the effect went with its ball";
    }
}

TEST_F(EnemyKinds, ABallModelWithoutNodeSevenKeepsTheEffectAtTheBall) {
    buildKinds();
    // The walker's one-node model in the spike ball's set.
    GM_ENE_KIND_SETS& tolv = gmEneKindSets[GM_ENE_KIND_TOLV];
    // The set table is global, so the ball's own set is kept here and put back at the end, after
    // the balls using the borrowed model have been killed and run out.
    const GM_MODEL_SET own = tolv.sets[0];
    tolv.sets[0] = gmEneKindSets[GM_ENE_KIND_BELUTA].sets[0];
    GM_OBJ_WORK* a = create(gmEneTolvCreate, record(0, 0x1), 300, 200);
    GM_OBJ_WORK* b = create(gmEneTolvCreate, record(0, 0x1), 340, 200);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    testing::internal::CaptureStderr();
    runFrames(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line for the model: " << err;
    // The second ball is checked because its missing node draws no message: it must still get the
    // fallback, its own position with y negated.
    const float* m = reinterpret_cast<GM_ENE_TOLV_WORK*>(b)->node7.mtx;
    EXPECT_FLOAT_EQ(m[12], 340.0f);
    EXPECT_FLOAT_EQ(m[13], -200.0f);
    objKillAll();
    runFrames(3);
    tolv.sets[0] = own;
}

// Every enemy type and secondary type belongs to exactly one kind.
TEST(EnemyKindTable, CoversTheKindsTypesOnce) {
    std::vector<int> owners(GM_EVT_TYPE_COUNT, 0);
    for (const GM_ENE_KIND_ROW& row : gmEneKindTable)
        for (int32_t i = 0; i < row.typeCount; ++i)
            ++owners[row.types[i]];
    for (int t = 0; t < GM_EVT_TYPE_COUNT; ++t) {
        // The kinds cover 0 to 15 and 338 to 342, 21 types in all. A type listed in two rows would
        // count 2, one left out 0, and one outside these ranges 1 where 0 is expected, so all
        // three mistakes show.
        const bool kindType = t <= 15 || (t >= 338 && t <= 342);
        EXPECT_EQ(owners[size_t(t)], kindType ? 1 : 0) << "type " << t;
    }
}

}  // namespace
