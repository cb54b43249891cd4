// Map objects: the checked copies of the three object grids, the manager
// task and its spawn hook, the spawn passes with their three walkers, the
// load-time spawn and the spare records.
#include "game/stage/gm_evt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_heap.h"

// Keeps private, writable copies of the map's object grids and offers their records to creators as
// the view moves. The copies have to be writable because a record's x byte doubles as its state:
// 0xFF makes the walkers skip it. The grids must be loaded before the manager is created, since it
// measures the map once at that point, and gmEvtSpawnStart comes after both. From then on the
// manager task runs the hook, which walks the blocks near the view when it has moved. Objects made
// without a map record borrow one from the spare pool at the end.
GM_MAP_OBJ_GRID* gmEvtGrids[GM_EVT_LIST_COUNT] = {};
uint32_t gmEvtGridSizes[GM_EVT_LIST_COUNT] = {};
GS_TASK_HEADER* gmEvtMgrTask = nullptr;
GM_EVT_MGR_WORK* gmEvtMgrWork = nullptr;
GM_MAP_EVENT_REC gmEvtSpareRecords[GM_EVT_SPARE_COUNT] = {};
// One bit per spare record, set while it is taken. The allocator can hand out indices 0 to 63, so
// gmEvtSpareRecords needs room for all 64.
uint32_t gmEvtSpareMask[2] = {};

namespace {

constexpr uint32_t kPriority = 0x1090;
constexpr int kGroup = 5;
// Overwrites the x byte of a record, so the original position is lost unless it is kept elsewhere,
// and 255 cannot serve as a real x position within a block.
constexpr uint8_t kSpawned = 0xFF;
constexpr int32_t kWindowReach = 271;  // one block and 15 pixels
constexpr int32_t kOuterBand = 48;
constexpr int32_t kInnerBand = 16;
// FX32 positions have 12 fraction bits: creators receive pixels times 4096, and gmEvtSpawnInView
// shifts right by 12 to go back.
constexpr FX32 kPixel = 4096;

struct ListInfo {
    uint32_t member;  // of the map archive
    uint32_t recordSize;
    const char* name;
};
// Indexed by the GM_EVT_LIST constants, as are gmEvtGrids and kWalkers, so all three must keep the
// same order. The archive members do not follow that order: rings are member 8 and decorations 7.
constexpr ListInfo kLists[GM_EVT_LIST_COUNT] = {
    {6, sizeof(GM_MAP_EVENT_REC), "event"},
    {8, sizeof(GM_MAP_RING_REC), "ring"},
    {7, sizeof(GM_MAP_DECO_REC), "decoration"},
};

// Copied bytewise because a list may start at an odd offset, where a direct 16-bit read would be
// undefined. The value is taken in the machine's own byte order.
uint16_t read16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

uint32_t read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Returns false so that a failed check can report and leave in one statement. The loader also
// calls it for its own reasons and ignores the result.
bool refuse(int list, const char* why) {
    std::fprintf(stderr, "gmEvt: map member %u (the %s grid) %s; the map has no %s objects\n",
                 kLists[list].member, kLists[list].name, why, kLists[list].name);
    return false;
}

// A grid whose head, offsets, counts and records all lie within its bytes,
// and whose block lists lie apart from each other and from the head: the
// records are written as objects come and go, so a record that overlapped a
// count (or an offset) would change what the walkers read. Blocks may share
// one list (a writer keeps one empty list for all empty blocks).
bool gridIsSound(int list, const uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr)
        return refuse(list, "is missing");
    if (size < sizeof(GM_MAP_OBJ_GRID))
        return refuse(list, "is shorter than its head");
    // Widened before multiplying: two 16-bit sizes can reach 65535 * 65535, which overflows an
    // int, and four times that overflows 32 bits as well.
    const uint64_t blocks = uint64_t{read16(bytes)} * read16(bytes + 2);
    if (blocks == 0)
        return refuse(list, "has no blocks");
    const uint64_t headEnd = sizeof(GM_MAP_OBJ_GRID) + 4 * blocks;
    if (headEnd > size)
        return refuse(list, "ends inside its block offsets");
    struct Span {
        uint64_t begin, end;
    };
    std::vector<Span> spans;
    // Comes after the head check on purpose. By now the offsets are known to fit in the file, so
    // blocks is at most a quarter of its size and a false width cannot ask for a huge allocation.
    spans.reserve(blocks);
    for (uint64_t i = 0; i < blocks; ++i) {
        // Held in 64 bits so that adding 2 to an offset near the 32-bit limit cannot wrap round
        // and pass the test. The test also has to come before the count at this offset is read.
        const uint64_t at = read32(bytes + sizeof(GM_MAP_OBJ_GRID) + 4 * i);
        if (at + 2 > size)
            return refuse(list, "has a block list past its end");
        // The list is a 2-byte count followed by its records. With 4-byte records, a list at 100
        // holding three of them ends at 100 + 2 + 12 = 114; end is one past the last byte.
        const uint64_t end = at + 2 + uint64_t{read16(bytes + at)} * kLists[list].recordSize;
        if (end > size)
            return refuse(list, "has block records past its end");
        spans.push_back(Span{at, end});
    }
    // Once sorted by start, each list need only be compared with the furthest end so far, and
    // blocks that share a list become neighbours.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    uint64_t reached = headEnd;
    // Block offsets are 32-bit, so this starting value cannot equal a real one.
    uint64_t shared = UINT64_MAX;  // the start of the last list seen
    for (const Span& s : spans) {
        // An equal start means the same count and so the same end, which makes skipping it enough.
        if (s.begin == shared)
            continue;
        // Touching is allowed, overlap is not: after a list that ends at 114, one starting at 114
        // passes and one at 110 is refused.
        if (s.begin < reached)
            return refuse(list, s.begin < headEnd ? "has a block list inside its head"
                                                  : "has block lists that overlap");
        shared = s.begin;
        reached = s.end;
    }
    return true;
}

// The count and the first record of block i of a loaded grid.
uint16_t blockCount(int list, uint32_t i, uint8_t** records) {
    // Does no checks of its own. The grid must be loaded and i below width times height; the
    // offset and count are then good because gridIsSound has checked them and the lists cannot
    // overwrite them.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(gmEvtGrids[list]);
    const uint32_t at = read32(bytes + sizeof(GM_MAP_OBJ_GRID) + 4 * i);
    *records = bytes + at + 2;
    return read16(bytes + at);
}

// The grid that measures the map: the event grid, else another one loaded.
const GM_MAP_OBJ_GRID* measure() {
    // Which grid is found does not matter for the size, because the loader keeps only grids of
    // equal width and height.
    for (const GM_MAP_OBJ_GRID* grid : gmEvtGrids)
        if (grid != nullptr)
            return grid;
    return nullptr;
}

int32_t objectMode() { return gsGameStatus.levelWord; }

// The clamped view window in pixels.
struct Window {
    // All four edges are inclusive pixel positions, held between 0 and the map size less one.
    int32_t left, top, right, bottom;
};

int32_t clampTo(int32_t v, int32_t size) {
    // The upper limit is applied first, so a size of 0 gives -1 and then 0 instead of a negative
    // edge.
    if (v > size - 1)
        v = size - 1;
    return v < 0 ? 0 : v;
}

bool inReach(int32_t px, int32_t py, const Window& w, int32_t d) {
    return w.left - d <= px && px <= w.right + d && w.top - d <= py && py <= w.bottom + d;
}

bool strictlyInside(int32_t px, int32_t py, const Window& w, int32_t d) {
    return w.left - d < px && px < w.right + d && w.top - d < py && py < w.bottom + d;
}

// The window tests of modes 1 and 3 for a record of activation size s.
bool passesWindow(int32_t mode, int32_t px, int32_t py, const Window& w, int32_t s) {
    // Bit 1 of the mode asks for the outer limit and bit 2 for the inner one. With left at 1000
    // and s at 32, mode 3 accepts px from 920 to 952 on the left side: near the view but not yet
    // in it.
    if ((mode & 1) && !inReach(px, py, w, s + kOuterBand))
        return false;
    // The inner test excludes its edges, so 952 still passes and 953 is refused if py is inside
    // too. A record that a jump of the view puts straight inside is thus not offered in mode 3;
    // mode 1 would offer it.
    if ((mode & 2) && strictlyInside(px, py, w, s + kInnerBand))
        return false;
    return true;
}

// An event record that passed its tests: marked when the object mode does
// not use it, else handed to its creator.
void offerEvent(GM_MAP_EVENT_REC* rec, int32_t px, int32_t py) {
    if (rec->flags & gmEvtNotInModeBit(objectMode())) {
        // Spares later passes from testing the record again. The mark outlasts a change of object
        // mode, until the record is rewritten or the grids are reloaded.
        rec->x = kSpawned;
        return;
    }
    // Callers must have tested hasCreator first, as the type indexes the table unchecked. A record
    // handed over is not marked here.
    gmEvtSpawnTable[rec->type](rec, px * kPixel, py * kPixel, 0);
}

bool hasCreator(uint16_t type) {
    // The range test has to stand first, since the type comes from map data and may lie beyond the
    // table.
    return type < GM_EVT_TYPE_COUNT && gmEvtSpawnTable[type] != nullptr;
}

bool decoHasCreator(uint16_t type) {
    return type < GM_DECO_TYPE_COUNT && gmDecoCreatorTable[type] != nullptr;
}

// The records of one block of an event or decoration grid: those not
// spawned, of a type with a creator (tested first: a type beyond the tables
// has no size to read), within the mode's window, go to `offer`.
template <class Rec, class Offer>
void walkRecords(int list, uint32_t block, int32_t bx, int32_t by, int32_t mode, const Window& w,
                 bool (*creatable)(uint16_t), const uint16_t* sizes, Offer offer) {
    uint8_t* records = nullptr;
    const uint16_t n = blockCount(list, block, &records);
    for (uint16_t i = 0; i < n; ++i) {
        // The step is sizeof(Rec), which has to equal the recordSize in kLists that the loader
        // used for its bounds check.
        auto* rec = reinterpret_cast<Rec*>(records + i * sizeof(Rec));
        if (rec->x == kSpawned || !creatable(rec->type))
            continue;
        // Records store positions relative to their block: with 256-pixel blocks, x 20 in column 3
        // is pixel 788.
        const int32_t px = bx * GM_MAP_OBJ_BLOCK + rec->x;
        const int32_t py = by * GM_MAP_OBJ_BLOCK + rec->y;
        if (passesWindow(mode, px, py, w, sizes[rec->type]))
            offer(rec, px, py);
    }
}

void walkEvents(uint32_t block, int32_t bx, int32_t by, int32_t mode, const Window& w) {
    walkRecords<GM_MAP_EVENT_REC>(GM_EVT_LIST_EVENTS, block, bx, by, mode, w, hasCreator,
                                  gmEvtTypeSize.data(), offerEvent);
}

void walkDecos(uint32_t block, int32_t bx, int32_t by, int32_t mode, const Window& w) {
    walkRecords<GM_MAP_DECO_REC>(
        GM_EVT_LIST_DECOS, block, bx, by, mode, w, decoHasCreator, gmDecoTypeSize.data(),
        [](GM_MAP_DECO_REC* rec, int32_t px, int32_t py) {
            // Unlike events, decorations are not tested against the object mode.
            gmDecoCreatorTable[rec->type](rec, px * kPixel, py * kPixel, 0);
        });
}

// Every ring record in reach is offered, whatever the mode: the ring
// manager decides.
void walkRings(uint32_t block, int32_t bx, int32_t by, int32_t, const Window& w) {
    uint8_t* records = nullptr;
    const uint16_t n = blockCount(GM_EVT_LIST_RINGS, block, &records);
    // Rings share one margin in place of a size per type.
    const int32_t d = gmRingSpawnMargin + kOuterBand;
    for (uint16_t i = 0; i < n; ++i) {
        auto* rec = reinterpret_cast<GM_MAP_RING_REC*>(records + i * sizeof(GM_MAP_RING_REC));
        if (rec->x == kSpawned)
            continue;
        const int32_t px = bx * GM_MAP_OBJ_BLOCK + rec->x;
        const int32_t py = by * GM_MAP_OBJ_BLOCK + rec->y;
        // Passes the address of the x byte, the one that holds the spawned mark, instead of the
        // whole record. With no inner limit, an unmarked ring in view is offered again on each
        // pass.
        if (inReach(px, py, w, d))
            gmRingSpawnPlaced(&rec->x, px * kPixel, py * kPixel);
    }
}

using Walker = void (*)(uint32_t block, int32_t bx, int32_t by, int32_t mode, const Window& w);
constexpr Walker kWalkers[GM_EVT_LIST_COUNT] = {walkEvents, walkRings, walkDecos};

void freeGrids() {
    for (int k = 0; k < GM_EVT_LIST_COUNT; ++k) {
        if (gmEvtGrids[k] != nullptr)
            kyHeapFree(gmEvtGrids[k]);
        // Clearing the pointer makes a second call harmless and lets the other functions treat the
        // list as absent.
        gmEvtGrids[k] = nullptr;
        gmEvtGridSizes[k] = 0;
    }
}

}  // namespace

// ---- the grids ----

void gmEvtLoadMapLists() {
    // A rebuild starts from fresh copies.
    freeGrids();
    // The first grid accepted sets the size for the rest. The event grid comes first, so it has
    // that role unless it is refused.
    const GM_MAP_OBJ_GRID* reference = nullptr;
    for (int k = 0; k < GM_EVT_LIST_COUNT; ++k) {
        const GM_STAGE_FILE& member = gmStageFiles.mapMember[kLists[k].member];
        const auto* bytes = static_cast<const uint8_t*>(member.data);
        if (!gridIsSound(k, bytes, member.size))
            continue;
        const auto* grid = reinterpret_cast<const GM_MAP_OBJ_GRID*>(bytes);
        // The spawn pass uses one width and height to index the blocks of all grids; a grid of
        // another size would be read at wrong blocks or past its offsets.
        if (reference != nullptr &&
            (grid->width != reference->width || grid->height != reference->height)) {
            refuse(k, "differs in size from the map's other grids");
            continue;
        }
        // Marks are written to this copy, so the archive's own bytes keep their positions for the
        // next load. A refused list or a failed allocation leaves just that list empty.
        void* copy = kyHeapAlloc(member.size, KY_HEAP_MODE_LOW);
        if (copy == nullptr) {
            refuse(k, "finds no heap room for its copy");
            continue;
        }
        std::memcpy(copy, bytes, member.size);
        gmEvtGrids[k] = static_cast<GM_MAP_OBJ_GRID*>(copy);
        gmEvtGridSizes[k] = member.size;
        if (reference == nullptr)
            reference = gmEvtGrids[k];
    }
}

void gmEvtReleaseMapLists() { freeGrids(); }

// Counts placed records from the block counts, so rings already marked are still included. Blocks
// that share a list each add its count.
int32_t gmEvtCountMapRings() {
    const GM_MAP_OBJ_GRID* grid = gmEvtGrids[GM_EVT_LIST_RINGS];
    if (grid == nullptr)
        return 0;
    int32_t total = 0;
    const uint32_t blocks = uint32_t{grid->width} * grid->height;
    for (uint32_t i = 0; i < blocks; ++i) {
        uint8_t* records = nullptr;
        total += blockCount(GM_EVT_LIST_RINGS, i, &records);
    }
    return total;
}

// ---- the manager ----

void gmEvtMgrCreate() {
    // gmEvtMgrRelease clears both globals whichever task it is called for, so the old task's
    // release has to run before the new pointers are stored below.
    if (gmEvtMgrTask != nullptr)
        gmEvtMgrKill();
    GS_TASK_HEADER* header = gsTaskCreate("GM_EVT_MGR", kGroup, gmEvtMgrMain, gmEvtMgrRelease, 0, 0,
                                          kPriority, sizeof(GM_EVT_MGR_WORK));
    if (header == nullptr) {
        std::fprintf(stderr, "gmEvt: no task for the map object manager\n");
        return;
    }
    gmEvtMgrTask = header;
    gmEvtMgrWork = static_cast<GM_EVT_MGR_WORK*>(gsTaskGetWork(header));
    // Measured just once, so grids loaded later do not change these sizes.
    if (const GM_MAP_OBJ_GRID* grid = measure()) {
        gmEvtMgrWork->mapWidth = grid->width * GM_MAP_OBJ_BLOCK;
        gmEvtMgrWork->mapHeight = grid->height * GM_MAP_OBJ_BLOCK;
    }
}

// Leaves the globals alone; they are cleared by gmEvtMgrRelease, the release routine given to the
// task.
void gmEvtMgrKill() {
    if (gmEvtMgrTask != nullptr)
        gsTaskKill(gmEvtMgrTask);
}

void gmEvtMgrMain(GS_TASK_HEADER*) {
    GM_EVT_MGR_WORK* w = gmEvtMgrWork;
    if (w == nullptr)
        return;
    if (w->spawnHook != nullptr)
        w->spawnHook();
    // Stored after the hook has run, so that the hook compares the current camera with the
    // position from the previous run. Stored earlier, the two would always be equal.
    if (const OBJ_CAMERA_WORK* camera = objCameraGet(gmObjSys.camIndex)) {
        w->lastCameraX = camera->pos.x;
        w->lastCameraY = camera->pos.y;
    }
}

void gmEvtMgrRelease(GS_TASK_HEADER*) {
    gmEvtMgrTask = nullptr;
    gmEvtMgrWork = nullptr;
}

void gmEvtSpawnStart() {
    // Runs before the hook is installed and does not need the manager: without one, flagged
    // objects still appear but no later passes follow.
    gmEvtSpawnFlaggedAtLoad();
    if (gmEvtMgrWork != nullptr)
        gmEvtMgrWork->spawnHook = gmEvtSpawnHook;
}

void gmEvtSpawnFlaggedAtLoad() {
    const GM_MAP_OBJ_GRID* grid = gmEvtGrids[GM_EVT_LIST_EVENTS];
    if (grid == nullptr)
        return;
    for (int32_t by = 0; by < grid->height; ++by) {
        for (int32_t bx = 0; bx < grid->width; ++bx) {
            uint8_t* records = nullptr;
            const uint16_t n =
                blockCount(GM_EVT_LIST_EVENTS, uint32_t(bx + by * grid->width), &records);
            for (uint16_t i = 0; i < n; ++i) {
                auto* rec =
                    reinterpret_cast<GM_MAP_EVENT_REC*>(records + i * sizeof(GM_MAP_EVENT_REC));
                // No window test applies here, so flagged events are offered wherever they lie on
                // the map.
                if (!(rec->flags & GM_EVT_AT_LOAD) || rec->x == kSpawned || !hasCreator(rec->type))
                    continue;
                offerEvent(rec, bx * GM_MAP_OBJ_BLOCK + rec->x, by * GM_MAP_OBJ_BLOCK + rec->y);
            }
        }
    }
}

void gmEvtSpawnHook() {
    const OBJ_CAMERA_WORK* camera = objCameraGet(gmObjSys.camIndex);
    const GM_EVT_MGR_WORK* w = gmEvtMgrWork;
    if (camera == nullptr || w == nullptr)
        return;
    // A pass walks many records, so it is skipped while nothing has moved. Either change is
    // enough: the camera's own position or the view position in gmObjSys.
    const bool cameraMoved = camera->pos.x != w->lastCameraX || camera->pos.y != w->lastCameraY;
    const bool viewMoved =
        gmObjSys.camPos.x != gmObjSys.prevCamPos.x || gmObjSys.camPos.y != gmObjSys.prevCamPos.y;
    if (cameraMoved || viewMoved)
        gmEvtSpawnInView(3);
}

void gmEvtSpawnInView(int32_t mode) {
    const GM_MAP_OBJ_GRID* grid = measure();
    if (grid == nullptr)
        return;
    int32_t mapW = grid->width * GM_MAP_OBJ_BLOCK;
    int32_t mapH = grid->height * GM_MAP_OBJ_BLOCK;
    // The manager's sizes replace the grid's for clamping the window, while the block limits below
    // still come from the grid.
    if (gmEvtMgrWork != nullptr) {
        mapW = gmEvtMgrWork->mapWidth;
        mapH = gmEvtMgrWork->mapHeight;
    }
    const int32_t left = gmObjSys.camPos.x >> 12;
    const int32_t top = gmObjSys.camPos.y >> 12;
    const Window w{clampTo(left, mapW), clampTo(top, mapH), clampTo(left + gmObjSys.rangeW, mapW),
                   clampTo(top + gmObjSys.rangeH, mapH)};
    const int16_t(&margins)[GM_EVT_LIST_COUNT] =
        gmEvtBlockMargin[gsGameStatus.stageId == GM_EVT_MARGIN_STAGE ? 1 : 0];
    const int32_t lastX = grid->width - 1;
    const int32_t lastY = grid->height - 1;
    for (int k = 0; k < GM_EVT_LIST_COUNT; ++k) {
        if (gmEvtGrids[k] == nullptr)
            continue;
        const int32_t m = margins[k];
        // Widens the range so that objects whose block is off screen are still reached. With left
        // at 600 and no margin, (600 - 271) >> 8 gives column 1. At the map's left edge the result
        // is negative, which the clamp below turns into 0.
        int32_t bx0 = (w.left - m - kWindowReach) >> 8;
        int32_t bx1 = (w.right + m + kWindowReach) >> 8;
        int32_t by0 = (w.top - m - kWindowReach) >> 8;
        int32_t by1 = (w.bottom + m + kWindowReach) >> 8;
        bx0 = bx0 < 0 ? 0 : bx0;
        by0 = by0 < 0 ? 0 : by0;
        bx1 = bx1 > lastX ? lastX : bx1;
        by1 = by1 > lastY ? lastY : by1;
        for (int32_t by = by0; by <= by1; ++by)
            for (int32_t bx = bx0; bx <= bx1; ++bx)
                kWalkers[k](uint32_t(bx + by * grid->width), bx, by, mode, w);
    }
}

// ---- spare records ----

GM_MAP_EVENT_REC* gmEvtAllocSpareRecord() {
    for (int i = 0; i < 2; ++i) {
        // A full word is skipped without testing its 32 bits.
        if (gmEvtSpareMask[i] == 0xFFFFFFFFu)
            continue;
        for (int j = 0; j < 32; ++j) {
            if (!(gmEvtSpareMask[i] & (1u << j))) {
                // The lowest free bit wins, so freed records are reused first. The contents are
                // left as they were, for the caller to fill.
                gmEvtSpareMask[i] |= 1u << j;
                return &gmEvtSpareRecords[32 * i + j];
            }
        }
    }
    return nullptr;
}

int gmEvtIsSpareRecord(const GM_MAP_EVENT_REC* record) {
    // Tells the two kinds of record apart by address alone: map records live in the heap copies,
    // outside this array.
    return record >= gmEvtSpareRecords && record < gmEvtSpareRecords + GM_EVT_SPARE_COUNT ? 1 : 0;
}

void gmEvtFreeSpareRecord(GM_MAP_EVENT_REC* record) {
    // Lets callers pass any event record, since one from the map is simply ignored.
    if (!gmEvtIsSpareRecord(record))
        return;
    // Record 37, for example, is bit 5 of word 1.
    const int n = static_cast<int>(record - gmEvtSpareRecords);
    gmEvtSpareMask[n / 32] &= ~(1u << (n % 32));
}

GM_OBJ_WORK* gmEvtSpawnByType(uint16_t type, FX32 x, FX32 y, uint16_t flags, uint8_t p0, uint8_t p1,
                              uint8_t p2, uint8_t p3, int32_t extra) {
    // Creators expect a record, so one is borrowed and filled with the arguments, its x and y both
    // set to the spawned mark. When all 64 are taken the result is null. The object mode is not
    // tested on this path.
    GM_MAP_EVENT_REC* rec = gmEvtAllocSpareRecord();
    if (rec == nullptr)
        return nullptr;
    *rec = GM_MAP_EVENT_REC{kSpawned, kSpawned, type, flags, {p0, p1, p2, p3}, 0};
    GM_OBJ_WORK* obj = hasCreator(type) ? gmEvtSpawnTable[type](rec, x, y, extra) : nullptr;
    // Without an object nobody would return the record, so it is freed at once. On success it
    // stays taken until gmEvtFreeSpareRecord is called with it.
    if (obj == nullptr)
        gmEvtFreeSpareRecord(rec);
    return obj;
}
