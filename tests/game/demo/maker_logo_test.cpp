// The maker logo run by the sequencer on the sample archives (its logo, the
// common effects and the hero's player files as the sample has them), on the
// null device: the wait for the cue sheet, the timeline of the dashes, the
// cue and the fade by frame, the hero's x, the effect objects' lives and the
// trail parameters, then the exit to the studio logo; and the shader programs
// its models were built with, which must be those the object pass draws with.
#include <gtest/gtest.h>

#include "game/include/gm_obj_model.h"

#include <string>
#include <utility>
#include <vector>

#include "game/demo/dm_maker_logo.h"
#include "game/flow/gs_app.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_work.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_shader.h"
#include "tests/game/demo/logo_fixture.h"
#include "tools/datakit/dk_logo.h"
#include "tools/datakit/dk_stage.h"

namespace {

bool writeData(const std::string& root) {
    bool ok = dkWriteSampleLogos(root);
    for (const char* path : {"G_COM/PLY/VEL_MDL.KYB", "G_COM/PLY/VEL_TEX.KYB",
                             "G_COM/PLY/VEL_MTN.KYB", "G_COM/EFF/EFF_CMN.KYB"})
        ok = dkWriteFile(root + path, dkStageFile(path)) && ok;
    return ok;
}

// The programs that requesting the model's shaders with the object pass's
// draw words would add: none when its build requested them already (a draw
// whose program was never requested is made without a shader).
int programsNotRequested(const GM_OBJ_MODEL* model) {
    const int before = zuGetShaderRequestedCount();
    return zuRequestObjectShaders(model->zuObj, gmObjSys.runFlagsA, gmObjSys.runFlagsB) - before;
}

struct Frame {
    int32_t state, counter;
    bool running, effect;
    FX32 heroX;
    bool mirrored;
    int32_t motion;  // the hero model's current motion, -1 without a model
    bool effectModel;
};

class MakerLogo : public LogoSceneTest {
protected:
    static void SetUpTestSuite() {
        SetUpScreens(writeData);
        // A program cache as the program's device set-up makes, so that the
        // models' builds record the programs they ask for.
        ZUS_SHADER_SETTINGS settings;
        gsShaderSettings(&settings);
        shaderCache.assign(zuCalcShaderCacheSize(256), 0);
        zuInitShaderCache(&settings, shaderCache.data(), 256);
    }
    static inline std::vector<unsigned char> shaderCache;

    std::vector<Frame> run() {
        startSequencer(GS_SCENE_MAKER_LOGO);
        gsSeqSetNext(GS_SCENE_MAKER_LOGO);
        std::vector<Frame> frames;
        const DM_MAKER_LOGO_STATE* st = dmMakerLogoState();
        for (int i = 0; i < 3000 && trace().size() < 2; ++i) {
            frame();
            if (dmLogoWork(DM_LOGO_MAKER) == nullptr)
                continue;
            if (!seenBankReady && st->state == DM_MAKER_WAIT_SOUND)
                waitedWhileNotReady |= !gsSoundBankIsSeReady(&st->bank);
            frames.push_back(Frame{st->state, st->counter, (st->flags & DM_MAKER_LOGO_RUNNING) != 0,
                                   st->effect != nullptr, st->hero ? st->hero->pos.x : 0,
                                   st->hero && (st->hero->dispFlags & GM_DISP_MIRROR_X),
                                   st->hero && st->hero->model ? st->hero->model->curMotion : -1,
                                   st->effect != nullptr && st->effect->model != nullptr});
            if (st->trail != nullptr)
                param = st->trailParam;
            // The screen starts once its models are built.
            for (auto [obj, missing] :
                 {std::pair{st->hero, &heroMissing}, std::pair{st->effect, &effectMissing}})
                if (obj != nullptr && obj->model != nullptr && obj->model->zuObj != nullptr &&
                    *missing < 0)
                    *missing = programsNotRequested(obj->model);
        }
        return frames;
    }
    bool seenBankReady = false, waitedWhileNotReady = false;
    KY_TRAIL_PARAM param{};
    int heroMissing = -1, effectMissing = -1;  // -1: not seen built
};

// The first frame index at which the state is s.
int firstOf(const std::vector<Frame>& f, int32_t s) {
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i].state == s)
            return int(i);
    return -1;
}

TEST_F(MakerLogo, TheDashesCueAndFadeFollowTheTimelineThenTheStudioLogo) {
    gsCurrentPad = 2;
    const std::vector<Frame> f = run();
    EXPECT_EQ(gsCurrentPad, -1) << "the start forgets the pad";
    ASSERT_EQ(trace().size(), 2u);
    EXPECT_EQ(trace()[1], "2 -> 13");
    const int dash1 = firstOf(f, DM_MAKER_PAUSE1);
    ASSERT_GE(dash1, 0);
    EXPECT_TRUE(waitedWhileNotReady) << "the first dash waited for the cue sheet";
    for (int i = 0; i < dash1; ++i)
        EXPECT_FALSE(f[i].running) << "the logo stands still at frame " << i;
    EXPECT_TRUE(f[dash1].running);
    // The first dash: mirrored, from 608 by 121 a frame (the first step in its frame).
    EXPECT_TRUE(f[dash1].mirrored);
    EXPECT_EQ(f[dash1].motion, 70) << "the hero runs its first dash's motion";
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(f[dash1 + n].heroX, (608 - 121 * (n + 1)) << 12) << "dash frame " << n;
    // The first effect object goes 11 frames after it appeared.
    EXPECT_TRUE(f[dash1].effect);
    EXPECT_TRUE(f[dash1].effectModel) << "the first dash's effect model";
    EXPECT_TRUE(f[dash1 + 10].effect);
    EXPECT_EQ(firstOf(f, DM_MAKER_PAUSE2), dash1 + 11);
    EXPECT_FALSE(f[dash1 + 11].effect);
    const int dash2 = firstOf(f, DM_MAKER_CUE);
    EXPECT_EQ(dash2, dash1 + 11 + 26);
    EXPECT_FALSE(f[dash2].mirrored);
    EXPECT_EQ(f[dash2].motion, 9);
    EXPECT_EQ(f[dash2].heroX, (-608 + 121) << 12);
    EXPECT_TRUE(f[dash2].effect) << "the second effect object stays";
    EXPECT_TRUE(f[dash2].effectModel);
    const int hold = firstOf(f, DM_MAKER_HOLD);
    EXPECT_EQ(hold, dash2 + 11);
    const int fade = firstOf(f, DM_MAKER_WAIT_FADE);
    EXPECT_EQ(fade, hold + 180);
    EXPECT_TRUE(f[fade].effect);
    // The trail as the dash created it.
    EXPECT_EQ(param.color1[2], 1.0f);
    EXPECT_EQ(param.color1[3], 1.0f);
    EXPECT_EQ(param.color2[3], 0.0f);
    EXPECT_EQ(param.headHalfWidth, 88.0f);
    EXPECT_EQ(param.tailHalfWidth, 88.0f);
    EXPECT_EQ(param.recordTime, 35.0f);
    EXPECT_EQ(param.fadeTime, 10.0f);
    EXPECT_EQ(param.sourceZ, -65536.0f);
    EXPECT_EQ(param.maxPoints, 63);
    EXPECT_EQ(param.depthTest, 1);
    EXPECT_EQ(param.texIndex, 0) << "the last texture of the logo's list";
    // Built before the object system starts, yet for the object pass's draw words.
    EXPECT_EQ(heroMissing, 0) << "the hero's programs as the object pass draws it";
    EXPECT_EQ(effectMissing, 0) << "the effect model's programs as the object pass draws it";
}

}  // namespace
