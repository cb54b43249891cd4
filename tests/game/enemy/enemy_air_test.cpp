// The flying gunner and its shot, the glass enemy, the homing flyer and the
// shield guard over their real model sets, with the collision pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_durax.h"
#include "game/enemy/gm_ene_plenth.h"
#include "game/enemy/gm_ene_quib.h"
#include "game/enemy/gm_ene_waldix.h"
#include "game/include/gm_eff_obj.h"
#include "game/system/object/gm_obj_draw.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/zu/zu_uniform.h"
#include "tests/game/cue_notes.h"
#include "tests/game/enemy/enemy_kind_fixture.h"

namespace {

constexpr int32_t kKinds[] = {GM_ENE_KIND_DURAX, GM_ENE_KIND_WALDIX, GM_ENE_KIND_PLENTH,
                              GM_ENE_KIND_QUIB};

class EnemyAir : public EnemyKindTest {
protected:
    void SetUp() override {
        // A fatal assertion in the base set-up returns from that function alone, so the failure
        // has to be asked for here before its resources are used.
        EnemyKindTest::SetUp();
        if (HasFatalFailure())
            return;
        // The files go into their slots before the builds below, which queue model sets from them;
        // finishBuilds then steps that queue until it reports completion.
        for (const int32_t kind : kKinds)
            registerKindFiles(kind);
        registerArchive(6, "G_COM/EFF/EFF_E002.KYB");
        registerArchive(7, "G_COM/EFF/EFF_E004.KYB");
        registerArchive(8, "G_COM/EFF/EFF_E005.KYB");
        registerArchive(9, "G_COM/EFF/EFF_E006.KYB");
        gmEneDuraxBuild();
        gmEneWaldixBuild();
        gmEnePlenthBuild();
        gmEneQuibBuild();
        finishBuilds();
    }
    void TearDown() override {
        // The objects go first, with up to eight frames to be freed, while the model sets they
        // draw from still exist. The releases come next, and the base tear-down last, because it
        // steps the queued model releases to their end and then drops the archives.
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            run();
        gmEneDuraxRelease();
        gmEneWaldixRelease();
        gmEnePlenthRelease();
        gmEneQuibRelease();
        EnemyKindTest::TearDown();
    }
    // The player stand-in, its box also meeting the gunner's sight (bit 0x1).
    GM_PLY_WORK* seer(int32_t x, int32_t y) {
        GM_PLY_WORK* p = player(x, y);
        p->rects[0].atkBits |= 0x1;
        return p;
    }
    static GM_ENE_DURAX_WORK* durax(GM_OBJ_WORK* obj) {
        // The cast holds only for an object made by gmEneDuraxCreate, whose work begins with the
        // object part.
        return reinterpret_cast<GM_ENE_DURAX_WORK*>(obj);
    }
    // The live shots: effect-class objects whose second box attacks with 0x6.
    static std::vector<GM_OBJ_WORK*> shots() {
        std::vector<GM_OBJ_WORK*> out;
        // Class, dead flag and box count are tested before the cast, so the effect part is read
        // only on an object that already looks like a shot. The list is walked anew on each call,
        // and the pointers returned are good only until a frame frees one of them.
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
            if (o->category == 5 && !(o->objFlags & GM_OBJ_DEAD) && o->rects != nullptr &&
                o->rectCount == 2 && reinterpret_cast<GM_EFF_OBJ*>(o)->rectAtk.atkBits == 0x6)
                out.push_back(o);
        return out;
    }
};

// The gunner's aim angle from its sight point to the player's point.
int32_t aimAngle(FX32 dx, FX32 dy) {
    // 10430.378 is 65536 / 2 pi, so a full turn is 0x10000, and y grows downward. Equal dx and dy
    // give 45 degrees, 0x2000; dx = -dy with dy positive gives 135 degrees, 0x6000. The mask wraps
    // negative angles: -45 degrees becomes 0xE000.
    return static_cast<int32_t>(std::atan2(static_cast<float>(dy), static_cast<float>(dx)) *
                                10430.378f) &
           0xFFFF;
}

// ---- the flying gunner ----

TEST_F(EnemyAir, TheSightShootsOnlyThirtyToSixtyDegreesBelowAhead) {
    // The sight point is the gunner's position + (5, 40) px; 60 px below it
    // the player lies inside the sight box for every case.
    constexpr FX32 kDy = 60 * kPx;
    // The first x distance from `from` in steps of `step` whose angle lies
    // inside the window's edge: the edge case; one step back lies outside.
    constexpr FX32 kStep = kPx / 64;
    // Searching with the same aimAngle the messages print avoids working out the edge by hand,
    // where rounding could put it a step off. The 20000 steps of 1/64 px cover 312 px, more than
    // the 200 px the longest walk starts from, so the bound only stops a search that finds
    // nothing.
    auto edge = [](FX32 from, FX32 step, auto inside) {
        FX32 dx = from;
        for (int i = 0; i < 20000 && !inside(aimAngle(dx, kDy)); ++i)
            dx += step;
        return dx;
    };
    struct Case {
        const char* what;
        bool left;
        FX32 dx;
        bool shoots;
    };
    // With dy at 60 px, 200 px ahead is about 17 degrees, too flat; walking inward the angle
    // reaches 30 degrees (0x1555) near 104 px. The second walk starts straight below at 90 degrees
    // and reaches 60 (0x2AAA) near 35 px. The left pair mirrors this at 120 and 150 degrees.
    const FX32 r0 = edge(200 * kPx, -kStep, [](int32_t a) { return a >= 0x1555; });
    const FX32 r1 = edge(0, kStep, [](int32_t a) { return a <= 0x2AAA; });
    const FX32 l0 = edge(0, -kStep, [](int32_t a) { return a >= 0x5556; });
    const FX32 l1 = edge(-200 * kPx, kStep, [](int32_t a) { return a <= 0x6AAB; });
    // Each "past" row goes one step back toward where its walk began, which is why the signs
    // differ: r0 was reached by shrinking dx, so past it is r0 + kStep, while r1 was reached by
    // growing dx, so past it is r1 - kStep.
    const Case cases[] = {
        {"straight below", false, 0, false},
        {"45 degrees ahead-below", false, kDy, true},
        {"edge 0x1555", false, r0, true},
        {"past 0x1555", false, r0 + kStep, false},
        {"edge 0x2AAA", false, r1, true},
        {"past 0x2AAA", false, r1 - kStep, false},
        {"left: straight below", true, 0, false},
        {"left: 45 degrees ahead-below", true, -kDy, true},
        {"left: edge 0x5556", true, l0, true},
        {"left: past 0x5556", true, l0 + kStep, false},
        {"left: edge 0x6AAB", true, l1, true},
        {"left: past 0x6AAB", true, l1 - kStep, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GM_OBJ_WORK* g =
            create(gmEneDuraxCreate, record(2, c.left ? 0 : 0x1, -100, 0, 200), 1000, 200);
        ASSERT_NE(g, nullptr);
        g->moveFlags |= GM_MOVE_NO_POST;  // it stays where it is
        GM_PLY_WORK* p = seer(1000, 300);
        // The create call rounds to whole pixels, so the player is placed here again in 1/4096 px
        // units; the edge cases differ by only 64 of them.
        p->obj.pos.x = g->pos.x + 5 * kPx + c.dx;
        p->obj.pos.y = g->pos.y + 40 * kPx + kDy;
        runFrames(2);
        EXPECT_EQ(g->stateProc == gmEneDuraxAttack, c.shoots)
            << "angle " << std::hex << aimAngle(c.dx, kDy);
        if (c.shoots) {
            EXPECT_EQ(g->vel.x, 0);
            EXPECT_EQ(durax(g)->sight.flags & GM_RECT_ACTIVE, 0u);
        }
        // Without this the next case would start with two gunners and two players in the list. The
        // player pointer is cleared before the frames run, so nothing reads the player through it
        // while the object is being freed.
        g->objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        gmMainWork.player = nullptr;
        runFrames(2);
    }
}

TEST_F(EnemyAir, TheSightIgnoresOtherObjectsAndMirrorsUpsideDown) {
    GM_OBJ_WORK* g = create(gmEneDuraxCreate, record(2, 0x1, -100, 0, 200), 1000, 200);
    ASSERT_NE(g, nullptr);
    // An enemy-class object whose box would meet the sight.
    GM_PLY_WORK* other = seer(1065, 300);
    other->obj.category = 2;
    gmMainWork.player = nullptr;
    runFrames(3);
    EXPECT_EQ(g->stateProc, gmEneDuraxPatrol);
    EXPECT_EQ(durax(g)->sight.flags & (GM_RECT_MIRROR_X | GM_RECT_MIRROR_Y), 0u);
    // 0x8000 is half a turn, the gunner hanging upside down, and the sight box has to be flipped
    // on both axes to stay in front of and below it in its own frame.
    g->moveAngle = 0x8000;
    runFrames(1);
    EXPECT_EQ(durax(g)->sight.flags & (GM_RECT_MIRROR_X | GM_RECT_MIRROR_Y),
              GM_RECT_MIRROR_X | GM_RECT_MIRROR_Y);
}

TEST_F(EnemyAir, TheAttackAimsFiresAndFliesOnBlindUntilTheNextTurn) {
    GM_OBJ_WORK* g = create(gmEneDuraxCreate, record(2, 0x1, -100, 0, 200), 1000, 200);
    ASSERT_NE(g, nullptr);
    GM_PLY_WORK* p = seer(1065, 300);
    runFrames(2);
    ASSERT_EQ(g->stateProc, gmEneDuraxAttack);
    // Out of the sight: the trace is the attack's own.
    p->obj.pos.x = 2000 * kPx;
    // The trace keeps a step only when it differs from the one before, and the counter is reduced
    // to running or not. It therefore fixes the order of the attack's stages without depending on
    // how long each motion lasts.
    std::vector<std::string> trace;
    std::string last;
    for (int i = 0; i < 200 && g->stateProc == gmEneDuraxAttack; ++i) {
        run();
        const std::string step = "motion " + std::to_string(objGetMotionId(g, 0)) + " counter " +
                                 std::to_string(durax(g)->counter > 0 ? 1 : 0) + " shots " +
                                 std::to_string(shots().size());
        if (step != last)
            trace.push_back(step);
        last = step;
    }
    // Read in order: aim, wait, fire with the shot appearing in the same frame as the motion, wait
    // again, recover, then back to the patrol motion. The shot count stays at 1, so a second shot
    // in the same attack would show up as an extra step.
    const std::vector<std::string> want = {
        "motion 4 counter 0 shots 0", "motion 4 counter 1 shots 0", "motion 5 counter 0 shots 1",
        "motion 5 counter 1 shots 1", "motion 6 counter 0 shots 1", "motion 0 counter 0 shots 1"};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(g->stateProc, gmEneDuraxPatrol);
    // Blind until it has turned at a bound.
    p->obj.pos.x = g->pos.x + 65 * kPx;
    runFrames(3);
    EXPECT_EQ(g->stateProc, gmEneDuraxPatrol);
    EXPECT_EQ(durax(g)->sight.flags & GM_RECT_ACTIVE, 0u);
}

TEST_F(EnemyAir, TheAttackCountsFifteenThenThirtyFrames) {
    GM_OBJ_WORK* g = create(gmEneDuraxCreate, record(2, 0x1, -100, 0, 200), 1000, 200);
    ASSERT_NE(g, nullptr);
    // The state is entered by hand and no frame runs, so the motion never plays and its end flag
    // must be raised by the test.
    g->stateProc = gmEneDuraxAttack;
    objSetMotion(g, GM_ENE_DURAX_AIM_RIGHT);
    g->dispFlags |= GM_DISP_MOTION_END;
    gmEneDuraxAttack(g);
    EXPECT_EQ(durax(g)->counter, 15);
    // The first call loads 15 and the next fourteen bring it to 1, still aiming; the sixteenth
    // call in all reaches 0 and fires.
    for (int i = 0; i < 14; ++i)
        gmEneDuraxAttack(g);
    EXPECT_EQ(objGetMotionId(g, 0), GM_ENE_DURAX_AIM_RIGHT) << "the end still shown";
    gmEneDuraxAttack(g);
    EXPECT_EQ(objGetMotionId(g, 0), GM_ENE_DURAX_FIRE_RIGHT);
    EXPECT_EQ(shots().size(), 1u);
    g->dispFlags |= GM_DISP_MOTION_END;
    gmEneDuraxAttack(g);
    EXPECT_EQ(durax(g)->counter, 30);
}

TEST_F(EnemyAir, AShotFiredLeftFliesLeftAndDownAndOutlivesItsGunner) {
    GM_OBJ_WORK* g = create(gmEneDuraxCreate, record(2, 0, -100, 0, 200), 1000, 200);
    ASSERT_NE(g, nullptr);
    // For a gunner facing left the sight point is still 5 px to the right, so this player is 70 px
    // left of it and 60 px below: about 139 degrees, inside the 120 to 150 window.
    GM_PLY_WORK* p = seer(935, 300);
    runFrames(2);
    ASSERT_EQ(g->stateProc, gmEneDuraxAttack);
    p->obj.pos.x = 2000 * kPx;
    for (int i = 0; i < 100 && shots().empty(); ++i)
        run();
    ASSERT_EQ(shots().size(), 1u);
    GM_OBJ_WORK* shot = shots()[0];
    EXPECT_EQ(shot->parent, nullptr);
    // Where it was made (it may have moved once since).
    EXPECT_EQ(shot->pos.x - shot->frameMove.x, g->pos.x) << "shot offset x 0";
    EXPECT_EQ(shot->pos.y - shot->frameMove.y, g->pos.y + 28 * kPx);
    EXPECT_LT(shot->vel.x, 0);
    EXPECT_GT(shot->vel.y, 0);
    const auto* eff = reinterpret_cast<GM_EFF_OBJ*>(shot);
    EXPECT_NE(eff->rectAtk.flags & GM_RECT_ACTIVE, 0u);
    // 0xFFFB has every one of the 16 bits set except 0x4, so that is the one attack bit the shot's
    // box is not immune to.
    EXPECT_EQ(eff->rectAtk.immuneBits, 0xFFFB);
    EXPECT_EQ(shot->viewMargin, 16);
    EXPECT_EQ(shot->objFlags & (GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK), 0u);
    // The gunner defeated: the shot flies on.
    g->objFlags |= GM_OBJ_KILL;
    const GM_OBJ_VEC before = shot->pos;
    runFrames(5);
    // This has to be fatal: if the shot had gone with its gunner, the pointer kept from before
    // would refer to freed work in the lines below.
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_LT(shot->pos.x, before.x);
    EXPECT_GT(shot->pos.y, before.y);
}

TEST_F(EnemyAir, TheGlowsGoAtATurnAndAreForgottenWhenTheyDie) {
    GM_OBJ_WORK* g = create(gmEneDuraxCreate, record(2, 0x1, -100, 0, 200), 1000, 200);
    ASSERT_NE(g, nullptr);
    GM_ENE_DURAX_WORK* w = durax(g);
    runFrames(3);
    ASSERT_NE(w->glow[0], nullptr);
    ASSERT_NE(w->glow[1], nullptr);
    EXPECT_EQ(w->glow[0]->parent, g);
    EXPECT_NE(w->glow[0]->objFlags & GM_OBJ_KEEP_HIDDEN, 0u);
    // One glow killed from outside: forgotten before its work is freed.
    w->glow[0]->objFlags |= GM_OBJ_DEAD;
    run();
    EXPECT_EQ(w->glow[0], nullptr);
    EXPECT_NE(w->glow[1], nullptr);
    // At the bound the turn stops and forgets the glows, and makes them again.
    g->pos.x = g->work2 - 5 * kPx;
    run();
    ASSERT_EQ(g->stateProc, gmEneDuraxTurn);
    EXPECT_EQ(w->glow[0], nullptr);
    EXPECT_EQ(w->glow[1], nullptr);
    EXPECT_EQ(w->sight.flags & GM_RECT_ACTIVE, 0u);
    for (int i = 0; i < 100 && g->stateProc == gmEneDuraxTurn; ++i)
        run();
    EXPECT_EQ(g->stateProc, gmEneDuraxPatrol);
    EXPECT_NE(g->dispFlags & GM_DISP_MIRROR_X, 0u) << "now facing left";
    EXPECT_NE(w->glow[0], nullptr);
    EXPECT_NE(w->glow[1], nullptr);
    EXPECT_NE(w->sight.flags & GM_RECT_ACTIVE, 0u);
}

TEST_F(EnemyAir, AGunnerModelWithoutItsNodesKeepsTheCapturesAtTheGunner) {
    GM_OBJ_WORK* g = create(gmEneDuraxCreate, record(2, 0x1, -10, 0, 20), 1000, 200);
    ASSERT_NE(g, nullptr);
    // The flyer's model has three nodes.
    g->model->zuObj = gmEneKindSets[GM_ENE_KIND_QUIB].sets[0].records[0].zuObj;
    testing::internal::CaptureStderr();
    runFrames(2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gmEneDurax: the model has 3 nodes, none 7"), std::string::npos) << err;
    // Element 12 is the matrix's x translation, in pixels as a float, while the position is fixed
    // point with 4096 to the pixel.
    EXPECT_FLOAT_EQ(durax(g)->node[0].mtx[12], static_cast<float>(g->pos.x) / 4096.0f);
    // The gunner gets its own model back before the tear-down deals with it.
    g->model->zuObj = gmEneKindSets[GM_ENE_KIND_DURAX].sets[0].records[0].zuObj;
}

// ---- the glass enemy ----

TEST_F(EnemyAir, AShootingFigureAppearsShootsFadesAndComesBackWithItsRecord) {
    GM_MAP_EVENT_REC* rec = record(4);
    // Saved before the figure is made, because the record's x reads 0xFF once the figure has faded
    // out and the saved value is needed to see it restored.
    const uint8_t x = rec->x;
    GM_OBJ_WORK* f = create(gmEneWaldixCreate, rec, 1000, 300);
    ASSERT_NE(f, nullptr);
    auto* w = reinterpret_cast<GM_ENE_WALDIX_WORK*>(f);
    EXPECT_NE(f->dispFlags & GM_DISP_HIDDEN, 0u);
    EXPECT_NE(f->objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
    EXPECT_EQ(f->model->layerKey, 9u);
    EXPECT_NE(f->model->drawFlagsB & GM_ENE_WALDIX_GLASS_FLAG, 0u);
    EXPECT_NE(w->kind.com.eneFlag & GM_ENE_NO_HOMING_TARGET, 0u);
    // The centres: the figure's touch box 16 px up, the player's third box at
    // his position: 97 px away it waits, 96 px away it appears.
    GM_PLY_WORK* p = player(1097, 284);
    runFrames(2);
    EXPECT_EQ(f->stateProc, gmEneWaldixWait);
    p->obj.pos.x = 1096 * kPx;
    run();
    EXPECT_EQ(f->stateProc, gmEneWaldixFadeIn);
    EXPECT_EQ(f->dispFlags & GM_DISP_HIDDEN, 0u);
    EXPECT_NE(f->dispFlags & GM_DISP_MIRROR_X, 0u) << "left of the player: flag set";
    EXPECT_NE(f->dispFlags & GM_DISP_OWN_DRAW_STATE, 0u);
    // Attacks pass while it fades in: the player's box on it does nothing.
    p->obj.pos = f->pos;
    p->obj.pos.y -= 16 * kPx;
    for (int i = 0; i < 40 && f->stateProc == gmEneWaldixFadeIn; ++i) {
        EXPECT_EQ(f->objFlags & GM_OBJ_KILL, 0u);
        // The timer is fixed point and runs to 30 px units, one for each of 30 frames: 0 gives
        // alpha 0.1, 15 * 4096 gives 0.55, and 30 * 4096 gives 1.0, where the figure's own draw
        // state is no longer needed.
        EXPECT_NEAR(f->model->drawState.alpha, 0.1f + 0.9f * w->timer / (30.0f * kPx), 1e-5f);
        run();
    }
    ASSERT_EQ(f->stateProc, gmEneWaldixShoot);
    EXPECT_FLOAT_EQ(f->model->drawState.alpha, 1.0f);
    EXPECT_EQ(f->dispFlags & GM_DISP_OWN_DRAW_STATE, 0u);
    EXPECT_EQ(f->objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
    // The player goes back to 96 px on the right, so he no longer touches the figure, whose hit
    // boxes are now live, and the shot's direction is known.
    p->obj.pos.x = 1096 * kPx;
    p->obj.pos.y = 284 * kPx;
    for (int i = 0; i < 100 && shots().empty(); ++i)
        run();
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0]->vel.x, 2 * kPx) << "toward the player";
    EXPECT_EQ(shots()[0]->pos.x - shots()[0]->frameMove.x, f->pos.x + 24 * kPx);
    for (int i = 0; i < 40 && f->stateProc == gmEneWaldixShot; ++i)
        run();
    ASSERT_EQ(f->stateProc, gmEneWaldixFadeOut);
    // The loop ends on the dead flag, while the work can still be read. After the three frames
    // below the figure is freed and its pointer is not used again.
    for (int i = 0; i < 40 && !(f->objFlags & GM_OBJ_DEAD); ++i)
        run();
    EXPECT_EQ(rec->x, 0xFF);
    runFrames(3);
    EXPECT_EQ(rec->x, x) << "released with its record restored";
    // The same record makes a second figure, which shows that the first one left nothing behind
    // that keeps it from being used again.
    GM_OBJ_WORK* again = create(gmEneWaldixCreate, rec, 1000, 300);
    ASSERT_NE(again, nullptr);
    run();
    EXPECT_EQ(again->stateProc, gmEneWaldixFadeIn) << "the player is still near";
}

TEST_F(EnemyAir, ADroppedFigureTurnsHalfRoundOnlyWhenLeftOfThePlayer) {
    for (const bool leftOfPlayer : {true, false}) {
        SCOPED_TRACE(leftOfPlayer ? "left of the player" : "right of the player");
        GM_OBJ_WORK* f = create(gmEneWaldixCreate, record(5), 1000, 300);
        ASSERT_NE(f, nullptr);
        GM_PLY_WORK* p = player(leftOfPlayer ? 1100 : 900, 284);
        // The player is 100 px away on either side, and the wait is bounded so that a figure which
        // never drops fails the assertion below instead of hanging.
        for (int i = 0; i < 40 && f->stateProc != gmEneWaldixFall; ++i)
            run();
        ASSERT_EQ(f->stateProc, gmEneWaldixFall);
        EXPECT_NE(f->moveFlags & GM_MOVE_GRAVITY, 0u);
        EXPECT_EQ(f->moveFlags & GM_MOVE_NO_TERRAIN, 0u);
        EXPECT_EQ(f->objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
        runFrames(10);
        // Half a turn is 0x8000. Ten frames leave time for a turn to finish, and the other case
        // proves that the angle stays 0 when none is due.
        EXPECT_EQ(f->angle.y, leftOfPlayer ? 0x8000 : 0);
        f->objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        gmMainWork.player = nullptr;
        runFrames(2);
    }
}

TEST_F(EnemyAir, TheRollLeavesTheGroundPastFortyFiveDegreesAndSettles) {
    GM_OBJ_WORK* f = create(gmEneWaldixCreate, record(5), 1000, 300);
    ASSERT_NE(f, nullptr);
    auto* w = reinterpret_cast<GM_ENE_WALDIX_WORK*>(f);
    f->moveFlags |= GM_MOVE_GROUND_MOTION;
    f->groundSpeed = -2 * kPx;
    // The limit itself still counts as rolling. 0xDFFF below is -0x2001, one unit beyond 45
    // degrees on the opposite slope, so the pair tests the strict comparison and both signs.
    f->moveAngle = 0x2000;  // 45 degrees: still rolling
    gmEneWaldixRoll(f);
    EXPECT_EQ(w->airborne, 0);
    f->moveAngle = 0xDFFF;  // steeper, the other way
    f->angle.z = 0xF000;
    gmEneWaldixRoll(f);
    EXPECT_EQ(w->airborne, 1);
    EXPECT_EQ(f->moveFlags & GM_MOVE_GROUND_MOTION, 0u);
    EXPECT_EQ(f->moveFlags & (GM_MOVE_ON_GROUND | GM_MOVE_NO_TERRAIN),
              GM_MOVE_ON_GROUND | GM_MOVE_NO_TERRAIN);
    // The ground speed is carried over whole as the horizontal speed, not reduced by the slope.
    EXPECT_EQ(f->vel.x, -2 * kPx);
    EXPECT_EQ(f->angle.z, 0xF400);
    // The count starts at 1 for the call above. Each call adds 0x400, so 0xF000 goes to 0xF400,
    // 0xF800, 0xFC00 and then wraps to 0, four calls in all.
    int frames = 1;
    while (f->angle.z != 0 && frames < 10) {
        gmEneWaldixRoll(f);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    for (int i = 0; i < 3; ++i) {
        gmEneWaldixRoll(f);
        EXPECT_EQ(f->moveFlags & GM_MOVE_GROUND_MOTION, 0u);
    }
    gmEneWaldixRoll(f);
    EXPECT_NE(f->moveFlags & GM_MOVE_GROUND_MOTION, 0u) << "4 frames after the angle reached 0";
    EXPECT_EQ(w->airborne, 0);
    EXPECT_EQ(f->vel.x, 0);
}

TEST_F(EnemyAir, TheGlassBindingNeedsASceneCopy) {
    // 7 is a marker: if the set-up wrote anything without a copy to draw from, the first uniform
    // would no longer hold it.
    zuSetUserUniform(0, 7.0f, 7.0f, 7.0f, 7.0f);
    KY_RENDER_TARGET* none = nullptr;
    gmEneWaldixGlassSetup(&none);
    EXPECT_FLOAT_EQ(zuGetUserUniform(0)[0], 7.0f) << "nothing bound without a copy";
    ZUS_MATRIX projection{};
    // The diagonal holds 2, 3, 4 and 5 with zeros elsewhere, so a row bound to the wrong uniform
    // would show 0 where its diagonal value is expected.
    for (int i = 0; i < 4; ++i)
        projection.m[i][i] = 2.0f + static_cast<float>(i);
    kySetProjection(&projection, 0);
    KY_RENDER_TARGET copy{};
    KY_RENDER_TARGET* some = &copy;
    gmEneWaldixGlassSetup(&some);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(zuGetUserUniform(i)[i], kyGetProjection()->m[i][i]);
}

// ---- the homing flyer ----

class QuibChase : public EnemyAir {
protected:
    GM_OBJ_WORK* flyer(int32_t x, int32_t y) {
        GM_OBJ_WORK* q = create(gmEneQuibCreate, record(10), x, y);
        // A fatal assertion is not possible in a function that returns a value, so a failed create
        // is only noted here and the null pointer is still returned.
        EXPECT_NE(q, nullptr);
        return q;
    }
    static GM_ENE_QUIB_WORK* quib(GM_OBJ_WORK* obj) {
        return reinterpret_cast<GM_ENE_QUIB_WORK*>(obj);
    }
    static int effects() {
        int n = 0;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
            if (o->stateProc == gmEneQuibEffectMain && !(o->objFlags & GM_OBJ_DEAD))
                ++n;
        return n;
    }
};

TEST_F(QuibChase, WakesWithinAHundredPixels) {
    GM_OBJ_WORK* q = flyer(1000, 300);
    GM_PLY_WORK* p = player(1101, 300);
    EXPECT_EQ(q->pos.z, 10 * kPx);
    EXPECT_NE(q->dispFlags & GM_DISP_NO_FACING, 0u);
    runFrames(3);
    EXPECT_EQ(q->stateProc, gmEneQuibIdle);
    // 101 px leaves it idle and 100 px wakes it, so the limit is inclusive; the heights are equal,
    // which makes the x distance the whole distance.
    p->obj.pos.x = 1100 * kPx;
    run();
    EXPECT_EQ(q->stateProc, gmEneQuibChaseStart);
    EXPECT_FLOAT_EQ(q->model->blendStep, 0.05f);
}

TEST_F(QuibChase, EveryHundredAndTwentyOneFramesTheChaseStartsAgain) {
    GM_OBJ_WORK* q = flyer(1000, 300);
    player(1050, 300);
    runFrames(2);
    ASSERT_EQ(q->stateProc, gmEneQuibChase);
    EXPECT_EQ(effects(), 1);
    q->moveFlags |= GM_MOVE_NO_POST;  // it stays where it is
    // The first chase has only been set up so far. Holding the flyer still keeps its distance from
    // the player constant while the calls are counted.
    q->vel = GM_OBJ_VEC{0, 0, 0};
    int frames = 0;
    while (q->stateProc == gmEneQuibChase && frames < 200) {
        // The heading is spoiled before each call so that it is certainly not of unit length when
        // the chase starts again; 4096 stands for 1.0, and the restart must bring 3 * 4096 back to
        // that.
        quib(q)->headX = 3 * kPx;  // not a unit vector
        quib(q)->headY = 0;
        gmEneQuibChase(q);
        ++frames;
    }
    // The timer is loaded with 120, and it is the call after those 120 that leaves the chase.
    EXPECT_EQ(frames, 121);
    gmEneQuibChaseStart(q);
    EXPECT_EQ(quib(q)->headX, kPx) << "renormalised";
    EXPECT_EQ(quib(q)->chaseTimer, 120);
    EXPECT_EQ(effects(), 1) << "row 6 once in a life";
}

TEST_F(QuibChase, ADeadPlayerLeavesTheHeadingAndTheTurnIsClamped) {
    GM_OBJ_WORK* q = flyer(1000, 300);
    GM_PLY_WORK* p = player(1050, 300);
    runFrames(2);
    ASSERT_EQ(q->stateProc, gmEneQuibChase);
    GM_ENE_QUIB_WORK* w = quib(q);
    // With the flag set the player is still in place and near, so the unchanged heading and turn
    // rate come from the flag and not from distance.
    p->plyFlags |= GM_PLY_FLAG_DEAD;
    w->headX = 0;
    w->headY = kPx;
    w->turnAngle = 0;
    w->turnRate = 0;
    for (int i = 0; i < 50; ++i)
        gmEneQuibChase(q);
    EXPECT_EQ(w->headX, 0);
    EXPECT_EQ(w->headY, kPx);
    EXPECT_EQ(w->turnRate, 0);
    // The player 400 px to the right of a flyer heading down (in 32 bits
    // the products would wrap to the other sign): the rate rises by 5 a
    // frame to 63, the angle to 236.
    p->plyFlags &= ~GM_PLY_FLAG_DEAD;
    // 400 px is 1638400 units; times a heading of 4096 that is 6710886400, which in 32 bits would
    // read as -1879048192 and turn the flyer the wrong way.
    p->obj.pos.x = q->pos.x + 400 * kPx;
    p->obj.pos.y = q->pos.y;
    gmEneQuibChase(q);
    EXPECT_EQ(w->turnRate, 5);
    EXPECT_EQ(w->turnAngle, 5);
    for (int i = 0; i < 30; ++i) {
        // Putting the heading back keeps the player square to the side. Otherwise the flyer would
        // turn toward him and the demand would fall before the limits were reached. At 5 a call
        // the rate needs 13 calls to reach 63, so 31 are ample.
        w->headX = 0;
        w->headY = kPx;
        gmEneQuibChase(q);
    }
    EXPECT_EQ(w->turnRate, 63);
    EXPECT_EQ(w->turnAngle, 236);
}

// ---- the shield guard ----

TEST_F(EnemyAir, TheShieldBlocksFromTheFrontAndFromAboveOnly) {
    struct Case {
        const char* what;
        int32_t dx, dy;  // player - guard, pixels (the guard faces right)
        int32_t state;
        // This is the way the player faces, not the side he stands on, which is the sign of dx.
        // Rows two and three differ in it alone: same place behind the guard, but facing left he
        // is blocked and facing right he defeats it.
        bool playerLeft;
        FX32 groundSpeed;
        int block;  // 0: defeated
        FX32 groundAfter;
    };
    // Homing states count as coming from above even at the guard's own height. For a level block,
    // speeds of 5 and -5 both become 8 px a frame and rest becomes 12, pushing the player off to
    // the right, while 10 and -10 are simply reversed.
    const Case cases[] = {
        {"jump in front from above", 10, -30, 0, true, 0, GM_ENE_PLENTH_TOP_BLOCK, 0},
        {"jump behind from above", -10, -30, 0, false, 0, 0, 0},
        {"behind from above, facing it", -10, -30, 0, true, 0, GM_ENE_PLENTH_TOP_BLOCK, 0},
        {"homing in front", 10, 0, GM_PLY_ST_HOMING, true, 0, GM_ENE_PLENTH_TOP_BLOCK, 0},
        {"homing rebound behind", -10, 0, GM_PLY_ST_HOMING_REBOUND, false, 0, 0, 0},
        {"level in front at rest", 10, 0, 0, true, 0, GM_ENE_PLENTH_SIDE_BLOCK, 12 * kPx},
        {"level in front at 5", 10, 0, 0, true, 5 * kPx, GM_ENE_PLENTH_SIDE_BLOCK, 8 * kPx},
        {"level in front at -5", 10, 0, 0, true, -5 * kPx, GM_ENE_PLENTH_SIDE_BLOCK, 8 * kPx},
        {"level in front at 10", 10, 0, 0, true, 10 * kPx, GM_ENE_PLENTH_SIDE_BLOCK, -10 * kPx},
        {"level in front at -10", 10, 0, 0, true, -10 * kPx, GM_ENE_PLENTH_SIDE_BLOCK, 10 * kPx},
        {"level behind", -10, 0, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GM_OBJ_WORK* g = create(gmEnePlenthCreate, record(7, 0x1), 1000, 300);
        ASSERT_NE(g, nullptr);
        auto* w = reinterpret_cast<GM_ENE_PLENTH_WORK*>(g);
        GM_PLY_WORK* p = player(1000 + c.dx, 300 + c.dy);
        p->stateId = c.state;
        if (c.playerLeft)
            p->obj.dispFlags |= GM_DISP_MIRROR_X;
        p->obj.groundSpeed = c.groundSpeed;
        p->obj.vel.y = -4 * kPx;
        // The handler is called with the guard's box and the player's box as the collision pass
        // would hand them over, so no frame moves either object between placing them and the
        // result.
        gmEnePlenthShield(&w->kind.com.rectDef, &p->rects[0]);
        EXPECT_EQ(w->block, c.block);
        EXPECT_EQ((g->objFlags & GM_OBJ_KILL) != 0, c.block == 0) << "defeated";
        // The homing row is left out, since its state is not 0 and this check covers the plain
        // jump only: -4 px a frame becomes -6.
        if (c.block == GM_ENE_PLENTH_TOP_BLOCK && c.state == 0) {
            EXPECT_EQ(p->obj.vel.y, -6 * kPx) << "1.5 times as fast";
        }
        if (c.block == GM_ENE_PLENTH_SIDE_BLOCK) {
            EXPECT_EQ(p->obj.groundSpeed, c.groundAfter);
            // A speed set anew comes with the facing it is set in.
            if (c.groundSpeed > -8 * kPx && c.groundSpeed < 8 * kPx) {
                EXPECT_EQ((p->obj.dispFlags & GM_DISP_MIRROR_X) != 0, c.groundAfter < 0);
            }
        }
        g->objFlags |= GM_OBJ_DEAD;
        p->obj.objFlags |= GM_OBJ_DEAD;
        gmMainWork.player = nullptr;
        runFrames(2);
    }
    // Another attacker damages.
    GM_OBJ_WORK* g = create(gmEnePlenthCreate, record(7, 0x1), 1000, 300);
    GM_HIT_RECT shot{};
    // Neither the box nor its owner enters the object list; the handler needs only an owner whose
    // class is not the player's. Class 5 is the one the gunner's shots have.
    GM_OBJ_WORK other{};
    other.category = 5;
    shot.owner = &other;
    gmEnePlenthShield(&reinterpret_cast<GM_ENE_COM_WORK*>(g)->rectDef, &shot);
    EXPECT_NE(g->objFlags & GM_OBJ_KILL, 0u);
}

TEST_F(EnemyAir, HeldContactBlocksOnceAndTheGuardRecovers) {
    GM_OBJ_WORK* g = create(gmEnePlenthCreate, record(7, 0x1, -100, 0, 200), 1000, 300);
    ASSERT_NE(g, nullptr);
    // With gravity off and no terrain the guard hangs where it was made, so contact is not lost by
    // a fall.
    g->moveFlags = (g->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    GM_PLY_WORK* p = player(1010, 290);
    p->obj.dispFlags |= GM_DISP_MIRROR_X;
    // 10 px a frame is chosen because a block reverses it: one block gives -10, and a second would
    // give 10 again, so an unchanged -10 proves there was only one.
    p->obj.groundSpeed = 10 * kPx;
    p->obj.moveFlags |= GM_MOVE_NO_POST;
    runFrames(2);
    auto* w = reinterpret_cast<GM_ENE_PLENTH_WORK*>(g);
    ASSERT_EQ(w->block, GM_ENE_PLENTH_SIDE_BLOCK);
    EXPECT_EQ(p->obj.groundSpeed, -10 * kPx);
    runFrames(3);
    EXPECT_EQ(p->obj.groundSpeed, -10 * kPx) << "held contact: no second block";
    EXPECT_EQ(g->vel.x, 0);
    EXPECT_EQ(g->objFlags & GM_OBJ_KILL, 0u);
    p->obj.pos.x = 1500 * kPx;
    for (int i = 0; i < 60 && g->stateProc != gmEnePlenthStand; ++i)
        run();
    EXPECT_EQ(g->stateProc, gmEnePlenthStand);
    EXPECT_EQ(w->block, 0);
    run();
    EXPECT_EQ(g->stateProc, gmEnePlenthWalk) << "the player is far: it walks on";
}

TEST_F(EnemyAir, TheStridePausesAndTheGuardStandsByThePlayer) {
    GM_OBJ_WORK* g = create(gmEnePlenthCreate, record(7, 0x1, -100, 0, 200), 1000, 300);
    ASSERT_NE(g, nullptr);
    player(1500, 300);
    // The motion frame is set by hand to land on the edges of the two pauses: 40 to 60 and 100 to
    // 120 stand still, ends included, and the frames beside them move at 0x400, a quarter of a
    // pixel.
    for (const auto& [frame, vx] : std::vector<std::pair<float, FX32>>{
             {39, 0x400}, {40, 0}, {60, 0}, {61, 0x400}, {100, 0}, {120, 0}, {121, 0x400}}) {
        g->model->curFrame = frame;
        gmEnePlenthWalk(g);
        EXPECT_EQ(g->vel.x, vx) << "frame " << frame;
    }
    // Copying the whole position removes the height difference, leaving x alone to make the
    // distance: 2 px squared is 4 and stops the guard, 3 px squared is 9 and sends it on.
    gmMainWork.player->pos = g->pos;
    gmMainWork.player->pos.x += 2 * kPx;  // squared distance 4
    gmEnePlenthWalk(g);
    EXPECT_EQ(g->stateProc, gmEnePlenthStand);
    gmEnePlenthStand(g);
    EXPECT_EQ(g->stateProc, gmEnePlenthStand) << "walks on only above 4";
    gmMainWork.player->pos.x += kPx;
    gmEnePlenthStand(g);
    EXPECT_EQ(g->stateProc, gmEnePlenthWalk);
    EXPECT_EQ(g->vel.x, 0x400);
}

}  // namespace

// The cues: the flyer's "Gleamor" when it wakes and when a chase starts again
// with the player within 100 px; the gunner's "Sting" with its shot; the
// guard's "Quorrindel1" with each block, none when it falls.
TEST_F(QuibChase, ItsCueSoundsOnlyWithinAHundredPixels) {
    DefaultCueNotes cues;
    cues.attach();
    // The notes are counted afresh at each use, so the expected numbers below are running totals
    // for the whole test.
    const auto gleamors = [&] {
        return std::count(cues.notes.cues.begin(), cues.notes.cues.end(), "Gleamor");
    };
    GM_OBJ_WORK* q = flyer(1000, 300);
    GM_PLY_WORK* p = player(1101, 300);
    runFrames(3);
    EXPECT_EQ(gleamors(), 0) << "asleep at 101 px";
    p->obj.pos.x = 1100 * kPx;
    run();
    ASSERT_EQ(q->stateProc, gmEneQuibChaseStart);
    EXPECT_EQ(gleamors(), 1) << "woken";
    // The chase starting again: near, the cue once more; far, none.
    gmEneQuibChaseStart(q);
    EXPECT_EQ(gleamors(), 2);
    p->obj.pos.x = 1200 * kPx;
    gmEneQuibChaseStart(q);
    EXPECT_EQ(gleamors(), 2) << "200 px away";
}

TEST_F(EnemyAir, TheShotAndTheBlocksPlayTheirCues) {
    DefaultCueNotes cues;
    cues.attach();
    const auto count = [&](const char* cue) {
        return std::count(cues.notes.cues.begin(), cues.notes.cues.end(), cue);
    };
    GM_OBJ_WORK* g = create(gmEneDuraxCreate, record(2, 0x1, -100, 0, 200), 1000, 200);
    ASSERT_NE(g, nullptr);
    GM_PLY_WORK* p = seer(1065, 300);
    for (int i = 0; i < 100 && shots().empty(); ++i)
        run();
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(count("Sting"), 1) << "with the shot";
    // The gunner and its target are removed before the second half, so no further shot can add to
    // the notes and only one player exists at a time.
    g->objFlags |= GM_OBJ_DEAD;
    p->obj.objFlags |= GM_OBJ_DEAD;
    gmMainWork.player = nullptr;
    runFrames(2);

    // A jump onto the guard's front blocks with the cue; one behind it
    // defeats it without.
    for (const int32_t dx : {10, -10}) {
        // Cleared for each pass, so the second expects 0 and does not see the first block's cue.
        cues.notes.cues.clear();
        GM_OBJ_WORK* guard = create(gmEnePlenthCreate, record(7, 0x1), 1000, 300);
        ASSERT_NE(guard, nullptr);
        GM_PLY_WORK* jumper = player(1000 + dx, 270);
        // Facing left makes this the blocked jump from the front; without the flag the jumper
        // behind faces right, which defeats the guard.
        if (dx > 0)
            jumper->obj.dispFlags |= GM_DISP_MIRROR_X;
        jumper->obj.vel.y = -4 * kPx;
        gmEnePlenthShield(&reinterpret_cast<GM_ENE_COM_WORK*>(guard)->rectDef, &jumper->rects[0]);
        EXPECT_EQ(count("Quorrindel1"), dx > 0 ? 1 : 0) << dx;
        guard->objFlags |= GM_OBJ_DEAD;
        jumper->obj.objFlags |= GM_OBJ_DEAD;
        gmMainWork.player = nullptr;
        runFrames(2);
    }
}
