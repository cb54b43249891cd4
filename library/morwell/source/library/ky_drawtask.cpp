/*
 * Turns recorded draw commands into work for the draw thread. A push stores a procedure, a
 * priority and two data words in memory from kyDrawAlloc and queues a command; kyDrawCmdCreateTask
 * later makes a task from it and copies the words into the task's work area. kyDrawRunTasks then
 * executes the list and resets it, so a callback has to be pushed again to run again. The grid and
 * the axes take this same path, packing their parameters into the two words and unpacking them in
 * their callbacks.
 */
#include "library/morwell/source/library/ky_drawtask.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_print.h"

namespace {
int printColumnOffset = 0;

// Both shapes set all of this before drawing, so neither depends on the state left by a task that
// ran earlier.
void setLineState() {
    zuSetPrim3DMatrix(&kyViewMatrix);
    zuSetPrim3DAlphaTest(0);
    zuSetPrim3DDepthWrite(1);
    zuSetPrim3DDepthTest(1);
    zuSetPrim3DDepthFunc(0x201);
}
}  // namespace

// The two words are copied, so the caller's array may live on the stack. When the allocation fails
// the callback is dropped without a message.
void kyDrawPushCallback(KY_TASK_PROC proc, uint32_t priority, const uintptr_t* data) {
    auto* p = static_cast<KY_DRAW_CALLBACK*>(kyDrawAlloc(sizeof(KY_DRAW_CALLBACK)));
    if (p == nullptr) {
        return;
    }
    // Only the low 16 bits survive: 0x12345 is stored as 0x2345.
    p->priority = priority & 0xFFFFu;
    p->proc = proc;
    p->data[0] = data != nullptr ? data[0] : 0;
    p->data[1] = data != nullptr ? data[1] : 0;
    kyDrawPushCommand(KY_LAYER_CALLBACK, -1, p);
}

void kyDrawPushCallbackData(KY_TASK_PROC proc, uint32_t priority, uintptr_t data) {
    // The second word is not the caller's; it is cleared rather than left stale.
    const uintptr_t words[2] = {data, 0};
    kyDrawPushCallback(proc, priority, words);
}

void kyDrawCmdCreateTask(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    const auto* p = static_cast<const KY_DRAW_CALLBACK*>(cmd->data);
    KY_TASK_LIST* list = kyDrawGetTaskList();
    if (p == nullptr || list == nullptr) {
        return;
    }
    KY_TCB* task = kyTaskCreate(list, p->proc, nullptr, p->priority, 0, 0, "DRAW");
    if (task == nullptr) {
        return;  // reported by the task manager
    }
    auto* work = static_cast<uintptr_t*>(kyTaskGetWork(task));
    work[0] = p->data[0];
    work[1] = p->data[1];
}

void kyDrawRunTasks() {
    KY_TASK_LIST* list = kyDrawGetTaskList();
    if (list == nullptr) {
        return;
    }
    kyTaskListExecute(list);
    // Without the reset, the next call would run these tasks again beside the new ones.
    kyTaskListReset(list);
}

void kyDrawCmdPrint(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    const auto* p = static_cast<const KY_DRAW_TEXT*>(cmd->data);
    if (p == nullptr) {
        return;
    }
    // The text is printed as it stands, never used as a format.
    zuPrintf(p->column + printColumnOffset, p->row, "%s", p->text);
}

void kyDrawCmdPrintColor(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    if (const auto* p = static_cast<const uint32_t*>(cmd->data)) {
        zuSetPrintColor(*p);
    }
}

void kyDrawSetPrintColor(const uint8_t* color) {
    if (color == nullptr) {
        return;
    }
    // Bytes 0x11, 0x22, 0x33, 0x44 pack to 0x11223344. Each is widened first, because shifting a
    // promoted byte of 0x80 or more by 24 would reach the sign bit of an int.
    const uint32_t rgba = (static_cast<uint32_t>(color[0]) << 24) |
                          (static_cast<uint32_t>(color[1]) << 16) |
                          (static_cast<uint32_t>(color[2]) << 8) | static_cast<uint32_t>(color[3]);
    // On the draw thread the colour applies at once; from elsewhere it is queued as a copy.
    if (kyIsDrawThread(0)) {
        zuSetPrintColor(rgba);
        return;
    }
    if (auto* p = static_cast<uint32_t*>(kyDrawAlloc(sizeof(uint32_t)))) {
        *p = rgba;
        kyDrawPushCommand(KY_LAYER_OVERLAY, -3, p);
    }
}

void kyDebugPrint(int, int, const char*, ...) {}

void kyDrawDebugGrid(float spacing, int lineCount, int kind, uint32_t priority) {
    const int n = lineCount > 0 ? lineCount : 0;
    // Half the extent, which centres the grid on the origin: 5 lines at spacing 2 give h = 4 and
    // offsets -4, -2, 0, 2, 4.
    const float h = static_cast<float>(n - 1) * spacing * 0.5f;
    // Twelve floats per count: two sets of lines, two ends per line, three coordinates per end.
    auto* points = static_cast<float*>(kyDrawAlloc(static_cast<uint32_t>(sizeof(float) * 12 * n)));
    if (points == nullptr) {
        return;
    }
    // Axis indices of the plane: the first set of lines runs along its first axis, the second along the other.
    static const int axes[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    // An unknown kind falls back to the XY plane.
    const int k = kind >= 0 && kind < 3 ? kind : 0;
    float* out = points;
    for (int set = 0; set < 2; ++set) {
        const int along = axes[k][set];
        const int across = axes[k][1 - set];
        for (int i = 0; i < n; ++i) {
            const float offset = -h + static_cast<float>(i) * spacing;
            for (float end : {-h, h}) {
                out[0] = out[1] = out[2] = 0.0f;
                out[along] = end;
                out[across] = offset;
                out += 3;
            }
        }
    }
    // Only the address of the points travels in the words, so their memory must last until the
    // task has run.
    const uintptr_t words[2] = {reinterpret_cast<uintptr_t>(points), static_cast<uintptr_t>(n)};
    kyDrawPushCallback(kyDrawGridCallback, priority, words);
}

void kyDrawDebugAxes(float length, uint32_t priority) {
    uint32_t bits;
    // The bit pattern is carried, not the value: 1.5f travels as 0x3FC00000, where a conversion to
    // integer would lose the fraction.
    std::memcpy(&bits, &length, sizeof(bits));
    kyDrawPushCallbackData(kyDrawAxesCallback, priority, bits);
}

void kyDrawGridCallback(KY_TCB* task) {
    const auto* work = static_cast<const uintptr_t*>(kyTaskGetWork(task));
    const auto* points = reinterpret_cast<const float*>(work[0]);
    const int n = static_cast<int>(work[1]);
    setLineState();
    static const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    zuBeginPrim3DColor(grey, 0);
    // The count is in points: 2 sets of n lines with 2 ends each.
    zuDrawPrim3DLines(0, points, 4 * n);
    zuEndPrim3DColor();
}

void kyDrawAxesCallback(KY_TCB* task) {
    const auto* work = static_cast<const uintptr_t*>(kyTaskGetWork(task));
    float length;
    const uint32_t bits = static_cast<uint32_t>(work[0]);
    std::memcpy(&length, &bits, sizeof(length));
    setLineState();
    static const float colors[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        float line[6] = {0, 0, 0, 0, 0, 0};
        // Each line runs from the origin along one axis: X red, Y green, Z blue.
        line[3 + axis] = length;
        zuBeginPrim3DColor(colors[axis], 0);
        zuDrawPrim3DLines(1, line, 2);
        zuEndPrim3DColor();
    }
}

void kyDrawResetPrintGrid(float width, float height) {
    printColumnOffset = 0;
    zuSetPrintCharSize(width / 80.0f, height / 45.0f);
}
