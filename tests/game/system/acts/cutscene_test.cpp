// The cut-scene stage: its start, the script's length, the skip, the camera
// paths, the ship's moves, the lift-off shake and the player's steps.
#include "game/flow/gm_cutscene.h"
#include "game/include/gm_obj_effect.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_effect.h"
#include "library/morwell/source/library/ky_particle.h"
#include "tests/game/system/acts/acts_doubles.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_kye.h"

namespace {

// The frames between the steps: 0 to 1, 1 to 2, ... 16 to 17.
constexpr int kStepFrames[17] = {170, 30,  100, 120, 60, 80, 80,  20, 30,
                                 5,   135, 60,  60,  30, 80, 150, 140};

// The steps add up to 1350 frames.
int scriptLength() {
    int sum = 0;
    for (int n : kStepFrames)
        sum += n;
    return sum;
}

// The player has to exist before the cut scene is created. The map height of 2000 pixels is what
// the lower limit on the player's position is worked out from.
class Cutscene : public ActsTest {
protected:
    void SetUp() override {
        ActsTest::SetUp();
        makePlayer();
        gmMainWork.mapColl.pixelHeight = 2000;
    }
    // Both flags must be set; either one alone does not count as the end.
    bool ended() const {
        const uint32_t done = GM_MAIN_ACT_CLEARED | GM_MAIN_RESULT_DONE;
        return (gmMainWork.flags & done) == done;
    }
};

TEST_F(Cutscene, StartSetsUpTheStageKeepingTheNextStageFlag) {
    // Several bits are set beforehand to show that only the lowest one survives the start.
    gsGameStatus.statusFlag = 0x11F;
    gsGameStatus.lastRings = 5;
    gmMainWork.flags = GM_MAIN_NEXT_STAGE_WINDOW | GM_MAIN_ACT_CLEARED;
    gmCutsceneStart(nullptr);
    EXPECT_EQ(gsGameStatus.statusFlag, 0x1u);
    EXPECT_EQ(gsGameStatus.stageId, 29);
    EXPECT_EQ(gsGameStatus.playMode, 3);
    EXPECT_EQ(gsGameStatus.playerKind, 0);
    EXPECT_EQ(gsGameStatus.lastRings, 0);
    EXPECT_TRUE(called("gmMainStart"));
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_NEXT_STAGE_WINDOW);

    // gmMainStart is only recorded here, so the test creates the scene itself. Creation raises the
    // cut-scene flag and hides the HUD; the kill lowers the flag again.
    gmCutsceneCreate();
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_CUTSCENE);
    EXPECT_TRUE(acts.hud.flags & GM_FIX_HIDDEN);
    gmCutsceneKill();
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_CUTSCENE);
    EXPECT_EQ(gmCutsceneWork(), nullptr);
}

TEST_F(Cutscene, RunsItsScriptThenTheClosingFade) {
    gmCutsceneCreate();
    // The first frame already runs step 0, which fades in from white, places the player and makes
    // the ship. Positions are in 1/4096 of a pixel.
    frame();
    EXPECT_TRUE(called("fade 0 1 255,255,255,255 255,255,255,0 60"));
    EXPECT_EQ(ply->stateId, GM_PLY_ST_CUTSCENE);
    EXPECT_EQ(ply->obj.pos.x, 3240 * 4096);
    EXPECT_EQ(ply->motionId, 22);
    EXPECT_TRUE(acts.camera.flags & OBJ_CAMERA_HOLD);
    GM_CUTSCENE_WORK* w = gmCutsceneWork();
    ASSERT_NE(w->ship, nullptr);

    // `end` leaves out the frame run above, hence the + 1 below. The sum is 1 + 1350 + 1 + 32 =
    // 1384 frames.
    const int end = runUntil([&] { return ended(); }, 3000);
    // The first frame acts at once; the fade starts the frame after the
    // last step and runs 32 frames.
    EXPECT_EQ(end + 1, 1 + scriptLength() + 1 + 32);
    EXPECT_EQ(w->step, nullptr);
    EXPECT_EQ(callCount("fade 0 0 0,0,0,0 0,0,0,255 32"), 1);
}

TEST_F(Cutscene, StartInTheFirstFrameFadesAtOnceWhileTheStepsRunOn) {
    gmCutsceneCreate();
    // Pressed before the first frame, so the skip meets the opening fade of step 0 in the same
    // frame. Only the closing fade may start.
    press(0x10);
    frame();
    EXPECT_TRUE(called("fade 0 0 0,0,0,0 0,0,0,255 32"));
    EXPECT_EQ(ply->motionId, 22) << "step 0 ran too";
    EXPECT_EQ(runUntil([&] { return ended(); }), 32);
    EXPECT_EQ(acts.fadeStarts, 1) << "the opening fade does not take the closing one's place";
}

TEST_F(Cutscene, CameraPathReachesItsTargetInExactlyItsFrames) {
    struct Case {
        FX32 accX, accY;
        int32_t x, y;
        int frames;
    };
    const Case cases[] = {
        {0, 0, 4190, 1068, 170},
        {41, 0, 4800, 268, 135},
        {205, 205, 4190, 1068, 40},
    };
    for (const Case& c : cases) {
        GM_CAM_MOVE move;
        gmCamMoveInit(&move);
        EXPECT_EQ(move.pos.x, 3470 * 4096);
        EXPECT_EQ(move.pos.z, 0) << "the camera stays 50 in front";
        // The x acceleration comes before the record and the y acceleration after the target. The
        // zeros leave the far background's offset alone.
        gmCamMoveTo(c.accX, &move, c.x * 4096, c.y * 4096, c.accY, 0, 0, 0, c.frames);
        for (int i = 0; i < c.frames; ++i) {
            // The running flag must hold before each step and be gone straight after the last, so
            // the path can be neither shorter nor longer than asked.
            ASSERT_TRUE(move.flags & 1);
            move.proc(&move);
        }
        EXPECT_FALSE(move.flags & 1);
        // Velocities are whole units, so rounding can cost up to one unit a frame. In the first
        // case 720 pixels over 170 frames need 17347.76 units a frame; moving 17347 ends 130 units
        // short, within the allowed 170.
        EXPECT_NEAR(move.pos.x, c.x * 4096, c.frames);
        EXPECT_NEAR(move.pos.y, c.y * 4096, c.frames);
        EXPECT_EQ(move.vel.x, 0);
    }
}

TEST_F(Cutscene, OffsetPathMovesTheFarBackground) {
    GM_CAM_MOVE move;
    gmCamMoveInit(&move);
    gmCamMoveTo(0, &move, 3470 * 4096, 1068 * 4096, 0, 45 * 4096, -500 * 4096, -152, 135);
    for (int i = 0; i < 135; ++i)
        move.proc(&move);
    // The background offset is a float in pixels. The y target of -500 arrives as +500, so the
    // sign is turned on the way.
    EXPECT_NEAR(acts.far.offsetX, 45.0f, 0.05f);
    EXPECT_NEAR(acts.far.offsetY, 500.0f, 0.05f);
    gmCamOffsetDrift(&move);
    const float x = acts.far.offsetX;
    move.proc(&move);
    // After the path the drift takes 409/4096, about a tenth of a pixel, off x at each call.
    EXPECT_NEAR(acts.far.offsetX, x - 409 / 4096.0f, 1e-4);
}

TEST_F(Cutscene, ShipPathEndsAccelerationTimesFramesShort) {
    GM_OBJ_WORK* ship = gmCutsceneShipCreate(0, 0);
    ASSERT_NE(ship, nullptr);
    const int g = 135;
    gmCutsceneShipPath(ship, 4000 * 4096, 1000 * 4096, 4900 * 4096, 118 * 4096, 164, -164, g);
    EXPECT_EQ(ship->angle.y, 0x4000);
    frames(g + 1);
    EXPECT_FALSE(ship->work0 & GM_CUTSCENE_SHIP_MOVING);
    // With 164 over 135 frames the ship stops 22140 units, about 5.4 pixels, before the x target,
    // and as far beyond in y because that acceleration is negative.
    EXPECT_NEAR(ship->pos.x, 4900 * 4096 - 164 * g, g);
    EXPECT_NEAR(ship->pos.y, 118 * 4096 + 164 * g, g);

    // Clears what the first path left behind, so the second move is measured without its
    // acceleration.
    ship->accel = GM_OBJ_VEC{0, 0, 0};
    gmCutsceneShipMove(ship, 100 * 4096, 200 * 4096, 40, 318);
    const uint16_t turn = ship->angle.y;
    frames(41);
    EXPECT_EQ(ship->vel.x, 0);
    // Compared in 16 bits because the angle wraps around; 318 a frame for 40 frames is a turn of
    // 12720.
    EXPECT_EQ(static_cast<uint16_t>(ship->angle.y - turn), static_cast<uint16_t>(318 * 40));
    EXPECT_NEAR(ship->pos.x, 100 * 4096, 40);
}

// Emitter elements of the instance that still emit.
int emitting(const KY_EFFECT* effect) {
    // A finished emitter can still be linked to the effect, so the flag has to be checked as well
    // as the class.
    int n = 0;
    for (const KY_EFFECT_LINK* link = effect->firstLink; link != nullptr; link = link->next) {
        const KY_EFFECT_ELEMENT* e = link->element;
        if (kyEffectNodeClass(e->node) == KY_EFFECT_CLASS_EMITTER &&
            !(e->flags & KY_ELEMENT_FINISHED))
            ++n;
    }
    return n;
}

TEST_F(Cutscene, ShipEffectSitsThirtyBackHoldsItsMotionsAndStopsOnceTheShipLetsItGo) {
    ExactBlock effects(dkWriteSampleEffects());
    // The archive is relocated in place and must be prepared before an effect is made from it. The
    // block is local to this test, which is why the global pointer to it is reset at the end.
    ASSERT_EQ(kyArcRelocateInBlock(effects.data(), effects.size()), 1);
    kyEffectInit();
    acts.bossEffectArchive = effects.data();
    GM_OBJ_WORK* ship = gmCutsceneShipCreate(0, 0);
    ASSERT_NE(ship, nullptr);
    // The 2 is the number of frames the effect's motion is held; the third frame releases it.
    gmCutsceneShipEffect(ship, 2);
    GM_OBJ_WORK* fx = reinterpret_cast<GM_CUTSCENE_SHIP*>(ship)->effect;
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->effect, nullptr);
    ASSERT_NE(fx->effect->inst, nullptr);
    EXPECT_FLOAT_EQ(fx->effect->offset.z, -30.0f);
    EXPECT_TRUE(ship->work0 & GM_CUTSCENE_SHIP_EMIT);
    const int emitters = emitting(fx->effect->inst);
    // Without an emitter running at first, the later count of 0 would prove nothing.
    ASSERT_GT(emitters, 0);

    for (int i = 0; i < 2; ++i) {
        frame();
        EXPECT_TRUE(fx->dispFlags & GM_DISP_NO_MOTION) << "held, frame " << i;
    }
    frame();
    EXPECT_FALSE(fx->dispFlags & GM_DISP_NO_MOTION) << "the countdown is over";
    EXPECT_EQ(emitting(fx->effect->inst), emitters) << "emits while the ship lets it";

    ship->work0 &= ~GM_CUTSCENE_SHIP_EMIT;
    frame();
    EXPECT_EQ(emitting(fx->effect->inst), 0);

    // A second effect on the ship moves its own offset, not the first one's.
    gmCutsceneShipEffect(ship, 0);
    // The ship's field now names the newer effect; the first one is reachable only through `fx`.
    GM_OBJ_WORK* second = reinterpret_cast<GM_CUTSCENE_SHIP*>(ship)->effect;
    ASSERT_NE(second, fx);
    EXPECT_FLOAT_EQ(second->effect->offset.z, -30.0f);
    EXPECT_FLOAT_EQ(fx->effect->offset.z, -30.0f);
    acts.bossEffectArchive = nullptr;
}

TEST_F(Cutscene, LiftOffShakesEveryFifthFrameWeakerEachTime) {
    gmCutsceneCreate();
    GM_CUTSCENE_WORK* w = gmCutsceneWork();
    // Runs the script up to the frame in which lift-off sets the first shake strength.
    runUntil([&] { return w->camMove.shake == 8192; }, 3000);
    EXPECT_TRUE(called("motion 88"));
    GM_OBJ_WORK* rocket = gmCutscenePlyStep.rocket;
    ASSERT_NE(rocket, nullptr);
    EXPECT_FALSE(rocket->dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(ply->obj.parent, rocket);
    EXPECT_EQ(callsStartingWith("effect 4").size() + callsStartingWith("effect 5").size() +
                  callsStartingWith("effect 6").size(),
              4u);
    // Drops what the script recorded on the way, so the counts below cover only the next 150
    // frames.
    acts.calls.clear();
    frames(150);
    const std::vector<std::string> quakes = callsStartingWith("quake");
    ASSERT_EQ(quakes.size(), 23u);
    EXPECT_EQ(quakes.front(), "quake 0 8192 0");
    // Each quake is 82 weaker than the one before: after 22 drops 8192 has become 6388. At five
    // frames apart, 23 quakes span 110 frames.
    EXPECT_EQ(quakes.back(), "quake 0 " + std::to_string(8192 - 22 * 82) + " 0");
    EXPECT_EQ(callCount("cue Rocket"), 1);
}

TEST_F(Cutscene, PlayerIsKeptAboveTheMapBottom) {
    gmCutsceneCreate();
    // Step 0 places the player, so it has to run before the test moves him, or it would overwrite
    // the position.
    frame();
    ply->obj.pos.y = 3000 * 4096;
    ply->obj.vel = GM_OBJ_VEC{5, 6, 7};
    frame();
    // 3000 lies below the map's 2000 pixels, so the player is put back to 64 above the bottom, at
    // 1936, and loses his x and y speed.
    EXPECT_EQ(ply->obj.pos.y, (2000 - 64) * 4096);
    EXPECT_EQ(ply->obj.vel.x, 0);
    EXPECT_EQ(ply->obj.vel.y, 0);
}

TEST_F(Cutscene, CameraIsOnlyHeldWhileThePlayerIsInTheCutsceneState) {
    gmCutsceneCreate();
    frame();
    EXPECT_TRUE(acts.camera.flags & OBJ_CAMERA_HOLD);
    // Leaving the state is enough to drop the hold on the next frame, even though the scene itself
    // is still running.
    ply->stateId = 0;
    frame();
    EXPECT_FALSE(acts.camera.flags & OBJ_CAMERA_HOLD);
}

}  // namespace
