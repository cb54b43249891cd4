/*
 * Plays sound effects and music through two pools of records, each pool with a bit mask of taken
 * slots, all kept in gsSound. Callers take a record, play or stop cues on it and give it back;
 * these calls mostly set flags, fade fields and volumes. gsSoundMain, run by the "GS_SND_MAIN"
 * task, then advances the fades, sends the resulting volumes to the players, retires finished
 * effects and refreshes the status bits. Effect players are created here on the manager's sound
 * object, while music records borrow the manager's own players by index. The bank functions at the
 * end request cue sheets and report when they are loaded.
 */
#include "game/system/core/gs_sound.h"

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_sound.h"

GS_SOUND_CONTROL gsSound = {};

namespace {

// An index outside the manager's array gives null, so callers test the player and not the index.
CriAuPlayer* musicPlayer(int index) {
    return index >= 0 && index < KY_SOUND_NUM_PLAYERS ? kySoundGetManager()->players[index]
                                                      : nullptr;
}

CriAuPlayer* musicPlayer(const GS_BGM_PLAYER* record) { return musicPlayer(record->playerIndex); }

// The factor counts only while bit 0 of fadeFlags is set; otherwise volumes pass unchanged,
// whatever fadeFactor holds.
float globalFade() { return (gsSound.fadeFlags & 1) ? gsSound.fadeFactor : 1.0f; }

bool isFallback(const GS_SE_PLAYER* record) { return record == &gsSound.seFallback; }

// Matches by address, so null, the fallback record and any foreign pointer give -1.
int seIndex(const GS_SE_PLAYER* record) {
    for (int i = 0; i < GS_SOUND_NUM_SE; ++i)
        if (record == &gsSound.se[i])
            return i;
    return -1;
}

// The public music functions use this as their validity test: null or a foreign pointer gives -1
// and the call does nothing.
int bgmIndex(const GS_BGM_PLAYER* record) {
    for (int i = 0; i < GS_SOUND_NUM_BGM; ++i)
        if (record == &gsSound.bgm[i])
            return i;
    return -1;
}

// The volume calls report into the shared stream error; the other player calls in this code pass
// null.
CriError* volumeError() { return &kySoundStreamError; }

bool isPaused(CriAuPlayer* player) { return player != nullptr && player->IsPaused(nullptr); }

CriAuPlayerStatus statusOf(CriAuPlayer* player) {
    return player != nullptr ? player->GetStatus(nullptr) : CRIAUPLAYER_STATUS_STOP;
}

// The fields both record kinds fade with.
struct Fade {
    int32_t& mode;
    int32_t& frames;
    int32_t& count;
    float& factor;
};
// The members are references, so a Fade passed by value still writes to the record itself.
Fade fadeOf(GS_SE_PLAYER* r) { return {r->fadeMode, r->fadeFrames, r->fadeCount, r->fadeFactor}; }
Fade fadeOf(GS_BGM_PLAYER* r) { return {r->fadeMode, r->fadeFrames, r->fadeCount, r->fadeFactor}; }

// Leaves the factor alone; each caller sets the one that suits its own end state.
void clearFade(Fade f) { f.mode = f.frames = f.count = 0; }

// One frame of a record's fade. A fade counts only while the cue sounds, so
// a cue still preparing stays at factor 0.
void fadeStep(Fade f, CriAuPlayer* player) {
    // With no fade running the factor follows the pause state each frame, so a paused record is
    // sent volume 0.
    if (f.mode == GS_SOUND_FADE_NONE) {
        f.factor = isPaused(player) ? 0.0f : 1.0f;
        return;
    }
    // Checked before the division below, so a frame count of zero or less ends the fade at once
    // and never divides by zero.
    if (f.count >= f.frames) {
        if (f.mode == GS_SOUND_FADE_IN) {
            f.factor = 1.0f;
        } else {
            player->StopWithMode(1, nullptr);
            f.factor = 0.0f;
        }
        clearFade(f);
        return;
    }
    const CriAuPlayerStatus status = player->GetStatus(nullptr);
    if (status == CRIAUPLAYER_STATUS_PLAYING || status == CRIAUPLAYER_STATUS_PLAYEND) {
        if (isPaused(player))
            return;
        // With 30 frames, count 15 gives t = 0.5; count 29 gives 29/30, and the next run takes the
        // branch above and lands exactly on 1.0 or 0.0.
        const float t = static_cast<float>(f.count) / static_cast<float>(f.frames);
        f.factor = f.mode == GS_SOUND_FADE_IN ? t : 1.0f - t;
        ++f.count;
    } else {
        f.factor = 0.0f;
    }
}

// Stopped at once: volume 1.0, fade cleared, factor 0.
template <class Record>
void stopNow(Record* r, CriAuPlayer* player) {
    r->volume = 1.0f;
    clearFade(fadeOf(r));
    r->fadeFactor = 0.0f;
    if (player != nullptr)
        player->Stop(nullptr);
}

// Only arms the fade: it starts from full level and needs gsSoundMain to run it down and stop the
// player. The caller must handle 0 frames itself.
template <class Record>
void fadeOut(Record* r, int32_t frames) {
    r->volume = 1.0f;
    r->fadeCount = 0;
    r->fadeMode = GS_SOUND_FADE_OUT;
    r->fadeFrames = frames;
    r->fadeFactor = 1.0f;
}

// A record fading out keeps its faded volume and stops; any other pauses.
template <class Record>
void pauseRecord(Record* r, CriAuPlayer* player) {
    if (r->fadeMode == GS_SOUND_FADE_OUT) {
        // Must come before the factor is zeroed: volume 1.0 at factor 0.4 leaves 0.4 in the
        // record.
        r->volume *= r->fadeFactor;
        clearFade(fadeOf(r));
        r->fadeFactor = 0.0f;
        player->StopWithMode(1, nullptr);
    } else {
        r->fadeFactor = 0.0f;
        // A fade-in under way is dropped here, so resuming comes back at full level instead of
        // continuing the fade.
        clearFade(fadeOf(r));
        player->Pause(CRI_TRUE, nullptr);
    }
}

// Acts only on a paused player, so a record that pauseRecord stopped during its fade-out stays
// silent.
template <class Record>
void resumeRecord(Record* r, CriAuPlayer* player) {
    if (!isPaused(player))
        return;
    player->Pause(CRI_FALSE, nullptr);
    clearFade(fadeOf(r));
    r->fadeFactor = 1.0f;
}

// Flags and volumes 0, its cue released and its parameters reset.
void clearSe(GS_SE_PLAYER* r) {
    r->flags = 0;
    clearFade(fadeOf(r));
    r->fadeFactor = r->volume = r->cueVolume = 0.0f;
    if (r->player != nullptr) {
        r->player->ReleaseCue(nullptr);
        r->player->ResetParameters(nullptr);
    }
}

// Makes a record ready for a new cue: active, with all its volumes at 1.0. GS_SE_KEEP is the one
// flag that survives, and it also spares the old cue from being released.
void rewindSe(GS_SE_PLAYER* r) {
    if (r->player == nullptr)
        return;
    const uint32_t keep = r->flags & GS_SE_KEEP;
    if (r->player->GetStatus(nullptr) == CRIAUPLAYER_STATUS_PREP)
        r->player->UpdateParameters(nullptr);
    r->flags = 0;
    clearFade(fadeOf(r));
    r->fadeFactor = r->volume = r->cueVolume = 0.0f;
    if (!keep)
        r->player->ReleaseCue(nullptr);
    r->player->ResetParameters(nullptr);
    r->flags = GS_SE_ACTIVE | keep;
    r->fadeFactor = r->volume = r->cueVolume = 1.0f;
}

// The player is found by slot index, because resetting the record also wipes its playerIndex.
void clearBgm(GS_BGM_PLAYER* r, int index) {
    if (CriAuPlayer* p = musicPlayer(index)) {
        p->ReleaseCue(nullptr);
        p->ResetParameters(nullptr);
    }
    *r = GS_BGM_PLAYER{};
}

// A null record means the default one; when that or its player does not exist, nothing plays. A
// null cueName selects the cue by cueId.
void playSe(GS_SE_PLAYER* record, const char* cueName, int32_t cueId) {
    GS_SE_PLAYER* r = record != nullptr ? record : gsSound.seDefault;
    if (r == nullptr || r->player == nullptr)
        return;
    if (r->player->IsPaused(nullptr))
        r->player->StopWithMode(1, nullptr);
    rewindSe(r);
    // Set after the rewind, which clears the flags; endSeCue retires only records that carry this
    // flag.
    r->flags |= GS_SE_PLAYING;
    if (cueName != nullptr)
        r->player->SetCue(cueName, nullptr);
    else
        r->player->SetCueById(cueId, nullptr);
    clearFade(fadeOf(r));
    r->fadeFactor = r->volume = 1.0f;
    // Sent before Start so the cue begins at the right level and need not wait for gsSoundMain.
    // The record's fade factor and volume are both 1.0 here and are left out of the product.
    r->player->SetVolume(r->cueVolume * gsSound.seMaster * globalFade(), volumeError());
    r->player->Start(nullptr);
}

void setVolume(CriAuPlayer* player, float cueVolume, float master, float factor, float volume) {
    player->SetVolume(cueVolume * master * factor * volume * globalFade(), volumeError());
}

// A record's flags with its stopped and paused bits as its player stands
// (no player counts as stopped).
uint32_t withPlayerBits(uint32_t flags, CriAuPlayer* player, uint32_t stoppedBit,
                        uint32_t pausedBit) {
    const CriAuPlayerStatus s = statusOf(player);
    const bool stopped = s == CRIAUPLAYER_STATUS_STOP || s == CRIAUPLAYER_STATUS_PLAYEND ||
                         s == CRIAUPLAYER_STATUS_ERROR;
    return (flags & ~(stoppedBit | pausedBit)) | (stopped ? stoppedBit : 0u) |
           (isPaused(player) ? pausedBit : 0u);
}

void refreshSeBits(GS_SE_PLAYER* r) {
    r->flags = withPlayerBits(r->flags, r->player, GS_SE_STOPPED, GS_SE_PAUSED);
}

// The end of an effect cue; `consultKeep` is false for the fallback record.
void endSeCue(GS_SE_PLAYER* r, bool consultKeep) {
    const CriAuPlayerStatus s = statusOf(r->player);
    if (s == CRIAUPLAYER_STATUS_PREP || s == CRIAUPLAYER_STATUS_PLAYING) {
        // Follows the SetVolume calls of the same gsSoundMain run, so the update includes this
        // frame's volume.
        r->player->UpdateParameters(nullptr);
        return;
    }
    if (s == CRIAUPLAYER_STATUS_ERROR)
        r->player->Stop(nullptr);
    // Clearing drops GS_SE_ACTIVE, so later frames skip the record, but its seMask bit stays: the
    // owner still holds it and can play again, as playSe rewinds it. A GS_SE_KEEP record stays
    // active after its cue ends.
    if ((r->flags & GS_SE_PLAYING) && !(consultKeep && (r->flags & GS_SE_KEEP)))
        clearSe(r);
}

// "GS_SND_MAIN" forgets itself when it is killed, by whoever kills it.
void forgetTask(GS_TASK_HEADER* header) {
    // The comparison keeps the end of one task from wiping the pointer to another.
    if (gsSound.task == header)
        gsSound.task = nullptr;
}

// A cue still preparing counts, so its player already has a volume when it starts to play.
bool sounds(CriAuPlayer* player) {
    const CriAuPlayerStatus s = statusOf(player);
    return player != nullptr && s != CRIAUPLAYER_STATUS_STOP && s != CRIAUPLAYER_STATUS_PLAYEND;
}

}  // namespace

// ---- effects ----

GS_SE_PLAYER* gsSoundAllocSe() {
    for (int i = 0; i < GS_SOUND_NUM_SE; ++i) {
        if (!(gsSound.seMask & (1u << i))) {
            gsSound.seMask |= 1u << i;
            return &gsSound.se[i];
        }
    }
    // With every slot taken, callers share this one record. It has no mask bit, and each hand-out
    // rewinds it, which affects whoever was given it before.
    rewindSe(&gsSound.seFallback);
    return &gsSound.seFallback;
}

void gsSoundReleaseSe(GS_SE_PLAYER* record) {
    // Tested first because the fallback has no index and no mask bit to give back.
    if (isFallback(record)) {
        clearSe(record);
        return;
    }
    const int i = seIndex(record);
    if (i < 0)
        return;
    clearSe(record);
    gsSound.seMask &= ~(1u << i);
}

void gsSoundPlaySe(GS_SE_PLAYER* record, const char* cueName) {
    // A null name must stop here, since playSe would read it as a request for cue id 0.
    if (cueName != nullptr)
        playSe(record, cueName, 0);
}

// Cues played by id all go through the default record.
void gsSoundPlaySeById(int32_t cueId) { playSe(nullptr, nullptr, cueId); }

void gsSoundStopSe(GS_SE_PLAYER* record, int32_t frames) {
    if (record == nullptr || !(record->flags & GS_SE_ACTIVE) || record->player == nullptr)
        return;
    if (frames == 0)
        stopNow(record, record->player);
    else
        fadeOut(record, frames);
}

int gsSoundSeStatus(const GS_SE_PLAYER* record) {
    return record != nullptr ? static_cast<int>(statusOf(record->player)) : 0;
}

void gsSoundStopAllSe() {
    for (GS_SE_PLAYER& r : gsSound.se)
        if ((r.flags & GS_SE_ACTIVE) && r.player != nullptr)
            stopNow(&r, r.player);
}

void gsSoundPauseAllSe() {
    for (GS_SE_PLAYER& r : gsSound.se)
        if ((r.flags & GS_SE_ACTIVE) && r.player != nullptr)
            pauseRecord(&r, r.player);
}

void gsSoundResumeAllSe() {
    for (GS_SE_PLAYER& r : gsSound.se)
        if ((r.flags & GS_SE_ACTIVE) && r.player != nullptr)
            resumeRecord(&r, r.player);
}

// ---- music ----

GS_BGM_PLAYER* gsSoundAllocBgm() {
    for (int i = 0; i < GS_SOUND_NUM_BGM; ++i) {
        // Unlike effects, music has no fallback: null is returned when every slot is taken, and
        // the caller must expect it.
        if (gsSound.bgmMask & (1u << i))
            continue;
        GS_BGM_PLAYER* r = &gsSound.bgm[i];
        clearBgm(r, i);
        r->flags = GS_BGM_IN_USE;
        r->fadeFactor = r->volume = r->cueVolume = 1.0f;
        // Record i always drives the manager's player i. It is set after clearBgm, which would
        // erase it.
        r->playerIndex = i;
        gsSound.bgmMask |= 1u << i;
        return r;
    }
    return nullptr;
}

void gsSoundReleaseBgm(GS_BGM_PLAYER* record) {
    const int i = bgmIndex(record);
    if (i < 0)
        return;
    clearBgm(record, i);
    gsSound.bgmMask &= ~(1u << i);
}

void gsSoundPlayBgm(GS_BGM_PLAYER* record, const char* cueName, int32_t fadeInFrames) {
    if (bgmIndex(record) < 0)
        return;
    record->held = 0;
    CriAuPlayer* player = musicPlayer(record);
    // Ends the old cue and any fade it had before the new one is set up.
    stopNow(record, player);
    if (player != nullptr) {
        player->ReleaseCue(nullptr);
        player->ResetParameters(nullptr);
    }
    kySoundPlayCue(record->playerIndex, cueName);
    record->fadeCount = 0;
    record->volume = 1.0f;
    if (fadeInFrames == 0) {
        record->fadeMode = GS_SOUND_FADE_NONE;
        record->fadeFactor = 1.0f;
    } else {
        record->fadeMode = GS_SOUND_FADE_IN;
        // Starts silent and lets fadeStep raise the level; with 60 frames the factor is 0.25 when
        // the count is 15. The count waits until the cue is really playing.
        record->fadeFactor = 0.0f;
        record->fadeFrames = fadeInFrames;
    }
}

void gsSoundStopBgm(GS_BGM_PLAYER* record, int32_t frames) {
    if (bgmIndex(record) < 0)
        return;
    // Either way the record stays reserved; only gsSoundReleaseBgm or gsSoundClearAllBgm frees the
    // slot.
    if (frames == 0)
        stopNow(record, musicPlayer(record));
    else
        fadeOut(record, frames);
}

void gsSoundPauseBgm(GS_BGM_PLAYER* record) {
    // The null test is needed because pauseRecord uses the player unchecked.
    if (bgmIndex(record) >= 0 && musicPlayer(record) != nullptr)
        pauseRecord(record, musicPlayer(record));
}

void gsSoundResumeBgm(GS_BGM_PLAYER* record) {
    if (bgmIndex(record) >= 0 && musicPlayer(record) != nullptr)
        resumeRecord(record, musicPlayer(record));
}

// ---- the whole system ----

void gsSoundStopAll() {
    for (GS_BGM_PLAYER& r : gsSound.bgm)
        if (r.flags & GS_BGM_IN_USE)
            gsSoundStopBgm(&r, 0);
    // Stops at the level of the sound object on which the effect players are created; the effect
    // records are left as they are, and gsSoundMain brings their flags up to date.
    if (CriAuObj* object = kySoundGetManager()->soundObject)
        object->Stop(1, nullptr);
}

void gsSoundDestroySePlayers() {
    if (gsSound.seDefault != nullptr) {
        gsSoundReleaseSe(gsSound.seDefault);
        gsSound.seDefault = nullptr;
    }
    // The loop runs one past the array so that the last pass handles the fallback record.
    for (int i = 0; i <= GS_SOUND_NUM_SE; ++i) {
        GS_SE_PLAYER* r = i < GS_SOUND_NUM_SE ? &gsSound.se[i] : &gsSound.seFallback;
        // Has to precede Destroy, as it still calls into the player. The pointer is nulled
        // afterwards, so a second call finds nothing to destroy.
        clearSe(r);
        if (r->player != nullptr)
            r->player->Destroy(nullptr);
        r->player = nullptr;
    }
    gsSound.seMask = 0;
}

void gsSoundCreateSePlayers() {
    // Old players go first, so calling this again does not leak them, but records handed out
    // earlier are no longer reserved.
    gsSoundDestroySePlayers();
    CriAuObj* object = kySoundGetManager()->soundObject;
    for (int i = 0; i <= GS_SOUND_NUM_SE; ++i) {
        GS_SE_PLAYER* r = i < GS_SOUND_NUM_SE ? &gsSound.se[i] : &gsSound.seFallback;
        // Without a sound object the players stay null, and playSe then does nothing.
        r->player = object != nullptr ? CriAuPlayer::Create(object, nullptr) : nullptr;
    }
    // The mask was just emptied, so the default is always record 0 and one slot fewer is left for
    // other callers.
    gsSound.seDefault = gsSoundAllocSe();
}

void gsSoundClearAllBgm() {
    for (int i = 0; i < GS_SOUND_NUM_BGM; ++i)
        clearBgm(&gsSound.bgm[i], i);
    gsSound.bgmMask = 0;
}

void gsSoundReset() {
    gsSound.bgmMaster = gsSound.seMaster = 1.0f;
    gsSoundCreateSePlayers();
    gsSoundClearAllBgm();
    // Clears bit 1 only; bit 0, which globalFade reads, keeps its value.
    gsSound.fadeFlags &= ~2u;
}

void gsSoundCreateTask(uint16_t pauseLevel, uint32_t priority, int groupIndex) {
    // The masters are reloaded from the game status, replacing the 1.0 that gsSoundReset sets if
    // it ran before.
    gsSound.seMaster = gsGameStatus.seVolume;
    gsSound.bgmMaster = gsGameStatus.bgmVolume;
    gsSound.task = gsTaskCreate("GS_SND_MAIN", groupIndex, gsSoundMain, forgetTask, 0, pauseLevel,
                                priority, 0);
}

void gsSoundKillTask() {
    if (gsSound.task != nullptr)
        gsTaskKill(gsSound.task);
    gsSound.task = nullptr;
}

void gsSoundMain(GS_TASK_HEADER*) {
    // The order of the passes matters. Fades come first so that this frame's factor is in the
    // volumes sent next, and finished effects are retired after that. Status bits come last, so a
    // record just cleared is no longer active and its zeroed flags stay zero.
    for (GS_BGM_PLAYER& r : gsSound.bgm)
        if ((r.flags & GS_BGM_IN_USE) && musicPlayer(&r) != nullptr)
            fadeStep(fadeOf(&r), musicPlayer(&r));
    for (GS_SE_PLAYER& r : gsSound.se)
        if ((r.flags & GS_SE_ACTIVE) && r.player != nullptr)
            fadeStep(fadeOf(&r), r.player);

    for (GS_BGM_PLAYER& r : gsSound.bgm)
        if ((r.flags & GS_BGM_IN_USE) && sounds(musicPlayer(&r)))
            setVolume(musicPlayer(&r), r.cueVolume, gsSound.bgmMaster, r.fadeFactor, r.volume);
    for (int i = 0; i <= GS_SOUND_NUM_SE; ++i) {
        GS_SE_PLAYER& r = i < GS_SOUND_NUM_SE ? gsSound.se[i] : gsSound.seFallback;
        if ((r.flags & GS_SE_ACTIVE) && sounds(r.player))
            setVolume(r.player, r.cueVolume, gsSound.seMaster, r.fadeFactor, r.volume);
    }

    for (GS_SE_PLAYER& r : gsSound.se)
        if ((r.flags & GS_SE_ACTIVE) && r.player != nullptr)
            endSeCue(&r, true);
    if ((gsSound.seFallback.flags & GS_SE_ACTIVE) && gsSound.seFallback.player != nullptr)
        endSeCue(&gsSound.seFallback, false);

    for (GS_BGM_PLAYER& r : gsSound.bgm)
        if (r.flags & GS_BGM_IN_USE)
            r.flags = withPlayerBits(r.flags, musicPlayer(&r), GS_BGM_STOPPED, GS_BGM_PAUSED);
    for (GS_SE_PLAYER& r : gsSound.se)
        if (r.flags & GS_SE_ACTIVE)
            refreshSeBits(&r);
    if (gsSound.seFallback.flags & GS_SE_ACTIVE)
        refreshSeBits(&gsSound.seFallback);
}

void gsSoundSetBgmVolume(float level) {
    // Turns a level into a factor, 7 into 0.7, without limiting it. The copy in the game status
    // lets gsSoundCreateTask restore the same volume.
    gsSound.bgmMaster = level / 10.0f;
    gsGameStatus.bgmVolume = gsSound.bgmMaster;
}

void gsSoundSetSeVolume(float level) {
    gsSound.seMaster = level / 10.0f;
    gsGameStatus.seVolume = gsSound.seMaster;
}

void gsSoundOff() {
    // The game status keeps its volumes, so a later gsSoundCreateTask brings the masters back.
    gsSound.bgmMaster = gsSound.seMaster = 0.0f;
    gsSoundStopAll();
    gsSoundKillTask();
    gsSoundDestroySePlayers();
    gsSoundClearAllBgm();
}

// ---- banks ----

void gsSoundBankLoadSe(GS_SOUND_BANK* bank, uint32_t priority) {
    *bank = GS_SOUND_BANK{1, 0, 1};
    // The slot number must match the one stored in the bank, since the ready test and the release
    // go by bank->slot.
    kySoundLoadCueSheet(GS_SOUND_SE_BANK_FILE, 1, priority);
}

void gsSoundBankLoadBgm(GS_SOUND_BANK* bank, const char* cueSheet, const char* archive,
                        uint32_t priority) {
    *bank = GS_SOUND_BANK{1, 0, KY_SOUND_MUSIC_SLOT};
    kySoundLoadCueSheet(cueSheet, KY_SOUND_MUSIC_SLOT, priority);
    kySoundBindStreamArchive(archive, priority);
}

int gsSoundBankIsSeReady(const GS_SOUND_BANK* bank) {
    const int slot = bank->slot;
    return slot >= 0 && slot < KY_SOUND_NUM_SLOTS &&
           kySoundGetManager()->loadStatus[slot] == KY_SOUND_LOADED;
}

int gsSoundBankIsBgmReady(GS_SOUND_BANK* bank) {
    // A bank with nothing requested counts as ready, so a caller does not wait for a load that was
    // never started.
    if (!bank->requested || bank->ready != 0)
        return 1;
    const KY_SOUND_MANAGER* m = kySoundGetManager();
    // Music needs both its cue sheet loaded and its stream archive bound. Once both are done the
    // bank is reset, and later calls return 1 through the test above.
    if (m->loadStatus[KY_SOUND_MUSIC_SLOT] != KY_SOUND_LOADED || m->bindStatus != KY_SOUND_BOUND)
        return 0;
    *bank = GS_SOUND_BANK{};
    return 1;
}

int gsSoundBankIsReady(const GS_SOUND_BANK* se, GS_SOUND_BANK* bgm) {
    // The music bank is not looked at, and so not reset, until the effect bank is ready.
    return gsSoundBankIsSeReady(se) && gsSoundBankIsBgmReady(bgm);
}

void gsSoundBankRelease(GS_SOUND_BANK* se) {
    kySoundReleaseCueSheet(KY_SOUND_MUSIC_SLOT);
    // Reads the slot before the bank is reset below.
    kySoundReleaseCueSheet(se->slot);
    *se = GS_SOUND_BANK{};
}
