// The options screen "OPT_MAIN": scene 8 from the title, also opened from a
// stage's pause menu. Four items: the manual, the controls, the sound
// volumes and the staff roll.
#pragma once

#include <cstdint>

#include "game/demo/dm_screen.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"

struct KY_ANIM2D_NODE;

constexpr int DM_OPT_INSTANCES = 83;
constexpr int DM_OPT_ITEMS = 4;
constexpr int DM_OPT_VOLUME_MAX = 10;

// The eleven files: the seven screen archives, the keyboard pair and the
// manual pair.
enum : int {
    DM_OPT_FILE_OWN = 0,
    DM_OPT_FILE_OWN_LANG = 1,
    DM_OPT_FILE_BG = 2,
    DM_OPT_FILE_BTN = 3,
    DM_OPT_FILE_OBI = 4,
    DM_OPT_FILE_WIN = 5,
    DM_OPT_FILE_MSG = 6,
    DM_OPT_SCREEN_FILES = 7,
    DM_OPT_FILE_USER = 7,    // and 8, its language file
    DM_OPT_FILE_MANUAL = 9,  // and 10
    DM_OPT_FILE_COUNT = 11,
};

// `flags`.
enum : uint32_t {
    DM_OPT_END = 0x1,
    DM_OPT_CANCEL = 0x2,
    DM_OPT_DECIDE = 0x4,
    DM_OPT_BLINK = 0x10,
    DM_OPT_UP = 0x40,
    DM_OPT_DOWN = 0x80,
    DM_OPT_WINDOW_DONE = 0x800,
    DM_OPT_CURSOR_MOVING = 0x40000,
    DM_OPT_ABORTING = 0x100000,
    DM_OPT_SKIPPABLE = 0x80000000u,
};

// Sub-screens.
enum : int32_t { DM_OPT_MENU = 0, DM_OPT_CONTROLS = 1, DM_OPT_SOUND = 2 };

struct DM_OPT_WORK;
using DM_OPT_PROC = void (*)(DM_OPT_WORK* work);

struct DM_OPT_WORK {
    DM_SCREEN_ARC files[DM_OPT_FILE_COUNT];
    KY_ANIM2D_NODE* instances[DM_OPT_INSTANCES];
    // The sound window's two ten-cell gauges, parts of the cell animation of
    // instance 6.
    KY_ANIM2D_NODE* gauges[2][DM_OPT_VOLUME_MAX];
    DM_OPT_PROC step;
    DM_OPT_PROC input;
    DM_OPT_PROC draw;
    DM_OPT_PROC subDraw;
    uint32_t flags;
    float windowTimer;
    float windowScaleX, windowScaleY;
    float arrowTimers[4];  // BGM left, BGM right, SE left, SE right
    int32_t subScreen;
    int32_t windowShown;
    int32_t bgmVolume, seVolume;  // 0-10
    int32_t keptBit;              // the inverse of the option word's bit 9
    int32_t item;                 // 0-3
    int32_t soundRow;             // 0 BGM, 1 SE
    float cursorY, cursorStartY, cursorTargetY;
    float bands[2];
    int32_t blinkTimer;
    float blinkAlpha;
    int32_t legendVariant;
    int32_t aborted;
    uint16_t drawPriority;
    int32_t stepFrames;
    GS_BGM_PLAYER* bgmPlayer;  // in-game only
    GS_SE_PLAYER* sePlayer;
    GM_ACT_ARCHIVE userFiles[2];    // the keyboard's pair, handed to its textures
    GM_ACT_ARCHIVE manualFiles[2];  // the manual's pair
};

// Animation id of each instance, in instance order.
extern const int16_t dmOptAnimIds[DM_OPT_INSTANCES];

void dmOptStart();
// 1 when no options task exists.
int dmOptIsDone();
int32_t dmOptClampVolume(int32_t value, int32_t step);
int32_t dmOptWrap2(int32_t value, int32_t step);
int32_t dmOptWrap4(int32_t value, int32_t step);
DM_OPT_WORK* dmOptGetWork();
// The file of slot n (0-10) for the language.
const char* dmOptFilePath(int file, int32_t language);
