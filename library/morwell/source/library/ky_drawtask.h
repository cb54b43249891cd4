// Draw callbacks: procedures recorded by the game thread that become one-frame
// "DRAW" tasks of the draw task list, run by priority on the draw thread; the
// debug-text commands and two debug shapes (a line grid, coordinate axes).
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_task.h"

// Callback payload; the words carrying a procedure or data are pointer-sized.
struct KY_DRAW_CALLBACK {
    uint32_t priority;  // 16-bit priority, zero-extended
    KY_TASK_PROC proc;
    uintptr_t data[2];
};

// Debug-text payload: the text follows the cell position.
struct KY_DRAW_TEXT {
    int16_t column;
    int16_t row;
    char text[1];  // zero-terminated, as long as allocated
};

// Game thread. `data` points at two words, or is null for 0, 0.
void kyDrawPushCallback(KY_TASK_PROC proc, uint32_t priority, const uintptr_t* data);
void kyDrawPushCallbackData(KY_TASK_PROC proc, uint32_t priority, uintptr_t data);

// Built-in handlers 1 to 3.
void kyDrawCmdCreateTask(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrint(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrintColor(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);

// Draw thread: runs the draw task list once and empties it.
void kyDrawRunTasks();

// Colour bytes R, G, B, A in memory order.
void kyDrawSetPrintColor(const uint8_t* color);
// Does nothing in this build.
void kyDebugPrint(int column, int row, const char* format, ...);

// Plane kind 0 XY, 1 YZ, 2 XZ.
void kyDrawDebugGrid(float spacing, int lineCount, int kind, uint32_t priority);
void kyDrawDebugAxes(float length, uint32_t priority);
void kyDrawGridCallback(KY_TCB* task);
void kyDrawAxesCallback(KY_TCB* task);

// The debug-print grid: column offset 0, cells of width / 80 by height / 45.
void kyDrawResetPrintGrid(float width, float height);
