// Draw command lists and the draw thread.
#pragma once

#include <cstdint>

#include "platform/win32/windows.h"

struct KY_THREAD;
struct KY_TIMER;
struct KY_RENDER_TARGET;

// One recorded command. On 64-bit the data pointer takes the spare word, so
// the command stays 16 bytes.
struct KY_DRAW_CMD {
    uint32_t key;     // layer key
    int32_t handler;  // -k: built-in handler k; >= 0: passed to the application's procedure
    void* data;       // payload, as a rule in the same list's payload buffer
};
static_assert(sizeof(KY_DRAW_CMD) == 16, "commands are recorded in 16-byte steps");

// A handler's view of its command's payload; null for a null command.
template <typename T>
T* kyDrawPayloadOf(const KY_DRAW_CMD* cmd) {
    return cmd != nullptr ? static_cast<T*>(cmd->data) : nullptr;
}

// At the start of every command buffer.
struct KY_DRAW_LIST_HEADER {
    uint32_t flags[4];      // 128 flag bits: bit n is bit n % 32 of word n / 32
    uint32_t reserved[4];   // written 0
    uint32_t reservedSize;  // bytes kept free between the header and the first command
    uint16_t unused;        // written 0
    uint16_t options;       // bit 0: shader programs are not created by the request pass
    float unusedFloat;      // written 0
    uint32_t spare;
};
static_assert(sizeof(KY_DRAW_LIST_HEADER) == 48, "the header takes 48 bytes");

// One of the four list slots.
struct KY_DRAW_LIST {
    int32_t age;                    // -1 never used, 0 recording, n closed n swaps ago
    KY_DRAW_LIST_HEADER* commands;  // command buffer, header first
    unsigned char* payload;         // payload buffer (followed by its overflow sink)
    int32_t commandBytes;           // header, reserved bytes and 16 per command
    int32_t payloadBytes;           // sum of the sizes allocated
};

// Built-in and application handlers are called with the command and the two
// flag words the player was given.
typedef void (*KY_DRAW_HANDLER)(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);

// Deferred frees. A recorded command may point at memory its owner lets go of
// during the same frame, and the draw thread may still play that list (or an
// older finished one) afterwards. Such memory is handed to kyDrawFreeLater on
// the game thread and released once the draw thread has finished a list
// recorded after the call: it never goes back to an older list after that.
typedef void (*KY_DRAW_FREE_PROC)(void* block);

// Serial of the list being recorded now: 1 for the first, one more per swap.
uint32_t kyDrawGetRecordSerial();
// Serial of the newest list the draw thread has finished drawing (0: none yet).
uint32_t kyDrawGetDrawnSerial();
// True once a list recorded after the list of `serial` has been drawn.
bool kyDrawIsPastSerial(uint32_t serial);
// Draw thread, after a list's pass: the list in `slot` has been drawn.
void kyDrawListMarkDrawn(int slot);
// Game thread: `release(block)` runs once no list that could point at the
// block is left to draw. The due releases run at each list swap.
void kyDrawFreeLater(void* block, KY_DRAW_FREE_PROC release);
// Runs every pending release now; only when the draw thread no longer draws
// (shutdown, tests). Also run by kyDrawListTerm.
void kyDrawFreeAllNow();
// Pending releases, for tests and diagnostics.
int kyDrawPendingFreeCount();

// The framework's own layer keys.
constexpr uint32_t KY_LAYER_CALLBACK = 0x1000000;
constexpr uint32_t KY_LAYER_OVERLAY = 0x2000000;
constexpr uint32_t KY_LAYER_OVERLAY_FIRST = 0x3000000;

// Bytes kept behind each payload buffer and the scratch: allocations that no
// longer fit are handed out there, and commands pointing into it are dropped.
constexpr uint32_t KY_DRAW_SINK_SIZE = 0x10000;

// Buffers, the draw-thread timer; list slots, the lock and the draw task list.
void kyDrawInit(uint32_t commandBufferSize, uint32_t payloadBufferSize, uint32_t scratchSize);
void kyDrawTerm();
void kyDrawListInit(uint32_t reservedSize);
void kyDrawListTerm();
// Game thread, once per frame tick: the list recorded during the tick is handed over.
void kyDrawListSwap();
// Draw thread, once per drawn frame: the slot to draw, or -1 before the first swap.
int kyDrawListAcquire();
void kyDrawListRestart();

// Recording (game thread, no lock).
void kyDrawPushCommand(uint32_t key, int32_t handler, void* data);
void* kyDrawAlloc(uint32_t size);
int kyDrawAllocReserve(uint32_t size);
void* kyDrawPayloadCursor();
int kyDrawPayloadSetCursor(void* p);
void kyDrawSetFlag(int bit, int value);

// The draw thread's per-frame scratch.
void* kyDrawScratchAlloc(uint32_t size);
int kyDrawScratchReserve(uint32_t size);
void* kyDrawScratchCursor();
int kyDrawScratchSetCursor(void* p);
void kyDrawFrameReset();

// Playing the drawing list (draw thread).
void kyDrawRunLayer(uint32_t key, uint32_t a, uint32_t b);
int kyDrawHasCommand(uint32_t key, int32_t handler);
int kyDrawTestFlag(int bit);
// The header of the list being drawn (null before the first list was taken).
KY_DRAW_LIST_HEADER* kyDrawGetDrawingHeader();

// The application's procedures for handler values >= 0 (draw) and for the
// depth-sorted pass.
void kyDrawSetAppProcs(KY_DRAW_HANDLER draw, KY_DRAW_HANDLER sortedDraw);
KY_DRAW_HANDLER kyDrawGetSortedProc();

// The draw task list (one-frame "DRAW" tasks).
struct KY_TASK_LIST;
KY_TASK_LIST* kyDrawGetTaskList();

// The command-list lock (re-entrant): swap, acquire and request bookkeeping;
// null while the lists are not set up.
CRITICAL_SECTION* kyDrawGetListLock();
// Inspection: a slot (0-3) and the indices of the recording, last closed and drawing slots.
const KY_DRAW_LIST* kyDrawGetList(int slot);
int kyDrawGetRecordingSlot();
int kyDrawGetLastClosedSlot();
int kyDrawGetDrawingSlot();

// The draw thread's procedure, given its thread object.
DWORD gsDrawThreadMain(KY_THREAD* thread);
// 1 when a scene is open, 0 when BeginScene failed.
int kyDrawBeginScene(KY_RENDER_TARGET* set, DWORD clearFlags, const uint8_t* color, float depth,
                     DWORD stencil);
void kyDrawEndScene();
void kyDrawPresent();
// Draw thread: the colour (bytes R, G, B, A) a scene is cleared with when
// none is given.
void kyDrawSetClearColor(const uint8_t* rgba);
// Registers the game thread's frame timer; every present signals it.
void kyDrawSetFrameEvent(KY_TIMER* timer);
// The draw-thread timer that paces presents without vertical sync.
KY_TIMER* kyDrawGetTimer();

// Main thread: takes the device from the draw thread (the device lock and the
// graphics context) and gives it back. The draw thread hands the context over
// at the end of the pass that sees the request.
void kyDrawTakeDevice();
void kyDrawGiveDevice();
