// The sound manager over the sound kit: the kit objects that exist once per
// process (two kit heaps, the renderer, the output, the sound object, four
// cue-sheet slots, the streaming binder of the music archive and the eight
// music players), the cue-sheet and archive loads through framework tasks,
// the per-frame server step and the teardown.
#pragma once

#include <cstdint>

#include "platform/cri/cri.h"

struct KY_TCB;

// The renderer configuration; the kit reports bad values under these names.
using KY_SOUND_RENDERER_CONFIG = CriSoundRendererBasicConfig;

constexpr int KY_SOUND_NUM_SLOTS = 4;  // slot 1 effects, slot 2 music, 0 and 3 unused
constexpr int KY_SOUND_MUSIC_SLOT = 2;
constexpr int KY_SOUND_NUM_PLAYERS = 8;  // music players; they exist while slot 2 is ready

// Load-status words of the slots, and the bind status of the archive.
constexpr int32_t KY_SOUND_LOADING = 1;
constexpr int32_t KY_SOUND_LOADED = 2;
constexpr int32_t KY_SOUND_LOAD_FAILED = 3;
constexpr int32_t KY_SOUND_BOUND = 2;

struct KY_SOUND_MANAGER {
    CriFsConfig fsConfig;  // only used to ask for the work size below
    CriHeap csbHeap;       // over the 6 MB system block
    CriHeap streamHeap;    // over the 2 MB system block
    void* csbWork;         // "kyCriWork_csb"
    void* streamWork;      // "kyCriWork_strm"
    CriSoundRendererBasic* renderer;
    CriSmpSoundOutput* output;
    CriAuObj* soundObject;  // "Morwell"
    CriAuCueSheet* cueSheets[KY_SOUND_NUM_SLOTS];
    int32_t loadStatus[KY_SOUND_NUM_SLOTS];  // last polled: 1 loading, 2 loaded, 3 failed
    CriError error;                          // every kit call of the manager writes it
    CriAuPlayer* players[KY_SOUND_NUM_PLAYERS];
    CriFsBinderHn streamBinder;
    CriFsBindId bindId;
    int32_t bindStatus;  // last polled; 2 bound
    void* binderWork;    // "bndr_work"
};

// The second error word: streaming's, and the one the game's volume calls pass.
extern CriError kySoundStreamError;

KY_SOUND_MANAGER* kySoundGetManager();
// Null selects the default configuration (48000, 128, 100, 2).
void kySoundInit(const KY_SOUND_RENDERER_CONFIG* config);
// The per-frame step: the kit's server, the output, then the music players' parameters.
void kySoundServer();
// Starts loading a CSB file into a slot; the slot's load-status word follows it.
void kySoundLoadCueSheet(const char* fileName, int slot, uint32_t priority);
// Starts binding the music archive; once it and slot 2 are ready the players exist.
void kySoundBindStreamArchive(const char* fileName, uint32_t priority);
// Stop, set the cue by name, start on music player `index`; the start's error word.
int kySoundPlayCue(int index, const char* cueName);
void kySoundReleaseCueSheet(int slot);
void kySoundExit();
// The output's fill callback: forwards to the renderer (the user value).
CriSint32 kySoundOutputCallback(void* renderer, CriSint32 numChannels, CriFloat32* const* buffers,
                                CriSint32 numSamples);
// The procedures of the "# LOAD CUESHEET #" tasks.
void kySoundLoadTask(KY_TCB* task);
void kySoundStreamTask(KY_TCB* task);
// Plays a cue on the sound object's own player, by name or by cue id.
void kySoundPlayObjectCue(const char* cueName);
void kySoundPlayObjectCueById(int32_t cueId);
