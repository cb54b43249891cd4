// The special-stage maze blocks: the ball's bounce (once per touch, one block
// a frame, the jump bounce once per jump) and its direction, the square's
// running light, the oblong's cycle, the circles, the endurance block's
// touches kept in the record, the goal and the end of the stage.
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_ss.h"
#include "game/gimmick/gm_gmk_trigger.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/system/object/gs_fx.h"
#include "tests/game/gimmick/ss_doubles.h"

namespace {

// Creates the special-stage blocks from map records and steps them by calling their state
// procedure directly, one call standing for one frame. A touch is faked by linking block and ball
// by hand, and its result is read from the logged player reactions, the call log and the block's
// own work words. The blocks share the stage control's flags, the frame counter and the maze
// rotation, which the tests set themselves. Between two bounces the frame bit must be cleared, and
// the block must run once without a toucher, or the second touch is not counted as new.
constexpr FX32 kPx = 4096;

// The model families are globals that outlive a test. They must be filled before a creator is
// called, since a creator without its set declines, and they are emptied again before the harness
// shuts down.
class SsBlock : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        ssCalls = SsCalls{};
        for (GM_GMK_FAMILY* f : families())
            fillFamily(f, 1);
        gsGameStatus.stageId = 21;
        gsGameStatus.statusFlag |= GS_STATUS_SPECIAL_STAGE;
        gmMainWork.frameCount = 0;
        // With no rotation, the expected bounce directions can be written in plain screen axes.
        gmMainWork.stageAngle = 0;
        player_ = makeTestPlayer(100, 100);
    }
    void TearDown() override {
        for (GM_GMK_FAMILY* f : families())
            f->set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    // Setup and teardown walk this same list, so a family added here is both filled and emptied.
    static std::vector<GM_GMK_FAMILY*> families() {
        return {&gmGmkSsSquareFamily, &gmGmkSsOblongFamily, &gmGmkSsEnduranceFamily,
                &gmGmkSsCircleFamily, &gmGmkSsGoalFamily};
    }
    // Valid only for objects that begin with their GM_OBJ_WORK inside a GM_ENE_COM_WORK, as the
    // block creators return them.
    GM_ENE_COM_WORK* com(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_COM_WORK*>(obj); }
    GM_OBJ_WORK* square(uint16_t flags = 0, uint8_t p0 = 0, int x = 300, int y = 200) {
        GM_OBJ_WORK* obj = gmGmkSsSquareCreate(record(192, flags, p0), x * kPx, y * kPx, 0);
        // ASSERT_NE needs a void function, so a failed creation is only recorded here and the null
        // pointer still reaches the caller.
        EXPECT_NE(obj, nullptr);
        return obj;
    }
    // The ball pushes against the block, as the terrain probes link them.
    void touch(GM_OBJ_WORK* block) {
        // Both ends of the link are set. A square reacts to the toucher alone, but the goal also
        // needs the ball's sideObj.
        com(block)->collBlock.toucher = &player_->obj;
        player_->obj.sideObj = block;
    }
    void leave(GM_OBJ_WORK* block) {
        com(block)->collBlock.toucher = nullptr;
        player_->obj.sideObj = nullptr;
    }
    // The ball coming from (px, py) pixels at speed (vx, vy).
    void ball(int px, int py, FX32 vx, FX32 vy) {
        // The bounce direction is taken from the previous position. The player itself stays at
        // (100, 100), which would give a different direction from the one the tests expect.
        player_->obj.prevPos = GM_OBJ_VEC{px * kPx, py * kPx, 0};
        player_->obj.vel = GM_OBJ_VEC{vx, vy, 0};
    }
    // The control's start of a frame.
    void nextFrame() { ssCalls.ctrl.flags &= ~GM_SPECIAL_CTRL_FRAME; }
    // Must not be called once the state procedure is null, as it is on a goal that has been
    // reached.
    static void run(GM_OBJ_WORK* obj) { obj->stateProc(obj); }
    int bounces() const { return reactions("gmPlyBounceOff"); }

    GM_PLY_WORK* player_ = nullptr;
};

TEST_F(SsBlock, TheCommonCreationGivesASolidBlockDrawnInColour) {
    GM_OBJ_WORK* obj = square(2, 0);
    const GM_OBJ_COLL_BLOCK& b = com(obj)->collBlock;
    EXPECT_EQ(obj->collBlock, &b);
    EXPECT_EQ(b.owner, obj);
    // The 24 px box is centred on the block: -24 / 2 = -12.
    EXPECT_EQ(b.left, -12);
    EXPECT_EQ(b.top, -12);
    EXPECT_EQ(b.width, 24);
    EXPECT_EQ(b.height, 24);
    EXPECT_EQ(b.attribute, 2);
    EXPECT_EQ(b.flags & 0x8000020u, 0x8000020u);
    EXPECT_EQ(obj->pos.z, -32 * kPx);
    EXPECT_EQ(obj->moveFlags & 0x2100u, 0x2100u);
    EXPECT_TRUE(obj->dispFlags & GM_DISP_NO_FACING);
    EXPECT_EQ(obj->model->drawFlagsA & 0x3u, 0x2u);
    EXPECT_EQ(obj->model->materialProc, gmGmkSsColorFilter);
    EXPECT_EQ(obj->drawProc, gmGmkSsColorDraw);
    // The colour is the record's flags plus one, here 2 + 1 = 3. The user word keeps it as the
    // base, and work0 holds the one being shown.
    EXPECT_EQ(obj->userFlags, 3u);
    EXPECT_EQ(obj->work0, 3);
    // The goal and the circles are not coloured.
    GM_OBJ_WORK* goal = gmGmkSsGoalCreate(record(197), 0, 0, 0);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->model->materialProc, nullptr);
    EXPECT_EQ(com(goal)->collBlock.owner, goal);
}

TEST_F(SsBlock, AFastBallIsBouncedOncePerTouchAtHalfItsSpeedAwayFromTheCentre) {
    GM_OBJ_WORK* b = square();
    // From 20 px above, falling at 8 px a frame: straight up at 4 px (a
    // little more: the unit vector's reciprocal rounds to 4100).
    ball(300, 180, 0, 8 * kPx);
    // A non-zero start angle makes the reset to 0 visible.
    player_->obj.angle.z = 0x1234;
    touch(b);
    run(b);
    ASSERT_EQ(bounces(), 1);
    const GM_PLY_REACT_CALL* c = lastReaction();
    EXPECT_EQ(c->args[0], 0);
    // Half of 8 px is 16384, and 16384 * 4100 / 4096 = 16400, negative because the ball leaves
    // upwards.
    EXPECT_EQ(c->args[1], -16400);
    EXPECT_EQ(c->args[2], 5);
    EXPECT_EQ(player_->obj.angle.z, 0);
    EXPECT_TRUE(ssCalls.ctrl.flags & GM_SPECIAL_CTRL_FRAME);
    EXPECT_TRUE(b->userFlags & GM_GMK_SS_TOUCHED);
    // Staying against it: no more bounces, frame after frame.
    for (int i = 0; i < 3; ++i) {
        // Clearing the frame bit leaves the block's own touch bit as the one thing that can stop
        // another bounce.
        nextFrame();
        run(b);
    }
    EXPECT_EQ(bounces(), 1);
    // A frame apart, then a new touch.
    nextFrame();
    leave(b);
    // The touch bit falls only when the block runs and finds no toucher, so this call is needed
    // before a new touch.
    run(b);
    EXPECT_FALSE(b->userFlags & GM_GMK_SS_TOUCHED);
    nextFrame();
    touch(b);
    run(b);
    EXPECT_EQ(bounces(), 2);
    // The user word's colour is kept beside the touch bit.
    EXPECT_EQ(b->userFlags & 0x7FFFFFFFu, 1u);
}

TEST_F(SsBlock, ARestingBallIsNotBouncedAndOnlyTheFirstBlockOfAFrameBounces) {
    GM_OBJ_WORK* a = square(0, 0, 300, 200);
    GM_OBJ_WORK* b = square(0, 0, 324, 200);
    // One pixel a frame on each axis is the limit that still counts as resting. The touch is
    // marked as used even though nothing bounces.
    ball(300, 180, 4096, -4096);
    touch(a);
    run(a);
    EXPECT_EQ(bounces(), 0) << "4096 on both axes is resting";
    EXPECT_TRUE(a->userFlags & GM_GMK_SS_TOUCHED);
    // Two new touches in one frame.
    leave(a);
    run(a);
    nextFrame();
    ball(310, 180, 0, 5 * kPx);
    // The ball can name one block in sideObj, so two touches in a frame are made through the
    // touchers alone.
    com(a)->collBlock.toucher = &player_->obj;
    com(b)->collBlock.toucher = &player_->obj;
    run(a);
    run(b);
    EXPECT_EQ(bounces(), 1);
    EXPECT_TRUE(b->userFlags & GM_GMK_SS_TOUCHED) << "the second touch is taken as used";
    // Without a control the frame rule cannot hold, but each touch still counts once.
    ssCalls.ctrlExists = false;
    GM_OBJ_WORK* c = square(0, 0, 348, 200);
    com(c)->collBlock.toucher = &player_->obj;
    // With no control there is no frame bit to read, so this block bounces in the same frame as
    // the first. The second call is stopped by the touch bit.
    run(c);
    run(c);
    EXPECT_EQ(bounces(), 2);
}

TEST_F(SsBlock, TheJumpBounceComesOncePerJump) {
    GM_OBJ_WORK* a = square(0, 0, 300, 200);
    GM_OBJ_WORK* b = square(0, 0, 400, 200);
    // A running jump timer selects the jump bounce, which does not ask for speed: the ball is at
    // rest here.
    player_->specialJumpTimer2 = 20;
    ball(300, 180, 0, 0);  // even at rest
    touch(a);
    run(a);
    ASSERT_EQ(bounces(), 1);
    EXPECT_EQ(lastReaction()->args[0], 0);
    EXPECT_EQ(lastReaction()->args[1], -0x4400);
    EXPECT_EQ(lastReaction()->args[2], 5);
    // Bit 0x1 marks the frame and 0x2 the jump as used. Clearing the frame bit alone does not
    // allow a second jump bounce.
    EXPECT_EQ(ssCalls.ctrl.flags & 0x3u, 0x3u);
    // The same jump against another block: only the plain rule, which a
    // resting ball does not meet.
    nextFrame();
    leave(a);
    touch(b);
    run(b);
    EXPECT_EQ(bounces(), 1);
    // The next jump press clears 0x2.
    leave(b);
    run(b);
    nextFrame();
    ssCalls.ctrl.flags &= ~GM_SPECIAL_CTRL_JUMP_BOUNCE;
    touch(b);
    run(b);
    EXPECT_EQ(bounces(), 2);
    // This block lies 100 px to the side of the ball's previous position, yet the upward speed is
    // again 0x4400, or 4.25 px. The jump bounce is not scaled by the direction from the centre.
    EXPECT_EQ(lastReaction()->args[1], -0x4400);
}

TEST_F(SsBlock, TheBounceDirectionIsAUnitVectorTurnedBackByTheMaze) {
    struct Case {
        int dx, dy;
        FX32 ux, uy;
    };
    // (3, 4) px has length 5: (0.6, 0.8), rounded as the reciprocal does.
    const Case cases[] = {{3, 4, 2457, 3276},   {-3, 4, -2457, 3276}, {-3, -4, -2457, -3276},
                          {3, -4, 2457, -3276}, {0, 0, 4096, 0},      {0, -20, 0, -4100}};
    for (const Case& c : cases) {
        // The 77 in z must not leak into the result, and the output starts at 1 to prove that its
        // z is written.
        GM_OBJ_VEC d{c.dx * kPx, c.dy * kPx, 77};
        GM_OBJ_VEC u{1, 1, 1};
        EXPECT_EQ(gmGmkSsBounceDirection(&d, &u), &u);
        EXPECT_EQ(u.x, c.ux) << c.dx << "," << c.dy;
        EXPECT_EQ(u.y, c.uy) << c.dx << "," << c.dy;
        EXPECT_EQ(u.z, 0);
    }
    // Turned by minus the rotation, the centre's (1, 0) included.
    gmMainWork.stageAngle = 0x2000;
    for (const Case& c : cases) {
        GM_OBJ_VEC d{c.dx * kPx, c.dy * kPx, 0};
        GM_OBJ_VEC u{};
        gmGmkSsBounceDirection(&d, &u);
        FX32 x = 0;
        FX32 y = 0;
        // Masking wraps the negative angle to 0xE000, the same turn in 16 bits.
        objRotateFx(-0x2000 & 0xFFFF, c.ux, c.uy, &x, &y);
        EXPECT_EQ(u.x, x) << c.dx << "," << c.dy;
        EXPECT_EQ(u.y, y) << c.dx << "," << c.dy;
        // A rotation with the wrong sign has to differ on at least one axis, so a flipped sign
        // cannot pass unnoticed.
        objRotateFx(0x2000, c.ux, c.uy, &x, &y);
        EXPECT_TRUE(u.x != x || u.y != y) << "not by the rotation itself";
    }
}

TEST_F(SsBlock, TheSquareShowsItsPreviousColourWhenTheLightPassesNextToIt) {
    GM_OBJ_WORK* obj = square(1, 3);  // base colour 2, flash index 3
    EXPECT_EQ(obj->work1, 3);
    for (int b = 0; b < 8; ++b) {
        // The step is frameCount / 8 modulo 8. The 5 lands inside a step and 64 * 3 adds three
        // full rounds: b = 2 gives 213, 213 / 8 = 26, and 26 modulo 8 is 2. Steps 2 and 4 are the
        // neighbours of index 3, while step 3 itself shows the base colour.
        gmMainWork.frameCount = b * 8 + 5 + 64 * 3;
        run(obj);
        EXPECT_EQ(obj->work0, b == 2 || b == 4 ? 1 : 2) << "step " << b;
    }
    // Flash indexes are clamped to 0-8; 0 keeps the base colour.
    EXPECT_EQ(square(3, 0xF0)->work1, 0);
    EXPECT_EQ(square(3, 9)->work1, 8);
    GM_OBJ_WORK* still = square(3, 0);
    gmMainWork.frameCount = 16;
    run(still);
    EXPECT_EQ(still->work0, 4);
}

TEST_F(SsBlock, TheOblongCyclesItsColourAndMayStandUpright) {
    GM_OBJ_WORK* obj = gmGmkSsOblongCreate(record(292), 0, 0, 0);
    ASSERT_NE(obj, nullptr);
    const GM_OBJ_COLL_BLOCK& b = com(obj)->collBlock;
    EXPECT_EQ(b.width, 48);
    EXPECT_EQ(b.height, 24);
    EXPECT_EQ(b.left, -24);
    EXPECT_EQ(obj->angle.z, 0);
    // The colour is 68 - ((f + 1) / 32 modulo 4), so it changes one frame before each multiple of
    // 32: frame 30 still shows 68, 31 shows 67, and 127 is back at 68.
    const std::pair<int32_t, int32_t> steps[] = {{0, 68},  {30, 68},  {31, 67}, {63, 66},
                                                 {95, 65}, {127, 68}, {159, 67}};
    for (auto [f, colour] : steps) {
        gmMainWork.frameCount = f;
        run(obj);
        EXPECT_EQ(obj->work0, colour) << "frame " << f;
    }
    GM_OBJ_WORK* up = gmGmkSsOblongCreate(record(292, 1), 0, 0, 0);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->angle.z, 0x4000);
    // The collision box does not turn with the model, so an upright oblong needs its width and
    // height swapped.
    EXPECT_EQ(com(up)->collBlock.width, 24);
    EXPECT_EQ(com(up)->collBlock.height, 48);
    EXPECT_EQ(com(up)->collBlock.top, -24);
}

TEST_F(SsBlock, TheCircleTurnsAnEighthEverySixteenFrames) {
    GM_OBJ_WORK* obj = gmGmkSsCircleCreate(record(193), 0, 0, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->stateProc, gmGmkSsCircleMain);
    EXPECT_EQ(com(obj)->collBlock.owner, obj);
    for (int f = 1; f <= 48; ++f) {
        gmMainWork.frameCount = f;
        run(obj);
    }
    // The counter passes 16, 32 and 48, which makes three turns of 0x2000.
    EXPECT_EQ(obj->angle.z, 3 * 0x2000);
}

TEST_F(SsBlock, TheFaintCircleLetsTheBallThroughUntilItsGroupsTriggerIsPassed) {
    GM_OBJ_WORK* obj = gmGmkSsCircleCreate(record(194, 3), 0, 0, 0);
    ASSERT_NE(obj, nullptr);
    GM_ENE_COM_WORK* c = com(obj);
    EXPECT_EQ(c->collBlock.owner, nullptr) << "not registered, so not solid";
    EXPECT_TRUE(obj->dispFlags & GM_DISP_OWN_DRAW_STATE);
    EXPECT_TRUE(obj->model->drawFlagsA & 0x800000u);
    EXPECT_FLOAT_EQ(obj->model->drawState.alpha, 0.5f);
    // Another group's trigger does nothing.
    auto* other = reinterpret_cast<GM_ENE_COM_WORK*>(
        gmGmkTriggerCreate(record(195, 0x22, 0xF0, 0xF0, 32, 32), 100 * kPx, 100 * kPx, 0));
    ASSERT_NE(other, nullptr);
    // Calling the hit handler directly stands for the player entering the trigger. It only sets
    // the group's flag; the circle notices when it next runs.
    other->rectTouch.onDefend(&other->rectTouch, &player_->rects[0]);
    run(obj);
    EXPECT_EQ(obj->stateProc, gmGmkSsCircleWait);
    EXPECT_EQ(c->collBlock.owner, nullptr);
    // The low digit of the trigger's flags is the group: 0x22 was group 2, and 0x23 matches the
    // circle's 3.
    auto* own = reinterpret_cast<GM_ENE_COM_WORK*>(
        gmGmkTriggerCreate(record(195, 0x23, 0xF0, 0xF0, 32, 32), 100 * kPx, 100 * kPx, 0));
    ASSERT_NE(own, nullptr);
    own->rectTouch.onDefend(&own->rectTouch, &player_->rects[0]);
    run(obj);
    EXPECT_EQ(obj->stateProc, gmGmkSsCircleMain);
    // Registering the block is what makes it solid, so it happens together with the return to full
    // opacity.
    EXPECT_EQ(c->collBlock.owner, obj);
    EXPECT_EQ(c->collBlock.width, 24);
    EXPECT_EQ(c->collBlock.attribute, 2);
    EXPECT_FALSE(obj->dispFlags & GM_DISP_OWN_DRAW_STATE);
    EXPECT_FALSE(obj->model->drawFlagsA & 0x800000u);
    EXPECT_FLOAT_EQ(obj->model->drawState.alpha, 1.0f);
    // The high digit is dropped here too: 0x17 reports switch 7.
    gmGmkSsSetGroupFlag(0x17);
    EXPECT_TRUE(called("special switch 7"));
}

TEST_F(SsBlock, TheEnduranceBlockTakesItsTouchesAndKeepsThemInTheRecord) {
    const std::pair<uint16_t, int32_t> counts[] = {{0, 4}, {1, 3}, {2, 2}, {3, 1}};
    // Both tables are indexed by the touches left, and entry 0 is never reached. The scales are
    // 0.7, 0.8, 0.9 and 1.0 in fixed point, so the block shrinks as it wears.
    const int32_t colours[] = {0, 3, 2, 4, 1};
    const FX32 scales[] = {0, 2867, 3276, 3686, 4096};
    for (auto [flags, n] : counts) {
        GM_OBJ_WORK* obj = gmGmkSsEnduranceCreate(record(196, flags), 0, 0, 0);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->userFlags, uint32_t(n)) << flags;
        EXPECT_EQ(obj->work0, colours[n]) << flags;
        EXPECT_EQ(obj->scale.x, scales[n]) << flags;
        EXPECT_EQ(obj->scale.z, scales[n]) << flags;
    }
    GM_MAP_EVENT_REC* r = record(196, 2);
    GM_OBJ_WORK* obj = gmGmkSsEnduranceCreate(r, 0, 0, 0);
    ASSERT_NE(obj, nullptr);
    touch(obj);
    run(obj);
    EXPECT_EQ(obj->stateProc, gmGmkSsEnduranceHit);
    EXPECT_TRUE(called("cue Special3"));
    leave(obj);
    std::vector<int32_t> shown;
    // The hit state lasts 30 runs. Stopping after 29 checks that it has not ended early.
    for (int i = 0; i < 29; ++i) {
        run(obj);
        shown.push_back(obj->work0);
    }
    // Blinking by fours: 29-28 show 1, 27-24 show 4, ...
    EXPECT_EQ(shown[0], 1);
    // Entry i was shown at count 29 - i, so 2, 6 and 10 are the first runs at counts 27, 23 and
    // 19.
    EXPECT_EQ(shown[2], 4);
    EXPECT_EQ(shown[6], 2);
    EXPECT_EQ(shown[10], 3);
    EXPECT_EQ(obj->stateProc, gmGmkSsEnduranceHit);
    run(obj);
    EXPECT_EQ(obj->stateProc, gmGmkSsEnduranceWait);
    EXPECT_EQ(obj->work0, 3);
    EXPECT_EQ(obj->userFlags, 1u);
    EXPECT_EQ(obj->scale.x, 2867);
    // The record's last byte counts the touches taken, not those left.
    EXPECT_EQ(gmEvtRecLastByte(r), 1);

    // Scrolled out and spawned again: one touch fewer.
    obj->objFlags |= GM_OBJ_DEAD;
    frame();
    // Plain removal gives the record its x back, so the block can spawn again, now with 4 - 2 - 1
    // = 1 touch.
    EXPECT_EQ(r->x, 0x10);
    obj = gmGmkSsEnduranceCreate(r, 0, 0, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->userFlags, 1u);
    EXPECT_EQ(obj->work0, 3);
    touch(obj);
    // One run to notice the touch and 30 to play the hit. With no touches left the block then
    // breaks.
    for (int i = 0; i < 31; ++i)
        run(obj);
    EXPECT_TRUE(obj->objFlags & GM_OBJ_DEAD);
    EXPECT_TRUE(com(obj)->eneFlag & GM_ENE_DESTROYED);
    EXPECT_TRUE(called("zone effect 8 zone 5"));
    EXPECT_EQ(gmEvtRecLastByte(r), 2);
    frame();
    EXPECT_EQ(r->x, 0xFF) << "broken for good";
    // A record whose touches are all taken makes nothing and counts as spawned.
    r->x = 0x10;
    EXPECT_EQ(gmGmkSsEnduranceCreate(r, 0, 0, 0), nullptr);
    EXPECT_EQ(r->x, 0xFF);
    GM_MAP_EVENT_REC* worn = record(196, 0);
    // More touches than the block ever had must also give nothing, not wrap round to a large
    // count.
    gmEvtRecSetLastByte(worn, 200);
    EXPECT_EQ(gmGmkSsEnduranceCreate(worn, 0, 0, 0), nullptr);
}

TEST_F(SsBlock, TheGoalFacesTheCameraAndEndsTheStageWhenTheBallTouchesIt) {
    OBJ_CAMERA_WORK* cam = useCamera(0, 0, 1.0f);
    gmObjSys.camIndex = 0;
    cam->roll = 0x1000;
    GM_OBJ_WORK* goal = gmGmkSsGoalCreate(record(197), 0, 0, 0);
    ASSERT_NE(goal, nullptr);
    run(goal);
    // The goal turns against the camera's roll to look upright: -0x1000 wraps to 0xF000.
    EXPECT_EQ(goal->angle.z, 0xF000);
    // The block's toucher alone is not enough: the ball's own link must name it.
    com(goal)->collBlock.toucher = &player_->obj;
    run(goal);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_SPECIAL_GOAL);
    touch(goal);
    run(goal);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SPECIAL_GOAL);
    // Dropping the state procedure makes the goal count once.
    EXPECT_EQ(goal->stateProc, nullptr);
    EXPECT_TRUE(called("cue Special4"));
}

TEST_F(SsBlock, EveryBlockRemovesItselfOnceTheStageIsOver) {
    std::vector<GM_OBJ_WORK*> blocks = {
        square(),
        gmGmkSsOblongCreate(record(292), 0, 0, 0),
        gmGmkSsEnduranceCreate(record(196), 0, 0, 0),
        gmGmkSsCircleCreate(record(193), 0, 0, 0),
        gmGmkSsCircleCreate(record(194), 0, 0, 0),
        gmGmkSsGoalCreate(record(197), 0, 0, 0),
    };
    GM_OBJ_WORK* hit = gmGmkSsEnduranceCreate(record(196), 0, 0, 0);
    // The hit state is entered by hand, so that both states of the endurance block are covered.
    hit->stateProc = gmGmkSsEnduranceHit;
    hit->work1 = 30;
    blocks.push_back(hit);
    // No control: not over.
    ssCalls.ctrlExists = false;
    for (GM_OBJ_WORK* b : blocks) {
        ASSERT_NE(b, nullptr);
        run(b);
        EXPECT_FALSE(b->objFlags & GM_OBJ_DEAD);
    }
    ssCalls.ctrlExists = true;
    ssCalls.ctrl.flags = GM_SPECIAL_CTRL_CLOSED;
    for (GM_OBJ_WORK* b : blocks) {
        // A hit block that still did its normal work would count down here, so an unchanged work1
        // shows that the closing check comes first.
        const int32_t work1 = b->work1;
        run(b);
        EXPECT_TRUE(b->objFlags & GM_OBJ_DEAD);
        EXPECT_EQ(b->work1, work1) << "nothing else done";
    }
}

TEST_F(SsBlock, AFamilyWithoutItsSetDeclines) {
    gmGmkSsSquareFamily.set = GM_MODEL_SET{};
    GM_MAP_EVENT_REC* r = record(192);
    EXPECT_EQ(gmGmkSsSquareCreate(r, 0, 0, 0), nullptr);
    // The record is marked as spawned although nothing was made.
    EXPECT_EQ(r->x, 0xFF);
}

}  // namespace
