// The title: scenes 3 (reached from the logos, the save event without a pad
// and the attract loop: the save block is reset, the opening plays, start
// loads the save in the save window) and 4 (the return from another screen:
// the menu comes straight up). One game task "TITLE_MAIN" runs the states,
// the yes/no dialogs that guard choices losing unsaved progress, the menu
// input and the drawing over the backdrop of dm_top.
#pragma once

#include <cstdint>

#include "game/demo/dm_screen.h"

struct KY_ANIM2D_NODE;

// titleFlags
constexpr uint32_t DM_TITLE_FINISHED = 0x1;
constexpr uint32_t DM_TITLE_CANCEL = 0x2;
constexpr uint32_t DM_TITLE_DECIDE = 0x4;
constexpr uint32_t DM_TITLE_PROMPT_VISIBLE = 0x8;
constexpr uint32_t DM_TITLE_START_PRESSED = 0x20;
constexpr uint32_t DM_TITLE_MOVE_UP = 0x40;
constexpr uint32_t DM_TITLE_MOVE_DOWN = 0x80;
constexpr uint32_t DM_TITLE_CURSOR_MOVING = 0x100;
constexpr uint32_t DM_TITLE_PROMPT_SHOWN = 0x200;
constexpr uint32_t DM_TITLE_ITEMS_SHOWN = 0x400;
constexpr uint32_t DM_TITLE_RESET_NO = 0x2000;      // kinds 0 and 1: no
constexpr uint32_t DM_TITLE_RESET_YES = 0x4000;     // kind 1: yes
constexpr uint32_t DM_TITLE_DLG_DONE = 0x10000;     // dialog open-close complete
constexpr uint32_t DM_TITLE_DLG_FRAME = 0x20000;    // dialog frame shown
constexpr uint32_t DM_TITLE_WAIT_MUSIC = 0x80000;   // finish once the music player ended
constexpr uint32_t DM_TITLE_ATTRACT = 0x100000;     // attract time-out: to the logos
constexpr uint32_t DM_TITLE_MENU_FRAME = 0x200000;  // menu frame shown
constexpr uint32_t DM_TITLE_MENU_ANIM_DONE = 0x400000;
constexpr uint32_t DM_TITLE_DISCARD_YES = 0x800000;     // kind 2: yes
constexpr uint32_t DM_TITLE_DLG_NO = 0x1000000;         // kinds 2-4: no
constexpr uint32_t DM_TITLE_OVERWRITE_YES = 0x2000000;  // kind 3: yes
constexpr uint32_t DM_TITLE_QUIT_YES = 0x4000000;       // kind 4: yes
constexpr uint32_t DM_TITLE_VOLUME_FADE = 0x8000000;
constexpr uint32_t DM_TITLE_PAD_LOST = 0x40000000;       // leave to scene 3
constexpr uint32_t DM_TITLE_LEAVE_NO_PAD = 0x80000000u;  // leave when no pad is current

// Dialog kinds.
enum : int32_t {
    DM_TITLE_DLG_RESET = 0,        // new game over a save file
    DM_TITLE_DLG_RESET_SURE = 1,   // asked after a yes to kind 0
    DM_TITLE_DLG_DISCARD = 2,      // cancel with unsaved changes
    DM_TITLE_DLG_NEW_UNSAVED = 3,  // new game over progress without a save file
    DM_TITLE_DLG_QUIT = 4,         // quit with unsaved changes
};

// Menu items as chosen (c): without progress the continue item is missing.
enum : int32_t {
    DM_TITLE_NEW_GAME = 0,
    DM_TITLE_CONTINUE = 1,
    DM_TITLE_OPTIONS = 2,
    DM_TITLE_RANKING = 3,
    DM_TITLE_QUIT = 4,
};

// Archives of the work, in request order.
enum : int32_t {
    DM_TITLE_ARC_TITLE = 0,  // "DEMO/TITLE/D_TITLE.KYB"
    DM_TITLE_ARC_LANG = 1,   // "DEMO/TITLE/D_TITLE_<language>.KYB"
    DM_TITLE_ARC_BTN = 2,
    DM_TITLE_ARC_OBI = 3,
    DM_TITLE_ARC_WIN = 4,
    DM_TITLE_ARC_MSG = 5,
    DM_TITLE_ARCS = 6,
};

constexpr int DM_TITLE_PARTS = 27;
struct DM_TITLE_PART_ROW {
    int8_t archive;
    int8_t part;
};
extern const DM_TITLE_PART_ROW dmTitlePartTable[DM_TITLE_PARTS];
// Roles in the part array.
enum : int32_t {
    DM_TITLE_PART_CURSOR = 0,
    DM_TITLE_PART_PROMPT = 1,
    DM_TITLE_PART_ITEMS = 2,      // item i: 2 + 2i normal, 3 + 2i selected
    DM_TITLE_PART_MESSAGES = 14,  // the dialog messages of kinds 0, 1 and 2-4
    DM_TITLE_PART_YES = 23,
    DM_TITLE_PART_NO = 24,
};

constexpr int DM_TITLE_ATTRACT_FRAMES = 3600;
constexpr int DM_TITLE_FADE_FRAMES = 32;
constexpr float DM_TITLE_CURSOR_Y0 = 372.0f, DM_TITLE_ITEM_STEP = 50.0f;

struct DM_TITLE_WORK;
using DM_TITLE_PROC = void (*)(DM_TITLE_WORK* w);

// The task's work, zeroed at creation.
struct DM_TITLE_WORK {
    DM_SCREEN_ARC files[DM_TITLE_ARCS];
    KY_ANIM2D_NODE* parts[DM_TITLE_PARTS];
    DM_TITLE_PROC dialog;
    DM_TITLE_PROC state;
    DM_TITLE_PROC draw;
    DM_TITLE_PROC input;  // run by the state routines that read the pad
    uint32_t titleFlags;
    float counter;
    float openCount;
    float menuScale;
    // The dialog.
    uint32_t dlgPending;  // one bit per kind waiting
    int32_t dlgKind;
    int32_t dlgChoice;  // 0 yes, 1 no
    float dlgOpenCount;
    float dlgScaleX, dlgScaleY;
    uint32_t drawWord;  // bit 0 the dialog's texts shown, bit 1 drawing on
    // The menu.
    int32_t sel;
    int32_t prevSel;
    int32_t itemCount;
    int32_t noProgress;
    int32_t chosen;  // c of the chosen item
    float cursorY, cursorStart, cursorTarget;
    float itemTimes[6];
    // The prompt's blink.
    int32_t blinkCount;
    int32_t blinkInterval;
    // The volume fade (0-10 levels).
    int32_t fadeFrames;
    float bgm, se;
    float bgmStep, seStep;
    float bgmTarget, seTarget;
};

constexpr uint32_t DM_TITLE_DRAW_DLG_TEXT = 0x1;
constexpr uint32_t DM_TITLE_DRAW_ON = 0x2;

// The scene entries.
void dmTitleStartReset(void* param);
void dmTitleStartReturn(void* param);
void dmTitleCreate();
// At shutdown, with the device held: the textures of the title and its
// opening, released at once (the heap goes with the framework).
void dmTitleReleaseTexturesNow();
// The running title's work, or null.
DM_TITLE_WORK* dmTitleGetWork();
// 1 when the save block's first act record holds no score and no time.
int dmTitleNoProgress();
// The item the menu starts on after the previous scene.
int32_t dmTitleInitialItem(int32_t previousScene, int noProgress);

// The dialogs, input and drawing (dm_title_ui.cpp).
void dmTitleDialogIdle(DM_TITLE_WORK* w);
void dmTitleAskDialog(DM_TITLE_WORK* w, int32_t kind);
void dmTitleMenuInput(DM_TITLE_WORK* w);
void dmTitleDialogInput(DM_TITLE_WORK* w);
void dmTitleStartWatch(DM_TITLE_WORK* w);
void dmTitleDraw(DM_TITLE_WORK* w);
// Eases the cursor one frame while it moves.
void dmTitleStepCursor(DM_TITLE_WORK* w);
// The volume fade: started towards the option word's levels; one step.
void dmTitleStartVolumeFade(DM_TITLE_WORK* w);
void dmTitleVolumeFadeStep(DM_TITLE_WORK* w);
