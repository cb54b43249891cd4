// The ranking screen: scene 7 from the title or the stage select, also opened
// over a paused play from the pause menu. A stage menu of the 24 rank stages,
// then a stage's boards: time or score, the variant (best of both, without
// and with the super form) and the view (ten ranks from a chosen rank, the
// ten around the player, the friends). Opening a board first sends the
// stage's unsent records. The task "RANK_MAIN" runs its window machine, its
// current step and its draw routine each frame; the leaderboard system
// (dm_rank_sys.h) does the talking to the online service.
//
// What is drawn: 151 2D-animation nodes from seven archives, each showing one
// pattern of its part chosen by the node's time; the rows of the board; and a
// cache of the last rows shown in each of 18 views, so a view can be shown at
// once when its download is abandoned or comes back empty.
#pragma once

#include <cstdint>

#include "game/demo/dm_screen.h"

struct GS_TASK_HEADER;
struct GS_BGM_PLAYER;
struct GS_SE_PLAYER;
struct KY_ANIM2D_NODE;

// ---- the shared block ----

// Holds the screen task's header while the cell pointer is set; the pointer
// is null once the task has ended (the pause menu polls it).
extern GS_TASK_HEADER** rankTaskCell;
extern int32_t rankFromGame;  // started over a play (scene 6 or 11)
// A recorded draw layer of the paused play, run again behind the screen; the
// play keeps none, so it stays 0.
extern uint32_t rankGamePicture;

// ---- files and nodes ----

constexpr int DM_RANK_FILE_COUNT = 7;
enum : int {
    DM_RANK_FILE_RANK = 0,       // "DEMO/RANKING/D_RANK.KYB"
    DM_RANK_FILE_RANK_LANG = 1,  // "DEMO/RANKING/D_RANK_JP.KYB" ... by language
    DM_RANK_FILE_BG = 2,         // "DEMO/CMN/D_CMN_BG.KYB"
    DM_RANK_FILE_BTN = 3,        // "DEMO/CMN/D_CMN_BTN.KYB"
    DM_RANK_FILE_OBI = 4,        // "DEMO/CMN/D_CMN_OBI.KYB"
    DM_RANK_FILE_WIN = 5,        // "DEMO/CMN/D_CMN_WIN.KYB"
    DM_RANK_FILE_MSG = 6,        // "DEMO/CMN/D_CMN_MSG_JP.KYB" ... by language
};
// The file of a slot in the language (an index outside 0-5 counts as 1).
const char* dmRankFilePath(int file, int32_t language);

constexpr int DM_RANK_NODE_COUNT = 151;
// The part of each node, and the first node of each file's range.
extern const int32_t dmRankNodeParts[DM_RANK_NODE_COUNT];
extern const int32_t dmRankNodeFileStart[DM_RANK_FILE_COUNT + 1];
int dmRankNodeFile(int node);

// What each node shows. Patterns are set by the node's time.
enum : int {
    DM_RANK_NODE_BACKDROP = 0,
    DM_RANK_NODE_CATEGORY = 1,     // 1-6 the category rows; pattern 1 selected
    DM_RANK_NODE_MENU_CURSOR = 7,  // pattern: the category (its place); blinks
    DM_RANK_NODE_ACT_CURSOR = 8,   // pattern: the act; blinks
    DM_RANK_NODE_MENU_FRAME = 9,
    DM_RANK_NODE_ACT = 10,  // 10-16 the selected category's acts; pattern: rank stage
    DM_RANK_NODE_BOARD_FRAME = 17,
    DM_RANK_NODE_BOARD_STAGE = 18,  // pattern: rank stage
    DM_RANK_NODE_TAB = 19,          // 19-21 the view tabs; pattern 1 selected
    DM_RANK_NODE_VIEW_MARK = 22,    // patterns by view, kind and variant
    DM_RANK_NODE_KIND_MARK = 23,
    DM_RANK_NODE_VARIANT_MARK = 24,
    DM_RANK_NODE_HEAD_RANK = 25,  // 25, 26 and 28-30: column headings
    DM_RANK_NODE_HEAD_NAME = 26,
    DM_RANK_NODE_ROW_CURSOR = 27,  // down by cursorRow x 32; blinks
    DM_RANK_NODE_HEAD_VALUE = 28,  // pattern: kind
    DM_RANK_NODE_HEAD_REGION = 29,
    DM_RANK_NODE_HEAD_SUPER = 30,
    DM_RANK_NODE_WAIT_MARK = 31,  // while rows are awaited; blinks
    DM_RANK_NODE_SHOULDER_L = 32,
    DM_RANK_NODE_SHOULDER_R = 33,
    DM_RANK_NODE_VIEW_ARROWS = 34,
    DM_RANK_NODE_ROW_BAND = 35,  // 35-44 one per shown row
    DM_RANK_NODE_OWN_MARK = 45,
    DM_RANK_NODE_HEAD_DECO = 46,  // 46-53 the board header's ornaments
    DM_RANK_NODE_STRIP = 54,      // 54, 55 the scrolling background strips
    DM_RANK_NODE_MENU_DECO = 56,
    DM_RANK_NODE_SUPER_ICON = 57,   // pattern: super form 0-2
    DM_RANK_NODE_RANK_DIGIT = 58,   // 58-64 rank digits 1000000 .. 1
    DM_RANK_NODE_GLYPH = 65,        // 65-80 name characters 0-15; pattern: code + 1
    DM_RANK_NODE_TIME = 81,         // 81-87 m : s s . h h
    DM_RANK_NODE_SCORE_DIGIT = 88,  // 88-96 score digits 10^8 .. 1
    DM_RANK_NODE_REGION_ICON = 97,  // pattern: region 0-3
    DM_RANK_NODE_BOARD_DECO = 98,
    // The language archive.
    DM_RANK_NODE_TITLE = 99,
    DM_RANK_NODE_STAGE_NAME = 100,  // pattern: rank stage
    DM_RANK_NODE_MENU_TITLE = 101,
    DM_RANK_NODE_CATEGORY_NAME = 102,  // 102-107; pattern 1 selected
    DM_RANK_NODE_TAB_NAME = 108,       // 108-110; pattern 1 selected
    DM_RANK_NODE_ACT_NAME = 111,       // 111-117; pattern: rank stage
    DM_RANK_NODE_VIEW_NAME = 118,      // pattern: view
    DM_RANK_NODE_KIND_NAME = 119,      // pattern: kind
    DM_RANK_NODE_VARIANT_NAME = 120,   // pattern: variant
    DM_RANK_NODE_UPLOAD_MSG = 121,
    DM_RANK_NODE_DOWNLOAD_MSG = 122,
    DM_RANK_NODE_NO_ROWS = 123,
    DM_RANK_NODE_WAIT_NAME = 124,
    DM_RANK_NODE_VARIANT_CAPTION = 125,
    DM_RANK_NODE_STAGE_CAPTION = 126,
    DM_RANK_NODE_VIEW_CAPTION = 127,
    DM_RANK_NODE_KIND_CAPTION = 128,
    DM_RANK_NODE_STAGE_LABEL = 129,  // pattern: rank stage
    // The common archives.
    DM_RANK_NODE_BG = 130,       // 130-132
    DM_RANK_NODE_BUTTON = 133,   // 133-140 pairs (pad, keyboard): B, A, X, Y
    DM_RANK_NODE_BAND = 141,     // 141-144 the title band
    DM_RANK_NODE_WINDOW = 145,   // the window frame
    DM_RANK_NODE_CAPTION = 146,  // 146-150 back, decide, X, Y, the caption bar
};

// ---- the work ----

// flags: requests and states.
enum : uint32_t {
    DM_RANK_END = 0x1,
    DM_RANK_CANCEL = 0x2,
    DM_RANK_DECIDE = 0x4,
    DM_RANK_CATEGORY_UP = 0x20,
    DM_RANK_CATEGORY_DOWN = 0x40,
    DM_RANK_ACT_LEFT = 0x80,
    DM_RANK_ACT_RIGHT = 0x100,
    DM_RANK_STAGE_PREV = 0x800,
    DM_RANK_STAGE_NEXT = 0x1000,
    DM_RANK_VIEW_PREV = 0x2000,
    DM_RANK_VIEW_NEXT = 0x4000,
    DM_RANK_ROW_UP = 0x8000,
    DM_RANK_ROW_DOWN = 0x10000,
    DM_RANK_TOGGLE_KIND = 0x20000,
    DM_RANK_NEXT_VARIANT = 0x40000,
    DM_RANK_UPLOAD_CLOSED = 0x800000,
    DM_RANK_DOWNLOAD_CLOSED = 0x1000000,
    DM_RANK_FETCH_AROUND = 0x2000000,
    DM_RANK_STAGE_SLIDE = 0x10000000,
    DM_RANK_PAD_LOST = 0x20000000,
    DM_RANK_LIVE = 0x40000000,       // the stage menu or a board takes input
    DM_RANK_SYS_MADE = 0x80000000u,  // the leaderboard system was created
};
// The bits an input routine sets, cleared before each of its runs.
constexpr uint32_t DM_RANK_REQUESTS = DM_RANK_CANCEL | DM_RANK_DECIDE | DM_RANK_CATEGORY_UP |
                                      DM_RANK_CATEGORY_DOWN | DM_RANK_ACT_LEFT | DM_RANK_ACT_RIGHT |
                                      DM_RANK_STAGE_PREV | DM_RANK_STAGE_NEXT | DM_RANK_VIEW_PREV |
                                      DM_RANK_VIEW_NEXT | DM_RANK_ROW_UP | DM_RANK_ROW_DOWN |
                                      DM_RANK_TOGGLE_KIND | DM_RANK_NEXT_VARIANT;

// showFlags: what is drawn.
enum : uint32_t {
    DM_RANK_SHOW_MENU = 0x2,
    DM_RANK_SHOW_BOARD = 0x4,
    DM_RANK_SHOW_BOARD_IN = 0x8,  // the board header in place
    DM_RANK_SHOW_ROWS = 0x10,
    DM_RANK_SHOW_WAITING = 0x20,
    DM_RANK_SHOW_WINDOW = 0x40,
};

// Window kinds (bit n of pendingWindows asks for kind n).
enum : int32_t {
    DM_RANK_WINDOW_UPLOAD = 2,
    DM_RANK_WINDOW_DOWNLOAD = 3,
};

constexpr int32_t DM_RANK_CATEGORY_COUNT = 6;
extern const int32_t dmRankCategoryLength[DM_RANK_CATEGORY_COUNT];      // 4 4 4 4 1 7
extern const int32_t dmRankCategoryFirstStage[DM_RANK_CATEGORY_COUNT];  // 0 4 8 12 16 17

constexpr int32_t DM_RANK_ROWS = 10;
constexpr int32_t DM_RANK_NAME_SIZE = 16;
constexpr int32_t DM_RANK_VIEW_SLOTS = 18;  // timeBoards x 9 + variant x 3 + view
constexpr int32_t DM_RANK_NO_OWN_ROW = 10;
constexpr int32_t DM_RANK_FIRST_RANK_MAX = 999999;

// A row as the screen shows it.
struct DM_RANK_DISP_ROW {
    int32_t rank;       // 1-based, at most 1000000
    char* name;         // 16 bytes; bytes of 0x80 and above are spaces
    int32_t time;       // frames, at most 35999
    int32_t score;      // above 999999999 shown as 999999990
    int32_t region;     // 0..3
    int32_t superForm;  // 0..2
};

struct DM_RANK_VIEW {
    int32_t firstRank;
    int32_t visibleRows;
    int32_t ownRow;
    DM_RANK_DISP_ROW rows[DM_RANK_ROWS];  // names in the cache's own buffers
};

struct DM_RANK_WORK;
using DM_RANK_PROC = void (*)(DM_RANK_WORK* work);

// The task's work, zeroed at creation.
struct DM_RANK_WORK {
    DM_SCREEN_ARC files[DM_RANK_FILE_COUNT];
    KY_ANIM2D_NODE* nodes[DM_RANK_NODE_COUNT];

    DM_RANK_PROC windowStep;
    DM_RANK_PROC mainStep;
    DM_RANK_PROC drawRoutine;
    DM_RANK_PROC inputRoutine;  // called by the stage-menu and board steps
    uint32_t flags;             // DM_RANK_END ...
    uint32_t showFlags;         // DM_RANK_SHOW_*
    uint32_t pendingWindows;
    int32_t windowKind;
    int32_t windowFrames;  // frames the window has been open
    float windowTimer;     // the open and close animation, 0..1
    float windowScale[2];

    int32_t category, prevCategory, act, prevAct;
    int32_t rankStage;
    int32_t timeBoards;  // 1 time boards, 0 score boards
    int32_t variant;
    int32_t view, prevView;  // 0 ten ranks, 1 around the player, 2 friends
    int32_t firstRank;
    int32_t cursorRow, prevCursorRow;
    int32_t visibleRows;
    int32_t ownRow;
    int32_t hasUploads;
    int32_t uploadCancelled, downloadCancelled;
    int32_t directBoard;  // opens straight on the current stage's board
    int32_t padLost;
    GS_BGM_PLAYER* bgmPlayer;  // the screen's own players over a play
    GS_SE_PLAYER* sePlayer;

    DM_RANK_DISP_ROW rows[DM_RANK_ROWS];
    DM_RANK_VIEW views[DM_RANK_VIEW_SLOTS];
    char* rowNames;   // 10 x 16 bytes
    char* viewNames;  // 180 x 16 bytes

    // Slides and timers.
    int32_t stepFrames;   // frames of the current slide step
    float menuX;          // 0 shown .. 720 gone
    float headerHeight;   // 0 .. 192
    float boardX;         // 1000 gone .. 0 shown
    int32_t slideFrames;  // frames of the stage slide, 0..16
    int32_t slideDir;     // +1 towards +x (previous stage), -1 (next stage)
    int32_t slideFromStage;
    float stripX[2];
    int32_t blink[3];
};

// ---- entry points ----

// Scene 7's start routine and the pause menu's entry.
void dmRankStart(void* param);
void dmRankCreateTask();
void dmRankMain(GS_TASK_HEADER* header);
// 1 once the screen's task has ended (or when none was started).
int dmRankIsDone();
// The running screen's work, or null.
DM_RANK_WORK* dmRankGetWork();

// The variant shown: 1 on the final stage, the special stages and boss acts.
int32_t dmRankVariantInForce(const DM_RANK_WORK* work);
int dmRankVariantIsForced(const DM_RANK_WORK* work);
// The rank stage of a stage id of the game status.
int32_t dmRankStageOfStageId(int32_t stageId);

// ---- display (dm_rank_disp.cpp) ----

void dmRankDispBuild(DM_RANK_WORK* work);  // the name buffers
void dmRankDispCreateNodes(DM_RANK_WORK* work);
void dmRankDispClearViews(DM_RANK_WORK* work);
// The display rows from the leaderboard system, stored in the view's slot.
void dmRankDispFill(DM_RANK_WORK* work);
// The view's slot copied back.
void dmRankDispShowCached(DM_RANK_WORK* work);
int32_t dmRankViewSlot(const DM_RANK_WORK* work);
void dmRankDraw(DM_RANK_WORK* work);

// What the row nodes of display row i show: the pattern of each, -1 hidden.
struct DM_RANK_ROW_LOOK {
    int32_t rank[7];  // 1000000 .. 1, leading zeros hidden
    int32_t glyph[DM_RANK_NAME_SIZE];
    int32_t time[7];   // m : s s . h h (time boards)
    int32_t score[9];  // 10^8 .. 1, leading zeros hidden, the last 0 (score boards)
    int32_t superForm;
    int32_t region;
    int32_t ownMark;  // 0 shown, -1 hidden
};
void dmRankRowLook(const DM_RANK_WORK* work, int32_t i, DM_RANK_ROW_LOOK* look);
// The nodes, buffers and, once the textures are released, the files; 1 when
// everything is freed.
void dmRankDispReleaseTextures(DM_RANK_WORK* work);
int dmRankDispFree(DM_RANK_WORK* work);
