// Ending and staff roll: the credits page by page from the YSD table
// "DEMO/STFRL/STAFF_LIST.YSD", as scene 10 after the final stage (ending
// mode: the ending stage's archives, pictures, bursts, a closing scene and
// the hint window, then the stage's unload and the save event) or over the
// options screen (plain mode: its own font, no pictures, the task just ends).
// One game task "STAFFROLL_MAIN" runs a step routine and a draw routine.
#pragma once

#include <cstdint>

#include "game/demo/dm_ysd.h"
#include "game/stage/gm_act_screen.h"
#include "library/morwell/source/library/ky_txblist.h"

struct GS_BGM_PLAYER;
struct GS_SE_PLAYER;
struct GS_TASK_HEADER;
struct GM_OBJ_WORK;
struct KY_ANIM2D_NODE;
struct KY_FILE_REQUEST;

// The font: the glyph cell and the advance of each code 0-127 (cell 0 and
// advance -1 for a code without a glyph; codes of 128 or more have none).
constexpr int DM_STAFF_ROLL_FONT_CODES = 128;
extern const int8_t dmStaffRollFontCell[DM_STAFF_ROLL_FONT_CODES];
extern const int8_t dmStaffRollFontAdvance[DM_STAFF_ROLL_FONT_CODES];

// A line type's look.
struct DM_STAFF_LINE_TYPE {
    int32_t picture;  // 0 text; else the font list's texture (6: 3 in region 0, else 4)
    int32_t height;   // pixels
    float scale;      // glyph scale of a text line
    uint8_t r, g, b;
};
constexpr int DM_STAFF_LINE_TYPES = 8;
extern const DM_STAFF_LINE_TYPE dmStaffLineTypes[DM_STAFF_LINE_TYPES];

// DM_STAFF_ROLL_WORK::flags
enum : uint32_t {
    DM_STFRL_FINISHED = 1u << 0,
    DM_STFRL_INPUT = 1u << 2,
    DM_STFRL_PICTURE_IN = 1u << 4,
    DM_STFRL_PICTURE_OUT = 1u << 5,
    DM_STFRL_WINDOW_WAITS = 1u << 6,
    DM_STFRL_INPUT_LOCK = 1u << 7,
    DM_STFRL_INPUT_ALLOWED = 1u << 8,
    DM_STFRL_WINDOW_ANIM_DONE = 1u << 9,
    DM_STFRL_WINDOW_SHOWN = 1u << 10,
    DM_STFRL_OWN_SOUND_TASK = 1u << 11,
    DM_STFRL_LATE_OVERLAY = 1u << 12,
    DM_STFRL_ABORTED = 1u << 30,
    DM_STFRL_SKIPPABLE = 1u << 31,
};

// Draw stages.
enum : int32_t {
    DM_STFRL_DRAW_PAGES = 0,
    DM_STFRL_DRAW_CLOSING = 1,
    DM_STFRL_DRAW_NOTHING = 2,
};

constexpr int DM_STFRL_ANIMS = 14;
constexpr int DM_STFRL_ANIM_ARCHIVES = 4;  // A, B (by language), C, D (by language)
constexpr int DM_STFRL_BURSTS = 3;

// A line of the current page, checked once when the page is prepared.
struct DM_STAFF_LINE {
    uint32_t type;     // 0-7
    const char* text;  // inside the YSD image; "" for picture lines or a refused text
};

struct DM_STAFF_ROLL_WORK;
using DM_STFRL_PROC = void (*)(DM_STAFF_ROLL_WORK* work);
using DM_STFRL_INPUT_PROC = int (*)(DM_STAFF_ROLL_WORK* work);

struct DM_STAFF_ROLL_WORK {
    int32_t ending;  // ending mode (entered from scene 9)
    int32_t inGame;  // started over a play (scene 6 or 11)

    // Archives: the font and the pictures are texture archives; A-D hold a
    // 2D animation (member 0) and its textures (member 1). In ending mode the
    // stage owns the data, in plain mode the roll owns the font.
    GM_ACT_ARCHIVE font, pictures;
    GM_ACT_ARCHIVE anim[DM_STFRL_ANIM_ARCHIVES];
    void* animData[DM_STFRL_ANIM_ARCHIVES];  // member 0 of each, or null
    KY_TXB_LIST fontList, pictureList;
    int32_t fontListQueued, pictureListQueued;
    GM_ACT_TEX animTex[DM_STFRL_ANIM_ARCHIVES];
    void* ysdData;  // owned
    DM_YSD_IMAGE ysd;
    KY_FILE_REQUEST* fontRequest;
    KY_FILE_REQUEST* ysdRequest;

    DM_STFRL_PROC step;
    DM_STFRL_PROC draw;
    DM_STFRL_INPUT_PROC input;  // null: none
    uint32_t flags;             // DM_STFRL_*
    float gapTimer, pageTimer, frameStep;
    float scaleTimer, scaleX, scaleY;
    int32_t drawStage;
    int32_t best;            // the best ending (every special stage cleared)
    uint32_t windowRequest;  // bit 0: the hint window
    int32_t windowIndex;
    int32_t closingCounter, lateCounter;
    KY_ANIM2D_NODE* anims[DM_STFRL_ANIMS];
    int32_t pageCount, page, pageLength, pictureIndex;
    int32_t textAlpha, pictureAlpha;
    int8_t ramp;
    GM_OBJ_WORK* bursts[DM_STFRL_BURSTS];
    GM_OBJ_WORK* figure;
    GM_OBJ_WORK* carried;
    GM_OBJ_WORK* visitor;
    GS_BGM_PLAYER* bgm;
    GS_SE_PLAYER* se;

    // The current page's lines (framework heap), checked when it was prepared.
    DM_STAFF_LINE* lines;
    int32_t lineCount;
    int32_t reportedPicture;  // the page whose missing picture was reported, else -1
};

// The start routine of scene 10, also called by the options screen.
void dmStaffRollStart();
// 1 when no staff roll task exists.
int dmStaffRollIsDone();
// The running roll's work, or null.
DM_STAFF_ROLL_WORK* dmStaffRollGetWork();
// At the program's exit, once the device is taken: the running roll's
// texture lists go at once.
void dmStaffRollReleaseNow();

// Layout of a text line: its width in pixels at the scale (each advance
// truncated after scaling; codes without a glyph add nothing) and the x
// shift of the line's text.
int32_t dmStaffRollTextWidth(const char* text, float scale);
int32_t dmStaffRollLineShift(int32_t ending, int32_t wide, int32_t page, int32_t pageCount,
                             int32_t line);
