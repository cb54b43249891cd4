// The kit's audio side: a renderer that mixes voices, a sample output that
// pulls from it on its own thread, a sound object that holds the attached cue
// sheets and the cue players, and streaming of waveforms from a bound CPK.
//
// Playback conventions (tools/datakit writes cue sheets to match):
// - A cue names a synth (CUE column 2). A synth of kind 0 plays its sound
//   element; kind 1 is a container of child synths: child mode 0 plays all
//   children together, mode 1 one child at random, mode 2 one child in turn.
// - SYNTH column 5 / 1000 is the synth's volume and column 6 its pitch in
//   cents; both add up down a container tree (volumes multiply, cents add).
// - SOUND_ELEMENT column 2 is the channel count (1 or 2), column 4 the loop
//   flag, column 5 the sample rate and column 6 the samples per channel. The
//   waveform (column 1) is ADPCM as described in au_adpcm.h; it loops between
//   the header's loop points when the element's loop flag is set (over the
//   whole waveform when the header has none). An element whose waveform is
//   empty streams the file of the element's name from the cue sheet's stream
//   binder.
// - Named controls keep their value per player until its parameters are
//   reset. A synth lists the controls it follows in SYNTH column 4; each has
//   the AISAC pattern of that control name, which maps the control value to
//   a factor. "Speed" scales the playback rate by that factor. A control that
//   was never set takes the pattern's default.
// - Channels: the renderer mixes into six channel buffers (front left, front
//   right, centre, low frequency, rear left, rear right). Stereo elements play
//   on the front pair, mono ones on the centre; the stereo mix-down adds the
//   centre and the rear channels to each side at -3 dB and drops the low
//   frequency channel.
// - Stop modes: 0 cuts the cue off; 1 stops it with a 256-frame fade (about
//   5 ms at 48 kHz), so a stopped cue does not click (a streamed cue is cut
//   off either way: its stream buffer goes back at once). Either way the
//   player reads stopped at once; the sound object is busy until the fade is
//   over. A cue sheet that is detached or released silences its voices at once.
// - Player status: 0 stopped, 1 preparing (a streamed waveform is being read
//   ahead), 2 playing, 3 ended (played to the end), 4 error (unknown cue, a
//   waveform that cannot be played, no free voice or stream buffer).
//
// Threads: the renderer is pulled by the output's thread (the SDL audio
// callback, or the dummy output's timer thread every 10 ms) and takes its
// lock once per 128-frame block; every other call runs on one thread (the
// game's main thread) and holds that lock only to hand voices over. Streamed
// waveforms are read by the kit's loader thread; the mixer never allocates
// and never waits for a file.
#pragma once

// Included from platform/cri/cri.h.

class CriAuCueSheet;

inline constexpr CriSint32 kCriAuRendererChannels = 6;
inline constexpr CriSint32 kCriAuOutputBlock = 128;     // frames; the output pulls multiples
inline constexpr CriSint32 kCriAuOutputMaxPull = 4096;  // frames at most per pull
inline constexpr CriSint32 kCriAuOutputRate = 48000;

enum CriAuPlayerStatus {
    CRIAUPLAYER_STATUS_STOP = 0,
    CRIAUPLAYER_STATUS_PREP = 1,
    CRIAUPLAYER_STATUS_PLAYING = 2,
    CRIAUPLAYER_STATUS_PLAYEND = 3,
    CRIAUPLAYER_STATUS_ERROR = 4,
};

// ---- renderer ----

struct CriSoundRendererBasicConfig {
    CriFloat32 srate;              // 48000: the rate the output plays at
    CriSint32 num_samples_output;  // frames per mixed block: 128 to 4096, a multiple of 128
    CriSint32 max_voices;          // 1 to 256
    CriSint32 max_voice_channels;  // 1 or 2
};

class CriSoundRendererBasic {
public:
    // Null (with a message naming the bad field, error -2) for a bad
    // configuration, null with -3 when the heap cannot hold it.
    static CriSoundRendererBasic* Create(CriHeap heap, const CriSoundRendererBasicConfig* config,
                                         CriError* err);
    virtual void Destroy(CriError* err) = 0;
    // Mixes numSamples frames into numChannels buffers: 6 (or more, the rest
    // silent) in the renderer's channel order, else the first 2 mixed down to
    // stereo. Returns numSamples (0 for fewer than 2 channels).
    virtual CriSint32 GetData(CriSint32 numChannels, CriSint32 numSamples,
                              CriFloat32* const* buffers) = 0;

protected:
    ~CriSoundRendererBasic() = default;
};

// Mixes six renderer channels down to stereo (the convention above).
void criAu_MixDownStereo(const CriFloat32* const* six, CriSint32 numSamples, CriFloat32* left,
                         CriFloat32* right);

// ---- sample output ----

// Fills `numChannels` buffers with `numSamples` frames; returns the frames filled.
typedef CriSint32 (*CriSmpSoundOutputCallback)(void* user, CriSint32 numChannels,
                                               CriFloat32* const* buffers, CriSint32 numSamples);

enum CriSmpSoundOutputKind {
    CRISMP_SOUND_OUTPUT_SDL = 0,
    CRISMP_SOUND_OUTPUT_DUMMY = 1,
};

class CriSmpSoundOutput {
public:
    static void InitializeLibrary();
    static void FinalizeLibrary();
    // An SDL audio device (48 kHz stereo) when one opens, else the dummy
    // output, which pulls and drops the samples every 10 ms in real time.
    static CriSmpSoundOutput* Create();
    virtual CriSmpSoundOutputKind GetKind() const = 0;
    // The output thread calls back with 6 channels and a multiple of 128
    // frames (at most 4096). Set the callback only while the output is stopped.
    virtual void SetCallback(CriSmpSoundOutputCallback callback, void* user) = 0;
    virtual void Start() = 0;
    // When Stop returns the callback is not running and is not called again.
    virtual void Stop() = 0;
    // The main thread's step; the outputs do their work on their own threads.
    virtual void Execute() = 0;
    virtual void Destroy() = 0;

protected:
    ~CriSmpSoundOutput() = default;
};

// ---- sound object ----

class CriAuPlayer;

class CriAuObj {
public:
    // A sound object over a renderer; its players and cue records come from
    // the heap. Installs the kit's file loaders for cue sheets when no loader
    // creation callback is installed.
    static CriAuObj* Create(CriHeap heap, CriSoundRendererBasic* renderer, const CriChar8* name,
                            CriError* err);
    virtual void Destroy(CriError* err) = 0;
    // Cue names are looked up in the attached sheets in the order of attachment.
    virtual void AttachCueSheet(CriAuCueSheet* sheet, CriError* err) = 0;
    // Stops the players that play from the sheet, then forgets it.
    virtual void DetachCueSheet(CriAuCueSheet* sheet, CriError* err) = 0;
    // Stops every cue of every player of the object (modes as above).
    virtual void Stop(CriSint32 mode, CriError* err) = 0;
    // CRI_TRUE while any voice of the object still sounds.
    virtual CriBool IsBusy(CriError* err) = 0;
    // Plays on the object's own player.
    virtual void Play(const CriChar8* cueName, CriError* err) = 0;
    virtual void PlayById(CriSint32 cueId, CriError* err) = 0;

protected:
    ~CriAuObj() = default;
};

// The server step: advances the players and the streams of every sound object.
void criAu_ExecuteServer(CriError* err);

// ---- cue players ----

class CriAuPlayer {
public:
    static CriAuPlayer* Create(CriAuObj* object, CriError* err);
    virtual void Destroy(CriError* err) = 0;
    // Stops the cue at once (mode 0).
    virtual void Stop(CriError* err) = 0;
    virtual void StopWithMode(CriSint32 mode, CriError* err) = 0;
    // Sets the cue the next Start plays. An unknown name is reported once
    // through the error callback, and the next Start ends in status 4.
    virtual void SetCue(const CriChar8* name, CriError* err) = 0;
    // The same by cue id (CUE column 1).
    virtual void SetCueById(CriSint32 id, CriError* err) = 0;
    // Plays the set cue from its start (stopping what the player played).
    virtual void Start(CriError* err) = 0;
    virtual CriAuPlayerStatus GetStatus(CriError* err) = 0;
    // Hands the player's volume and controls to its sounding voices.
    virtual void UpdateParameters(CriError* err) = 0;
    // Volume 1.0 and every named control forgotten (sounding voices keep
    // theirs until the next update).
    virtual void ResetParameters(CriError* err) = 0;
    // Stops the cue and forgets it.
    virtual void ReleaseCue(CriError* err) = 0;
    // 0 to 1 (higher values amplify); applied at Start and UpdateParameters.
    virtual void SetVolume(CriFloat32 volume, CriError* err) = 0;
    // Holds the cue where it stands, or lets it go on; Stop and Start end a pause.
    virtual void Pause(CriBool pause, CriError* err) = 0;
    virtual CriBool IsPaused(CriError* err) = 0;
    // A named control, 0 to 1; applied at Start and UpdateParameters.
    virtual void SetControlByName(const CriChar8* name, CriFloat32 value, CriError* err) = 0;

protected:
    ~CriAuPlayer() = default;
};

// ---- streaming ----

// One stream the game plays at a time: two leading words, the channel count
// and the sampling rate. Records with no channels are unused.
struct CriAuStreamDesc {
    CriSint32 reserved[2];
    CriSint32 numChannels;
    CriSint32 samplingRate;
};

// Bytes the stream buffers of `count` descriptions take: one buffer of
// kCriAuStreamBufferBytes for each used record. `seconds` is not used (every
// buffer holds over two seconds of 48 kHz stereo).
inline constexpr CriSint32 kCriAuStreamBufferBytes = 128 * 1024;
CriSint32 criAuStreaming_CalculateBufferSize(CriSint32 count, const CriAuStreamDesc* list,
                                             CriFloat32 seconds, CriError* err);
// Takes size / kCriAuStreamBufferBytes stream buffers from the heap.
void criAuStreaming_Initialize(CriHeap heap, CriSint32 size, CriError* err);
void criAuStreaming_Finalize(CriError* err);
