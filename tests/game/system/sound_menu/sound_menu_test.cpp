// The menu sound's calls into the game sound control, recorded by doubles of
// the calls it makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_sound_menu.h"

namespace {

// Holds one line of text for each logged call, in call order. The tests compare the whole list, so
// a missing, extra or reordered call fails as surely as a wrong argument.
std::vector<std::string> calls;
// Counts up only: a release gives no index back, so SetUp must set it to 0 for the next test to
// start at bgm0 again.
int freeRecord = 0;
// SetUp does not reset this, so a test that asks for readiness has to set it first.
int banksReady = 0;

// Gets the index by pointer subtraction, so r must be null or point into gsSound.bgm;
// &gsSound.bgm[1] gives "bgm1".
std::string name(const GS_BGM_PLAYER* r) {
    return r == nullptr ? "null" : "bgm" + std::to_string(r - gsSound.bgm);
}

}  // namespace

GS_SOUND_CONTROL gsSound;
GS_GAME_STATUS gsGameStatus;

void gsSoundReset() { calls.push_back("reset"); }
GS_BGM_PLAYER* gsSoundAllocBgm() {
    GS_BGM_PLAYER* r = &gsSound.bgm[freeRecord++];
    calls.push_back("alloc " + name(r));
    return r;
}
void gsSoundReleaseBgm(GS_BGM_PLAYER* r) { calls.push_back("release " + name(r)); }
void gsSoundPlayBgm(GS_BGM_PLAYER* r, const char* cue, int32_t frames) {
    calls.push_back("play " + name(r) + " " + cue + " " + std::to_string(frames));
}
void gsSoundStopBgm(GS_BGM_PLAYER* r, int32_t frames) {
    calls.push_back("stop " + name(r) + " " + std::to_string(frames));
}
void gsSoundStopAll() { calls.push_back("stop all"); }
void gsSoundKillTask() { calls.push_back("kill task"); }
void gsSoundCreateTask(uint16_t level, uint32_t priority, int group) {
    calls.push_back("task " + std::to_string(level) + " " + std::to_string(priority) + " " +
                    std::to_string(group));
}
void gsSoundBankLoadSe(GS_SOUND_BANK* bank, uint32_t priority) {
    *bank = {1, 0, 1};
    calls.push_back("load se " + std::to_string(priority));
}
void gsSoundBankLoadBgm(GS_SOUND_BANK* bank, const char* sheet, const char* archive,
                        uint32_t priority) {
    *bank = {1, 0, 2};
    calls.push_back(std::string("load bgm ") + sheet + " " + archive + " " +
                    std::to_string(priority));
}
// Answers -1 unless it gets the menu's own two banks, so the 0 and 1 the test expects also prove
// that the right banks were passed.
int gsSoundBankIsReady(const GS_SOUND_BANK* se, GS_SOUND_BANK* bgm) {
    return se == &gsSoundMenuSeBank && bgm == &gsSoundMenuBgmBank ? banksReady : -1;
}
void gsSoundBankRelease(GS_SOUND_BANK* se) {
    calls.push_back(se == &gsSoundMenuSeBank ? "release banks" : "release other");
}

namespace {

class MenuSound : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        freeRecord = 0;
        gsSound = {};
        // Without records the song starters have nothing to play on, which the song test checks
        // before its init.
        gsSoundMenuBgm = gsSoundTitleBgm = nullptr;
    }
};

TEST_F(MenuSound, BanksLoadAndReportThroughTheSoundControl) {
    gsSoundLoadBanks();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "load se 4096",
                         "load bgm SOUND/VELKODL_SNG01.CSB SOUND/VELKODL_SNG01.CPK 4096"}));
    banksReady = 0;
    EXPECT_EQ(gsSoundBanksReady(), 0);
    banksReady = 1;
    EXPECT_EQ(gsSoundBanksReady(), 1);
    calls.clear();
    gsSoundReleaseBanks();
    EXPECT_EQ(calls, (std::vector<std::string>{"release banks"}));
}

TEST_F(MenuSound, InitTakesTheMenuRecordThenTheTitleRecordAndTheVolumes) {
    // Two different volumes, set before init copies them, so that a swap of effects and music
    // would show.
    gsGameStatus.seVolume = 0.3f;
    gsGameStatus.bgmVolume = 0.7f;
    gsSoundMenuInit();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"reset", "alloc bgm0", "alloc bgm1", "task 4096 1 3"}));
    EXPECT_EQ(gsSoundMenuBgm, &gsSound.bgm[0]);
    EXPECT_EQ(gsSoundTitleBgm, &gsSound.bgm[1]);
    EXPECT_FLOAT_EQ(gsSound.seMaster, 0.3f);
    EXPECT_FLOAT_EQ(gsSound.bgmMaster, 0.7f);
}

TEST_F(MenuSound, SongStartersPickTheirRecordCueAndFade) {
    // Record 0 is free here, but the menu song needs the pointer that init sets, so the call
    // leaves no line.
    gsSoundPlayMenuSong(0);
    EXPECT_TRUE(calls.empty()) << "nothing without the menu record";
    gsSoundMenuInit();
    calls.clear();
    gsSoundPlayMenuSong(GS_MENU_SONG_WORLDMAP);
    gsSoundPlayMenuSong(GS_MENU_SONG_MENU);
    gsSoundPlayMenuSong(GS_MENU_SONG_TITLE);
    // There is no song 3: the call adds nothing to the list below, even with the record taken.
    gsSoundPlayMenuSong(3);
    gsSoundPlayTitleSong();
    // The title song stops its record with 0 frames before each play, so a repeat restarts it; the
    // menu songs play over the running one with a 32-frame fade.
    gsSoundPlayTitleSong();  // from its start again
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "play bgm0 snd_sng_worldmap 32",
                         "play bgm0 snd_sng_menu 32",
                         "play bgm0 snd_sng_title 32",
                         "stop bgm1 0",
                         "play bgm1 snd_sng_title 0",
                         "stop bgm1 0",
                         "play bgm1 snd_sng_title 0",
                     }));
}

TEST_F(MenuSound, ExitStopsEverythingAndGivesTheRecordsBackTitleFirst) {
    gsSoundMenuInit();
    calls.clear();
    // The title record, taken second, goes back first, and each record is stopped before its
    // release.
    gsSoundMenuExit();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"stop all", "kill task", "stop bgm1 0", "release bgm1",
                                        "stop bgm0 0", "release bgm0", "reset"}));
    EXPECT_EQ(gsSoundMenuBgm, nullptr);
    EXPECT_EQ(gsSoundTitleBgm, nullptr);
    // A null record counts as silent, so a caller may still ask after the exit.
    EXPECT_EQ(gsSoundIsTitleSongSilent(), 1);
}

TEST_F(MenuSound, SilentWhenNotInUseOrStopped) {
    gsSoundMenuInit();
    // The doubles never touch the flags, so the test sets them by hand. In use alone means
    // sounding; the stopped bit, or no in-use bit at all, means silent.
    gsSound.bgm[0].flags = GS_BGM_IN_USE;
    EXPECT_EQ(gsSoundIsMenuSongSilent(), 0);
    gsSound.bgm[0].flags = GS_BGM_IN_USE | GS_BGM_STOPPED;
    EXPECT_EQ(gsSoundIsMenuSongSilent(), 1);
    gsSound.bgm[1].flags = 0;
    EXPECT_EQ(gsSoundIsTitleSongSilent(), 1);
    calls.clear();
    // The stop calls go out although both records are already silent. The title fade has a fixed
    // 24 frames, while the menu song takes the caller's 12.
    gsSoundFadeOutTitleSong();
    gsSoundStopMenuSong(12);
    EXPECT_EQ(calls, (std::vector<std::string>{"stop bgm1 24", "stop bgm0 12"}));
}

}  // namespace
