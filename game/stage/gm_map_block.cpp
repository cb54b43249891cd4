// The block models of a stage: one model record per member of the act's "_M"
// archive, with the textures of "_T" and the optional node and material
// motions of "_M_M" and "_M_V", built and released over draw-thread requests
// a batch a frame.
#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_model.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"

// Builds model records for the members of the stage's model archive from number 1 up, a batch per
// call so that the draw queue can drain in between. Allocation counts the members and zeroes the
// records; the build step is then repeated until it returns 1, first setting records up, then
// loading motions as they become ready. Release is begun once and stepped the same way. This
// struct carries all the state: next and release are the two cursors, and null records mean
// nothing to do.
GM_MAP_BLOCK_MODELS gmMapBlockModels = {};

namespace {

// No record is set up or released while this many draw requests are pending.
constexpr int kRequestLimit = 64;
// Motion tables of a block model's motion instance.
constexpr int kMotionTable = 8;
constexpr int kMatMotionTable = 8;
constexpr uint32_t kOptionABit = 0x20;
constexpr uint32_t kDrawOptClear = 0x1;
constexpr uint32_t kDrawOptSet = 0x20;

enum MapFile { kModels = 1, kTextures = 2, kNodeMotions = 4, kMatMotions = 5 };

void* mapFile(int file) { return gmStageFiles.map[file].data; }

bool busy() { return kyDrawReqBacklog() >= kRequestLimit; }

int32_t zoneKind() {
    const int32_t stage = gsGameStatus.stageId;
    // An id outside the table counts as kind 0, which also gives it the draw options of kind 0 in
    // setUpRecord.
    return stage >= 0 && stage < GM_STAGE_COUNT ? gmStageZoneKind[stage] : 0;
}

// Member i of a stored map file when it holds data.
bool hasMember(void* archive, int32_t i) {
    if (i >= gmStageArchiveCount(archive))
        return false;
    KY_ARC_ENTRY* entry = nullptr;
    return kyArcGetByIndex(archive, i, &entry) != nullptr && entry != nullptr && entry->size > 0;
}

bool isDistortionBlock(int32_t i) {
    KY_ARC_ENTRY* entry = nullptr;
    if (kyArcGetByIndex(mapFile(kModels), i, &entry) == nullptr || entry == nullptr)
        return false;
    return (entry->half0 & GM_MAP_ENTRY_DISTORTION) != 0;
}

void setUpRecord(int32_t i) {
    GM_MAP_BLOCK_MODELS& b = gmMapBlockModels;
    GM_OBJ_MODEL* record = &b.records[i];
    const bool distortion = isDistortionBlock(i);
    if (distortion)
        b.distortion = 1;
    KY_ARC_REPORT_NAME name(gmStageFiles.map[kModels].path, i);
    objModelSetup(record, i, mapFile(kModels), mapFile(kTextures), 0,
                  distortion ? GM_MAP_DISTORTION_OPTION : 0);
    const int32_t zone = zoneKind();
    // Swaps one option bit for another: a drawOpt of 0x3 becomes 0x22.
    if (zone == 0 || zone == 3 || gsGameStatus.stageId == 5)
        record->drawOpt = (record->drawOpt & ~kDrawOptClear) | kDrawOptSet;
    record->drawFlagsA |= kOptionABit;
}

// A ready record without motions gets member i of "_M_M" as node motion 0
// and of "_M_V" as material motion 0, each at frame 0, when they exist.
void loadMotions(int32_t i) {
    GM_OBJ_MODEL* record = &gmMapBlockModels.records[i];
    // The build step passes over the records again until all are ready, so without this test a
    // record ready early could load its motions twice. Both kinds are loaded in one call, so
    // finding either is enough.
    if (record->motionData[0] != nullptr || record->matMotionData[0] != nullptr)
        return;
    if (void* nodes = mapFile(kNodeMotions); hasMember(nodes, i)) {
        KY_ARC_REPORT_NAME name(gmStageFiles.map[kNodeMotions].path, i);
        objModelLoadMotion(nullptr, record, 0, 0, nullptr, i, nodes, kMotionTable, kMatMotionTable);
        objSetChannelMotion(record, 0, 0);
    }
    if (void* materials = mapFile(kMatMotions); hasMember(materials, i)) {
        KY_ARC_REPORT_NAME name(gmStageFiles.map[kMatMotions].path, i);
        objModelLoadMatMotion(materials, record, 0, nullptr, nullptr, i, kMotionTable,
                              kMatMotionTable);
        objSetModelMatMotion(record, 0);
    }
}

void freeRecords(void* block) { kyHeapFree(block); }

}  // namespace

void gmMapAllocBlockModels() {
    GM_MAP_BLOCK_MODELS& b = gmMapBlockModels;
    if (b.records != nullptr) {
        std::fprintf(stderr,
                     "gmMapAllocBlockModels: the block models of the last stage are "
                     "still held; they are kept\n");
        return;
    }
    const size_t bytes = GM_MAP_BLOCK_MODEL_MAX * sizeof(GM_OBJ_MODEL);
    auto* records = static_cast<GM_OBJ_MODEL*>(kyHeapAlloc(bytes, KY_HEAP_MODE_LOW));
    if (records == nullptr) {
        std::fprintf(stderr, "gmMapAllocBlockModels: no heap room for the block models\n");
        // With records null both step functions return 1 at once, so the stage goes on without
        // block models.
        b = GM_MAP_BLOCK_MODELS{};
        return;
    }
    std::memset(static_cast<void*>(records), 0, bytes);
    b = GM_MAP_BLOCK_MODELS{};
    b.records = records;
    // Record 0 and archive member 0 stay unused, and record and member numbers are the same. An
    // archive of 10 members gives count 10 and the records 1 to 9.
    b.next = 1;
    int32_t members = gmStageArchiveCount(mapFile(kModels));
    if (members > GM_MAP_BLOCK_MODEL_MAX) {
        std::fprintf(stderr,
                     "gmMapAllocBlockModels: %s holds %d block models; the %d beyond %d are "
                     "not built\n",
                     gmStageFiles.map[kModels].path != nullptr ? gmStageFiles.map[kModels].path
                                                               : "the block model archive",
                     members, members - GM_MAP_BLOCK_MODEL_MAX, GM_MAP_BLOCK_MODEL_MAX);
        members = GM_MAP_BLOCK_MODEL_MAX;
    }
    b.count = members;
}

int gmMapStepBlockModelBuild() {
    GM_MAP_BLOCK_MODELS& b = gmMapBlockModels;
    if (b.records == nullptr)
        return 1;
    if (b.next < b.count) {
        if (busy())
            return 0;
        while (b.next < b.count && !busy())
            setUpRecord(b.next++);
        if (b.next < b.count)
            return 0;
    }
    bool ready = true;
    // Goes on past a record that is not ready, so that the others get their motions in the same
    // call. With a count of 0 or 1 nothing is visited and the build is finished.
    for (int32_t i = 1; i < b.count; ++i) {
        GM_OBJ_MODEL* record = &b.records[i];
        if (!gmStageModelRecordReady(record)) {
            ready = false;
            continue;
        }
        // A record can be done waiting yet lack this flag; it then gets no motions and does not
        // hold up the build.
        if (record->flags & GM_MODEL_READY)
            loadMotions(i);
    }
    if (!ready)
        return 0;
    // Waits until here because any record's set-up may set the mark. Zone kinds 1 and 4 choose a
    // capture key, the others drop the mark.
    if (b.distortion) {
        const int32_t zone = zoneKind();
        if (zone == 1)
            b.captureKey = 5;
        else if (zone == 4)
            b.captureKey = 12;
        else
            b.distortion = 0;
    }
    return 1;
}

// Zero means not begun, and 1 is the first record to release, so a second call midway would start
// over from record 1.
void gmMapBeginBlockModelRelease() { gmMapBlockModels.release = 1; }

int gmMapStepBlockModelRelease() {
    GM_MAP_BLOCK_MODELS& b = gmMapBlockModels;
    if (b.records == nullptr || b.release <= 0)
        return 1;
    // Bounded by next rather than count, so a build stopped halfway releases just the records it
    // set up.
    if (b.release < b.next) {
        if (busy())
            return 0;
        while (b.release < b.next && !busy()) {
            GM_OBJ_MODEL* record = &b.records[b.release++];
            if (record->motion != nullptr)
                objModelFreeMotions(record);
            gmStageModelRecordRelease(record);
        }
        if (b.release < b.next)
            return 0;
    }
    for (int32_t i = 1; i < b.next; ++i) {
        if (!objModelRelease(&b.records[i]))
            return 0;
    }
    // A recorded draw may still read the records' words.
    kyDrawFreeLater(b.records, freeRecords);
    // The old array now belongs to the delayed free, so a new stage can allocate while it waits.
    b = GM_MAP_BLOCK_MODELS{};
    return 1;
}

// Releases the device objects at once, without the request limit or any waiting. Nulling the two
// pointers keeps the records from naming released objects; the array and the cursors stay as they
// are.
void gmMapReleaseBlockModelsNow() {
    GM_MAP_BLOCK_MODELS& b = gmMapBlockModels;
    for (int32_t i = 1; b.records != nullptr && i < b.next; ++i) {
        GM_OBJ_MODEL& record = b.records[i];
        gmStageReleaseDeviceNow(record.zuObj, record.texList);
        record.zuObj = nullptr;
        record.texList = nullptr;
    }
    gmMapReleaseScreenCopyNow();
}
