// The model-set queue, the registration of the stage files and the stage's
// build and release steps.
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_play_hooks.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_model.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_msg.h"
#include "game/stage/gm_pause.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_water.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"

// Creates and releases sets of stage models a few records per frame, so that their draw requests
// don't pile up. Builds and releases share this one queue: a request appends an entry, and the
// per-frame step functions walk the entries from newest to oldest, handle records while the
// request backlog permits, then wait for the draw side to finish. A second list remembers the sets
// not yet freed, so that shutdown can release their device objects without the queue. The
// remaining functions enter loaded files into the resource table and start or poll the stage's
// build and release, polling being repeated each frame until it reports 1.
GM_MODEL_QUEUE gmModelQueue = {};

namespace {

// Every set built and not yet released, for the release at shutdown.
constexpr int kLiveSetMax = 256;
GM_MODEL_SET liveSets[kLiveSetMax];
int liveSetCount = 0;

void addLiveSet(GM_OBJ_MODEL* records, int32_t count) {
    if (records == nullptr)
        return;
    if (liveSetCount >= kLiveSetMax) {
        std::fprintf(stderr, "gmStageQueueModelBuild: more than %d live model sets\n", kLiveSetMax);
        return;
    }
    // The count is stored beside the pointer because the shutdown release walks the records
    // without their archive.
    liveSets[liveSetCount++] = GM_MODEL_SET{records, count};
}

void removeLiveSet(const GM_OBJ_MODEL* records) {
    for (int i = 0; i < liveSetCount; ++i) {
        if (liveSets[i].records == records) {
            // The last set fills the gap, so the order is not kept: with three sets, removing
            // index 0 moves set 2 there and leaves a count of 2.
            liveSets[i] = liveSets[--liveSetCount];
            return;
        }
    }
}

// The water model build waits for fewer pending draw requests than this.
constexpr int kWaterRequestLimit = 64;
constexpr int32_t kZoneWater = 2;

// The comparison is strict: with 60 requests pending one more record is handled, with 61 none is.
// The backlog is read again before each record, so requests made by the previous one count.
bool overBudget() { return kyDrawReqBacklog() > GM_MODEL_REQUEST_BUDGET; }

bool isRelocatedArchive(const void* data) { return kyArcIsRelocated(data) != 0; }

// The fallback matters because the result goes straight into a %s, which must not receive null.
const char* nameOf(const void* archive) {
    const char* name = gmStageFileName(archive);
    return name != nullptr ? name : "a model archive";
}

void freeRecords(void* block) { kyHeapFree(block); }

GM_MODEL_BUILD_ENTRY* appendEntry(const char* caller) {
    GM_MODEL_QUEUE& q = gmModelQueue;
    if (q.count >= GM_MODEL_QUEUE_MAX) {
        std::fprintf(stderr, "%s: the model-set queue holds %d entries; this set is refused\n",
                     caller, GM_MODEL_QUEUE_MAX);
        return nullptr;
    }
    // Clearing the entry puts `next` at 0, which the release path relies on, as it never sets that
    // field itself.
    GM_MODEL_BUILD_ENTRY* entry = &q.entries[q.count++];
    *entry = GM_MODEL_BUILD_ENTRY{};
    return entry;
}

void removeTop() {
    GM_MODEL_QUEUE& q = gmModelQueue;
    // The queue must not be empty here, as the count is lowered before it is used as an index. The
    // vacated entry is zeroed so that no stale record or archive pointer stays behind.
    q.entries[--q.count] = GM_MODEL_BUILD_ENTRY{};
}

// A record whose member the archive lacks never starts loading: it is named
// once, here, and counts as done (it draws nothing).
void setUpRecord(GM_MODEL_BUILD_ENTRY& e, int32_t i) {
    GM_OBJ_MODEL* record = &e.records[i];
    // The model checks' lines name the archive and the member.
    KY_ARC_REPORT_NAME name(gmStageFileName(e.modelArchive), i);
    if (e.sharedTexList != nullptr)
        objModelSetupShared(record, i, e.modelArchive, e.textureArchive, e.optionA, e.optionB,
                            e.sharedTexList);
    else
        objModelSetup(record, i, e.modelArchive, e.textureArchive, e.optionA, e.optionB);
    // Neither flag after the setup means that nothing was started. The same flag test later makes
    // gmStageModelRecordReady return 1, so one missing member can't hold up the whole set.
    if (!(record->flags & (GM_MODEL_LOADING | GM_MODEL_READY)))
        std::fprintf(stderr, "gmStageStepModelBuilds: %s has no model %d; it draws nothing\n",
                     nameOf(e.modelArchive), i);
}

// Sets up (or releases) records from the entry's next index while the budget
// allows; false when none could be handled this frame.
bool stepRecords(GM_MODEL_BUILD_ENTRY& e, void (*handle)(GM_MODEL_BUILD_ENTRY&, int32_t),
                 int32_t doneState) {
    int32_t i = e.next;
    // With next 3 and count 10, a budget that runs out after four records leaves next at 7 and the
    // state unchanged; a later frame resumes at 7 and changes the state once 10 is reached.
    while (i < e.count && !overBudget()) {
        handle(e, i);
        ++i;
    }
    if (i == e.next)
        return false;
    e.next = i;
    if (i == e.count)
        e.state = doneState;
    return true;
}

void releaseAt(GM_MODEL_BUILD_ENTRY& e, int32_t i) { gmStageModelRecordRelease(&e.records[i]); }

// An empty set passes at once, since the loop has nothing to refuse.
bool allReady(GM_MODEL_BUILD_ENTRY& e) {
    for (int32_t i = 0; i < e.count; ++i)
        if (!gmStageModelRecordReady(&e.records[i]))
            return false;
    return true;
}

// Stops at the first record still being released and starts again from record 0 on the next step,
// so objModelRelease is asked again about records that had already finished.
bool allReleased(GM_MODEL_BUILD_ENTRY& e) {
    for (int32_t i = 0; i < e.count; ++i)
        if (!objModelRelease(&e.records[i]))
            return false;
    return true;
}

// A released set's records are freed; a recorded draw may still read their
// words.
void forgetRecords(GM_MODEL_BUILD_ENTRY& e) {
    if (e.records == nullptr)
        return;
    // The set must leave the live list before its memory is given up, or gmStageReleaseNow could
    // walk freed records.
    removeLiveSet(e.records);
    kyDrawFreeLater(e.records, freeRecords);
}

// One step of the queue, newest entry first: entries in `working` have their
// records handled from the next index within the budget (a frame that can
// handle none ends the walk), then wait in `waiting` until `finished`; a
// finished entry leaves only from the top. 1 when the queue is empty or
// nothing waits.
int stepQueue(int32_t working, int32_t waiting, void (*handle)(GM_MODEL_BUILD_ENTRY&, int32_t),
              bool (*finished)(GM_MODEL_BUILD_ENTRY&), void (*leave)(GM_MODEL_BUILD_ENTRY&)) {
    GM_MODEL_QUEUE& q = gmModelQueue;
    if (q.count == 0)
        return 1;
    int result = 1;
    // Walking downwards lets several finished entries leave in one step: with a count of 3,
    // removing entry 2 makes entry 1 the top just as the walk reaches it.
    for (int32_t n = q.count - 1; n >= 0; --n) {
        GM_MODEL_BUILD_ENTRY& e = q.entries[n];
        if (e.state == working) {
            if (e.next < e.count) {
                // The budget is shared by the whole queue, so if this entry could not handle one
                // record, the older ones could not either.
                if (!stepRecords(e, handle, waiting))
                    return 0;
                result = 0;
                continue;
            }
            // Nothing (left) to handle: on to the test at once.
            e.state = waiting;
        }
        // Entries of the other kind are passed over and leave the result alone: a build step can
        // return 1 while releases are still queued.
        if (e.state != waiting)
            continue;
        if (!finished(e)) {
            result = 0;
            continue;
        }
        // The records stay with their owner, or are freed once released;
        // entries below a busy one wait.
        if (n == q.count - 1) {
            // This has to run before removeTop, which wipes the entry that it reads. Builds pass
            // null here because the owner keeps the records.
            if (leave != nullptr)
                leave(e);
            removeTop();
        }
    }
    return result;
}

void registerFile(int32_t slotNo, const GM_STAGE_FILE& file) {
    GM_RES_SLOT* slot = objResSlotAt(slotNo);
    // A file that was not loaded leaves its slot untouched.
    if (file.data == nullptr || slot == nullptr)
        return;
    slot->data = file.data;
    slot->size = file.size;
    // The flag bit shares the word with the count: 0 becomes 0x8001, and registering the same slot
    // again gives 0x8002.
    slot->refs = static_cast<uint16_t>((slot->refs + 1) | GM_RES_ARCHIVE_OWNED);
}

void registerEnemyFiles() {
    for (int i = 0; i < GM_SLOT_ENEMY_COUNT; ++i)
        registerFile(GM_SLOT_ENEMY + i, gmStageFiles.enemy[i]);
}

int32_t currentStage() { return gsGameStatus.stageId; }

int32_t zoneKind() {
    const int32_t stage = currentStage();
    // A stage id outside the table reads as kind 0 instead of indexing past its end.
    return stage >= 0 && stage < GM_STAGE_COUNT ? gmStageZoneKind[stage] : 0;
}

}  // namespace

// ---- model records ----

namespace {

bool neverStarted(const GM_OBJ_MODEL* record) {
    return !(record->flags & (GM_MODEL_LOADING | GM_MODEL_READY | GM_MODEL_RELEASING));
}

}  // namespace

int gmStageModelRecordReady(GM_OBJ_MODEL* record) {
    return neverStarted(record) || objModelIsReady(record) ? 1 : 0;
}

// Flags alone don't decide this: a record with no flag set that still holds an object or a texture
// list goes through the release.
void gmStageModelRecordRelease(GM_OBJ_MODEL* record) {
    // Nothing was built for a record whose member was missing.
    if (neverStarted(record) && record->zuObj == nullptr && record->texList == nullptr)
        return;
    objModelStartRelease(record);
}

// ---- the queue ----

GM_OBJ_MODEL* gmStageQueueModelBuild(void* modelArchive, void* textureArchive, uint32_t optionA,
                                     uint32_t optionB, void* sharedTexList) {
    if (modelArchive == nullptr)
        return nullptr;
    // Archives of the stage files are relocated when stored; one that is not
    // cannot be prepared here without its size.
    if (!isRelocatedArchive(modelArchive) ||
        (textureArchive != nullptr && !isRelocatedArchive(textureArchive))) {
        std::fprintf(stderr, "gmStageQueueModelBuild: %s or its textures are no prepared archive\n",
                     nameOf(modelArchive));
        return nullptr;
    }
    // The entry is claimed before the heap is touched, so a full queue costs no allocation.
    GM_MODEL_BUILD_ENTRY* entry = appendEntry("gmStageQueueModelBuild");
    if (entry == nullptr)
        return nullptr;
    const int32_t count = gmStageArchiveCount(modelArchive);
    GM_OBJ_MODEL* records = nullptr;
    // An empty archive still gets an entry, with null records and a count of 0; it passes the
    // ready test without any setup and leaves once it is on top.
    if (count > 0) {
        const size_t bytes = static_cast<size_t>(count) * sizeof(GM_OBJ_MODEL);
        records = static_cast<GM_OBJ_MODEL*>(kyHeapAlloc(bytes, KY_HEAP_MODE_LOW));
        if (records == nullptr) {
            std::fprintf(stderr, "gmStageQueueModelBuild: no heap room for %d models of %s\n",
                         count, nameOf(modelArchive));
            // Takes back the entry claimed above, which is still the top because nothing has been
            // appended since.
            removeTop();
            return nullptr;
        }
        // The zeroes are needed: the never-started test reads the flags, and the release tests
        // read the object and texture pointers, even for records that setup has not reached.
        std::memset(static_cast<void*>(records), 0, bytes);
    }
    entry->state = GM_MODEL_ENTRY_BUILDING;
    entry->records = records;
    entry->count = records != nullptr ? count : 0;
    entry->modelArchive = modelArchive;
    entry->textureArchive = textureArchive;
    entry->optionA = optionA;
    entry->optionB = optionB;
    entry->sharedTexList = sharedTexList;
    addLiveSet(records, entry->count);
    return records;
}

// The build of the same set must have left the queue first: its entry holds its own pointer to
// these records, which this release ends up freeing.
void gmStageQueueModelRelease(GM_OBJ_MODEL* records, int32_t count) {
    if (records == nullptr)
        return;
    GM_MODEL_BUILD_ENTRY* entry = appendEntry("gmStageQueueModelRelease");
    if (entry == nullptr)
        return;
    entry->state = GM_MODEL_ENTRY_RELEASING;
    entry->records = records;
    entry->count = count > 0 ? count : 0;
}

// Drops waiting entries without releasing anything. Their sets stay in the live list, so the
// shutdown release can still reach them.
void gmStageClearModelQueue() { std::memset(&gmModelQueue, 0, sizeof(gmModelQueue)); }

int gmStageStepModelBuilds() {
    return stepQueue(GM_MODEL_ENTRY_BUILDING, GM_MODEL_ENTRY_BUILT, setUpRecord, allReady, nullptr);
}

int gmStageStepModelReleases() {
    return stepQueue(GM_MODEL_ENTRY_RELEASING, GM_MODEL_ENTRY_RELEASED, releaseAt, allReleased,
                     forgetRecords);
}

int32_t gmStageArchiveCount(const void* archive) {
    if (!isRelocatedArchive(archive))
        return 0;
    return static_cast<int32_t>(static_cast<const KY_ARC_HEADER*>(archive)->count);
}

void* gmStageArchiveMember(void* archive, int32_t index) {
    // An archive that is not relocated counts 0 members, so this one test refuses it at every
    // index.
    if (index < 0 || index >= gmStageArchiveCount(archive))
        return nullptr;
    KY_ARC_ENTRY* entry = nullptr;
    void* member = kyArcGetByIndex(archive, index, &entry);
    // Only a member starting with '#' is treated as a nested archive; the entry's size is what
    // bounds its relocation.
    if (member != nullptr && entry != nullptr && static_cast<const char*>(member)[0] == '#')
        kyArcResolveMemberInBlock(member, entry->size);
    return member;
}

void gmStageBuildSet(GM_MODEL_SET* set, int32_t modelSlot, int32_t textureSlot, uint32_t optionA,
                     uint32_t optionB) {
    const GM_RES_SLOT* models = objResSlotAt(modelSlot);
    const GM_RES_SLOT* textures = objResSlotAt(textureSlot);
    void* archive = models != nullptr ? models->data : nullptr;
    *set = GM_MODEL_SET{};
    set->records = gmStageQueueModelBuild(archive, textures != nullptr ? textures->data : nullptr,
                                          optionA, optionB, nullptr);
    // The count is filled in only when records came back, so a refused or empty build leaves a
    // cleared set, for which gmStageReleaseSet does nothing.
    if (set->records != nullptr)
        set->count = gmStageArchiveCount(archive);
}

void gmStageReleaseSet(GM_MODEL_SET* set) {
    gmStageQueueModelRelease(set->records, set->count);
    *set = GM_MODEL_SET{};
}

// Calls the release routines directly, without the queue or its budget. One request serves both
// calls, with param[0] overwritten in between.
void gmStageReleaseDeviceNow(ZUS_OBJECT* model, ZUS_TEXLIST* textures) {
    KY_DRAW_REQ request;
    std::memset(request.param, 0, sizeof(request.param));
    if (model != nullptr) {
        request.param[0] = reinterpret_cast<uintptr_t>(model);
        kyReqReleaseObject(&request);
    }
    if (textures != nullptr) {
        request.param[0] = reinterpret_cast<uintptr_t>(textures);
        kyReqReleaseTextures(&request);
    }
}

void gmStageReleaseNow() {
    for (int i = 0; i < liveSetCount; ++i) {
        GM_MODEL_SET& set = liveSets[i];
        for (int32_t k = 0; k < set.count; ++k) {
            GM_OBJ_MODEL& record = set.records[k];
            gmStageReleaseDeviceNow(record.zuObj, record.texList);
            // The pointers are cleared because the record itself is not freed here and must not
            // keep naming released objects.
            record.zuObj = nullptr;
            record.texList = nullptr;
        }
    }
    liveSetCount = 0;
    gmPlyReleaseNow();
    gmRingReleaseNow();
    gmFixReleaseTexturesNow();
    gmMapReleaseBlockModelsNow();
    gmWaterReleaseNow();
    gmDecoReleaseCopiesNow();
    gmEffReleaseSetsNow();
    gmPlayOverReleaseTexturesNow();
    gmPlayClearDemoReleaseTexturesNow();
    gmPauseMenuReleaseNow();
    gmMsgReleaseNow();
}

// ---- registration ----

void gmStageRegisterLoadedFiles() {
    // Clearing drops whatever is queued, so registration has to come before the new stage queues
    // its first set.
    gmStageClearModelQueue();
    registerEnemyFiles();
    for (int i = 0; i < GM_SLOT_GIMMICK_COUNT; ++i)
        registerFile(GM_SLOT_GIMMICK + i, gmStageFiles.gimmick[i]);
    for (int i = 0; i < GM_SLOT_RING_COUNT; ++i)
        registerFile(GM_SLOT_RING + i, gmStageFiles.ring[i]);
    for (int i = 0; i < GM_SLOT_EFFECT_COUNT; ++i)
        registerFile(GM_SLOT_EFFECT + i, gmStageFiles.effect[i]);
}

void gmStageRegisterEnemyFiles() {
    gmStageClearModelQueue();
    registerEnemyFiles();
}

// ---- the stage build ----

void gmStageBuildModels() {
    gmMapAllocBlockModels();
    gmMapSetupBlockData();
    gmMapFarBuildModels();
    gmDecoBuildModels();
    // The water build is started under the same zone test that gmStageStepBuilds uses to poll it,
    // so the two tests must stay alike.
    if (zoneKind() == kZoneWater)
        gmWaterBuildStart();
    gmEvtLoadMapLists();
    gmStageBuildFamilySets(currentStage());
}

int gmStageStepBuilds() {
    int done = gmMapStepBlockModelBuild();
    // The water models only below their own limit; the frame waits meanwhile.
    if (kyDrawReqBacklog() >= kWaterRequestLimit)
        done = 0;
    else if (zoneKind() == kZoneWater && !gmWaterBuildStep())
        done = 0;
    // The steps are joined with &= rather than &&, so each runs every frame even when an earlier
    // one is unfinished. This needs results of exactly 0 or 1: a step returning 2 would turn done
    // into 0.
    done &= gmStageStepModelBuilds();
    done &= gmEffStepZoneSetBuild();
    done &= gmEffStepEnemySetBuild();
    done &= gmEffStepBossCommonBuild();
    done &= gmEffStepBossFileSetBuild();
    done &= gmMsgBuildStep();
    return done;
}

// ---- the releases ----

void gmStageBeginStageRelease() {
    // The stage id is read again here, so it must still be that of the stage that was built;
    // otherwise another stage's sets would be released.
    gmStageReleaseFamilySets(currentStage());
    gmEvtReleaseMapLists();
    gmDecoReleaseModels();
    gmMapFarReleaseModels();
    gmMapBeginBlockModelRelease();
}

// Only starts these releases; gmStageStepCommonReleases has to be polled afterwards to finish
// them.
void gmStageBeginCommonRelease() {
    gmRingReleaseModelData();
    gmEffRequestCommonSetRelease();
    gmPauseMenuFlush();
    gmPlayOverReleaseTextures();
    gmPlayClearDemoReleaseTextures();
    gmFixReleaseTextures();
    gmPlyModelFlushStart();
}

int gmStageStepCommonReleases() {
    // Each call starts again at the ring step, so a finished step must go on reporting done when
    // asked again. The model release queue advances here only once the six steps before it are
    // done.
    return gmRingModelReleaseStep() && gmEffStepCommonSetRelease() && gmFixStepTextureRelease() &&
                   gmPlayClearDemoFreeTextures() && gmPlayOverFreeTextures() &&
                   gmPauseMenuIsIdle() && gmStageStepModelReleases() && gmWaterReleaseStep() &&
                   gmPlyModelFree()
               ? 1
               : 0;
}

int gmStageStepZoneReleases() {
    // Unlike the common releases, these don't wait for one another, so a slow message release
    // doesn't delay the effect sets or the map blocks.
    int done = gmMsgReleaseStep();
    done &= gmEffStepZoneSetRelease();
    done &= gmEffStepEnemySetRelease();
    done &= gmEffStepBossCommonRelease();
    done &= gmEffStepBossFileSetRelease();
    done &= gmMapStepBlockModelRelease();
    return done;
}
