// The name-entry keyboard: a task "USERNAME_MAIN" over the screen that
// started it, with a grid of 49 character keys, four command keys and the
// name field, typing a name of at most ten codes; the caller's two archives
// (the keyboard's animation and its language animation, each with its
// texture archive) are built and released through four routines the options
// screen uses for its own archives too.
#pragma once

#include <cstdint>

#include "game/stage/gm_act_screen.h"
#include "game/system/core/gs_task.h"

struct KY_ANIM2D_NODE;

constexpr int DM_USERNAME_LENGTH = 10;
constexpr int DM_USERNAME_KEYS = 49;
constexpr int DM_USERNAME_COMMANDS = 4;
constexpr int DM_USERNAME_HIGHLIGHTS = 5;
constexpr int DM_USERNAME_CURSOR_PARTS = 3;
constexpr uint8_t DM_USERNAME_SPACE = 76;

// The grid's rows and the key indices of row 5's command keys.
enum : int32_t {
    DM_USERNAME_COMMAND_ROW = 5,
    DM_USERNAME_KEY_DELETE = 50,  // and 51
    DM_USERNAME_KEY_CASE = 52,    // and 53
    DM_USERNAME_KEY_SPACE = 54,   // and 55
    DM_USERNAME_KEY_OK = 57,      // 57-59
};

// `flags`.
enum : uint32_t {
    DM_USERNAME_END = 0x1,
    DM_USERNAME_CANCEL = 0x2,
    DM_USERNAME_DECIDE = 0x4,
    DM_USERNAME_ACCEPTED = 0x8,
    DM_USERNAME_ANIM_DONE = 0x10,
    DM_USERNAME_LIT_DELETE = 0x20,
    DM_USERNAME_LIT_CASE = 0x40,
    DM_USERNAME_LIT_SPACE = 0x80,
    DM_USERNAME_LIT_OK = 0x100,
    DM_USERNAME_LIT_FIFTH = 0x200,
    DM_USERNAME_UP = 0x4000,
    DM_USERNAME_DOWN = 0x8000,
    DM_USERNAME_LEFT = 0x10000,
    DM_USERNAME_RIGHT = 0x20000,
    DM_USERNAME_TO_FIELD = 0x80000,
    DM_USERNAME_WINDOW_A = 0x100000,
    DM_USERNAME_WINDOW_B = 0x200000,
    DM_USERNAME_REQUESTS = DM_USERNAME_CANCEL | DM_USERNAME_DECIDE | DM_USERNAME_UP |
                           DM_USERNAME_DOWN | DM_USERNAME_LEFT | DM_USERNAME_RIGHT,
};

// `showFlags`.
enum : uint32_t {
    DM_USERNAME_SHOWN = 0x1,
    DM_USERNAME_CURSOR_SHOWN = 0x4,
    DM_USERNAME_HIDDEN = 0x10,
    DM_USERNAME_WINDOW_SHOWN = 0x20,
};

struct DM_USERNAME_WORK;
using DM_USERNAME_PROC = void (*)(DM_USERNAME_WORK* work);

struct DM_USERNAME_WORK {
    uint8_t name[DM_USERNAME_LENGTH + 1];
    uint8_t nameBackup[DM_USERNAME_LENGTH + 1];
    int32_t textPos;  // 0-9, the insertion point
    int32_t lowerCase;
    float row, col;  // the grid cursor (whole numbers)
    float prevRow, prevCol;
    int32_t key;        // row x 10 + col
    int32_t fieldMode;  // 1 while the cursor is in the name field
    uint32_t flags;
    uint32_t showFlags;
    uint32_t pendingWindows;  // bit 1: the confirmation window
    int32_t windowKind;
    int32_t windowChoice;  // 0 leave, 1 stay
    float windowFrames;
    int32_t windowReturnsToField;
    float highlightTimers[DM_USERNAME_HIGHLIGHTS];
    uint8_t caretColour[4];  // RGBA
    int32_t caretRising;
    float scale;
    float timer;
    int32_t hasPicture;
    DM_USERNAME_PROC input;
    DM_USERNAME_PROC mainStep;
    DM_USERNAME_PROC draw;
    DM_USERNAME_PROC windowStep;
    // The animation nodes, made at the first step.
    KY_ANIM2D_NODE* box;
    KY_ANIM2D_NODE* keys[DM_USERNAME_KEYS];
    KY_ANIM2D_NODE* commands[DM_USERNAME_COMMANDS];
    KY_ANIM2D_NODE* glyphs[DM_USERNAME_LENGTH];
    KY_ANIM2D_NODE* caret;
    KY_ANIM2D_NODE* cursor[DM_USERNAME_CURSOR_PARTS];
    KY_ANIM2D_NODE* windowPanel;
    KY_ANIM2D_NODE* windowMessage;
    KY_ANIM2D_NODE* windowChoices[2];
};

// The keyboard's shared block.
extern GS_TASK_HEADER** usernameTaskCell;
extern int32_t usernameResult;  // 1 accepted, -1 cancelled
extern int32_t usernameWindowOpen;

// The built-in default name.
extern const uint8_t dmUserNameDefault[5];

DM_USERNAME_WORK* dmUserNameCreate();
// Prepares the two archives (the keyboard's own, then its language's) and
// starts creating their textures. The records must outlive the keyboard.
void dmUserNameBuildTextures(GM_ACT_ARCHIVE* archives);
int dmUserNameIsBuildDone();
void dmUserNameFlushTextures();
int dmUserNameIsFlushDone();
void dmUserNameKill();
// 0 while the task lives, else the result.
int32_t dmUserNameResult();
int32_t dmUserNameIsWindowOpen();

// The grid rules, for the callers' tests: the key index under a cursor, the
// cursor after a move, the key's effect on the work.
int32_t dmUserNameKeyAt(int32_t row, int32_t col);
void dmUserNameMove(DM_USERNAME_WORK* work, uint32_t direction);
void dmUserNameApplyKey(DM_USERNAME_WORK* work);
// The grid cursor's place and width scale on the 960-unit layout.
void dmUserNameCursorPlace(int32_t row, int32_t col, float* x, float* y, float* widthScale);
