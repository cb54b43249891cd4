// Stage sound: the four music records of a stage (stage song, the previous
// song during a cross-fade, jingles, power-up tracks), the song and jingle
// tables, the music state that remembers who muted what, the tasks
// "GM_SOUND_BFADE" (cue-volume ramps), "GM_SOUND_1SH" (the end of the
// extra-life jingle) and "GM_SOUND_WB" (the wait before the after-boss song),
// and the stage's pause and resume of all sound.
#pragma once

#include <cstdint>

struct GS_BGM_PLAYER;
struct GS_TASK_HEADER;

// Music state flags (`GM_SOUND_STAGE::state`).
enum : uint32_t {
    GM_SOUND_DROWN_ON = 0x1,
    GM_SOUND_SUPER_ON = 0x2,
    GM_SOUND_INVINCIBLE_ON = 0x4,
    GM_SOUND_1UP_MUTED_MUSIC = 0x10,    // the extra-life jingle muted the stage song
    GM_SOUND_1UP_MUTED_POWERUP = 0x20,  // ... and the power-up track
    GM_SOUND_POWERUP_MUTED_MUSIC = 0x40,
    GM_SOUND_PAUSED_MUSIC = 0x1000000,  // pause-all paused the music or power-up record
    GM_SOUND_PAUSED_JINGLE = 0x4000000,
    GM_SOUND_PAUSE_ALL = 0x8000000,  // the extra-life and after-boss tasks wait
};

// Jingle table entries.
enum : int {
    GM_JINGLE_1UP = 0,
    GM_JINGLE_CLEAR = 1,
    GM_JINGLE_FINAL_CLEAR = 2,
    GM_JINGLE_EMERALD = 3,
    GM_JINGLE_INVINCIBLE = 4,
    GM_JINGLE_NEW_RECORD = 5,
    GM_JINGLE_DROWN = 6,
    GM_JINGLE_GAME_OVER = 7,
    GM_JINGLE_SUPER = 8,
};

struct GM_SOUND_STAGE {
    GS_BGM_PLAYER* music;           // the stage song; the ramps act on its cue volume
    GS_BGM_PLAYER* spare;           // the previous song during a cross-fade
    GS_BGM_PLAYER* jingle;          // one-shot jingles
    GS_BGM_PLAYER* powerUp;         // invincibility, super form, drowning
    uint32_t state;                 // GM_SOUND_*
    GS_TASK_HEADER* fadeTask;       // "GM_SOUND_BFADE"
    GS_TASK_HEADER* oneUpTask;      // "GM_SOUND_1SH"
    GS_TASK_HEADER* afterBossTask;  // "GM_SOUND_WB"
};

extern GM_SOUND_STAGE gmSoundStage;

constexpr int GM_SOUND_SONG_COUNT = 66;
constexpr int GM_SOUND_SPEED_UP_SONGS = 30;    // 30 + stage id
constexpr int GM_SOUND_AFTER_BOSS_SONGS = 60;  // 60 + zone kind
constexpr int GM_SOUND_JINGLE_COUNT = 9;
constexpr int GM_SOUND_ZONE_KINDS = 6;

// The cue names by index: stage songs 0-29, their speed-up versions 30-59,
// the after-boss songs 60-65.
extern const char* const gmSoundSongTable[GM_SOUND_SONG_COUNT];
extern const char* const gmSoundJingleTable[GM_SOUND_JINGLE_COUNT];
// Frames before the after-boss song, by zone kind.
extern const int32_t gmSoundAfterBossWait[GM_SOUND_ZONE_KINDS];

// Banks: the effects cue sheet and the music cue sheet with its archive.
void gmSoundLoadBanks();
int gmSoundBanksReady();
// Releases both banks and clears their records.
void gmSoundReleaseBanks();

// Stage sound start (after the banks are ready) and end.
void gmSoundInit();
void gmSoundExit();

void gmSoundPlayStageMusic();
void gmSoundPlayJingle(int n);
void gmSoundPlayPowerUp(int n);
void gmSoundPlayClearJingle();
void gmSoundPlayFinalClearJingle();
void gmSoundPlayGameOverJingle();
void gmSoundPlay1upJingle();
void gmSoundStartSuperMusic();
void gmSoundEndSuperMusic();
void gmSoundStartInvincibleMusic();
void gmSoundEndInvincibleMusic();
void gmSoundStartDrownMusic();
void gmSoundEndDrownMusic();
// Cross-fades to another song over 15 frames.
void gmSoundPlayFinalBossMusic();
void gmSoundPlayBoss2Music();
void gmSoundPlaySpeedUpMusic();
// After a zone boss (stage ids below 16): the zone's song follows after a wait.
void gmSoundStartAfterBossMusic();
// Ramps the cue volume of the record in the slot from one value to another.
void gmSoundFadeVolume(GS_BGM_PLAYER** slot, float from, float to, int32_t frames);

// The pause menu's pause and resume of every stage sound.
void gmSoundPauseAll();
void gmSoundResumeAll();
