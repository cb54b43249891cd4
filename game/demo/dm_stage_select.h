// The stage select (scene 5): the player picks an act or boss of one of the
// four zones, the final stage or a special stage, over the world map, and
// the game starts it; the screen also leads to the leaderboards and back to
// the title. It reads the progress from the live save block, announces
// newly opened content once, and shows the best score or best time of every
// entry.
//
// 24 items on 6 pages: an item is its stage id for items 0-16 (pages 0-3 the
// zones' three acts and boss, page 4 the final stage) and the stage id minus
// 4 for items 17-23 (page 5, the special stages).
//
// The task "STGSLCT_MAIN" holds the world map in its work. Each frame: the
// pad check, the page title's cover, the window routine (the play
// confirmation and the announcements), the step (loading, map mode, list
// mode and their slides, the way out), the map's update and drawing, then
// the screen's own drawing (dm_stage_select_disp.cpp).
#pragma once

#include <cstdint>

#include "game/demo/dm_screen.h"
#include "game/demo/dm_worldmap.h"

struct GS_TASK_HEADER;
struct KY_ANIM2D_NODE;

// ---- items and pages ----

constexpr int32_t DM_STGSLCT_ITEMS = 24;
constexpr int32_t DM_STGSLCT_ACT_RECORDS = 17;
constexpr int32_t DM_STGSLCT_SPECIALS = 7;
constexpr int32_t DM_STGSLCT_PAGES = 6;
constexpr int32_t DM_STGSLCT_FINAL_ITEM = 16;
constexpr int32_t DM_STGSLCT_FIRST_SPECIAL = 17;
constexpr int32_t DM_STGSLCT_LAST_SPECIAL = 23;
constexpr int32_t DM_STGSLCT_FINAL_PAGE = 4;
constexpr int32_t DM_STGSLCT_SPECIAL_PAGE = 5;
constexpr int32_t DM_STGSLCT_NO_PAGE = 7;
constexpr int32_t DM_STGSLCT_ROWS = 4;        // rows shown on a page
constexpr int32_t DM_STGSLCT_MAX_SCROLL = 3;  // the special page's seven in four rows

// First item and item count of a page (page outside 0-5: page 0).
int32_t dmStgSlctPageFirst(int32_t page);
int32_t dmStgSlctPageLength(int32_t page);
// The page of an item (outside 0-23: page 0).
int32_t dmStgSlctPageOf(int32_t item);

// ---- progress ----

constexpr int32_t DM_STGSLCT_SCORE_NONE = 1000000000;  // a best score x 10
constexpr int32_t DM_STGSLCT_SCORE_SHOWN_MAX = 999999999;
constexpr int32_t DM_STGSLCT_TIME_NONE = 36000;  // frames
constexpr int32_t DM_STGSLCT_TIME_SHOWN_MAX = 35999;

// An item's state.
enum : int32_t {
    DM_STGSLCT_LOCKED = -1,
    DM_STGSLCT_OPEN = 0,    // open but never finished
    DM_STGSLCT_RECORD = 1,  // has a record
};

// DM_STGSLCT_PROGRESS::extra
constexpr uint32_t DM_STGSLCT_EXTRA_BOSSES = 0x1;   // all four bosses finished
constexpr uint32_t DM_STGSLCT_EXTRA_SPECIAL = 0x2;  // at least one special stage open

struct DM_STGSLCT_PROGRESS {
    uint32_t msgFlags;  // announcement windows 2-9 still to show (bit i = window i)
    int32_t actScore[DM_STGSLCT_ACT_RECORDS][2];  // both entries' stored scores x 10
    int32_t actTime[DM_STGSLCT_ACT_RECORDS][2];
    int32_t bestScore[DM_STGSLCT_ITEMS];        // x 10; DM_STGSLCT_SCORE_NONE: none
    int32_t bestTime[DM_STGSLCT_ITEMS];         // frames; DM_STGSLCT_TIME_NONE: none
    int32_t state[DM_STGSLCT_ITEMS];            // DM_STGSLCT_LOCKED ...
    uint32_t extra;                             // DM_STGSLCT_EXTRA_*
    uint32_t specialBits;                       // bit j: special stage j is open
    int32_t specialEntry[DM_STGSLCT_SPECIALS];  // the act each open special stage came from
    int32_t lives;                              // carried over
};

// The record from the live save block (the act-clear screen builds it too).
void dmStgSlctBuildProgress(DM_STGSLCT_PROGRESS* progress);
// Marks the announcements the progress earns and sets their seen bits at
// once (window i is message-seen flag i - 2).
void dmStgSlctMarkAnnouncements(DM_STGSLCT_PROGRESS* progress);
// The first item of the stage's zone whose act record holds no score and no
// time, failing that the first of items 0-15 without a stage record,
// failing that the final stage (16). A stage of 16 or more has no zone.
int32_t dmStgSlctFindOpenItem(int32_t stage);
// The item of a stage the screen returns to (after a first clear in normal
// play, entered from the game: the next open item of its zone).
int32_t dmStgSlctItemForStage(int32_t stage, int searchNext);

// Where the screen's cursor starts, by the scene it is entered from and the
// game status: from the game (scenes 6, 11) and the leaderboards (7) on the
// stage just played, in the play mode it was played in; else item 0.
struct DM_STGSLCT_CURSOR {
    int32_t item, page, row, scroll;
    int32_t playMode;
    int32_t returning;   // dmStgSlctReturning
    int32_t fromBoards;  // entered from the leaderboards
};
void dmStgSlctEntryCursor(int16_t previousScene, DM_STGSLCT_CURSOR* cursor);

// The zone the map-mode cursor moves to: the current zone 0-5, the direction
// 0 up, 1 down, 2 left, 3 right, and which of the final stage and the
// special stages are open.
int32_t dmStgSlctZoneMove(int32_t zone, int direction, int finalOpen, int specialOpen);

// ---- the 2D parts (entries of the part table) ----

constexpr int DM_STGSLCT_PART_COUNT = 99;
constexpr int DM_STGSLCT_FILE_COUNT = 7;
enum : int {
    DM_STGSLCT_FILE_SCREEN = 0,  // "DEMO/STGSLCT/D_STGSLCT.KYB"
    DM_STGSLCT_FILE_LANG = 1,    // "DEMO/STGSLCT/D_STGSLCT_JP.KYB" ... by language
    DM_STGSLCT_FILE_BG = 2,      // "DEMO/CMN/D_CMN_BG.KYB"
    DM_STGSLCT_FILE_BTN = 3,     // "DEMO/CMN/D_CMN_BTN.KYB"
    DM_STGSLCT_FILE_OBI = 4,     // "DEMO/CMN/D_CMN_OBI.KYB"
    DM_STGSLCT_FILE_WIN = 5,     // "DEMO/CMN/D_CMN_WIN.KYB"
    DM_STGSLCT_FILE_MSG = 6,     // "DEMO/CMN/D_CMN_MSG_JP.KYB" ... by language
};
// The file of a slot in the language (an index outside 0-5 counts as 1).
const char* dmStgSlctFilePath(int file, int32_t language);
// The screen's archives by language (JP US FR IT GE SP).
extern const char* const dmStgSlctLangFiles[6];
// The archive part of each entry, and the file it comes from.
extern const int32_t dmStgSlctPartNumbers[DM_STGSLCT_PART_COUNT];
int dmStgSlctPartFile(int entry);

// What the entries show. The frame's elements, the windows' contents and
// the glyphs are the entries the screen's layout names; the others are the
// screen's choice.
enum : int {
    DM_STGSLCT_P_PLATE = 0,     // 0, 1 the frame's top and bottom plates
    DM_STGSLCT_P_LIVES = 2,     // 2-4 hundreds, tens and units of the lives
    DM_STGSLCT_P_HEADER = 5,    // 5-12 the header, moved by h: its plate,
    DM_STGSLCT_P_GEM = 6,       // and 6 + j, special stage j open
    DM_STGSLCT_P_CAPTION = 13,  // the zone caption; pattern: the zone
    DM_STGSLCT_P_CAPTION_BAR = 14,
    DM_STGSLCT_P_TITLE_NORMAL = 15,  // the mode title; pattern: the list-title counter
    DM_STGSLCT_P_TITLE_TIME = 16,
    DM_STGSLCT_P_TITLE = 17,
    DM_STGSLCT_P_CAPTION_SPECIAL = 18,  // the caption of the special stages
    DM_STGSLCT_P_STRIP = 19,            // 19, 20 the background strips
    DM_STGSLCT_P_TAB = 21,              // 21-26 the page tabs
    DM_STGSLCT_P_CURSOR = 27,           // the list cursor
    DM_STGSLCT_P_LIST_LABEL = 29,       // 29-31 normal, 32-34 time attack (list mode)
    DM_STGSLCT_P_PANEL = 35,            // 35-39 zone panels 0-4
    DM_STGSLCT_P_NUMBER = 40,           // the entry's number (and 45)
    DM_STGSLCT_P_EXTRA = 41,            // 41-43 on every entry but the selected one
    DM_STGSLCT_P_PANEL_SPECIAL = 44,    // zone panel 5
    DM_STGSLCT_P_NUMBER_2 = 45,
    DM_STGSLCT_P_MARK = 47,          // a special stage's record
    DM_STGSLCT_P_LABEL = 49,         // the entry's name; pattern: item, 5 special, 17 locked
    DM_STGSLCT_P_DIGIT = 53,         // 53-61 the value's digits; 10 a dash, 11 a separator
    DM_STGSLCT_P_STATE = 62,         // 62-64 the entry's plate; pattern 1 locked or greyed
    DM_STGSLCT_P_LABEL_TIME = 65,    // 65, 67 time attack; 66, 68 normal (both modes)
    DM_STGSLCT_P_MESSAGE = 69,       // announcement message; pattern: window - 1, 7 for 9
    DM_STGSLCT_P_CONFIRM_TEXT = 70,  // pattern 1 on the special page
    DM_STGSLCT_P_NOTICE_PAD = 71,    // window 8, with the pad
    DM_STGSLCT_P_NOTICE_KEYS = 72,   // window 8, with the keyboard
    DM_STGSLCT_P_DECIDE = 73,        // pairs (pad, keyboard): 73/74 decide, 75/76, 77/78
    DM_STGSLCT_P_LB = 79,            // 79/80 LB, 81/82 RB
    DM_STGSLCT_P_RB = 81,
    DM_STGSLCT_P_WINDOW_DECIDE = 83,  // 83 pad, 84 keyboard
    DM_STGSLCT_P_BAND = 89,           // 89-91
    DM_STGSLCT_P_BUTTON_CAPTION = 93,
    DM_STGSLCT_P_CONFIRM = 95,
    DM_STGSLCT_P_CLOSE = 96,  // the announcements' button caption
    DM_STGSLCT_P_YES = 97,
    DM_STGSLCT_P_NO = 98,
};

// ---- layout ----

constexpr float DM_STGSLCT_ENTRY_X = 170.0f;  // an entry shown
constexpr float DM_STGSLCT_ENTRY_RIGHT = 560.0f;
constexpr float DM_STGSLCT_ENTRY_LEFT = -220.0f;
constexpr float DM_STGSLCT_ROW_Y = 160.0f;  // row k at 160 + 88 k
constexpr float DM_STGSLCT_ROW_PITCH = 88.0f;
constexpr float DM_STGSLCT_FINAL_Y = 320.0f;
constexpr float DM_STGSLCT_PANEL_OUT_X = -416.0f;  // the chosen panel in list mode
extern const float dmStgSlctScrollOffset[DM_STGSLCT_MAX_SCROLL + 1];  // 160, 72, -16, -104
// Zone panel p in map mode and in list mode, by which of the final stage and
// the special stages are open.
void dmStgSlctPanelMapPosition(int32_t panel, int finalOpen, int specialOpen, float* x, float* y);
void dmStgSlctPanelListPosition(int32_t panel, int finalOpen, int specialOpen, float* x, float* y);
// Where the lives counter's digits stand.
extern const float dmStgSlctLivesPosition[3][2];

// ---- the work ----

// flags: events and states.
enum : uint32_t {
    DM_STGSLCT_FINISHED = 0x1,  // end the task and take the exit
    DM_STGSLCT_BACK = 0x2,      // back pressed
    DM_STGSLCT_CONFIRM = 0x4,   // confirm pressed
    DM_STGSLCT_PAGE_CHANGED = 0x20,
    DM_STGSLCT_SCROLL_MOVE = 0x40,
    DM_STGSLCT_ROW_MOVE = 0x80,
    DM_STGSLCT_UP = 0x800,
    DM_STGSLCT_DOWN = 0x1000,
    DM_STGSLCT_WHITE_ENTRY = 0x20000,
    DM_STGSLCT_ZONE_CONFIRMED = 0x40000,
    DM_STGSLCT_LEADERBOARDS = 0x80000,
    DM_STGSLCT_TITLE_FADING = 0x200000,  // the page title's cover runs
    DM_STGSLCT_FROM_LEADERBOARDS = 0x1000000,
    DM_STGSLCT_PLAY_CHOSEN = 0x2000000,
    DM_STGSLCT_READY = 0x80000000u,  // pad checks on
};

// mode
enum : int32_t {
    DM_STGSLCT_MAP_MODE = 0,   // choose a zone on the world map
    DM_STGSLCT_LIST_MODE = 1,  // choose an entry of a page
};

// Windows (winKind): 0 none, 1 the play confirmation, 2-9 the announcements.
constexpr int32_t DM_STGSLCT_WINDOW_CONFIRM = 1;
constexpr int32_t DM_STGSLCT_WINDOW_FINAL = 7;    // after the final stage's map sequence
constexpr int32_t DM_STGSLCT_WINDOW_NOTICE = 8;   // the seventh special stage's record
constexpr int32_t DM_STGSLCT_WINDOW_SPECIAL = 9;  // after the special stages' map sequence

// Exits of scene 5.
enum : int32_t {
    DM_STGSLCT_EXIT_PLAY = 0,          // scene 6, the game main
    DM_STGSLCT_EXIT_SPECIAL = 1,       // scene 11, the special-stage entry
    DM_STGSLCT_EXIT_LEADERBOARDS = 2,  // scene 7
    DM_STGSLCT_EXIT_TITLE = 3,         // scene 4
    DM_STGSLCT_EXIT_TITLE_RESET = 4,   // scene 3
};

struct DM_STGSLCT_WORK;
using DM_STGSLCT_PROC = void (*)(DM_STGSLCT_WORK* work);

// The window routine's states.
enum : int32_t {
    DM_STGSLCT_WIN_IDLE = 0,
    DM_STGSLCT_WIN_SEQUENCE = 1,  // the map plays the announcement's sequence first
    DM_STGSLCT_WIN_OPENING = 2,
    DM_STGSLCT_WIN_OPEN = 3,
    DM_STGSLCT_WIN_CLOSING = 4,
};

// The task's work: allocated zeroed by sizeof and constructed in place (the
// world map lives in it); the task's release routine destroys it.
struct DM_STGSLCT_WORK {
    DM_SCREEN_ARC files[DM_STGSLCT_FILE_COUNT];
    KY_ANIM2D_NODE* parts[DM_STGSLCT_PART_COUNT];
    DM_STGSLCT_PROGRESS progress;

    DM_STGSLCT_PROC input;    // reads the pad in map mode and list mode
    DM_STGSLCT_PROC overlay;  // the windows and the announcements
    DM_STGSLCT_PROC step;     // the main state
    DM_STGSLCT_PROC draw;     // the frame's drawing
    uint32_t flags;           // DM_STGSLCT_FINISHED ...
    int32_t mode;             // DM_STGSLCT_MAP_MODE or DM_STGSLCT_LIST_MODE
    int32_t page, prevPage;
    int32_t item, prevItem;
    int32_t row;        // 0-3, the cursor's row on screen
    int32_t scroll;     // 0-3, the first item shown of the special page
    int32_t playMode;   // 0 normal (scores shown), 1 time attack (times shown)
    int32_t winKind;    // 0 none, 1 the confirmation, 2-9 an announcement
    int32_t winChoice;  // 0 yes, 1 no
    int32_t winState;   // DM_STGSLCT_WIN_*
    int32_t winFrames;
    float winScale;  // 0 closed .. 1 open
    int32_t exit;    // DM_STGSLCT_EXIT_*
    int32_t padLost;
    int32_t stepFrames;              // frames in the current step
    int32_t inputTraced;             // the mode's input was traced as live
    int32_t finalOpen, specialOpen;  // pages 4 and 5 open

    // The camera values the map is seen with.
    float camDistance, camStep, camAngle, camHeight;
    int32_t camSteps;

    // Timing (dm_stage_select_disp.cpp).
    float stripX[2];
    int32_t titleCover;  // 0-255
    int32_t titlePage;   // the page the title shows
    float h, l;          // the header and list values, 0-90
    float panelX[DM_STGSLCT_PAGES], panelY[DM_STGSLCT_PAGES];
    float panelFromX[DM_STGSLCT_PAGES], panelFromY[DM_STGSLCT_PAGES];
    int32_t panelMoving;  // bit p: panel p moves in the current slide
    float entryX[DM_STGSLCT_SPECIALS];
    float oldEntryX[DM_STGSLCT_SPECIALS];  // the old page's during a page change
    float entryFrom, entryTo, oldFrom, oldTo;
    int32_t slideFrames;
    int32_t listTitle;  // the list-title counter: 0 map mode, up to 5 in, 5-10 out
    float cursorY, cursorFromY, cursorToY;
    int32_t cursorFrames;
    float scrollY, scrollFromY, scrollToY;  // the special page's offset
    int32_t scrollFrames;
    int32_t arrowFlash[2];  // LB, RB: 0-12, held at 12
    int32_t blink;          // 0-360
    int32_t modeLabelTime;  // 1-60
    int32_t captionZone;    // D
    int32_t captionFade;    // v in tenths, 0-10

    dmWorldMap map;
};

// Module flag shared with other screens: 1 when the screen was entered from
// the game, the special-stage pick or the leaderboards; also set when
// leaving for the leaderboards.
extern int32_t dmStgSlctReturning;

// Scene 5's start routine.
void dmStageSelectStart(void* param);
// The running screen's work, or null.
DM_STGSLCT_WORK* dmStgSlctGetWork();
// At the program's exit, the device taken: the world map's models, effects,
// glow shaders and targets and the screen's textures of a stage select still
// open go at once.
void dmStgSlctReleaseNow();

// ---- display (dm_stage_select_disp.cpp) ----

void dmStgSlctCreateParts(DM_STGSLCT_WORK* work);
void dmStgSlctFreeParts(DM_STGSLCT_WORK* work);
// The page title's cover, once a frame before the windows and the step.
void dmStgSlctPageTitleFade(DM_STGSLCT_WORK* work);
// The timers every frame runs, and the frame's drawing.
void dmStgSlctDraw(DM_STGSLCT_WORK* work);

// The slides. Each Step returns 1 in the frame the slide ends.
void dmStgSlctLayout(DM_STGSLCT_WORK* work);  // positions by the mode
void dmStgSlctPanelsLeaveBegin(DM_STGSLCT_WORK* work);
int dmStgSlctPanelsLeaveStep(DM_STGSLCT_WORK* work);
int dmStgSlctEntriesInStep(DM_STGSLCT_WORK* work);
void dmStgSlctEntriesOutBegin(DM_STGSLCT_WORK* work);
int dmStgSlctEntriesOutStep(DM_STGSLCT_WORK* work);
int dmStgSlctPanelsReturnStep(DM_STGSLCT_WORK* work);
// A page change: to the left (the previous page) or the right.
void dmStgSlctPageChangeBegin(DM_STGSLCT_WORK* work, int toLeft);
int dmStgSlctPageChangeStep(DM_STGSLCT_WORK* work);
// The cursor's row (and the special page's scroll) moved.
void dmStgSlctCursorMoved(DM_STGSLCT_WORK* work);
// y of the row (or of the final stage's entry).
float dmStgSlctRowY(int32_t page, int32_t row);
// An entry's alpha at x (and y, on the scrolled special page).
int32_t dmStgSlctEntryAlpha(float x, float y, int specialPage);
// The x of entry j of a page of n entries, f frames into a slide.
float dmStgSlctStaggered(float from, float to, int32_t frames, int32_t j, int32_t n);

// What one entry shows: the pattern of each of its parts, -1 not drawn.
struct DM_STGSLCT_ENTRY_LOOK {
    int32_t label;
    int32_t state;  // the three plate parts
    int32_t digits[9];
    int32_t number;
    int32_t mark;    // 0 drawn, -1 not
    int32_t extras;  // 0 drawn, -1 not
};
void dmStgSlctEntryLook(const DM_STGSLCT_WORK* work, int32_t item, int selected,
                        DM_STGSLCT_ENTRY_LOOK* look);
