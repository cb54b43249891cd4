// The stage sound: power-up tracks, the extra-life jingle, cross-fades, the
// after-boss song, the cue-volume ramps and the pause of all sound.
#include <string>
#include <vector>

#include "game/include/gs_game_status.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_task.h"
#include "tests/game/system/sound_stage/recording_sound.h"
#include "tests/game/system/task_fixture.h"

namespace {

// Each test begins in stage 5 with its song playing, one pass run and the log empty, so the
// expected lists hold only the calls the test itself causes.
class StageSound : public GameTaskTest {
protected:
    void SetUp() override {
        GameTaskTest::SetUp();
        sound = RecordingSound{};
        gsSound = GS_SOUND_CONTROL{};
        gsGameStatus = GS_GAME_STATUS{};
        startStage(5);
    }

    void TearDown() override {
        gmSoundExit();
        GameTaskTest::TearDown();
    }

    void startStage(int stage) {
        gsGameStatus.stageId = static_cast<uint16_t>(stage);
        gmSoundInit();
        gmSoundPlayStageMusic();
        // The pass brings the record flags in line with the cues, on which refusals and
        // cross-fades depend; then the calls of the start are dropped from the log.
        frame();
        sound.calls.clear();
    }

    void frame() { runPass(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Skips tasks marked as killed, so a task counts as gone from its kill on, even while it is
    // still linked in the list.
    static bool hasTask(const char* name) {
        KY_TASK_LIST* list = kyTaskGetMainList();
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
            if (!kyTaskIsKilled(t) && std::string(t->name) == name)
                return true;
        return false;
    }
    // Looks for the whole line anywhere in the log, for tests where the order of calls does not
    // matter.
    static bool called(const std::string& call) {
        for (const std::string& c : sound.calls)
            if (c == call)
                return true;
        return false;
    }

    GM_SOUND_STAGE& s = gmSoundStage;
};

TEST_F(StageSound, TheFourRecordsDriveMusicPlayersZeroToThree) {
    EXPECT_EQ(recordIndex(s.music), 0);
    // gsSoundAllocBgm hands out the lowest free record, so these indexes depend on the order in
    // which the stage sound takes its records.
    EXPECT_EQ(recordIndex(s.spare), 1);
    EXPECT_EQ(recordIndex(s.jingle), 2);
    EXPECT_EQ(recordIndex(s.powerUp), 3);
    EXPECT_EQ(sound.music[0].name, "snd_sng_z2a2");
    ASSERT_NE(gsSound.task, nullptr);
    EXPECT_EQ(gsSound.task->pauseLevel, 3);
    EXPECT_EQ(gsSound.task->task->priority, 0x7FFFu);
}

TEST_F(StageSound, InvincibilityMutesTheSongAndHandsItBackWithARamp) {
    gmSoundStartInvincibleMusic();
    EXPECT_EQ(s.music->cueVolume, 0.0f);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop 3 0", "play 3 snd_jin_invincible 0"}));
    // Compared as a whole: the second bit remembers that this track muted the song, and no other
    // bit may be set.
    EXPECT_EQ(s.state, GM_SOUND_INVINCIBLE_ON | GM_SOUND_POWERUP_MUTED_MUSIC);
    frame();
    gmSoundStartInvincibleMusic();  // already on
    EXPECT_EQ(sound.calls.size(), 2u);

    sound.calls.clear();
    gmSoundEndInvincibleMusic();
    EXPECT_EQ(sound.calls, std::vector<std::string>{"stop 3 30"});
    EXPECT_EQ(s.state, 0u);
    frames(15);
    // The song's ramp is as long as the track's 30-frame fade-out, so 15 passes give 15/30 = 0.5.
    EXPECT_NEAR(s.music->cueVolume, 0.5f, 1e-5f);
    frames(15);
    EXPECT_EQ(s.music->cueVolume, 1.0f);
    EXPECT_FALSE(hasTask("GM_SOUND_BFADE"));
    EXPECT_TRUE(s.powerUp->flags & GS_BGM_STOPPED) << "faded out";
}

TEST_F(StageSound, AnExtraLifeDuringInvincibilityHandsBackOnlyThePowerUpTrack) {
    gmSoundStartInvincibleMusic();
    frame();
    // The song is already muted by invincibility, so the jingle mutes the power-up track, and only
    // that one may come back.
    gmSoundPlay1upJingle();
    EXPECT_EQ(s.powerUp->cueVolume, 0.0f);
    EXPECT_EQ(sound.music[2].name, "snd_jin_1up");
    ASSERT_TRUE(hasTask("GM_SOUND_1SH"));
    frames(10);
    EXPECT_TRUE(hasTask("GM_SOUND_1SH")) << "waits while the jingle plays";

    endCue(s.jingle);
    frames(2);  // the stopped bit, then the task
    EXPECT_FALSE(hasTask("GM_SOUND_1SH"));
    EXPECT_EQ(s.state & (GM_SOUND_1UP_MUTED_MUSIC | GM_SOUND_1UP_MUTED_POWERUP), 0u);
    frames(59);
    // The ramp back takes 120 frames, so this is about half of it; the tolerance of 0.01 leaves
    // room for one step of 1/120. The 61 passes that follow complete the 120.
    EXPECT_NEAR(s.powerUp->cueVolume, 0.5f, 0.01f);
    frames(61);
    EXPECT_EQ(s.powerUp->cueVolume, 1.0f);
    EXPECT_EQ(s.music->cueVolume, 0.0f) << "the stage song stays muted";
}

TEST_F(StageSound, AnExtraLifeWithNoPowerUpHandsBackTheSong) {
    gmSoundPlay1upJingle();
    EXPECT_EQ(s.music->cueVolume, 0.0f);
    frame();
    // Another extra life restarts the jingle with the same task.
    gmSoundPlay1upJingle();
    EXPECT_TRUE(called("stop 2 0"));
    int tasks = 0;
    KY_TASK_LIST* list = kyTaskGetMainList();
    for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
        tasks += !kyTaskIsKilled(t) && std::string(t->name) == "GM_SOUND_1SH";
    // Two waiting tasks would each hand the song back when the jingle ends, so the second extra
    // life must not add one.
    EXPECT_EQ(tasks, 1);

    endCue(s.jingle);
    // Two passes for the jingle's end to be noticed, then the 120 of the ramp.
    frames(2 + 120);
    EXPECT_EQ(s.music->cueVolume, 1.0f);
    frames(1);
    EXPECT_FALSE(hasTask("GM_SOUND_BFADE"));
}

TEST_F(StageSound, DrowningWaitsForNoOtherPowerUpTrack) {
    gmSoundStartSuperMusic();
    frame();
    sound.calls.clear();
    gmSoundStartDrownMusic();
    // A refused start makes no call and sets no bit, so the test has to ask again once the super
    // track has ended.
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_FALSE(s.state & GM_SOUND_DROWN_ON);

    gmSoundEndSuperMusic();
    frames(31);
    gmSoundStartDrownMusic();
    EXPECT_EQ(sound.music[3].name, "snd_jin_obore");
    EXPECT_TRUE(s.state & GM_SOUND_DROWN_ON);
    gmSoundEndDrownMusic();
    EXPECT_TRUE(called("stop 3 15"));
}

TEST_F(StageSound, ACrossFadeWhilePausedStartsTheNewSongHeld) {
    gmSoundPauseAll();
    EXPECT_EQ(s.music->held, GS_BGM_HELD);
    EXPECT_TRUE(s.state & GM_SOUND_PAUSE_ALL);
    // Puts the paused bit into the record's flags before the cross-fade looks at the old song.
    frame();
    sound.calls.clear();
    gmSoundPlayBoss2Music();
    // The spare record is cleared first. The paused old song is cut with 0 frames instead of a
    // fade, and the new one is paused right after its play.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop 1 0", "stop 0 0",
                                                     "play 1 snd_sng_boss2 15", "pause 1"}));
    EXPECT_EQ(recordIndex(s.music), 1) << "the two records swapped";
    EXPECT_EQ(s.music->held, GS_BGM_HELD);

    gmSoundResumeAll();
    EXPECT_TRUE(called("resume 1"));
    EXPECT_EQ(s.music->held, 0);
    EXPECT_EQ(sound.music[1].cue, RecordingSound::PLAYING);
    EXPECT_EQ(s.state & (GM_SOUND_PAUSE_ALL | GM_SOUND_PAUSED_MUSIC), 0u);
}

TEST_F(StageSound, ACrossFadeFadesTheOldSongWhenItPlays) {
    gmSoundPlayFinalBossMusic();
    EXPECT_EQ(sound.calls,
              (std::vector<std::string>{"stop 1 0", "stop 0 15", "play 1 snd_sng_final 15"}));
    EXPECT_EQ(s.music->cueVolume, 1.0f);
}

TEST_F(StageSound, SpeedUpSongs) {
    gmSoundPlaySpeedUpMusic();
    EXPECT_EQ(sound.music[1].name, "snd_sng_z2a2_speedup");
    // The running stage has to give its records back before startStage takes them anew.
    gmSoundExit();
    startStage(7);
    gmSoundPlaySpeedUpMusic();
    EXPECT_EQ(sound.music[1].name, "snd_sng_boss1") << "a boss stage has no faster song";
}

TEST_F(StageSound, TheAfterBossSongFollowsAfterItsWait) {
    gmSoundExit();
    startStage(3);
    gmSoundStartAfterBossMusic();
    gmSoundStartAfterBossMusic();  // the wait is running
    // The wait is 180 passes, and this stops one short. The 20 passes under pause do not count, so
    // the single pass after the resume is the 180th and starts the song. The second start call
    // above must not begin the wait anew, or the song would still come at the same pass only by
    // luck of the timing.
    frames(179);
    EXPECT_FALSE(called("play 1 snd_sng_z1a3 30"));
    // Pause-all holds the wait.
    gmSoundPauseAll();
    frames(20);
    EXPECT_FALSE(called("play 1 snd_sng_z1a3 30"));
    gmSoundResumeAll();
    frame();
    EXPECT_TRUE(called("play 1 snd_sng_z1a3 30"));
    EXPECT_FALSE(hasTask("GM_SOUND_WB"));

    gmSoundExit();
    startStage(16);
    gmSoundStartAfterBossMusic();
    // Stage 16 has no song to follow the boss, so not even the wait begins.
    EXPECT_FALSE(hasTask("GM_SOUND_WB"));
}

TEST_F(StageSound, RampsAreRefusedWhileTheSongIsSilentOrHeld) {
    s.music->cueVolume = 0.0f;
    gmSoundPauseAll();
    // Lets the sound task set the paused bit. Below, the hold is lifted first and the cue ended,
    // so that the second refusal can only come from the silence.
    frame();
    gmSoundFadeVolume(&s.music, 0.0f, 1.0f, 10);
    EXPECT_FALSE(hasTask("GM_SOUND_BFADE")) << "held";
    gmSoundResumeAll();
    endCue(s.music);
    frame();
    gmSoundFadeVolume(&s.music, 0.0f, 1.0f, 10);
    EXPECT_FALSE(hasTask("GM_SOUND_BFADE")) << "not playing";
}

TEST_F(StageSound, ANewRampOnARecordReplacesItsOldOne) {
    gmSoundFadeVolume(&s.music, 0.0f, 1.0f, 100);
    frames(10);
    // The first ramp still has most of its 100 frames to go. If it lived on, its task would still
    // be found below and would go on writing the volume.
    gmSoundFadeVolume(&s.music, 1.0f, 0.5f, 0);  // at least one frame
    frame();
    EXPECT_EQ(s.music->cueVolume, 0.5f);
    EXPECT_FALSE(hasTask("GM_SOUND_BFADE"));
}

TEST_F(StageSound, TheClearJinglesFadeTheMusicOut) {
    gmSoundPlay1upJingle();
    sound.calls.clear();
    gmSoundPlayFinalClearJingle();
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop 0 15", "stop 3 15", "stop 2 0",
                                                     "play 2 snd_jin_clear 0"}));
    // Left alive, the extra life's task would take the end of the clear jingle, on the same
    // record, for its own and bring the music back.
    EXPECT_FALSE(hasTask("GM_SOUND_1SH"));
}

TEST_F(StageSound, ExitStopsAndReleasesTheRecords) {
    gmSoundPlay1upJingle();
    gmSoundFadeVolume(&s.powerUp, 0.0f, 1.0f, 10);
    gmSoundStartAfterBossMusic();
    sound.calls.clear();
    gmSoundExit();
    // All sound and its task stop first; then each record is stopped before its release, the
    // jingle first and the power-up track last.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{
                               "stop all", "kill sound task", "stop 2 0", "release 2", "stop 0 0",
                               "release 0", "stop 1 0", "release 1", "stop 3 0", "release 3"}));
    EXPECT_FALSE(hasTask("GM_SOUND_1SH"));
    EXPECT_FALSE(hasTask("GM_SOUND_BFADE"));
    EXPECT_FALSE(hasTask("GM_SOUND_WB"));
    EXPECT_EQ(s.music, nullptr);
    EXPECT_EQ(gsSound.task, nullptr);
    startStage(5);  // for the teardown's exit
}

}  // namespace
