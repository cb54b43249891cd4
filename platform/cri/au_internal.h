// Inside the kit's audio side: voices, the renderer, stream buffers, sound
// objects and players. Shared by au_renderer.cpp, au_stream.cpp,
// au_object.cpp and au_player.cpp.
#pragma once

#include <atomic>
#include <mutex>
#include <new>

#include "library/cri_formats/cri_csb.h"
#include "platform/cri/au_adpcm.h"
#include "platform/cri/cri.h"
#include "platform/cri/cri_fs_internal.h"

// ---- stream buffers (au_stream.cpp) ----

enum CriAuStreamState {
    CRIAU_STREAM_FREE = 0,
    CRIAU_STREAM_HEADER = 1,    // reading the waveform's header
    CRIAU_STREAM_READING = 2,   // filling the ring as the voice drains it
    CRIAU_STREAM_ALL_READ = 3,  // the whole waveform is in the ring or was
    CRIAU_STREAM_ERROR = 4,
};

// A ring of frame groups read ahead from one waveform file. The server step
// (main thread) starts reads into the free part and publishes them through
// `written`; the mixer decodes from the filled part and frees it through
// `consumed`. Both count bytes from the first frame group.
struct CriAuStreamSlot {
    CriFsLoaderHn loader;
    CriUint8* ring;      // kCriAuStreamBufferBytes
    CriUint32 capacity;  // whole frame groups
    std::atomic<CriUint64> written;
    std::atomic<CriUint64> consumed;
    // Main thread only.
    CriSint32 state;
    CriFsFileLocation location;
    CriAdxInfo info;
    CriBool loops;
    CriUint32 loopStartGroup, endGroup;  // reads wrap (or end) at endGroup
    CriUint32 nextGroup;                 // next frame group to read
    CriUint32 readBytes;                 // bytes of the read in progress, 0 for none
    CriChar8 name[kCriAuNameSize];
};

// A free slot starts reading the header of `location`; null when none is free.
// A looping stream reads on from its loop start after its loop end.
CriAuStreamSlot* criAuStream_Open(const CriFsFileLocation& location, const CriChar8* name,
                                  CriBool loops);
// Advances the reads; the slot's state says where it stands.
void criAuStream_Step(CriAuStreamSlot* slot);
// Read far enough ahead for a voice to start on it.
CriBool criAuStream_IsPrimed(const CriAuStreamSlot* slot);
// Stops a read in progress and frees the slot (its voice must be gone).
void criAuStream_Close(CriAuStreamSlot* slot);

// ---- voices and the renderer (au_renderer.cpp) ----

enum CriAuVoiceState {
    CRIAU_VOICE_FREE = 0,
    CRIAU_VOICE_PLAYING = 1,
    CRIAU_VOICE_RELEASING = 2,  // fading out after a stop in mode 1
    CRIAU_VOICE_DONE = 3,       // played to its end; freed by the main thread
};

inline constexpr CriSint32 kCriAuReleaseFrames = 256;

struct CriAuVoice {
    // Set by the main thread under the renderer lock.
    CriSint32 state;
    const void* owner;   // the sound object it sounds for
    const void* source;  // the cue sheet whose bytes it reads
    CriBool paused;
    CriFloat32 gain;
    CriUint64 step;  // source samples per output frame, 32.32 fixed point
    CriAdxInfo info;
    const CriUint8* frames;   // in memory: the first frame group; null for a stream
    CriAuStreamSlot* stream;  // streamed: the ring it decodes from
    CriBool loops;
    CriUint32 loopStart, loopEnd;
    // The mixer's own.
    CriSint32 pending;  // samples to fetch before the next output frame
    CriSint32 tail;     // fetches past the end (2: the voice is silent)
    CriUint32 sample;   // next sample to fetch
    CriUint32 decodedIndex;
    CriSint16 decoded[kCriAdxMaxChannels][kCriAdxFrameSamples];
    CriSint32 hist[kCriAdxMaxChannels][2];
    CriSint32 loopHist[kCriAdxMaxChannels][2];
    CriBool loopHistSaved;
    CriFloat32 cur[kCriAdxMaxChannels];
    CriFloat32 nxt[kCriAdxMaxChannels];
    CriUint32 phase;
    CriFloat32 mixGain;
    CriSint32 releaseLeft;
};

struct CriAuRenderer final : CriSoundRendererBasic {
    CriHeap heap;
    CriSoundRendererBasicConfig config;
    std::mutex lock;
    CriAuVoice* voices;
    CriSint32 numVoices;
    CriFloat32* scratch;  // six channels of one block

    void Destroy(CriError* err) override;
    CriSint32 GetData(CriSint32 numChannels, CriSint32 numSamples,
                      CriFloat32* const* buffers) override;
    void MixBlock(CriSint32 frames);
};

// Under the renderer lock: a free voice set up to play, or null.
CriAuVoice* criAuVoice_Acquire(CriAuRenderer* renderer, const void* owner, const void* source,
                               const CriAdxInfo& info, const CriUint8* frames,
                               CriAuStreamSlot* stream, CriBool loops, CriFloat32 gain,
                               CriUint64 step);
// Under the renderer lock: frees every voice of an owner or a source (null matches nothing).
void criAuVoice_FreeAll(CriAuRenderer* renderer, const void* owner, const void* source);

// ---- sound objects and players (au_object.cpp, au_player.cpp) ----

inline constexpr CriSint32 kCriAuMaxSheets = 8;
inline constexpr CriSint32 kCriAuMaxParts = 16;     // voices one cue plays at once
inline constexpr CriSint32 kCriAuMaxControls = 8;   // named controls a player keeps
inline constexpr CriSint32 kCriAuMaxPatterns = 4;   // controls a voice follows
inline constexpr CriSint32 kCriAuMaxReported = 32;  // unknown cue names remembered
inline constexpr CriSint32 kCriAuMaxTurns = 64;     // in-turn containers remembered

struct CriAuPlayerImpl;

struct CriAuObjImpl final : CriAuObj {
    CriHeap heap;
    CriAuRenderer* renderer;
    CriChar8 name[32];
    CriAuCueSheetLoc* sheets[kCriAuMaxSheets];
    CriSint32 numSheets;
    CriAuPlayerImpl* players;  // every player made on the object
    CriAuPlayerImpl* own;      // the object's own player, made at its first play
    CriChar8 reported[kCriAuMaxReported][kCriAuNameSize];
    CriSint32 numReported;
    struct Turn {
        const CriAuCueSheetLoc* sheet;
        CriSint32 row;
        CriUint32 next;
    } turns[kCriAuMaxTurns];
    CriSint32 numTurns;
    CriUint32 random;
    CriBool installedLoaders;
    CriAuObjImpl* next;  // list of every sound object

    void Destroy(CriError* err) override;
    void AttachCueSheet(CriAuCueSheet* sheet, CriError* err) override;
    void DetachCueSheet(CriAuCueSheet* sheet, CriError* err) override;
    void Stop(CriSint32 mode, CriError* err) override;
    CriBool IsBusy(CriError* err) override;
    void Play(const CriChar8* cueName, CriError* err) override;
    void PlayById(CriSint32 cueId, CriError* err) override;

    // The sheet and synth row of a cue; false when no attached sheet holds it.
    CriBool FindCue(const CriChar8* name, CriSint32 id, CriAuCueSheetLoc** sheet,
                    CriSint32* synthRow);
    // Lets go of a sheet: its players stop and forget their cues, and no
    // voice reads its bytes any more.
    void ForgetSheet(CriAuCueSheetLoc* sheet);
    // Reports an unknown cue name once for the object's life.
    void ReportUnknownCue(const CriChar8* what);
    // Which child of an in-turn container plays next.
    CriUint32 NextTurn(const CriAuCueSheetLoc* sheet, CriSint32 row, CriUint32 count);
    CriUint32 NextRandom();
    CriAuPlayerImpl* OwnPlayer(CriError* err);
};

struct CriAuPart {
    CriAuVoice* voice;
    CriAuStreamSlot* stream;
    CriAdxInfo info;         // for a stream: filled once its header is read
    const CriUint8* frames;  // in memory
    CriBool loops;
    CriFloat32 gain;        // synth volumes down the tree
    CriFloat32 pitchCents;  // synth pitches down the tree
    const CriAuAisacPatternStandard* patterns[kCriAuMaxPatterns];
    CriSint32 numPatterns;
};

struct CriAuPlayerImpl final : CriAuPlayer {
    CriAuObjImpl* object;
    CriAuPlayerImpl* next;
    // The set cue.
    CriAuCueSheetLoc* sheet;  // null when no cue is set
    CriSint32 synthRow;
    CriChar8 cueName[kCriAuNameSize];
    // What plays.
    CriAuCueSheetLoc* playingSheet;  // the sheet counted as used, or null
    CriAuPart parts[kCriAuMaxParts];
    CriSint32 numParts;
    CriSint32 status;
    CriBool paused;
    CriFloat32 volume;
    struct Control {
        CriChar8 name[32];
        CriFloat32 value;
    } controls[kCriAuMaxControls];
    CriSint32 numControls;

    void Destroy(CriError* err) override;
    void Stop(CriError* err) override;
    void StopWithMode(CriSint32 mode, CriError* err) override;
    void SetCue(const CriChar8* name, CriError* err) override;
    void SetCueById(CriSint32 id, CriError* err) override;
    void Start(CriError* err) override;
    CriAuPlayerStatus GetStatus(CriError* err) override;
    void UpdateParameters(CriError* err) override;
    void ResetParameters(CriError* err) override;
    void ReleaseCue(CriError* err) override;
    void SetVolume(CriFloat32 volume, CriError* err) override;
    void Pause(CriBool pause, CriError* err) override;
    CriBool IsPaused(CriError* err) override;
    void SetControlByName(const CriChar8* name, CriFloat32 value, CriError* err) override;

    // The server's step: streams read ahead, voices start once every stream
    // is primed, and the status follows the voices.
    void Step();
    // Lets go of every voice and stream (mode 1 lets the voices fade out).
    void StopParts(CriSint32 mode);
    // Parts of a synth and its children; false when one cannot play.
    CriBool AddParts(CriSint32 row, CriFloat32 gain, CriFloat32 cents,
                     const CriAuAisacPatternStandard* const* patterns, CriSint32 numPatterns,
                     CriUint32 depth);
    CriBool AddElement(const CriChar8* name, CriFloat32 gain, CriFloat32 cents,
                       const CriAuAisacPatternStandard* const* patterns, CriSint32 numPatterns);
    CriBool StartVoices();
    // Voice parameters from the player's volume and controls.
    void ApplyParameters();
};

// The sound objects, for the server step.
CriAuObjImpl* criAuObj_First();
// A control value through its pattern; the pattern's default when unset.
CriFloat32 criAuPattern_Evaluate(const CriAuAisacPatternStandard* pattern, CriFloat32 control);
// Heap helpers of the audio side.
template <class T>
T* criAu_NewOnHeap(CriHeap heap, const CriChar8* tag) {
    void* p = criHeap_Alloc(heap, static_cast<CriSint32>(sizeof(T)), tag, alignof(T) > 8 ? 16 : 8);
    return p ? new (p) T() : nullptr;
}
template <class T>
void criAu_DeleteOnHeap(CriHeap heap, T* object) {
    object->~T();
    criHeap_Free(heap, object);
}
void criAu_SetError(CriError* err, CriError value);
// One line through the error callback.
void criAu_Report(const CriChar8* format, ...) __attribute__((format(printf, 1, 2)));
