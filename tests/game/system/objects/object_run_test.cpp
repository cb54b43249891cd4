// The object run: routine order and gating, the movement step, the terrain
// collision driver, pushes, parents, the range window, timers and the
// manager's frame.
#include <functional>
#include <string>
#include <vector>

#include "game/include/gm_obj_coll_block.h"
#include "tests/game/system/objects/object_doubles.h"

namespace {

// Checks the object run at two levels. Some tests take objects from the fixture's create() and
// step the whole manager with frame(); others build a bare object on the stack and call one step
// directly, such as objMoveStep, objCollideStep or objApplyPushes. Distances and timers are fixed
// point: 4096 is one pixel, or one frame at normal speed, so px(3) is 0x3000. The tests steer the
// run through the globals gmObjSys and doubles. The lambdas installed as routines capture nothing,
// so they report through globals, statics or the object itself, and loops must reset whatever they
// reuse before the next case.
constexpr FX32 px(int pixels) { return pixels * 4096; }

// A value-initialised object at scale 1.0 on all three axes. It is not handed to the manager, so
// it suits direct calls to one step and needs no removal afterwards.
GM_OBJ_WORK plainObject() {
    GM_OBJ_WORK obj{};
    obj.scale = GM_OBJ_VEC{4096, 4096, 4096};
    return obj;
}

using ObjectRun = ObjectTest;

// Global because the recorders capture nothing. Letters pile up across frames, so a test clears it
// just before the frame it wants to read.
std::string order;

// Every routine and hook of the run leaves its letter.
void installRecorders(GM_OBJ_WORK* obj) {
    // B, c, A and Z are hooks on gmObjSys and stay installed when the object goes; the other
    // letters belong to the object. Capital C is the object's own collision routine and small c
    // the system's hook, so the trace shows which of the two ran.
    gmObjSys.hookBeforeMove = [](GM_OBJ_WORK*) { order += 'B'; };
    obj->moveProc = [](GM_OBJ_WORK*) { order += 'M'; };
    obj->stateProc = [](GM_OBJ_WORK*) { order += 'S'; };
    obj->postProc = [](GM_OBJ_WORK*) { order += 'P'; };
    obj->collideProc = [](GM_OBJ_WORK*) { order += 'C'; };
    gmObjSys.hookCollide = [](GM_OBJ_WORK*) { order += 'c'; };
    obj->hitCheckProc = [](GM_OBJ_WORK*) { order += 'H'; };
    gmObjSys.hookAfterHit = [](GM_OBJ_WORK*) { order += 'A'; };
    obj->lastProc = [](GM_OBJ_WORK*) { order += 'L'; };
    gmObjSys.hookAfterLast = [](GM_OBJ_WORK*) { order += 'Z'; };
}

TEST_F(ObjectRun, RoutinesRunInOrderAsTheirFlagsAllow) {
    struct Case {
        uint32_t sysFlags;
        uint32_t objFlags;
        uint32_t moveFlags;
        bool collideProc;
        bool modelReady;
        const char* order;
    };
    // The two system flags gate separate parts of the run: terrain lets the collision letter
    // through, and hit rectangles let both H and A through.
    const uint32_t all = GM_SYS_TERRAIN | GM_SYS_HIT_RECTS;
    // When both collision routines are installed the object's own one wins, so row one shows C and
    // no c. Row five loses S to the object flag, and P and C to the two movement flags. The last
    // two rows have an unready model: it silences the whole run, hooks included, unless
    // GM_OBJ_RUN_UNREADY is set.
    const Case cases[] = {
        {all, 0, 0, true, true, "BMSPCHALZ"},
        {GM_SYS_TERRAIN2 | GM_SYS_HIT_RECTS, 0, 0, false, true, "BMSPcHALZ"},
        {GM_SYS_TERRAIN, 0, 0, true, true, "BMSPCLZ"},
        {GM_SYS_HIT_RECTS, 0, 0, true, true, "BMSPHALZ"},
        {all, GM_OBJ_NO_STATE, GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN, true, true, "BMHALZ"},
        {all, 0, 0, true, false, ""},
        {all, GM_OBJ_RUN_UNREADY, 0, true, false, "BMSPCHALZ"},
    };
    for (const Case& c : cases) {
        GM_OBJ_WORK* obj = create();
        installRecorders(obj);
        // The system hook stays in place, so with this pointer null the collision step falls
        // through to it and writes c.
        if (!c.collideProc)
            obj->collideProc = nullptr;
        // The first field decides readiness here: 0 lets the object run, 5 holds it back. The
        // model is a local of this iteration, so the object must be gone before the iteration
        // ends.
        GM_OBJ_MODEL model{c.modelReady ? 0 : 5, 0};
        obj->model = &model;
        obj->objFlags |= GM_OBJ_SHARED_MODEL | c.objFlags;
        obj->moveFlags = c.moveFlags;
        gmObjSys.flags = c.sysFlags;
        // The frame that removed the previous case's object may have left letters behind, so the
        // clearing comes after all the set-up.
        order.clear();
        frame();
        EXPECT_EQ(order, c.order) << "sys " << std::hex << c.sysFlags << " obj " << c.objFlags
                                  << " move " << c.moveFlags;
        // A dead object leaves in the next frame. Without this step it would run again beside the
        // next case's object, with a pointer to a model that no longer exists.
        obj->objFlags |= GM_OBJ_DEAD;
        frame();
    }
}

// The added movement is taken back before the movement routine and added
// again after the collision, so the routines see the position without it.
TEST_F(ObjectRun, AddedMovementIsTakenBackEachFrame) {
    static FX32 seen;
    GM_OBJ_WORK* obj = create();
    obj->addMove = GM_OBJ_VEC{px(3), px(-2), 0};
    obj->moveProc = [](GM_OBJ_WORK* o) { seen = o->pos.x; };
    frame();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(obj->pos.x, px(3));
    // The second frame proves the taking back: without it the movement routine would see px(3),
    // and y would reach px(-4) instead of staying at px(-2).
    frame();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(obj->pos.y, px(-2));
    EXPECT_EQ(obj->lastAddMove.x, px(3));
}

TEST_F(ObjectRun, ShakeJittersTheDrawOffsetFromItsTable) {
    GM_OBJ_WORK* shaking = create();
    GM_OBJ_WORK* still = create();
    shaking->shakeTimer = 0x6000;
    still->shakeTimer = 0x6000;
    // Both objects have the same timer, so the flag alone accounts for the different offsets
    // below.
    still->objFlags |= GM_OBJ_NO_SHAKE;
    frame();
    // 0x6000 counts down to 0x5000: entries 2 and 3 of the table.
    EXPECT_EQ(shaking->shakeTimer, 0x5000);
    EXPECT_EQ(shaking->prevDrawOffset.x, -4096);
    EXPECT_EQ(shaking->prevDrawOffset.y, -4096);
    EXPECT_EQ(shaking->drawOffset.x, 0) << "the draw pass clears it for the next frame";
    EXPECT_EQ(still->prevDrawOffset.x, 0);
}

TEST_F(ObjectRun, TimersCountByTheFrameStepAndStopAtZero) {
    struct Case {
        FX32 step;
        FX32 down, expectDown;
        FX32 up, expectUp;
    };
    // Counting down stops at zero: 0x800 less a step of 0x1000 gives 0. Counting up never leaves a
    // negative value: -0x2000 plus 0x1000 is still below zero, so it gives 0 rather than -0x1000.
    // From zero upwards it simply adds, as in 0x10 + 0x2000 = 0x2010.
    const Case cases[] = {
        {4096, 0x3000, 0x2000, 0x100, 0x1100},
        {4096, 0x800, 0, -0x2000, 0},
        {2048, 0x1000, 0x800, -0x800, 0},
        {8192, 0x1000, 0, 0x10, 0x2010},
    };
    for (const Case& c : cases) {
        gmObjSys.frameStep = c.step;
        EXPECT_EQ(objTimerDown(c.down), c.expectDown) << "step " << c.step;
        EXPECT_EQ(objTimerUp(c.up), c.expectUp) << "step " << c.step;
        EXPECT_EQ(objFrameStepFx(), c.step);
    }
}

TEST_F(ObjectRun, StopTimerHoldsMovementButNotTheStateRoutine) {
    GM_OBJ_WORK* obj = create();
    // The real movement step is installed here, so the hold is tested through the manager's frame
    // and not by a direct call.
    obj->moveProc = objMoveStep;
    obj->stateProc = [](GM_OBJ_WORK* o) { o->work0++; };
    obj->vel = GM_OBJ_VEC{px(5), 0, 0};
    obj->accel = GM_OBJ_VEC{0x100, 0, 0};
    obj->stopTimer = 0x2800;
    frame();
    EXPECT_EQ(obj->pos.x, 0);
    EXPECT_EQ(obj->vel.x, px(5) + 0x100) << "the velocity still takes the acceleration";
    EXPECT_EQ(obj->work0, 1);
    EXPECT_EQ(obj->stopTimer, 0x1800);
    // With this flag the timer is dropped at once rather than counted: one more step from 0x1800
    // would leave 0x800, but 0 is expected.
    obj->objFlags |= GM_OBJ_IGNORE_STOP_TIMER;
    frame();
    EXPECT_EQ(obj->stopTimer, 0);
}

// One run of objMoveStep: step is the frame step, setUp fills the object, and the last three
// fields are the expected values after the call. setUp may also change gmObjSys, because the loop
// resets the global offset before calling it.
struct MoveCase {
    const char* name;
    FX32 step;
    std::function<void(GM_OBJ_WORK&)> setUp;
    GM_OBJ_VEC frameMove;
    GM_OBJ_VEC vel;
    FX32 groundSpeed;
};

TEST_F(ObjectRun, MoveStepCases) {
    const MoveCase cases[] = {
        {"velocity, acceleration and gravity up to the fall limit",
         4096,
         [](GM_OBJ_WORK& o) {
             // Gravity acts before the move and acceleration after it. y becomes 0x3800, is cut to
             // 0x3400 and moves by that in the same frame, while x moves by 0x1000 and only then
             // grows to 0x1010.
             o.vel = GM_OBJ_VEC{0x1000, 0x3000, 0x200};
             o.accel = GM_OBJ_VEC{0x10, 0, 0};
             o.gravity = 0x800;
             o.fallLimit = 0x3400;
             o.moveFlags = GM_MOVE_GRAVITY;
         },
         {0x1000, 0x3400, 0x200},
         {0x1010, 0x3400, 0x200},
         0},
        {"the same at half speed",
         2048,
         [](GM_OBJ_WORK& o) {
             // Velocity stays in units per whole frame and the distance alone is scaled: y reaches
             // 0x3400 but moves 0x1A00.
             o.vel = GM_OBJ_VEC{0x1000, 0x3000, 0x200};
             o.gravity = 0x800;
             o.fallLimit = 0x3400;
             o.moveFlags = GM_MOVE_GRAVITY;
         },
         {0x800, 0x1A00, 0x100},
         {0x1000, 0x3400, 0x200},
         0},
        {"no gravity on the ground; ground speed along the body angle",
         4096,
         [](GM_OBJ_WORK& o) {
             // Angles divide a full turn into 0x10000, so 0x4000 is a quarter turn and the whole
             // ground speed of 0x2400 goes into y. The stored velocity stays 0, which shows that
             // the on-ground flag kept gravity out.
             o.moveFlags = GM_MOVE_GRAVITY | GM_MOVE_ON_GROUND | GM_MOVE_GROUND_MOTION;
             o.gravity = 0x800;
             o.fallLimit = 0x8000;
             o.groundSpeed = 0x2400;
             o.angle.z = 0x4000;
         },
         {0, 0x2400, 0},
         {0, 0, 0},
         0x2400},
        {"pushes and the global offset",
         4096,
         [](GM_OBJ_WORK& o) {
             // The parts add up: x is 0x100 + 0x20 + 0x1000 = 0x1120 and y is 0x40 + 0x2000 =
             // 0x2040. The global offset has no z, so z is the push alone. The velocity itself
             // takes on neither.
             o.vel = GM_OBJ_VEC{0x100, 0, 0};
             o.push = GM_OBJ_VEC{0x20, 0x40, 0x80};
             gmObjSys.moveOffset = GM_OBJ_POINT{0x1000, 0x2000};
         },
         {0x1120, 0x2040, 0x80},
         {0x100, 0, 0},
         0},
        {"no global offset; pushes cleared first",
         4096,
         [](GM_OBJ_WORK& o) {
             o.vel = GM_OBJ_VEC{0x100, 0, 0};
             o.push = GM_OBJ_VEC{0x20, 0x40, 0x80};
             o.moveFlags = GM_MOVE_NO_GLOBAL_OFFSET | GM_MOVE_CLEAR_PUSH;
             gmObjSys.moveOffset = GM_OBJ_POINT{0x1000, 0x2000};
         },
         {0x100, 0, 0},
         {0x100, 0, 0},
         0},
        {"stopped: only the pushes move it",
         2048,
         [](GM_OBJ_WORK& o) {
             // Even a timer of 1 counts as stopped. The pushes are still scaled by the half step,
             // 0x3000 to 0x1800, but the acceleration goes into the velocity unscaled, giving
             // 0x5001.
             o.vel = GM_OBJ_VEC{0x5000, 0, 0};
             o.accel = GM_OBJ_VEC{1, 2, 3};
             o.push = GM_OBJ_VEC{0x3000, 0x1000, 0x800};
             o.stopTimer = 1;
         },
         {0x1800, 0x800, 0x400},
         {0x5001, 2, 3},
         0},
        {"a quarter-turned movement frame turns the push twice",
         4096,
         [](GM_OBJ_WORK& o) {
             // Velocity is turned once, from x into y. The push is turned twice, which makes half
             // a turn, so 0x1000 comes out as -0x1000. The stored velocity stays unturned.
             o.vel = GM_OBJ_VEC{0x2000, 0, 0};
             o.push = GM_OBJ_VEC{0x1000, 0, 0};
             o.moveAngle = 0x4000;
         },
         {-0x1000, 0x2000, 0},
         {0x2000, 0, 0},
         0},
        {"slope acceleration up to the speed limit",
         4096,
         [](GM_OBJ_WORK& o) {
             // On a quarter-turn slope the full factor counts: 0x1000 + 0x100 = 0x1100, cut to
             // 0x1080. GM_MOVE_NO_GROUND_SPEED keeps that speed out of the movement, so the case
             // isolates the speed itself.
             o.moveFlags = GM_MOVE_GROUND_MOTION | GM_MOVE_SLOPE_ACCEL | GM_MOVE_NO_GROUND_SPEED;
             o.angle.z = 0x4000;
             o.slopeFactor = 0x100;
             o.groundSpeed = 0x1000;
             o.speedLimit = 0x1080;
         },
         {0, 0, 0},
         {0, 0, 0},
         0x1080},
        {"no slope acceleration at rest",
         4096,
         [](GM_OBJ_WORK& o) {
             o.moveFlags = GM_MOVE_GROUND_MOTION | GM_MOVE_SLOPE_ACCEL | GM_MOVE_SLOPE_NOT_AT_REST |
                           GM_MOVE_NO_GROUND_SPEED;
             o.angle.z = 0x4000;
             o.slopeFactor = 0x100;
             o.speedLimit = 0x1080;
         },
         {0, 0, 0},
         {0, 0, 0},
         0},
        {"flat slope: the speed is clamped to the limit",
         4096,
         [](GM_OBJ_WORK& o) {
             // Angle 0 adds no slope acceleration, yet the limit still applies, and to both
             // directions: -0x2000 becomes -0x1000.
             o.moveFlags = GM_MOVE_GROUND_MOTION | GM_MOVE_SLOPE_ACCEL | GM_MOVE_NO_GROUND_SPEED;
             o.slopeFactor = 0x100;
             o.groundSpeed = -0x2000;
             o.speedLimit = 0x1000;
         },
         {0, 0, 0},
         {0, 0, 0},
         -0x1000},
    };
    for (const MoveCase& c : cases) {
        GM_OBJ_WORK obj = plainObject();
        // A start away from zero lets the checks tell the old position, the distance moved and the
        // new position apart.
        obj.pos = GM_OBJ_VEC{px(10), px(20), 0};
        gmObjSys.frameStep = c.step;
        gmObjSys.moveOffset = GM_OBJ_POINT{0, 0};
        c.setUp(obj);
        objMoveStep(&obj);
        EXPECT_EQ(obj.prevPos.x, px(10)) << c.name;
        EXPECT_EQ(obj.frameMove.x, c.frameMove.x) << c.name;
        EXPECT_EQ(obj.frameMove.y, c.frameMove.y) << c.name;
        EXPECT_EQ(obj.frameMove.z, c.frameMove.z) << c.name;
        EXPECT_EQ(obj.pos.x, px(10) + c.frameMove.x) << c.name;
        EXPECT_EQ(obj.pos.y, px(20) + c.frameMove.y) << c.name;
        EXPECT_EQ(obj.vel.x, c.vel.x) << c.name;
        EXPECT_EQ(obj.vel.y, c.vel.y) << c.name;
        EXPECT_EQ(obj.vel.z, c.vel.z) << c.name;
        EXPECT_EQ(obj.groundSpeed, c.groundSpeed) << c.name;
        // The step uses up the push, so a push applied once does not move the object again in the
        // next frame.
        EXPECT_EQ(obj.push.x, 0) << c.name;
    }
}

// A move of 9 pixels is walked in the steps 4, 8 and 9 pixels; a blocked
// axis stops where the terrain put it while the other goes on.
TEST_F(ObjectRun, CollisionDriverWalksLongMovesInFourPixelSteps) {
    struct Case {
        const char* name;
        GM_OBJ_VEC to;
        bool wall;  // solid from x = 6 pixels on
        std::vector<std::pair<int, int>> probes;
        GM_OBJ_VEC end;
    };
    const Case cases[] = {
        {"9 pixels in x", {px(9), 0, 0}, false, {{4, 0}, {8, 0}, {9, 0}}, {px(9), 0, 0}},
        {"a short move", {px(3), px(-4), 0}, false, {{3, -4}}, {px(3), px(-4), 0}},
        {"blocked in x", {px(9), px(9), 0}, true, {{4, 4}, {8, 8}, {6, 9}}, {px(6), px(9), 0}},
    };
    for (const Case& c : cases) {
        GM_OBJ_WORK obj = plainObject();
        // The driver walks from prevPos, left at 0 here, to pos. In the blocked case the probe at
        // 8 pixels is put back to 6, and the last step then advances y alone, which gives the
        // probe (6, 9).
        obj.pos = c.to;
        // Values left from the frame before: the ground contact must come back as
        // GM_MOVE_WAS_ON_GROUND, and the 0x8 below must move to prevCollResult without mixing into
        // the new result.
        obj.moveFlags = GM_MOVE_ON_GROUND | GM_MOVE_WALL_BACK;
        obj.collResult = 0x8;
        doubles.collidePositions.clear();
        doubles.collide = nullptr;
        if (c.wall) {
            // The last probe, at exactly 6 pixels, touches nothing. The contact and the 0x10 found
            // at 8 pixels must therefore survive the later step to pass the checks.
            doubles.collide = [](GM_OBJ_WORK* o) {
                if (o->pos.x > px(6)) {
                    o->pos.x = px(6);
                    o->moveFlags |= GM_MOVE_WALL_FRONT;
                    o->collResult |= 0x10;
                }
            };
        }
        objCollideStep(&obj);
        std::vector<std::pair<int, int>> probes;
        for (const GM_OBJ_VEC& p : doubles.collidePositions)
            probes.emplace_back(p.x / 4096, p.y / 4096);
        EXPECT_EQ(probes, c.probes) << c.name;
        EXPECT_EQ(obj.pos.x, c.end.x) << c.name;
        EXPECT_EQ(obj.pos.y, c.end.y) << c.name;
        EXPECT_EQ(obj.prevPos.x, 0) << c.name << ": the previous position is restored";
        EXPECT_EQ(obj.prevCollResult, 0x8u) << c.name;
        EXPECT_EQ(obj.moveFlags & GM_MOVE_CONTACTS, c.wall ? GM_MOVE_WALL_FRONT : 0u) << c.name;
        EXPECT_EQ(obj.collResult, c.wall ? 0x10u : 0u) << c.name;
        EXPECT_TRUE(obj.moveFlags & GM_MOVE_WAS_ON_GROUND) << c.name;
    }
    doubles.collide = nullptr;
}

TEST_F(ObjectRun, CollisionDriverKeepsTheOneWayBitOnlyWithItsResult) {
    for (uint32_t result : {0x2u, 0x0u}) {
        GM_OBJ_WORK obj = plainObject();
        obj.moveFlags = GM_MOVE_ONE_WAY_OFF;
        static uint32_t answer;
        // Assigned on every pass, because a static's initialiser would run only once and the
        // second result would never be used.
        answer = result;
        doubles.collide = [](GM_OBJ_WORK* o) { o->collResult = answer; };
        objCollideStep(&obj);
        EXPECT_EQ((obj.moveFlags & GM_MOVE_ONE_WAY_OFF) != 0, result == 0x2);
        EXPECT_FALSE(obj.moveFlags & GM_MOVE_WAS_ON_GROUND);
    }
    doubles.collide = nullptr;
    // With terrain off nothing is probed, but the results still shift: 0x5 becomes the previous
    // result and the current one is cleared.
    GM_OBJ_WORK off = plainObject();
    off.moveFlags = GM_MOVE_NO_TERRAIN;
    off.collResult = 0x5;
    doubles.collidePositions.clear();
    objCollideStep(&off);
    EXPECT_TRUE(doubles.collidePositions.empty());
    EXPECT_EQ(off.prevCollResult, 0x5u);
    EXPECT_EQ(off.collResult, 0u);
}

TEST_F(ObjectRun, PushesFromCarriersTouchersAndSides) {
    // A rider takes a carrier's movement; a fraction rounds up to the next pixel.
    GM_OBJ_WORK carrier = plainObject();
    carrier.moveFlags = GM_MOVE_NO_TERRAIN;
    // Rounding shows in y alone: -0x800, half a pixel, goes up to 0, while x keeps its fraction at
    // 0x1800 and z stays 0x10.
    carrier.frameMove = GM_OBJ_VEC{0x1800, -0x800, 0x10};
    GM_OBJ_WORK rider = plainObject();
    rider.rideObj = &carrier;
    objApplyPushes(&rider);
    EXPECT_EQ(rider.push.x, 0x1800);
    EXPECT_EQ(rider.push.y, 0);
    EXPECT_EQ(rider.push.z, 0x10);

    // Without NO_TERRAIN the carrier's own position change counts.
    carrier.moveFlags = 0;
    carrier.prevPos = GM_OBJ_VEC{px(1), px(2), 0};
    carrier.pos = GM_OBJ_VEC{px(1) + 0x300, px(2), 0};
    // Zeroed so that the expected 0x300 can come only from pos less prevPos.
    carrier.frameMove = GM_OBJ_VEC{0, 0, 0};
    rider.push = GM_OBJ_VEC{0, 0, 0};
    objApplyPushes(&rider);
    EXPECT_EQ(rider.push.x, 0x300);
    carrier.objFlags = GM_OBJ_DEAD;
    objApplyPushes(&rider);
    EXPECT_EQ(rider.rideObj, nullptr) << "a dead carrier's link is dropped";

    // A pushing toucher moves a block by its movement, within both limits.
    GM_OBJ_WORK box = plainObject();
    GM_OBJ_COLL_BLOCK block{};
    GM_OBJ_WORK pusher = plainObject();
    box.collBlock = &block;
    box.moveFlags = GM_MOVE_PUSH_BLOCK;
    // The smaller limit wins and the direction is kept: a movement of -0x3000 is held to 0x2000 by
    // the pusher and to 0x1000 by the box, so the push is -0x1000.
    box.pushLimit = 0x1000;
    pusher.moveFlags = GM_MOVE_PUSH_ACTOR;
    pusher.frameMove.x = -0x3000;
    pusher.pushLimit = 0x2000;
    block.toucher = &pusher;
    objApplyPushes(&box);
    EXPECT_EQ(box.push.x, -0x1000);
    pusher.objFlags = GM_OBJ_DEAD;
    objApplyPushes(&box);
    EXPECT_EQ(block.toucher, nullptr);

    // A moving block carries the object it pushes sideways to whole pixels.
    GM_OBJ_WORK side = plainObject();
    side.moveFlags = GM_MOVE_PUSH_BLOCK;
    // The block goes from 4 to 5.5 pixels, and the pushed object gets 2 whole pixels, 0x2000,
    // instead of 0x1800. The link to a living side object is kept.
    side.prevPos.x = px(4);
    side.pos.x = px(4) + 0x1800;
    side.frameMove.x = 0x1800;
    GM_OBJ_WORK pushed = plainObject();
    pushed.moveFlags = GM_MOVE_PUSH_ACTOR;
    pushed.sideObj = &side;
    objApplyPushes(&pushed);
    EXPECT_EQ(pushed.push.x, 0x2000);
    EXPECT_EQ(pushed.sideObj, &side);
}

TEST_F(ObjectRun, ChildFollowsItsParent) {
    GM_OBJ_WORK* parent = create();
    GM_OBJ_WORK* child = create();
    parent->pos = GM_OBJ_VEC{px(100), px(50), px(1)};
    parent->dispFlags = GM_DISP_MIRROR_X | GM_DISP_HIDDEN | GM_DISP_LOOP;
    parent->prevDrawOffset = GM_OBJ_VEC{3, 4, 5};
    // The parent's own timer can count down during the frame, so the child is compared with the
    // parent's value afterwards and not with 0x3000.
    parent->stopTimer = 0x3000;
    child->parent = parent;
    child->parentOffset = GM_OBJ_VEC{px(10), px(5), px(2)};
    child->objFlags |= GM_OBJ_FOLLOW_PARENT | GM_OBJ_KEEP_HIDDEN | GM_OBJ_COPY_PARENT_ANIM;
    frame();
    EXPECT_EQ(child->pos.x, px(90)) << "facing left, the x offset is subtracted";
    EXPECT_EQ(child->pos.y, px(55));
    EXPECT_EQ(child->pos.z, px(3));
    EXPECT_EQ(child->prevDrawOffset.y, 4) << "drawn at the parent's last draw offset";
    EXPECT_EQ(child->stopTimer, parent->stopTimer);
    // KEEP_HIDDEN keeps its own hidden flag, but the animation copy takes it.
    EXPECT_EQ(child->dispFlags, GM_DISP_MIRROR_X | GM_DISP_HIDDEN | GM_DISP_LOOP);
}

TEST_F(ObjectRun, ParentDeathKillsChildrenThatDoNotOutliveIt) {
    GM_OBJ_WORK* parent = create();
    GM_OBJ_WORK* mortal = create();
    GM_OBJ_WORK* survivor = create();
    parent->pos = GM_OBJ_VEC{px(7), px(8), 0};
    for (GM_OBJ_WORK* c : {mortal, survivor}) {
        c->parent = parent;
        c->objFlags |= GM_OBJ_FOLLOW_PARENT;
    }
    survivor->objFlags |= GM_OBJ_OUTLIVE_PARENT;
    // Death spreads one frame at a time: this frame removes the parent and only marks the mortal
    // child, which can therefore still be read below, and the next frame removes that child. The
    // survivor's link is cleared so that it does not point at a removed object.
    parent->objFlags |= GM_OBJ_DEAD;
    frame();
    EXPECT_FALSE(alive(parent));
    EXPECT_TRUE(mortal->objFlags & GM_OBJ_DEAD);
    EXPECT_FALSE(survivor->objFlags & GM_OBJ_DEAD);
    EXPECT_EQ(survivor->parent, nullptr);
    EXPECT_EQ(survivor->pos.x, px(7)) << "it follows the last position in that frame";
    frame();
    EXPECT_FALSE(alive(mortal));
    EXPECT_TRUE(alive(survivor));
}

// The extra margins are added to the edges as signed coordinates, so a negative left widens the
// window and a negative bottom narrows it. Left is -16 - 4 = -20, top -16 + 2 = -14, right 383 +
// 16 + 8 = 407 and bottom 215 + 16 - 3 = 228; one pixel beyond each is out.
TEST_F(ObjectRun, RangeWindowEdgesBelongToTheWindow) {
    struct Case {
        FX32 globalScale;
        int x, y;
        int out;
    };
    // Margin 16, extra margins left -4, top 2, right 8, bottom -3.
    const Case cases[] = {
        {4096, 383 + 16 + 8, 0, 0},
        {4096, 383 + 16 + 8 + 1, 0, 1},
        {4096, -20, 0, 0},
        {4096, -21, 0, 1},
        {4096, 0, -14, 0},
        {4096, 0, -15, 1},
        {4096, 0, 215 + 13, 0},
        {4096, 0, 215 + 14, 1},
        // Half scale shows (8192 - 2048) / 4096 of the window: 575 pixels.
        {2048, 575 + 24, 0, 0},
        {2048, 575 + 25, 0, 1},
    };
    gmObjSys.flags |= GM_SYS_RANGE_CHECK;
    for (const Case& c : cases) {
        // At half scale the factor is 1.5, so 384 pixels become 576 and the last one is 575; the
        // margins stay unscaled and add 24.
        gmObjSys.globalScale.x = c.globalScale;
        EXPECT_EQ(objIsOutOfView(px(c.x), px(c.y), 16, -4, 2, 8, -3), c.out)
            << c.x << ", " << c.y << " at scale " << c.globalScale;
    }
    gmObjSys.globalScale.x = 4096;
    objSetCameraPos(px(1000), px(10));
    EXPECT_EQ(gmObjSys.prevCamPos.x, 0);
    EXPECT_EQ(objIsOutOfView(px(1000 + 407), px(10), 16, -4, 2, 8, -3), 0) << "moves with the view";
    gmObjSys.flags &= ~GM_SYS_RANGE_CHECK;
    EXPECT_EQ(objIsOutOfView(px(-5000), 0, 0, 0, 0, 0, 0), 0) << "range checks off";

    // In the run: an object out of view dies, one without range check stays.
    gmObjSys.flags |= GM_SYS_RANGE_CHECK;
    // Both objects stand at 0 while the camera is still at x 1000, which puts them far left of the
    // window.
    GM_OBJ_WORK* gone = create();
    GM_OBJ_WORK* kept = create();
    kept->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    frame();
    EXPECT_TRUE(gone->objFlags & GM_OBJ_DEAD);
    EXPECT_FALSE(kept->objFlags & GM_OBJ_DEAD);
}

TEST_F(ObjectRun, ManagerFrame) {
    OBJ_CAMERA_WORK camera{};
    camera.drawPass = 7;
    doubles.camera = &camera;
    gmObjSys.camIndex = 0;
    gmObjSys.camMode = 1;
    // The effective scale is the product of the two: x is 2.0 times 1.0 and z is 1.0 times 0.5.
    // The inverse swaps large and small, so x 2.0 gives 2048 and y 0.5 gives 8192.
    gmObjSys.globalScale = GM_OBJ_VEC{8192, 2048, 4096};
    gmObjSys.worldScale = GM_OBJ_VEC{4096, 4096, 2048};
    gmObjSys.frameStep = 2048;
    gmObjSys.hookFrameBegin = [] { doubles.drawEvents.emplace_back("frame begins"); };
    gmObjSys.hookFrameEnd = [] { doubles.drawEvents.emplace_back("frame ends"); };
    GM_OBJ_WORK* obj = create();
    obj->drawProc = [](GM_OBJ_WORK*) { doubles.drawEvents.emplace_back("draw"); };
    frame();
    // Comparing the whole list fixes the order as well as the presence of each event: the object
    // draws before the 2D work, and the end hook comes after everything else.
    EXPECT_EQ(doubles.drawEvents,
              (std::vector<std::string>{"frame begins", "draw", "callback on layer 6", "2D sort",
                                        "2D flush", "2D clear", "frame ends"}));
    ASSERT_EQ(doubles.viewPushes.size(), 1u);
    EXPECT_EQ(doubles.viewPushes[0].mode, 1);
    EXPECT_EQ(doubles.viewPushes[0].camera, &camera);
    EXPECT_EQ(doubles.viewPushes[0].layerKey, 7u);
    EXPECT_EQ(gmObjSys.effScale.x, 8192);
    EXPECT_EQ(gmObjSys.effScale.z, 2048);
    EXPECT_EQ(gmObjSys.effScaleInv.x, 2048);
    EXPECT_EQ(gmObjSys.effScaleInv.y, 8192);
    EXPECT_EQ(doubles.commits, 1);

    // Half speed: a new whole frame of game time every second frame.
    EXPECT_FALSE(gmObjSys.flags & GM_SYS_NEW_FRAME);
    // The steps of 2048 add up to 4096 in this second frame, which sets the flag and counts one
    // whole frame. The third frame is half way again, so the flag must drop.
    frame();
    EXPECT_TRUE(gmObjSys.flags & GM_SYS_NEW_FRAME);
    EXPECT_EQ(gmObjSys.wholeFrames, 1);
    frame();
    EXPECT_FALSE(gmObjSys.flags & GM_SYS_NEW_FRAME);

    // A negative camera index means no view is pushed. The list is emptied first because the
    // earlier frames have already added to it.
    gmObjSys.camIndex = -1;
    doubles.viewPushes.clear();
    frame();
    EXPECT_TRUE(doubles.viewPushes.empty());
}

}  // namespace
