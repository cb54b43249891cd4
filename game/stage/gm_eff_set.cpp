// The effect sets: the common, zone, enemy and boss-common sets and the boss
// file-set registry. Each fills resource slots from its archive, queues the
// texture lists and particle models on the draw thread, and frees the slots'
// memory only once their release requests have run.
#include <cstdio>
#include <cstring>

#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"

namespace {

constexpr int32_t kNone = -1;

// Backlog limits: a set starts only while fewer draw requests are pending.
constexpr int kCommonBuildLimit = 64;
constexpr int kZoneBuildLimit = 80;
constexpr int kCommonReleaseLimit = 112;
constexpr int kZoneReleaseLimit = 120;

// State words of the common and zone sets.
enum : int32_t {
    kIdle = 0,
    kRequested = 1,
    kRunning = 2,
};

template <int N>
struct RequestArrays {
    int32_t model[N];
    int32_t texture[N];
};

void freeBlock(void* block) { kyHeapFree(block); }

// A slot's block (a model or a texture list), once its release has run: no
// recorded draw may read it afterwards either.
void freeSlotBlock(int32_t slotNo) {
    GM_RES_SLOT* slot = objResSlotAt(slotNo);
    if (slot == nullptr || slot->data == nullptr)
        return;
    kyDrawFreeLater(slot->data, freeBlock);
    *slot = GM_RES_SLOT{};
}

// Member `member` of the archive into the slot: taken into an empty slot
// (archive-owned, one reference), one more reference of a filled one. A
// nested archive is prepared within its member's size first.
void* fetchMember(void* archive, int32_t member, int32_t slotNo) {
    GM_RES_SLOT* slot = objResSlotAt(slotNo);
    if (slot == nullptr)
        return nullptr;
    if (slot->data != nullptr) {
        objResAddRef(slot);
        return slot->data;
    }
    if (gmStageArchiveMember(archive, member) == nullptr)
        return nullptr;
    return objResGetByIndex(archive, slot, member);
}

void* slotData(int32_t slotNo) {
    const GM_RES_SLOT* slot = objResSlotAt(slotNo);
    return slot != nullptr ? slot->data : nullptr;
}

// The texture list of an archive in a slot into a list slot; its request.
int32_t loadTexList(int32_t archiveSlot, int32_t listSlot) {
    GM_RES_SLOT* list = objResSlotAt(listSlot);
    void* archive = slotData(archiveSlot);
    if (list == nullptr || (archive == nullptr && list->data == nullptr))
        return kNone;
    return objResLoadTexList(list, archive, nullptr);
}

// The model of the data in a slot into a model slot (one more reference when
// it holds one); its request.
int32_t loadModel(int32_t dataSlotNo, int32_t modelSlotNo) {
    const GM_RES_SLOT* data = objResSlotAt(dataSlotNo);
    GM_RES_SLOT* model = objResSlotAt(modelSlotNo);
    if (model == nullptr || data == nullptr || (data->data == nullptr && model->data == nullptr))
        return kNone;
    return objResLoadModel(model, data->data, data->size);
}

void dropRef(int32_t slotNo) { objResRelease(objResSlotAt(slotNo)); }
int32_t dropModel(int32_t slotNo) { return objResModelRelease(objResSlotAt(slotNo)); }
int32_t dropTexList(int32_t slotNo) { return objResTexListRelease(objResSlotAt(slotNo)); }

// Waits for a request to run; a release's slot block is freed then.
bool settle(int32_t* request, int32_t slotNo, bool release) {
    if (*request == kNone)
        return true;
    if (!kyDrawReqIsDone(*request))
        return false;
    if (release)
        freeSlotBlock(slotNo);
    *request = kNone;
    return true;
}

// ---- sets with models (common, zone, boss common) ----

struct ModelSet {
    const GM_EFF_SET_DESC* desc;  // of the running build or release
    int32_t state;                // kIdle, kRequested, kRunning (common and zone)
    int32_t zone;                 // the zone set's zone, -1 none
    bool releasing;               // what runs
    bool holdsArchive;            // the build took a reference of the archive slot
    int32_t sharedRequest;
    int32_t* model;  // by row with a model, -1 none or run
    int32_t* texture;
    void* arrays;
};

ModelSet commonSet = {&gmEffCommonSet, kIdle,   kNone,   false,  false,
                      kNone,           nullptr, nullptr, nullptr};
ModelSet zoneSet = {nullptr, kIdle, kNone, false, false, kNone, nullptr, nullptr, nullptr};
ModelSet bossSet = {
    &gmEffBossCommonSet, kIdle, kNone, false, false, kNone, nullptr, nullptr, nullptr};

template <int N>
bool allocArrays(ModelSet& s) {
    if (s.arrays != nullptr)
        return true;
    auto* arrays =
        static_cast<RequestArrays<N>*>(kyHeapAlloc(sizeof(RequestArrays<N>), KY_HEAP_MODE_LOW));
    if (arrays == nullptr) {
        std::fprintf(stderr, "gmEff: no heap room for an effect set's requests\n");
        return false;
    }
    for (int i = 0; i < N; ++i)
        arrays->model[i] = arrays->texture[i] = kNone;
    s.arrays = arrays;
    s.model = arrays->model;
    s.texture = arrays->texture;
    return true;
}

bool allocFor(ModelSet& s) {
    return &s == &commonSet ? allocArrays<GM_EFF_COMMON_ROWS>(s)
                            : allocArrays<GM_EFF_ZONE_MODEL_MAX>(s);
}

void freeArrays(ModelSet& s) {
    if (s.arrays != nullptr)
        kyHeapFree(s.arrays);
    s.arrays = nullptr;
    s.model = nullptr;
    s.texture = nullptr;
}

void beginBuild(ModelSet& s) {
    const GM_EFF_SET_DESC& d = *s.desc;
    s.releasing = false;
    GM_RES_SLOT* archiveSlot = objResSlotAt(d.archiveSlot);
    s.holdsArchive = archiveSlot != nullptr && archiveSlot->data != nullptr;
    objResAddRef(archiveSlot);
    if (!allocFor(s))
        return;
    void* archive = slotData(d.archiveSlot);
    fetchMember(archive, d.rowCount, d.textureArchiveSlot);
    s.sharedRequest = loadTexList(d.textureArchiveSlot, d.textureListSlot);
    for (int32_t k = 0; k < d.modelCount; ++k) {
        const GM_EFF_MODEL_ROW& row = d.models[k];
        fetchMember(archive, row.textureMember, row.textureArchiveSlot);
        s.texture[k] = loadTexList(row.textureArchiveSlot, row.textureListSlot);
        fetchMember(archive, row.modelMember, row.dataSlot);
        s.model[k] = loadModel(row.dataSlot, row.modelSlot);
    }
}

void beginRelease(ModelSet& s) {
    const GM_EFF_SET_DESC& d = *s.desc;
    s.releasing = true;
    if (!allocFor(s))
        return;
    for (int32_t k = 0; k < d.modelCount; ++k) {
        const GM_EFF_MODEL_ROW& row = d.models[k];
        s.model[k] = dropModel(row.modelSlot);
        dropRef(row.dataSlot);
        s.texture[k] = dropTexList(row.textureListSlot);
        dropRef(row.textureArchiveSlot);
    }
    s.sharedRequest = dropTexList(d.textureListSlot);
    dropRef(d.textureArchiveSlot);
    // A set released without having been built (stage 15's boss-common set)
    // gives back no reference it never took.
    if (s.holdsArchive)
        dropRef(d.archiveSlot);
    s.holdsArchive = false;
}

// True once every request of the running build or release has run; a
// finished release frees its arrays.
bool settleAll(ModelSet& s) {
    bool done = settle(&s.sharedRequest, s.desc->textureListSlot, s.releasing);
    for (int32_t k = 0; s.arrays != nullptr && k < s.desc->modelCount; ++k) {
        done = settle(&s.model[k], s.desc->models[k].modelSlot, s.releasing) && done;
        done = settle(&s.texture[k], s.desc->models[k].textureListSlot, s.releasing) && done;
    }
    if (done && s.releasing)
        freeArrays(s);
    return done;
}

// The step of a set with a state word: a requested set starts below the
// backlog limit; a running one ends when all its requests have run.
int stepWithState(ModelSet& s, bool release, int limit) {
    if (s.state == kIdle || s.desc == nullptr)
        return 1;
    if (s.state == kRequested) {
        if (kyDrawReqBacklog() < limit) {
            if (release)
                beginRelease(s);
            else
                beginBuild(s);
            s.state = kRunning;
        }
        return 0;
    }
    if (s.releasing != release || !settleAll(s))
        return 0;
    s.state = kIdle;
    if (&s == &zoneSet) {
        s.zone = kNone;
        s.desc = nullptr;
    }
    return 1;
}

void requestZone(int32_t zone) {
    if (zone < 0 || zone >= GM_EFF_ZONE_COUNT) {
        std::fprintf(stderr, "gmEff: there is no effect zone %d\n", zone);
        return;
    }
    zoneSet.zone = zone;
    zoneSet.desc = &gmEffZoneSets[zone];
    zoneSet.state = kRequested;
}

// ---- the enemy set ----

struct EnemySet {
    int32_t zone;  // -1 none
    bool releasing;
    int32_t texture[GM_EFF_ENEMY_ROWS];
};
EnemySet enemySet = {kNone, false, {}};

bool inZone(const GM_EFF_ENEMY_ROW& row, int32_t zone) {
    return row.archiveSlot != kNone && zone >= 0 && zone < 32 && ((row.zoneMask >> zone) & 1u) != 0;
}

void beginEnemy(int32_t zone, bool release) {
    enemySet.zone = zone;
    enemySet.releasing = release;
    for (int32_t& request : enemySet.texture)
        request = kNone;
    for (int i = 0; i < GM_EFF_ENEMY_ROWS; ++i) {
        const GM_EFF_ENEMY_ROW& row = gmEffEnemyTable[i];
        if (!inZone(row, zone))
            continue;
        if (release) {
            enemySet.texture[i] = dropTexList(row.textureSlot + 1);
            dropRef(row.textureSlot);
            dropRef(row.archiveSlot);
        } else {
            objResAddRef(objResSlotAt(row.archiveSlot));
            fetchMember(slotData(row.archiveSlot), row.textureMember, row.textureSlot);
            enemySet.texture[i] = loadTexList(row.textureSlot, row.textureSlot + 1);
        }
    }
}

int stepEnemy(bool release) {
    if (enemySet.zone == kNone || enemySet.releasing != release)
        return 1;
    bool done = true;
    for (int i = 0; i < GM_EFF_ENEMY_ROWS; ++i)
        done = settle(&enemySet.texture[i], gmEffEnemyTable[i].textureSlot + 1, release) && done;
    if (!done)
        return 0;
    enemySet.zone = kNone;
    return 1;
}

// ---- the boss file-set registry ----

struct BossFileSet {
    int32_t textureRequest;
    int32_t modelRequest;
    int32_t textureArchiveSlot;
    int32_t textureListSlot;
    int32_t modelDataSlot;  // 0 none
    int32_t modelSlot;
};

struct BossFileSets {
    int32_t count;
    bool releasing;
    BossFileSet sets[GM_EFF_BOSS_FILE_SET_MAX];
};
BossFileSets bossFiles = {};

// True once every registered set's requests have run (a release frees what
// it released).
bool settleRegistry(bool release) {
    bool done = true;
    for (int32_t i = 0; i < bossFiles.count; ++i) {
        BossFileSet& set = bossFiles.sets[i];
        done = settle(&set.textureRequest, set.textureListSlot, release) && done;
        done = settle(&set.modelRequest, set.modelSlot, release) && done;
    }
    return done;
}

}  // namespace

int32_t gmEffZoneDataSlot(int32_t zone, int32_t dataIndex) {
    if (zone < 0 || zone >= GM_EFF_ZONE_COUNT || dataIndex < 0 ||
        dataIndex >= gmEffZoneSets[zone].rowCount)
        return kNone;
    int32_t slot = GM_EFF_SLOT_ZONE_DATA;
    for (int32_t z = 0; z < zone; ++z)
        slot += gmEffZoneSets[z].rowCount;
    return slot + dataIndex;
}

// ---- the common set ----

void gmEffRequestCommonSetBuild() { commonSet.state = kRequested; }
void gmEffRequestCommonSetRelease() { commonSet.state = kRequested; }
void gmEffBeginCommonSetBuild() { beginBuild(commonSet); }
void gmEffBeginCommonSetRelease() { beginRelease(commonSet); }
int gmEffStepCommonSetBuild() { return stepWithState(commonSet, false, kCommonBuildLimit); }
int gmEffStepCommonSetRelease() { return stepWithState(commonSet, true, kCommonReleaseLimit); }

// ---- the zone set ----

void gmEffRequestZoneSetBuild(int32_t zone) { requestZone(zone); }
void gmEffRequestZoneSetRelease(int32_t zone) { requestZone(zone); }
int gmEffStepZoneSetBuild() { return stepWithState(zoneSet, false, kZoneBuildLimit); }
int gmEffStepZoneSetRelease() { return stepWithState(zoneSet, true, kZoneReleaseLimit); }

// ---- the enemy set ----

void gmEffBeginEnemySetBuild(int32_t zone) { beginEnemy(zone, false); }
int gmEffStepEnemySetBuild() { return stepEnemy(false); }
void gmEffBeginEnemySetRelease(int32_t zone) { beginEnemy(zone, true); }
int gmEffStepEnemySetRelease() { return stepEnemy(true); }

// ---- the boss-common set: no state word, it starts at once ----

void gmEffBuildBossCommonSet() {
    // The final stage's build makes the set and its zone-4 boss's spawner
    // asks for it again (as it does in its own act, where a retry makes the
    // spawner again): a second build would take references that the one
    // release at the stage's end never gives back, and the set's texture
    // list would outlive the stage.
    if (bossSet.state == kRunning && !bossSet.releasing)
        return;
    beginBuild(bossSet);
    bossSet.state = kRunning;
}

int gmEffStepBossCommonBuild() {
    if (bossSet.state != kRunning || bossSet.releasing)
        return 1;
    return settleAll(bossSet) ? 1 : 0;
}

void gmEffBeginBossCommonRelease() {
    beginRelease(bossSet);
    bossSet.state = kRunning;
}

int gmEffStepBossCommonRelease() {
    if (bossSet.state != kRunning || !bossSet.releasing)
        return 1;
    if (!settleAll(bossSet))
        return 0;
    bossSet.state = kIdle;
    return 1;
}

// ---- the boss file-set registry ----

int32_t gmEffRegisterBossFileSet(void* archive, int32_t textureMember, int32_t textureArchiveSlot,
                                 int32_t textureListSlot, int32_t modelMember,
                                 int32_t modelDataSlot, int32_t modelSlot) {
    if (bossFiles.count >= GM_EFF_BOSS_FILE_SET_MAX) {
        std::fprintf(stderr,
                     "gmEffRegisterBossFileSet: %d sets are registered; this one is refused\n",
                     GM_EFF_BOSS_FILE_SET_MAX);
        return kNone;
    }
    BossFileSet& set = bossFiles.sets[bossFiles.count++];
    bossFiles.releasing = false;
    set = BossFileSet{kNone, kNone, textureArchiveSlot, textureListSlot, modelDataSlot, modelSlot};
    fetchMember(archive, textureMember, textureArchiveSlot);
    set.textureRequest = loadTexList(textureArchiveSlot, textureListSlot);
    if (modelDataSlot != 0) {
        fetchMember(archive, modelMember, modelDataSlot);
        set.modelRequest = loadModel(modelDataSlot, modelSlot);
    }
    return set.textureRequest;
}

int gmEffStepBossFileSetBuild() {
    if (bossFiles.releasing)
        return 1;
    return settleRegistry(false) ? 1 : 0;
}

void gmEffReleaseBossFileSets() {
    bossFiles.releasing = true;
    // Every slot a registration filled is given up, so none still points
    // into the boss archive once its files are freed.
    for (int32_t i = 0; i < bossFiles.count; ++i) {
        BossFileSet& set = bossFiles.sets[i];
        if (set.modelDataSlot != 0) {
            set.modelRequest = dropModel(set.modelSlot);
            dropRef(set.modelDataSlot);
        }
        set.textureRequest = dropTexList(set.textureListSlot);
        dropRef(set.textureArchiveSlot);
    }
}

int gmEffStepBossFileSetRelease() {
    if (!bossFiles.releasing)
        return 1;
    if (!settleRegistry(true))
        return 0;
    bossFiles.count = 0;
    bossFiles.releasing = false;
    return 1;
}

void gmEffResetBossFileSets() {
    bossFiles.count = 0;
    bossFiles.releasing = false;
}

void gmEffReleaseSetsNow() {
    const auto releaseModel = [](int32_t slotNo) {
        GM_RES_SLOT* slot = objResSlotAt(slotNo);
        if (slot != nullptr && slot->data != nullptr)
            gmStageReleaseDeviceNow(static_cast<ZUS_OBJECT*>(slot->data), nullptr);
        if (slot != nullptr)
            *slot = GM_RES_SLOT{};
    };
    const auto releaseList = [](int32_t slotNo) {
        GM_RES_SLOT* slot = objResSlotAt(slotNo);
        if (slot != nullptr && slot->data != nullptr)
            gmStageReleaseDeviceNow(nullptr, static_cast<ZUS_TEXLIST*>(slot->data));
        if (slot != nullptr)
            *slot = GM_RES_SLOT{};
    };
    const auto releaseSet = [&](const GM_EFF_SET_DESC& set) {
        releaseList(set.textureListSlot);
        for (int32_t k = 0; k < set.modelCount; ++k) {
            releaseModel(set.models[k].modelSlot);
            releaseList(set.models[k].textureListSlot);
        }
    };
    releaseSet(gmEffCommonSet);
    releaseSet(gmEffBossCommonSet);
    // Every zone's slots: only the last zone built holds any.
    for (const GM_EFF_SET_DESC& set : gmEffZoneSets)
        releaseSet(set);
    for (const GM_EFF_ENEMY_ROW& row : gmEffEnemyTable)
        if (row.textureSlot != kNone)
            releaseList(row.textureSlot + 1);
    for (int32_t i = 0; i < bossFiles.count; ++i) {
        const BossFileSet& set = bossFiles.sets[i];
        if (set.modelDataSlot != 0)
            releaseModel(set.modelSlot);
        releaseList(set.textureListSlot);
    }
    bossFiles.count = 0;
    freeArrays(commonSet);
    freeArrays(zoneSet);
    freeArrays(bossSet);
    commonSet.state = zoneSet.state = bossSet.state = kIdle;
    enemySet.zone = kNone;
}
