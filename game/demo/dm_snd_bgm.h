// The menu music player: outside the stages one small task,
// "DM_SND_BGM_PLAYER_MAIN", loads the sound banks, sets up the menu sound and
// plays the song the screens ask for, fading the old one out first. Screens
// never call the music functions of the sound control themselves: they start
// the player and write the song they want into dmSndBgmRequest (or ask for
// silence, or for the shutdown that hands the sound over to a stage).
#pragma once

#include <cstdint>

struct GS_TASK_HEADER;

// Song numbers. Any other non-negative number plays nothing but becomes the
// current song.
enum : int32_t {
    DM_SONG_NONE = -1,
    DM_SONG_MENU = 0,      // the menu song on the menu record, fading in
    DM_SONG_TITLE = 1,     // every volume to 1.0, then the title song at once
    DM_SONG_WORLDMAP = 2,  // the world-map song on the menu record, fading in
};

// dmSndBgmFlags
constexpr uint32_t DM_SND_BGM_ENDED = 0x1;     // the task ends itself at its next run
constexpr uint32_t DM_SND_BGM_SHUTDOWN = 0x4;  // tear the menu sound down when idle

extern uint32_t dmSndBgmFlags;
extern int32_t dmSndBgmCurrent;       // the song last started; -1 none
extern int32_t dmSndBgmRequest;       // the song the screens want; -1 silence
extern GS_TASK_HEADER* dmSndBgmTask;  // null while no player runs

// Starts the player unless it runs: flags 0, no song current or requested,
// and the banks are loaded again. The second name does the same.
void dmSndBgmPlayerStart();
void dmSndBgmPlayerCreate();
// Starts the player when needed, then asks for the song.
void dmSndBgmPlayerRequest(int32_t song);
// The music fades out, then silence.
void dmSndBgmPlayerStopSong();
// Silence, then the menu sound and the banks are released and the player ends
// (screens that lead into a stage ask for it).
void dmSndBgmPlayerShutdown();
// 1 when no player task exists.
int dmSndBgmPlayerIsEnded();
int dmSndBgmPlayerBanksReady();
