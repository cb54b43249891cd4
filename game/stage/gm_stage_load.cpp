// The stage loader: the tasks "GM_LOAD" and "GM_LOAD_BB", their entries, the
// store routines and the frees of the stored files.
#include "game/stage/gm_stage_load.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "game/include/gm_obj_sys.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_water.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"

GS_TASK_HEADER* gmLoadTask = nullptr;
GM_LOAD_WORK* gmLoadWork = nullptr;
GM_STAGE_FILES gmStageFiles = {};

namespace {

// "GM_LOAD" and "GM_LOAD_BB": group 5 (mask 0x20), every pause level.
constexpr int kLoaderGroup = 5;
constexpr uint32_t kLoaderPriority = 0x800;
constexpr uint16_t kStageFinal = 16;
constexpr int32_t kHeapModeMask = 0x30;

void freeBlock(void* block) { kyHeapFree(block); }

// A recorded draw may still read what a file holds.
void freeLater(void* block) { kyDrawFreeLater(block, freeBlock); }

// Bytes 1-3 of an archive: "KYB", or "kyb" once refused.
bool archiveTagged(const GM_STAGE_FILE& file) {
    const char* bytes = static_cast<const char*>(file.data);
    return file.size >= 4 &&
           (std::memcmp(bytes + 1, "KYB", 3) == 0 || std::memcmp(bytes + 1, "kyb", 3) == 0);
}

enum class Kind { Archive, AnyFile };

// Relocates an archive once, bounded by its size, with its members prepared
// when asked. A refused one (one line naming it, by the archive code) is
// freed and the file reads as not loaded: no holder keeps, and no reader is
// handed, what was refused. A place that takes any file (a player file may
// be a single motion) keeps one not tagged as an archive as it is.
bool prepare(GM_STAGE_FILE* file, bool members = false, Kind kind = Kind::Archive) {
    if (file->data == nullptr)
        return false;
    if (kind == Kind::AnyFile && !archiveTagged(*file))
        return true;
    const int result = members ? kyArcSetupInBlock(file->data, file->size, file->path)
                               : kyArcRelocateInBlock(file->data, file->size, file->path);
    if (result >= 0)
        return true;
    freeLater(file->data);
    file->data = nullptr;
    file->size = 0;
    return false;
}

// The paths of the files kept outside the slot places (the holders, the
// cockpit, the boss archive, the player files), for their lines: a path
// names a file only while its place still holds the data stored with it.
struct HeldPath {
    const void* data;
    const char* path;
};
HeldPath heldPaths[8 + GM_PLAYER_FILE_COUNT] = {};

enum HeldPlace : int { kHeldFar, kHeldDeco, kHeldWater, kHeldCockpit, kHeldBoss, kHeldPlayer = 8 };

void nameHeld(int place, const GM_STAGE_FILE& file) { heldPaths[place] = {file.data, file.path}; }

const void* heldData(int place) {
    switch (place) {
        case kHeldFar: return gmMapFarData.archive;
        case kHeldDeco: return gmDecoArc != nullptr ? gmDecoArc->archive : nullptr;
        case kHeldWater:
            return gmWaterModelHolder != nullptr ? gmWaterModelHolder->archive : nullptr;
        case kHeldCockpit: return gmStageFiles.cockpit;
        case kHeldBoss: return gmStageFiles.bossArchive;
        default:
            return place >= kHeldPlayer ? gmStageFiles.player[place - kHeldPlayer].data : nullptr;
    }
}

const char* heldPath(const void* data) {
    for (int i = 0; data != nullptr && i < static_cast<int>(std::size(heldPaths)); ++i)
        if (heldPaths[i].data == data && heldData(i) == data)
            return heldPaths[i].path;
    return nullptr;
}

// Only an archive that relocation accepted has members.
uint32_t memberCount(const void* archive) {
    return kyArcIsRelocated(archive) ? static_cast<const KY_ARC_HEADER*>(archive)->count : 0;
}

GM_STAGE_FILE member(void* archive, uint32_t index) {
    GM_STAGE_FILE file = {};
    if (index >= memberCount(archive))
        return file;
    KY_ARC_ENTRY* entry = nullptr;
    file.data = kyArcGetByIndex(archive, static_cast<int>(index), &entry);
    file.size = entry != nullptr ? entry->size : 0;
    return file;
}

// Nothing left in the resource table may point into a block being freed: the
// stage's own slot for the file is given up, and in debug builds any other
// slot still pointing into it is named (and cleared, so nothing reads it).
void forgetSlotsInto(const void* data, uint32_t size) {
    GM_RES_SLOT* table = gmObjSys.resTable;
    const char* begin = static_cast<const char*>(data);
    for (int32_t i = 0; table != nullptr && i < gmObjSys.resCount; ++i) {
        GM_RES_SLOT& slot = table[i];
        const char* at = static_cast<const char*>(slot.data);
        if (at == nullptr || at < begin || at >= begin + (size != 0 ? size : 1))
            continue;
#ifndef NDEBUG
        if (at != begin || !(slot.refs & GM_RES_ARCHIVE_OWNED))
            std::fprintf(stderr, "gmStageFree: resource slot %d still points into %s\n", i,
                         gmStageFileName(data) != nullptr ? gmStageFileName(data) : "a stage file");
#endif
        slot = GM_RES_SLOT{};
    }
}

void freeFile(GM_STAGE_FILE* file) {
    if (file->data == nullptr)
        return;
    forgetSlotsInto(file->data, file->size);
    freeLater(file->data);
    *file = GM_STAGE_FILE{};
}

void freeArchive(void** data, uint32_t* size) {
    GM_STAGE_FILE file = {*data, *size, nullptr};
    freeFile(&file);
    *data = nullptr;
    *size = 0;
}

// Takes the file out of the entry's request: the release then frees nothing.
GM_STAGE_FILE takeFile(GM_LOAD_ENTRY* entry) {
    KY_FILE_REQUEST* request = entry->request;
    GM_STAGE_FILE file = {request->buffer, request->fileSize, entry->record->path};
    request->buffer = nullptr;
    request->ownsBuffer = 0;
    return file;
}

// A second store into a filled place would lose the earlier buffer: it is
// named and freed.
void storeInto(GM_STAGE_FILE* place, const GM_STAGE_FILE& file) {
    if (place->data != nullptr) {
        std::fprintf(stderr, "gmLoad: %s replaces %s, which is freed\n", file.path,
                     place->path != nullptr ? place->path : "an earlier file");
        freeFile(place);
    }
    *place = file;
}

void storeArchive(void** data, uint32_t* size, const GM_STAGE_FILE& file) {
    GM_STAGE_FILE place = {*data, *size, gmStageFileName(*data)};
    storeInto(&place, file);
    *data = place.data;
    *size = place.size;
}

// A holder's archive (far background, decorations, water surface): one still
// there is named and freed before the holder is reset, then the holder takes
// the new one, its members prepared when asked.
void storeHolderArchive(void** (*place)(), uint32_t* (*placeSize)(), void (*reset)(),
                        const GM_STAGE_FILE& file, bool members, HeldPlace held) {
    if (void** earlier = place(); earlier != nullptr && *earlier != nullptr) {
        std::fprintf(stderr, "gmLoad: %s replaces an archive still loaded, which is freed\n",
                     file.path);
        freeArchive(earlier, placeSize());
    }
    reset();
    GM_STAGE_FILE prepared = file;
    prepare(&prepared, members);
    *place() = prepared.data;
    *placeSize() = prepared.size;
    nameHeld(held, prepared);
}

// The place of a slot in a range of stored files; null (with one line) when
// the record's slot lies outside it.
GM_STAGE_FILE* slotPlace(GM_STAGE_FILE* places, int32_t first, int count,
                         const GM_LOAD_ENTRY* entry) {
    const int32_t slot = entry->record->slot;
    if (slot >= first && slot < first + count)
        return &places[slot - first];
    std::fprintf(stderr, "gmLoad: %s names slot %d, outside %d-%d\n", entry->record->path, slot,
                 first, first + count - 1);
    return nullptr;
}

// Stores a file under its record's slot, relocated.
void storeSlotFile(GM_LOAD_ENTRY* entry, GM_STAGE_FILE* places, int32_t first, int count) {
    GM_STAGE_FILE file = takeFile(entry);
    GM_STAGE_FILE* place = slotPlace(places, first, count, entry);
    if (place == nullptr) {
        freeLater(file.data);
        return;
    }
    if (prepare(&file))
        storeInto(place, file);
}

const GM_STAGE_FILE* findPlace(const void* data) {
    if (data == nullptr)
        return nullptr;
    GM_STAGE_FILES& f = gmStageFiles;
    const auto search = [data](const GM_STAGE_FILE* places, int count) -> const GM_STAGE_FILE* {
        for (int i = 0; i < count; ++i)
            if (places[i].data == data)
                return &places[i];
        return nullptr;
    };
    for (const auto& [places, count] :
         {std::pair{f.map, GM_MAP_FILE_COUNT}, std::pair{f.ring, GM_SLOT_RING_COUNT},
          std::pair{f.effect, GM_SLOT_EFFECT_COUNT}, std::pair{f.enemy, GM_SLOT_ENEMY_COUNT},
          std::pair{f.gimmick, GM_SLOT_GIMMICK_COUNT}}) {
        if (const GM_STAGE_FILE* found = search(places, count))
            return found;
    }
    return nullptr;
}

// ---- the loader task ----

bool padConfigured() {
    const KY_CONFIG& config = kyConfig != nullptr ? *kyConfig : kyConfigBuiltIn;
    return config.input == 1;
}

// Appends and steps the entries of a list; the work holds at most 96 and the
// rest are refused with one line.
void appendList(GM_LOAD_WORK* work, const GM_STAGE_ASSET_LIST& list, uint16_t stage,
                uint16_t playerRow, bool positions) {
    for (int32_t i = 0; i < list.count; ++i) {
        if (work->count >= GM_LOAD_ENTRY_MAX) {
            std::fprintf(stderr,
                         "gmLoad: stage %u needs more than %d files; %s and later are not loaded\n",
                         work->stage, GM_LOAD_ENTRY_MAX, list.records[i].path);
            return;
        }
        GM_LOAD_ENTRY* entry = &work->entries[work->count++];
        entry->record = &list.records[i];
        entry->stage = stage;
        entry->playerRow = playerRow;
        entry->playerSlot = 0;
        entry->listPosition = positions ? static_cast<uint16_t>(i) : 0;
        gmLoadStepEntry(entry);
    }
}

GM_LOAD_WORK* createLoader(const char* name) {
    if (gmLoadTask != nullptr) {
        std::fprintf(stderr, "%s: a loader is already running; it is ended\n", name);
        gmLoadKill();
    }
    GS_TASK_HEADER* header = gsTaskCreate(name, kLoaderGroup, gmLoadMain, gmLoadTaskRelease, 1,
                                          GS_PAUSE_ALWAYS, kLoaderPriority, sizeof(GM_LOAD_WORK));
    if (header == nullptr) {
        std::fprintf(stderr, "%s: no task\n", name);
        return nullptr;
    }
    gmLoadTask = header;
    gmLoadWork = static_cast<GM_LOAD_WORK*>(gsTaskGetWork(header));
    return gmLoadWork;
}

const GM_STAGE_ASSET_LIST kNoList = {nullptr, 0};

template <int N>
const GM_STAGE_ASSET_LIST& row(const GM_STAGE_ASSET_LIST (&table)[N], int index) {
    return index >= 0 && index < N ? table[index] : kNoList;
}

}  // namespace

// ---- tasks ----

void gmLoadCreate(int32_t mode, uint16_t stage, const uint16_t* playerRow) {
    if (stage >= GM_STAGE_COUNT) {
        std::fprintf(stderr, "gmLoadCreate: there is no stage %u\n", stage);
        return;
    }
    GM_LOAD_WORK* work = createLoader("GM_LOAD");
    if (work == nullptr)
        return;
    work->stage = stage;
    work->playerRow = playerRow != nullptr ? *playerRow : GM_LOAD_NO_PLAYER;
    work->mode = mode;
    appendList(work, gmStageAssetCommon, 0, 0, true);
    if (work->playerRow != GM_LOAD_NO_PLAYER) {
        if (work->playerRow < GM_PLAYER_ROW_COUNT)
            appendList(work, gmStageAssetPlayer[work->playerRow], 0, work->playerRow, true);
        else
            std::fprintf(stderr, "gmLoadCreate: there is no player row %u\n", work->playerRow);
    }
    appendList(work, gmStageAssetMap[stage], stage, 0, true);
    appendList(work, gmStageAssetEffect[stage], stage, 0, false);
    // The final stage takes its boss files through its boss-data rows.
    if (stage != kStageFinal)
        appendList(work, gmStageAssetEnemy[stage], stage, 0, false);
    appendList(work, gmStageAssetGimmickCommon, stage, 0, false);
    appendList(work,
               padConfigured() ? gmStageAssetGimmickPad[stage] : gmStageAssetGimmickKey[stage],
               stage, 0, false);
}

void gmLoadBbCreate(int32_t bossRow) {
    if (bossRow < 0 || bossRow >= GM_BOSS_ROW_COUNT) {
        std::fprintf(stderr, "gmLoadBbCreate: there is no boss-data row %d\n", bossRow);
        return;
    }
    GM_LOAD_WORK* work = createLoader("GM_LOAD_BB");
    if (work == nullptr)
        return;
    work->stage = gmBossStageTable[bossRow];
    work->playerRow = GM_LOAD_NO_PLAYER;
    work->mode = 0;
    appendList(work, row(gmStageAssetEnemy, work->stage), work->stage, 0, false);
}

void gmLoadKill() {
    if (gmLoadTask != nullptr)
        gsTaskKill(gmLoadTask);
}

int gmLoadGetStatus() {
    if (gmLoadWork == nullptr)
        return GM_LOAD_NONE;
    return gmLoadWork->finished ? GM_LOAD_FINISHED : GM_LOAD_LOADING;
}

int32_t gmLoadStepEntry(GM_LOAD_ENTRY* entry) {
    if (entry->state == GM_LOAD_ENTRY_STORED)
        return entry->state;
    const GM_STAGE_ASSET_REC* record = entry->record;
    if (entry->request == nullptr) {
        // Paths are relative to the data root, also one written with a
        // leading '/'.
        const char* path = record->path;
        while (*path == '/')
            ++path;
        std::snprintf(entry->path, sizeof(entry->path), "%s", path);
        if (record->pre != nullptr)
            record->pre(entry);
        int32_t mode = record->mode != nullptr ? record->mode(entry->path) : 0;
        if ((mode & ~kHeapModeMask) != 0 && (mode & ~kHeapModeMask) != 1) {
            // Another result would be a caller buffer's address, which a 32-bit
            // mode word cannot carry here: the heap it is.
            std::fprintf(stderr, "gmLoad: %s: mode %d is no heap mode; heap mode 0 is used\n",
                         entry->path, mode);
            mode = 0;
        }
        kyFileSetHeapMode(mode & ~kHeapModeMask);
        KY_FILE_REQUEST* request = kyFileRequest(entry->path, nullptr, 0);
        kyFileSetHeapMode(0);
        if (request == KY_FILE_NO_REQUEST || request == nullptr) {
            // Every request record is in use: asked again at the next step.
            if (!entry->refusedReported)
                std::fprintf(stderr, "gmLoad: no file request free for %s; asked again\n",
                             entry->path);
            entry->refusedReported = 1;
            request = nullptr;
        }
        entry->request = request;
        entry->state = GM_LOAD_ENTRY_REQUESTED;
        return entry->state;
    }
    const int16_t state = entry->request->state;
    // A file that can never come (missing: the file layer has named it) is
    // done with, like a refused one: the stage goes on without it.
    if (state != KY_FILE_STATE_COMPLETE && state != KY_FILE_STATE_NOT_STARTABLE)
        return entry->state;
    entry->state = GM_LOAD_ENTRY_STORED;
    if (state == KY_FILE_STATE_COMPLETE && entry->request->buffer != nullptr &&
        record->store != nullptr)
        record->store(entry);
    kyFileRelease(entry->request, 0);
    entry->request = nullptr;
    return entry->state;
}

void gmLoadMain(GS_TASK_HEADER* header) {
    GM_LOAD_WORK* work = static_cast<GM_LOAD_WORK*>(gsTaskGetWork(header));
    // Requests the file queue refused are asked for again first, wherever
    // they stand, so the queue can read them ahead.
    for (int32_t i = 0; i < work->count; ++i) {
        GM_LOAD_ENTRY& entry = work->entries[i];
        if (entry.state != GM_LOAD_ENTRY_STORED && entry.request == nullptr)
            gmLoadStepEntry(&entry);
    }
    for (int32_t i = 0; i < work->count; ++i) {
        if (gmLoadStepEntry(&work->entries[i]) < GM_LOAD_ENTRY_STORED)
            return;
    }
    work->allRead = 1;
    work->finished = 1;
    // The task stays, idle, until its caller kills it.
    gsTaskSetMain(nullptr, header);
}

void gmLoadTaskRelease(GS_TASK_HEADER* header) {
    GM_LOAD_WORK* work = static_cast<GM_LOAD_WORK*>(gsTaskGetWork(header));
    // Requests still out are cancelled with their buffers.
    for (int32_t i = 0; work != nullptr && i < work->count; ++i) {
        if (work->entries[i].request != nullptr)
            kyFileRelease(work->entries[i].request, 0);
        work->entries[i].request = nullptr;
    }
    if (gmLoadTask == header) {
        gmLoadTask = nullptr;
        gmLoadWork = nullptr;
    }
}

int32_t gmLoadModeHeap(const char*) { return 0; }

// ---- store routines ----

void gmLoadStoreRingFile(GM_LOAD_ENTRY* entry) {
    storeSlotFile(entry, gmStageFiles.ring, GM_SLOT_RING, GM_SLOT_RING_COUNT);
}

void gmLoadStoreCockpit(GM_LOAD_ENTRY* entry) {
    GM_STAGE_FILE file = takeFile(entry);
    if (prepare(&file, true)) {
        storeArchive(&gmStageFiles.cockpit, &gmStageFiles.cockpitSize, file);
        nameHeld(kHeldCockpit, file);
    }
}

void gmLoadStorePlayerFile(GM_LOAD_ENTRY* entry) {
    GM_STAGE_FILE file = takeFile(entry);
    const int index = entry->playerSlot * GM_PLAYER_FILE_COUNT + entry->listPosition;
    if (index >= GM_PLAYER_FILE_COUNT) {
        std::fprintf(stderr, "gmLoad: %s has no player file place\n", file.path);
        freeLater(file.data);
        return;
    }
    if (!prepare(&file, false, Kind::AnyFile))
        return;
    GM_STAGE_PLAYER_FILE& place = gmStageFiles.player[index];
    if (place.data != nullptr && place.data != file.data) {
        std::fprintf(stderr, "gmLoad: %s replaces the player file still loaded, which is freed\n",
                     file.path);
        forgetSlotsInto(place.data, place.size);
        freeLater(place.data);
        place.uses = 0;
    }
    place.data = file.data;
    place.size = file.size;
    place.uses = static_cast<uint16_t>(place.uses + 1);
    nameHeld(kHeldPlayer + index, file);
}

void gmLoadStoreMapFile(GM_LOAD_ENTRY* entry) {
    GM_STAGE_FILE file = takeFile(entry);
    const uint16_t position = entry->listPosition;
    if (position >= GM_MAP_FILE_COUNT) {
        std::fprintf(stderr, "gmLoad: %s has no map file place\n", file.path);
        freeLater(file.data);
        return;
    }
    if (!prepare(&file))
        return;
    GM_STAGE_FILES& f = gmStageFiles;
    storeInto(&f.map[position], file);
    if (position == 0) {
        for (uint32_t i = 0; i < GM_MAP_MEMBER_COUNT; ++i)
            f.mapMember[i] = member(file.data, i);
        const uint32_t count = memberCount(file.data);
        for (uint32_t j = 0; j < GM_MAP_LAYER_COUNT; ++j) {
            const bool present = count >= 11 + 2 * j;
            f.layer[j][0] = present ? member(file.data, 9 + 2 * j) : GM_STAGE_FILE{};
            f.layer[j][1] = present ? member(file.data, 10 + 2 * j) : GM_STAGE_FILE{};
        }
    } else if (position == 3) {
        for (uint32_t i = 0; i < GM_MAP_ATTR_COUNT; ++i)
            f.attribute[i] = member(file.data, i);
    }
}

void gmLoadStoreMapFar(GM_LOAD_ENTRY* entry) {
    storeHolderArchive([] { return &gmMapFarData.archive; },
                       [] { return &gmMapFarData.archiveSize; }, gmMapFarDataReset, takeFile(entry),
                       false, kHeldFar);
}

void gmLoadStoreDeco(GM_LOAD_ENTRY* entry) {
    storeHolderArchive([] { return gmDecoArc != nullptr ? &gmDecoArc->archive : nullptr; },
                       [] { return &gmDecoArc->archiveSize; }, gmDecoInitArchive, takeFile(entry),
                       true, kHeldDeco);
}

void gmLoadStoreWaterModel(GM_LOAD_ENTRY* entry) {
    storeHolderArchive(
        [] { return gmWaterModelHolder != nullptr ? &gmWaterModelHolder->archive : nullptr; },
        [] { return &gmWaterModelHolder->archiveSize; }, gmWaterModelHolderInit, takeFile(entry),
        true, kHeldWater);
}

void gmLoadStoreEffectArchive(GM_LOAD_ENTRY* entry) {
    storeSlotFile(entry, gmStageFiles.effect, GM_SLOT_EFFECT, GM_SLOT_EFFECT_COUNT);
}

void gmLoadStoreEnemyFile(GM_LOAD_ENTRY* entry) {
    storeSlotFile(entry, gmStageFiles.enemy, GM_SLOT_ENEMY, GM_SLOT_ENEMY_COUNT);
}

void gmLoadStoreBossArchive(GM_LOAD_ENTRY* entry) {
    GM_STAGE_FILE file = takeFile(entry);
    if (prepare(&file)) {
        storeArchive(&gmStageFiles.bossArchive, &gmStageFiles.bossArchiveSize, file);
        nameHeld(kHeldBoss, file);
    }
}

void gmLoadStoreGimmickFile(GM_LOAD_ENTRY* entry) {
    storeSlotFile(entry, gmStageFiles.gimmick, GM_SLOT_GIMMICK, GM_SLOT_GIMMICK_COUNT);
}

// ---- look-ups ----

namespace {

void* fileOfSlot(const GM_STAGE_FILE* places, int32_t first, int count, int32_t slot,
                 uint32_t* size) {
    const GM_STAGE_FILE* file =
        slot >= first && slot < first + count ? &places[slot - first] : nullptr;
    if (size != nullptr)
        *size = file != nullptr ? file->size : 0;
    return file != nullptr ? file->data : nullptr;
}

}  // namespace

void* gmStageGetGimmickFile(int32_t slot, uint32_t* size) {
    return fileOfSlot(gmStageFiles.gimmick, GM_SLOT_GIMMICK, GM_SLOT_GIMMICK_COUNT, slot, size);
}

void* gmStageGetEnemyFile(int32_t slot, uint32_t* size) {
    return fileOfSlot(gmStageFiles.enemy, GM_SLOT_ENEMY, GM_SLOT_ENEMY_COUNT, slot, size);
}

const char* gmStageFileName(const void* data) {
    const GM_STAGE_FILE* place = findPlace(data);
    return place != nullptr ? place->path : heldPath(data);
}

// ---- frees ----

void gmStageFreeCommonFiles() {
    gmPlyReleaseFiles();
    freeArchive(&gmStageFiles.cockpit, &gmStageFiles.cockpitSize);
    for (GM_STAGE_FILE& file : gmStageFiles.ring)
        freeFile(&file);
}

void gmStageFreeStageFiles() {
    GM_STAGE_FILES& f = gmStageFiles;
    gmMapFreeMapFiles();
    gmMapFarFreeData();
    gmDecoFreeFiles();
    gmWaterFreeModelArchive();
    for (GM_STAGE_FILE& file : f.effect)
        freeFile(&file);
    if (gsGameStatus.stageId != kStageFinal) {
        for (GM_STAGE_FILE& file : f.enemy)
            freeFile(&file);
    }
    freeArchive(&f.bossArchive, &f.bossArchiveSize);
    for (GM_STAGE_FILE& file : f.gimmick)
        freeFile(&file);
}

void gmStageFreeEnemyFiles() {
    for (GM_STAGE_FILE& file : gmStageFiles.enemy)
        freeFile(&file);
    freeArchive(&gmStageFiles.bossArchive, &gmStageFiles.bossArchiveSize);
}

void gmStageFreeFile(GM_STAGE_FILE* file) { freeFile(file); }

// Frees a holder's archive through the same rules as the stage files (used
// by the far-background, decoration and water-surface holders).
void gmStageFreeHolderArchive(void** archive, uint32_t* size) { freeArchive(archive, size); }
