/*
 * Runs the game's sound on the CRI libraries: it sets up heaps, renderer, output and sound object,
 * loads cue sheets into slots, and plays cues. Loads and the archive bind are started at once and
 * then polled by tasks, which attach a sheet when it is ready. The music slot needs both its sheet
 * and the bound stream archive; kySoundStreamTask joins the two and creates the players.
 * Everything hangs on gManager, which kySoundInit fills and kySoundExit takes down, and
 * kySoundServer has to be called regularly in between.
 */
#include "library/morwell/source/library/ky_sound.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "library/cri_formats/cri_csb.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"

CriError kySoundStreamError = CRIERR_OK;

namespace {

constexpr size_t kCsbBlockSize = 6291456;     // 6 MB
constexpr size_t kStreamBlockSize = 2097152;  // 2 MB
constexpr const char* kLoadTaskName = "# LOAD CUESHEET #";
// The cues still sounding at shutdown get this long to end.
constexpr std::chrono::seconds kExitWait{2};

KY_SOUND_MANAGER gManager;
// The two CRI heaps are laid over these blocks, so they can be freed only after the heaps are
// destroyed.
void* gCsbBlock = nullptr;
void* gStreamBlock = nullptr;
// What each slot and the archive were loaded from, for the failure lines.
char gSlotPaths[KY_SOUND_NUM_SLOTS][256];
char gArchivePath[256];
// The kit's first message about a slot's file while its load was started,
// for the one line that tells the load failed.
char gSlotKitMessage[KY_SOUND_NUM_SLOTS][160];

// A failure line about a slot's file ("... %s ..." names it), with the kit's
// message as its cause when there is one.
void printFailure(const char* format, int slot, const char* kit) {
    // The format must contain exactly one %s, which receives the slot's path; text beyond 383
    // characters is cut off.
    char head[384];
    std::snprintf(head, sizeof head, format, gSlotPaths[slot]);
    if (kit != nullptr && kit[0] != 0)
        std::fprintf(stderr, "kySound: %s (slot %d): %s\n", head, slot, kit);
    else
        std::fprintf(stderr, "kySound: %s (slot %d).\n", head, slot);
}

// The work area of a "# LOAD CUESHEET #" task: the slot first, as designed;
// the sheet the task was made for (a task whose slot was released or loaded
// again ends), and whether its failure was reported.
struct LoadTaskWork {
    int32_t slot;
    int32_t reported;
    // Compared with the slot's present sheet but not used to reach it, because the sheet may have
    // been released since.
    const CriAuCueSheet* sheet;
};
static_assert(sizeof(LoadTaskWork) <= 64, "the work fits a task's work area");

const KY_SOUND_RENDERER_CONFIG& defaultConfig() {
    static const KY_SOUND_RENDERER_CONFIG config{48000.0f, 128, 100, 2};
    return config;
}

// The stream description list of the streaming-buffer size query.
constexpr CriAuStreamDesc kStreamList[8] = {
    {{0, 0}, 2, 48000}, {{0, 0}, 2, 48000}, {{0, 0}, 1, 48000}, {{0, 0}, 1, 24000},
    {{0, 0}, 0, 0},     {{0, 0}, 0, 0},     {{0, 0}, 0, 0},     {{0, 0}, 0, 0},
};

KY_TCB* createLoadTask(KY_TASK_PROC proc, uint32_t priority, int32_t slot,
                       const CriAuCueSheet* sheet) {
    KY_TCB* task = kyTaskCreate(kyTaskGetMainList(), proc, nullptr, priority, 0, 0, kLoadTaskName);
    if (task == nullptr)
        return nullptr;
    // Filled in before kyTaskNotifyCreated, so the task is not announced with an empty work area.
    auto* work = static_cast<LoadTaskWork*>(kyTaskGetWork(task));
    *work = LoadTaskWork{slot, 0, sheet};
    kyTaskNotifyCreated(task);
    return task;
}

void destroyPlayers() {
    for (CriAuPlayer*& p : gManager.players) {
        if (p != nullptr)
            p->Destroy(&gManager.error);
        // p refers to the manager's own entry, so this empties it; kySoundPlayCue then refuses the
        // index and kySoundServer skips it.
        p = nullptr;
    }
}

// The binder is destroyed with its bind: it was made for this archive alone.
void unbindArchive() {
    KY_SOUND_MANAGER& m = gManager;
    if (m.streamBinder != nullptr && m.binderWork != nullptr) {
        // The bind works inside binderWork, so it has to end before that memory is freed; an id of
        // 0 means there is no bind.
        if (m.bindId != 0)
            criFsBinder_Unbind(m.bindId);
        criHeap_Free(m.streamHeap, m.binderWork, &m.error);
        criFsBinder_Destroy(m.streamBinder);
        // The null pointer also ends a kySoundStreamTask that is still waiting for this archive.
        m.streamBinder = nullptr;
        m.binderWork = nullptr;
        m.bindId = 0;
    }
}

void destroySheet(int slot) {
    KY_SOUND_MANAGER& m = gManager;
    CriAuCueSheet* sheet = m.cueSheets[slot];
    if (sheet == nullptr)
        return;
    // The sound object must let go of the sheet before its data and the sheet itself are released.
    if (m.soundObject != nullptr)
        m.soundObject->DetachCueSheet(sheet, &m.error);
    if (sheet->GetLoadStatus(&m.error) == CRIAU_CUESHEET_LOADSTATUS_LOADED)
        sheet->ReleaseLoadedBinary(&m.error);
    sheet->Release(&m.error);
    // An empty slot tells a load task still polling this sheet to kill itself.
    m.cueSheets[slot] = nullptr;
}

}  // namespace

KY_SOUND_MANAGER* kySoundGetManager() { return &gManager; }

void kySoundInit(const KY_SOUND_RENDERER_CONFIG* config) {
    KY_SOUND_MANAGER& m = gManager;
    // Starts from a blank manager without releasing anything, so a second call needs kySoundExit
    // before it.
    m = KY_SOUND_MANAGER{};
    gCsbBlock = kyAlignedAlloc(kCsbBlockSize);
    gStreamBlock = kyAlignedAlloc(kStreamBlockSize);

    m.fsConfig = CriFsConfig{0, 16, 16, 2, 16, 0, 16, 16, 256};
    // One size serves both work areas, csbWork and streamWork, as both are allocated from the same
    // configuration.
    CriSint32 workSize = 0;
    criFs_CalculateWorkSize(&m.fsConfig, &workSize);

    m.csbHeap = criHeap_Create(gCsbBlock, static_cast<CriSint32>(kCsbBlockSize), &m.error);
    m.csbWork = criHeap_Alloc(m.csbHeap, workSize, "kyCriWork_csb", 8, &m.error);
    m.renderer =
        CriSoundRendererBasic::Create(m.csbHeap, config ? config : &defaultConfig(), &m.error);

    CriSmpSoundOutput::InitializeLibrary();
    m.output = CriSmpSoundOutput::Create();
    // The callback is in place before Start, so the output has a source of samples from its first
    // request on.
    m.output->SetCallback(kySoundOutputCallback, m.renderer);
    m.output->Start();

    m.soundObject = CriAuObj::Create(m.csbHeap, m.renderer, "Morwell", &m.error);

    m.streamHeap = criHeap_Create(gStreamBlock, static_cast<CriSint32>(kStreamBlockSize), &m.error);
    m.streamWork = criHeap_Alloc(m.streamHeap, workSize, "kyCriWork_strm", 8, &m.error);
    const CriSint32 size = criAuStreaming_CalculateBufferSize(8, kStreamList, 0.0f, &m.error);
    // The streaming buffers come out of the stream heap, which already holds streamWork, so their
    // size has to stay below the 2 MB block.
    if (size < static_cast<CriSint32>(kStreamBlockSize))
        criAuStreaming_Initialize(m.streamHeap, size, &kySoundStreamError);
}

// Pulls samples from the renderer that kySoundInit registered with the output. The full count is
// returned even for a null renderer, in which case the buffers are left as they came.
CriSint32 kySoundOutputCallback(void* renderer, CriSint32 numChannels, CriFloat32* const* buffers,
                                CriSint32 numSamples) {
    if (renderer != nullptr)
        static_cast<CriSoundRendererBasic*>(renderer)->GetData(numChannels, numSamples, buffers);
    return numSamples;
}

void kySoundServer() {
    KY_SOUND_MANAGER& m = gManager;
    // True before kySoundInit and after kySoundExit, when there is no output to drive either.
    if (m.soundObject == nullptr)
        return;
    criAu_ExecuteServer(&m.error);
    m.output->Execute();
    m.soundObject->IsBusy(&m.error);
    // The entries are null until kySoundStreamTask has made the players, and stopped ones have no
    // sound to update.
    for (CriAuPlayer* p : m.players)
        if (p != nullptr && p->GetStatus(&m.error) != CRIAUPLAYER_STATUS_STOP)
            p->UpdateParameters(&m.error);
}

void kySoundLoadCueSheet(const char* fileName, int slot, uint32_t priority) {
    KY_SOUND_MANAGER& m = gManager;
    if (slot < 0 || slot >= KY_SOUND_NUM_SLOTS || fileName == nullptr) {
        std::fprintf(stderr, "kySound: no cue-sheet slot %d.\n", slot);
        return;
    }
    kyFileKitPath(fileName, gSlotPaths[slot], sizeof gSlotPaths[slot]);
    // Cleared first, so that a message from an earlier load of this slot is not given as the cause
    // of a new failure.
    gSlotKitMessage[slot][0] = 0;
    // What the kit says about this file goes into the one line naming it.
    KY_FILE_KIT_MESSAGES kit;
    // The new sheet simply takes the slot's place, so an earlier one should be released through
    // kySoundReleaseCueSheet beforehand.
    CriAuCueSheet* sheet = criAuCueSheet_Create(m.csbHeap, &m.error);
    m.cueSheets[slot] = sheet;
    if (sheet == nullptr) {
        // The slot stays empty and reads failed, so no bank waits on it unseen.
        printFailure("no cue sheet can be made for %s", slot, kit.first());
        kit.drop();
        m.loadStatus[slot] = CRIAU_CUESHEET_LOADSTATUS_FAILED;
        return;
    }
    sheet->LoadFile(kyFileGetCurrentBinder(), gSlotPaths[slot], &m.error);
    if (kit.first() != nullptr) {
        // The failure itself shows up later, in kySoundLoadTask, when kit no longer exists; the
        // text is copied to last until then.
        std::snprintf(gSlotKitMessage[slot], sizeof gSlotKitMessage[slot], "%s", kit.first());
        kit.drop();
    }
    // Loading goes on after this function returns; the task follows its status and attaches the
    // sheet.
    createLoadTask(kySoundLoadTask, priority, slot, sheet);
}

void kySoundLoadTask(KY_TCB* task) {
    KY_SOUND_MANAGER& m = gManager;
    auto* work = static_cast<LoadTaskWork*>(kyTaskGetWork(task));
    const int slot = work->slot;
    CriAuCueSheet* sheet = m.cueSheets[slot];
    if (sheet == nullptr || sheet != work->sheet) {
        kyTaskKill(task);  // released, or loaded again by a newer task
        return;
    }
    // A sheet that cannot be read is told in one line with the kit's cause.
    KY_FILE_KIT_MESSAGES kit;
    m.loadStatus[slot] = sheet->GetLoadStatus(&m.error);
    if (m.loadStatus[slot] == CRIAU_CUESHEET_LOADSTATUS_LOADED) {
        // The music sheet is left to kySoundStreamTask, since it has to receive its streaming
        // binder before it is attached.
        if (slot != KY_SOUND_MUSIC_SLOT)
            m.soundObject->AttachCueSheet(sheet, &m.error);
        kyTaskKill(task);
    } else if (m.loadStatus[slot] == CRIAU_CUESHEET_LOADSTATUS_FAILED && !work->reported) {
        // A message saved when the load was started comes first; otherwise the cause is what the
        // kit said during this poll.
        const char* cause = gSlotKitMessage[slot][0] != 0 ? gSlotKitMessage[slot] : kit.first();
        printFailure("cue sheet %s did not load", slot, cause);
        kit.drop();
        // A failed load keeps its task: it goes on refreshing the status without printing again,
        // and ends when the slot is released or loaded anew.
        work->reported = 1;
    }
}

void kySoundBindStreamArchive(const char* fileName, uint32_t priority) {
    KY_SOUND_MANAGER& m = gManager;
    if (fileName == nullptr)
        return;
    kyFileKitPath(fileName, gArchivePath, sizeof gArchivePath);
    criFsBinder_Create(&m.streamBinder);
    CriSint32 workSize = 0;
    // The work size depends on the archive's contents, so it is asked for before the memory is
    // allocated from the stream heap.
    CriFsBinder_GetWorkSizeBindCpk(kyFileGetCurrentBinder(), gArchivePath, &workSize);
    m.binderWork = criHeap_Alloc(m.streamHeap, workSize, "bndr_work", 8, &m.error);
    m.bindId = 0;
    criFsBinder_BindCpk(m.streamBinder, kyFileGetCurrentBinder(), gArchivePath, m.binderWork,
                        workSize, &m.bindId);
    // No sheet is passed, because the archive may be bound before the music sheet is loaded; the
    // task looks the sheet up in the manager at each run.
    createLoadTask(kySoundStreamTask, priority, KY_SOUND_MUSIC_SLOT, nullptr);
}

void kySoundStreamTask(KY_TCB* task) {
    KY_SOUND_MANAGER& m = gManager;
    auto* work = static_cast<LoadTaskWork*>(kyTaskGetWork(task));
    if (m.streamBinder == nullptr) {
        kyTaskKill(task);  // the archive was released before it was bound
        return;
    }
    // Starting from the error value makes a bind that never got an id count as failed, without
    // asking for its status.
    CriFsBinderStatus status = CRIFSBINDER_STATUS_ERROR;
    if (m.bindId != 0)
        criFsBinder_GetStatus(m.bindId, &status);
    m.bindStatus = status;
    if (status == CRIFSBINDER_STATUS_ERROR && !work->reported) {
        std::fprintf(stderr, "kySound: archive %s cannot be bound.\n", gArchivePath);
        work->reported = 1;
    }
    CriAuCueSheet* sheet = m.cueSheets[KY_SOUND_MUSIC_SLOT];
    // The two loads may finish in either order; the task comes back until both are complete, also
    // after it has reported an error.
    if (sheet == nullptr || m.loadStatus[KY_SOUND_MUSIC_SLOT] != CRIAU_CUESHEET_LOADSTATUS_LOADED ||
        m.bindStatus != CRIFSBINDER_STATUS_COMPLETE)
        return;
    // The sheet learns where its streams are before the sound object can play from it.
    sheet->SetStreamingBinder(m.streamBinder, nullptr, &m.error);
    m.soundObject->AttachCueSheet(sheet, &m.error);
    // Created here and not in kySoundInit, so kySoundPlayCue returns CRIERR_NG until the music is
    // ready.
    for (CriAuPlayer*& p : m.players)
        p = CriAuPlayer::Create(m.soundObject, &m.error);
    kyTaskKill(task);
}

int kySoundPlayCue(int index, const char* cueName) {
    KY_SOUND_MANAGER& m = gManager;
    if (index < 0 || index >= KY_SOUND_NUM_PLAYERS || m.players[index] == nullptr)
        return CRIERR_NG;
    CriAuPlayer* p = m.players[index];
    // The player is reused, so whatever it still plays is stopped before the new cue is set.
    p->Stop(&m.error);
    p->SetCue(cueName, &m.error);
    p->Start(&m.error);
    return m.error;
}

void kySoundReleaseCueSheet(int slot) {
    if (slot < 0 || slot >= KY_SOUND_NUM_SLOTS)
        return;
    if (slot == KY_SOUND_MUSIC_SLOT) {
        // The players go first, then the archive they stream from, and last the sheet. Other slots
        // have neither players nor an archive and lose just their sheet.
        destroyPlayers();
        unbindArchive();
    }
    destroySheet(slot);
}

void kySoundPlayObjectCue(const char* cueName) {
    if (gManager.soundObject != nullptr)
        gManager.soundObject->Play(cueName, &gManager.error);
}

void kySoundPlayObjectCueById(int32_t cueId) {
    if (gManager.soundObject != nullptr)
        gManager.soundObject->PlayById(cueId, &gManager.error);
}

void kySoundExit() {
    KY_SOUND_MANAGER& m = gManager;
    if (m.soundObject != nullptr) {
        m.soundObject->Stop(1, &m.error);
        // Wait for the stopped cues to fade out, but not for ever: an output
        // that no longer pulls would hold the shutdown.
        const auto deadline = std::chrono::steady_clock::now() + kExitWait;
        while (m.soundObject->IsBusy(&m.error)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "kySound: cues still sound after 2 s; shutting down.\n");
                break;
            }
            // The waiting loop drives the server and the output itself, since the stopped cues can
            // end only while sound is still being processed.
            criAu_ExecuteServer(&m.error);
            m.output->Execute();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    destroyPlayers();
    unbindArchive();
    for (int slot = 0; slot < KY_SOUND_NUM_SLOTS; ++slot)
        destroySheet(slot);
    if (m.soundObject != nullptr)
        m.soundObject->Destroy(&m.error);
    if (m.output != nullptr) {
        // The output draws from the renderer through the callback, so it is stopped and cut off
        // before the renderer is destroyed.
        m.output->Stop();
        m.output->SetCallback(nullptr, nullptr);
        m.output->Destroy();
    }
    CriSmpSoundOutput::FinalizeLibrary();
    // Streaming was initialised with the stream heap, so it ends while that heap still exists.
    criAuStreaming_Finalize(&kySoundStreamError);
    if (m.renderer != nullptr)
        m.renderer->Destroy(&m.error);
    // Work areas go back to their heaps, then the heaps are destroyed, and only then are the
    // blocks under them freed.
    criHeap_Free(m.csbHeap, m.csbWork, &m.error);
    criHeap_Destroy(m.csbHeap, &m.error);
    criHeap_Free(m.streamHeap, m.streamWork, &m.error);
    criHeap_Destroy(m.streamHeap, &m.error);
    kyAlignedFree(gCsbBlock);
    kyAlignedFree(gStreamBlock);
    gCsbBlock = nullptr;
    gStreamBlock = nullptr;
    // With all pointers null again, later calls to kySoundServer, kySoundPlayCue and the object
    // cue functions return without doing anything.
    m = KY_SOUND_MANAGER{};
}
