/*
 * Plays the menu music from one small task whose work record points at the present state. The
 * states load the banks, wait for them and go idle, then circle through playing and fading back to
 * idle, where a shutdown branches off to the end. Callers cannot reach the work: they write the
 * wanted song or the shutdown flag into the globals, and the states compare that song with the
 * current one. Starting a player resets those globals, so a song must be asked for after the
 * start.
 */
#include "game/demo/dm_snd_bgm.h"

#include <cstdio>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_sound_menu.h"
#include "game/system/core/gs_task.h"

uint32_t dmSndBgmFlags = 0;
int32_t dmSndBgmCurrent = DM_SONG_NONE;
int32_t dmSndBgmRequest = DM_SONG_NONE;
GS_TASK_HEADER* dmSndBgmTask = nullptr;

namespace {

constexpr int32_t kFadeOutFrames = 24;

struct DM_SND_BGM_WORK;
using DM_SND_BGM_PROC = void (*)(DM_SND_BGM_WORK* work);

struct DM_SND_BGM_WORK {
    DM_SND_BGM_PROC state;
    int32_t frames;  // runs in the present state
};

// The new state is first called at the task's next run, because playerMain calls one state per
// run; that call sees frames at 1.
void setState(DM_SND_BGM_WORK* work, DM_SND_BGM_PROC next) {
    work->state = next;
    work->frames = 0;
}

// A number without a case starts nothing, yet stateIdle still makes it current, so a request of 7
// leaves statePlaying waiting until the request changes.
void playSong(int32_t song) {
    switch (song) {
        case DM_SONG_MENU: gsSoundPlayMenuSong(GS_MENU_SONG_MENU); break;
        case DM_SONG_TITLE:
            gsGameStatus.seVolume = 1.0f;
            gsGameStatus.bgmVolume = 1.0f;
            gsSound.seMaster = 1.0f;
            gsSound.bgmMaster = 1.0f;
            gsSoundPlayTitleSong();
            break;
        case DM_SONG_WORLDMAP: gsSoundPlayMenuSong(GS_MENU_SONG_WORLDMAP); break;
        default: break;
    }
}

void stateLoad(DM_SND_BGM_WORK* work);
void stateWaitBanks(DM_SND_BGM_WORK* work);
void stateIdle(DM_SND_BGM_WORK* work);
void statePlaying(DM_SND_BGM_WORK* work);
void stateFading(DM_SND_BGM_WORK* work);
void stateShutdown(DM_SND_BGM_WORK* work);
void stateEnd(DM_SND_BGM_WORK* work);

void stateLoad(DM_SND_BGM_WORK* work) {
    gsSoundLoadBanks();
    setState(work, stateWaitBanks);
}

void stateWaitBanks(DM_SND_BGM_WORK* work) {
    if (!gsSoundBanksReady())
        return;
    gsSoundMenuInit();
    setState(work, stateIdle);
}

// The shutdown is only taken here, between songs.
void stateIdle(DM_SND_BGM_WORK* work) {
    // Tested before the request, so a song asked for while a shutdown waits here is not started;
    // playerMain wipes it at the end.
    if (dmSndBgmFlags & DM_SND_BGM_SHUTDOWN) {
        dmSndBgmFlags &= ~DM_SND_BGM_SHUTDOWN;
        setState(work, stateShutdown);
        return;
    }
    if (dmSndBgmRequest == DM_SONG_NONE)
        return;
    playSong(dmSndBgmRequest);
    dmSndBgmCurrent = dmSndBgmRequest;
    setState(work, statePlaying);
}

// Stop and shutdown both write -1 as the request, which differs from the current song and so leads
// through the fade to idle.
void statePlaying(DM_SND_BGM_WORK* work) {
    if (dmSndBgmRequest == dmSndBgmCurrent)
        return;
    if (dmSndBgmCurrent == DM_SONG_MENU && dmSndBgmRequest == DM_SONG_TITLE) {
        // The title song starts at once over the menu song's end.
        gsSoundStopBgm(gsSoundMenuBgm, 0);
    } else {
        gsSoundStopBgm(gsSoundTitleBgm, kFadeOutFrames);
        if (gsSoundMenuBgm != nullptr)
            gsSoundStopBgm(gsSoundMenuBgm, kFadeOutFrames);
    }
    setState(work, stateFading);
}

// Requests that come meanwhile collapse into the last one, which Idle serves.
void stateFading(DM_SND_BGM_WORK* work) {
    // A record sounds while it is in use and not stopped.
    if (!gsSoundIsMenuSongSilent() || !gsSoundIsTitleSongSilent())
        return;
    // Asking for the old song again during the fade does not cancel it: idle finds no current song
    // and starts it anew.
    dmSndBgmCurrent = DM_SONG_NONE;
    setState(work, stateIdle);
}

void stateShutdown(DM_SND_BGM_WORK* work) {
    gsSoundMenuExit();
    gsSoundReleaseBanks();
    setState(work, stateEnd);
}

void stateEnd(DM_SND_BGM_WORK* work) {
    dmSndBgmFlags |= DM_SND_BGM_ENDED;
    setState(work, nullptr);
}

void playerMain(GS_TASK_HEADER* header) {
    auto* work = static_cast<DM_SND_BGM_WORK*>(gsTaskGetWork(header));
    // stateEnd sets this flag, so the kill comes one run after it.
    if (dmSndBgmFlags & DM_SND_BGM_ENDED) {
        gsTaskKill(header);
        dmSndBgmFlags = 0;
        dmSndBgmCurrent = DM_SONG_NONE;
        dmSndBgmRequest = DM_SONG_NONE;
        return;
    }
    if (work->state != nullptr) {
        ++work->frames;
        work->state(work);
    }
}

void playerRelease(GS_TASK_HEADER* header) {
    // Compared first, so the release of another task leaves the running player's pointer alone.
    if (dmSndBgmTask == header)
        dmSndBgmTask = nullptr;
}

}  // namespace

void dmSndBgmPlayerStart() {
    if (dmSndBgmTask != nullptr)
        return;
    // Group 0, pause level 0: the music holds while a play is paused.
    GS_TASK_HEADER* header = gsTaskCreate("DM_SND_BGM_PLAYER_MAIN", 0, playerMain, playerRelease, 0,
                                          0, 0x1000, sizeof(DM_SND_BGM_WORK));
    if (header == nullptr) {
        std::fprintf(stderr, "DM_SND_BGM_PLAYER_MAIN: no task; the menus stay silent\n");
        return;
    }
    dmSndBgmTask = header;
    dmSndBgmFlags = 0;
    dmSndBgmCurrent = DM_SONG_NONE;
    dmSndBgmRequest = DM_SONG_NONE;
    setState(static_cast<DM_SND_BGM_WORK*>(gsTaskGetWork(header)), stateLoad);
}

void dmSndBgmPlayerCreate() { dmSndBgmPlayerStart(); }

void dmSndBgmPlayerRequest(int32_t song) {
    // The start comes first because a fresh start sets the request to -1 and would wipe the song.
    dmSndBgmPlayerStart();
    dmSndBgmRequest = song;
}

void dmSndBgmPlayerStopSong() { dmSndBgmRequest = DM_SONG_NONE; }

void dmSndBgmPlayerShutdown() {
    dmSndBgmFlags |= DM_SND_BGM_SHUTDOWN;
    dmSndBgmRequest = DM_SONG_NONE;
}

int dmSndBgmPlayerIsEnded() { return dmSndBgmTask == nullptr ? 1 : 0; }

int dmSndBgmPlayerBanksReady() { return gsSoundBanksReady() != 0 ? 1 : 0; }
