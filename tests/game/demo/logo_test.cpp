// The start-up screens run by the sequencer on the sample archives, through
// the file layer, on the null device: each screen's fades, hold and exit as
// one table, the skips by frame, the notice's archive by screen shape, and a
// revisit while the textures are still built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/demo/dm_logo.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_object.h"
#include "tests/game/demo/logo_fixture.h"
#include "tools/datakit/dk_logo.h"

namespace {

// One screen fade as it was started: its colours' alphas and grey, its
// length, and the screen's hold counter in the frame it began.
struct Fade {
    int fromA, toA, grey;
    int frames;
    int counter;
    bool operator==(const Fade&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fade& f) {
    return out << "{" << f.fromA << "->" << f.toA << " grey " << f.grey << ", " << f.frames
               << " frames, at " << f.counter << "}";
}

class Logo : public LogoSceneTest {
protected:
    static void SetUpTestSuite() { SetUpScreens(dkWriteSampleLogos); }

    bool until(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames && !done(); ++i)
            frame();
        return done();
    }

    // Runs the scene under the sequencer until it has been left (the scenes
    // it leaves for do nothing), noting every fade it starts. `before` runs
    // before each frame with the hold frame it is about to run (-1 without a main task).
    std::vector<Fade> run(int scene, int screen, const std::function<void(int)>& before = {}) {
        startSequencer(scene);
        gsSeqSetNext(scene);
        std::vector<Fade> fades;
        const UR_FADE_WORK* seen = nullptr;
        float seenElapsed = 0.0f, seenLength = -1.0f;
        for (int i = 0; i < 3000 && trace().size() < 2; ++i) {
            const DM_LOGO_WORK* work = dmLogoWork(screen);
            if (before)
                before(work != nullptr ? work->counter + 1 : -1);
            frame();
            releasePad();
            work = dmLogoWork(screen);
            const UR_FADE_WORK* fade = urFadeGetWork();
            if (fade == nullptr)
                continue;
            // A new fade: another record, another length, or the count started again.
            if (fade != seen || fade->length != seenLength || fade->elapsed < seenElapsed)
                fades.push_back(Fade{int(fade->from[3]), int(fade->to[3]), int(fade->to[0]),
                                     int(fade->length), work != nullptr ? work->counter : -1});
            seen = fade;
            seenElapsed = fade->elapsed;
            seenLength = fade->length;
        }
        return fades;
    }
};

TEST_F(Logo, EachScreenFadesInHoldsFadesOutAndLeavesByItsExit) {
    struct Row {
        int scene, screen;
        std::vector<Fade> fades;
        const char* exit;
    };
    // The fade in starts before the hold (its counter is the work's 0); the
    // fade out at the hold's last frame.
    const Row rows[] = {
        {13, DM_LOGO_STUDIO, {{255, 0, 255, 60, 0}, {0, 255, 255, 60, 120}}, "13 -> 3"},
        {14, DM_LOGO_RATING, {{255, 0, 0, 60, 0}, {0, 255, 255, 60, 240}}, "14 -> 2"},
        {16, DM_LOGO_NOTICE, {{255, 0, 0, 30, 0}, {0, 255, 255, 30, 300}}, "16 -> 14"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exit);
        trace().clear();
        const std::vector<Fade> fades = run(row.scene, row.screen);
        EXPECT_EQ(fades, row.fades);
        ASSERT_EQ(trace().size(), 2u) << (trace().empty() ? "" : trace()[0]);
        EXPECT_EQ(trace()[1], row.exit);
        const DM_LOGO_MODULE* m = dmLogoModule(row.screen);
        EXPECT_EQ(m->built, 0);
        EXPECT_EQ(m->arc.state, DM_SCREEN_ARC_IDLE) << "the archive was freed";
        EXPECT_EQ(m->main, nullptr);
        urFadeEnd();
        frame();
    }
}

TEST_F(Logo, StartSkipsTheStudioLogoOnlyFromFrame30ToWhiteIn10) {
    // Start on pad 2 at counters 29 (nothing) and 30 (the cut).
    const std::vector<Fade> fades = run(13, DM_LOGO_STUDIO, [](int counter) {
        if (counter == 29 || counter == 30)
            kyPad[2].pressed = 0x10;
    });
    EXPECT_EQ(fades, (std::vector<Fade>{{255, 0, 255, 60, 0}, {0, 255, 255, 10, 30}}));
    EXPECT_EQ(trace().back(), "13 -> 3");
}

TEST_F(Logo, DecideSkipsTooButAPressBeforeFrame30IsForgotten) {
    // Decide held down only as a new press in frames 1-29 does not carry over.
    const std::vector<Fade> fades = run(13, DM_LOGO_STUDIO, [](int counter) {
        if (counter >= 1 && counter < 30)
            kyPad[0].pressed = 0x1000;
        if (counter == 50)
            kyPad[3].pressed = 0x1000;
    });
    EXPECT_EQ(fades, (std::vector<Fade>{{255, 0, 255, 60, 0}, {0, 255, 255, 10, 50}}));
}

TEST_F(Logo, TheControlsStayUntilAFaceButtonFromFrame60) {
    int longest = 0;
    const std::vector<Fade> fades = run(15, DM_LOGO_CONTROLS, [&](int counter) {
        longest = std::max(longest, counter);
        // Start and directions never skip; a face button before 60 neither.
        if (counter > 0 && counter < 900)
            kyPad[0].pressed = counter == 59 ? 0x8000 : 0x0010 | 0x000F;
        if (counter == 900)
            kyPad[1].pressed = 0x4000;
    });
    EXPECT_EQ(fades, (std::vector<Fade>{{255, 0, 255, 30, 0}, {0, 255, 255, 30, 900}}));
    EXPECT_EQ(trace().back(), "15 -> 2");
    EXPECT_GE(longest, 900);
}

TEST_F(Logo, TheNoticeLoadsItsNarrowArchiveOn960By720) {
    gsGameStatus.screenW = 960.0f;
    gsLanguage = GS_LANG_FRENCH;
    EXPECT_STREQ(dmLogoPath(DM_LOGO_NOTICE), "DEMO/NOTICE/D_NOTICE_ND_FR.KYB");
    gsGameStatus.screenW = 1280.0f;
    EXPECT_STREQ(dmLogoPath(DM_LOGO_NOTICE), "DEMO/NOTICE/D_NOTICE_FR.KYB");
    // The rating logo has only the French, Spanish and US ones; no narrow set.
    gsGameStatus.screenW = 960.0f;
    const char* rating[6] = {"US", "US", "FR", "US", "US", "SP"};
    for (int l = 0; l < 6; ++l) {
        gsLanguage = l;
        EXPECT_EQ(std::string(dmLogoPath(DM_LOGO_RATING)),
                  std::string("DEMO/LOGO/D_LOGO_RATING_") + rating[l] + ".KYB");
    }
    gsLanguage = GS_LANG_FRENCH;
    std::string loaded;
    run(16, DM_LOGO_NOTICE, [&](int) {
        const DM_LOGO_MODULE* m = dmLogoModule(DM_LOGO_NOTICE);
        if (m->arc.state == DM_SCREEN_ARC_TAKEN && m->arc.anim != nullptr)
            loaded = m->arc.archive.name;
    });
    EXPECT_EQ(loaded, "DEMO/NOTICE/D_NOTICE_ND_FR.KYB");
    EXPECT_EQ(trace().back(), "16 -> 14");
}

TEST_F(Logo, ARevisitWhileTheTexturesAreBuiltStartsTheMainStepAtOnce) {
    const DM_LOGO_MODULE* m = dmLogoModule(DM_LOGO_STUDIO);
    startSequencer(GS_SCENE_STUDIO_LOGO);
    dmLVeltStart(nullptr);
    EXPECT_NE(m->fileList, nullptr);
    EXPECT_EQ(m->main, nullptr);
    ASSERT_TRUE(until([&] { return m->main != nullptr; }));
    ASSERT_EQ(m->built, 1);
    EXPECT_EQ(m->fileList, nullptr) << "the file list ended itself";
    // The screen is left early (its task ended from outside) with the textures built.
    gsTaskKill(m->main);
    frame();
    ASSERT_EQ(m->main, nullptr);
    dmLVeltStart(nullptr);
    EXPECT_NE(m->main, nullptr) << "the main step started in the start routine";
    EXPECT_EQ(m->fileList, nullptr);
    EXPECT_EQ(m->loadList, nullptr);
    // It then runs its course and frees everything.
    ASSERT_TRUE(until([&] { return m->main == nullptr; }, 600));
    EXPECT_EQ(m->built, 0);
    EXPECT_EQ(m->arc.state, DM_SCREEN_ARC_IDLE);
}

}  // namespace
