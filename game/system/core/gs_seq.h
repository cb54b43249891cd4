// Scene sequencer: the game is a fixed graph of scenes, one row each in a
// constant table. A scene's start routine creates its tasks; the scene ends
// by choosing one of its exits and requesting the switch, which the
// sequencer task "SY_EVT_SYS" performs at its next run.
#pragma once

#include <cstdint>

struct GS_TASK_HEADER;

constexpr int GS_SEQ_SCENE_COUNT = 20;
constexpr int GS_SEQ_EXIT_COUNT = 12;
constexpr int GS_SEQ_PARAM_SIZE = 8;

// Scene ids.
enum : int16_t {
    GS_SCENE_NONE = 0,
    GS_SCENE_BOOT = 1,
    GS_SCENE_MAKER_LOGO = 2,
    GS_SCENE_TITLE_RESET = 3,
    GS_SCENE_TITLE = 4,
    GS_SCENE_STAGE_SELECT = 5,
    GS_SCENE_GAME_MAIN = 6,
    GS_SCENE_RANKING = 7,
    GS_SCENE_OPTIONS = 8,
    GS_SCENE_GAME_MAIN_FINAL = 9,
    GS_SCENE_STAFF_ROLL = 10,
    GS_SCENE_SPECIAL_ENTRY = 11,
    GS_SCENE_STUDIO_LOGO = 13,
    GS_SCENE_RATING_LOGO = 14,
    GS_SCENE_CONTROLS = 15,
    GS_SCENE_NOTICE = 16,
    GS_SCENE_CUTSCENE = 17,
    GS_SCENE_SAVE_EVENT = 18,
    GS_SCENE_NEXT_STAGE = 19,
};

// A start routine gets the address of the 8-byte parameter, or null.
using GS_SEQ_START_PROC = void (*)(void* param);
using GS_SEQ_HOOK = void (*)();

struct GS_SEQ_ENTRY {
    GS_SEQ_START_PROC start;
    GS_SEQ_HOOK leave;
    GS_SEQ_HOOK reserved;  // never called
    GS_SEQ_HOOK enter;
    GS_SEQ_HOOK leave2;
    int16_t next[GS_SEQ_EXIT_COUNT];  // scene id per exit; 0 = no exit
};

extern const GS_SEQ_ENTRY gsSeqTable[GS_SEQ_SCENE_COUNT];

struct GS_SEQ_STATE {
    const GS_SEQ_ENTRY* table;
    int count;
    const GS_SEQ_ENTRY* currentEntry;
    int16_t currentId;
    int16_t previousId;
    const GS_SEQ_ENTRY* nextEntry;
    int16_t nextId;  // -1 = not chosen
    int16_t chosenExit;
    int switchRequested;  // 0/1
    int paramSize;        // 0 or 8
    uint8_t param[GS_SEQ_PARAM_SIZE];
};

extern GS_TASK_HEADER* gsSeqTaskHeader;  // "SY_EVT_SYS"

// Creates the sequencer task; its first run starts scene 1.
void gsSeqCreate();
void gsSeqMain(GS_TASK_HEADER* header);

// Chooses an exit of the current scene; an empty exit, or one outside
// 0-11, means exit 0.
void gsSeqSelectExit(int exit);
// Chooses the next scene directly; ids outside 1-19 change nothing.
void gsSeqSetNext(int id);
// Request the switch at the sequencer's next run (exit 0 when none chosen);
// only the second form hands the next scene a parameter.
void gsSeqRequestNext();
void gsSeqRequestNextWithParam(const void* param);
// Makes sure a next scene is chosen (exit 0 when none).
void gsSeqPrepareNext();
// Runs the current scene's enter hook and start routine again.
void gsSeqRestartCurrent();
GS_SEQ_STATE* gsSeqGetState();

// Test hook, null unless set: called at every switch with the scene left and
// the scene entered, before the entered scene starts. With
// QUARN_TEST_SCENE_TRACE set, gsSeqCreate installs one that prints
// "scene FROM -> TO" on the standard error.
using GS_SEQ_SWITCH_HOOK = void (*)(int from, int to);
void gsSeqSetSwitchHook(GS_SEQ_SWITCH_HOOK hook);
// With QUARN_TEST_SCENE_TRACE set, prints a line of the play's flow (a stage
// loaded, built and set up) beside the scene switches; nothing otherwise.
void gsSeqTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
