// The act-clear screen (scene 19), between two acts of a story play: the
// task "DM_NEXT_STAGE_MAIN" records the progress messages the player has
// now earned, saves the game when it changed (through the save window),
// shows one notice when the seventh special stage has just got its first
// record, works out the next stage and hands over to the game main (exit
// 0), the cut-scene stage (exit 2) or, without a pad, the title (exit 1).
#pragma once

#include <cstdint>

#include "game/demo/dm_screen.h"
#include "game/demo/dm_stage_select.h"

struct GS_TASK_HEADER;
struct KY_ANIM2D_NODE;

// nsFlags
constexpr uint32_t DM_NS_SHOW_NOTICE = 0x100;
// nsCtl
constexpr uint32_t DM_NS_SAVED = 0x1;     // the save step is over
constexpr uint32_t DM_NS_FINISHED = 0x2;  // take the exit
constexpr uint32_t DM_NS_PAD_LOST = 0x4;

// Exits of scene 19.
enum : int32_t {
    DM_NS_EXIT_PLAY = 0,      // scene 6
    DM_NS_EXIT_TITLE = 1,     // scene 3
    DM_NS_EXIT_CUTSCENE = 2,  // scene 17
};

constexpr int DM_NS_FILE_COUNT = 3;
enum : int {
    DM_NS_FILE_WIN = 0,      // "DEMO/CMN/D_CMN_WIN.KYB"
    DM_NS_FILE_MSG = 1,      // "DEMO/CMN/D_CMN_MSG_JP.KYB" ... by language
    DM_NS_FILE_STGSLCT = 2,  // "DEMO/STGSLCT/D_STGSLCT_JP.KYB" ... by language
};
// The notice's parts: the message part 1, the stage select's part 12 and
// the window's part 13.
enum : int {
    DM_NS_PART_MESSAGE = 0,
    DM_NS_PART_STGSLCT = 1,
    DM_NS_PART_WINDOW = 2,
};

struct DM_NS_WORK;
using DM_NS_PROC = void (*)(DM_NS_WORK* work);

// The task's work, zeroed at creation.
struct DM_NS_WORK {
    uint32_t nsFlags;
    DM_STGSLCT_PROGRESS progress;
    DM_SCREEN_ARC files[DM_NS_FILE_COUNT];
    KY_ANIM2D_NODE* parts[3];
    uint32_t nsCtl;
    DM_NS_PROC state;
    int32_t frames;  // in the present state
    float scale;     // the notice's frame, 0-1
};

// One word per stage id 0-16: the stages a play has passed through since the
// final stage was cleared; the stage select clears it when it starts.
extern int32_t nsVisited[17];

// Scene 19's start routine, and its second entry.
void dmNextStageCreate(void* param);
void dmNextStageStart();
// The stage the play goes on with.
int32_t dmNextStageCompute();
// The running screen's work, or null.
DM_NS_WORK* dmNextStageGetWork();
