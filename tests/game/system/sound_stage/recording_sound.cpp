/*
 * Answers the stage sound's calls without audio, in two stages. Play, stop, pause and resume log a
 * line and change the cue state in sound.music at once; soundMain, run as a task, later carries
 * that state into the flags of gsSound.bgm. Both arrays share one index, which recordIndex finds
 * from a player pointer. A test must therefore run a pass after a call before the stopped and
 * paused bits show it.
 */
#include "tests/game/system/sound_stage/recording_sound.h"

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_task.h"

RecordingSound sound;
GS_SOUND_CONTROL gsSound;
GS_GAME_STATUS gsGameStatus;

namespace {

void note(const std::string& call) { sound.calls.push_back(call); }

std::string id(const GS_BGM_PLAYER* r) { return std::to_string(recordIndex(r)); }

// Null for a pointer that is not one of the records, null included; the calls below then return
// without logging.
RecordingSound::Music* musicOf(const GS_BGM_PLAYER* r) {
    const int i = recordIndex(r);
    return i >= 0 ? &sound.music[i] : nullptr;
}

void soundMain(GS_TASK_HEADER*) {
    for (int i = 0; i < GS_SOUND_NUM_BGM; ++i) {
        GS_BGM_PLAYER& r = gsSound.bgm[i];
        RecordingSound::Music& m = sound.music[i];
        // A fade of 2 leaves 1 after the first pass; the second reaches 0, silences the cue and
        // sets the stopped bit in the same pass.
        if (m.fadeOutLeft > 0 && --m.fadeOutLeft == 0)
            m.cue = RecordingSound::SILENT;
        if (!(r.flags & GS_BGM_IN_USE))
            continue;
        r.flags &= ~(GS_BGM_STOPPED | GS_BGM_PAUSED);
        if (m.cue == RecordingSound::SILENT)
            r.flags |= GS_BGM_STOPPED;
        if (m.cue == RecordingSound::PAUSED)
            r.flags |= GS_BGM_PAUSED;
    }
}

// Clears the pointer only if it still names this task, so a newer task's header is kept.
void forgetTask(GS_TASK_HEADER* header) {
    if (gsSound.task == header)
        gsSound.task = nullptr;
}

}  // namespace

int recordIndex(const GS_BGM_PLAYER* r) {
    for (int i = 0; i < GS_SOUND_NUM_BGM; ++i)
        if (r == &gsSound.bgm[i])
            return i;
    return -1;
}

// r must be one of the records. The stopped bit follows on the next pass of soundMain.
void endCue(const GS_BGM_PLAYER* r) { musicOf(r)->cue = RecordingSound::SILENT; }

GS_BGM_PLAYER* gsSoundAllocBgm() {
    for (int i = 0; i < GS_SOUND_NUM_BGM; ++i) {
        // Takes the lowest free bit: with mask 0b101 the caller gets record 1.
        if (gsSound.bgmMask & (1u << i))
            continue;
        gsSound.bgmMask |= 1u << i;
        gsSound.bgm[i] = GS_BGM_PLAYER{GS_BGM_IN_USE, 0, 0, 0, 1.0f, 1.0f, 1.0f, i, 0};
        sound.music[i] = RecordingSound::Music{};
        return &gsSound.bgm[i];
    }
    return nullptr;
}

void gsSoundReleaseBgm(GS_BGM_PLAYER* r) {
    const int i = recordIndex(r);
    if (i < 0)
        return;
    note("release " + id(r));
    gsSound.bgm[i] = GS_BGM_PLAYER{};
    gsSound.bgmMask &= ~(1u << i);
}

void gsSoundPlayBgm(GS_BGM_PLAYER* r, const char* cue, int32_t frames) {
    RecordingSound::Music* m = musicOf(r);
    if (m == nullptr)
        return;
    note("play " + id(r) + " " + cue + " " + std::to_string(frames));
    // A play lifts the hold and drops a running fade-out, so a song that must start held has to be
    // paused after its play.
    r->held = 0;
    *m = RecordingSound::Music{RecordingSound::PLAYING, cue, 0};
}

void gsSoundStopBgm(GS_BGM_PLAYER* r, int32_t frames) {
    RecordingSound::Music* m = musicOf(r);
    if (m == nullptr)
        return;
    note("stop " + id(r) + " " + std::to_string(frames));
    if (frames == 0) {
        m->cue = RecordingSound::SILENT;
        m->fadeOutLeft = 0;
    } else if (m->cue != RecordingSound::SILENT) {
        // A silent cue gets no fade, though the call is still logged.
        m->fadeOutLeft = frames;
    }
}

void gsSoundPauseBgm(GS_BGM_PLAYER* r) {
    RecordingSound::Music* m = musicOf(r);
    if (m == nullptr)
        return;
    note("pause " + id(r));
    // A fading record stops instead, as the control does.
    m->cue = m->fadeOutLeft > 0 ? RecordingSound::SILENT : RecordingSound::PAUSED;
    m->fadeOutLeft = 0;
}

void gsSoundResumeBgm(GS_BGM_PLAYER* r) {
    RecordingSound::Music* m = musicOf(r);
    if (m == nullptr)
        return;
    note("resume " + id(r));
    // A cue that went silent in the meantime stays silent; resume does not start it again.
    if (m->cue == RecordingSound::PAUSED)
        m->cue = RecordingSound::PLAYING;
}

void gsSoundStopAll() {
    note("stop all");
    for (RecordingSound::Music& m : sound.music)
        m = RecordingSound::Music{};
}

void gsSoundPauseAllSe() { note("pause effects"); }
void gsSoundResumeAllSe() { note("resume effects"); }

void gsSoundReset() {
    note("reset");
    gsSound.bgmMask = 0;
    for (GS_BGM_PLAYER& r : gsSound.bgm)
        r = GS_BGM_PLAYER{};
}

void gsSoundCreateTask(uint16_t pauseLevel, uint32_t priority, int groupIndex) {
    note("sound task");
    gsSound.task =
        gsTaskCreate("GS_SND_MAIN", groupIndex, soundMain, forgetTask, 0, pauseLevel, priority, 0);
}

// Does not clear gsSound.task itself; that is left to forgetTask.
void gsSoundKillTask() {
    note("kill sound task");
    gsTaskKill(gsSound.task);
}

void gsSoundBankLoadSe(GS_SOUND_BANK* bank, uint32_t) { *bank = GS_SOUND_BANK{1, 0, 1}; }
void gsSoundBankLoadBgm(GS_SOUND_BANK* bank, const char*, const char*, uint32_t) {
    *bank = GS_SOUND_BANK{1, 0, 2};
}
int gsSoundBankIsReady(const GS_SOUND_BANK*, GS_SOUND_BANK*) { return 1; }
void gsSoundBankRelease(GS_SOUND_BANK* se) { *se = GS_SOUND_BANK{}; }
