// The map object grids on arbitrary map archives: members 6 (events), 7
// (decorations) and 8 (rings) are checked and copied, and the spawn passes
// then walk the copies with the view sweeping over the map, while creators
// mark their records, write their last byte and give them back (or keep them
// spawned) as the game's objects do. No pass may read or write outside the
// copies, and the spawner's counts must not change while it works.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/fuzz/fuzz_copy.h"

// What the spawner's code needs around it.
GS_GAME_STATUS gsGameStatus = {};
GM_STAGE_FILES gmStageFiles = {};
GM_OBJ_SYS gmObjSys = {};
int16_t gmRingSpawnMargin = 20;

namespace {

OBJ_CAMERA_WORK gCamera = {};
GM_EVT_MGR_WORK gMgrWork = {};
GS_TASK_HEADER* const kMgrTask = reinterpret_cast<GS_TASK_HEADER*>(&gMgrWork);

// A live object made from a record: where its x byte lies and what it was.
struct Live {
    uint8_t* x;
    uint8_t saved;
};
std::vector<Live> gLive;
unsigned gStep = 0;

uint8_t* gCopyBegin[GM_EVT_LIST_COUNT];
uint8_t* gCopyEnd[GM_EVT_LIST_COUNT];

void mustBeInCopy(const void* p, size_t bytes) {
    const auto* c = static_cast<const uint8_t*>(p);
    for (int k = 0; k < GM_EVT_LIST_COUNT; ++k) {
        if (c >= gCopyBegin[k] && c + bytes <= gCopyEnd[k]) {
            return;
        }
    }
    if (gmEvtIsSpareRecord(static_cast<const GM_MAP_EVENT_REC*>(p))) {
        return;
    }
    std::abort();
}

// The creator contract: the x byte saved and marked; the families keep a
// count in the record's last byte.
GM_OBJ_WORK* makeObject(uint8_t* x, size_t bytes) {
    mustBeInCopy(x, bytes);
    if (*x == 0xFF && x[1] != 0xFF) {
        std::abort();  // a walker offered a spawned record
    }
    if ((++gStep & 7) == 0) {
        return nullptr;  // declined: offered again later
    }
    gLive.push_back(Live{x, *x});
    *x = 0xFF;
    return reinterpret_cast<GM_OBJ_WORK*>(&gCamera);
}

GM_OBJ_WORK* eventCreator(GM_MAP_EVENT_REC* record, FX32, FX32, int32_t) {
    GM_OBJ_WORK* made = makeObject(&record->x, sizeof(*record));
    if (made != nullptr) {
        gmEvtRecSetLastByte(record, static_cast<uint8_t>(gmEvtRecLastByte(record) + 1));
    }
    return made;
}

GM_OBJ_WORK* decoCreator(GM_MAP_DECO_REC* record, FX32, FX32, FX32) {
    return makeObject(&record->x, sizeof(*record));
}

template <class C, size_t N>
constexpr std::array<C, N> every(C creator) {
    std::array<C, N> out{};
    for (C& c : out) {
        c = creator;
    }
    return out;
}

// The game's tables leave some types without a creator.
constexpr std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> events() {
    std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> out =
        every<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT>(eventCreator);
    for (int t = 16; t <= 54; ++t) {
        out[t] = nullptr;
    }
    return out;
}

// Objects leave the view: most give their record back, some are consumed.
void releaseSome() {
    std::vector<Live> kept;
    for (const Live& l : gLive) {
        const unsigned r = ++gStep;
        if (r % 3 == 0) {
            kept.push_back(l);
        } else if (r % 5 != 0) {
            *l.x = l.saved;
        }
    }
    gLive.swap(kept);
}

void releaseAll() {
    for (const Live& l : gLive) {
        *l.x = l.saved;
    }
    gLive.clear();
}

// The view's top-left at (x, y) pixels, the camera with it.
void view(int32_t x, int32_t y) {
    gmObjSys.prevCamPos = gmObjSys.camPos;
    gmObjSys.camPos = GM_OBJ_POINT{x * 4096, y * 4096};
    gCamera.pos = ZUS_VECTOR{static_cast<float>(x), static_cast<float>(-y), 0.0f};
}

// The sum of a grid copy's counts, which no pass may change.
uint64_t countSum(int list) {
    const auto* g = gmEvtGrids[list];
    if (g == nullptr) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(g);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < uint32_t{g->width} * g->height; ++i) {
        uint32_t at;
        std::memcpy(&at, bytes + 4 + 4 * i, 4);
        uint16_t n;
        std::memcpy(&n, bytes + at, 2);
        sum += n;
    }
    return sum;
}

}  // namespace

constexpr std::array<GM_EVT_CREATOR, GM_EVT_TYPE_COUNT> gmEvtSpawnTable = events();
constexpr std::array<GM_DECO_CREATOR, GM_DECO_TYPE_COUNT> gmDecoCreatorTable =
    every<GM_DECO_CREATOR, GM_DECO_TYPE_COUNT>(decoCreator);

GM_RING_WORK* gmRingSpawnPlaced(uint8_t* recordX, FX32, FX32) {
    return reinterpret_cast<GM_RING_WORK*>(makeObject(recordX, sizeof(GM_MAP_RING_REC)));
}

OBJ_CAMERA_WORK* objCameraGet(int index) { return index == 0 ? &gCamera : nullptr; }

GS_TASK_HEADER* gsTaskCreate(const char*, int, void (*)(GS_TASK_HEADER*), void (*)(GS_TASK_HEADER*),
                             int, uint16_t, uint32_t, size_t bytes) {
    if (bytes != sizeof(gMgrWork)) {
        std::abort();
    }
    gMgrWork = GM_EVT_MGR_WORK{};
    return kMgrTask;
}
void* gsTaskGetWork(GS_TASK_HEADER* header) { return header == kMgrTask ? &gMgrWork : nullptr; }
void gsTaskKill(GS_TASK_HEADER* header) { gmEvtMgrRelease(header); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kyHeapInit(64 << 20);
    gmObjSys.rangeW = 383;
    gmObjSys.rangeH = 215;
    gmObjSys.camIndex = 0;
    gsGameStatus.levelWord = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int heldBefore = kyHeapGetAllocCount();
    char* archive = fuzzCopy(data, size);
    gmStageFiles = GM_STAGE_FILES{};
    gStep = 0;
    if (size >= sizeof(KY_ARC_HEADER) && kyArcRelocateInBlock(archive, size) >= 0 &&
        std::memcmp(archive, "!KYB", 4) == 0) {
        const uint32_t count = reinterpret_cast<KY_ARC_HEADER*>(archive)->count;
        for (uint32_t i = 0; i < GM_MAP_MEMBER_COUNT && i < count; ++i) {
            KY_ARC_ENTRY* entry = nullptr;
            void* member = kyArcGetByIndex(archive, static_cast<int>(i), &entry);
            gmStageFiles.mapMember[i] =
                GM_STAGE_FILE{member, entry != nullptr ? entry->size : 0u, "fuzz map"};
        }
    }
    gsGameStatus.stageId = size != 0 && (data[size - 1] & 1) ? 9 : 0;
    gmEvtLoadMapLists();
    uint64_t counts[GM_EVT_LIST_COUNT];
    for (int k = 0; k < GM_EVT_LIST_COUNT; ++k) {
        auto* bytes = reinterpret_cast<uint8_t*>(gmEvtGrids[k]);
        gCopyBegin[k] = bytes;
        gCopyEnd[k] = bytes != nullptr ? bytes + gmEvtGridSizes[k] : nullptr;
        counts[k] = countSum(k);
    }
    const int32_t rings = gmEvtCountMapRings();
    if (gmEvtGrids[GM_EVT_LIST_RINGS] != nullptr &&
        static_cast<uint64_t>(rings) != counts[GM_EVT_LIST_RINGS]) {
        std::abort();
    }

    gmEvtMgrCreate();
    view(0, 0);
    gmEvtSpawnStart();
    gmEvtSpawnInView(1);
    // The view sweeps right and down over the map and beyond it, as the
    // camera does, the hook's band pass in every frame it moved.
    const int32_t w = gMgrWork.mapWidth + 512, h = gMgrWork.mapHeight + 512;
    for (int32_t y = -256, i = 0; y < h && i < 64; y += 200, ++i) {
        for (int32_t x = -256, j = 0; x < w && j < 64; x += 150, ++j) {
            view(x, y);
            gmEvtMgrMain(kMgrTask);
            releaseSome();
        }
        gmEvtSpawnInView((i & 1) ? 0 : 1);
    }
    // Objects made without map data.
    for (int i = 0; i < 70; ++i) {
        gmEvtSpawnByType(static_cast<uint16_t>(i * 7 % 400), 0, 0, 0, 0, 0, 0, 0, 0);
    }
    for (int k = 0; k < GM_EVT_LIST_COUNT; ++k) {
        if (countSum(k) != counts[k]) {
            std::abort();
        }
    }
    releaseAll();
    for (uint32_t& mask : gmEvtSpareMask) {
        mask = 0;
    }
    gmEvtMgrKill();
    gmEvtReleaseMapLists();
    if (kyHeapGetAllocCount() != heldBefore) {
        std::abort();
    }
    std::free(archive);
    return 0;
}
