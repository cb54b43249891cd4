// The player's states played on the sample act from a scripted pad, with
// the sample's models and motions (so motions end as they do in a play),
// each run traced frame by frame and compared with a kept trace; one run
// played twice gives the identical trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/gm_main.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_map_obj.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/stage/stage_harness.h"

namespace {

constexpr int32_t kStandY = 370;  // standing on the sample act's floor

class PlayerPlay : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        if (HasFatalFailure())
            return;
        storeSampleFiles();
        buildSets();
        world_ = std::make_unique<CollWorld>(dkCollSampleTiles(), dkSampleActGrid(0),
                                             dkSampleActGrid(1));
        gmMainWork.mapColl = world_->info();
        usePlayObjectHooks();
        kyPad[0] = KY_PAD{};
        gsCurrentPad = 0;
        gsGameStatus.statusFlag |= GS_STATUS_MENU_START;
    }
    void TearDown() override {
        kyPad[0] = KY_PAD{};
        gsCurrentPad = -1;
        PlayerWorld::TearDown();
        objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{});
        world_.reset();
        gsGameStatus = GS_GAME_STATUS{};
    }

    // A player standing at x; the pad holds each word of `pad` for a frame
    // and nothing after it; `each` runs before every frame. The trace of
    // `count` frames; the player is gone afterwards.
    std::string play(int32_t x, const std::vector<uint16_t>& pad, int count,
                     const std::function<void(GM_PLY_WORK*, int)>& each = nullptr) {
        gmMainWork.checkpointX = x * kPixel;
        gmMainWork.checkpointY = kStandY * kPixel;
        GM_PLY_WORK* p = createPlayer();
        std::string text;
        for (int frame = 0; frame < count; ++frame) {
            kyPad[0].held = frame < static_cast<int>(pad.size()) ? pad[frame] : 0;
            if (each)
                each(p, frame);
            this->frame();
            text += line(frame, p);
        }
        p->obj.objFlags |= GM_OBJ_DEAD;
        frames(4);
        return text;
    }

    static std::string line(int frame, const GM_PLY_WORK* p) {
        const GM_OBJ_WORK& o = p->obj;
        char text[320];
        std::snprintf(text, sizeof text,
                      "%3d pos=(%d,%d) gs=%d vel=(%d,%d) st=%d mo=%d ply=0x%08x move=0x%08x "
                      "body=0x%04x face=%c key=0x%04x\n",
                      frame, o.pos.x, o.pos.y, o.groundSpeed, o.vel.x, o.vel.y, p->stateId,
                      p->motionId, p->plyFlags, o.moveFlags, o.angle.z,
                      (o.dispFlags & GM_DISP_MIRROR_X) ? 'L' : 'R', p->keyHeld);
        return text;
    }

    // `count` frames of one pad word.
    static std::vector<uint16_t> hold(std::vector<uint16_t> pad, uint16_t word, int count) {
        pad.insert(pad.end(), static_cast<size_t>(count), word);
        return pad;
    }

    std::unique_ptr<CollWorld> world_;
};

TEST_F(PlayerPlay, StandWalkBrakeTurnAndTheSameRunTwice) {
    std::vector<uint16_t> pad = hold({}, 0, 10);
    pad = hold(pad, KY_PAD_RIGHT, 130);
    pad = hold(pad, KY_PAD_LEFT, 40);
    const std::string first = play(1100, pad, 220);
    EXPECT_EQ(first, play(1100, pad, 220));
    compareWithGolden("player_walk_brake_turn.txt", first);
}

TEST_F(PlayerPlay, CrouchSpinDashRollAndStop) {
    std::vector<uint16_t> pad = hold({}, KY_PAD_DOWN, 12);
    pad = hold(pad, KY_PAD_DOWN | KY_PAD_A, 1);
    pad = hold(pad, KY_PAD_DOWN, 6);
    pad = hold(pad, KY_PAD_DOWN | KY_PAD_A, 1);
    pad = hold(pad, KY_PAD_DOWN, 20);
    compareWithGolden("player_spindash_roll.txt", play(1150, pad, 220));
}

TEST_F(PlayerPlay, FullAndEarlyJumpsAndTheAirDash) {
    std::vector<uint16_t> pad = hold({}, 0, 5);
    pad = hold(pad, KY_PAD_A, 45);  // a full jump
    pad = hold(pad, 0, 40);
    pad = hold(pad, KY_PAD_A, 5);  // let go early
    pad = hold(pad, 0, 50);
    pad = hold(pad, KY_PAD_A, 4);  // a jump, then a press in the air: the air dash
    pad = hold(pad, 0, 4);
    pad = hold(pad, KY_PAD_A, 1);
    compareWithGolden("player_jumps_air_dash.txt", play(150, pad, 220));
}

TEST_F(PlayerPlay, TheThreeTeetersAtThePit) {
    std::string text;
    text += play(642, {}, 20);  // facing right, no ground under the near edge
    text += play(641, {}, 20);  // the near edge still on the floor
    text += play(642, {}, 20, [](GM_PLY_WORK* p, int frame) {
        if (frame == 0)
            p->obj.dispFlags |= GM_DISP_MIRROR_X;
    });
    compareWithGolden("player_teeters.txt", text);
}

TEST_F(PlayerPlay, PushAtTheWall) {
    // The wall stands on collision layer 0 only.
    const std::string text = play(1370, hold({}, KY_PAD_RIGHT, 70), 80, [](GM_PLY_WORK* p, int) {
        p->obj.objFlags &= ~GM_OBJ_COLL_LAYER1;
    });
    compareWithGolden("player_push.txt", text);
}

TEST_F(PlayerPlay, HurtThrowBackAndDeathByThePit) {
    std::string text;
    text += play(300, {}, 60, [](GM_PLY_WORK* p, int frame) {
        if (frame == 5)
            gmPlyChangeStateAndEnter(&p->obj, GM_PLY_ST_HURT);
    });
    text += play(300, {}, 60, [](GM_PLY_WORK* p, int frame) {
        if (frame == 5) {
            p->plyFlags |= GM_PLY_FLAG_MIN_SPEED;
            gmPlyChangeStateAndEnter(&p->obj, GM_PLY_ST_HURT);
        }
    });
    text += play(560, hold({}, KY_PAD_RIGHT, 100), 110);
    compareWithGolden("player_hurt_death.txt", text);
}

TEST_F(PlayerPlay, TheTransformationAndTheClearRun) {
    gsGameStatus.statusFlag |= GS_STATUS_ALL_SPECIAL;
    std::vector<uint16_t> pad = hold({}, 0, 5);
    pad = hold(pad, KY_PAD_X, 1);
    std::string text = play(300, pad, 155, [](GM_PLY_WORK* p, int frame) {
        if (frame == 0)
            p->rings = 50;
    });
    text += play(300, {}, 110, [](GM_PLY_WORK* p, int frame) {
        if (frame == 3)
            gmPlyChangeStateAndEnter(&p->obj, GM_PLY_ST_CLEAR_RUN);
    });
    compareWithGolden("player_transform_clear_run.txt", text);
}

TEST_F(PlayerPlay, FreezeAutoWalkGoalLockAndTheScriptedRun) {
    std::string text;
    text += play(300, {}, 90, [](GM_PLY_WORK* p, int frame) {
        if (frame == 3)
            gmPlyFreeze(&p->obj, 360 * kPixel, 0);
    });
    text += play(300, {}, 90, [](GM_PLY_WORK* p, int frame) {
        if (frame == 3)
            gmPlyAutoWalkTo(&p->obj, 330 * kPixel, 390 * kPixel);
    });
    // Without a camera the run right ends 128 pixels past half the view.
    text += play(150, hold({}, KY_PAD_RIGHT, 40), 90, [](GM_PLY_WORK* p, int frame) {
        if (frame == 30)
            gmPlyGoalLock(&p->obj);
    });
    compareWithGolden("player_scripted.txt", text);
}

}  // namespace
