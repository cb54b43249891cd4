// Pause menu: the menu module with its state word (load, build, open,
// flush and free of its files) and the task "GM_PAUSE" the game main opens.
#pragma once

#include <cstdint>

struct GS_TASK_HEADER;
struct KY_ANIM2D_NODE;

// Menu states (`gmPauseMenuState`).
enum : int32_t {
    GM_PAUSE_MENU_LOADING = 0,
    GM_PAUSE_MENU_LOADED = 1,  // also after a flush
    GM_PAUSE_MENU_BUILDING = 2,
    GM_PAUSE_MENU_READY = 3,
    GM_PAUSE_MENU_OPEN = 4,
    GM_PAUSE_MENU_FLUSHING = 5,
    GM_PAUSE_MENU_EMPTY = 6,
};

// The player's choice in the menu (the result code).
enum : int32_t {
    GM_PAUSE_RESTART = 0,
    GM_PAUSE_OPTIONS = 1,
    GM_PAUSE_RANKING = 2,
    GM_PAUSE_STAGE_SELECT = 3,
    GM_PAUSE_TITLE = 4,
    GM_PAUSE_CONTINUE = 5,  // also when the menu is closed from outside
    GM_PAUSE_NO_CHOICE = 7,
};

constexpr int GM_PAUSE_MENU_NODES = 35;
constexpr int GM_PAUSE_MENU_ITEMS = 5;
constexpr int GM_PAUSE_FILE_COUNT = 9;
constexpr int GM_PAUSE_LOADER_COUNT = 5;

// The open menu's work, zeroed at open.
struct GM_PAUSE_MENU_WORK {
    int32_t cursor;  // 0-4
    int32_t choice;  // confirmation: 0 yes, 1 no
    int32_t result;
    KY_ANIM2D_NODE* nodes[GM_PAUSE_MENU_NODES];
};

using GM_PAUSE_MENU_STEP = void (*)(GM_PAUSE_MENU_WORK* work, int32_t frame);

// What "gmPauseMenu::Execute" keeps in its task work.
struct GM_PAUSE_MENU_TASK {
    GM_PAUSE_MENU_WORK* work;
    int32_t frame;  // of the current step; -1 stays
    GM_PAUSE_MENU_STEP step;
};

// "GM_PAUSE"'s work.
struct GM_PAUSE_WORK;
using GM_PAUSE_STEP = void (*)(GM_PAUSE_WORK* work);
struct GM_PAUSE_WORK {
    uint32_t flags;  // bit 0 done
    GM_PAUSE_STEP step;
    uint32_t timerBits;  // the game main's 0x400 and 0x800 at creation
};

extern int32_t gmPauseMenuState;

// The screens the menu opens, which belong to the front end and online above
// the stage world: the game main registers them when a play starts. Until then
// (and in programs without them) the entries count as done at once.
struct GM_PAUSE_SCREEN_HOOKS {
    void (*optionsStart)();
    int (*optionsIsDone)();
    void (*rankingStart)(void* param);
    int (*rankingIsDone)();
};
void gmPauseSetScreenHooks(const GM_PAUSE_SCREEN_HOOKS& hooks);

void gmPauseMenuLoad();
void gmPauseMenuBuild();
// 1 when built or open.
int gmPauseMenuIsReady();
// Opens the built menu (state 3 only; otherwise the result becomes "no choice").
void gmPauseMenuExecute();
// 1 when the state is neither loading nor empty.
int gmPauseMenuHasFiles();
void gmPauseMenuRelease();
// Releases the menu's textures (closing an open menu first); the menu is idle
// again once the flush has ended.
void gmPauseMenuFlush();
int gmPauseMenuIsIdle();
int32_t gmPauseMenuGetResult();
int gmPauseMenuIsClosed();
// When open: kills the menu's task; the choice becomes continue.
void gmPauseMenuClose();
// 1 unless the save's first stage record is empty.
int gmPauseMenuHasRecord();
// 1 when the pause may open now.
int gmPauseMenuCanOpen();
// Freezes the objects, marks the play paused and creates "GM_PAUSE".
void gmPauseCreate();
// Closes an open menu and kills "GM_PAUSE".
void gmPauseKill();
// Lifts the freeze, marks "GM_PAUSE" done and with resume set resumes the
// stage sound.
void gmPauseEnd(int resume);

// At shutdown, with the device held: the menu's textures go at once.
void gmPauseMenuReleaseNow();

// The open menu's work and the loaded file of slot 0-8 (tests and drawing).
GM_PAUSE_MENU_WORK* gmPauseMenuGetWork();
void* gmPauseMenuFile(int slot);
// The files' paths in load order for the language (0-5).
const char* gmPauseMenuFileName(int slot, int32_t language);
