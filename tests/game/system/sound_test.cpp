// Game sound control over the real sound manager and the sample banks: the
// effect and music records, fades, masters, "GS_SND_MAIN" and bank readiness.
#include <gtest/gtest.h>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "tests/morwell/sound_fixture.h"

namespace {

// Each test starts with both banks loaded and the sound state reset, so a cue can be played in its
// first line. The effect bank stays loaded until TearDown, which switches the sound off before it
// releases the bank.
class GameSound : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The control block is a global, so it is cleared first; records, masks and masters left
        // by the previous test would otherwise show up in this one.
        gsSound = GS_SOUND_CONTROL{};
        gsSoundBankLoadSe(&se, 4096);
        gsSoundBankLoadBgm(&bgm, GS_SOUND_BGM_BANK_FILE, GS_SOUND_BGM_ARCHIVE_FILE, 4096);
        // ASSERT_TRUE leaves SetUp at once when the banks don't become ready, so gsSoundReset is
        // not reached and the test body does not run. TearDown still does.
        ASSERT_TRUE(runUntil([this] { return gsSoundBankIsReady(&se, &bgm) != 0; }));
        gsSoundReset();
    }
    void TearDown() override {
        gsSoundOff();
        gsSoundBankRelease(&se);
        SoundTest::TearDown();
    }
    // One game frame: the system server, then GS_SND_MAIN.
    static void soundFrame() {
        // The system server goes first, so gsSoundMain sees the player states of this frame. Tests
        // that need an exact number of fade steps call gsSoundMain alone instead.
        kySystemServer();
        gsSoundMain(nullptr);
    }
    // Frames until the record's music player reads `status`.
    static bool bgmReaches(const GS_BGM_PLAYER* r, CriAuPlayerStatus status) {
        // The record holds only an index; the player itself belongs to the sound manager. The wait
        // does not count fade steps: a fade asked for before it still has fadeCount 0 afterwards.
        CriAuPlayer* p = kySoundGetManager()->players[r->playerIndex];
        return runUntil([p, status] { return p->GetStatus(nullptr) == status; });
    }

    GS_SOUND_BANK se{}, bgm{};
};

TEST_F(GameSound, NoRecordMeansTheDefaultRecordZero) {
    EXPECT_EQ(gsSound.seDefault, &gsSound.se[0]);
    // Bit n of seMask marks record n as held. Bit 0 is set from the reset on, so the first
    // allocation gives record 1.
    EXPECT_EQ(gsSound.seMask, 1u);
    gsSoundPlaySe(nullptr, "Ok");
    EXPECT_EQ(gsSound.se[0].flags, GS_SE_ACTIVE | GS_SE_PLAYING);
    EXPECT_EQ(gsSound.se[0].player->GetStatus(nullptr), CRIAUPLAYER_STATUS_PLAYING);
    // Both measurements start at the beginning of the cue, so they cover the same stretch of it
    // and can be compared. A second copy on top of the first would raise the level.
    const double once = rms(mix(2400));
    gsSoundPlaySe(nullptr, "Ok");  // restarts: one cue sounds, not two
    EXPECT_NEAR(rms(mix(2400)), once, 0.01);
    // With the keep bit the record keeps it through the rewind.
    gsSound.se[0].flags |= GS_SE_KEEP;
    gsSoundPlaySe(nullptr, "Ok");
    EXPECT_EQ(gsSound.se[0].flags, GS_SE_ACTIVE | GS_SE_PLAYING | GS_SE_KEEP);
}

TEST_F(GameSound, EndedOneShotClearsItsRecordUnlessKept) {
    GS_SE_PLAYER* a = gsSoundAllocSe();
    GS_SE_PLAYER* b = gsSoundAllocSe();
    EXPECT_EQ(a, &gsSound.se[1]);
    gsSoundPlaySe(a, "Ok");
    // The keep bit is set before the play call, because playing rewinds the record and only this
    // bit is carried through.
    b->flags |= GS_SE_KEEP;
    gsSoundPlaySe(b, "Cancel");
    soundFrame();
    EXPECT_EQ(a->flags, GS_SE_ACTIVE | GS_SE_PLAYING);
    mix(48000);  // both 0.2 s cues end
    soundFrame();
    // The record without the keep bit is emptied by the first frame after its cue ends. That does
    // not free it: bit 1 of the mask (value 2) stays set, so the same pointer can be played again
    // below.
    EXPECT_EQ(a->flags, 0u);
    EXPECT_EQ(a->volume, 0.0f);
    EXPECT_TRUE(gsSound.seMask & 2u);  // the owner still holds it
    // The kept record loses nothing and gains GS_SE_STOPPED, which is how its owner can tell that
    // the cue is over.
    EXPECT_EQ(b->flags, GS_SE_ACTIVE | GS_SE_PLAYING | GS_SE_KEEP | GS_SE_STOPPED);
    gsSoundPlaySe(a, "Ok");
    EXPECT_TRUE(a->flags & GS_SE_ACTIVE);
    gsSoundReleaseSe(a);
    EXPECT_FALSE(gsSound.seMask & 2u);
}

TEST_F(GameSound, TheThirtyThirdRecordIsTheSharedFallback) {
    // Record 0 is already held, so the loop starts at 1 and takes the rest in ascending order
    // until all 32 mask bits are set.
    for (int i = 1; i < GS_SOUND_NUM_SE; ++i)
        EXPECT_EQ(gsSoundAllocSe(), &gsSound.se[i]);
    EXPECT_EQ(gsSound.seMask, 0xFFFFFFFFu);
    GS_SE_PLAYER* f = gsSoundAllocSe();
    // The fallback has no bit in the mask. Its flags alone show its use: allocation leaves it with
    // GS_SE_ACTIVE, release brings it to 0, and the full mask is the same before and after.
    EXPECT_EQ(f, &gsSound.seFallback);
    EXPECT_EQ(f->flags, GS_SE_ACTIVE);
    gsSoundPlaySe(f, "Jump");
    EXPECT_EQ(gsSoundAllocSe(), f);  // shared: rewound, its cue released
    EXPECT_EQ(f->player->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    gsSoundReleaseSe(f);
    EXPECT_EQ(f->flags, 0u);
    EXPECT_EQ(gsSound.seMask, 0xFFFFFFFFu);
}

TEST_F(GameSound, MusicFadesInOnceItPlaysAndOutToAStop) {
    GS_BGM_PLAYER* r = gsSoundAllocBgm();
    ASSERT_EQ(r, &gsSound.bgm[0]);
    gsSoundPlayBgm(r, "snd_sng_title", 4);
    CriAuPlayer* p = kySoundGetManager()->players[0];
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_PREP);
    // While the stream prepares the factor stays 0 and nothing is counted.
    std::vector<float> factors;
    // At most 3000 turns with a sleep of 1 ms each. The loop ends with the first factor taken
    // while the player reads PLAYING; if that never happens the list lacks this entry and the
    // comparison below fails.
    for (int i = 0; i < 3000 && factors.empty(); ++i) {
        soundFrame();
        if (p->GetStatus(nullptr) == CRIAUPLAYER_STATUS_PLAYING) {
            factors.push_back(r->fadeFactor);
        } else {
            EXPECT_EQ(r->fadeFactor, 0.0f);
            EXPECT_EQ(r->fadeCount, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    for (int i = 0; i < 5; ++i) {
        soundFrame();
        factors.push_back(r->fadeFactor);
    }
    // A fade over 4 frames gives n/4 on its frame n: 0, 0.25, 0.5, 0.75, 1, and then it stays at
    // 1. Quarters are exact in a float, so the values can be compared with ==.
    EXPECT_EQ(factors, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    EXPECT_EQ(r->fadeMode, GS_SOUND_FADE_NONE);

    gsSoundStopBgm(r, 4);
    factors.clear();
    for (int i = 0; i < 5; ++i) {
        soundFrame();
        factors.push_back(r->fadeFactor);
    }
    // The fade out counts the same way from the other end, 1 - n/4, so its first frame still has
    // the full factor. The fifth frame reaches 0 and stops the player in that same frame.
    EXPECT_EQ(factors, (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(p->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    soundFrame();
    EXPECT_TRUE(r->flags & GS_BGM_STOPPED);
}

TEST_F(GameSound, AFadeOutAskedWhilePreparingStartsCountingWhenTheCuePlays) {
    GS_BGM_PLAYER* r = gsSoundAllocBgm();
    gsSoundPlayBgm(r, "snd_sng_menu", 0);
    gsSoundStopBgm(r, 30);
    soundFrame();
    EXPECT_EQ(r->fadeFactor, 0.0f);
    EXPECT_EQ(r->fadeCount, 0);
    ASSERT_TRUE(bgmReaches(r, CRIAUPLAYER_STATUS_PLAYING));
    // gsSoundMain is called directly so that exactly one step is counted. The factor is taken
    // before the count moves on: 1 - 0/30 = 1 with the count then at 1, and 1 - 1/30 on the next
    // call.
    gsSoundMain(nullptr);
    EXPECT_EQ(r->fadeFactor, 1.0f);
    EXPECT_EQ(r->fadeCount, 1);
    gsSoundMain(nullptr);
    EXPECT_FLOAT_EQ(r->fadeFactor, 1.0f - 1.0f / 30.0f);
}

TEST_F(GameSound, PausingAFadingRecordStopsItAndKeepsItsVolume) {
    GS_BGM_PLAYER* r = gsSoundAllocBgm();
    GS_BGM_PLAYER* q = gsSoundAllocBgm();
    gsSoundPlayBgm(r, "snd_sng_title", 0);
    gsSoundPlayBgm(q, "snd_sng_menu", 0);
    ASSERT_TRUE(bgmReaches(r, CRIAUPLAYER_STATUS_PLAYING));
    ASSERT_TRUE(bgmReaches(q, CRIAUPLAYER_STATUS_PLAYING));
    gsSoundStopBgm(r, 10);
    // Five steps of a 10-frame fade out give 1.0, 0.9, 0.8, 0.7 and 0.6.
    for (int i = 0; i < 5; ++i)
        gsSoundMain(nullptr);
    EXPECT_FLOAT_EQ(r->fadeFactor, 0.6f);
    gsSoundPauseBgm(r);
    gsSoundPauseBgm(q);
    // Pausing in the middle of a fade moves the factor reached, 0.6, into the record's volume and
    // ends the fade. The player is stopped, not paused; only q, which was not fading, can be
    // resumed.
    EXPECT_FLOAT_EQ(r->volume, 0.6f);
    EXPECT_EQ(r->fadeMode, GS_SOUND_FADE_NONE);
    EXPECT_EQ(r->fadeFactor, 0.0f);
    CriAuPlayer* pr = kySoundGetManager()->players[r->playerIndex];
    CriAuPlayer* pq = kySoundGetManager()->players[q->playerIndex];
    EXPECT_EQ(pr->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    EXPECT_FALSE(pr->IsPaused(nullptr));
    EXPECT_TRUE(pq->IsPaused(nullptr));
    gsSoundMain(nullptr);
    EXPECT_TRUE(q->flags & GS_BGM_PAUSED);
    gsSoundResumeBgm(q);
    EXPECT_FALSE(pq->IsPaused(nullptr));
    EXPECT_EQ(q->fadeFactor, 1.0f);
}

TEST_F(GameSound, VolumesReachTheVoicesThroughTheMasters) {
    gsSoundPlaySe(nullptr, "Ok");
    const double full = rms(mix(1200));
    // The setter takes a scale of ten, so 5.0 becomes a master of 0.5. With the cue volume of 0.5
    // the expected level is 0.5 * 0.5 = 0.25 of the full one.
    gsSoundSetSeVolume(5.0f);
    gsSound.se[0].cueVolume = 0.5f;
    gsSoundMain(nullptr);
    mix(128);  // the gain ramps over one block
    EXPECT_NEAR(rms(mix(1200)), full * 0.25, full * 0.02);
    gsSoundSetSeVolume(7.0f);
    EXPECT_FLOAT_EQ(gsSound.seMaster, 0.7f);
    // The setters write the scaled value to the game status as well as to the master, so the two
    // must agree after each call.
    EXPECT_FLOAT_EQ(gsGameStatus.seVolume, 0.7f);
    gsSoundSetBgmVolume(0.0f);
    EXPECT_EQ(gsSound.bgmMaster, 0.0f);
    EXPECT_EQ(gsGameStatus.bgmVolume, 0.0f);
}

TEST_F(GameSound, StopAllSilencesEveryPlayer) {
    GS_SE_PLAYER* a = gsSoundAllocSe();
    gsSoundPlaySe(a, "Lorry");
    gsSoundPlaySe(nullptr, "Ok");
    GS_BGM_PLAYER* r = gsSoundAllocBgm();
    gsSoundPlayBgm(r, "snd_sng_title", 0);
    // The music must really be playing before the stop, or a player still preparing would be all
    // that is tested.
    ASSERT_TRUE(bgmReaches(r, CRIAUPLAYER_STATUS_PLAYING));
    gsSoundStopAll();
    EXPECT_EQ(a->player->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    EXPECT_EQ(gsSound.se[0].player->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    EXPECT_EQ(kySoundGetManager()->players[0]->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);
    // The first block is thrown away, since a stopped cue ends in a short fade; silence is
    // expected only after it.
    mix(512);
    EXPECT_EQ(rms(mix(512)), 0.0);
}

TEST_F(GameSound, PauseAllAndResumeAllOfEffects) {
    GS_SE_PLAYER* a = gsSoundAllocSe();
    GS_SE_PLAYER* b = gsSoundAllocSe();
    gsSoundPlaySe(a, "Lorry");
    gsSoundPlaySe(b, "Gear");
    // Effect b is put into a fade out and a is left alone, so one call to gsSoundPauseAllSe meets
    // both cases: a is paused and can go on, b is stopped for good.
    gsSoundStopSe(b, 10);
    gsSoundMain(nullptr);
    gsSoundPauseAllSe();
    EXPECT_TRUE(a->player->IsPaused(nullptr));
    EXPECT_EQ(b->player->GetStatus(nullptr), CRIAUPLAYER_STATUS_STOP);  // it was fading out
    mix(512);  // the stopped cue's short fade
    EXPECT_EQ(rms(mix(512)), 0.0);
    gsSoundResumeAllSe();
    EXPECT_FALSE(a->player->IsPaused(nullptr));
    EXPECT_EQ(a->fadeFactor, 1.0f);
    EXPECT_GT(rms(mix(512)), 0.05);
}

TEST_F(GameSound, TheTaskTakesTheStatusVolumesAndForgetsItselfWhenKilled) {
    gsGameStatus.seVolume = 0.3f;
    gsGameStatus.bgmVolume = 0.4f;
    // The arguments are the pause level, the priority and the group index: index 5 becomes the
    // group bit 1 << 5 = 0x20, which the kill below uses to find the task.
    gsSoundCreateTask(3, 0x7FFF, 5);
    ASSERT_NE(gsSound.task, nullptr);
    EXPECT_EQ(gsSound.seMaster, 0.3f);
    EXPECT_EQ(gsSound.bgmMaster, 0.4f);
    EXPECT_STREQ(gsSound.task->task->name, "GS_SND_MAIN");
    EXPECT_EQ(gsSound.task->task->groupMask, 0x20u);
    EXPECT_EQ(gsSound.task->task->attrMask, 2u);
    EXPECT_EQ(gsSound.task->task->priority, 0x7FFFu);
    EXPECT_EQ(gsSound.task->pauseLevel, 3);
    kyTaskKillByGroup(kyTaskGetMainList(), 0x20, 0, 2);
    // The kill comes from the task list and not from gsSoundKillTask, yet gsSound.task must be
    // null after the next frame, or later calls would use a task that is gone.
    frame();
    EXPECT_EQ(gsSound.task, nullptr);
    gsSoundKillTask();  // nothing left to kill
}

TEST_F(GameSound, BanksAreReadyByTheRule) {
    // A cleared bank has nothing requested and so counts as ready; code that waits for it is not
    // held up.
    GS_SOUND_BANK none{};
    EXPECT_TRUE(gsSoundBankIsBgmReady(&none));
    GS_SOUND_BANK passed{1, 7, 2};
    EXPECT_TRUE(gsSoundBankIsBgmReady(&passed));
    // The fixture's music bank was cleared once ready.
    EXPECT_EQ(bgm.requested, 0);
    EXPECT_EQ(bgm.slot, 0);

    gsSoundOff();
    gsSoundBankRelease(&se);
    EXPECT_EQ(se.slot, 0);
    gsSoundBankLoadSe(&se, 4096);
    gsSoundBankLoadBgm(&bgm, "SOUND/NONE.CSB", GS_SOUND_BGM_ARCHIVE_FILE, 4096);
    testing::internal::CaptureStderr();
    // A fixed number of frames is run because the music load is meant to fail, so there is no
    // ready state to wait for. The captured stderr text is dropped to keep it out of the test
    // output.
    for (int i = 0; i < 50; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gsSoundBankIsSeReady(&se));
    EXPECT_EQ(kySoundGetManager()->bindStatus, KY_SOUND_BOUND);
    EXPECT_EQ(kySoundGetManager()->loadStatus[2], KY_SOUND_LOAD_FAILED);
    // The combined check needs both banks. The effects are ready, but the failed music load keeps
    // its request set, so the pair stays not ready.
    EXPECT_FALSE(gsSoundBankIsReady(&se, &bgm));  // the music sheet failed
    EXPECT_EQ(bgm.requested, 1);
    // The sound was switched off above; it is set up again here so that TearDown finds the state
    // it expects.
    gsSoundReset();
}

}  // namespace
