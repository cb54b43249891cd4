/*
 * Lets the stage song, jingles and power-up tracks take turns by setting cue volumes to zero
 * rather than stopping the song, so it can be faded back in later. The mute bits in the shared
 * state record which cause silenced what, and when two causes overlap, the song waits for the last
 * one to end. Fades back in are ramps, stepped by a task that kills itself once its list is empty.
 * A song change swaps two records, so the old song can fade out under the new one. gmSoundInit
 * must come before any track is started, since it allocates the records.
 */
#include "game/stage/gm_sound_stage.h"

#include <cstdio>
#include <initializer_list>

#include "game/include/gs_game_status.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_heap.h"

GM_SOUND_STAGE gmSoundStage;

namespace {

// The stage's sound tasks: group 5 (mask 0x20) at priority 0x7FFF; the ramp,
// extra-life and after-boss tasks stop while the game is paused (level 0),
// GS_SND_MAIN runs on at level 3.
constexpr int kGroup = 5;
constexpr uint32_t kPriority = 0x7FFF;
constexpr uint16_t kSoundMainPauseLevel = 3;
constexpr uint32_t kBankPriority = 4096;

constexpr int32_t kOneUpFadeIn = 120;
constexpr int32_t kClearFade = 15;
constexpr int32_t kCrossFade = 15;
constexpr int32_t kAfterBossCrossFade = 30;
constexpr int32_t kStageFinal = 16;

constexpr uint32_t kPowerUpTracks = GM_SOUND_DROWN_ON | GM_SOUND_SUPER_ON | GM_SOUND_INVINCIBLE_ON;
constexpr uint32_t kMusicMuted = GM_SOUND_1UP_MUTED_MUSIC | GM_SOUND_POWERUP_MUTED_MUSIC;

GS_SOUND_BANK seBank;
GS_SOUND_BANK bgmBank;

// One cue-volume ramp. It drives whatever record is in its slot, so it
// follows the stage song through a cross-fade.
struct GM_SOUND_RAMP {
    float start;
    float target;
    float step;  // per frame
    float current;
    int32_t framesLeft;
    GS_BGM_PLAYER** slot;
    GM_SOUND_RAMP* next;
    GM_SOUND_RAMP* prev;
};

// The work of "GM_SOUND_BFADE".
struct GM_SOUND_RAMP_LIST {
    int32_t count;
    GM_SOUND_RAMP* first;
    GM_SOUND_RAMP* last;
};

GM_SOUND_STAGE& stage() { return gmSoundStage; }

// A paused record still counts as playing, since GS_BGM_PAUSED is not looked at here; held tells
// the two apart.
bool playing(const GS_BGM_PLAYER* r) {
    return r != nullptr && (r->flags & GS_BGM_IN_USE) && !(r->flags & GS_BGM_STOPPED);
}

bool held(const GS_BGM_PLAYER* r) {
    return r != nullptr && r->held != 0 && (r->flags & GS_BGM_PAUSED);
}

void stopNow(GS_BGM_PLAYER* r) { gsSoundStopBgm(r, 0); }
void fadeOut(GS_BGM_PLAYER* r, int32_t frames) { gsSoundStopBgm(r, frames); }

int32_t stageId() { return gsGameStatus.stageId; }

int32_t zoneKind() {
    const int32_t id = stageId();
    return id < GM_STAGE_COUNT ? gmStageZoneKind[id] : 0;
}

// ---- ramps ----

GM_SOUND_RAMP_LIST* rampList() {
    return stage().fadeTask != nullptr
               ? static_cast<GM_SOUND_RAMP_LIST*>(gsTaskGetWork(stage().fadeTask))
               : nullptr;
}

void unlinkRamp(GM_SOUND_RAMP_LIST* list, GM_SOUND_RAMP* e) {
    if (e->prev != nullptr)
        e->prev->next = e->next;
    else
        list->first = e->next;
    if (e->next != nullptr)
        e->next->prev = e->prev;
    else
        list->last = e->prev;
    list->count--;
    kyHeapFree(e);
}

void killRampTaskWhenEmpty() {
    GM_SOUND_RAMP_LIST* list = rampList();
    if (list != nullptr && list->first == nullptr)
        gsTaskKill(stage().fadeTask);
}

// Drops every ramp that drives the record now in the slot.
void dropRamps(GS_BGM_PLAYER** slot) {
    GM_SOUND_RAMP_LIST* list = rampList();
    if (list == nullptr)
        return;
    for (GM_SOUND_RAMP* e = list->first; e != nullptr;) {
        GM_SOUND_RAMP* next = e->next;
        // Compares records, not slot addresses, so a ramp started through another slot is dropped
        // too if it now drives the same record.
        if (*e->slot == *slot)
            unlinkRamp(list, e);
        e = next;
    }
    killRampTaskWhenEmpty();
}

// Ramps go first, or the next step of a running one would write over the zero.
void mute(GS_BGM_PLAYER** slot) {
    dropRamps(slot);
    if (*slot != nullptr)
        (*slot)->cueVolume = 0.0f;
}

// A ramp from 0 to 1 over 120 frames adds 1/120 a step. On the 120th step framesLeft reaches 0 and
// the exact target replaces the sum, so no rounding error stays in the volume. The next pointer is
// read first because unlinkRamp frees the ramp.
void rampStep(GS_TASK_HEADER* header) {
    auto* list = static_cast<GM_SOUND_RAMP_LIST*>(gsTaskGetWork(header));
    for (GM_SOUND_RAMP* e = list->first; e != nullptr;) {
        GM_SOUND_RAMP* next = e->next;
        e->current += e->step;
        e->framesLeft -= 1;
        if (e->framesLeft <= 0)
            e->current = e->target;
        GS_BGM_PLAYER* record = *e->slot;
        if (record != nullptr)
            record->cueVolume = e->current;
        // A ramp also ends early when its record is null or no longer playing.
        if (e->framesLeft <= 0 || !playing(record))
            unlinkRamp(list, e);
        e = next;
    }
    if (list->first == nullptr)
        gsTaskKill(header);
}

// Frees the ramps still on the list, which are heap blocks of their own outside the task's work,
// then clears the shared pointer only if it still names this task.
void rampRelease(GS_TASK_HEADER* header) {
    auto* list = static_cast<GM_SOUND_RAMP_LIST*>(gsTaskGetWork(header));
    while (list->first != nullptr)
        unlinkRamp(list, list->first);
    if (stage().fadeTask == header)
        stage().fadeTask = nullptr;
}

// ---- the small tasks ----

void forgetOneUp(GS_TASK_HEADER* header) {
    if (stage().oneUpTask == header)
        stage().oneUpTask = nullptr;
}

void forgetAfterBoss(GS_TASK_HEADER* header) {
    if (stage().afterBossTask == header)
        stage().afterBossTask = nullptr;
}

int32_t* wordOf(GS_TASK_HEADER* header) { return static_cast<int32_t*>(gsTaskGetWork(header)); }

GS_TASK_HEADER* createTask(const char* name, GS_TASK_PROC main, GS_TASK_PROC release,
                           size_t workSize) {
    GS_TASK_HEADER* header = gsTaskCreate(name, kGroup, main, release, 0, 0, kPriority, workSize);
    if (header == nullptr)
        std::fprintf(stderr, "%s: no task\n", name);
    return header;
}

bool powerUpSounds() { return playing(stage().powerUp) || (stage().state & kPowerUpTracks); }

// The end of the extra-life jingle: the track it muted comes back.
void oneUpMain(GS_TASK_HEADER* header) {
    GM_SOUND_STAGE& s = stage();
    if ((s.state & GM_SOUND_PAUSE_ALL) || playing(s.jingle))
        return;
    stopNow(s.jingle);
    // The power-up track has first claim. The song fades in here only if no power-up track muted
    // it; otherwise endPowerUp brings it back later.
    if (powerUpSounds() && (s.state & GM_SOUND_1UP_MUTED_POWERUP))
        gmSoundFadeVolume(&s.powerUp, 0.0f, 1.0f, *wordOf(header));
    else if (playing(s.music) && (s.state & GM_SOUND_1UP_MUTED_MUSIC) &&
             !(s.state & GM_SOUND_POWERUP_MUTED_MUSIC))
        gmSoundFadeVolume(&s.music, 0.0f, 1.0f, kOneUpFadeIn);
    s.state &= ~(GM_SOUND_1UP_MUTED_MUSIC | GM_SOUND_1UP_MUTED_POWERUP);
    gsTaskKill(header);
}

// With record A as music and B as spare, the new song starts on B while A fades out in the spare
// slot. Whatever the spare was still playing is cut first. Nothing happens when either record is
// missing.
void crossFade(const char* song, int32_t frames) {
    GM_SOUND_STAGE& s = stage();
    if (s.music == nullptr || s.spare == nullptr)
        return;
    stopNow(s.spare);
    const bool wasHeld = held(s.music);
    const bool muted = (s.state & kMusicMuted) != 0;
    // A held or muted song cannot be heard, so it is cut at once instead of faded.
    if (wasHeld || muted)
        stopNow(s.music);
    else
        fadeOut(s.music, frames);
    GS_BGM_PLAYER* previous = s.music;
    s.music = s.spare;
    s.spare = previous;
    s.music->cueVolume = 1.0f;
    gsSoundPlayBgm(s.music, song, frames);
    // The pause carries over: the new song is started and held straight away, so gmSoundResumeAll
    // releases it as it would have the old one.
    if (wasHeld) {
        s.music->held = GS_BGM_HELD;
        gsSoundPauseBgm(s.music);
    }
    // The new record was set to full volume above, so the mute has to be applied again; the
    // fade-in after the jingle or power-up then works on the new song.
    if (muted)
        mute(&s.music);
}

void afterBossMain(GS_TASK_HEADER* header) {
    if (stage().state & GM_SOUND_PAUSE_ALL)
        return;
    // Only unpaused frames count. A wait of 180 reaches 0 on the 180th such call, and the song
    // changes in that same call.
    int32_t* wait = wordOf(header);
    *wait -= 1;
    if (*wait > 0)
        return;
    crossFade(gmSoundSongTable[GM_SOUND_AFTER_BOSS_SONGS + zoneKind()], kAfterBossCrossFade);
    gsTaskKill(header);
}

// ---- power-up tracks ----

void startPowerUp(int jingle, uint32_t bit) {
    GM_SOUND_STAGE& s = stage();
    if (playing(s.music) && !(s.state & kMusicMuted))
        mute(&s.music);
    s.state |= GM_SOUND_POWERUP_MUTED_MUSIC;
    gmSoundPlayPowerUp(jingle);
    // During the extra-life jingle the new track runs silently, and oneUpMain fades it in
    // afterwards.
    if (s.state & GM_SOUND_1UP_MUTED_POWERUP)
        mute(&s.powerUp);
    // Drowning is added to the bits already set, while the other tracks replace them. Starting
    // super during invincibility turns 0x4 into 0x2, so a later gmSoundEndInvincibleMusic finds
    // its bit gone and leaves the super track alone.
    if (bit == GM_SOUND_DROWN_ON)
        s.state |= GM_SOUND_DROWN_ON;
    else
        s.state = (s.state & ~kPowerUpTracks) | bit;
}

void endPowerUp(uint32_t bit, int32_t frames) {
    GM_SOUND_STAGE& s = stage();
    if (!(s.state & bit))
        return;
    if (held(s.powerUp) || (s.state & GM_SOUND_1UP_MUTED_POWERUP))
        stopNow(s.powerUp);
    else
        fadeOut(s.powerUp, frames);
    // While the extra-life jingle is on, the song stays muted here; clearing
    // GM_SOUND_POWERUP_MUTED_MUSIC below lets oneUpMain fade it in when the jingle ends.
    if (playing(s.music) && (s.state & GM_SOUND_POWERUP_MUTED_MUSIC) &&
        !(s.state & GM_SOUND_1UP_MUTED_MUSIC))
        gmSoundFadeVolume(&s.music, 0.0f, 1.0f, frames);
    s.state &= ~(bit | GM_SOUND_POWERUP_MUTED_MUSIC);
}

void playOn(GS_BGM_PLAYER* r, const char* cue) {
    if (r == nullptr)
        return;
    r->cueVolume = 1.0f;
    stopNow(r);
    gsSoundPlayBgm(r, cue, 0);
}

const char* jingleName(int n) {
    if (n < 0 || n >= GM_SOUND_JINGLE_COUNT) {
        std::fprintf(stderr, "gmSoundPlayJingle: no jingle %d\n", n);
        return nullptr;
    }
    return gmSoundJingleTable[n];
}

void playClosingJingle(int n) {
    GM_SOUND_STAGE& s = stage();
    fadeOut(s.music, kClearFade);
    fadeOut(s.powerUp, kClearFade);
    // The extra-life task watches the same jingle record; left running, it would take the end of
    // this jingle for its own and could start a fade-in.
    gsTaskKill(s.oneUpTask);
    gmSoundPlayJingle(n);
}

// Pause-all holds a playing record that is not held yet.
bool holdAndPause(GS_BGM_PLAYER* r) {
    if (!playing(r) || held(r))
        return false;
    r->held = GS_BGM_HELD;
    gsSoundPauseBgm(r);
    return true;
}

void releaseHold(GS_BGM_PLAYER* r) {
    if (r == nullptr || !(r->flags & GS_BGM_IN_USE))
        return;
    r->held = 0;
    gsSoundResumeBgm(r);
}

}  // namespace

// ---- banks ----

void gmSoundLoadBanks() {
    seBank = GS_SOUND_BANK{};
    bgmBank = GS_SOUND_BANK{};
    gsSoundBankLoadSe(&seBank, kBankPriority);
    gsSoundBankLoadBgm(&bgmBank, GS_SOUND_BGM_BANK_FILE, GS_SOUND_BGM_ARCHIVE_FILE, kBankPriority);
}

int gmSoundBanksReady() { return gsSoundBankIsReady(&seBank, &bgmBank); }

void gmSoundReleaseBanks() {
    gsSoundBankRelease(&seBank);
    bgmBank = GS_SOUND_BANK{};
}

// ---- start and end ----

void gmSoundInit() {
    GM_SOUND_STAGE& s = stage();
    gsSoundReset();
    s.music = gsSoundAllocBgm();
    s.spare = gsSoundAllocBgm();
    s.jingle = gsSoundAllocBgm();
    s.powerUp = gsSoundAllocBgm();
    gsSoundCreateTask(kSoundMainPauseLevel, kPriority, kGroup);
    s.state = 0;
    s.oneUpTask = nullptr;
    s.afterBossTask = nullptr;
}

void gmSoundExit() {
    GM_SOUND_STAGE& s = stage();
    // The tasks reach the records through the slots, so they are killed before the loop below
    // releases the records and empties the slots.
    gsTaskKill(s.oneUpTask);
    gsTaskKill(s.fadeTask);
    gsTaskKill(s.afterBossTask);
    gsSoundStopAll();
    gsSoundKillTask();
    for (GS_BGM_PLAYER** slot : {&s.jingle, &s.music, &s.spare, &s.powerUp}) {
        stopNow(*slot);
        gsSoundReleaseBgm(*slot);
        *slot = nullptr;
    }
}

// ---- songs and jingles ----

void gmSoundPlayStageMusic() {
    const int32_t id = stageId();
    if (id >= GM_STAGE_COUNT)
        return;
    GS_BGM_PLAYER* music = stage().music;
    if (music == nullptr)
        return;
    music->cueVolume = 1.0f;
    gsSoundPlayBgm(music, gmSoundSongTable[id], 0);
}

void gmSoundPlayJingle(int n) {
    if (const char* cue = jingleName(n))
        playOn(stage().jingle, cue);
}

void gmSoundPlayPowerUp(int n) {
    if (const char* cue = jingleName(n))
        playOn(stage().powerUp, cue);
}

void gmSoundPlayClearJingle() { playClosingJingle(GM_JINGLE_CLEAR); }
void gmSoundPlayFinalClearJingle() { playClosingJingle(GM_JINGLE_FINAL_CLEAR); }
void gmSoundPlayGameOverJingle() { playClosingJingle(GM_JINGLE_GAME_OVER); }

void gmSoundPlay1upJingle() {
    GM_SOUND_STAGE& s = stage();
    if (playing(s.music) && !(s.state & kMusicMuted))
        mute(&s.music);
    s.state |= GM_SOUND_1UP_MUTED_MUSIC;
    if (powerUpSounds() && !(s.state & GM_SOUND_1UP_MUTED_POWERUP))
        mute(&s.powerUp);
    // Set even when no power-up track is on, so that startPowerUp mutes one that begins during the
    // jingle.
    s.state |= GM_SOUND_1UP_MUTED_POWERUP;
    // A second extra life during the jingle restarts the jingle and reuses the waiting task
    // instead of making another.
    if (s.oneUpTask != nullptr) {
        stopNow(s.jingle);
    } else {
        s.oneUpTask = createTask("GM_SOUND_1SH", oneUpMain, forgetOneUp, sizeof(int32_t));
        if (s.oneUpTask == nullptr)
            return;
    }
    int32_t* fadeIn = wordOf(s.oneUpTask);
    *fadeIn = 0;
    gmSoundPlayJingle(GM_JINGLE_1UP);
    *fadeIn = kOneUpFadeIn;
}

void gmSoundStartSuperMusic() {
    if (!(stage().state & GM_SOUND_SUPER_ON))
        startPowerUp(GM_JINGLE_SUPER, GM_SOUND_SUPER_ON);
}

void gmSoundStartInvincibleMusic() {
    if (!(stage().state & GM_SOUND_INVINCIBLE_ON))
        startPowerUp(GM_JINGLE_INVINCIBLE, GM_SOUND_INVINCIBLE_ON);
}

// Drowning gives way to a power-up track that is already playing, whereas the other two take over
// the record.
void gmSoundStartDrownMusic() {
    if (!playing(stage().powerUp) && !(stage().state & GM_SOUND_DROWN_ON))
        startPowerUp(GM_JINGLE_DROWN, GM_SOUND_DROWN_ON);
}

void gmSoundEndSuperMusic() { endPowerUp(GM_SOUND_SUPER_ON, 30); }
void gmSoundEndInvincibleMusic() { endPowerUp(GM_SOUND_INVINCIBLE_ON, 30); }
void gmSoundEndDrownMusic() { endPowerUp(GM_SOUND_DROWN_ON, 15); }

void gmSoundPlayFinalBossMusic() { crossFade("snd_sng_final", kCrossFade); }
void gmSoundPlayBoss2Music() { crossFade("snd_sng_boss2", kCrossFade); }

// Stage id 4, for example, picks entry 30 + 4 = 34, the speed-up version of its own song at entry
// 4. Ids past the stage table change nothing.
void gmSoundPlaySpeedUpMusic() {
    const int32_t id = stageId();
    if (id < GM_STAGE_COUNT)
        crossFade(gmSoundSongTable[GM_SOUND_SPEED_UP_SONGS + id], kCrossFade);
}

void gmSoundStartAfterBossMusic() {
    GM_SOUND_STAGE& s = stage();
    if (stageId() >= kStageFinal || s.afterBossTask != nullptr)
        return;
    s.afterBossTask = createTask("GM_SOUND_WB", afterBossMain, forgetAfterBoss, sizeof(int32_t));
    if (s.afterBossTask != nullptr)
        *wordOf(s.afterBossTask) = gmSoundAfterBossWait[zoneKind()];
}

void gmSoundFadeVolume(GS_BGM_PLAYER** slot, float from, float to, int32_t frames) {
    GM_SOUND_STAGE& s = stage();
    if (!playing(s.music) || held(s.music))
        return;
    // Leaves one ramp per record; an older one would go on writing its own volume each frame.
    dropRamps(slot);
    // Avoids a division by zero below; with 1 frame the first step lands on the target.
    if (frames < 1)
        frames = 1;
    if (s.fadeTask == nullptr) {
        s.fadeTask =
            createTask("GM_SOUND_BFADE", rampStep, rampRelease, sizeof(GM_SOUND_RAMP_LIST));
        if (s.fadeTask == nullptr)
            return;
    }
    auto* e = static_cast<GM_SOUND_RAMP*>(kyHeapAlloc(sizeof(GM_SOUND_RAMP), KY_HEAP_MODE_HIGH));
    if (e == nullptr) {
        std::fprintf(stderr, "gmSoundFadeVolume: no heap room for a ramp\n");
        // The task may have been created just above for this ramp alone, so it is not left running
        // empty.
        killRampTaskWhenEmpty();
        return;
    }
    GM_SOUND_RAMP_LIST* list = rampList();
    *e = GM_SOUND_RAMP{from,    to,        (to - from) / static_cast<float>(frames),
                       from,    frames,    slot,
                       nullptr, list->last};
    if (list->last != nullptr)
        list->last->next = e;
    else
        list->first = e;
    list->last = e;
    list->count++;
}

// ---- pause ----

void gmSoundPauseAll() {
    GM_SOUND_STAGE& s = stage();
    if (holdAndPause(s.jingle))
        s.state |= GM_SOUND_PAUSED_JINGLE;
    if (holdAndPause(s.powerUp))
        s.state |= GM_SOUND_PAUSED_MUSIC;
    if (holdAndPause(s.music))
        s.state |= GM_SOUND_PAUSED_MUSIC;
    // A song still fading out in the spare slot is ended rather than held, so it does not come
    // back on resume.
    stopNow(s.spare);
    gsSoundPauseAllSe();
    s.state |= GM_SOUND_PAUSE_ALL;
}

void gmSoundResumeAll() {
    GM_SOUND_STAGE& s = stage();
    if (s.state & GM_SOUND_PAUSED_JINGLE)
        releaseHold(s.jingle);
    // One flag stands for both records, so both are released even if only one was paused;
    // releaseHold skips a record that is null or not in use.
    if (s.state & GM_SOUND_PAUSED_MUSIC) {
        releaseHold(s.powerUp);
        releaseHold(s.music);
    }
    gsSoundResumeAllSe();
    s.state &= ~(GM_SOUND_PAUSED_MUSIC | GM_SOUND_PAUSED_JINGLE | GM_SOUND_PAUSE_ALL);
}
