// The name menu: six player entries, three shown at a time; an empty entry
// opens the name-entry keyboard and saves once a name is accepted, a used one
// is taken at once or cleared after a confirmation. No screen of the game
// starts it: the starting code creates its task with dmNameMenuMain, fills
// `usedEntries` and hands over the loaded archives in dmNameMenuHandOver.
#pragma once

#include <cstdint>

#include "game/stage/gm_act_screen.h"
#include "game/system/core/gs_task.h"

struct KY_ANIM2D_NODE;

constexpr int DM_NAMEMENU_ENTRIES = 6;
constexpr int DM_NAMEMENU_ROWS = 3;
constexpr int DM_NAMEMENU_PAGES = 4;
constexpr int DM_NAMEMENU_NODES = 89;
constexpr int DM_NAMEMENU_GROUPS = 6;

// The archive groups of the hand-over block.
enum : int {
    DM_NAMEMENU_OWN = 0,     // the menu's animation
    DM_NAMEMENU_LANG = 1,    // its language animation: the windows' texts
    DM_NAMEMENU_GLYPHS = 2,  // the keyboard's animation (the names' glyphs)
};

// `flags`.
enum : uint32_t {
    DM_NAMEMENU_END = 0x1,
    DM_NAMEMENU_CANCEL = 0x2,
    DM_NAMEMENU_DECIDE = 0x4,
    DM_NAMEMENU_SHOWN = 0x8,
    DM_NAMEMENU_PAGE_MOVE = 0x40,
    DM_NAMEMENU_ROW_MOVE = 0x80,
    DM_NAMEMENU_UP = 0x800,
    DM_NAMEMENU_DOWN = 0x1000,
    DM_NAMEMENU_ASK_CLEAR = 0x2000,
    DM_NAMEMENU_INTRO = 0x4000,
    DM_NAMEMENU_TAKEN = 0x8000,
    DM_NAMEMENU_KEYBOARD = 0x10000,
    DM_NAMEMENU_CURSOR_SLIDE = 0x20000,
    DM_NAMEMENU_PAGE_SLIDE = 0x40000,
};

// The archives of the six groups and their texture loaders.
struct DM_NAMEMENU_FILES {
    GM_ACT_ARCHIVE archives[DM_NAMEMENU_GROUPS];
    GM_ACT_TEX textures[DM_NAMEMENU_GROUPS];
    void* animations[DM_NAMEMENU_GROUPS];
};

struct DM_NAMEMENU_WORK;
using DM_NAMEMENU_PROC = void (*)(DM_NAMEMENU_WORK* work);

struct DM_NAMEMENU_WORK {
    DM_NAMEMENU_FILES files;
    KY_ANIM2D_NODE* nodes[DM_NAMEMENU_NODES];
    uint32_t usedEntries;  // bit n: entry n holds a player
    int32_t row, page, entry;
    int32_t prevRow, prevPage;
    uint32_t flags;
    uint32_t pendingWindows;  // bit 0 the clear confirmation, bit 1 the clearing message
    int32_t windowKind;
    int32_t windowChoice;  // 0 yes, 1 no
    float windowFrames;
    int32_t windowState;
    float rowX[DM_NAMEMENU_ENTRIES], rowStartX[DM_NAMEMENU_ENTRIES],
        rowTargetX[DM_NAMEMENU_ENTRIES];
    float header;  // 0-192
    int32_t frameTimer;
    float strips[2];
    float cursorY, cursorStartY, cursorTargetY;
    float listY, listStartY, listTargetY;
    int32_t cursorFrames, pageFrames;
    int32_t clearingFrames;
    DM_NAMEMENU_PROC step;
};

extern GS_TASK_HEADER** dmNameMenuTaskCell;
extern int32_t dmNameMenuResult;  // 1 an entry was taken, -1 cancelled
// What dmNameMenuStart copies into the work.
extern const DM_NAMEMENU_FILES* dmNameMenuHandOver;

// The authored node table: node n is part `part` of group `group`.
struct DM_NAMEMENU_NODE {
    int16_t group;
    int16_t part;
};
extern const DM_NAMEMENU_NODE dmNameMenuNodes[DM_NAMEMENU_NODES];
// Nodes of the table.
enum : int {
    DM_NAMEMENU_NODE_HEADER = 0,
    DM_NAMEMENU_NODE_CURSOR = 3,
    DM_NAMEMENU_NODE_WINDOW = 4,
    DM_NAMEMENU_NODE_MESSAGE = 5,
    DM_NAMEMENU_NODE_YES = 6,
    DM_NAMEMENU_NODE_NO = 7,
    DM_NAMEMENU_NODE_ROW0 = 11,  // a row's thirteen: plate, empty image, emblem, seven
                                 // digits, icons, name frame, highlight
    DM_NAMEMENU_ROW_NODES = 13,
};

void dmNameMenuStart(DM_NAMEMENU_WORK* work);
void dmNameMenuMain(GS_TASK_HEADER* header);
void dmNameMenuKill();
int dmNameMenuIsBusy();
