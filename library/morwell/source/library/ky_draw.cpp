/*
 * Records draw commands on the game thread and plays them on the draw thread, handing whole lists
 * over through a small ring of slots. Recording appends 16-byte commands to the open slot and puts
 * their data in that slot's payload arena. A swap closes the slot and opens another, and the draw
 * thread acquires a closed slot, plays it layer by layer and marks its serial as drawn. Those
 * serials decide when memory given up by the game thread may be released. Buffers must be created
 * before the lists are set up, because the slots borrow them, and swap and acquire share one lock.
 */
#include "library/morwell/source/library/ky_draw.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/morwell/source/library/ky_thread.h"

namespace {

// One slot is recorded and one may be held by the draw thread, so up to two more closed lists can
// wait between them.
constexpr int kSlots = 4;

// A bump allocator over one buffer whose sink (KY_DRAW_SINK_SIZE bytes) lies
// right behind it. Memory from sinkFrom on is not kept: it is either the sink
// or a region whose in-place writer ran past the end.
struct Arena {
    unsigned char* start = nullptr;
    uint32_t size = 0;
    unsigned char* cursor = nullptr;
    unsigned char* sinkFrom = nullptr;
};

// The slots borrow the buffers below: kyDrawInit and kyDrawTerm own the memory, kyDrawListInit and
// kyDrawListTerm attach and detach it.
KY_DRAW_LIST lists[kSlots];
unsigned char* commandBuffers[kSlots];
unsigned char* payloadBuffers[kSlots];
uint32_t commandSize = 0;
uint32_t payloadSize = 0;

int recordingSlot = 0;
int lastClosedSlot = -1;
int drawingSlot = -1;
// Set once in kyDrawListInit and copied into each header, so that firstCommand can find where the
// commands of a list begin.
uint32_t reservedSize = 0;
// Null when the open slot has no command buffer; kyDrawPushCommand then drops commands without a
// message.
unsigned char* commandCursor = nullptr;
Arena payload;
KY_DRAW_LIST_HEADER* recordingHeader = nullptr;
KY_DRAW_LIST_HEADER* drawingHeader = nullptr;

// Belongs to the draw thread and is rewound per drawn frame, unlike the payload arena, which
// changes buffers at each swap.
Arena scratch;
int32_t scratchUsed = 0;
unsigned char* scratchBuffer = nullptr;

CRITICAL_SECTION listLock;
bool listsReady = false;
KY_TASK_LIST* drawTaskList = nullptr;
KY_TIMER drawTimer;
bool timerReady = false;

// Serials of the lists: the one being recorded, each slot's, and the newest
// one the draw thread has finished.
uint32_t recordSerial = 0;
uint32_t slotSerial[kSlots] = {};
std::atomic<uint32_t> drawnSerial{0};

struct PendingFree {
    void* block;
    KY_DRAW_FREE_PROC release;
    uint32_t serial;  // the list being recorded when the block was let go
};
std::vector<PendingFree> pendingFrees;

// Game thread: runs the releases whose lists can no longer be drawn, in the
// order they were asked for.
void runDueFrees() {
    // Compacts in place: entries that must wait move down to index kept, which preserves their
    // order.
    size_t kept = 0;
    for (size_t i = 0; i < pendingFrees.size(); ++i) {
        // Copied rather than referenced, because a release that calls kyDrawFreeLater may make the
        // vector reallocate. The loop goes by index and rereads the size for the same reason.
        const PendingFree entry = pendingFrees[i];
        if (kyDrawIsPastSerial(entry.serial)) {
            entry.release(entry.block);
        } else {
            pendingFrees[kept++] = entry;
        }
    }
    pendingFrees.resize(kept);
}

// Set by the game thread while the draw thread may be playing a list.
std::atomic<KY_DRAW_HANDLER> appDraw{nullptr};
std::atomic<KY_DRAW_HANDLER> appSortedDraw{nullptr};

// Handed out before the buffers exist, so that callers that write at once stay in bounds.
alignas(16) unsigned char idleSink[KY_DRAW_SINK_SIZE];

bool loggedCommandsFull = false;
bool loggedPayloadFull = false;
bool loggedScratchFull = false;
bool loggedBadHandler = false;

// The flags are not reset, so a message appears once per run. Functions that share a flag, such as
// the payload ones, also share that single message.
void logOnce(bool& logged, const char* text) {
    if (!logged) {
        logged = true;
        std::fprintf(stderr, "%s\n", text);
    }
}

inline unsigned char* align16(unsigned char* p) {
    return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
}

// 17 becomes 32 and 32 stays 32. Values within 15 of the 32-bit maximum wrap round to 0, which
// callers have to check where it matters.
inline uint32_t roundUp16(uint32_t n) { return (n + 15u) & ~15u; }

unsigned char* arenaEnd(const Arena& a) { return a.start + a.size; }

// Moves the start of the unkept region back to the sink, so space spoilt by an earlier overrun is
// usable again.
void arenaRewind(Arena& a) {
    a.cursor = a.start;
    a.sinkFrom = arenaEnd(a);
}

// Returns 16-byte aligned memory. A request that does not fit gets the sink if it is small enough,
// otherwise null. Here used grows by the size asked for, without alignment gaps.
void* arenaAlloc(Arena& a, int32_t& used, uint32_t size, bool& logged, const char* what) {
    if (a.start == nullptr) {
        return size <= KY_DRAW_SINK_SIZE ? idleSink : nullptr;
    }
    unsigned char* result = align16(a.cursor);
    // The first test keeps the subtraction from going negative, which the cast would turn into a
    // huge amount of free space.
    if (result <= arenaEnd(a) && size <= static_cast<size_t>(arenaEnd(a) - result)) {
        a.cursor = result + size;
        used += static_cast<int32_t>(size);
        return result;
    }
    logOnce(logged, what);
    if (size > KY_DRAW_SINK_SIZE) {
        std::fprintf(stderr, "kyDraw: an allocation of %u bytes is refused\n", size);
        return nullptr;
    }
    // The cursor has not moved, so a smaller request may still fit later. Requests sent to the
    // sink all get the same address and overwrite one another.
    return arenaEnd(a);
}

// Claims space that the caller fills in place from the address arenaCursor gave. Both align the
// cursor the same way, so they agree on where the block starts. Returns the bytes used, or 0
// without a buffer.
int arenaReserve(Arena& a, int32_t& used, uint32_t size, bool& logged, const char* what) {
    if (a.start == nullptr) {
        return 0;
    }
    unsigned char* result = align16(a.cursor);
    if (result <= arenaEnd(a) && size <= static_cast<size_t>(arenaEnd(a) - result)) {
        a.cursor = result + size;
    } else {
        // What the caller wrote there is not kept.
        logOnce(logged, what);
        // Kept at the lowest failed start, so that commands pointing at any later overrun are
        // covered too.
        if (result < a.sinkFrom) {
            a.sinkFrom = result;
        }
        // Marks the arena as full: later non-empty requests go to the sink instead of reusing the
        // half-written region.
        a.cursor = arenaEnd(a);
    }
    // The bytes used become the cursor's distance from the start, gaps included.
    used = static_cast<int32_t>(a.cursor - a.start);
    return used;
}

// Claims nothing, so repeated calls give the same address until the cursor moves. In a full arena
// it gives the sink, so an in-place writer has at least KY_DRAW_SINK_SIZE bytes ahead of it.
void* arenaCursor(Arena& a) {
    if (a.start == nullptr) {
        return idleSink;
    }
    unsigned char* p = align16(a.cursor);
    return p < arenaEnd(a) ? p : arenaEnd(a);
}

// Takes the address where an in-place writer stopped. The end itself counts as inside, since it
// means an exact fit; an address beyond the sink or before the start leaves the cursor alone.
int arenaSetCursor(Arena& a, int32_t& used, void* pointer, bool& logged, const char* what) {
    auto* p = static_cast<unsigned char*>(pointer);
    if (a.start == nullptr) {
        return 0;
    }
    if (p >= a.start && p <= arenaEnd(a)) {
        a.cursor = p;
        used = static_cast<int32_t>(p - a.start);
    } else if (p > arenaEnd(a) && p <= arenaEnd(a) + KY_DRAW_SINK_SIZE) {
        // The in-place writer ran into the sink: its data is not kept.
        logOnce(logged, what);
        unsigned char* from = align16(a.cursor);
        // With a size of 1024 and the cursor at 1000, the writer began at 1008. If it stops at
        // 1040, the region from 1008 on is given up, although its first 16 bytes lay inside the
        // buffer.
        if (from < a.sinkFrom) {
            a.sinkFrom = from;
        }
        a.cursor = arenaEnd(a);
        used = static_cast<int32_t>(a.size);
    } else {
        std::fprintf(stderr, "kyDraw: a cursor outside its buffer is ignored\n");
    }
    return used;
}

// Under the command-list lock.
void openSlot(int slot) {
    KY_DRAW_LIST& list = lists[slot];
    list.age = 0;
    // Every opening takes a new serial, which a deferred free later compares with the newest drawn
    // one. kyDrawListRestart has to undo this step.
    slotSerial[slot] = ++recordSerial;
    // This count is both the fill level and the end of the commands. With 32 reserved bytes it
    // starts at 48 + 32 = 80, just where firstCommand looks, so a new list is empty.
    list.commandBytes = static_cast<int32_t>(sizeof(KY_DRAW_LIST_HEADER) + reservedSize);
    list.payloadBytes = 0;
    recordingHeader = list.commands;
    if (recordingHeader != nullptr) {
        // Clears the flag bits as well, so flags do not carry over from the list that used this
        // slot before.
        std::memset(recordingHeader, 0, sizeof(KY_DRAW_LIST_HEADER));
        recordingHeader->reservedSize = reservedSize;
        commandCursor = reinterpret_cast<unsigned char*>(recordingHeader) + list.commandBytes;
    } else {
        commandCursor = nullptr;
    }
    payload.start = list.payload;
    payload.size = list.payload != nullptr ? payloadSize : 0;
    arenaRewind(payload);
}

KY_DRAW_CMD* firstCommand(KY_DRAW_LIST_HEADER* header) {
    return reinterpret_cast<KY_DRAW_CMD*>(reinterpret_cast<unsigned char*>(header) +
                                          sizeof(KY_DRAW_LIST_HEADER) + header->reservedSize);
}

KY_DRAW_CMD* endCommand(KY_DRAW_LIST_HEADER* header, int slot) {
    return reinterpret_cast<KY_DRAW_CMD*>(reinterpret_cast<unsigned char*>(header) +
                                          lists[slot].commandBytes);
}

// Fills numbers 4 and 5, so that commands recorded with -4 or -5 pass silently instead of being
// reported as unknown.
void cmdNothing(KY_DRAW_CMD*, uint32_t, uint32_t) {}

// Built-in handler k sits at index k.
const KY_DRAW_HANDLER builtInHandlers[] = {
    nullptr,
    kyDrawCmdCreateTask,
    kyDrawCmdPrint,
    kyDrawCmdPrintColor,
    cmdNothing,
    cmdNothing,
    kyDrawCmdObject,
    kyDrawCmdObject,
    kyDrawCmdObjectTinted,
    kyDrawCmdObjectMotion,
    kyDrawCmdObjectMotion,
    kyDrawCmdMotionModel,
    kyDrawCmdMotionModel,
    kyDrawCmdPrim2D,
    kyDrawCmdPrim,
    kyDrawCmdEffect,
    kyDrawCmdColorOverride1,
    kyDrawCmdColorOverride2,
    kyDrawCmdAlphaOverride,
    kyDrawCmdColorOverride3,
    kyDrawCmdTexMatrixOverride,
    kyDrawCmdBlendPreset,
    kyDrawCmdTexOffsetOverride,
    kyDrawCmdFogEnable,
    kyDrawCmdFogColor,
    kyDrawCmdFogRange,
    kyDrawCmdDepthState,
};
// Counts the null entry at index 0, so valid built-in commands run from -1 to -(kBuiltInCount -
// 1), that is -26.
constexpr int kBuiltInCount =
    static_cast<int>(sizeof(builtInHandlers) / sizeof(builtInHandlers[0]));
static_assert(kBuiltInCount == 27, "built-in handlers 1 to 26");

}  // namespace

// Must run before kyDrawListInit, which reads the sizes and buffers set here.
void kyDrawInit(uint32_t commandBufferSize, uint32_t payloadBufferSize, uint32_t scratchSize) {
    commandSize = commandBufferSize;
    // Rounded so that the end of the arena, where the sink begins, is aligned like its start.
    payloadSize = roundUp16(payloadBufferSize);
    for (int i = 0; i < kSlots; ++i) {
        commandBuffers[i] = static_cast<unsigned char*>(kyAlignedAlloc(commandSize));
        payloadBuffers[i] =
            static_cast<unsigned char*>(kyAlignedAlloc(payloadSize + KY_DRAW_SINK_SIZE));
    }
    const uint32_t scratchBytes = roundUp16(scratchSize);
    scratchBuffer = static_cast<unsigned char*>(kyAlignedAlloc(scratchBytes + KY_DRAW_SINK_SIZE));
    scratch.start = scratchBuffer;
    // A failed allocation leaves an arena with a null start, which the arena functions answer with
    // idleSink.
    scratch.size = scratchBuffer != nullptr ? scratchBytes : 0;
    arenaRewind(scratch);
    scratchUsed = 0;

    kyTimerCreate(&drawTimer);
    timerReady = true;
    kyTimerSetPeriod(&drawTimer, kyFramePeriod(kyFrameGetDrawFactor()));
}

// The slots still point into these buffers until kyDrawListTerm has run, so that call has to come
// first.
void kyDrawTerm() {
    if (timerReady) {
        kyTimerDestroy(&drawTimer);
        timerReady = false;
    }
    kyAlignedFree(scratchBuffer);
    scratchBuffer = nullptr;
    scratch = Arena();
    for (int i = 0; i < kSlots; ++i) {
        kyAlignedFree(payloadBuffers[i]);
        kyAlignedFree(commandBuffers[i]);
        payloadBuffers[i] = nullptr;
        commandBuffers[i] = nullptr;
    }
}

// The serials are left as they are, so they keep rising if the lists are set up again and remain
// comparable with the drawn serial.
void kyDrawListInit(uint32_t reserved) {
    drawTaskList = kyTaskListCreate(256, 64);
    kyLockInit(&listLock);
    listsReady = true;
    kyLockEnter(&listLock);
    // Kept to whole 16-byte steps so that commands stay aligned, and leaving
    // room for commands after the header.
    const uint32_t rounded = roundUp16(reserved);
    // The first test catches a rounding that wrapped to 0, and the second keeps the subtraction
    // below from wrapping. A reservation that fails a test becomes 0.
    reservedSize = (rounded >= reserved && commandSize > sizeof(KY_DRAW_LIST_HEADER) &&
                    rounded <= commandSize - sizeof(KY_DRAW_LIST_HEADER))
                       ? rounded
                       : 0;
    for (int i = 0; i < kSlots; ++i) {
        lists[i].commands = commandSize >= sizeof(KY_DRAW_LIST_HEADER)
                                ? reinterpret_cast<KY_DRAW_LIST_HEADER*>(commandBuffers[i])
                                : nullptr;
        lists[i].payload = payloadBuffers[i];
        lists[i].age = -1;
        lists[i].commandBytes = 0;
        lists[i].payloadBytes = 0;
    }
    lastClosedSlot = -1;
    drawingSlot = -1;
    drawingHeader = nullptr;
    kyDrawReqClear();
    recordingSlot = 0;
    openSlot(0);
    kyLockLeave(&listLock);
}

// The draw thread must have stopped drawing, because pending blocks are released at once and the
// slots lose their buffers.
void kyDrawListTerm() {
    kyDrawFreeAllNow();
    kyTaskListDestroy(drawTaskList);
    drawTaskList = nullptr;
    if (listsReady) {
        kyLockDelete(&listLock);
        listsReady = false;
    }
    for (KY_DRAW_LIST& list : lists) {
        list = KY_DRAW_LIST{-1, nullptr, nullptr, 0, 0};
    }
    recordingHeader = nullptr;
    drawingHeader = nullptr;
    commandCursor = nullptr;
    payload = Arena();
}

void kyDrawListSwap() {
    if (!listsReady) {
        return;
    }
    kyLockEnter(&listLock);
    // Ageing comes before openSlot, which sets the new slot to 0. The other way round the new list
    // would have age 1 and could be acquired while it is being recorded.
    for (KY_DRAW_LIST& list : lists) {
        if (list.age >= 0) {
            ++list.age;
        }
    }
    lastClosedSlot = recordingSlot;
    recordingSlot = (recordingSlot + 1) % kSlots;
    // One extra step is enough, since a single slot is being drawn. With slot 1 just closed and
    // slot 2 being drawn, recording goes on in slot 3. A closed list nobody has drawn yet can be
    // overwritten here, which drops that frame.
    if (recordingSlot == drawingSlot) {
        recordingSlot = (recordingSlot + 1) % kSlots;
    }
    kyDrawReqPublish();
    openSlot(recordingSlot);
    kyLockLeave(&listLock);
    // Runs after the lock is left, so that the release procedures do not hold up the draw thread's
    // acquire.
    runDueFrees();
}

// Picks the oldest closed list that is newer than the one last drawn, so frames play in order. If
// there is none, the last drawn list is the last closed one and is drawn again.
int kyDrawListAcquire() {
    if (!listsReady) {
        return -1;
    }
    kyLockEnter(&listLock);
    int candidate = lastClosedSlot;
    if (drawingSlot != -1) {
        const int drawnAge = lists[drawingSlot].age;
        int bestAge = 0;
        for (int step = 1; step < kSlots; ++step) {
            const int slot = (drawingSlot + step) % kSlots;
            const int age = lists[slot].age;
            // With slot 0 drawn at age 3, slot 1 at 2, slot 2 at 1 and slot 3 recording at 0, slot
            // 1 is chosen. Unused slots at -1 and the recording slot fail the first test.
            if (age > 0 && age < drawnAge && age > bestAge) {
                bestAge = age;
                candidate = slot;
            }
        }
    }
    // The slot stays reserved until the next acquire, even between passes, because kyDrawListSwap
    // steps over it.
    drawingSlot = candidate;
    drawingHeader = candidate >= 0 ? lists[candidate].commands : nullptr;
    kyLockLeave(&listLock);
    return candidate;
}

// Drops the commands, payload and flags recorded since the last swap. Payload pointers obtained
// before the call must not be used afterwards.
void kyDrawListRestart() {
    if (!listsReady) {
        return;
    }
    kyLockEnter(&listLock);
    // The list is recorded again from the start; it keeps its serial.
    const uint32_t serial = slotSerial[recordingSlot];
    openSlot(recordingSlot);
    slotSerial[recordingSlot] = serial;
    // openSlot counted one up: from 7 it went to 8, and both the slot and the counter return to 7.
    --recordSerial;
    kyLockLeave(&listLock);
}

// Runs without the lock because the swap, which changes the recording slot, happens on the same
// thread. Data is stored as a pointer, so whatever it points at must outlive the drawing of the
// list.
void kyDrawPushCommand(uint32_t key, int32_t handler, void* data) {
    if (commandCursor == nullptr) {
        return;
    }
    KY_DRAW_LIST& list = lists[recordingSlot];
    auto* bytes = static_cast<unsigned char*>(data);
    // The range covers the spoilt tail of the arena as well as the sink. Pointers to memory
    // outside the payload buffer pass this test.
    if (bytes >= payload.sinkFrom && bytes < arenaEnd(payload) + KY_DRAW_SINK_SIZE) {
        return;  // its payload did not fit; it was already reported
    }
    // With a 96-byte buffer and nothing reserved, three commands fill 48 + 3 * 16 = 96 bytes and
    // the fourth is dropped.
    if (static_cast<uint32_t>(list.commandBytes) + sizeof(KY_DRAW_CMD) > commandSize) {
        logOnce(loggedCommandsFull,
                "kyDrawPushCommand: the command list is full; commands are dropped");
        return;
    }
    list.commandBytes += static_cast<int32_t>(sizeof(KY_DRAW_CMD));
    auto* cmd = reinterpret_cast<KY_DRAW_CMD*>(commandCursor);
    cmd->key = key;
    cmd->handler = handler;
    cmd->data = data;
    commandCursor += sizeof(KY_DRAW_CMD);
}

// The memory lasts as long as the list: it is reused when the slot is opened again.
void* kyDrawAlloc(uint32_t size) {
    return arenaAlloc(payload, lists[recordingSlot].payloadBytes, size, loggedPayloadFull,
                      "kyDrawAlloc: the payload buffer is full; commands using it are dropped");
}

int kyDrawAllocReserve(uint32_t size) {
    return arenaReserve(
        payload, lists[recordingSlot].payloadBytes, size, loggedPayloadFull,
        "kyDrawAllocReserve: the payload buffer is full; commands using it are dropped");
}

void* kyDrawPayloadCursor() { return arenaCursor(payload); }

int kyDrawPayloadSetCursor(void* p) {
    return arenaSetCursor(
        payload, lists[recordingSlot].payloadBytes, p, loggedPayloadFull,
        "kyDrawPayloadSetCursor: the payload buffer is full; commands using it are dropped");
}

void* kyDrawScratchAlloc(uint32_t size) {
    return arenaAlloc(scratch, scratchUsed, size, loggedScratchFull,
                      "kyDrawScratchAlloc: the draw scratch is full");
}

int kyDrawScratchReserve(uint32_t size) {
    return arenaReserve(scratch, scratchUsed, size, loggedScratchFull,
                        "kyDrawScratchReserve: the draw scratch is full");
}

void* kyDrawScratchCursor() { return arenaCursor(scratch); }

int kyDrawScratchSetCursor(void* p) {
    return arenaSetCursor(scratch, scratchUsed, p, loggedScratchFull,
                          "kyDrawScratchSetCursor: the draw scratch is full");
}

// Everything handed out from the scratch in the previous frame becomes invalid here.
void kyDrawFrameReset() {
    arenaRewind(scratch);
    scratchUsed = 0;
    kyDrawSortedReset();
}

// Walks the whole list for each key, so commands of one layer run in recording order while other
// layers are passed over.
void kyDrawRunLayer(uint32_t key, uint32_t a, uint32_t b) {
    KY_DRAW_LIST_HEADER* header = drawingHeader;
    const int slot = drawingSlot;
    if (header == nullptr || slot < 0) {
        return;
    }
    KY_DRAW_CMD* end = endCommand(header, slot);
    for (KY_DRAW_CMD* cmd = firstCommand(header); cmd < end; ++cmd) {
        if (cmd->key != key) {
            continue;
        }
        if (cmd->handler >= 0) {
            if (KY_DRAW_HANDLER draw = appDraw.load()) {
                draw(cmd, a, b);
            }
        } else if (cmd->handler > -kBuiltInCount) {
            // Negating the number gives the table index: -3 calls entry 3, kyDrawCmdPrintColor.
            // Index 0 is never reached, because 0 goes to the application's procedure.
            builtInHandlers[-cmd->handler](cmd, a, b);
        } else {
            logOnce(loggedBadHandler,
                    "kyDrawRunLayer: a command with an unknown built-in handler is skipped");
        }
    }
}

int kyDrawHasCommand(uint32_t key, int32_t handler) {
    KY_DRAW_LIST_HEADER* header = drawingHeader;
    if (header == nullptr || drawingSlot < 0) {
        return 0;
    }
    KY_DRAW_CMD* end = endCommand(header, drawingSlot);
    for (KY_DRAW_CMD* cmd = firstCommand(header); cmd < end; ++cmd) {
        if (cmd->key == key && cmd->handler == handler) {
            return 1;
        }
    }
    return 0;
}

// Writes to the list being recorded, so kyDrawTestFlag sees the value once that list is drawn.
// Flags start cleared in each list and must be set again for every frame that needs them.
void kyDrawSetFlag(int bit, int value) {
    if (recordingHeader == nullptr || bit < 0 || bit >= 128) {
        return;
    }
    // Bit 37 lands in word 1 with mask 1 << 5.
    const uint32_t mask = 1u << (bit % 32);
    if (value) {
        recordingHeader->flags[bit / 32] |= mask;
    } else {
        recordingHeader->flags[bit / 32] &= ~mask;
    }
}

int kyDrawTestFlag(int bit) {
    if (drawingHeader == nullptr || bit < 0 || bit >= 128) {
        return 0;
    }
    return (drawingHeader->flags[bit / 32] >> (bit % 32)) & 1u;
}

KY_DRAW_LIST_HEADER* kyDrawGetDrawingHeader() { return drawingHeader; }

void kyDrawSetAppProcs(KY_DRAW_HANDLER draw, KY_DRAW_HANDLER sortedDraw) {
    appDraw.store(draw);
    appSortedDraw.store(sortedDraw);
}

KY_DRAW_HANDLER kyDrawGetSortedProc() { return appSortedDraw.load(); }

KY_TASK_LIST* kyDrawGetTaskList() { return drawTaskList; }

CRITICAL_SECTION* kyDrawGetListLock() { return listsReady ? &listLock : nullptr; }

const KY_DRAW_LIST* kyDrawGetList(int slot) {
    return slot >= 0 && slot < kSlots ? &lists[slot] : nullptr;
}
int kyDrawGetRecordingSlot() { return recordingSlot; }
int kyDrawGetLastClosedSlot() { return lastClosedSlot; }
int kyDrawGetDrawingSlot() { return drawingSlot; }

KY_TIMER* kyDrawGetTimer() { return timerReady ? &drawTimer : nullptr; }

uint32_t kyDrawGetRecordSerial() { return recordSerial; }

uint32_t kyDrawGetDrawnSerial() { return drawnSerial.load(std::memory_order_acquire); }

// Strictly greater, because the list with this serial may itself be drawn again. The signed
// difference survives wrap-around: drawn 1 against serial 0xFFFFFFFF gives 2, which counts as
// past.
bool kyDrawIsPastSerial(uint32_t serial) {
    return static_cast<int32_t>(kyDrawGetDrawnSerial() - serial) > 0;
}

void kyDrawListMarkDrawn(int slot) {
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    // Only the list-choice lock orders the slot's serial against the swap.
    uint32_t serial;
    kyLockEnter(&listLock);
    serial = slotSerial[slot];
    kyLockLeave(&listLock);
    // A list drawn again (no newer one was finished) does not move it back.
    uint32_t previous = drawnSerial.load(std::memory_order_relaxed);
    // A failed exchange reloads previous, so the test is made again with the current value. The
    // release order pairs with the acquire load in kyDrawGetDrawnSerial: a game thread that sees
    // the serial also sees the drawing as finished.
    while (static_cast<int32_t>(serial - previous) > 0 &&
           !drawnSerial.compare_exchange_weak(previous, serial, std::memory_order_release)) {
    }
}

void kyDrawFreeLater(void* block, KY_DRAW_FREE_PROC release) {
    if (block == nullptr || release == nullptr) {
        return;
    }
    if (!listsReady) {
        release(block);  // no list exists that could point at it
        return;
    }
    // Lists up to the current one may point at the block, so it waits for a later serial. With
    // list 5 recording, it is released at a swap after list 6 or a newer one has been drawn.
    pendingFrees.push_back(PendingFree{block, release, recordSerial});
}

void kyDrawFreeAllNow() {
    std::vector<PendingFree> due;
    // Emptying the shared vector first keeps a release that calls kyDrawFreeLater from changing
    // the vector this loop walks.
    due.swap(pendingFrees);
    for (const PendingFree& entry : due) {
        entry.release(entry.block);
    }
}

int kyDrawPendingFreeCount() { return static_cast<int>(pendingFrees.size()); }
