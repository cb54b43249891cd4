// Menu sound: outside the stages the front-end screens play their music on
// two music records (the menu record with a fade-in, the title record
// without) and their effects through the game sound control, from the two
// front-end banks.
#pragma once

#include <cstdint>

struct GS_BGM_PLAYER;
struct GS_SOUND_BANK;

enum : int32_t {
    GS_MENU_SONG_MENU = 0,
    GS_MENU_SONG_WORLDMAP = 1,
    GS_MENU_SONG_TITLE = 2,
    GS_MENU_SONG_COUNT = 3,
};

extern GS_BGM_PLAYER* gsSoundMenuBgm;   // menu, world-map and title songs, with a fade-in
extern GS_BGM_PLAYER* gsSoundTitleBgm;  // the title song at once
extern GS_SOUND_BANK gsSoundMenuSeBank;
extern GS_SOUND_BANK gsSoundMenuBgmBank;

// Starts loading the effects bank and the music bank with its stream archive.
void gsSoundLoadBanks();
int gsSoundBanksReady();
// Releases both banks (when the front end hands over to a stage).
void gsSoundReleaseBanks();
// Call once gsSoundBanksReady gave 1: the two records, the masters from the
// game status, and "GS_SND_MAIN" at pause level 4096.
void gsSoundMenuInit();
void gsSoundMenuExit();
// Song n (GS_MENU_SONG_*) on the menu record, fading in over 32 frames;
// nothing without the record.
void gsSoundPlayMenuSong(int n);
// The title song from its start on the title record.
void gsSoundPlayTitleSong();
void gsSoundFadeOutTitleSong();
void gsSoundStopMenuSong(int32_t frames);
// 1 when the record is not in use or has stopped.
int gsSoundIsTitleSongSilent();
int gsSoundIsMenuSongSilent();
