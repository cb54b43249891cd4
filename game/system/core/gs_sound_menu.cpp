/*
 * Plays the front end's songs on two music records and manages the pair of banks behind them, all
 * through the game sound control. Loading is started first and polled until ready; init then
 * claims both records and creates the sound task, after which the song calls work. Exit undoes
 * init but leaves the banks loaded, so they need their own release call. After exit both record
 * pointers are null: song calls then do nothing and the silence checks give 1.
 */
#include "game/system/core/gs_sound_menu.h"

#include <cstdio>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_sound_menu_table.h"

GS_BGM_PLAYER* gsSoundMenuBgm = nullptr;
GS_BGM_PLAYER* gsSoundTitleBgm = nullptr;
GS_SOUND_BANK gsSoundMenuSeBank = {};
GS_SOUND_BANK gsSoundMenuBgmBank = {};

namespace {

constexpr uint32_t kBankPriority = 4096;
constexpr int32_t kMenuFadeIn = 32;
constexpr int32_t kTitleFadeOut = 24;

// Takes the pointer by reference so that the global itself becomes null, which makes a second call
// harmless.
void dropRecord(GS_BGM_PLAYER*& record) {
    if (record == nullptr)
        return;
    gsSoundStopBgm(record, 0);
    gsSoundReleaseBgm(record);
    record = nullptr;
}

int isSilent(const GS_BGM_PLAYER* record) {
    return record == nullptr || !(record->flags & GS_BGM_IN_USE) || (record->flags & GS_BGM_STOPPED)
               ? 1
               : 0;
}

}  // namespace

void gsSoundLoadBanks() {
    gsSoundMenuSeBank = {};
    gsSoundMenuBgmBank = {};
    gsSoundBankLoadSe(&gsSoundMenuSeBank, kBankPriority);
    gsSoundBankLoadBgm(&gsSoundMenuBgmBank, GS_SOUND_BGM_BANK_FILE, GS_SOUND_BGM_ARCHIVE_FILE,
                       kBankPriority);
}

int gsSoundBanksReady() { return gsSoundBankIsReady(&gsSoundMenuSeBank, &gsSoundMenuBgmBank); }

// Only the effects record is passed; gsSoundBankRelease releases the music bank as well.
void gsSoundReleaseBanks() { gsSoundBankRelease(&gsSoundMenuSeBank); }

void gsSoundMenuInit() {
    gsSoundReset();
    gsSoundMenuBgm = gsSoundAllocBgm();
    gsSoundTitleBgm = gsSoundAllocBgm();
    gsSound.seMaster = gsGameStatus.seVolume;
    gsSound.bgmMaster = gsGameStatus.bgmVolume;
    // Pause level 4096 is above GS_PAUSE_MENU (2), so that pause does not hold the task back.
    // Group index 3 gives bit 1 << 3 = 8.
    gsSoundCreateTask(4096, 1, 3);
}

void gsSoundMenuExit() {
    gsSoundStopAll();
    gsSoundKillTask();
    dropRecord(gsSoundTitleBgm);
    dropRecord(gsSoundMenuBgm);
    gsSoundReset();
}

void gsSoundPlayMenuSong(int n) {
    // Valid songs are 0 to 2, the indices of gsMenuSongCues; any other number leaves the current
    // song untouched.
    if (n < 0 || n >= GS_MENU_SONG_COUNT) {
        std::fprintf(stderr, "gsSoundPlayMenuSong: no song %d\n", n);
        return;
    }
    if (gsSoundMenuBgm != nullptr)
        gsSoundPlayBgm(gsSoundMenuBgm, gsMenuSongCues[n], kMenuFadeIn);
}

void gsSoundPlayTitleSong() {
    if (gsSoundTitleBgm == nullptr)
        return;
    gsSoundStopBgm(gsSoundTitleBgm, 0);
    gsSoundPlayBgm(gsSoundTitleBgm, gsMenuSongCues[GS_MENU_SONG_TITLE], 0);
}

void gsSoundFadeOutTitleSong() {
    if (gsSoundTitleBgm != nullptr)
        gsSoundStopBgm(gsSoundTitleBgm, kTitleFadeOut);
}

void gsSoundStopMenuSong(int32_t frames) {
    if (gsSoundMenuBgm != nullptr)
        gsSoundStopBgm(gsSoundMenuBgm, frames);
}

int gsSoundIsTitleSongSilent() { return isSilent(gsSoundTitleBgm); }

int gsSoundIsMenuSongSilent() { return isSilent(gsSoundMenuBgm); }
