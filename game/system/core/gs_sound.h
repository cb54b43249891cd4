// Game sound control: effect and music records over the sound manager's kit
// players, fades, pause and resume, the two master volumes, the per-frame
// task "GS_SND_MAIN" and the sound banks screens and stages load.
#pragma once

#include <cstdint>

#include "platform/cri/cri.h"

struct GS_TASK_HEADER;

constexpr int GS_SOUND_NUM_SE = 32;
constexpr int GS_SOUND_NUM_BGM = 8;

// GS_SE_PLAYER::flags
constexpr uint32_t GS_SE_ACTIVE = 0x1;
constexpr uint32_t GS_SE_PLAYING = 0x2;  // set by a play
constexpr uint32_t GS_SE_STOPPED = 0x4;  // refreshed every frame by GS_SND_MAIN
constexpr uint32_t GS_SE_PAUSED = 0x8;   // refreshed every frame by GS_SND_MAIN
// The owner re-triggers: the record and its cue outlive the cue's end.
constexpr uint32_t GS_SE_KEEP = 0x80000000u;

// GS_BGM_PLAYER::flags
constexpr uint32_t GS_BGM_IN_USE = 0x1;
constexpr uint32_t GS_BGM_STOPPED = 0x2;  // refreshed every frame by GS_SND_MAIN
constexpr uint32_t GS_BGM_PAUSED = 0x4;   // refreshed every frame by GS_SND_MAIN

// Fade modes.
enum : int32_t {
    GS_SOUND_FADE_NONE = 0,
    GS_SOUND_FADE_IN = 1,
    GS_SOUND_FADE_OUT = 2,
};

// GS_BGM_PLAYER::held while a pause-all holds the record.
constexpr int32_t GS_BGM_HELD = 2147483647;

struct GS_SE_PLAYER {
    uint32_t flags;
    CriAuPlayer* player;  // owned by the record; owners may set controls on it
    int32_t fadeMode;
    int32_t fadeFrames;
    int32_t fadeCount;
    float fadeFactor;  // 0..1, from the fade step
    float volume;      // 1.0 after every play
    float cueVolume;   // the caller's, 1.0 after every play
};

struct GS_BGM_PLAYER {
    uint32_t flags;
    int32_t fadeMode;
    int32_t fadeFrames;
    int32_t fadeCount;
    float fadeFactor;
    float volume;
    float cueVolume;      // what the stage music ramps
    int32_t playerIndex;  // the sound manager's music player it drives: its own index
    int32_t held;         // GS_BGM_HELD while held by a pause-all, else 0
};

// A cue-sheet bank a screen or stage loads: requested, a word the loads set to
// 0 (a music bank whose word is not 0 counts as ready), and the sheet's slot.
struct GS_SOUND_BANK {
    int32_t requested;
    int32_t ready;
    int32_t slot;
};

struct GS_SOUND_CONTROL {
    GS_SE_PLAYER se[GS_SOUND_NUM_SE];
    uint32_t seMask;          // bit i: record i is taken
    GS_SE_PLAYER seFallback;  // handed out when all 32 are taken; never in the mask
    GS_SE_PLAYER* seDefault;  // record 0 after gsSoundReset: calls that pass no record use it
    GS_BGM_PLAYER bgm[GS_SOUND_NUM_BGM];
    uint32_t bgmMask;
    float bgmMaster;
    float seMaster;
    uint32_t fadeFlags;  // bit 0: fadeFactor multiplies every volume
    float fadeFactor;
    GS_TASK_HEADER* task;  // the current GS_SND_MAIN, or null
};

extern GS_SOUND_CONTROL gsSound;

inline constexpr const char* GS_SOUND_SE_BANK_FILE = "SOUND/SND_FX.CSB";
inline constexpr const char* GS_SOUND_BGM_BANK_FILE = "SOUND/VELKODL_SNG01.CSB";
inline constexpr const char* GS_SOUND_BGM_ARCHIVE_FILE = "SOUND/VELKODL_SNG01.CPK";

// ---- effects ----
GS_SE_PLAYER* gsSoundAllocSe();
void gsSoundReleaseSe(GS_SE_PLAYER* record);
void gsSoundPlaySe(GS_SE_PLAYER* record, const char* cueName);
void gsSoundPlaySeById(int32_t cueId);
void gsSoundStopSe(GS_SE_PLAYER* record, int32_t frames);
// The status of the record's cue: 0 stopped, 1 preparing, 2 playing, 3 ended, 4 error.
int gsSoundSeStatus(const GS_SE_PLAYER* record);
void gsSoundStopAllSe();
void gsSoundPauseAllSe();
void gsSoundResumeAllSe();

// ---- music ----
GS_BGM_PLAYER* gsSoundAllocBgm();
void gsSoundReleaseBgm(GS_BGM_PLAYER* record);
void gsSoundPlayBgm(GS_BGM_PLAYER* record, const char* cueName, int32_t fadeInFrames);
void gsSoundStopBgm(GS_BGM_PLAYER* record, int32_t frames);
void gsSoundPauseBgm(GS_BGM_PLAYER* record);
void gsSoundResumeBgm(GS_BGM_PLAYER* record);

// ---- the whole system ----
void gsSoundStopAll();
void gsSoundDestroySePlayers();
void gsSoundCreateSePlayers();
void gsSoundClearAllBgm();
void gsSoundReset();
// "GS_SND_MAIN" on the main list; its group bit is 1 << groupIndex (at most 14).
void gsSoundCreateTask(uint16_t pauseLevel, uint32_t priority, int groupIndex);
void gsSoundKillTask();
void gsSoundMain(GS_TASK_HEADER* header);
// Level 0-10 from the options: the master becomes level / 10, also in the game status.
void gsSoundSetBgmVolume(float level);
void gsSoundSetSeVolume(float level);
// At the game's end: masters 0, everything stopped, the task gone, the
// effect players destroyed and the music records cleared.
void gsSoundOff();

// ---- banks ----
void gsSoundBankLoadSe(GS_SOUND_BANK* bank, uint32_t priority);
void gsSoundBankLoadBgm(GS_SOUND_BANK* bank, const char* cueSheet, const char* archive,
                        uint32_t priority);
int gsSoundBankIsSeReady(const GS_SOUND_BANK* bank);
// Clears the record once ready, so later checks pass at once.
int gsSoundBankIsBgmReady(GS_SOUND_BANK* bank);
int gsSoundBankIsReady(const GS_SOUND_BANK* se, GS_SOUND_BANK* bgm);
// Releases the music bank, then the effects bank, and clears the effects record.
void gsSoundBankRelease(GS_SOUND_BANK* se);
