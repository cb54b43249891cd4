// The menu music player's calls into the menu sound, frame by frame, for
// sequences of requests, against a double that keeps each record sounding
// until it is stopped or its fade-out has run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/demo/dm_snd_bgm.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_sound_menu.h"
#include "tests/game/system/task_fixture.h"

// The sound state shared by both sides of the test: the doubles below write it and the music
// player works on it. The two record pointers are null until `gsSoundMenuInit` and again after
// `gsSoundMenuExit`.
GS_SOUND_CONTROL gsSound;
GS_GAME_STATUS gsGameStatus;
GS_BGM_PLAYER* gsSoundMenuBgm = nullptr;
GS_BGM_PLAYER* gsSoundTitleBgm = nullptr;
GS_SOUND_BANK gsSoundMenuSeBank = {};
GS_SOUND_BANK gsSoundMenuBgmBank = {};

namespace {

int frameNumber = 0;
std::vector<std::string> calls;  // "frame: call"
bool banksLoading = false;
int banksReadyAt = 0;                 // banks load over two frames
// Zero means that no fade is running, not that the record is silent; `sounding` tells that.
int fadeLeft[GS_SOUND_NUM_BGM] = {};  // frames of a running fade-out
bool sounding[GS_SOUND_NUM_BGM] = {};

void note(const std::string& call) { calls.push_back(std::to_string(frameNumber) + ": " + call); }

// A record's number is its place in `gsSound.bgm`, and null gives -1, which `gsSoundStopBgm` uses
// to turn away a missing record.
int indexOf(const GS_BGM_PLAYER* r) {
    return r != nullptr ? static_cast<int>(r - gsSound.bgm) : -1;
}
const char* nameOf(const GS_BGM_PLAYER* r) { return indexOf(r) == 0 ? "menu" : "title"; }

// As "GS_SND_MAIN" does first in every frame: fades run and the stopped
// bits follow the cues.
void soundStep() {
    // A fade of 24 asked for in frame 10 is counted down by the steps of frames 11 to 34. The step
    // that reaches 0 silences the record and sets its stopped bit together, so the player sees it
    // in that same frame.
    for (int i = 0; i < GS_SOUND_NUM_BGM; ++i) {
        if (fadeLeft[i] > 0 && --fadeLeft[i] == 0)
            sounding[i] = false;
        GS_BGM_PLAYER& r = gsSound.bgm[i];
        if (r.flags & GS_BGM_IN_USE)
            r.flags = sounding[i] ? GS_BGM_IN_USE : GS_BGM_IN_USE | GS_BGM_STOPPED;
    }
}

}  // namespace

// A load in frame 1 is ready in frame 3, which is why "menu init" is expected there.
void gsSoundLoadBanks() {
    note("load banks");
    banksLoading = true;
    banksReadyAt = frameNumber + 2;
}
int gsSoundBanksReady() { return banksLoading && frameNumber >= banksReadyAt ? 1 : 0; }
void gsSoundReleaseBanks() {
    note("release banks");
    banksLoading = false;
}
// Both records start in use but stopped, so they count as silent until a song has been started and
// a step has run.
void gsSoundMenuInit() {
    note("menu init");
    gsSoundMenuBgm = &gsSound.bgm[0];
    gsSoundTitleBgm = &gsSound.bgm[1];
    gsSound.bgm[0].flags = gsSound.bgm[1].flags = GS_BGM_IN_USE | GS_BGM_STOPPED;
}
// The cleared records are no longer in use, so `soundStep` leaves their flags alone.
void gsSoundMenuExit() {
    note("menu exit");
    gsSound.bgm[0] = gsSound.bgm[1] = GS_BGM_PLAYER{};
    sounding[0] = sounding[1] = false;
    gsSoundMenuBgm = gsSoundTitleBgm = nullptr;
}
void gsSoundPlayMenuSong(int n) {
    note("menu song " + std::to_string(n));
    sounding[0] = true;
    // Drops a fade still running, which would otherwise cut the new song off when its count ran
    // out.
    fadeLeft[0] = 0;
}
void gsSoundPlayTitleSong() {
    note("title song");
    sounding[1] = true;
    fadeLeft[1] = 0;
}
// As the sound control reads them: by the bits of the last frame's step.
static int silent(const GS_BGM_PLAYER* r) {
    return r == nullptr || !(r->flags & GS_BGM_IN_USE) || (r->flags & GS_BGM_STOPPED) ? 1 : 0;
}
int gsSoundIsMenuSongSilent() { return silent(gsSoundMenuBgm); }
int gsSoundIsTitleSongSilent() { return silent(gsSoundTitleBgm); }
// A stop is noted even for a record that is silent, but a fade starts only on one that sounds.
// With 0 frames the sound ends now, while the stopped bit follows in the next frame's step.
void gsSoundStopBgm(GS_BGM_PLAYER* r, int32_t frames) {
    const int i = indexOf(r);
    if (i < 0)
        return;
    note(std::string("stop ") + nameOf(r) + " " + std::to_string(frames));
    if (frames == 0)
        sounding[i] = false;
    else if (sounding[i])
        fadeLeft[i] = frames;
}

namespace {

// Drives the player one frame at a time and compares the noted calls with their frame numbers. A
// test that starts a player ends it with `endPlayer`, because `reset` clears the sound state but
// not the player's task.
class MenuMusic : public GameTaskTest {
protected:
    void SetUp() override {
        GameTaskTest::SetUp();
        reset();
    }
    void TearDown() override {
        // The base class goes first, since its teardown releases the tasks and the check is about
        // what that release leaves.
        GameTaskTest::TearDown();
        EXPECT_EQ(dmSndBgmTask, nullptr) << "the release clears the task pointer";
    }

    static void reset() {
        frameNumber = 0;
        calls.clear();
        banksLoading = false;
        gsSound = GS_SOUND_CONTROL{};
        gsGameStatus = GS_GAME_STATUS{};
        // Halfway values, so that a volume set back to 1 can be told from one left alone.
        gsGameStatus.seVolume = gsGameStatus.bgmVolume = 0.5f;
        gsSound.seMaster = gsSound.bgmMaster = 0.5f;
        for (int i = 0; i < GS_SOUND_NUM_BGM; ++i) {
            fadeLeft[i] = 0;
            sounding[i] = false;
        }
        gsSoundMenuBgm = gsSoundTitleBgm = nullptr;
    }

    // Shuts the player down and runs it out.
    void endPlayer() {
        dmSndBgmPlayerShutdown();
        // Leaves room for a song's fade of 24 frames and the runs that follow it; a player that
        // never ends fails the check below and does not hang the test.
        for (int f = 0; f < 60 && !dmSndBgmPlayerIsEnded(); ++f)
            frame();
        EXPECT_EQ(dmSndBgmPlayerIsEnded(), 1);
    }

    // The order matters: the number first, so that calls are noted under this frame, then the
    // sound step, so that the player's run sees this frame's stopped bits.
    void frame() {
        ++frameNumber;
        soundStep();
        runPass();
    }

    int playerTasks() {
        int n = 0;
        // The list ends at its own `tail` node, not at null. Killed tasks can still be linked in
        // it and are passed over.
        for (KY_TCB* t = list->head.next; t != &list->tail; t = t->next)
            if (!kyTaskIsKilled(t) && std::string(t->name) == "DM_SND_BGM_PLAY")
                ++n;
        return n;
    }
};

// A script: before the pass of frame N, the action.
struct Step {
    int frame;
    std::function<void()> action;
};

// Writes the request directly after the start, so any number can be asked for, even one without a
// song.
void requestSong(int song) {
    dmSndBgmPlayerStart();
    dmSndBgmRequest = song;
}

TEST_F(MenuMusic, RequestSequencesFadeOutBeforeTheNextSong) {
    struct Row {
        const char* what;
        std::vector<Step> script;
        int frames;
        std::vector<std::string> expected;
    };
    // The player loads the banks in its first run, sets up the menu sound two
    // frames later and starts the song in the next run.
    const std::vector<std::string> boot = {"1: load banks", "3: menu init"};
    auto with = [&](std::vector<std::string> rest) {
        std::vector<std::string> all = boot;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // The next song starts one run after the run that finds silence. A fade from frame 10 is over
    // in 34, so the song comes in 35; a cut in frame 10 shows in 11, so it comes in 12. A fade-out
    // goes to both records, whichever one sounds.
    const Row rows[] = {
        {"menu, then the world map before the fade-in ends",
         {{1, [] { requestSong(DM_SONG_MENU); }}, {10, [] { dmSndBgmPlayerRequest(2); }}},
         60,
         with({"4: menu song 0", "10: stop title 24", "10: stop menu 24", "35: menu song 1"})},
        {"menu, then the title: the menu song stops at once",
         {{1, [] { requestSong(DM_SONG_MENU); }}, {10, [] { dmSndBgmPlayerRequest(1); }}},
         30,
         with({"4: menu song 0", "10: stop menu 0", "12: title song"})},
        {"title, then the menu: the title fades out first",
         {{1, [] { requestSong(DM_SONG_TITLE); }}, {10, [] { dmSndBgmPlayerRequest(0); }}},
         60,
         with({"4: title song", "10: stop title 24", "10: stop menu 24", "35: menu song 0"})},
        {"requests during a fade collapse into the last",
         {{1, [] { requestSong(DM_SONG_MENU); }},
          {10, [] { dmSndBgmPlayerStopSong(); }},
          {12, [] { dmSndBgmPlayerRequest(DM_SONG_TITLE); }},
          {14, [] { dmSndBgmPlayerRequest(DM_SONG_WORLDMAP); }}},
         60,
         with({"4: menu song 0", "10: stop title 24", "10: stop menu 24", "35: menu song 1"})},
        {"a number without a song plays nothing",
         {{1, [] { requestSong(7); }}, {10, [] { dmSndBgmPlayerRequest(0); }}},
         30,
         with({"10: stop title 24", "10: stop menu 24", "12: menu song 0"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        for (int f = 1; f <= row.frames; ++f) {
            // Actions run while `frameNumber` is still one lower. The stops expected under 10
            // therefore come from the player's own run, not from inside the request.
            for (const Step& step : row.script)
                if (step.frame == f)
                    step.action();
            frame();
        }
        // Compared before `endPlayer`, whose shutdown adds calls of its own.
        EXPECT_EQ(calls, row.expected);
        endPlayer();
    }
}

// The song starts in frame 4, so five frames are enough to see all four volumes go from 0.5 to 1.
TEST_F(MenuMusic, TheTitleSongResetsEveryVolume) {
    requestSong(DM_SONG_TITLE);
    for (int f = 0; f < 5; ++f)
        frame();
    EXPECT_FLOAT_EQ(gsGameStatus.seVolume, 1.0f);
    EXPECT_FLOAT_EQ(gsGameStatus.bgmVolume, 1.0f);
    EXPECT_FLOAT_EQ(gsSound.seMaster, 1.0f);
    EXPECT_FLOAT_EQ(gsSound.bgmMaster, 1.0f);
    EXPECT_EQ(dmSndBgmCurrent, DM_SONG_TITLE);
    endPlayer();
}

// No frame runs after the second start and the create, so whatever they changed would still show:
// one task, the same current song and the request still waiting.
TEST_F(MenuMusic, AStartWhileItRunsChangesNothing) {
    requestSong(DM_SONG_MENU);
    for (int f = 0; f < 5; ++f)
        frame();
    dmSndBgmRequest = DM_SONG_WORLDMAP;  // pending: the next run serves it
    dmSndBgmPlayerStart();
    dmSndBgmPlayerCreate();
    EXPECT_EQ(playerTasks(), 1);
    EXPECT_EQ(dmSndBgmCurrent, DM_SONG_MENU);
    EXPECT_EQ(dmSndBgmRequest, DM_SONG_WORLDMAP);
    EXPECT_EQ(dmSndBgmPlayerIsEnded(), 0);
    endPlayer();
}

// The player is idle after frame 5. Its run in 6 takes the shutdown, 7 gives back the menu sound
// and then the banks, 8 is still not ended and 9 is.
TEST_F(MenuMusic, AShutdownWhileIdleEndsTwoRunsAfterTheRelease) {
    dmSndBgmPlayerStart();
    for (int f = 0; f < 5; ++f)
        frame();
    EXPECT_TRUE(dmSndBgmPlayerBanksReady());
    dmSndBgmPlayerShutdown();
    frame();  // idle takes it
    frame();  // the menu sound and the banks go
    EXPECT_EQ(calls.back(), "7: release banks");
    EXPECT_EQ(calls[calls.size() - 2], "7: menu exit");
    frame();
    EXPECT_EQ(dmSndBgmPlayerIsEnded(), 0);
    frame();
    EXPECT_EQ(dmSndBgmPlayerIsEnded(), 1);
    EXPECT_EQ(playerTasks(), 0);
    EXPECT_EQ(dmSndBgmFlags, 0u);
    EXPECT_EQ(dmSndBgmCurrent, DM_SONG_NONE);

    // The ended player has let its banks go, so this one begins again with the load, in frame 10.
    dmSndBgmPlayerStart();
    frame();
    EXPECT_EQ(calls.back(), "10: load banks") << "a new player loads the banks again";
    endPlayer();
}

// Only Idle looks at the shutdown: a playing song fades out first.
TEST_F(MenuMusic, AShutdownWhileASongPlaysFadesItOutFirst) {
    requestSong(DM_SONG_WORLDMAP);
    for (int f = 0; f < 9; ++f)
        frame();
    dmSndBgmPlayerShutdown();
    int endedAt = 0;
    for (int f = 0; f < 60 && endedAt == 0; ++f) {
        frame();
        if (dmSndBgmPlayerIsEnded())
            endedAt = frameNumber;
    }
    // The stops go out in the run after the shutdown, the fade is over in 34, Idle takes the
    // shutdown in 35 and the release follows in 36. The end comes two runs later, as it does for
    // an idle player.
    EXPECT_EQ(calls, (std::vector<std::string>{"1: load banks", "3: menu init", "4: menu song 1",
                                               "10: stop title 24", "10: stop menu 24",
                                               "36: menu exit", "36: release banks"}));
    EXPECT_EQ(endedAt, 38);
}

}  // namespace
