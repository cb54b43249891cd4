// The special-stage ring gate: the rings it needs by stage and index, its
// labels, its opening fade frame by frame and the ball's mirror bounce.
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_ss.h"
#include "game/include/gm_obj_coll_block.h"
#include "tests/game/gimmick/ss_doubles.h"

namespace {

// Positions and speeds are fixed point with 12 fraction bits, so 4096 is one pixel and 300 * kPx
// is x = 300.
constexpr FX32 kPx = 4096;

// Sets up a special stage with one player and drives gates in three ways. run() calls one object's
// state once, hit() calls a gate's touch handler directly, and frame() from the harness steps the
// whole world, so a gate and its labels advance together. The first two let a test check a single
// step without placing the player at the gate.
class SsGate : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        ssCalls = SsCalls{};
        // The checks below read layerKey as the record number plus one: record 0 is the closed
        // gate, 1 the open one, digit d sits at record d + 2 (a 7 has layerKey 10) and record 12
        // is the ring icon.
        fillFamily(&gmGmkSsRingGateFamily, 13);
        gsGameStatus.stageId = 26;
        gsGameStatus.statusFlag |= GS_STATUS_SPECIAL_STAGE;
        gmMainWork.frameCount = 0;
        player_ = makeTestPlayer(100, 100);
    }
    void TearDown() override {
        // The family is a global that outlives the test, so its model set is emptied before the
        // harness goes down.
        gmGmkSsRingGateFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    GM_ENE_COM_WORK* com(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_COM_WORK*>(obj); }
    GM_OBJ_WORK* gate(uint8_t p0, uint16_t flags = 0) {
        GM_OBJ_WORK* obj = gmGmkSsRingGateCreate(record(200, flags, p0), 300 * kPx, 200 * kPx, 0);
        EXPECT_NE(obj, nullptr);
        return obj;
    }
    // The gate's labels by kind (icon, tens, ones).
    std::vector<GM_OBJ_WORK*> labels(GM_OBJ_WORK* g) const {
        // A kind without a live label stays null. The tests rely on this both to assert that three
        // labels exist and to show that an open gate has none.
        std::vector<GM_OBJ_WORK*> out(3, nullptr);
        for (GM_OBJ_WORK* o : live(5))
            if (o->parent == g && o->work0 >= 0 && o->work0 < 3)
                out[size_t(o->work0)] = o;
        return out;
    }
    // The state must not be null: a gate made open, or one that has finished fading, has none and
    // can't be run this way.
    static void run(GM_OBJ_WORK* obj) { obj->stateProc(obj); }
    // No overlap is needed: the player stands at 100,100 and the gate at 300,200, yet the handler
    // gets the player's first box as if they had met.
    void hit(GM_OBJ_WORK* g) { com(g)->rectTouch.onDefend(&com(g)->rectTouch, &player_->rects[0]); }

    GM_PLY_WORK* player_ = nullptr;
};

TEST_F(SsGate, TheRingsNeededComeFromTheStagesTableAndOutsideItTheGateWantsAll) {
    struct Case {
        uint16_t stage;
        uint8_t p0;
        int32_t n;
    };
    // Stages 20 and 30 and index 9 lie outside the table and give 255. Stage 22 with index 1 gives
    // the same 255 from a stage and an index that are both in use elsewhere in these cases.
    const Case cases[] = {{26, 3, 45},  {26, 8, 99},  {21, 1, 67}, {22, 1, 255},
                          {26, 9, 255}, {20, 0, 255}, {30, 0, 255}};
    for (const Case& c : cases) {
        gsGameStatus.stageId = c.stage;
        GM_OBJ_WORK* g = gate(c.p0);
        EXPECT_EQ(g->work0, c.n) << c.stage << "/" << int(c.p0);
    }
    // Entry 255 opens only at 255 rings.
    gsGameStatus.stageId = 22;
    GM_OBJ_WORK* g = gate(1);
    // One ring short keeps the waiting state; the comparison includes the exact number, so 255
    // starts the opening.
    player_->rings = 254;
    run(g);
    EXPECT_EQ(g->stateProc, gmGmkSsRingGateMain);
    player_->rings = 255;
    run(g);
    EXPECT_EQ(g->stateProc, gmGmkSsRingGateOpen);
}

TEST_F(SsGate, AClosedGateIsASolidBarWithThreeLabels) {
    // 7 rings are missing here, but labels that have not run yet still show the gate's full need,
    // 4 and 5 of 45. The missing count appears only once their state runs.
    player_->rings = 38;
    gmMainWork.frameCount = 0x1234;
    GM_OBJ_WORK* g = gate(3);
    EXPECT_EQ(g->model->layerKey, 1u) << "the closed gate";
    // The material animation starts at the low seven bits of the frame counter: 0x1234 & 0x7F is
    // 0x34, frame 52.
    EXPECT_FLOAT_EQ(g->model->matFrame, float(0x1234 & 0x7F));
    EXPECT_TRUE(g->dispFlags & GM_DISP_LOOP);
    const GM_OBJ_COLL_BLOCK& b = com(g)->collBlock;
    EXPECT_EQ(b.owner, g);
    EXPECT_EQ(b.width, 96);
    EXPECT_EQ(b.height, 24);
    EXPECT_EQ(b.left, -48);
    EXPECT_EQ(b.top, -12);
    EXPECT_EQ(b.attribute, 2);
    const GM_HIT_RECT& r = com(g)->rectTouch;
    EXPECT_TRUE(r.flags & GM_RECT_ACTIVE);
    EXPECT_TRUE(r.flags & GM_RECT_CONTACT);
    // The touch box reaches past the solid block: 4 px beyond its left end (-52 against -48) and 8
    // px beyond its lower face (20 against 12).
    EXPECT_EQ(r.x0, -52);
    EXPECT_EQ(r.y1, 20);
    EXPECT_FALSE(com(g)->rectDef.flags & GM_RECT_ACTIVE);
    const std::vector<GM_OBJ_WORK*> l = labels(g);
    ASSERT_TRUE(l[0] && l[1] && l[2]);
    EXPECT_EQ(l[0]->model->layerKey, 13u) << "the ring icon";
    EXPECT_EQ(l[1]->work1, 4);
    EXPECT_EQ(l[1]->model->layerKey, 7u);
    EXPECT_EQ(l[2]->work1, 5);
    EXPECT_EQ(l[2]->model->layerKey, 8u);
    EXPECT_EQ(l[0]->pos.z, -16 * kPx);
    EXPECT_EQ(l[0]->angle.y, 0xC000);

    // Flag bit 0 stands the gate upright. It turns by 0x4000, a quarter of the 0x10000 full turn,
    // and the block swaps its sides from 96 by 24 to 24 by 96, so its top goes from -12 to -48.
    GM_OBJ_WORK* up = gate(3, 1);
    EXPECT_EQ(up->userFlags, 1u);
    EXPECT_EQ(up->angle.z, 0x4000);
    EXPECT_EQ(com(up)->collBlock.width, 24);
    EXPECT_EQ(com(up)->collBlock.height, 96);
    EXPECT_EQ(com(up)->collBlock.top, -48);
    EXPECT_EQ(com(up)->rectTouch.y0, -52);

    // Enough rings already: open from the start.
    player_->rings = 45;
    // 45 rings for a need of 45 is enough. Such a gate skips the fade: it has the open model at
    // once, no state, no solid block, no active touch box and no labels.
    GM_OBJ_WORK* open = gate(3);
    EXPECT_EQ(open->model->layerKey, 2u);
    EXPECT_EQ(open->stateProc, nullptr);
    EXPECT_EQ(com(open)->collBlock.owner, nullptr);
    EXPECT_FALSE(com(open)->rectTouch.flags & GM_RECT_ACTIVE);
    EXPECT_EQ(labels(open)[0], nullptr);
}

TEST_F(SsGate, TheLabelsShowTheRingsMissing) {
    // 45 - 30 = 15, so the tens label shows 1 and the ones label 5.
    player_->rings = 30;
    GM_OBJ_WORK* g = gate(3);  // 45
    std::vector<GM_OBJ_WORK*> l = labels(g);
    for (GM_OBJ_WORK* o : l)
        run(o);
    EXPECT_EQ(l[1]->work1, 1);
    EXPECT_EQ(l[1]->model->layerKey, 4u);
    EXPECT_EQ(l[2]->work1, 5);
    EXPECT_FALSE(l[1]->dispFlags & GM_DISP_HIDDEN);
    // 7 missing: the tens digit hides, the ones show 7.
    player_->rings = 38;
    for (GM_OBJ_WORK* o : l)
        run(o);
    EXPECT_TRUE(l[1]->dispFlags & GM_DISP_HIDDEN);
    EXPECT_FALSE(l[0]->dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(l[2]->work1, 7);
    EXPECT_EQ(l[2]->model->layerKey, 10u);
    player_->rings = 40;
    for (GM_OBJ_WORK* o : l)
        run(o);
    EXPECT_TRUE(l[1]->dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(l[2]->work1, 5);
    // Placed 9 px before and after the centre along the turned axis.
    EXPECT_EQ(l[0]->pos.x, g->pos.x - 9 * kPx);
    EXPECT_EQ(l[1]->pos.x, g->pos.x);
    EXPECT_EQ(l[2]->pos.x, g->pos.x + 9 * kPx);
    EXPECT_EQ(l[2]->pos.y, g->pos.y);
    OBJ_CAMERA_WORK* cam = useCamera(0, 0, 1.0f);
    gmObjSys.camIndex = 0;
    // The labels turn against the camera's roll, 0 - 0x4000 = 0xC000, and their offsets turn too:
    // the ones digit goes from 9 px right of the centre to 9 px above it, the icon from 9 px left
    // to 9 px below. The row so stays level on the turned screen.
    cam->roll = 0x4000;
    for (GM_OBJ_WORK* o : l)
        run(o);
    EXPECT_EQ(l[2]->angle.z, 0xC000);
    EXPECT_EQ(l[2]->pos.x, g->pos.x);
    EXPECT_EQ(l[2]->pos.y, g->pos.y - 9 * kPx);
    EXPECT_EQ(l[0]->pos.y, g->pos.y + 9 * kPx);
    // At most 99 shown, also for an entry of 255.
    gsGameStatus.stageId = 22;
    player_->rings = 0;
    GM_OBJ_WORK* far = gate(1);
    l = labels(far);
    for (GM_OBJ_WORK* o : l)
        run(o);
    EXPECT_EQ(l[1]->work1, 9);
    EXPECT_EQ(l[2]->work1, 9);
}

TEST_F(SsGate, TheGateOpensAndFadesFrameByFrame) {
    player_->rings = 44;
    GM_OBJ_WORK* g = gate(3);
    const std::vector<GM_OBJ_WORK*> l = labels(g);
    // With 44 of 45 rings a whole frame changes nothing: the gate still waits and is still solid.
    frame();
    EXPECT_EQ(g->stateProc, gmGmkSsRingGateMain);
    EXPECT_EQ(com(g)->collBlock.owner, g);
    player_->rings = 45;
    // Cleared so that the zone effect found below must come from the opening itself.
    gmkCalls.calls.clear();
    std::vector<float> alpha;
    std::vector<uint32_t> model;
    int labelsGone = 0;
    for (int k = 1; k <= 17; ++k) {
        frame();
        if (k == 1) {
            EXPECT_EQ(g->stateProc, gmGmkSsRingGateOpen);
            EXPECT_EQ(com(g)->collBlock.owner, nullptr) << "passable from the first frame";
            EXPECT_FALSE(com(g)->rectTouch.flags & GM_RECT_ACTIVE);
            EXPECT_TRUE(g->dispFlags & GM_DISP_OWN_DRAW_STATE);
            EXPECT_TRUE(g->model->drawFlagsA & 0x800000u);
            EXPECT_TRUE(called("zone effect 9 zone 5"));
            EXPECT_FLOAT_EQ(g->model->drawState.alpha, 1.0f);
            // The opening frame loads the counter with 20 and leaves alpha at 1. Each later frame
            // takes one off and alpha is the counter over 20: 19 gives 0.95 in frame 2, and 4
            // gives 0.2 in frame 17.
            EXPECT_EQ(g->work1, 20);
            continue;
        }
        alpha.push_back(g->model->drawState.alpha);
        model.push_back(g->model->layerKey);
        // Once the death is seen the label is not read again, since its object may be released in
        // a later frame.
        if (labelsGone == 0 && (l[0]->objFlags & GM_OBJ_DEAD))
            labelsGone = k;
        if (k == 2) {
            EXPECT_FLOAT_EQ(l[2]->model->drawState.alpha, 0.95f) << "the gate's, taken over";
            EXPECT_TRUE(l[2]->dispFlags & GM_DISP_OWN_DRAW_STATE);
            EXPECT_TRUE(l[2]->model->drawFlagsA & 0x800000u);
        }
    }
    const std::vector<float> want = {0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f, 0.6f,
                                     0.55f, 0.5f, 0.45f, 0.4f, 0.35f, 0.3f, 0.25f, 0.2f};
    ASSERT_EQ(alpha.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(alpha[i], want[i], 1e-6) << i;
    // The closed model until the counter reaches 8, the open one after.
    for (size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(model[i], i < 11 ? 1u : 2u) << i;
    // Frame 14 is counter 20 - 13 = 7, one frame after the model change.
    EXPECT_EQ(labelsGone, 14) << "dead in the thirteenth frame after the opening one";
    EXPECT_EQ(g->stateProc, nullptr);
    // The fade ends at counter 4 and not at 0, so the open gate stays visible at alpha 0.2.
    EXPECT_EQ(g->work1, 4);
}

TEST_F(SsGate, TheBallIsMirroredAtTheGateAQuarterFaster) {
    OBJ_CAMERA_WORK* cam = useCamera(0, 0, 1.0f);
    gmObjSys.camIndex = 0;
    GM_OBJ_WORK* level = gate(3);
    // The ball falls straight onto a level bar. The part across the bar is reversed and the speed
    // grows by a quarter: 8 px becomes -10 px, and the ground speed 4096 becomes -5120.
    player_->obj.vel = GM_OBJ_VEC{0, 8 * kPx, 0};
    player_->obj.groundSpeed = 4096;
    player_->plyFlags = 0xE;
    hit(level);
    EXPECT_EQ(player_->obj.vel.x, 0);
    EXPECT_EQ(player_->obj.vel.y, -10 * kPx);
    EXPECT_EQ(player_->obj.groundSpeed, -5120);
    // The bounce clears bits 1 to 3 of 0xE and sets bit 0.
    EXPECT_EQ(player_->plyFlags, 0x1u);
    EXPECT_TRUE(called("vibration start"));
    // Along the bar: unchanged but faster.
    player_->obj.vel = GM_OBJ_VEC{8 * kPx, 0, 0};
    hit(level);
    EXPECT_EQ(player_->obj.vel.x, 10 * kPx);
    EXPECT_EQ(player_->obj.vel.y, 0);
    // An upright gate throws a ball coming from the side back.
    GM_OBJ_WORK* up = gate(3, 1);
    player_->obj.vel = GM_OBJ_VEC{8 * kPx, 0, 0};
    hit(up);
    EXPECT_EQ(player_->obj.vel.x, -10 * kPx);
    EXPECT_EQ(player_->obj.vel.y, 0);
    // A maze turned by a quarter turns the bar with it.
    cam->roll = 0x4000;
    player_->obj.vel = GM_OBJ_VEC{8 * kPx, 0, 0};
    hit(level);
    EXPECT_EQ(player_->obj.vel.x, -10 * kPx);
    EXPECT_EQ(player_->obj.vel.y, 0);
    // Without a camera only the flags change; a gate's own held player is left.
    objCameraTable = nullptr;
    player_->obj.vel = GM_OBJ_VEC{0, 8 * kPx, 0};
    player_->plyFlags = 0xE;
    hit(level);
    EXPECT_EQ(player_->obj.vel.y, 8 * kPx);
    EXPECT_EQ(player_->plyFlags, 0x1u);
    player_->plyFlags = 0xE;
    // The holder check comes before everything else in effect: even the flags that change without
    // a camera stay at 0xE.
    player_->holder = level;
    hit(level);
    EXPECT_EQ(player_->plyFlags, 0xEu);
}

}  // namespace
